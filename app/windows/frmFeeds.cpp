/*
 * Edits a list of feeds with their share of dry matter and price, and shows the total share and
 * the average cost. FeedsController works on the texts in FeedsState, while frmFeeds builds the
 * widgets and copies the state to them in refresh(). Typing goes through a floating editor over
 * the grid, and the totals are summed again after each step. The dialog is accepted only when Ok()
 * returns true, and EditPeriodFeeds hands the feeds back only then.
 */
#include "frmFeeds.h"

#include "FloatingCellEditor.h"
#include "SharedText.h"
#include "VbText.h"
#include "common/TARVModule.h"
#include "Twips.h"
#include "UiServices.h"
#include "WindowPictures.h"
#include "WindowSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QScreen>

#include <algorithm>

namespace tarv {

namespace {
// Row 0 holds the headings and column 0 the row numbers, so feeds occupy rows 1 to LastRow and
// columns 1 to LastCol.
constexpr int LastRow = FeedsState::Rows - 1;
constexpr int LastCol = FeedsState::Cols - 1;
} // namespace

FeedsController::FeedsController(FeedsState &state) : state_(state) {}

// The unit changes only the wording; prices are not converted. Names, shares and prices already in
// the cells stay as they are.
void FeedsController::Load(bool isMetric)
{
    state_.isMetric = isMetric;
    state_.cells[0] = {QStringLiteral("#"), QStringLiteral("Feeds"), QStringLiteral("% of DM"),
                       isMetric ? QStringLiteral("Cost, $/kg") : QStringLiteral("Cost, $/lb")};
    for (int r = 1; r <= LastRow; ++r)
        state_.cells[r][0] = StrText(r);
    state_.label2 = isMetric ? QStringLiteral("Diet cost ($/kg)") : QStringLiteral("Diet cost ($/lb)");
    state_.editor = CellEditorState{};
    SumDM();
}

// Feed i goes to row i + 1, and feeds beyond the last row are dropped. Rows after the given list
// keep their text, so this expects a freshly loaded state.
void FeedsController::SetFeeds(const QList<FeedRowText> &feeds)
{
    for (int i = 0; i < feeds.size() && i < LastRow; ++i) {
        state_.cells[i + 1][1] = feeds[i].name;
        state_.cells[i + 1][2] = feeds[i].share;
        state_.cells[i + 1][3] = feeds[i].price;
    }
    SumDM();
}

// Reading stops at the first empty name. Once Ok() has passed there is no gap, so the named rows
// are all included.
QList<FeedRowText> FeedsController::Feeds() const
{
    QList<FeedRowText> feeds;
    for (int r = 1; r <= LastRow && !state_.cells[r][1].isEmpty(); ++r)
        feeds.append({state_.cells[r][1], state_.cells[r][2], state_.cells[r][3]});
    return feeds;
}

// The cost is the average price weighted by share: 60 at 0.20 and 40 at 0.30 give 24 / 100 = 0.24.
// Dividing by the actual total gives a meaningful cost while the list is incomplete, and a total
// of 0 gives 0. The returned total is not rounded; only the labels are.
double FeedsController::SumDM()
{
    double total = 0;
    double weighted = 0;
    for (int r = 1; r <= LastRow; ++r) {
        const double share = TextToDouble(state_.cells[r][2]);
        total += share;
        weighted += TextToDouble(state_.cells[r][3]) * share;
    }
    const double cost = total > 0 ? weighted / total : 0;
    state_.label3 = FormatPicture(total, "0.00");
    state_.label4 = FormatPicture(cost, "0.00");
    return total;
}

bool FeedsController::Ok()
{
    // What is typed in an open editor counts.
    editor_.Commit();
    const double total = SumDM();
    // Rounding to two decimals absorbs binary fractions: 33.33 + 33.33 + 33.34 passes, while three
    // times 33.33 gives 99.99 and is refused.
    if (rt::Round(total, 2) != 100) {
        Ui().Message(QStringLiteral("The sum of % of DM has to be 100%"), MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    // An empty name only sets the flag; a later name turns it into an error. Blank rows at the end
    // are therefore allowed.
    bool gap = false;
    for (int i = 1; i <= LastRow; ++i) {
        const QString &name = state_.cells[i][1];
        if (name.isEmpty()) {
            gap = true;
            continue;
        }
        if (gap) {
            Ui().Message(QStringLiteral("You cannot have blank row(s) between feeds. Operation cancelled."),
                         MsgButtons::OK, MsgIcon::Critical);
            return false;
        }
        // Comparing with later rows is enough, as earlier pairs are already checked. The match is
        // exact, so names differing only in case count as different.
        for (int j = i + 1; j <= LastRow; ++j) {
            if (state_.cells[j][1] == name) {
                Ui().Message(QStringLiteral("You have duplicate feed name. Operation cancelled."), MsgButtons::OK,
                             MsgIcon::Critical);
                return false;
            }
        }
    }
    return true;
}

void FeedsController::GridKeyPress(char16_t character)
{
    editor_.Open(character);
    SumDM();
}

// A double click opens the editor as if a space had been typed.
void FeedsController::GridDoubleClick() { GridKeyPress(u' '); }

void FeedsController::EditorTextChanged(const QString &text) { editor_.TextEdited(text, int(text.size())); }

void FeedsController::GridGotFocus()
{
    editor_.Commit();
    SumDM();
}

void FeedsController::MoveTo(int row, int col)
{
    // The row numbers and the heading are not cells of the list.
    if (row < 1 || row > LastRow || col < 1 || col > LastCol)
        return;
    editor_.MoveTo(row, col);
    SumDM();
}

void FeedsController::EditorKeyDown(EditorKey key)
{
    editor_.Key(key);
    SumDM();
}

// ---------------------------------------------------------------------------------------------

frmFeeds::frmFeeds(bool isMetric, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      controller_(state_)
{
    // Has to run before refresh(), which reads the headings and labels set here.
    controller_.Load(isMetric);
    setFont(WindowFont());
    setFixedSize(FixedInnerSize(6240, 4200, 6160, 4120));

    // The headings go into the table's own header, so table row r shows state row r + 1.
    Fg2 = new QTableWidget(FeedsState::Rows - 1, FeedsState::Cols, this);
    Fg2->setGeometry(TwipsRect(120, 240, 6012, 3252));
    Fg2->verticalHeader()->hide();
    Fg2->verticalHeader()->setMinimumSectionSize(TwipsToPixels(240));
    Fg2->verticalHeader()->setDefaultSectionSize(TwipsToPixels(240));
    Fg2->horizontalHeader()->setSectionsClickable(false);
    // The table's built-in editing is off because TxtEdit does the editing.
    Fg2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Fg2->setSelectionMode(QAbstractItemView::SingleSelection);
    Fg2->setColumnWidth(0, TwipsToPixels(500));
    Fg2->setColumnWidth(1, TwipsToPixels(3000));
    Fg2->setColumnWidth(2, TwipsToPixels(1000));
    Fg2->setColumnWidth(3, TwipsToPixels(1000));
    // Every cell gets an item now, since refresh() uses item() without testing for null.
    for (int r = 0; r < FeedsState::Rows - 1; ++r) {
        for (int c = 0; c < FeedsState::Cols; ++c) {
            auto *item = new QTableWidgetItem;
            if (c == 0) {
                // Without the selectable and editable flags, row numbers cannot be picked or
                // changed.
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(palette().button());
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            }
            Fg2->setItem(r, c, item);
        }
    }
    Fg2->installEventFilter(this);

    TxtEdit = new QLineEdit;
    TxtEdit->setFont(QFont(QStringLiteral("Arial"), 9));
    TxtEdit->installEventFilter(this);
    floating_ = new FloatingCellEditor(Fg2, TxtEdit, controller_.Editor(), 1, this);
    // Column 0 is turned into 1, so a move to a row number lands on the feed's name. The row
    // passes unchanged, and MoveTo ignores one out of range.
    floating_->moveTo = [this](int row, int col) { controller_.MoveTo(row, std::max(col, 1)); };
    floating_->changed = [this] {
        controller_.SumDM();
        refresh();
    };

    Label1 = new QLabel(QStringLiteral("Total (% of DM):"), this);
    Label1->move(TwipsToPixels(120), TwipsToPixels(3720));
    Label3 = new QLabel(this);
    Label3->setGeometry(TwipsRect(1452, 3720, 1200, 240));
    Label2 = new QLabel(this);
    Label2->move(TwipsToPixels(120), TwipsToPixels(3960));
    Label4 = new QLabel(this);
    Label4->setGeometry(TwipsRect(1452, 3960, 1200, 240));

    Command2 = new QToolButton(this);
    Command2->setIcon(ButtonIcon(ButtonPicture::Cancel));
    Command2->setIconSize(QSize(20, 20));
    Command2->setToolTip(QStringLiteral("Cancel"));
    Command2->setGeometry(TwipsRect(5280, 3720, 400, 400));
    Command1 = new QToolButton(this);
    Command1->setIcon(ButtonIcon(ButtonPicture::Ok));
    Command1->setIconSize(QSize(20, 20));
    Command1->setToolTip(QStringLiteral("Ok"));
    Command1->setGeometry(TwipsRect(5760, 3720, 400, 400));

    connect(Command1, &QToolButton::clicked, this, [this] {
        // Ok() may commit typed text and change the totals even when it refuses, so the window is
        // refreshed before the result is used.
        const bool accepted = controller_.Ok();
        refresh();
        if (accepted)
            accept();
    });
    connect(Command2, &QToolButton::clicked, this, &QDialog::reject);
    refresh();
}

void frmFeeds::SetFeeds(const QList<FeedRowText> &feeds)
{
    controller_.SetFeeds(feeds);
    refresh();
}

void frmFeeds::SetCaption(const QString &caption)
{
    // The caption is kept in the state as well, because refresh() sets the title from there and
    // would otherwise undo it.
    state_.caption = caption;
    setWindowTitle(caption);
}

bool frmFeeds::ExecModal()
{
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
    // The qualifier is needed: inside the class, the plain name means this method and not the free
    // function.
    return tarv::ExecModal(this) == QDialog::Accepted;
}

// Cell texts are written only when they differ, which spares the table needless change signals and
// repaints. Sync comes last, after the cells hold their new text.
void frmFeeds::refresh()
{
    setWindowTitle(state_.caption);
    Fg2->setHorizontalHeaderLabels({state_.cells[0][0], state_.cells[0][1], state_.cells[0][2], state_.cells[0][3]});
    for (int r = 1; r < FeedsState::Rows; ++r)
        for (int c = 0; c < FeedsState::Cols; ++c)
            if (Fg2->item(r - 1, c)->text() != state_.cells[r][c])
                Fg2->item(r - 1, c)->setText(state_.cells[r][c]);
    Label2->setText(state_.label2);
    Label2->adjustSize();
    Label3->setText(state_.label3);
    Label4->setText(state_.label4);
    floating_->Sync();
}

// Only watches: the event goes on to the base class, whose answer is returned. Just the two total
// labels are set, as a full refresh() would also sync the floating editor in the middle of its own
// event.
bool frmFeeds::eventFilter(QObject *watched, QEvent *event)
{
    // The totals follow the grid's focus and every key in the editor.
    if ((watched == Fg2 && event->type() == QEvent::FocusIn) || (watched == TxtEdit && event->type() == QEvent::KeyPress) ||
        (watched == TxtEdit && event->type() == QEvent::FocusOut)) {
        controller_.SumDM();
        Label3->setText(state_.label3);
        Label4->setText(state_.label4);
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog would reject on Escape, losing the list while the user only meant to leave a cell.
// Accepting the event also stops it from travelling to the parent.
void frmFeeds::keyPressEvent(QKeyEvent *event)
{
    // Escape and Enter belong to the grid and its editor, not to the dialog.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// On Cancel the feeds and diet cost in the result keep their defaults, so callers must look at
// accepted first.
PeriodFeedsResult EditPeriodFeeds(int period, const QList<FeedRowText> &feeds, bool isMetric, QWidget *parent)
{
    frmFeeds window(isMetric, parent);
    window.SetFeeds(feeds);
    window.SetCaption(QStringLiteral("Feeds for Period ") + StrText(period));
    PeriodFeedsResult result;
    result.accepted = window.ExecModal();
    if (result.accepted) {
        result.feeds = window.Feeds();
        result.dietCost = window.DietCostText();
    }
    return result;
}

} // namespace tarv
