/*
 * Collects the columns and the range of days to print and turns them into a PrintGrowthSelection.
 * Prepare fills the state, refresh copies it to the widgets, and the handlers write ticks and
 * typed days straight back, so Selection reads the state alone and works after the window is
 * hidden. Cancelling has no flag of its own: it sets the last day to "0", which Selection reports
 * as nothing to print, and the next Prepare puts a real last day back.
 */
#include "frmPrintGrowth.h"

#include "RuntimeError.h"

#include "SharedText.h"
#include "Twips.h"
#include "UiServices.h"
#include "WindowSupport.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tarv {

const QList<int> &PrintGrowthController::DefaultSet()
{
    // These are positions in the item list, counted after Prepare has dropped the empty headings.
    static const QList<int> set = {0, 1, 2, 5, 6, 9, 11};
    return set;
}

void PrintGrowthController::SelectAll()
{
    for (PrintGrowthItem &item : state_.items)
        item.checked = true;
}

void PrintGrowthController::SelectNone()
{
    for (PrintGrowthItem &item : state_.items)
        item.checked = false;
}

// Only adds ticks, so items ticked outside the set stay ticked. Positions past the end are
// skipped: a list of six items gets 0, 1, 2 and 5.
void PrintGrowthController::Default()
{
    for (int index : DefaultSet())
        if (index < state_.items.size())
            state_.items[index].checked = true;
}

// The ticks and the starting day are left as they are.
void PrintGrowthController::Cancel() { state_.inputCell[1] = QStringLiteral("0"); }

void PrintGrowthController::Prepare(const QStringList &headings, long lastDay)
{
    // DayOfBox trims the blank that StrText puts in front.
    state_.inputCell[1] = StrText(lastDay);
    // The list is rebuilt unticked, so ticks from an earlier print are not carried over.
    state_.items.clear();
    for (const QString &heading : headings)
        if (!heading.isEmpty())
            state_.items.append({heading, false});
    Default();
}

namespace {

// A day box read as a whole number: 0 when empty; digits only, blanks around them allowed; anything else
// sets error (13 "Type mismatch", 6 "Overflow" past the largest whole number).
long DayOfBox(const QString &text, int &error)
{
    // Only a truly empty text counts as 0; a text of blanks alone is a type mismatch below.
    if (text.isEmpty())
        return 0;
    const QString digits = text.trimmed();
    // QChar::isDigit also accepts digits of other scripts, hence the limit of 127. A sign or a
    // decimal point fails too, so "-5" and "1.5" are mismatches.
    if (digits.isEmpty() || std::any_of(digits.begin(), digits.end(), [](QChar c) { return !c.isDigit() || c.unicode() > 127; })) {
        // An error already set is kept. Selection passes the same variable for both boxes, so the
        // starting day's error wins over the finishing day's.
        error = error ? error : int(rt::ErrTypeMismatch);
        return 0;
    }
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    // toLongLong fails past 64 bits, and the second test catches what lies between: 2147483647 is
    // accepted, 2147483648 is an overflow.
    if (!ok || value > std::numeric_limits<std::int32_t>::max()) {
        error = error ? error : int(rt::ErrOverflow);
        return 0;
    }
    return long(value);
}

} // namespace

PrintGrowthSelection PrintGrowthController::Selection() const
{
    PrintGrowthSelection s;
    s.firstDay = DayOfBox(state_.inputCell[0], s.dayError);
    // An empty or zero starting day means day 1.
    if (s.firstDay == 0)
        s.firstDay = 1;
    s.lastDay = DayOfBox(state_.inputCell[1], s.dayError);
    // Columns come out in ascending list order, whatever order they were ticked in.
    for (int i = 0; i < state_.items.size(); ++i)
        if (state_.items[i].checked)
            s.columns.append(i);
    // A start of "0" with an end of " 120" prints days 1 to 120; a start of "10" with an end of
    // "5" prints nothing, and neither does an empty end. Ticks play no part here, so print can be
    // true with an empty column list.
    s.print = s.dayError == 0 && s.lastDay != 0 && s.lastDay >= s.firstDay;
    return s;
}

// ---------------------------------------------------------------------------------------------

namespace {

QPointer<frmPrintGrowth> shared;

// The inner width in pixels of a window whose title bar shows `caption` whole: the caption in the title
// bar's font (bold, as window managers commonly draw it) and, beside it, the window's picture and the
// minimise, maximise and close buttons at half as wide again as the bar is high, as the window managers
// with the widest buttons draw them, and a margin as wide as the bar is high.
int CaptionWidth(const QWidget *window, const QString &caption)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    // The style's figure is not relied on alone: the bar counts as at least the caption's font
    // height plus 8 pixels.
    const int bar = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                             QFontMetrics(font).height() + 8);
    constexpr int buttons = 4;
    // With a bar of 30 pixels the buttons take 4 * 30 * 3 / 2 = 180 and the margin 30, so the
    // window is 210 pixels wider than the caption's text. Multiplying before dividing keeps odd
    // heights exact.
    return QFontMetrics(font).horizontalAdvance(caption) + buttons * bar * 3 / 2 + bar;
}

} // namespace

frmPrintGrowth::frmPrintGrowth()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      controller_(state_)
{
    setWindowTitle(QStringLiteral("Growth print selection"));
    setFont(WindowFont());
    // Wide enough for the caption beside the title bar's buttons; the controls keep their places.
    const QSize inner = FixedInnerSize(3405, 3060, 3280, 2940);
    setFixedSize(std::max(inner.width(), CaptionWidth(this, windowTitle())), inner.height());

    List1 = new QListWidget(this);
    List1->setGeometry(TwipsRect(120, 120, 2055, 1860));
    auto button = [this](const QString &text, int top) {
        auto *b = new QPushButton(text, this);
        b->setGeometry(TwipsRect(2280, top, 1000, 400));
        // Keeps Enter in a day box from pressing one of the buttons.
        b->setAutoDefault(false);
        return b;
    };
    Command4 = button(QStringLiteral("&Default"), 120);
    Command1 = button(QStringLiteral("Select &All"), 720);
    Command2 = button(QStringLiteral("Select &None"), 1320);
    Command5 = button(QStringLiteral("&Cancel"), 1920);
    Command3 = button(QStringLiteral("&Ok"), 2520);
    Label1 = new QLabel(QStringLiteral("Starting on DOF"), this);
    Label1->setGeometry(TwipsRect(120, 2280, 1350, 255));
    Label2 = new QLabel(QStringLiteral("Finishing on DOF"), this);
    Label2->setGeometry(TwipsRect(120, 2640, 1350, 255));
    InputCell[0] = new QLineEdit(this);
    InputCell[0]->setGeometry(TwipsRect(1440, 2280, 700, 300));
    InputCell[1] = new QLineEdit(this);
    InputCell[1]->setGeometry(TwipsRect(1440, 2640, 700, 300));

    // itemChanged also fires when code alters a row. Without the guard, setting the flags of a
    // fresh row in refresh would be taken for an untick and overwrite the state.
    connect(List1, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (refreshing_)
            return;
        const int row = List1->row(item);
        if (row >= 0 && row < state_.items.size())
            state_.items[row].checked = item->checkState() == Qt::Checked;
    });
    // textEdited fires for the user's typing but not for setText, so this handler needs no guard.
    for (int i = 0; i < 2; ++i)
        connect(InputCell[i], &QLineEdit::textEdited, this, [this, i](const QString &text) {
            state_.inputCell[i] = text;
        });
    connect(Command1, &QPushButton::clicked, this, [this] { controller_.SelectAll(); refresh(); });
    connect(Command2, &QPushButton::clicked, this, [this] { controller_.SelectNone(); refresh(); });
    connect(Command4, &QPushButton::clicked, this, [this] { controller_.Default(); refresh(); });
    // Edits are already in the state, so accepting has nothing left to do but hide.
    connect(Command3, &QPushButton::clicked, this, [this] { hide(); });
    connect(Command5, &QPushButton::clicked, this, &frmPrintGrowth::reject);
    refresh();
}

frmPrintGrowth &frmPrintGrowth::Instance()
{
    if (!shared)
        shared = new frmPrintGrowth();
    return *shared;
}

void frmPrintGrowth::Unload()
{
    // The typed starting day goes with the window; the next Instance call builds a new one that
    // starts from "0".
    if (shared) {
        delete shared.data();
        shared = nullptr;
    }
}

void frmPrintGrowth::Prepare(const QStringList &headings, long lastDay)
{
    controller_.Prepare(headings, lastDay);
    refresh();
}

void frmPrintGrowth::ExecModal()
{
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // argument.
    tarv::ExecModal(this);
}

void frmPrintGrowth::closeEvent(QCloseEvent *event)
{
    // The close box and Escape print nothing, as "&Cancel"; the window stays loaded.
    event->ignore();
    reject();
}

void frmPrintGrowth::reject()
{
    // The cancelled state must be in place before the window hides, because the opener reads
    // Selection once the modal call returns. QDialog::reject is not called, so no rejected signal
    // is sent.
    controller_.Cancel();
    refresh();
    hide();
}

void frmPrintGrowth::refresh()
{
    refreshing_ = true;
    // Rows are rebuilt only when their number changes; otherwise the loop below gives the existing
    // rows their new texts and ticks.
    if (List1->count() != state_.items.size()) {
        List1->clear();
        for (const PrintGrowthItem &item : state_.items) {
            auto *row = new QListWidgetItem(item.text, List1);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        }
    }
    for (int i = 0; i < state_.items.size(); ++i) {
        QListWidgetItem *row = List1->item(i);
        row->setText(state_.items[i].text);
        row->setCheckState(state_.items[i].checked ? Qt::Checked : Qt::Unchecked);
    }
    for (int i = 0; i < 2; ++i)
        if (InputCell[i]->text() != state_.inputCell[i])
            InputCell[i]->setText(state_.inputCell[i]);
    refreshing_ = false;
}

} // namespace tarv
