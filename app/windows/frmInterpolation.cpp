/*
 * Builds a window with two three-column grids, a row count under each, a choice of method and
 * buttons to estimate and close. The user's actions change state_ or go to controller_, and
 * Refresh() then writes state_ back into the widgets, with syncing_ raised so that a radio button
 * set from code is not taken as a choice. Index 0 goes with the left row count and TxtEdit1, index
 * 1 with the right one and TxtEdit2.
 */
#include "frmInterpolation.h"

#include "FloatingCellEditor.h"
#include "Twips.h"
#include "WindowSupport.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>

namespace tarv {

namespace {

QFont ArialNine()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    return font;
}

QLabel *MakeLabel(QWidget *parent, const QString &text, QRect rect)
{
    auto *label = new QLabel(text, parent);
    label->setFont(ArialNine());
    label->setGeometry(rect);
    return label;
}

QTableWidget *MakeGrid(QWidget *parent, QRect rect)
{
    auto *grid = new QTableWidget(parent);
    grid->setGeometry(rect);
    grid->setColumnCount(3);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // The table's own cell editing is off because TxtEdit1 and TxtEdit2 do that work through
    // FloatingCellEditor.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->verticalHeader()->setDefaultSectionSize(TwipsToPixels(240));
    // Row numbers narrow, X and Y sharing the rest of the width.
    const int numbers = TwipsToPixels(600);
    // The columns must fit the width, as there is no horizontal scroll bar. A grid 217 pixels wide
    // with 40 for the numbers and a frame of 1 gives (217 - 40 - 2 - 20) / 2 = 77 for X and for Y,
    // the odd pixel being dropped.
    const int values = (rect.width() - numbers - 2 * grid->frameWidth() - 20) / 2;
    grid->setColumnWidth(0, numbers);
    grid->setColumnWidth(1, values);
    grid->setColumnWidth(2, values);
    return grid;
}

QLineEdit *MakeEditor()
{
    auto *editor = new QLineEdit;
    editor->setFont(ArialNine());
    return editor;
}

} // namespace

frmInterpolation::frmInterpolation(QWidget *parent) : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Interpolation"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFont(WindowFont());
    setStyleSheet(CaptionOnLineFrames());
    setFixedSize(FixedInnerSize(7065, 7770, 6880, 7632));

    Label1 = MakeLabel(this, QStringLiteral("Known XY datapoints"), TwipsRect(120, 240, 3252, 252));
    FG1 = MakeGrid(this, TwipsRect(120, 600, 3252, 5412));
    Label3 = MakeLabel(this, QStringLiteral("Computed Y-values"), TwipsRect(3600, 240, 3252, 252));
    FG2 = MakeGrid(this, TwipsRect(3600, 600, 3252, 5412));
    Label2 = MakeLabel(this, QStringLiteral("Number of rows"), TwipsRect(120, 6120, 1452, 252));
    Text1 = new QLineEdit(this);
    Text1->setFont(ArialNine());
    Text1->setGeometry(TwipsRect(2040, 6120, 855, 285));
    Command9 = new QPushButton(this);
    Command9->setGeometry(TwipsRect(3000, 6120, 300, 300));
    Command9->setToolTip(QStringLiteral("Apply"));
    Command9->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    Label4 = MakeLabel(this, QStringLiteral("Number of rows"), TwipsRect(3600, 6120, 1452, 252));
    Text2 = new QLineEdit(this);
    Text2->setFont(ArialNine());
    Text2->setGeometry(TwipsRect(5520, 6120, 855, 285));
    Command3 = new QPushButton(this);
    Command3->setGeometry(TwipsRect(6480, 6120, 300, 300));
    Command3->setToolTip(QStringLiteral("Apply"));
    Command3->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));

    Frame2 = new QGroupBox(QStringLiteral("Options"), this);
    Frame2->setGeometry(TwipsRect(120, 6480, 5352, 1152));
    // The order is the numbering of the methods: the position, 0 for Lagrange to 4 for Linear
    // regression, is stored in state_.method and picks the button to tick in Refresh(). Moving an
    // entry changes which method a number selects.
    const struct {
        const char *caption;
        int left, top, width;
    } options[] = {
        {"Lagrange", 120, 360, 1212},     {"Barycentric", 120, 720, 1332},
        {"Newton", 1560, 360, 1332},      {"Cubic spline", 1560, 720, 1452},
        {"Linear regression", 3240, 360, 1692},
    };
    for (int i = 0; i < 5; ++i) {
        Option1[i] = new QRadioButton(QString::fromLatin1(options[i].caption), Frame2);
        Option1[i]->setGeometry(TwipsRect(options[i].left, options[i].top, options[i].width, 252));
        // toggled also fires for the button that goes off, so only the one going on sets the
        // method.
        connect(Option1[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !syncing_)
                state_.method = i;
        });
    }

    Command1 = new QPushButton(QStringLiteral("&Estimate"), this);
    Command1->setGeometry(TwipsRect(5880, 6600, 1000, 400));
    Command2 = new QPushButton(QStringLiteral("&Close"), this);
    Command2->setGeometry(TwipsRect(5880, 7200, 1000, 400));

    TxtEdit1 = MakeEditor();
    TxtEdit2 = MakeEditor();
    // Both editors must exist before the first Refresh() at the end, because RefreshGrid() calls
    // Sync() on them.
    for (int index = 0; index < 2; ++index) {
        floating_[index] = new FloatingCellEditor(grid(index), index == 0 ? TxtEdit1 : TxtEdit2,
                                                  controller_.Editor(index), 0, this);
        floating_[index]->changed = [this] { Refresh(); };
    }

    // textEdited reports typing but not setText(), so Refresh() cannot trigger it. A typed count
    // is only stored here; the Apply button beside it hands the matching index to the controller.
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString &text) { state_.rowCounts[0] = text; });
    connect(Text2, &QLineEdit::textEdited, this, [this](const QString &text) { state_.rowCounts[1] = text; });
    connect(Command9, &QPushButton::clicked, this, [this] { controller_.Apply(0); Refresh(); });
    connect(Command3, &QPushButton::clicked, this, [this] { controller_.Apply(1); Refresh(); });
    connect(Command1, &QPushButton::clicked, this, [this] { controller_.Estimate(); Refresh(); });
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);

    controller_.Load();
    Refresh();
}

void frmInterpolation::RefreshGrid(int index)
{
    QTableWidget *g = grid(index);
    const InterpolationGrid &state = state_.grids[index];
    // Shrinking deletes the items of the lost rows, and rows added later start without items, so
    // missing ones are created below. The table owns them after setItem().
    g->setRowCount(state.Rows());
    for (int r = 0; r < state.Rows(); ++r) {
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem *item = g->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                g->setItem(r, c, item);
            }
            if (item->text() != state.Cell(r, c))
                item->setText(state.Cell(r, c));
            // Headings and row numbers are fixed.
            const bool fixed = r == 0 || c == 0;
            item->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (fixed)
                item->setBackground(palette().button());
        }
    }
    floating_[index]->Sync();
}

void frmInterpolation::Refresh()
{
    syncing_ = true;
    RefreshGrid(0);
    RefreshGrid(1);
    // The text is set only if it differs, because setText() moves the cursor to the end of the
    // field.
    if (Text1->text() != state_.rowCounts[0])
        Text1->setText(state_.rowCounts[0]);
    if (Text2->text() != state_.rowCounts[1])
        Text2->setText(state_.rowCounts[1]);
    Option1[state_.method]->setChecked(true);
    syncing_ = false;
}

void ShowInterpolationTool(QWidget *parent)
{
    // One window serves all calls: a second call brings the open one to the front, and its parent
    // argument is not used. Closing deletes the window and turns the pointer null, so the next
    // call builds a new one from freshly loaded state.
    static QPointer<frmInterpolation> instance;
    if (!instance) {
        instance = new frmInterpolation(parent);
        instance->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!instance->isVisible())
        PlaceOnScreen(instance);
    instance->show();
    instance->raise();
    instance->activateWindow();
}

} // namespace tarv
