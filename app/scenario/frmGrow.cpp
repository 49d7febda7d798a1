/*
 * Ties the scenario window's widgets to one state object and to the controller that changes it.
 * Input arrives as shortcuts, named button clicks, grid edits, or focus and mouse events caught by
 * the event filter; the controller works on the state, and Refresh then writes the state back into
 * the widgets. Saving, printing and both calculations first commit the open cell editors, so that
 * they use what was just typed. Flags keep the event filter from treating focus changes during a
 * refresh or the destructor as the user's.
 */
#include "frmGrow.h"
#include "frmGrowLayout.h"

#include "DatabaseTabInputs.h"
#include "GrowControls.h"
#include "Twips.h"
#include "UiServices.h"
#include "windows/frmStatus.h"
#include "windows/ImplantStrategyTable.h"
#include "windows/WindowPictures.h"
#include "windows/FloatingCellEditor.h"
#include "group_projection/GroupRun.h"
#include "scenario/ScenarioInputs.h"
#include "scenario/ScenarioPrint.h"
#include "windows/frmPrintGrowth.h"
#include "scenario/ResultCopy.h"
#include "individual_run/IndividualRun.h"
#include "windows/RunStatusWindow.h"
#include "group_projection/ResultGridView.h"
#include "windows/frmInfo.h"
#include "individual_db/DatabaseTabCommands.h"
#include "individual_db/EconomicSummary.h"
#include "windows/EconomicSummaryWindow.h"
#include "individual_db/ResultGrid.h"
#include "individual_db/UpdateDataResult.h"
#include "windows/frmDatabase.h"
#include "exchange/frmImpExp.h"
#include "exchange/frmEvaluate.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tarv {

namespace {

// Buttons whose handlers are the window's own.
using ControllerClick = void (GrowController::*)();
// Looked up by button name in ButtonClicked. A name that is not in the table yields a null member
// pointer, which is how ButtonClicked knows to try the next table.
const QMap<QString, ControllerClick> &OwnButtons()
{
    static const QMap<QString, ControllerClick> buttons = {
        {QStringLiteral("EnvNew"), &GrowController::EnvNew_Click},
        {QStringLiteral("EnvOpen"), &GrowController::EnvOpen_Click},
        {QStringLiteral("EnvSaveAs"), &GrowController::EnvSaveAs_Click},
        {QStringLiteral("Command14"), &GrowController::Command14_Click},
        {QStringLiteral("WeatherFileOpen"), &GrowController::WeatherFileOpen_Click},
        {QStringLiteral("WeatherFileView"), &GrowController::WeatherFileView_Click},
        {QStringLiteral("Command11"), &GrowController::Command11_Click},
        {QStringLiteral("Command12"), &GrowController::Command12_Click},
        {QStringLiteral("Command13"), &GrowController::Command13_Click},
        {QStringLiteral("Command1"), &GrowController::Command1_Click},
    };
    return buttons;
}

// The buttons of the results pages.
using ResultsClick = void (*)(const GrowState &);
// These handlers get the state as const, so ButtonClicked does not refresh the window after them,
// unlike after the controller's own handlers.
const QMap<QString, ResultsClick> &ResultsButtons()
{
    static const QMap<QString, ResultsClick> buttons = {
        {QStringLiteral("Copy(0)"), [](const GrowState &s) { CopyResults(s, CopyPage::ResultGrid); }},
        {QStringLiteral("Copy(1)"), [](const GrowState &s) { CopyResults(s, CopyPage::Report); }},
        {QStringLiteral("View"), &ViewReport},
    };
    return buttons;
}

} // namespace

// One table shared by all scenario windows, made on first use. Its entries are called with the
// window whose button was clicked, so they must not keep data of a single window.
frmGrow::Actions &frmGrow::actions()
{
    static Actions a;
    return a;
}

frmGrow::frmGrow(QWidget *parent) : QWidget(parent)
{
    state = DesignState();
    // The layout has to be built before anything below looks up a grid or a box by name, and the
    // closing Refresh needs the result view and the floating editors to exist already.
    BuildGrowLayout(*this);
    resultView_ = new ResultGridView(grids_.value(QStringLiteral("ResultGrid")));
    setWindowTitle(state.Caption);

    // "&Close" is the cancel button: Esc presses it.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut answers only while the focus is in this window or one of its children, so with
    // several scenario windows open Esc closes just the one being worked in.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &frmGrow::Return_Click);

    controller.showWindow = [this] {
        Refresh();
        if (parentWidget())
            parentWidget()->show();
        show();
    };
    controller.fileUsed = [this](const QString &path) { emit fileUsed(path); };
    controller.showStatus = [](const QString &text, double progress) {
        frmStatus &status = frmStatus::Touch();
        status.SetProgressVisible(true);
        status.SetPictureVisible(true);
        status.SetTextVisible(true);
        status.SetText(text);
        status.SetProgress(progress);
        status.ShowModeless();
    };
    controller.closeStatus = [] { frmStatus::Unload(); };
    controller.showTableEditor = [this](std::unique_ptr<TableEditor> editor) {
        Ui().ProcessEvents();
        frmDatabase::Show(std::move(editor), this);
    };
    controller.showCalculationLog = [this] { CalculationLog().ShowModeless(); };
    controller.showImportExport = [this](const QString &path, bool projection) {
        // The top-level window becomes the owner when this widget sits inside another one; when it
        // is itself top-level, no owner is passed.
        frmImpExp::Open(path, projection, window() != this ? window() : nullptr);
    };
    controller.openEvaluation = [this](const EvaluationOpening &opening) {
        frmEvaluate::Open(opening, window() != this ? window() : nullptr);
    };
    // Unlike controller.showStatus above, this one hides the picture and starts the progress at 0;
    // later progress comes through setProgress.
    controller.resultsDisplay.showStatus = [](const QString &text) {
        frmStatus &status = frmStatus::Touch();
        status.SetPictureVisible(false);
        status.SetText(text);
        status.SetTextVisible(true);
        status.SetProgress(0);
        status.ShowModeless();
    };
    controller.resultsDisplay.setProgress = [](double fraction) { frmStatus::Touch().SetProgress(fraction); };
    controller.resultsDisplay.appendLog = [this](const QString &text) { CalculationLog().AppendText(text); };
    controller.resultsDisplay.showLog = [this] { CalculationLog().ShowModeless(); };
    controller.resultsDisplay.textWidth = [this](const QString &text) {
        // The measuring function is assigned further down, so it is looked up at each call rather
        // than copied here. Without it a character counts as 100 twips: a text of 12 characters is
        // taken as 1200 wide.
        return controller.measureText ? controller.measureText(text) : int(text.size()) * 100;
    };
    controller.showImplantTable = [] { ShowImplantStrategyTable(); };
    // While "Show quick summary?" is ticked, Enter ends the editing of the box it is pressed in and runs
    // "Calculate".
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), this);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        // Stays off until Refresh finds CalculateIsDefault set; otherwise Enter would be taken
        // away from the boxes and grids that use it themselves.
        enter->setEnabled(false);
        connect(enter, &QShortcut::activated, this, [this] {
            // Pressing a shortcut does not move the focus, so no focus-out event reaches the event
            // filter. The box's leave handling is therefore run by hand, or the calculation would
            // start without it.
            if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
                if (const QString name = focus->property("tarvName").toString(); !name.isEmpty())
                    controller.LeaveControl(name);
            // Leaving the box may have changed whether "Calculate" is enabled, and the test below
            // reads the button, not the state, so the button must be brought up to date first.
            Refresh();
            if (QWidget *calculate = Widget(QStringLiteral("Calculate")); calculate && calculate->isEnabled())
                Calculate_Click();
        });
        calculateShortcuts_.append(enter);
    }
    controller.measureText = [this](const QString &text) {
        // Texts are measured in the font of the periods grid, or in the window's own font if that
        // grid does not exist, and returned in twips because the state keeps its widths in that
        // unit.
        const QWidget *grid = grids_.value(QStringLiteral("FG1"));
        return PixelsToTwips((grid ? grid : this)->fontMetrics().horizontalAdvance(text));
    };
    controller.editPeriodFeeds = [this](int period, const QList<FeedRowText> &feeds, bool isMetric) {
        return EditPeriodFeeds(period, feeds, isMetric, this);
    };
    // Each input grid is paired with the one edit box that floats over its cells and with the
    // controller's editor for that grid. The three names must match those given in the layout,
    // since the results are used without a check.
    for (const auto &[grid, editor] : {std::pair{"FG1", "TxtEditBox"}, std::pair{"Fg2", "TxtEdit"},
                                       std::pair{"Fg3", "TxtEdit2"}}) {
        auto *floating = new FloatingCellEditor(grids_.value(QString::fromLatin1(grid)),
                                                static_cast<QLineEdit *>(Widget(QString::fromLatin1(editor))),
                                                *controller.Editor(QString::fromLatin1(grid)), 0, this);
        floating->changed = [this] { Refresh(); };
        floatingEditors_.append(floating);
    }
    Refresh();
}

// To be called before anything that reads the state as a whole. Text still standing in an open
// cell editor is otherwise not part of the grids yet. The refresh shows what the commit changed.
void frmGrow::CommitEditors()
{
    controller.CommitOpenEditors();
    Refresh();
}

frmGrow::~frmGrow()
{
    // Child widgets can still lose the focus while the window is being taken down. From here on
    // the event filter passes such events on without calling the controller or Refresh.
    destroying_ = true;
    // The calculation log lives as long as its window.
    if (calculationLog_)
        calculationLog_->close();
}

// Made at the first message and handed out again afterwards, so a run's texts are appended to the
// same window.
frmInfo &frmGrow::CalculationLog()
{
    if (!calculationLog_)
        calculationLog_ = new frmInfo();
    return *calculationLog_;
}

bool frmGrow::eventFilter(QObject *watched, QEvent *event)
{
    // Refresh disables and hides widgets and switches tabs, which can move the focus. Without this
    // test such a move would count as the user leaving a box, and would start a second Refresh
    // inside the first.
    if (destroying_ || refreshing_)
        return QWidget::eventFilter(watched, event);
    const QString name = watched->property("tarvName").toString();
    // A box that the program put the focus in (a tab control moves it into the page it shows) runs no
    // focus-leave handling unless the user changed its text: only the user leaves a box.
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (event->type() == QEvent::FocusIn && box && !name.isEmpty()) {
        // The reason tells who moved the focus. Focus set by code stores the box's text in
        // tarvPlacedText; a click, Tab or a shortcut clears it, so that leaving the box then runs
        // its handling even when nothing was typed.
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::OtherFocusReason: box->setProperty("tarvPlacedText", box->text()); break;
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason: box->setProperty("tarvPlacedText", QVariant()); break;
        default: break;   // the window coming back: the box is as it was
        }
    }
    if (event->type() == QEvent::FocusOut && !name.isEmpty()) {
        const QVariant placed = box ? box->property("tarvPlacedText") : QVariant();
        // An unset property is an invalid QVariant and so never counts as untouched. If code put
        // the focus in a box reading 12, leaving it at 12 skips the leave handling, while changing
        // it to 15 runs it.
        const bool untouched = placed.isValid() && placed.toString() == box->text();
        // The focus may leave because the user is changing tabs (the page left behind takes it along): the
        // tab bar already shows the new tab while the old page still stands, and the refresh below must
        // keep the new one. A tab that code chose and the window does not show yet stays chosen.
        for (auto [tabs, index] : {std::pair{SSTab1, &state.SSTab1}, std::pair{SSTab2, &state.SSTab2},
                                   std::pair{SSTab3, &state.SSTab3}, std::pair{SSTab4, &state.SSTab4}})
            if (tabs && tabs->widget(tabs->tabBar()->currentIndex()) != tabs->currentWidget())
                *index = tabs->tabBar()->currentIndex();
        // Only the leave handling is skipped for an untouched box; the refresh below runs in
        // either case.
        if (!untouched)
            controller.LeaveControl(name);
        Refresh();
    }
    // A press on a unit option selects it at once; a right press only relabels.
    if (event->type() == QEvent::MouseButtonPress && name.startsWith(QLatin1String("Unit("))) {
        auto *option = static_cast<QWidget *>(watched);
        if (!option->isEnabled())
            return QWidget::eventFilter(watched, event);
        // Moving the focus first makes the box being left run its leave handling at once, while
        // the old unit still stands. After the unit change its text would be read in the wrong
        // unit.
        option->setFocus(Qt::MouseFocusReason);
        // The index is cut out of the control's name: "Unit(1)" without its first five characters
        // is "1)", and without the last one "1".
        controller.UnitMouseDown(name.mid(5).chopped(1).toInt(),
                                 static_cast<QMouseEvent *>(event)->button() == Qt::RightButton);
        Refresh();
        // The press is swallowed, so the radio button does not check itself. Refresh has already
        // set it from the state, which stays the only place that decides which option is on.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmGrow::Form_Load()
{
    controller.Form_Load();
    Refresh();
    if (parentWidget())
        parentWidget()->showNormal();
}

void frmGrow::SetCaption(const QString &caption)
{
    state.Caption = caption;
    setWindowTitle(caption);
}

bool frmGrow::QueryUnload(GrowController::UnloadMode mode) { return controller.QueryUnload(mode); }

void frmGrow::closeEvent(QCloseEvent *event)
{
    // Once closing has been agreed to, further close requests for this window are accepted without
    // asking again. A refusal leaves the flag unset, so the next attempt asks anew.
    if (closeConfirmed_ || controller.QueryUnload(GrowController::UnloadMode::ControlMenu)) {
        closeConfirmed_ = true;
        event->accept();
    } else {
        event->ignore();
    }
}

void frmGrow::Load_Click()
{
    controller.Load_Click();
    Refresh();
}
void frmGrow::Save_Click()
{
    CommitEditors();
    controller.Save_Click();
    Refresh();
}
void frmGrow::SaveAs_Click()
{
    CommitEditors();
    controller.SaveAs_Click();
    Refresh();
}
void frmGrow::Print_Click(bool batchPrinting)
{
    CommitEditors();
    PrintRequest request;
    request.batchPrinting = batchPrinting;
    // The selection dialog's top left corner is where this window's would be, centred on the screen.
    request.chooseGridPrint = [this](const QStringList &headings, long lastRow) {
        frmPrintGrowth &dialog = frmPrintGrowth::Instance();
        dialog.Prepare(headings, lastRow);
        const QWidget *frame = parentWidget() ? parentWidget() : this;
        if (const QScreen *shown = screen()) {
            const QRect area = shown->geometry();
            // Half of what the frame leaves free on each side: with a screen 1920 pixels wide and
            // a frame of 1200, the dialog starts 360 pixels from the screen's left edge. The
            // screen's own left and top are added because they need not be 0 with several screens.
            dialog.move(area.left() + (area.width() - frame->frameGeometry().width()) / 2,
                        area.top() + (area.height() - frame->frameGeometry().height()) / 2);
        }
        dialog.ExecModal();
        return dialog.Selection();
    };
    PrintScenarioWindow(controller, request);
    Refresh();
}
namespace {

// A run's messages in a new text window of their own; it deletes itself when closed.
void ShowInNewTextWindow(const QString &text)
{
    auto *window = new frmInfo;
    window->SetText(text);
    window->ShowModeless();
}

} // namespace

void frmGrow::Calculate_Click()
{
    CommitEditors();
    QTableWidget *results = grids_.value(QStringLiteral("ResultGrid"));
    // A model set on the window takes precedence; otherwise the run uses the one returned by
    // ProcessGrowthModel. CalculateIndividual_Click chooses in the same way.
    GroupRun run = WindowGroupRun(controller, growthModel ? *growthModel : ProcessGrowthModel());
    // The run measures texts in the font of the result grid that will show them, and gets twips,
    // the unit of the state's column widths.
    run.textWidth = [results](const QString &text) {
        return PixelsToTwips(results->fontMetrics().horizontalAdvance(text));
    };
    run.showModelMessages = ShowInNewTextWindow;
    run.CalculateGroupManagement();
    Refresh();
}

void frmGrow::CalculateIndividual_Click()
{
    CommitEditors();
    IndividualRun run(IndividualRunWindowOf(controller), growthModel ? *growthModel : ProcessGrowthModel());
    // The callbacks below hold this local window by reference, so they may be called only while
    // this method runs. A run that kept them for later would reach a destroyed object.
    RunStatusWindow status;
    run.showPen = [&status](const QString &text) { status.ShowPen(text); };
    run.showProgress = [&status](double fraction) { status.SetProgress(fraction); };
    run.closeStatus = [&status] { status.Close(); };
    run.cancelRequested = [&status] { return status.CancelRequested(); };
    run.passesEnded = [&status] { status.PassesEnded(); };
    run.showConvergencePicture = [&status](int image) { status.ShowPicture(image); };
    run.showEconomics = [](const QString &animalId, int dayCount, const rt::DoubleArray &dietCost,
                           const rt::DoubleArray &dmi, const CumulativeResults &economics) {
        ShowEconomicsProc(animalId, dayCount, dietCost, dmi, economics);
    };
    run.showLog = ShowInNewTextWindow;
    run.CalculateIndividualManagement();
    Refresh();
}

// Refresh enables a button only if this returns true. It has to agree with ButtonClicked: a name
// accepted here but not handled there gives a button that does nothing or fails in the final
// lookup, and a name handled only there stays disabled.
bool frmGrow::HasAction(const QString &name) const
{
    const Actions &a = actions();
    if (name == QLatin1String("Return") || name == QLatin1String("Load") || name == QLatin1String("Save") ||
        name == QLatin1String("SaveAs"))
        return true;
    if (name == QLatin1String("Print") || name == QLatin1String("Calculate") || name == QLatin1String("Command5"))
        return true;
    if (GrowController::HandlesButton(name) || OwnButtons().contains(name) || ResultsButtons().contains(name))
        return true;
    const auto it = a.buttons.find(name);
    // A registered but empty entry counts as no action, so its button is disabled and never
    // called.
    return it != a.buttons.end() && it->second;
}

// The first match wins: the window's own commands, then the controller's buttons, then the two
// tables above, and last the shared actions. A name registered in actions() therefore cannot
// replace one handled earlier.
void frmGrow::ButtonClicked(const QString &name)
{
    if (name == QLatin1String("Return"))
        Return_Click();
    else if (name == QLatin1String("Load"))
        Load_Click();
    else if (name == QLatin1String("Save"))
        Save_Click();
    else if (name == QLatin1String("SaveAs"))
        SaveAs_Click();
    else if (name == QLatin1String("Print"))
        Print_Click();
    else if (name == QLatin1String("Calculate"))
        Calculate_Click();
    else if (name == QLatin1String("Command5"))
        CalculateIndividual_Click();
    else if (controller.ClickButton(name))
        Refresh();
    else if (const ControllerClick click = OwnButtons().value(name)) {
        (controller.*click)();
        Refresh();
    } else if (const ResultsClick click = ResultsButtons().value(name))
        click(state);
    else if (HasAction(name))
        actions().buttons.at(name)(*this);
}

void frmGrow::Return_Click()
{
    // Unloading raises the close request, which asks first.
    if (auto *sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
        sub->close();
    else
        close();
}

// Any name other than the three input grids falls through to the result grid, so a new grid needs
// its own case here or its edits land in the results.
void frmGrow::GridEdited(const QString &name, int row, int col, const QString &text)
{
    GridState *grid = name == QLatin1String("FG1")   ? &state.FG1
                      : name == QLatin1String("Fg2") ? &state.Fg2
                      : name == QLatin1String("Fg3") ? &state.Fg3
                                                     : &state.ResultGrid;
    controller.SetGridCell(*grid, row, col, text);
}

// A heading wider than its column's width pushes the last columns out of sight. When every heading fits
// in the grid's width, the headed columns with room to spare give up what the grid lacks.
static void FitColumns(QTableWidget *table, const GridState &grid)
{
    if (grid.rows <= 0 || grid.cols <= 0)
        return;
    // The minimum width is used rather than the current one, less the frame on both sides. Where
    // the rows are taller than the minimum height, the vertical scroll bar's width goes off as
    // well.
    int available = table->minimumWidth() - 2 * table->frameWidth();
    if (table->minimumHeight() > 0 &&
        grid.rows * table->verticalHeader()->defaultSectionSize() > table->minimumHeight() - 2 * table->frameWidth())
        available -= table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    if (available <= 0)
        return;
    std::vector<int> width(size_t(grid.cols)), least(size_t(grid.cols));
    int total = 0, needed = 0;
    for (int c = 0; c < grid.cols; ++c) {
        width[size_t(c)] = table->columnWidth(c);
        // A column without a heading keeps its width.
        const QString &heading = grid.Cell(0, c);
        // The least a headed column may shrink to is its heading plus 10 pixels, but not more than
        // its present width, so this step cannot widen a column.
        least[size_t(c)] = heading.isEmpty() ? width[size_t(c)]
                                             : std::min(width[size_t(c)],
                                                        table->fontMetrics().horizontalAdvance(heading) + 10);
        total += width[size_t(c)];
        needed += least[size_t(c)];
    }
    // Nothing is done when the columns already fit, or when even their least widths do not. Past
    // this point needed <= available < total, so spare is at least cut and above 0, which keeps
    // the division below valid.
    if (total <= available || needed > available)
        return;
    const long long spare = total - needed, cut = total - available;
    long long given = 0, slackSoFar = 0;
    for (int c = 0; c < grid.cols; ++c) {
        // Shares rounded on the running sums, so that together they are exactly the cut.
        slackSoFar += width[size_t(c)] - least[size_t(c)];
        // The rounded-up running total less what was given before. With three columns of 1 pixel
        // slack each and a cut of 2, the running totals are 1, 2 and 2, so the shares are 1, 1 and
        // 0. As cut is not above spare, no share exceeds its column's slack.
        const long long share = (slackSoFar * cut + spare - 1) / spare - given;
        given += share;
        table->setColumnWidth(c, width[size_t(c)] - int(share));
    }
}

void frmGrow::ShowGrid(QTableWidget *table, const GridState &grid)
{
    if (table->rowCount() != grid.rows)
        table->setRowCount(grid.rows);
    if (table->columnCount() != grid.cols)
        table->setColumnCount(grid.cols);
    const QBrush fixed = table->palette().brush(QPalette::Button);
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.cols; ++c) {
            QTableWidgetItem *item = table->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                table->setItem(r, c, item);
                // Flags and background are set only when the item is created. Row 0 and column 0
                // hold headings, which can be neither selected nor edited.
                if (r == 0 || c == 0) {
                    item->setFlags(Qt::ItemIsEnabled);
                    item->setBackground(fixed);
                }
            }
            const QString &text = grid.Cell(r, c);
            if (item->text() != text)
                item->setText(text);
            // A column beyond the end of the alignment list is treated as 0, left-aligned; 1
            // centres and 2 aligns right.
            const int align = size_t(c) < grid.colAlign.size() ? grid.colAlign[size_t(c)] : 0;
            item->setTextAlignment(Qt::AlignVCenter |
                                   (align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft));
        }
    }
    for (int c = 0; c < grid.cols; ++c) {
        // A width of 0, or none listed, means the state sets no width. A headed column then gets
        // its heading plus 12 pixels, or three quarters of the default section if that is more: 75
        // for a default of 100. A column with neither width nor heading is left as it is.
        const int width = size_t(c) < grid.colWidth.size() ? grid.colWidth[size_t(c)] : 0;
        if (width > 0)
            table->setColumnWidth(c, std::max(TwipsToPixels(width), grid.rows > 0 ? table->fontMetrics().horizontalAdvance(
                                                                           grid.Cell(0, c)) + 10 : 0));
        else if (grid.rows > 0 && !grid.Cell(0, c).isEmpty())
            table->setColumnWidth(c, std::max(table->fontMetrics().horizontalAdvance(grid.Cell(0, c)) + 12,
                                              table->horizontalHeader()->defaultSectionSize() * 3 / 4));
    }
    // Has to follow the loop above. That loop resets every headed column on each call, so the
    // shrinking starts from full widths and does not add up over repeated refreshes.
    FitColumns(table, grid);
    table->setEnabled(grid.enabled);
}

void frmGrow::ShowDataResult()
{
    auto *view = qobject_cast<QTableView *>(widgets_.value(QStringLiteral("DataResult")));
    const ResultGridState &grid = state.DataResult;
    // The model is reloaded only when the revision number differs from the one last shown, which
    // spares a full reset at every refresh. Code that changes the rows, alignment or widths must
    // also change the revision, or the view keeps the old contents.
    if (!view || !dataResultModel_ || dataResultShown_ == grid.revision)
        return;
    dataResultShown_ = grid.revision;
    dataResultModel_->Reset(grid.rows);
    dataResultModel_->SetAlignment(grid.colAlign);
    const int standard = view->horizontalHeader()->defaultSectionSize();
    for (int c = 0; c < dataResultModel_->columnCount(); ++c) {
        const int twips = size_t(c) < grid.colWidth.size() ? grid.colWidth[size_t(c)] : 0;
        view->setColumnWidth(c, twips > 0 ? TwipsToPixels(twips) : standard);
    }
}

void frmGrow::Refresh()
{
    refreshing_ = true;
    setWindowTitle(state.Caption);
    for (auto it = widgets_.cbegin(); it != widgets_.cend(); ++it) {
        QWidget *button = it.value();
        // A button whose action is not built yet stays disabled.
        if (button->property("tarvKind").toString() == QLatin1String("button")) {
            const auto found = state.controls.find(it.key());
            // A button without an entry in the state counts as enabled, but it still needs an
            // action. One with an entry needs both the state's consent and an action.
            const bool enabled = found == state.controls.end() || found->second.enabled;
            button->setEnabled(enabled && HasAction(it.key()));
            if (found != state.controls.end() && button->isHidden() == found->second.visible)
                button->setVisible(found->second.visible);
            continue;
        }
        if (button->property("tarvKind").toString() == QLatin1String("floating"))
            continue;   // the floating editors show their own state
        const auto found = state.controls.find(it.key());
        if (found == state.controls.end())
            continue;
        const ControlState &c = found->second;
        QWidget *widget = it.value();
        const QString kind = widget->property("tarvKind").toString();
        // Filling a widget from the state must not send its change signals, which would look like
        // input from the user.
        QSignalBlocker block(widget);
        if (kind == QLatin1String("edit")) {
            auto *e = static_cast<QLineEdit *>(widget);
            // Setting a line edit's text moves the cursor to the end and clears its undo history,
            // so equal text is left alone. This matters because a refresh can run while the user
            // is in a box.
            if (e->text() != c.text)
                e->setText(c.text);
        } else if (kind == QLatin1String("memo")) {
            auto *m = static_cast<QPlainTextEdit *>(widget);
            if (m->toPlainText() != c.text)
                m->setPlainText(c.text);
        } else if (kind == QLatin1String("label")) {
            static_cast<QLabel *>(widget)->setText(LabelText(c.text));
        } else if (kind == QLatin1String("check")) {
            auto *b = static_cast<QCheckBox *>(widget);
            b->setText(c.text);
            b->setCheckState(c.value == 1 ? Qt::Checked : c.value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        } else if (kind == QLatin1String("option")) {
            auto *o = static_cast<QRadioButton *>(widget);
            o->setText(c.text);
            o->setChecked(c.value == 1);
        } else if (kind == QLatin1String("list")) {
            auto *l = static_cast<QListWidget *>(widget);
            QStringList items;
            for (int i = 0; i < l->count(); ++i)
                items << l->item(i)->text();
            // Refilling the list drops its current row, so it is done only when the items differ,
            // and the row is set from the state afterwards.
            if (items != state.KVESTList) {
                l->clear();
                l->addItems(state.KVESTList);
            }
            if (l->currentRow() != state.KVESTListIndex)
                l->setCurrentRow(state.KVESTListIndex);
        }
        widget->setEnabled(c.enabled);
        // The pages of a tab control are shown and hidden by it alone.
        if (widget->isHidden() == c.visible && !qobject_cast<QStackedWidget *>(widget->parentWidget()))
            widget->setVisible(c.visible);
    }
    if (auto *calculate = qobject_cast<QPushButton *>(widgets_.value(QStringLiteral("Calculate"))))
        calculate->setDefault(state.CalculateIsDefault);
    for (QShortcut *enter : std::as_const(calculateShortcuts_))
        enter->setEnabled(state.CalculateIsDefault);
    ShowGrid(grids_.value(QStringLiteral("FG1")), state.FG1);
    resultView_->Show(state.ResultGrid);
    ShowDataResult();
    ShowGrid(grids_.value(QStringLiteral("Fg2")), state.Fg2);
    ShowGrid(grids_.value(QStringLiteral("Fg3")), state.Fg3);
    // Fg2 also has an entry among the controls, which ShowGrid does not look at. Both must allow
    // it, so this has to come after ShowGrid has set the grid's own flag.
    if (auto *fg2 = grids_.value(QStringLiteral("Fg2")))
        fg2->setEnabled(state.Fg2.enabled && state.Control(QStringLiteral("Fg2")).enabled);
    // Done while refreshing_ is still set, since showing another page can move the focus into one
    // of its boxes and the event filter must ignore the box left behind.
    for (auto [tabs, index] : {std::pair{SSTab1, state.SSTab1}, std::pair{SSTab2, state.SSTab2},
                               std::pair{SSTab3, state.SSTab3}, std::pair{SSTab4, state.SSTab4}})
        if (tabs && tabs->currentIndex() != index)
            tabs->setCurrentIndex(index);
    refreshing_ = false;
    // The input grids' current cells follow the state (the periods grid's row 0 after a layout: no period
    // selected), set by their editors so that the move is not taken for the user's.
    for (FloatingCellEditor *editor : floatingEditors_)
        editor->Sync();
}

} // namespace tarv
