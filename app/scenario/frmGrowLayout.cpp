/*
 * Creates the window's controls, arranges them in nested tab controls and connects their signals
 * to the window's controller and state. Build() joins the pages, which draw on small factory
 * methods that make a control, enter it in the window's name map and connect it. From then on the
 * name is the control's identity: typing, ticks and options go to the controller and are followed
 * by Refresh(), button presses go to ButtonClicked(), and tab, list and grid positions are written
 * straight into the state. Sizes are mostly given in twips (1/1440 inch) and converted to pixels.
 */
#include "frmGrowLayout.h"

#include "frmGrow.h"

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

// Tool tips of the numbered input boxes.
const QMap<int, QString> &InputToolTips()
{
    // The key is the InputCell index, not the place on screen. Indexes without an entry, such as 9
    // or 48, get an empty string from value() and so show no tool tip.
    static const QMap<int, QString> tips = {
        {0, "First simulation date"},
        {1, "Initial body weight"},
        {2, "Adjusted final body weight at 28% EBF"},
        {3, "Minimum carcass weight"},
        {4, "Maximum carcass weight"},
        {5, "Number of growth periods"},
        {6, "Desired yield grade"},
        {10, "Hip height"},
        {13, "Environmental dataset (CSV - comma delimited)"},
        {21, "Environmental dataset (CSV - comma delimited)"},
        {23, "In trucking cost, $/hd"},
        {24, "In processing cost, $/hd"},
        {25, "Interest rate on cattle, %/year"},
        {26, "Interest rate on feed, %/year"},
        {27, "Daily yardage charge, $/hd/d"},
        {28, "Sale cost, $/hd"},
        {29, "Expected death loss, %"},
        {30, "Expected USDA Select price at harvest"},
        {31, "Carcass underweight discount, $/cwt"},
        {32, "Carcass overrweight discount, $/cwt"},
        {33, "Days to estimate death loss"},
        {34, "Greater YG discount, $/cwt"},
        {35, "Lower YG discount, $/cwt"},
        {36, "Expected USDA Low Choice price at harvest"},
        {37, "Expected sell price when reach Bkgnd lot/stocker days"},
        {38, "Desired days on feed"},
        {39, "Desired yield grade"},
        {40, "Database"},
        {49, "Historical carcass dressing for Select, %"},
        {50, "Historical carcass dressing for Low Choice, %"},
        {55, "Maximum desired YG"},
        {56, "Minimum desired YG"},
        {57, "Expected sell price when reach desired SBW"},
        {58, "Desired sale SBW, kg"},
        {59, "Historical carcass dressing for Sale SBW, %"},
        {60, "Expected sell price when reach desired YG"},
    };
    return tips;
}

// Builds the name of an indexed control, for example "InputCell" and 5 give "InputCell(5)". Going
// through GrowState keeps the spelling here equal to the one the state uses.
QString Member(const char *name, int index) { return GrowState::Member(QString::fromLatin1(name), index); }

} // namespace

// A QLabel without a buddy draws an ampersand literally, while group boxes and buttons read "&&"
// as one escaped ampersand. This turns the escaped form into the plain one, so "Sensitivity for Se
// && -Ch" shows a single ampersand.
QString LabelText(const QString &caption)
{
    QString t = caption;
    return t.replace(QStringLiteral("&&"), QStringLiteral("&"));
}


// Builds the window's controls, page by page.
class GrowLayout {
public:
    explicit GrowLayout(frmGrow &w) : w(w), style(w.style()) {}

    // Makes the box InputCell(index). A keystroke goes to TypeInputText() and is followed by
    // Refresh(), so dependent controls follow while typing. textEdited is emitted for the user's
    // typing but not for setText(), so text written by the program does not come back as input and
    // needs no refreshing_ check. A width of 0 leaves the box free to stretch with its layout.
    QLineEdit *Input(int index, int widthTwips = 900)
    {
        const QString name = Member("InputCell", index);
        auto *e = new QLineEdit;
        e->setObjectName(name);
        e->setToolTip(InputToolTips().value(index));
        if (widthTwips > 0)
            e->setFixedWidth(TwipsToPixels(widthTwips));
        Register(name, e, "edit");
        // The lambda captures the window and the index by value because the builder is destroyed
        // as soon as the layout is finished; a captured this would dangle. Naming the window as
        // context ends the connection when the window goes.
        QObject::connect(e, &QLineEdit::textEdited, &w, [fw = &w, index](const QString &text) {
            fw->controller.TypeInputText(index, text);
            fw->Refresh();
        });
        // Enter ends the typing of the period count as leaving the box does.
        if (index == Input::PeriodCount)
            QObject::connect(e, &QLineEdit::returnPressed, &w, [fw = &w, name] {
                fw->controller.LeaveControl(name);
                fw->Refresh();
            });
        return e;
    }
    // Counterpart of Input() for boxes named without an index: the controller receives the
    // control's name instead of a number. There is no free-width mode here; the width is fixed
    // whatever is passed.
    QLineEdit *Text(const char *name, int widthTwips = 700)
    {
        const QString n = QString::fromLatin1(name);
        auto *e = new QLineEdit;
        e->setObjectName(n);
        e->setFixedWidth(TwipsToPixels(widthTwips));
        Register(n, e, "edit");
        QObject::connect(e, &QLineEdit::textEdited, &w, [fw = &w, n](const QString &text) {
            fw->controller.SetText(n, text);
            fw->Refresh();
        });
        return e;
    }
    // Makes LabelCell(index) without text; the registered name is the handle for setting a caption
    // later. A label's index is independent of the index of the box beside it: LabelCell(24)
    // belongs to InputCell(22).
    QLabel *Label(int index)
    {
        const QString name = Member("LabelCell", index);
        auto *l = new QLabel;
        l->setObjectName(name);
        // LabelCell(25) stands beside InputCell(24) in the costs frame of EconomicsTab(), and this
        // repeats that box's tool tip.
        if (index == 25)
            l->setToolTip(QStringLiteral("In processing cost, $/hd"));
        Register(name, l, "label");
        return l;
    }
    QLabel *Named(const char *name, const QString &caption = {})
    {
        const QString n = QString::fromLatin1(name);
        auto *l = new QLabel(LabelText(caption));
        l->setObjectName(n);
        Register(n, l, "label");
        return l;
    }
    QLabel *Plain(const QString &caption)
    {
        return new QLabel(LabelText(caption));
    }
    // Makes a tick box without text and sends its value to the controller as 1 or 0. clicked is
    // emitted for the user's action and not for setChecked(), so showing the state does not feed
    // back; the refreshing_ test also covers a click that arrives during a refresh.
    QCheckBox *Check(const QString &name, const QString &toolTip = {})
    {
        auto *c = new QCheckBox;
        c->setObjectName(name);
        c->setToolTip(toolTip);
        Register(name, c, "check");
        QObject::connect(c, &QCheckBox::clicked, &w, [fw = &w, name, c](bool checked) {
            if (fw->refreshing_)
                return;
            fw->controller.SetCheck(name, checked ? 1 : 0);
            fw->Refresh();
            (void)c;
        });
        return c;
    }
    QCheckBox *Check(const char *name, int index, const QString &toolTip = {})
    {
        return Check(Member(name, index), toolTip);
    }
    // Takes names without an index. Calls that also pass a tool tip use the QString overload,
    // which is why those names are wrapped in QStringLiteral.
    QCheckBox *Check(const char *name) { return Check(QString::fromLatin1(name)); }
    // Makes one radio button of the control array called group. The click reports the group and
    // index and ignores the checked value, since a click means choosing that option even when Qt
    // has just toggled the button off. The Refresh() that follows shows the choice from the state
    // again.
    QRadioButton *Option(const char *group, int index)
    {
        const QString name = Member(group, index);
        auto *o = new QRadioButton;
        o->setObjectName(name);
        // Qt's own exclusivity is off so that the state alone decides which button is marked. An
        // auto-exclusive group refuses setChecked(false) on its checked button, so a state without
        // a choice could not be shown once one had been made. It would also tie together options
        // that share a parent, whatever their group.
        o->setAutoExclusive(false);
        Register(name, o, "option");
        const QString g = QString::fromLatin1(group);
        QObject::connect(o, &QRadioButton::clicked, &w, [fw = &w, g, index](bool) {
            if (fw->refreshing_)
                return;
            fw->controller.SelectOption(g, index);
            fw->Refresh();
        });
        return o;
    }
    // The caption reaches the group box unchanged, with "&&" for a visible ampersand, because
    // QGroupBox reads a single one as a mnemonic. The spacing of the frame's layout is settled at
    // the end of Build().
    QGroupBox *Frame(const char *name, const QString &caption = {})
    {
        const QString n = QString::fromLatin1(name);
        auto *f = new QGroupBox(caption);
        f->setObjectName(n);
        Register(n, f, "frame");
        return f;
    }
    // The object name is also the name ButtonClicked() receives to find the action, so renaming a
    // button here detaches it from an action stored under the old name. The handler itself does
    // not call Refresh().
    QPushButton *Button(const char *name, const QString &caption, const QString &toolTip = {})
    {
        const QString n = QString::fromLatin1(name);
        auto *b = new QPushButton(caption);
        b->setObjectName(n);
        b->setToolTip(toolTip);
        Register(n, b, "button");
        QObject::connect(b, &QAbstractButton::clicked, &w, [fw = &w, n] { fw->ButtonClicked(n); });
        return b;
    }
    // Same wiring as Button(), but with an icon from the style. With a caption the icon is set to
    // 32 pixels and the text stands under it, as for the table buttons of IndividualTab(); without
    // one the button shows the icon alone.
    QToolButton *Picture(const char *name, QStyle::StandardPixmap icon, const QString &toolTip,
                         const QString &caption = {})
    {
        const QString n = QString::fromLatin1(name);
        auto *b = new QToolButton;
        b->setObjectName(n);
        b->setIcon(WithGreyedDisabledState(style->standardIcon(icon)));
        b->setToolTip(toolTip);
        if (!caption.isEmpty()) {
            b->setText(caption);
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setIconSize(QSize(32, 32));
        }
        Register(n, b, "button");
        QObject::connect(b, &QAbstractButton::clicked, &w, [fw = &w, n] { fw->ButtonClicked(n); });
        return b;
    }
    // Makes a table without headers, bound to one GridState. The selection handler keeps the
    // reference, so grid has to live as long as the window's state does and must not be a
    // temporary. A positive width is a minimum, a positive height is fixed, and 0 leaves that
    // dimension to the layout, as Fg3 does for its height.
    QTableWidget *Grid(const char *name, GridState &grid, int widthTwips, int heightTwips)
    {
        const QString n = QString::fromLatin1(name);
        auto *t = new QTableWidget;
        t->setObjectName(n);
        t->horizontalHeader()->hide();
        t->verticalHeader()->hide();
        t->verticalHeader()->setDefaultSectionSize(TwipsToPixels(240));
        t->horizontalHeader()->setDefaultSectionSize(TwipsToPixels(900));
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);   // cells are typed through a floating editor
        if (widthTwips > 0)
            t->setMinimumWidth(TwipsToPixels(widthTwips));
        if (heightTwips > 0)
            t->setFixedHeight(TwipsToPixels(heightTwips));
        Register(n, t, "grid");
        w.grids_.insert(n, t);
        // cellChanged is emitted for changes made by code as well as for typed ones, so filling
        // the table under refreshing_ must not be taken for an edit. A cell without an item has no
        // text to read and is reported as an empty string.
        QObject::connect(t, &QTableWidget::cellChanged, &w, [fw = &w, n, t](int row, int col) {
            if (!fw->refreshing_)
                fw->GridEdited(n, row, col, t->item(row, col) ? t->item(row, col)->text() : QString());
        });
        // Keeps the state's current cell in step with the table's. There is no refreshing_ check,
        // so a cell selected by code is recorded too, and both values are -1 when the table has no
        // current cell.
        QObject::connect(t, &QTableWidget::currentCellChanged, &w, [&grid](int row, int col, int, int) {
            grid.row = row;
            grid.col = col;
        });
        return t;
    }
    QPlainTextEdit *Memo(const char *name, const QFont &font = {})
    {
        const QString n = QString::fromLatin1(name);
        auto *m = new QPlainTextEdit;
        m->setObjectName(n);
        m->setReadOnly(true);
        if (!font.family().isEmpty())
            m->setFont(font);
        Register(n, m, "memo");
        return m;
    }
    // Makes a tab control that writes its current page to *index, which has to stay valid as long
    // as the control can emit. The handler is connected before any tab exists, and Qt emits
    // currentChanged when the first tab goes in, so building sets the field to 0 unless
    // refreshing_ is set. The control enters the map without the kind, name property and event
    // filter that Register() adds.
    QTabWidget *Tabs(const char *name, int *index)
    {
        auto *t = new QTabWidget;
        t->setObjectName(QString::fromLatin1(name));
        w.widgets_.insert(t->objectName(), t);
        QObject::connect(t, &QTabWidget::currentChanged, &w, [fw = &w, index](int i) {
            if (!fw->refreshing_)
                *index = i;
        });
        return t;
    }
    // Enters the control under its name and tags it, so that code holding just the widget can read
    // its kind and name. Names must be unique: the map keeps one widget per name, and a second
    // insert would hide the first from Widget() although it stays on screen.
    void Register(const QString &name, QWidget *widget, const char *kind)
    {
        widget->setProperty("tarvKind", QString::fromLatin1(kind));
        w.widgets_.insert(name, widget);
        // Focus leaving (and presses on the unit options) go to the window's event filter.
        widget->setProperty("tarvName", name);
        widget->installEventFilter(&w);
    }

    // Label and box in one row of a grid layout.
    void Row(QGridLayout *g, int row, QWidget *label, QWidget *box, QWidget *box2 = nullptr)
    {
        g->addWidget(label, row, 0);
        g->addWidget(box, row, 1);
        if (box2)
            g->addWidget(box2, row, 2);
    }

    // These return pages without a parent; addTab() in Build() makes the tab control their owner.
    // Most controls are created without a parent too and get one when their layout is attached to
    // the page, so a control left out of a layout needs an explicit parent.
    QWidget *InputsPage();
    QWidget *SimulationPage();
    QWidget *ReportPage();
    QWidget *EconomicsTab();
    QWidget *EnvironmentTab();
    QWidget *IndividualTab();
    QWidget *SettingsTab();
    void Build();

    frmGrow &w;
    QStyle *style;
};

// Sets three columns above the diet frame; the growing frame takes the spare width. Spare height
// goes to the stretch at the end, so the frames keep their natural height.
QWidget *GrowLayout::InputsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Frame1"));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(3);

    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    auto *unit = Frame("Frame14", QStringLiteral("Unit"));
    auto *ul = new QVBoxLayout(unit);
    ul->addWidget(Option("Unit", 0));
    ul->addWidget(Option("Unit", 1));
    auto *type = Frame("Frame15", QStringLiteral("Type"));
    auto *tl = new QVBoxLayout(type);
    tl->addWidget(Option("Option6", 0));
    tl->addWidget(Option("Option6", 1));
    auto *gender = Frame("Frame37", QStringLiteral("Gender"));
    auto *gl = new QVBoxLayout(gender);
    gl->addWidget(Option("Option13", 0));
    gl->addWidget(Option("Option13", 1));
    gl->addWidget(Option("Option13", 2));
    left->addWidget(unit);
    left->addWidget(type);
    left->addWidget(gender);
    left->addStretch();
    top->addLayout(left);

    auto *general = Frame("Frame3", QStringLiteral("General information"));
    auto *g3 = new QGridLayout(general);
    g3->setVerticalSpacing(2);
    // Label and box indexes do not correspond: row 0 pairs LabelCell(2) with InputCell(9), row 3
    // LabelCell(0) with InputCell(1). Move a pair together.
    Row(g3, 0, Label(2), Input(9, 1400));
    Row(g3, 1, Label(10), Input(0, 1400));
    Row(g3, 2, Label(50), Input(48));
    Row(g3, 3, Label(0), Input(1));
    Row(g3, 4, Label(5), Input(5));
    g3->addWidget(Check("Check5", 0), 5, 0, 1, 2);
    g3->addWidget(Check("Check5", 1), 6, 0, 1, 2);
    g3->addWidget(Check("Check5", 2), 7, 0, 1, 2);
    g3->addWidget(Check("Check5", 3, QStringLiteral("Is the initial BW shrunk?")), 8, 0, 1, 2);
    top->addWidget(general);

    auto *growing = Frame("Frame17", QStringLiteral("Growing/finishing information"));
    auto *g17 = new QGridLayout(growing);
    g17->setVerticalSpacing(2);
    Row(g17, 0, Label(1), Input(2));
    g17->addWidget(Check("Check5", 4), 0, 2, 1, 2);
    Row(g17, 1, Label(14), Input(3), Input(4));
    Row(g17, 2, Label(15), Input(51), Input(52));
    Row(g17, 3, Label(3), Input(10));
    // LabelCell(8) and LabelCell(9) serve as output fields: the sunken panel makes them look like
    // boxes, and the fixed size keeps them from shrinking while empty.
    auto *fs = Label(8);
    fs->setFrameShape(QFrame::Panel);
    fs->setFrameShadow(QFrame::Sunken);
    fs->setToolTip(QStringLiteral("Frame score"));
    fs->setFixedSize(TwipsToPixels(900), TwipsToPixels(300));
    auto *afsbw = Label(9);
    afsbw->setFrameShape(QFrame::Panel);
    afsbw->setFrameShadow(QFrame::Sunken);
    afsbw->setToolTip(QStringLiteral("Computed AFSBW"));
    afsbw->setFixedSize(TwipsToPixels(900), TwipsToPixels(300));
    Row(g17, 4, Label(4), fs);
    Row(g17, 5, Label(11), afsbw);
    g17->addWidget(Picture("Command20", QStyle::SP_ArrowUp, QStringLiteral("Copy computed value to AFBW input box")),
                   5, 2);
    g17->setColumnStretch(3, 1);
    top->addWidget(growing, 1);
    v->addLayout(top);

    auto *diet = Frame("Frame2", QStringLiteral("Animal && Diet information"));
    auto *d = new QGridLayout(diet);
    d->setVerticalSpacing(3);
    auto *fg1 = Grid("FG1", w.state.FG1, 8532, 1572);
    d->addWidget(fg1, 0, 0, 1, 4);
    // It stays hidden and out of the layout, so it can be moved over a cell without disturbing the
    // arrangement. As a child of the frame and not of the table, its position counts from the
    // frame's corner. TxtEdit and TxtEdit2 are set up in the same way.
    auto *editor = new QLineEdit;   // the periods grid's floating editor
    editor->setObjectName(QStringLiteral("TxtEditBox"));
    editor->setFrame(false);
    editor->hide();
    Register(QStringLiteral("TxtEditBox"), editor, "floating");
    editor->setParent(diet);

    auto *rations = new QVBoxLayout;
    rations->setSpacing(2);
    rations->addWidget(Button("Command1", QStringLiteral("Ration Ingredients")));
    auto *kvestButtons = new QHBoxLayout;
    kvestButtons->addWidget(Picture("Command11", QStyle::SP_DialogOpenButton, QStringLiteral("Open KVEST file information")));
    kvestButtons->addWidget(Picture("Command12", QStyle::SP_ArrowDown,
                                    QStringLiteral("Copy KVEST information to the selected period information")));
    kvestButtons->addWidget(Picture("Command13", QStyle::SP_MessageBoxInformation,
                                    QStringLiteral("Information about the KVEST ration selected")));
    kvestButtons->addStretch();
    rations->addLayout(kvestButtons);
    d->addLayout(rations, 1, 0, Qt::AlignTop);

    auto *list = new QVBoxLayout;
    list->setSpacing(1);
    list->addWidget(Label(6));
    auto *kvest = new QListWidget;
    kvest->setObjectName(QStringLiteral("KVESTList"));
    kvest->setToolTip(QStringLiteral("Double-click to see the group information"));
    kvest->setFixedHeight(TwipsToPixels(640));
    kvest->setMinimumWidth(TwipsToPixels(2400));
    Register(QStringLiteral("KVESTList"), kvest, "list");
    // Filling or clearing the list moves the current row as well, so changes under refreshing_ are
    // not stored; otherwise a refresh could overwrite the chosen index. The row is -1 when nothing
    // is current.
    QObject::connect(kvest, &QListWidget::currentRowChanged, &w, [fw = &w](int row) {
        if (!fw->refreshing_)
            fw->state.KVESTListIndex = row;
    });
    // The first press of a double click has already made the row current, so KVESTListIndex names
    // the clicked entry by the time the controller is called.
    QObject::connect(kvest, &QListWidget::itemDoubleClicked, &w, [fw = &w](QListWidgetItem *) {
        fw->controller.KVESTList_DblClick();
        fw->Refresh();
    });
    list->addWidget(kvest);
    d->addLayout(list, 1, 1);

    auto *options = new QVBoxLayout;
    options->setSpacing(1);
    options->addWidget(Check("Check27"));
    options->addWidget(Check("Check32"));
    d->addLayout(options, 1, 2, Qt::AlignTop);
    auto *summary = Frame("Frame38");
    auto *sl = new QVBoxLayout(summary);
    sl->setContentsMargins(6, 2, 6, 2);
    sl->addWidget(Option("Option14", 0));
    sl->addWidget(Option("Option14", 1));
    d->addWidget(summary, 1, 3, Qt::AlignTop | Qt::AlignLeft);
    d->setColumnStretch(3, 1);
    // Room for "Calculate", which stands at the page's bottom right over this frame.
    d->setColumnMinimumWidth(4, TwipsToPixels(1000) + 4);
    v->addWidget(diet);
    v->addStretch();
    return page;
}

// The result table spans the top, with the days-to-finish text and the copy controls under it. The
// text column takes the spare width and the empty row 2 the spare height, which keeps the lower
// controls directly under the table.
QWidget *GrowLayout::SimulationPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Frame20"));
    auto *g = new QGridLayout(page);
    g->setContentsMargins(4, 4, 4, 4);
    auto *grid = Grid("ResultGrid", w.state.ResultGrid, 8745, 4575);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->addWidget(grid, 0, 0, 1, 3);
    auto *days = new QLabel(QStringLiteral("Days to finish:"));
    days->setObjectName(QStringLiteral("LabelResult(3)"));
    g->addWidget(days, 1, 0, Qt::AlignTop);
    // The typewriter hint asks Qt for another fixed-pitch font where this family is missing, so
    // that text aligned with spaces keeps its columns.
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(8.25);
    auto *dtf = Memo("DTFText", courier);
    dtf->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dtf->setFixedHeight(TwipsToPixels(1000));
    g->addWidget(dtf, 1, 1, Qt::AlignTop);
    auto *right = new QVBoxLayout;
    right->addWidget(Check("Check1"));
    right->addWidget(Button("Copy(0)", QStringLiteral("&Copy")));
    right->addStretch();
    g->addLayout(right, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(2, 1);
    return page;
}

QWidget *GrowLayout::ReportPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Frame21"));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(9.75);
    auto *report = Memo("ResultReport", courier);
    // Without wrapping, a long report line stays one line and is reached with the horizontal
    // scroll bar. Both bars are permanently on, so the visible area does not change with the
    // length of the report.
    report->setLineWrapMode(QPlainTextEdit::NoWrap);
    report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    report->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->addWidget(report, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button("View", QStringLiteral("&View")));
    buttons->addWidget(Button("Copy(1)", QStringLiteral("&Copy")));
    buttons->addStretch();
    // "Calculate" stands at the page's bottom right, on the line of these buttons: the line is as high as
    // it and as far from the page's bottom, so that the report box with its scroll bar ends above it.
    buttons->addStrut(TwipsToPixels(400));
    // Replaces the margins set at the top of this method, changing just the bottom one. The 400
    // and 212 twips used here repeat the height and edge distance given to "Calculate" in Build();
    // change them together, or the button may cover part of the report.
    v->setContentsMargins(4, 4, 4, TwipsToPixels(212));
    v->addLayout(buttons);
    return page;
}

// Stacks three bands: ticks, then costs beside the end points and dressing, then discounts,
// sensitivity and breakeven options. The right-hand part of the middle band takes the spare width.
QWidget *GrowLayout::EconomicsTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Frame6"));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(3);

    auto *band = Frame("Frame11");
    auto *b = new QGridLayout(band);
    b->setContentsMargins(6, 2, 6, 2);
    b->setVerticalSpacing(0);
    b->addWidget(Check("Check6", 0), 0, 0);
    b->addWidget(Check("Check6", 2), 1, 0);
    b->addWidget(Check("Check6", 4), 2, 0);
    b->addWidget(Check("Check6", 3), 0, 1);
    b->addWidget(Check("Check6", 5), 1, 1);
    // Check6(1) is set apart in a frame of its own with the three Option7 buttons, which is why
    // the indexes placed directly in the band skip 1.
    auto *ci = Frame("Frame16");
    auto *cl = new QHBoxLayout(ci);
    cl->setContentsMargins(6, 0, 6, 0);
    cl->addWidget(Check("Check6", 1));
    cl->addWidget(Option("Option7", 0));
    cl->addWidget(Option("Option7", 1));
    cl->addWidget(Option("Option7", 2));
    b->addWidget(ci, 2, 1);
    v->addWidget(band);

    auto *middle = new QHBoxLayout;
    auto *costs = Frame("Frame10");
    auto *c = new QGridLayout(costs);
    c->setVerticalSpacing(1);
    // A pair is the InputCell index followed by the LabelCell index, in screen order. The first
    // puts LabelCell(24) beside InputCell(22) in row 0, the last LabelCell(35) beside
    // InputCell(33) in row 8. The jump from 29 to 33 is there because boxes 30, 31 and 32 stand in
    // other frames.
    const int costRows[][2] = {{22, 24}, {23, 33}, {24, 25}, {25, 26}, {26, 27}, {27, 28}, {28, 29}, {29, 17}, {33, 35}};
    int r = 0;
    for (const auto &row : costRows)
        Row(c, r++, Label(row[1]), Input(row[0], 700));
    middle->addWidget(costs);

    auto *endPoints = Frame("Frame23", QStringLiteral("End point projection"));
    auto *e = new QGridLayout(endPoints);
    e->setVerticalSpacing(1);
    e->addWidget(Named("Label6", QStringLiteral("Value")), 0, 1);
    e->addWidget(Named("Label4", QStringLiteral("Sale price")), 0, 2);
    // Tick, value box (where the end point has one), price box, label of the price.
    e->addWidget(Check("Check7", 0), 1, 0);
    e->addWidget(Input(30, 700), 1, 2);
    e->addWidget(Label(30), 1, 3);
    e->addWidget(Check("Check7", 1), 2, 0);
    e->addWidget(Input(36, 700), 2, 2);
    e->addWidget(Label(34), 2, 3);
    e->addWidget(Check("Check7", 2), 3, 0);
    e->addWidget(Input(39, 600), 3, 1);
    // Shows a price that cannot be typed: being read-only, the box emits no textEdited for the
    // user's keys, and the button colour marks it as an output.
    auto *yg = Input(60, 700);
    yg->setReadOnly(true);
    yg->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    e->addWidget(yg, 3, 2);
    e->addWidget(Label(61), 3, 3);
    e->addWidget(Check("Check7", 3), 4, 0);
    e->addWidget(Input(38, 600), 4, 1);
    e->addWidget(Input(37, 700), 4, 2);
    e->addWidget(Label(39), 4, 3);
    e->addWidget(Check("Check7", 4), 5, 0);
    e->addWidget(Input(58, 700), 5, 1);   // room for a weight in pounds
    e->addWidget(Input(57, 700), 5, 2);
    e->addWidget(Label(58), 5, 3);
    e->setColumnStretch(3, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(endPoints);

    auto *dressing = Frame("Frame19", QStringLiteral("Carcass dressing, %"));
    auto *dl = new QGridLayout(dressing);
    dl->setVerticalSpacing(1);
    // Each option sits beside its box; the free room goes between the pairs.
    dl->addWidget(Option("Option8", 0), 0, 0);
    dl->addWidget(Input(49, 500), 0, 1);
    dl->setColumnStretch(2, 1);
    dl->addWidget(Option("Option8", 1), 0, 3);
    dl->addWidget(Input(50, 500), 0, 4);
    dl->setColumnStretch(5, 1);
    dl->addWidget(Option("Option8", 2), 0, 6);
    dl->addWidget(Input(59, 500), 0, 7);
    right->addWidget(dressing);
    middle->addLayout(right, 1);
    v->addLayout(middle);

    auto *bottom = new QHBoxLayout;
    auto *discounts = new QVBoxLayout;
    auto *ygd = Frame("Frame9");
    auto *y = new QGridLayout(ygd);
    y->setVerticalSpacing(1);
    y->addWidget(Check("Check4"), 0, 0, 1, 4);
    y->addWidget(Label(37), 1, 0);
    // A row joins a yield grade limit to its discount, so the indexes cross: InputCell(56), the
    // minimum, goes with InputCell(35) for lower grades, and InputCell(55), the maximum, with
    // InputCell(34) for greater ones.
    y->addWidget(Input(56, 500), 1, 1);
    y->addWidget(Input(35, 500), 1, 2);
    y->addWidget(Label(62), 1, 3);
    y->addWidget(Label(36), 2, 0);
    y->addWidget(Input(55, 500), 2, 1);
    y->addWidget(Input(34, 500), 2, 2);
    y->addWidget(Label(63), 2, 3);
    discounts->addWidget(ygd);
    auto *cwd = Frame("Frame8");
    auto *cw = new QGridLayout(cwd);
    cw->setVerticalSpacing(1);
    cw->addWidget(Check("Check3"), 0, 0, 1, 2);
    Row(cw, 1, Label(31), Input(31, 500));
    Row(cw, 2, Label(32), Input(32, 500));
    discounts->addWidget(cwd);
    bottom->addLayout(discounts);

    auto *sensitivity = Frame("Frame28");
    auto *sv = new QVBoxLayout(sensitivity);
    sv->setSpacing(1);
    sv->addWidget(Named("Label5", QStringLiteral("Sensitivity for Se && -Ch")));
    sv->addWidget(Check("Check14", 0));
    sv->addWidget(Check("Check14", 1));
    sv->addStretch();
    bottom->addWidget(sensitivity);

    auto *breakeven = Frame("Frame12", QStringLiteral("Breakeven analysis"));
    auto *be = new QGridLayout(breakeven);
    be->setVerticalSpacing(1);
    // Fills column by column, three options to a column: index 1 lands in row 1 of column 0, index
    // 4 in row 1 of column 1.
    for (int i = 0; i < 6; ++i)
        be->addWidget(Option("Option4", i), i % 3, i / 3);
    bottom->addWidget(breakeven);
    v->addLayout(bottom);
    v->addStretch();
    return page;
}

QWidget *GrowLayout::EnvironmentTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Frame4"));
    QFont bold = QApplication::font();
    // Set on the page, the bold font passes down to the controls placed in it, so they need no
    // font of their own.
    bold.setBold(true);
    page->setFont(bold);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(3);

    auto *monthly = Frame("Frame26");
    auto *m = new QGridLayout(monthly);
    m->setVerticalSpacing(2);
    m->addWidget(Check("Check13"), 0, 0, 1, 7);
    m->addWidget(Label(7), 1, 0);
    auto *envFile = Input(21, 0);
    envFile->setReadOnly(true);
    m->addWidget(envFile, 1, 1);
    m->addWidget(Picture("EnvNew", QStyle::SP_FileIcon, QStringLiteral("New monthly environmental data file")), 1, 2);
    m->addWidget(Picture("EnvOpen", QStyle::SP_DialogOpenButton, QStringLiteral("Open monthly environmental data file")), 1, 3);
    m->addWidget(Picture("EnvSaveAs", QStyle::SP_DialogSaveButton, QStringLiteral("Save monthly environmental data file")), 1, 4);
    m->addWidget(Picture("Command14", QStyle::SP_FileDialogContentsView, QStringLiteral("View monthy environenmental data file")), 1, 5);
    // Tall enough for the twelve months above the horizontal scroll bar.
    m->addWidget(Grid("Fg2", w.state.Fg2, 8775, 3135 + 300), 2, 0, 1, 7);
    auto *editor = new QLineEdit(monthly);
    editor->setObjectName(QStringLiteral("TxtEdit"));
    editor->setFrame(false);
    editor->hide();
    Register(QStringLiteral("TxtEdit"), editor, "floating");
    m->setColumnStretch(1, 1);
    v->addWidget(monthly);

    auto *lower = new QHBoxLayout;
    auto *weather = Frame("Frame27");
    auto *wl = new QGridLayout(weather);
    wl->addWidget(Check("Check12"), 0, 0, 1, 3);
    // Registered as InputCell(13) like the line edits, but with the kind "memo": as a text area it
    // can wrap a long path over several lines. It is read-only and Input() is bypassed, so nothing
    // is connected and the tool tip is fetched here.
    auto *weatherFile = new QPlainTextEdit;
    weatherFile->setObjectName(Member("InputCell", 13));
    weatherFile->setReadOnly(true);
    weatherFile->setToolTip(InputToolTips().value(13));
    weatherFile->setFixedHeight(TwipsToPixels(600));
    Register(weatherFile->objectName(), weatherFile, "memo");
    wl->addWidget(weatherFile, 1, 0);
    wl->addWidget(Picture("WeatherFileOpen", QStyle::SP_DialogOpenButton, QStringLiteral("Open environenmental data file")), 1, 1);
    wl->addWidget(Picture("WeatherFileView", QStyle::SP_FileDialogContentsView, QStringLiteral("View environenmental data file")), 1, 2);
    lower->addWidget(weather, 1);
    auto *units = Frame("Frame13", QStringLiteral("Units"));
    auto *ul = new QVBoxLayout(units);
    ul->addWidget(Option("Option5", 0));
    ul->addWidget(Option("Option5", 1));
    lower->addWidget(units);
    v->addLayout(lower);

    const QString stress = QStringLiteral("Use environment information to compute stress and adjust NEm");
    auto *checks = new QGridLayout;
    checks->setVerticalSpacing(1);
    checks->addWidget(Check(QStringLiteral("Check9"), stress), 0, 0);
    checks->addWidget(Check(QStringLiteral("Check25"), stress), 1, 0);
    checks->addWidget(Check(QStringLiteral("Check10"), QStringLiteral("Use environment information to Adjust DMI predictions")), 0, 1);
    checks->addWidget(Check("Check28"), 1, 1);
    v->addLayout(checks);
    v->addStretch();
    return page;
}

// Nests two tab controls: SSTab3 holds the result table and the settings page, and that page holds
// SSTab4 above a row of buttons. The database line stands above SSTab3 and the row of table
// buttons below it, so both stay visible whichever inner tab is chosen.
QWidget *GrowLayout::IndividualTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Frame18"));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(3);
    auto *top = new QHBoxLayout;
    top->addWidget(Named("Label1", QStringLiteral("Database:")));
    top->addWidget(Input(40, 0), 1);
    top->addWidget(Picture("NewDatabase", QStyle::SP_FileIcon, QStringLiteral("Create a new database")));
    top->addWidget(Picture("BrowseDataBaseFile", QStyle::SP_DialogOpenButton, QStringLiteral("Open a database")));
    v->addLayout(top);

    auto *frame22 = Frame("Frame22");
    auto *f = new QVBoxLayout(frame22);
    f->setContentsMargins(4, 2, 4, 4);
    f->setSpacing(3);
    auto *sstab3 = Tabs("SSTab3", &w.state.SSTab3);
    w.SSTab3 = sstab3;
    // Tabs() has entered this control already. Registering it under the same name stores the same
    // pointer again and adds the kind "frame" and the event filter, which the other three tab
    // controls do not get.
    Register(QStringLiteral("SSTab3"), sstab3, "frame");
    auto *results = new QTableView;
    results->setObjectName(QStringLiteral("DataResult"));
    w.dataResultModel_ = new ResultGridModel(results);
    results->setModel(w.dataResultModel_);
    results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w.widgets_.insert(results->objectName(), results);
    sstab3->addTab(results, QStringLiteral("Simulation Result"));

    auto *settingsPage = new QWidget;
    auto *sp = new QVBoxLayout(settingsPage);
    sp->setContentsMargins(2, 2, 2, 2);
    sp->setSpacing(2);
    auto *sstab4 = Tabs("SSTab4", &w.state.SSTab4);
    w.SSTab4 = sstab4;

    // Type
    auto *type = new QWidget;
    type->setObjectName(QStringLiteral("Frame25"));
    auto *t = new QGridLayout(type);
    t->setContentsMargins(4, 2, 4, 2);
    t->setVerticalSpacing(1);
    t->addWidget(Option("Option1", 0), 0, 0);
    t->addWidget(Option("Option1", 1), 0, 1);
    auto *gain = Frame("Frame32");
    auto *g = new QGridLayout(gain);
    g->setVerticalSpacing(1);
    g->addWidget(Named("Label8", QStringLiteral("Relative DMI, %")), 0, 0);
    g->addWidget(Text("Text4", 600), 0, 1);
    g->addWidget(Check("Check23"), 1, 0, 1, 2);
    g->addWidget(Check("Check22"), 2, 0, 1, 2);
    g->addWidget(Check(QStringLiteral("Check24"),
                       QStringLiteral("DMI is known and is to be fixed using the oDMI in the Period table")),
                 3, 0, 1, 2);
    auto *endPoint = Frame("Frame34", QStringLiteral("Project to which end point?"));
    auto *ep = new QGridLayout(endPoint);
    ep->setVerticalSpacing(1);
    // The five options run down two columns. The last three have a value box beside them:
    // Option11(2) goes with InputCell(6), 3 with 7 and 4 with 8.
    ep->addWidget(Option("Option11", 0), 0, 0);
    ep->addWidget(Option("Option11", 1), 1, 0);
    ep->addWidget(Option("Option11", 2), 0, 1);
    ep->addWidget(Input(6, 500), 0, 2);
    ep->addWidget(Option("Option11", 3), 1, 1);
    ep->addWidget(Input(7, 500), 1, 2);
    ep->addWidget(Option("Option11", 4), 2, 1);
    ep->addWidget(Input(8, 500), 2, 2);
    // The value boxes stay beside their options.
    ep->setColumnStretch(3, 1);
    g->addWidget(endPoint, 4, 0, 1, 2);
    t->addWidget(gain, 1, 0, Qt::AlignTop);
    auto *requirement = Frame("Frame5");
    auto *rq = new QGridLayout(requirement);
    rq->setVerticalSpacing(1);
    rq->addWidget(Option("Option2", 0), 0, 0, 1, 2);
    rq->addWidget(Option("Option2", 1), 1, 0, 1, 2);
    rq->addWidget(Named("Label2"), 2, 0);
    rq->addWidget(Text("Text1", 600), 2, 1);
    rq->addWidget(Named("Label3"), 3, 0);
    rq->addWidget(Text("Text2", 600), 3, 1);
    rq->addWidget(Check("Check19"), 4, 0, 1, 2);
    auto *interpolation = Frame("Frame7", QStringLiteral("Interpolation method"));
    auto *il = new QGridLayout(interpolation);
    il->setVerticalSpacing(0);
    for (int i = 0; i < 5; ++i)
        il->addWidget(Option("Option3", i), i % 3, i / 3);
    rq->addWidget(interpolation, 5, 0, 1, 2);
    t->addWidget(requirement, 1, 1, Qt::AlignTop);
    t->setRowStretch(2, 1);
    sstab4->addTab(type, QStringLiteral("Type"));

    // Output
    auto *output = new QWidget;
    output->setObjectName(QStringLiteral("Frame29"));
    auto *o = new QGridLayout(output);
    o->setContentsMargins(4, 2, 4, 2);
    o->setVerticalSpacing(1);
    // The ticks span columns 0 to 3 and leave column 4 to the two frames on the right. The sort
    // frame spans rows 0 to 4 beside these five ticks and the frame under it rows 5 to 8, so
    // adding a row here means adjusting both spans.
    for (int i = 0; i < 5; ++i)
        o->addWidget(Check("Check15", i), i, 0, 1, 4);
    o->addWidget(Check("Check18"), 5, 0, 1, 4);
    auto *range = new QHBoxLayout;
    range->setSpacing(4);
    range->addWidget(Named("Label9", QStringLiteral("Range of maturity degree (0 - 1)")));
    auto *from = Text("Text5", 500);
    from->setToolTip(QStringLiteral("Beginning degree (Default = 0.7)"));
    range->addWidget(from);
    range->addWidget(Named("Label10", QStringLiteral("to")));
    auto *to = Text("Text6", 500);
    to->setToolTip(QStringLiteral("Ending degree (Default = 0.9)"));
    range->addWidget(to);
    range->addStretch();
    o->addLayout(range, 6, 0, 1, 4);
    o->addWidget(Check("Check20"), 7, 0, 1, 4);
    auto *equal = new QHBoxLayout;
    equal->setSpacing(4);
    equal->addWidget(Named("Label11", QStringLiteral("Maximum % to assume equal BW or CW")));
    auto *pct = Text("Text7", 500);
    pct->setToolTip(QStringLiteral("Lower indicate more precise (Default = 1%)"));
    equal->addWidget(pct);
    equal->addStretch();
    o->addLayout(equal, 8, 0, 1, 4);
    auto *sortBy = Frame("Frame30", QStringLiteral("Sort by ?"));
    auto *sb = new QVBoxLayout(sortBy);
    sb->setSpacing(0);
    for (int i = 0; i < 4; ++i)
        sb->addWidget(Check("Check16", i));
    o->addWidget(sortBy, 0, 4, 5, 1, Qt::AlignTop);
    auto *showWhat = Frame("Frame31", QStringLiteral("Show what ?"));
    auto *sw = new QVBoxLayout(showWhat);
    sw->setSpacing(0);
    sw->addWidget(Option("Option9", 0));
    sw->addWidget(Option("Option9", 1));
    o->addWidget(showWhat, 5, 4, 4, 1, Qt::AlignTop);
    o->setColumnStretch(3, 1);
    sstab4->addTab(output, QStringLiteral("Output"));

    // Options
    auto *opts = new QWidget;
    opts->setObjectName(QStringLiteral("Frame24"));
    auto *op = new QGridLayout(opts);
    op->setContentsMargins(4, 2, 4, 2);
    op->setVerticalSpacing(0);
    auto *afsbw = Frame("Frame33", QStringLiteral("Compute Adjusted Final Shrunk Body Weight (AFSBW) from :"));
    auto *af = new QGridLayout(afsbw);
    af->setVerticalSpacing(0);
    af->addWidget(Check("Check29"), 0, 0, 1, 3);
    // Row 0 holds the tick, so the options start in row 1: index 2 lands in row 3 of column 0 and
    // index 4 in row 2 of column 1. That last cell is shared with the "Factor" label, which is
    // aligned right to stand next to its box while the option starts at the left.
    for (int i = 0; i < 5; ++i)
        af->addWidget(Option("Option10", i), 1 + i % 3, i / 3);
    af->addWidget(Named("Label12", QStringLiteral("Factor")), 2, 1, Qt::AlignRight);
    af->addWidget(Text("Text8", 500), 2, 2);
    af->addWidget(Button("Command21", QStringLiteral("Compute"), QStringLiteral("Compute AFSBW now!")), 3, 2);
    op->addWidget(afsbw, 0, 0, 1, 2);
    // The two lists are read in step, one name from each per row, so they need the same length and
    // the loop's bound of 5 has to change with them. They fill rows 1 to 5; the minimum days and
    // Frame35 follow in row 6.
    const char *left[] = {"Check2", "Check8", "Check11", "Check17", "Check30"};
    const char *right[] = {"Check31", "Check33", "Check34", "Check35", "Check21"};
    for (int i = 0; i < 5; ++i) {
        op->addWidget(Check(left[i]), 1 + i, 0);
        op->addWidget(Check(right[i]), 1 + i, 1);
    }
    auto *rep = Frame("Frame35");
    auto *rp = new QHBoxLayout(rep);
    rp->setContentsMargins(6, 0, 6, 0);
    rp->addWidget(Option("Option12", 0));
    rp->addWidget(Option("Option12", 1));
    op->addWidget(rep, 6, 1);
    auto *days = new QHBoxLayout;
    days->setSpacing(4);
    days->addWidget(Named("Label7", QStringLiteral("Minimum simulation days")));
    days->addWidget(Text("Text3", 600));
    days->addStretch();
    op->addLayout(days, 6, 0);
    op->setRowStretch(7, 1);
    sstab4->addTab(opts, QStringLiteral("Options"));
    sp->addWidget(sstab4, 1);

    auto *settingsButtons = new QHBoxLayout;
    settingsButtons->setSpacing(4);
    const QList<QPair<const char *, QString>> buttons = {
        {"Command22", QStringLiteral("Evaluation")}, {"Command17", QStringLiteral("Calculation")},
        {"Command2", QStringLiteral("Marbling TB")}, {"Command16", QStringLiteral("DB Summary")},
        {"Command23", QStringLiteral("DB Query")},   {"Compact", QStringLiteral("Compact DB")},
    };
    for (const auto &b : buttons) {
        auto *button = Button(b.first, b.second,
                              QString::fromLatin1(b.first) == QLatin1String("Command22")
                                  ? QStringLiteral("Execute Perclar to evaluate predicted x observed DMI")
                                  : QString());
        button->setFixedSize(TwipsToPixels(1200), TwipsToPixels(400));
        settingsButtons->addWidget(button);
    }
    settingsButtons->addStretch();
    sp->addLayout(settingsButtons);
    sstab3->addTab(settingsPage, QStringLiteral("Simulation Settings"));
    f->addWidget(sstab3, 1);

    auto *tables = new QHBoxLayout;
    tables->setSpacing(2);
    // An entry holds the button's name, its caption and its standard icon. The captions also
    // choose the special icons below, so changing "Pen" or "Owner" here drops that button back to
    // its standard icon.
    const QList<QPair<const char *, QPair<QString, QStyle::StandardPixmap>>> tableButtons = {
        {"Command4", {QStringLiteral("Pen"), QStyle::SP_DirIcon}},
        {"Command9", {QStringLiteral("Owner"), QStyle::SP_DirHomeIcon}},
        {"Command6", {QStringLiteral("Diet"), QStyle::SP_FileDialogDetailedView}},
        {"Command15", {QStringLiteral("Feed"), QStyle::SP_FileDialogListView}},
        {"Command3", {QStringLiteral("Animal"), QStyle::SP_FileIcon}},
        {"Command8", {QStringLiteral("Period"), QStyle::SP_FileDialogInfoView}},
        {"Command5", {QStringLiteral("Calculate"), QStyle::SP_MediaPlay}},
        {"Command10", {QStringLiteral("Results"), QStyle::SP_FileDialogContentsView}},
        {"Command7", {QStringLiteral("Imp/Exp"), QStyle::SP_BrowserReload}},
    };
    for (const auto &b : tableButtons) {
        auto *button = Picture(b.first, b.second.second, QString(), b.second.first);
        // Pen and Owner have pictures of their own.
        if (b.second.first == QLatin1String("Pen"))
            button->setIcon(ButtonIcon(ButtonPicture::Pen));
        else if (b.second.first == QLatin1String("Owner"))
            button->setIcon(ButtonIcon(ButtonPicture::Owner));
        button->setFixedSize(TwipsToPixels(900), TwipsToPixels(1100));
        tables->addWidget(button);
    }
    tables->addStretch();
    f->addLayout(tables);
    v->addWidget(frame22, 1);
    return page;
}

// The table is given no fixed height and row 0 has the stretch, so it takes the height that the
// tick and the two buttons leave.
QWidget *GrowLayout::SettingsTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Frame36"));
    auto *g = new QGridLayout(page);
    g->setContentsMargins(4, 4, 4, 4);
    auto *fg3 = Grid("Fg3", w.state.Fg3, 9015, 0);
    g->addWidget(fg3, 0, 0, 1, 4);
    auto *editor = new QLineEdit(page);
    editor->setObjectName(QStringLiteral("TxtEdit2"));
    editor->setFrame(false);
    editor->hide();
    Register(QStringLiteral("TxtEdit2"), editor, "floating");
    g->addWidget(Check("Check26"), 1, 0);
    g->addWidget(Picture("Command19", QStyle::SP_DialogApplyButton, QStringLiteral("Apply settings")), 1, 1);
    g->addWidget(Picture("Command18", QStyle::SP_DialogSaveButton, QStringLiteral("Save settings")), 1, 2);
    g->setColumnStretch(3, 1);
    g->setRowStretch(0, 1);
    return page;
}

// Puts the pages together and places by coordinates what no layout manages: the tab controls
// SSTab1 and SSTab2, "Calculate" and the bottom buttons. The order matters: the tabs have to be in
// place before the page height is measured and before the frames are collected at the end.
void GrowLayout::Build()
{
    w.setObjectName(QStringLiteral("frmGrow"));
    // The fixed size is what keeps the coordinates below valid; nothing here recomputes them on a
    // resize.
    w.setFixedSize(TwipsToPixels(9735, 7920));

    auto *sstab1 = Tabs("SSTab1", &w.state.SSTab1);
    sstab1->setParent(&w);
    sstab1->setGeometry(TwipsRect(120, 120, 9492, 7212));
    w.SSTab1 = sstab1;

    auto *group = new QWidget;
    auto *sstab2 = Tabs("SSTab2", &w.state.SSTab2);
    sstab2->setParent(group);
    w.SSTab2 = sstab2;
    sstab2->addTab(InputsPage(), QStringLiteral("Inputs"));
    sstab2->addTab(SimulationPage(), QStringLiteral("Simulation"));
    sstab2->addTab(ReportPage(), QStringLiteral("Report"));
    // A child of the outer page and not of an inner one, so the same button serves Inputs,
    // Simulation and Report and disappears with the outer tab. That page has no layout, which lets
    // the button overlap the inner tab control.
    auto *calculate = Button("Calculate", QStringLiteral("Calculate"));
    calculate->setParent(group);
    sstab1->addTab(group, QStringLiteral("Group Management"));
    sstab1->addTab(IndividualTab(), QStringLiteral("Individual Management"));
    sstab1->addTab(EconomicsTab(), QStringLiteral("Economics"));
    sstab1->addTab(EnvironmentTab(), QStringLiteral("Environment"));
    sstab1->addTab(SettingsTab(), QStringLiteral("Settings"));
    // The inner tab control fills the page; "Calculate" stands at the page's bottom right, as far from
    // the tab control's right and bottom edges as it is designed to be (212 twips).
    const int pageWidth = sstab1->width() - 4;
    // The page has not been laid out at this point, so its size is worked out from the tab
    // control. The tab bar's size hint depends on its tabs, which is why this comes after the
    // addTab() calls.
    const int pageHeight = sstab1->height() - sstab1->tabBar()->sizeHint().height() - 4;
    sstab2->setGeometry(1, 1, pageWidth - 2, pageHeight - 2);
    calculate->setFixedSize(TwipsToPixels(1000, 400));
    const int margin = TwipsToPixels(212) - 2;
    // Counts back from the page's right and bottom edges. With a page 600 pixels wide, a margin of
    // 12 and a button 67 wide, the left edge is at 521.
    calculate->move(pageWidth - margin - calculate->width(), pageHeight - margin - calculate->height());
    calculate->raise();

    // Left edges and widths in twips; the buttons share the top at 7440 and the height of 400.
    // "&As" starts at 2200, exactly where "&Save" ends (1200 + 1000), so the two read as a pair.
    // The outer tab control ends at 120 + 7212 = 7332, above the row, and the row ends at 7840,
    // inside the window's 7920.
    const struct {
        const char *name;
        QString caption;
        int left, width;
    } bottom[] = {
        {"Load", QStringLiteral("L&oad"), 120, 1000},   {"Save", QStringLiteral("&Save"), 1200, 1000},
        {"SaveAs", QStringLiteral("&As"), 2200, 350},   {"Print", QStringLiteral("Pr&int"), 2640, 1000},
        {"Return", QStringLiteral("&Close"), 8640, 1000},
    };
    for (const auto &b : bottom) {
        auto *button = Button(b.name, b.caption);
        button->setParent(&w);
        button->setGeometry(TwipsRect(b.left, 7440, b.width, 400));
    }

    // Close spacing inside the frames.
    for (QGroupBox *frame : w.findChildren<QGroupBox *>()) {
        // This replaces the margins and spacings that the page methods gave to the frames' own
        // layouts: Frame11 goes from 6, 2, 6, 2 with a vertical spacing of 0 to 6, 4, 6, 3 with 2.
        // QGridLayout::setSpacing() sets both directions, so the horizontal 6 has to come after
        // it. Values set on layouts nested in a frame's layout, and on the pages' layouts, stay as
        // they are.
        if (QLayout *l = frame->layout()) {
            l->setContentsMargins(6, 4, 6, 3);
            l->setSpacing(2);
            // A label keeps a little room before its box.
            if (auto *grid = qobject_cast<QGridLayout *>(l))
                grid->setHorizontalSpacing(6);
        }
    }
}

// Run this once per window and before it is first shown: buttons given a parent that is already
// visible stay hidden until shown themselves, and a second run would add a second set of controls
// and point the name map at those. GrowLayout is a friend of frmGrow and this function is not, so
// the private maps are reached through the class.
void BuildGrowLayout(frmGrow &window)
{
    GrowLayout layout(window);
    layout.Build();
}

} // namespace tarv
