/*
 * Carries out what the user does in the growing/finishing scenario window, working on the state
 * object GrowState. Setters store a new value and, when it differs from the old one, run the
 * handler that belongs to it; handlers then enable controls, convert units or change further
 * controls. The periods exist twice, as text in the grid FG1 and as numbers in the per-period
 * arrays: GetAnimalDietInfo takes the grid into the arrays and SetAnimalDietGrid(true) writes them
 * back. While IsLoading is set, unit switches convert nothing and option changes do not mark the
 * results as out of date.
 */
#include "GrowController.h"
#include "GrowHandlerSupport.h"

#include "EnvironmentFile.h"
#include "GrowControls.h"
#include "RuntimeError.h"
#include "UiServices.h"
#include "VbDate.h"
#include "VbText.h"
#include "windows/SharedText.h"
#include "windows/frmInfo.h"
#include "common/TARVModule.h"
#include "exchange/EvaluationWindow.h"
#include "DatabaseTab.h"
#include "DatabaseTabInputs.h"
#include "RunOptionHandlers.h"
#include "individual_db/DatabaseFiles.h"
#include "group_projection/ResultGrid.h"
#include "individual_db/DatabaseTabCommands.h"
#include "common/ShellState.h"
#include "windows/QuickSummary.h"
#include "windows/WindowSupport.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tarv {

namespace {

// A typed count as a whole number, halves to the even neighbour; text that is not a number counts as 0.
// Counts far outside the periods' range are only compared, never converted.
double TypedCount(const QString &text)
{
    // For example, 2.5 becomes 2 and 3.5 becomes 4.
    const double v = TextToDouble(text);
    return std::abs(v) < 1e9 ? rt::Round(v) : v;
}

// A number through a format picture ("0.00"), with the user's decimal separator.
QString ShownNumber(double value, const char *picture)
{
    QString text = FormatPicture(value, picture);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// The cell of the settings grid that shows a settings item: the ON/OFF pairs in rows 1 to 5, the single
// values below them in column 1.
std::pair<int, int> SettingsCell(int item)
{
    // For the pairs, an even item is the ON value and an odd one the OFF value: item 3 lies in row
    // 3 / 2 + 1 = 2 and column 3 % 2 + 1 = 2. The first single value, StandardReferenceWeight,
    // lies in row 6.
    if (item <= SettingsItem::HolsteinDmiOff)
        return {item / 2 + 1, item % 2 + 1};
    return {item - SettingsItem::StandardReferenceWeight + 6, 1};
}

} // namespace

int GrowController::PeriodCount() const
{
    const auto box = s.controls.find(GrowState::Member(QStringLiteral("InputCell"), Input::PeriodCount));
    // A count that is still being typed is treated like a missing box, so that the layout in force
    // stays the reference until ApplyPeriodCount accepts the new one.
    const double n = box == s.controls.end() || s.PeriodCountTyped ? 0.0 : TypedCount(box->second.text);
    if (n >= 1 && n <= MaxPeriods)
        return int(n);
    // Falls back to the grid, whose row 0 holds the headings: 6 rows mean 5 periods. The result is
    // at least 1 even for an empty grid.
    return std::max(s.FG1.rows - 1, 1);
}

void GrowController::Form_Load()
{
    // 1. Per-period arrays for five periods and the period feeds.
    const size_t n = 6;
    // Periods count from 1 and slot 0 stays unused, which is why five periods need six elements.
    s.PeriodDays.assign(n, 0);
    s.PeriodAnimals.assign(n, 0);
    for (auto *a : {&s.PeriodCost, &s.PeriodRDMI, &s.PeriodME, &s.PeriodNEm, &s.PeriodNEg, &s.PeriodBCS,
                    &s.PeriodActivity, &s.PeriodHideCode})
        a->assign(n, 0.0);
    s.PeriodFeeds.assign(16, std::vector<std::vector<QString>>(4, std::vector<QString>(3)));
    // 2. First tab of every tab control.
    s.SSTab1 = s.SSTab2 = s.SSTab3 = s.SSTab4 = 0;
    // 3.
    s.IsLoading = false;
    // 4. The flags of a new scenario; they belong to this window only.
    s.IsMetric = true;
    s.IsBeef = true;
    s.IsDairy = false;
    s.HasImplants = false;
    s.IsHolstein = false;
    s.IsIonophore = false;
    // 5. Today as the first simulation date.
    s.InputCell(Input::FirstDate).text = QString::fromStdString(rt::FormatDate(rt::Today(), "mmm/dd/yyyy"));
    // 6. Period defaults, in the arrays only.
    for (size_t p = 1; p <= 5; ++p) {
        s.PeriodBCS[p] = 5;
        s.PeriodActivity[p] = 1.1;
        s.PeriodHideCode[p] = 2;
        s.PeriodRDMI[p] = 100;
    }
    // 7.
    s.KVESTList = {QStringLiteral("Not available")};
    s.Control(QStringLiteral("KVESTList")).enabled = false;
    // 8. A ration-group list file named on the command line.
    const QString &commandLine = Shell().CommandLine;
    if (!commandLine.isEmpty()) {
        const QString ration = GetKVESTFileNameFromCommand(commandLine);
        if (!ration.isEmpty()) {
            s.RationFileName = ration;   // kept also when the list cannot be read
            LoadRationGroupList(ration, false);
        }
    }
    // 9.-11. Grid layouts and the model settings.
    SetAnimalDietGrid(false);
    SetResultGrid();
    SetEnvironmentGrid();
    // Must run before the unit option is selected, because Unit_Click checks and uses the
    // conversion factors that are loaded here.
    SetSettings();
    // 12.
    SelectOption(QStringLiteral("Unit"), 0);
    // 13. The scenario file that the main window left to open.
    if (!Shell().PendingFileName.isEmpty()) {
        // The window is shown and pending events are handled first, so that it is on the screen
        // while the file is being read.
        if (showWindow)
            showWindow();
        Ui().ProcessEvents();
        // This is a reference to the shell's own string, which LoadPendingFile clears, so the
        // caption has to be built before that call.
        const QString &pending = Shell().PendingFileName;
        // A long path keeps its last 50 characters, where the file name stands: of 60 characters
        // the first 10 give way to the dots.
        s.Caption = pending.size() <= 50
                        ? QStringLiteral("TARV - Growing/Finishing Cattle (") + pending + QLatin1Char(')')
                        : QStringLiteral("TARV - Growing/Finishing Cattle (...") + pending.right(50) + QLatin1Char(')');
        LoadPendingFile();
    }
}

QString GrowController::GetKVESTFileNameFromCommand(const QString &text)
{
    if (text.isEmpty())
        return {};
    const qsizetype at = text.indexOf(QStringLiteral("/F'"));
    if (at < 0)
        return {};
    // The marker has three characters and the name starts right behind them. The text "/F'abc.txt'
    // x" gives abc.txt; without a closing quote everything up to the end is taken.
    const qsizetype start = at + 3;
    const qsizetype quote = text.indexOf(QLatin1Char('\''), start);
    return quote < 0 ? text.mid(start) : text.mid(start, quote - start);
}

void GrowController::LoadPendingFile()
{
    // The name is copied and cleared before the file is read, so a window loaded later does not
    // find it pending again, even if this reading fails.
    const QString path = Shell().PendingFileName;
    Shell().PendingFileName.clear();
    ReadScenario(path);
}

bool GrowController::QueryUnload(UnloadMode)
{
    // Any answer but Yes keeps the window open, and nothing has been changed by then.
    if (Ui().Message(QStringLiteral("Do you want to quit this simulation?"), MsgButtons::YesNo, MsgIcon::None,
                     QStringLiteral("Exit?")) != MsgResult::Yes)
        return false;
    const QString database = s.InputCell(Input::DatabasePath).text;
    // Check15(1) is the box that ReadRunOptions delivers as autoCompactOnClosing. An empty path or
    // one that names no regular file skips the compaction without a message.
    if (s.Control(QStringLiteral("Check15(1)")).value == 1 && !database.isEmpty() && QFileInfo(database).isFile()) {
        // A failed compaction does not keep the window open; the database file stays as it was.
        s.Control(QStringLiteral("DataResult")).enabled = false;
        s.Control(QStringLiteral("DataResult")).visible = false;
        CompactDatabaseOnClosing(database, showStatus, closeStatus);
    }
    return true;
}

void GrowController::BrowseDataBaseFile_Click() { OpenDatabase_Click(s); }
// The qualifier is needed: inside the class the plain name would find this member function, which
// takes no argument, and not the free function.
void GrowController::NewDatabase_Click() { tarv::NewDatabase_Click(s); }
void GrowController::Compact_Click() { CompactDatabase_Click(s); }
void GrowController::Command21_Click() { tarv::Command21_Click(s); }

void GrowController::TableButton_Click(EditorTable table)
{
    auto editor = OpenTableEditor(DatabasePathOf(s), table);
    // The editor is handed over by move, so the callback becomes its owner. When no editor could
    // be opened, or no callback is set, nothing is shown.
    if (editor && showTableEditor)
        showTableEditor(std::move(editor));
}

void GrowController::Command16_Click() { ShowDatabaseSummary(DatabasePathOf(s)); }
void GrowController::Command23_Click() { RunTypedQuery(DatabasePathOf(s)); }
void GrowController::Command10_Click()
{
    // The results step is passed as a function so that RefreshResults decides whether and when it
    // runs.
    RefreshResults(s, [this](GrowState &state) { UpdateDataResult(state, resultsDisplay); }, closeStatus);
}

void GrowController::Command7_Click()
{
    // The second argument is true for the choice that ReadRunOptions reads as gain projection.
    if (showImportExport)
        showImportExport(s.InputCell(Input::DatabasePath).text, s.Selected(QStringLiteral("Option1")) == 0);
}

void GrowController::Command17_Click()
{
    if (showCalculationLog)
        showCalculationLog();
}

void GrowController::Command22_Click()
{
    // A local copy, because FileExistsOrLocate may replace the path by that of a file found
    // elsewhere; the box keeps its text.
    QString path = s.InputCell(Input::DatabasePath).text;
    if (!FileExistsOrLocate(path, false))
        return;
    EvaluationOpening opening;
    opening.databasePath = path;
    opening.shrinkFactor = s.ModelSettings[size_t(SettingsItem::FullToShrunk)];
    opening.poundsToKilograms = s.ModelSettings[size_t(SettingsItem::PoundsToKilograms)];
    opening.observedAdgIsShrunk = s.Control(QStringLiteral("Check33")).value == 1;
    if (openEvaluation)
        openEvaluation(opening);
}

// Lays the periods grid out for the current count and, with fill, overwrites its cells from the
// per-period arrays. Without fill, the text of the rows that remain is left alone. Rows beyond a
// smaller count are set aside under their row number and come back when the count grows again.
void GrowController::SetAnimalDietGrid(bool fill)
{
    const int periods = PeriodCount();
    GridState &g = s.FG1;
    // The layout moves the grid's current cell, which commits an open edit first.
    CommitOpenEditors();
    // A loaded scenario brings its own periods; otherwise rows taken off are kept for a larger count.
    if (fill && s.IsLoading)
        s.DroppedPeriodRows.clear();
    // Has to happen before Resize takes the rows away. Going from 8 periods to 5 sets rows 6 to 8
    // aside.
    for (int r = periods + 1; r < g.rows; ++r)
        s.DroppedPeriodRows[r] = g.cells[size_t(r)];
    const int oldRows = g.rows;
    g.Resize(periods + 1, PeriodColumn::Count);
    // Starts at the first row that is new to the grid, so rows that were there all along are not
    // overwritten. The lower limit of 1 keeps the heading row out when the grid was empty.
    for (int r = std::max(oldRows, 1); r <= periods; ++r) {
        const auto kept = s.DroppedPeriodRows.find(r);
        if (kept == s.DroppedPeriodRows.end())
            continue;
        for (int c = 1; c < PeriodColumn::Count && size_t(c) < kept->second.size(); ++c)
            g.Cell(r, c) = kept->second[size_t(c)];
        // A restored row is live again; its stored copy is removed so that it cannot bring old
        // values back later.
        s.DroppedPeriodRows.erase(kept);
    }
    const QStringList heads = {QStringLiteral("Period"), QStringLiteral("Days"), QStringLiteral("Animals"),
                               QStringLiteral("BCS"), QStringLiteral("Activity"), QStringLiteral("Hide code"),
                               QStringLiteral("RDMI"),
                               s.IsMetric ? QStringLiteral("ME, Mcal/kg") : QStringLiteral("ME, Mcal/Lb"),
                               s.IsMetric ? QStringLiteral("$/kg DM") : QStringLiteral("$/Lb DM")};
    for (int c = 0; c < PeriodColumn::Count; ++c)
        g.Cell(0, c) = heads.at(c);
    for (int r = 1; r <= periods; ++r)
        g.Cell(r, PeriodColumn::Number) = QLatin1Char(' ') + QString::number(r);
    // Each column as wide as its caption and three letters; the current cell ends on the caption row
    // (no period selected), in the last column.
    for (int c = 1; c < g.cols; ++c) {
        g.row = 0;
        g.col = c;
        g.colWidth[size_t(c)] = TextWidthTwips(g.Cell(0, c) + QStringLiteral("AAA"));
    }
    if (!fill)
        return;
    // Also bounded by the arrays: rows for which they hold no entry keep their text.
    for (int r = 1; r <= periods && size_t(r) < s.PeriodDays.size(); ++r) {
        const size_t p = size_t(r);
        g.Cell(r, PeriodColumn::Days) = PlainNumber(s.PeriodDays[p]);
        g.Cell(r, PeriodColumn::Animals) = PlainNumber(s.PeriodAnimals[p]);
        g.Cell(r, PeriodColumn::BCS) = PlainNumber(s.PeriodBCS[p]);
        g.Cell(r, PeriodColumn::Activity) = PlainNumber(s.PeriodActivity[p]);
        g.Cell(r, PeriodColumn::HideCode) = PlainNumber(s.PeriodHideCode[p]);
        g.Cell(r, PeriodColumn::RDMI) = PlainNumber(s.PeriodRDMI[p]);
        g.Cell(r, PeriodColumn::ME) = PlainNumber(s.PeriodME[p]);
        g.Cell(r, PeriodColumn::Cost) = PlainNumber(s.PeriodCost[p]);
    }
}

int GrowController::TextWidthTwips(const QString &text) const
{
    // Without a measuring function the width is estimated at 100 twips a character, so a caption
    // of 5 characters gives 500.
    return measureText ? measureText(text) : int(text.size()) * 100;
}

void GrowController::SetEnvironmentGrid()
{
    GridState &g = s.Fg2;
    // The value cells are not cleared here, because Option5_Click calls this function for the new
    // headings and then converts the values that are still in the grid.
    if (g.rows != 13 || g.cols != 9)
        g.Resize(13, 9);
    const bool metric = s.Control(QStringLiteral("Option5(0)")).value == 1;
    const QStringList heads =
        metric ? QStringList{"Month", "Tc, oC", "Tp, oC", "RH, %", "HRS, h", "Wind, kph", "Mud, cm", "Hair Depth, cm",
                             "Hair Coat code"}
               : QStringList{"Month", "Tc, oF", "Tp, oF", "RH, %", "HRS, h", "Wind, mph", "Mud, in", "Hair Depth, in",
                             "Hair Coat code"};
    for (int c = 0; c < 9; ++c) {
        g.Cell(0, c) = heads.at(c);
        g.colWidth[size_t(c)] = 950;
        g.colAlign[size_t(c)] = 0;
    }
    const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int r = 1; r <= 12; ++r)
        g.Cell(r, 0) = months.at(r - 1);
    s.TxtEdit.text.clear();
}

void GrowController::SetSettingsGrid()
{
    GridState &g = s.Fg3;
    // Dropping the cells first makes the value columns start blank, so no number from an earlier
    // layout survives when the settings cannot be read.
    g.cells.clear();
    g.Resize(25, 3);
    g.Cell(0, 0) = QStringLiteral("Settings");
    g.Cell(0, 1) = QStringLiteral("ON Value");
    g.Cell(0, 2) = QStringLiteral("OFF Value");
    const QStringList labels = {
        "When using IONOPHORE, Diet NEm multiplier",
        "When using IONOPHORE & calculating ADG, Diet NEm multiplier",
        "When using IONOPHORE, DMI multiplier",
        "When using IMPLANTS, DMI multiplier",
        "When HOLSTEIN, DMI multiplier",
        "Standard Reference Weight, kg",
        "Efficiency for fat deposition in gain",
        "Efficiency for protein deposition in gain",
        "Factor: Full BW to Shrunk BW",
        "Factor: Shrunk BW to Empty BW",
        "Unit: pounds (lb) to kilograms (kg)",
        "Unit: inches (in) to centimeters (cm)",
        "Unit: miles (mi) to kilometers (km)",
        "Price interval for profit analysis ($/kg)",
    };
    // The order of the labels must match SettingsCell: rows 1 to 5 are the ON/OFF pairs, and the
    // single values follow from row 6.
    for (int r = 1; r <= labels.size(); ++r)
        g.Cell(r, 0) = labels.at(r - 1);
    g.colWidth = {5000, 1000, 1000};
    g.colAlign = {0, 1, 1};
    g.enabled = s.Control(QStringLiteral("Check26")).value == 1;
}

void GrowController::SetResultGrid()
{
    // The daily results: the heading row alone until a run fills it.
    SetResultGridLabels(s.ResultGrid, s.IsMetric);
}

void GrowController::SetInputText(int index, const QString &text)
{
    ControlState &c = s.InputCell(index);
    // Unchanged text runs no handler. This also ends chains in which one box's handler sets
    // another box.
    if (c.text == text)
        return;
    c.text = text;
    InputCell_Change(index);
}

void GrowController::TypeInputText(int index, const QString &text)
{
    // Only the period count waits until the box is left or the grid is read. If each keystroke
    // counted, typing 12 would first lay the grid out for 1 period.
    if (index != Input::PeriodCount) {
        SetInputText(index, text);
        return;
    }
    s.InputCell(index).text = text;
    s.PeriodCountTyped = true;
}

void GrowController::SetText(const QString &name, const QString &text)
{
    ControlState &c = s.Control(name);
    if (c.text == text)
        return;
    c.text = text;
    // Options of the individual-management run: its results are out of date.
    if ((name == QLatin1String("Text2") || name == QLatin1String("Text3") || name == QLatin1String("Text4")) &&
        !s.IsLoading)
        s.CalculationPending = true;
}

void GrowController::SetCheck(const QString &name, int value)
{
    ControlState &c = s.Control(name);
    if (c.value == value)
        return;
    // Stored before the handlers run, because they read the tick from the control and get no value
    // passed.
    c.value = value;
    // The index is cut out of the name: "Check5(2)" has 7 characters up to and including the
    // bracket, which leaves "2)", and chopping the last one leaves 2.
    if (name.startsWith(QLatin1String("Check5(")))
        Check5_Click(name.mid(7).chopped(1).toInt());
    else if (name.startsWith(QLatin1String("Check6(")))
        Check6_Click(name.mid(7).chopped(1).toInt());
    else if (name.startsWith(QLatin1String("Check7(")))
        Check7_Click();
    else if (name == QLatin1String("Check27"))
        Check27_Click();
    else if (name == QLatin1String("Check9"))
        Check9_Click();
    else if (name == QLatin1String("Check12"))
        Check12_Click();
    else if (name == QLatin1String("Check13"))
        Check13_Click();
    else if (name == QLatin1String("Check18"))
        Check18_Click();
    else if (name == QLatin1String("Check21"))
        Check21_Click();
    else if (name == QLatin1String("Check1"))
        s.ResultGrid.fixedCols = s.Control(QStringLiteral("Check1")).value == 1 ? 2 : 1;   // "Fix date column?"
    else if (name == QLatin1String("Check26")) {
        if (value == 1 &&
            Ui().Message(QStringLiteral("Changing the contents of the Settings may change the performance of the TARV "
                                        "model. Do you want to proceed?"),
                         MsgButtons::YesNo, MsgIcon::Critical) != MsgResult::Yes) {
            // The tick is already stored at this point, so a refusal has to take it back. The
            // nested call carries 0, asks nothing, and disables the settings grid on its way.
            SetCheck(name, 0);
            return;
        }
        s.Fg3.enabled = s.Control(name).value == 1;
    } else if (IsRunOptionCheck(name)) {
        RunOptionCheck_Click(*this, name);
    }
}

void GrowController::SelectOption(const QString &group, int index)
{
    // A false answer from Select ends the call without a handler. A handler that has to undo a
    // choice calls s.Select itself, since going through this function would run the handler again.
    if (!s.Select(group, index))
        return;
    if (group == QLatin1String("Option1"))
        Option1_Click(index);
    else if (group == QLatin1String("Option2"))
        Option2_Click(index);
    else if (group == QLatin1String("Option11"))
        Option11_Click(index);
    else if (group == QLatin1String("Option8"))
        Option8_Click(index);
    else if (group == QLatin1String("Unit"))
        Unit_Click(index);
    else if (group == QLatin1String("Option6"))
        Option6_Click(index);
    else if (group == QLatin1String("Option5"))
        Option5_Click(index);
    else if (group == QLatin1String("Option10"))
        Option10_Click();
    else if (group == QLatin1String("Option13"))
        ComputeFrame();
    else if (group == QLatin1String("Option14"))
        Option14_Click();
}

void GrowController::SetGridCell(GridState &grid, int row, int col, const QString &text)
{
    if (row >= 0 && row < grid.rows && col >= 0 && col < grid.cols)
        grid.Cell(row, col) = text;
}

void GrowController::LeaveControl(const QString &name)
{
    // Leaving the count box without having typed in it changes nothing, so the grid is not laid
    // out anew.
    if (name == GrowState::Member(QStringLiteral("InputCell"), Input::PeriodCount)) {
        if (s.PeriodCountTyped)
            ApplyPeriodCount();
    } else if (name == QLatin1String("Text1")) {
        Text1_LostFocus();
    } else if (name == QLatin1String("FG1")) {
        // Reading the periods fails with an overflow when a day or animal count does not fit into
        // 32 bits. The user is told, and the grid keeps the text for correction.
        try {
            GetAnimalDietInfo();
        } catch (const rt::RuntimeError &) {
            ShowGridOverflow();
        }
    } else if (name == GrowState::Member(QStringLiteral("InputCell"), Input::EnvironmentFile)) {
        InputCell_LostFocus(Input::EnvironmentFile);
    } else if (name == GrowState::Member(QStringLiteral("InputCell"), Input::DatabasePath)) {
        InputCell_LostFocus(Input::DatabasePath);
    }
}

void GrowController::InputCell_LostFocus(int index)
{
    if (index == Input::DatabasePath) {
        DatabasePath_LostFocus(s);
        return;
    }
    // A path that names no file may name one that moved under the user files folder.
    ControlState &box = s.InputCell(index);
    QString path = box.text;
    if (path.isEmpty() || QFileInfo(path).isFile())
        return;
    // The typed path is remembered because FileExistsOrLocate may write the place it found into
    // path; the message names both.
    const QString missing = path;
    // A path that comes back unchanged means that nothing was moved, so there is nothing to
    // announce or to replace.
    if (!FileExistsOrLocate(path, true) || path == missing)
        return;
    Ui().Message((QStringLiteral("The TARV model could not find the file '") + missing +
                  QStringLiteral("'.\n\nThe most similar one was found at ") + path)
                     .trimmed(),
                 MsgButtons::OK, MsgIcon::Information);
    box.text = path;
}

void GrowController::GetAnimalDietInfo()
{
    // A count still being typed is applied first (a menu reaches here without the box losing the focus).
    if (s.PeriodCountTyped)
        ApplyPeriodCount();
    // Asked only after a typed count has been applied, since PeriodCount ignores the box until
    // then. The arrays below get one element more than this because slot 0 is unused.
    const int periods = PeriodCount();
    const size_t n = size_t(periods) + 1;
    s.PeriodDays.resize(n, 0);
    s.PeriodAnimals.resize(n, 0);
    for (auto *a : {&s.PeriodCost, &s.PeriodRDMI, &s.PeriodME, &s.PeriodNEm, &s.PeriodNEg, &s.PeriodBCS,
                    &s.PeriodActivity, &s.PeriodHideCode})
        a->resize(n, 0.0);
    // Check5(2) is the ionophore tick. The factor multiplies NEm only; NEg is left without it.
    const double nemFactor = s.ModelSettings[size_t(
        s.Control(QStringLiteral("Check5(2)")).value == 1 ? SettingsItem::IonophoreNEmOn : SettingsItem::IonophoreNEmOff)];
    for (int r = 1; r <= periods && r < s.FG1.rows; ++r) {
        const size_t p = size_t(r);
        // A column that the grid lacks reads as 0, as does text that is no number.
        auto cell = [&](int c) { return c < s.FG1.cols ? TextToDouble(s.FG1.Cell(r, c)) : 0.0; };
        // Counts halve to the even neighbour; beyond 32 bits they fail with an overflow.
        s.PeriodDays[p] = rt::CLng(cell(PeriodColumn::Days));
        s.PeriodAnimals[p] = rt::CLng(cell(PeriodColumn::Animals));
        s.PeriodBCS[p] = cell(PeriodColumn::BCS);
        s.PeriodActivity[p] = cell(PeriodColumn::Activity);
        s.PeriodHideCode[p] = cell(PeriodColumn::HideCode);
        s.PeriodRDMI[p] = cell(PeriodColumn::RDMI);
        s.PeriodME[p] = cell(PeriodColumn::ME);
        s.PeriodCost[p] = cell(PeriodColumn::Cost);
        // The equations take ME per kg; NEm and NEg are kept in the grid's unit like ME.
        const double me = s.IsMetric ? s.PeriodME[p] : UnitConv(s.PeriodME[p], UnitCode::KilogramsToPounds);
        // Without this test an ME of 0 would leave the constants of the equations, -1.12 and
        // -1.65, as net energies.
        if (me > 0) {
            // An ME of 2.5 Mcal/kg gives 3.425 - 0.8625 + 0.1641 - 1.12 = 1.6066 before the
            // factor, and the next line gives NEg 1.0031.
            s.PeriodNEm[p] = (1.37 * me - 0.138 * me * me + 0.0105 * me * me * me - 1.12) * nemFactor;
            s.PeriodNEg[p] = 1.42 * me - 0.174 * me * me + 0.0122 * me * me * me - 1.65;
        } else {
            s.PeriodNEm[p] = 0;
            s.PeriodNEg[p] = 0;
        }
        // A value per unit of mass converts the opposite way to a mass: going from per kg to per
        // lb makes it smaller, as going from pounds to kilograms does, hence the code.
        if (!s.IsMetric) {
            s.PeriodNEm[p] = UnitConv(s.PeriodNEm[p], UnitCode::PoundsToKilograms);
            s.PeriodNEg[p] = UnitConv(s.PeriodNEg[p], UnitCode::PoundsToKilograms);
        }
    }
}

void GrowController::CommitOpenEditors()
{
    // The result of this commit is kept because only the periods grid feeds the per-period arrays.
    // The arrays are brought up to date after all three editors are closed.
    const bool periods = periodsEditor_.Commit();
    environmentEditor_.Commit();
    settingsEditor_.Commit();
    // What was typed into the periods reaches the per-period arrays.
    if (periods)
        GetAnimalDietInfo();
}

CellEditor *GrowController::Editor(const QString &grid)
{
    if (grid == QLatin1String("FG1"))
        return &periodsEditor_;
    if (grid == QLatin1String("Fg2"))
        return &environmentEditor_;
    if (grid == QLatin1String("Fg3"))
        return &settingsEditor_;
    return nullptr;
}

bool GrowGridCells::Enabled() const
{
    // Two switches have to agree: the grid's own flag, which Check26 sets for Fg3, and the control
    // of the same name, which Check13 sets for Fg2. A grid without such a control depends on its
    // flag alone.
    if (!(s.*grid).enabled)
        return false;
    const auto it = s.controls.find(name);
    return it == s.controls.end() || it->second.enabled;
}

void GrowController::Option1_Click(int index)
{
    s.Control(QStringLiteral("Frame32")).enabled = index == 0;
    s.Control(QStringLiteral("Frame5")).enabled = index == 1;
    if (!s.IsLoading)
        s.CalculationPending = true;
}

void GrowController::Option2_Click(int index)
{
    const bool converging = index == 1;
    for (const char *name : {"Text1", "Text2", "Label2", "Label3", "Frame7"})
        s.Control(QString::fromLatin1(name)).enabled = converging;
    // The tick is removed before the box is disabled, because ReadRunOptions reads the tick
    // without asking whether the box is enabled.
    if (!converging)
        SetCheck(QStringLiteral("Check19"), 0);
    s.Control(QStringLiteral("Check19")).enabled = converging;
    if (!s.IsLoading)
        s.CalculationPending = true;
}

void GrowController::Option11_Click(int index) { EndPoint_Click(s, index); }

void GrowController::Option8_Click(int index)
{
    s.InputCell(Input::SelectDressing).enabled = index == 0;
    s.InputCell(Input::LowChoiceDressing).enabled = index == 1;
    s.InputCell(Input::SaleWeightDressing).enabled = index == 2;
}

namespace {

// The input boxes that the unit switch converts, in order, with their codes to metric and to English.
struct ConvertedBox {
    int index, toMetric, toEnglish;
};
// Weights and the hip height convert directly. Prices and discounts per unit of mass use the
// opposite code: at about 0.4536 kg to the pound, 4.00 $/kg becomes 1.81 $/lb. The boxes are
// converted in this order.
constexpr ConvertedBox UnitBoxes[] = {
    {Input::InitialWeight, UnitCode::PoundsToKilograms, UnitCode::KilogramsToPounds},
    {Input::AdjustedFinalWeight, UnitCode::PoundsToKilograms, UnitCode::KilogramsToPounds},
    {Input::CarcassWeightMin, UnitCode::PoundsToKilograms, UnitCode::KilogramsToPounds},
    {Input::CarcassWeightMax, UnitCode::PoundsToKilograms, UnitCode::KilogramsToPounds},
    {Input::HipHeight, UnitCode::InchesToCentimetres, UnitCode::CentimetresToInches},
    {Input::SaleWeightMin, UnitCode::PoundsToKilograms, UnitCode::KilogramsToPounds},
    {Input::SaleWeightMax, UnitCode::PoundsToKilograms, UnitCode::KilogramsToPounds},
    {Input::PurchasePrice, UnitCode::KilogramsToPounds, UnitCode::PoundsToKilograms},
    {Input::DesiredSaleWeight, UnitCode::PoundsToKilograms, UnitCode::KilogramsToPounds},
    {Input::SelectPrice, UnitCode::KilogramsToPounds, UnitCode::PoundsToKilograms},
    {Input::LowChoicePrice, UnitCode::KilogramsToPounds, UnitCode::PoundsToKilograms},
    {Input::BackgroundPrice, UnitCode::KilogramsToPounds, UnitCode::PoundsToKilograms},
    {Input::DesiredWeightPrice, UnitCode::KilogramsToPounds, UnitCode::PoundsToKilograms},
    {Input::LowerYgDiscount, UnitCode::KilogramsToPounds, UnitCode::PoundsToKilograms},
    {Input::GreaterYgDiscount, UnitCode::KilogramsToPounds, UnitCode::PoundsToKilograms},
    {Input::UnderweightDiscount, UnitCode::KilogramsToPounds, UnitCode::PoundsToKilograms},
    {Input::OverweightDiscount, UnitCode::KilogramsToPounds, UnitCode::PoundsToKilograms},
};

// The unit captions: label, metric caption, English caption.
struct UnitCaption {
    int label;
    const char *metric, *english;
};
constexpr UnitCaption UnitCaptions[] = {
    {Label::InitialWeight, "iBW, kg", "iBW, lb"},
    {Label::AdjustedFinalWeight, "AFBW, kg", "AFBW, lb"},
    {Label::HipHeight, "HH, cm", "HH, in"},
    {Label::ComputedFinalWeightUnit, "AFSBW, kg", "AFSBW, lb"},
    {Label::CarcassWeightLimits, "CW (Min - Max, kg)", "CW (Min - Max, lb)"},
};

// The columns of the environment table that its unit switch converts.
struct ConvertedColumn {
    int column, toMetric, toEnglish;
};
// Temperatures, wind, mud and hair depth are listed. Humidity, hours of sunshine and the hair coat
// code read the same in both unit systems and are therefore left out.
constexpr ConvertedColumn EnvironmentColumns[] = {
    {1, UnitCode::FahrenheitToCelsius, UnitCode::CelsiusToFahrenheit},
    {2, UnitCode::FahrenheitToCelsius, UnitCode::CelsiusToFahrenheit},
    {5, UnitCode::MilesToKilometres, UnitCode::KilometresToMiles},
    {6, UnitCode::InchesToCentimetres, UnitCode::CentimetresToInches},
    {7, UnitCode::InchesToCentimetres, UnitCode::CentimetresToInches},
};

} // namespace

bool GrowController::UnitFactorsSet(std::initializer_list<int> items)
{
    for (int item : items) {
        // Written as "greater than 0 goes on", so a negative factor or one that is not a number is
        // refused like 0. The first such item ends the check, which keeps it to one message.
        if (s.ModelSettings[size_t(item)] > 0)
            continue;
        Ui().Message(QStringLiteral("The values cannot be converted: the unit factors on the \"Settings\" tab are 0. "
                                    "Enter the factors there and apply them."),
                     MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    return true;
}

void GrowController::ShowGridOverflow()
{
    Ui().Message(QStringLiteral("A day or animal count in the periods grid is too large."), MsgButtons::OK,
                 MsgIcon::Critical);
}

void GrowController::UnitMouseDown(int index, bool rightButton)
{
    // The flag is raised just for this selection: Unit_Click reads it during the call and then
    // changes captions and flag but converts no values. It must be down again afterwards, or the
    // next switch would not convert either.
    s.IsRelabelOnly = rightButton;
    SelectOption(QStringLiteral("Unit"), index);
    s.IsRelabelOnly = false;
    if (!QuickSummaryText().isEmpty() && s.Control(QStringLiteral("Check27")).value == 1)
        Ui().Message(QStringLiteral("The units in the Info header won't be changed. We suggest saving current Info "
                                    "text and clearing its content."),
                     MsgButtons::OK, MsgIcon::Information);
}

void GrowController::Unit_Click(int index)
{
    // The group has two members, 0 for metric and 1 for English, so the one to go back to follows
    // from the new index.
    const int previous = 1 - index;
    const bool convert = !s.IsLoading && !s.IsRelabelOnly;
    // Without the factors a switch would turn every value into 0: the window stays in its units.
    if (convert && !UnitFactorsSet({SettingsItem::PoundsToKilograms, SettingsItem::InchesToCentimetres})) {
        // The option button has already moved when this handler runs, so each early return has to
        // put it back. IsMetric has not been touched yet.
        s.Select(QStringLiteral("Unit"), previous);
        return;
    }
    // 1. The periods grid as typed, in the units before the switch.
    try {
        GetAnimalDietInfo();
    } catch (const rt::RuntimeError &) {
        ShowGridOverflow();
        s.Select(QStringLiteral("Unit"), previous);
        return;
    }
    // 2. Flag and captions.
    const bool metric = index == 0;
    // Changed only after the periods have been read, because GetAnimalDietInfo uses the flag to
    // tell whether the ME in the grid is per kg or per lb.
    s.IsMetric = metric;
    for (const UnitCaption &c : UnitCaptions)
        s.LabelCell(c.label).text = QString::fromLatin1(metric ? c.metric : c.english);
    if (convert) {
        // 3. The boxes, each rounded to 2 decimals before it is converted; their change handlers run.
        for (const ConvertedBox &b : UnitBoxes) {
            // A weight of 600 lb becomes 272.16 kg at about 0.4536 kg to the pound.
            const double typed = rt::Round(TextToDouble(s.InputCell(b.index).text), 2);
            // Going through SetInputText lets dependent values follow: a changed hip height makes
            // ComputeFrame work from the converted text and the unit option already in force.
            SetInputText(b.index, ShownNumber(UnitConv(typed, metric ? b.toMetric : b.toEnglish), "0.00"));
        }
        // 4. Diet cost and ME of each period, per kg or per lb.
        const int code = metric ? UnitCode::KilogramsToPounds : UnitCode::PoundsToKilograms;
        const int periods = PeriodCount();
        // Works on the arrays that were read in step 1; the grid gets the converted values in step
        // 5.
        for (size_t p = 1; p <= size_t(periods) && p < s.PeriodCost.size() && p < s.PeriodME.size(); ++p) {
            s.PeriodCost[p] = rt::Round(UnitConv(s.PeriodCost[p], code), 2);
            s.PeriodME[p] = rt::Round(UnitConv(s.PeriodME[p], code), 3);
        }
        // Periods kept off the grid by a smaller count change units with the others.
        for (auto &[period, cells] : s.DroppedPeriodRows) {
            // Rows set aside are stored as text, so they are converted cell by cell with the
            // rounding used above. A cell that is empty or no number stays as it is.
            for (const auto &[column, decimals] : {std::pair{PeriodColumn::Cost, 2}, std::pair{PeriodColumn::ME, 3}}) {
                if (size_t(column) < cells.size() && TextIsNumber(cells[size_t(column)]))
                    cells[size_t(column)] = PlainNumber(rt::Round(UnitConv(cells[size_t(column)], code), decimals));
            }
        }
    }
    // 5. The periods grid in the new units.
    SetAnimalDietGrid(true);
}

void GrowController::Option5_Click(int index)
{
    const bool metric = index == 0;
    if (!s.IsLoading &&
        !UnitFactorsSet({SettingsItem::InchesToCentimetres, SettingsItem::MilesToKilometres})) {
        s.Select(QStringLiteral("Option5"), 1 - index);
        return;
    }
    // Runs for a file being loaded too, so that the headings match its units.
    SetEnvironmentGrid();
    // The values of a file being loaded already stand in the units it names, so they must not be
    // converted.
    if (s.IsLoading)
        return;
    GridState &g = s.Fg2;
    for (int r = 1; r < g.rows; ++r) {
        for (const ConvertedColumn &c : EnvironmentColumns) {
            if (c.column >= g.cols)
                continue;
            QString &cell = g.Cell(r, c.column);
            // An empty cell (or one that is no number) stays as it is: no value is invented.
            if (!TextIsNumber(cell))
                continue;
            // Shows at least one and at most three decimals: 50 degrees Fahrenheit becomes 10.0
            // degrees Celsius.
            cell = ShownNumber(UnitConv(cell, metric ? c.toMetric : c.toEnglish), "0.0##");
        }
    }
}

void GrowController::Option6_Click(int index)
{
    s.IsBeef = index == 0;
    s.IsDairy = index == 1;
}

void GrowController::Check5_Click(int index)
{
    const bool ticked = s.Control(QStringLiteral("Check5"), index).value != 0;
    if (index == Check5Box::Implants) {
        s.HasImplants = ticked;
        // The strategy table is shown once per window, on the first tick that is not a file being read.
        if (s.HasImplants && !s.ImplantTableShown && !s.IsLoading) {
            // Marked before the table is shown, and also when no callback is set, so a later tick
            // does not ask for it again.
            s.ImplantTableShown = true;
            if (showImplantTable)
                showImplantTable();
        }
    } else if (index == 1)
        s.IsHolstein = ticked;
    else if (index == 2)
        s.IsIonophore = ticked;
}

void GrowController::Check9_Click()
{
    const bool ticked = s.Control(QStringLiteral("Check9")).value == 1;
    s.Control(QStringLiteral("Check25")).enabled = ticked;
    // A disabled Check25 must not stay ticked: ReadRunWindowInputs passes its tick to the run
    // whether or not the box is enabled.
    if (!ticked)
        SetCheck(QStringLiteral("Check25"), 0);
}

void GrowController::Check12_Click()
{
    const bool ticked = s.Control(QStringLiteral("Check12")).value == 1;
    s.InputCell(Input::WeatherFile).enabled = ticked;
    s.Control(QStringLiteral("WeatherFileOpen")).enabled = ticked;
    s.Control(QStringLiteral("WeatherFileView")).enabled = ticked;
    // The two sources exclude each other. Removing the other tick runs Check13_Click, which then
    // finds its box unticked and does not call back, so the exchange ends there.
    if (ticked)
        SetCheck(QStringLiteral("Check13"), 0);
}

void GrowController::Check13_Click()
{
    const bool ticked = s.Control(QStringLiteral("Check13")).value == 1;
    // The grid is switched here through the control named "Fg2", which GrowGridCells::Enabled
    // looks at besides the grid's own flag.
    for (const char *name : {"EnvNew", "EnvOpen", "EnvSaveAs", "Fg2", "Command14"})
        s.Control(QString::fromLatin1(name)).enabled = ticked;
    s.InputCell(Input::EnvironmentFile).enabled = ticked;
    if (ticked)
        SetCheck(QStringLiteral("Check12"), 0);
}

void GrowController::Check18_Click()
{
    const bool ticked = s.Control(QStringLiteral("Check18")).value == 1;
    for (const char *name : {"Text5", "Text6", "Check20"})
        s.Control(QString::fromLatin1(name)).enabled = ticked;
}

void GrowController::Check21_Click()
{
    // Frame35 holds the two REp options.
    s.Control(QStringLiteral("Frame35")).enabled = s.Control(QStringLiteral("Check21")).value == 1;
}

// Updates what depends on a box after SetInputText has changed it. Code that writes the text
// member directly gets none of this, which ApplyPeriodCount uses to correct the count box without
// being called again.
void GrowController::InputCell_Change(int index)
{
    if (index == Input::PeriodCount) {
        ApplyPeriodCount();
    } else if (index == 36) {
        SetInputText(Input::YieldGradePrice, s.InputCell(Input::LowChoicePrice).text);
    } else if (index == Input::HipHeight || index == Input::AgeMonths) {
        ComputeFrame();
    }
}

void GrowController::ApplyPeriodCount()
{
    // Cleared first for two reasons: PeriodCount ignores the box while the flag is up, and the
    // layout below may commit an open edit and reach GetAnimalDietInfo, which would call this
    // function again.
    s.PeriodCountTyped = false;
    ControlState &box = s.InputCell(Input::PeriodCount);
    const double n = TypedCount(box.text);
    if (n > MaxPeriods) {
        Ui().Message(QStringLiteral("Feed collection cannot be resized for more than 15 periods. Operation cancelled."),
                     MsgButtons::OK, MsgIcon::Critical);
        // The box goes back to the count the grid is laid out for.
        box.text = QString::number(std::max(s.FG1.rows - 1, 1));
        return;
    }
    // Empty text, text that is no number, and 0.5, which rounds to 0, all end up as one period. A
    // count such as 2.6 stays in the box as typed and is taken as 3.
    if (n < 1)
        box.text = QStringLiteral("1");
    SetAnimalDietGrid(false);
}

void GrowController::SetSettings()
{
    WaitCursor wait;
    SetSettingsGrid();
    // The user's file comes first and the installed one is tried only when that fails. If neither
    // can be read, the value cells of the grid stay blank.
    if (!ReadModelSettings(settingsFiles.user, s.ModelSettings) &&
        !ReadModelSettings(settingsFiles.installed, s.ModelSettings)) {
        Ui().Message(QStringLiteral("TARV Settings file was not found. The model will not work properly"),
                     MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    for (int item = 0; item < SettingsItem::Count; ++item) {
        const auto [row, col] = SettingsCell(item);
        s.Fg3.Cell(row, col) = ShownNumber(s.ModelSettings[size_t(item)], "0.0000");
    }
}

void GrowController::Command19_Click()
{
    WaitCursor wait;
    for (int item = 0; item < SettingsItem::Count; ++item) {
        const auto [row, col] = SettingsCell(item);
        // An empty cell, or one that is no number, becomes 0 here. UnitFactorsSet then refuses a
        // unit switch that needs such a factor.
        s.ModelSettings[size_t(item)] = TextToDouble(s.Fg3.Cell(row, col));
    }
}

void GrowController::Command18_Click()
{
    // Applying comes first, so that the file receives what the grid shows. If writing fails, the
    // values stay applied in this window.
    Command19_Click();
    WaitCursor wait;
    QString error;
    if (!WriteModelSettings(settingsFiles.user, s.ModelSettings, error))
        Ui().Message(QStringLiteral("The settings could not be saved to the file '") + settingsFiles.user +
                         QStringLiteral("': ") + error,
                     MsgButtons::OK, MsgIcon::Critical);
}

bool GrowController::HandlesButton(const QString &name)
{
    // These names must match the branches of ClickButton, including the condition on
    // ResultsStepIsBuilt; a button added to one has to be added to the other.
    return name == QLatin1String("Command18") || name == QLatin1String("Command19") ||
           name == QLatin1String("Command20") || name == QLatin1String("BrowseDataBaseFile") ||
           name == QLatin1String("NewDatabase") || name == QLatin1String("Compact") || name == QLatin1String("Command21") ||
           name == QLatin1String("Command16") || name == QLatin1String("Command23") ||
           name == QLatin1String("Command17") || name == QLatin1String("Command7") ||
           name == QLatin1String("Command22") ||
           EditorTableOfButton(name).has_value() ||
           // "Results" stays disabled until the results step does its work.
           (ResultsStepIsBuilt && name == QLatin1String("Command10"));
}

bool GrowController::ClickButton(const QString &name)
{
    // Returns true once a branch has run, whatever its outcome; false means only that the name
    // belongs to no button handled here.
    if (name == QLatin1String("Command18"))
        Command18_Click();
    else if (name == QLatin1String("Command19"))
        Command19_Click();
    else if (name == QLatin1String("Command20"))
        Command20_Click();
    else if (name == QLatin1String("BrowseDataBaseFile"))
        BrowseDataBaseFile_Click();
    else if (name == QLatin1String("NewDatabase"))
        NewDatabase_Click();
    else if (name == QLatin1String("Compact"))
        Compact_Click();
    else if (name == QLatin1String("Command21"))
        Command21_Click();
    else if (name == QLatin1String("Command16"))
        Command16_Click();
    else if (name == QLatin1String("Command23"))
        Command23_Click();
    else if (name == QLatin1String("Command17"))
        Command17_Click();
    else if (name == QLatin1String("Command7"))
        Command7_Click();
    else if (name == QLatin1String("Command22"))
        Command22_Click();
    else if (const auto table = EditorTableOfButton(name))
        TableButton_Click(*table);
    else if (ResultsStepIsBuilt && name == QLatin1String("Command10"))
        Command10_Click();
    else
        return false;
    return true;
}

void GrowController::ComputeFrame()
{
    ControlState &score = s.LabelCell(Label::FrameScore);
    ControlState &weight = s.LabelCell(Label::ComputedFinalWeight);
    const bool metric = s.Control(QStringLiteral("Unit"), 0).value == 1;
    double hipInches = TextToDouble(s.InputCell(Input::HipHeight).text);
    if (metric)
        hipInches = UnitConv(hipInches, UnitCode::CentimetresToInches);
    const double ageMonths = TextToDouble(s.InputCell(Input::AgeMonths).text);
    // Without the unit factor the weight would be shown as 0.
    const bool factorSet =
        s.ModelSettings[size_t(metric ? SettingsItem::InchesToCentimetres : SettingsItem::PoundsToKilograms)] > 0;
    // Age is taken at 30.4 days a month, so 10 months count as 304 days.
    const double h = hipInches, d = ageMonths * 30.4;
    double frameScore = 0, finalWeight = 0;
    // Frame score from hip height in inches and age in days; steers use the bulls' equation.
    if (s.Selected(QStringLiteral("Option13")) == Gender::Heifer) {
        frameScore = -11.7086 + 0.4723 * h - 0.0239 * d + 0.0000146 * d * d + 0.0000759 * h * d;
        finalWeight = 293.2 + 26.7 * frameScore;
    } else {
        // A height of 48 inches at 304 days gives -11.548 + 23.4144 - 8.7856 + 1.7993 + 0.4874 =
        // 5.3675. The weight is then 366.52 + 33.35 * 5.3675 = 545.5 kg, and the score is shown as
        // 5; the weight uses the unrounded score.
        frameScore = -11.548 + 0.4878 * h - 0.0289 * d + 0.00001947 * d * d + 0.0000334 * h * d;
        finalWeight = 366.52 + 33.35 * frameScore;
    }
    // The negated comparisons also catch values that are not numbers. Command20_Click reads the
    // resulting "N/A" as 0 and copies nothing.
    if (!(h > 0) || !(ageMonths > 0) || !factorSet || !std::isfinite(frameScore) || !std::isfinite(finalWeight)) {
        score.text = weight.text = QStringLiteral("N/A");
        return;
    }
    score.text = ShownNumber(frameScore, "0");
    weight.text = ShownNumber(metric ? finalWeight : UnitConv(finalWeight, UnitCode::KilogramsToPounds), "0.0");
}

void GrowController::Command20_Click()
{
    double weight = TextToDouble(s.LabelCell(Label::ComputedFinalWeight).text);
    if (!(weight > 0))
        return;
    if (s.Control(QStringLiteral("Check5"), Check5Box::FinalWeightShrunk).value == 0) {
        // The label holds a shrunk weight; the box then expects a full one.
        const double fullToShrunk = s.ModelSettings[SettingsItem::FullToShrunk];
        if (!(fullToShrunk > 0)) {
            Ui().Message(QStringLiteral("The computed weight cannot be copied: \"Factor: Full BW to Shrunk BW\" on the "
                                        "\"Settings\" tab is 0. Enter it there and apply it."),
                         MsgButtons::OK, MsgIcon::Exclamation);
            return;
        }
        // Dividing leads from shrunk to full weight: with a factor of 0.96, a label of 480 puts
        // 500.0 into the box. When the box is set to take a shrunk weight, the label's value is
        // copied without this step.
        weight /= fullToShrunk;
    }
    // SetInputText is used so that the change handler runs as if the weight had been typed.
    SetInputText(Input::AdjustedFinalWeight, ShownNumber(weight, "0.0"));
}

void GrowController::Text1_LostFocus()
{
    // A tolerance below 0.01 brings a warning but is kept as typed; only text that is no number is
    // replaced.
    ControlState &tolerance = s.Control(QStringLiteral("Text1"));
    // Empty text, or text that is no number, takes the default tolerance.
    if (!TextIsNumber(tolerance.text))
        tolerance.text = QStringLiteral("0.01");
    else if (TextToDouble(tolerance.text) < 0.01)
        Ui().Message(QStringLiteral("Convergence error value lower than 0.01 kg/d is not recommended"), MsgButtons::OK,
                     MsgIcon::Critical);
    // Set each time the box is left outside loading, even if its text is the same as before.
    if (!s.IsLoading)
        s.CalculationPending = true;
}

void GrowController::Option10_Click()
{
    s.Control(QStringLiteral("Check34")).enabled = s.Selected(QStringLiteral("Option10")) == Option10Member::EbfAndHcw;
}

void GrowController::Option14_Click()
{
    if (!QuickSummaryText().isEmpty())
        Ui().Message(QStringLiteral("The Info header won't be changed. We suggest saving current Info text and clearing "
                                    "its content."),
                     MsgButtons::OK, MsgIcon::Information);
}

void GrowController::Check6_Click(int index)
{
    // The other Check6 boxes have no effect on the window when clicked; ReadRunWindowInputs reads
    // two of them for the run.
    if (index != Check6Box::CarcassBasis)
        return;
    const bool carcass = s.Control(QStringLiteral("Check6"), index).value == 1;
    const struct {
        int label;   // -1: the caption of Check3
        const char *carcass, *bodyWeight;
    } captions[] = {
        {Label::SelectPrice, "Select, $/kg or lb carcass", "Select, $/kg or lb BW"},
        {Label::LowChoicePrice, "Low Choice, $/kg or lb carcass", "Low Choice, $/kg or lb BW"},
        {Label::YieldGradePrice, "YG, $/kg or lb carcass", "YG, $/kg or lb BW"},
        {Label::DesiredWeightPrice, "BW, $/kg or lb carcass", "BW, $/kg or lb BW"},
        {Label::LowerYgDiscount, ", $/cwt carcass", ", $/cwt BW"},
        {Label::GreaterYgDiscount, ", $/cwt carcass", ", $/cwt BW"},
        {-1, "Compute carcass discounts ?", "Compute SBW discounts ?"},
        {Label::UnderweightDiscount, "Underweight, $/cwt carcass", "Underweight, $/cwt BW"},
        {Label::OverweightDiscount, "Overweight, $/cwt carcass", "Overweight, $/cwt BW"},
    };
    for (const auto &c : captions) {
        ControlState &control = c.label < 0 ? s.Control(QStringLiteral("Check3")) : s.LabelCell(c.label);
        // Both wordings are stored for each caption, so removing the tick brings the body weight
        // wording back.
        control.text = QString::fromLatin1(carcass ? c.carcass : c.bodyWeight);
    }
}

void GrowController::Check7_Click()
{
    // Runs for every box of the Check7 group, but only the sale weight box decides whether Check32
    // can be used.
    s.Control(QStringLiteral("Check32")).enabled =
        s.Control(QStringLiteral("Check7"), Check7Box::SaleWeight).value == 1;
}

void GrowController::Check27_Click()
{
    const bool summary = s.Control(QStringLiteral("Check27")).value == 1;
    s.CalculateIsDefault = summary;
    s.Control(QStringLiteral("Frame38")).enabled = summary;
}

} // namespace tarv
