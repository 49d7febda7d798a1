/*
 * Joins a TableEditor to a grid, five buttons and a record bar. A button that acts on records
 * first commits the open cell, then calls the editor, then lets ShowCurrentRow copy the editor's
 * position and captions back; moving in the grid goes the other way, through SetCurrentRow. The
 * editor reaches the window by two callbacks, currentRowChanged and closeWindow, which live as
 * long as the window. Closing passes through closeEvent, where the editor may refuse unless it
 * asked for the close itself.
 */
#include "frmDatabase.h"

#include "WindowSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace tarv {
namespace {

constexpr int OuterWidth = 9090, OuterHeight = 4980;
constexpr int ButtonStripHeight = 300, DataControlHeight = 330, GridGap = 30;
constexpr int ButtonWidth = 1095, ButtonHeight = 300;
constexpr int ButtonLefts[] = {59, 1213, 2367, 3521, 4675};

// The cell editor open in the grid writes its text into the model.
void CommitOpenCell(QTableView *grid)
{
    // An open cell editor is a descendant of the grid and holds the focus; with the focus
    // elsewhere there is nothing to commit. commitData is a protected slot, hence the call by
    // name.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != grid && grid->isAncestorOf(focus))
        QMetaObject::invokeMethod(grid, "commitData", Q_ARG(QWidget *, focus));
}

// A child window wholly inside the area of its main window: its title bar with the close box, its
// record bar and its edges in view, and no scroll bars added to the area. The area places a new child
// where it overlaps the others least, which may be partly outside; one larger than the area is made as
// large as the area (as far as its least size allows).
void KeepInside(QMdiArea *area, QMdiSubWindow *sub)
{
    const QRect room = area->viewport()->rect();
    QRect place = sub->geometry();
    // The least size is applied last and wins, so a window may still end up larger than the area.
    place.setSize(place.size().boundedTo(room.size()).expandedTo(sub->minimumSizeHint()));
    // right() is the last pixel inside, so + 1 gives the edge. In an area 800 wide, a window 300
    // wide at 600 moves to min(600, 500) = 500. One 900 wide would get -100, and the outer max
    // brings it back to 0, which keeps the left edge in view; the top works alike.
    place.moveLeft(std::max(room.left(), std::min(place.left(), room.right() + 1 - place.width())));
    place.moveTop(std::max(room.top(), std::min(place.top(), room.bottom() + 1 - place.height())));
    if (place != sub->geometry())
        sub->setGeometry(place);
}

} // namespace

// Takes ownership of the editor, which must not be null: its captions and model are read at once.
frmDatabase::frmDatabase(std::unique_ptr<TableEditor> editor, QWidget *parent)
    : QWidget(parent), editor_(std::move(editor))
{
    setObjectName(QStringLiteral("frmDatabase"));
    setFont(WindowFont());
    setWindowTitle(editor_->caption);

    GridCaption = new QLabel(editor_->gridCaption, this);
    GridCaption->setObjectName(QStringLiteral("grdDataGridCaption"));
    GridCaption->setAlignment(Qt::AlignCenter);
    GridCaption->setAutoFillBackground(true);
    GridCaption->setBackgroundRole(QPalette::Button);
    grdDataGrid = new QTableView(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    grdDataGrid->setModel(&editor_->Model());
    grdDataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    grdDataGrid->verticalHeader()->setDefaultSectionSize(TwipsToPixels(255));
    grdDataGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);

    picButtons_ = new QWidget(this);
    picButtons_->setObjectName(QStringLiteral("picButtons"));
    // The order must match ButtonLefts, as one index picks both the button and its place. Each
    // entry points at the member that receives the new button.
    const struct {
        QPushButton **button;
        const char *name;
        const char *caption;
    } buttons[] = {
        {&cmdAdd, "cmdAdd", "&Add"},       {&cmdUpdate, "cmdUpdate", "&Update"},   {&cmdDelete, "cmdDelete", "&Delete"},
        {&cmdRefresh, "cmdRefresh", "&Refresh"}, {&cmdClose, "cmdClose", "&Close"},
    };
    for (size_t i = 0; i < std::size(buttons); ++i) {
        auto *b = new QPushButton(QString::fromLatin1(buttons[i].caption), picButtons_);
        b->setObjectName(QString::fromLatin1(buttons[i].name));
        b->setGeometry(TwipsRect(ButtonLefts[i], 0, ButtonWidth, ButtonHeight));
        *buttons[i].button = b;
    }

    dataControl_ = new QWidget(this);
    dataControl_->setObjectName(QStringLiteral("datPrimaryRSBar"));
    auto *bar = new QHBoxLayout(dataControl_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    // The button pointer is taken by reference, so the call fills the member itself.
    auto arrow = [&](QToolButton *&b, const char *name, QStyle::StandardPixmap icon) {
        b = new QToolButton(dataControl_);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
    };
    arrow(MoveFirst, "MoveFirst", QStyle::SP_MediaSkipBackward);
    arrow(MovePrevious, "MovePrevious", QStyle::SP_MediaSeekBackward);
    arrow(MoveNext, "MoveNext", QStyle::SP_MediaSeekForward);
    arrow(MoveLast, "MoveLast", QStyle::SP_MediaSkipForward);
    datPrimaryRS = new QLabel(dataControl_);
    datPrimaryRS->setObjectName(QStringLiteral("datPrimaryRS"));
    datPrimaryRS->setFrameShape(QFrame::Panel);
    datPrimaryRS->setFrameShadow(QFrame::Sunken);
    bar->addWidget(MoveFirst);
    bar->addWidget(MovePrevious);
    bar->addWidget(datPrimaryRS, 1);
    bar->addWidget(MoveNext);
    bar->addWidget(MoveLast);

    // The selection model exists only once setModel has run, and another setModel would replace it
    // and lose this connection. An invalid index, as when the grid loses its current cell, leaves
    // the editor's row alone.
    connect(grdDataGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    editor_->SetCurrentRow(current.row());
            });
    editor_->currentRowChanged = [this](int) { ShowCurrentRow(); };
    // released_ has to be set first, because close() runs closeEvent before it returns.
    editor_->closeWindow = [this] {
        // The program lets go of the file: the window goes without a question.
        released_ = true;
        if (QMdiSubWindow *sub = SubWindow())
            sub->close();
        else
            close();
    };

    // The open cell is committed before Add, so its text goes to the record it was typed in and
    // not to the new one.
    connect(cmdAdd, &QPushButton::clicked, this, [this] {
        CommitOpenCell(grdDataGrid);
        editor_->Add();
        ShowCurrentRow();
        // The new record is typed into from its first field after the key.
        const QModelIndex current = grdDataGrid->currentIndex();
        // Only column 0 is left for column 1; a current cell further right stays, and a table with
        // one column has nowhere to go.
        if (current.isValid() && current.column() == 0 && editor_->Model().columnCount() > 1)
            grdDataGrid->setCurrentIndex(current.siblingAtColumn(1));
        grdDataGrid->setFocus();
    });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        CommitOpenCell(grdDataGrid);
        editor_->Update();
        ShowCurrentRow();
    });
    connect(cmdDelete, &QPushButton::clicked, this, [this] {
        CommitOpenCell(grdDataGrid);
        editor_->Delete();
        ShowCurrentRow();
    });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] {
        CommitOpenCell(grdDataGrid);
        editor_->Refresh();
        ShowCurrentRow();
    });
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        // Closing the MDI wrapper closes this widget too and obeys its refusal; closing only the
        // widget would bypass the wrapper.
        if (QMdiSubWindow *sub = SubWindow())
            sub->close();
        else
            close();
    });
    connect(MoveFirst, &QToolButton::clicked, this, [this] { editor_->MoveFirst(); });
    connect(MovePrevious, &QToolButton::clicked, this, [this] { editor_->MovePrevious(); });
    connect(MoveNext, &QToolButton::clicked, this, [this] { editor_->MoveNext(); });
    connect(MoveLast, &QToolButton::clicked, this, [this] { editor_->MoveLast(); });

    resize(InnerSizeOfOuterTwips(OuterWidth, OuterHeight));
    // Fills the captions and selection for the row the editor already has, since the callback
    // reports only later changes.
    ShowCurrentRow();
    // A hidden widget gets its resize event only when shown, so the first layout is done by hand.
    ApplyLayout();
}

frmDatabase::~frmDatabase()
{
    // The callbacks capture this window, and the editor is destroyed after this body. Clearing
    // them keeps it from calling into a half-destroyed window.
    editor_->currentRowChanged = nullptr;
    editor_->closeWindow = nullptr;
}

// The returned pointer is valid only until the window closes, as both branches delete on close.
frmDatabase *frmDatabase::Show(std::unique_ptr<TableEditor> editor, QWidget *opener)
{
    QMdiArea *area = nullptr;
    // Climbs from the opener to the nearest MDI area. A null opener, or one outside such an area,
    // leaves area null and gives a top-level window.
    for (QWidget *w = opener; w && !area; w = w->parentWidget())
        area = qobject_cast<QMdiArea *>(w);
    auto *window = new frmDatabase(std::move(editor));
    if (area) {
        QMdiSubWindow *sub = area->addSubWindow(window);
        // Deleting the wrapper deletes the window inside it, and the editor with it.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The wrapper draws the frame, so it gets the outer size, unlike the inner size used for
        // the widget.
        sub->resize(TwipsToPixels(OuterWidth, OuterHeight));
        sub->setWindowIcon(window->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        // With window as the context object, the connection ends when the window is destroyed,
        // before the lambda could use a dead pointer.
        connect(area, &QMdiArea::subWindowActivated, window, [window, sub](QMdiSubWindow *active) {
            if (active == sub)
                window->Activated();
        });
        sub->show();
        // Has to follow show(), when the area has chosen the child's place.
        KeepInside(area, sub);
        area->setActiveSubWindow(sub);
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->raise();
    }
    // The activation signal may already have run this for the same opening, so Activated can run
    // twice in a row.
    window->Activated();
    return window;
}

QSize frmDatabase::sizeHint() const { return InnerSizeOfOuterTwips(OuterWidth, OuterHeight); }

QMdiSubWindow *frmDatabase::SubWindow() const
{
    // The area makes the wrapper the parent of the widget it is given; a top-level window yields
    // null here.
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

void frmDatabase::Activated()
{
    editor_->Activate();
    ShowCurrentRow();
}

// Setting the grid's current cell comes back through currentChanged to the editor and perhaps to
// here again. The row then matches and nothing more is set, which ends the loop.
void frmDatabase::ShowCurrentRow()
{
    datPrimaryRS->setText(editor_->positionCaption);
    GridCaption->setText(editor_->gridCaption);
    // A negative row means no current record: the captions are still updated, but the selection
    // stays.
    const int row = editor_->CurrentRow();
    if (row < 0)
        return;
    const QModelIndex current = grdDataGrid->currentIndex();
    if (!current.isValid()) {
        // The first record, from the first field on.
        grdDataGrid->setCurrentIndex(editor_->Model().index(row, 0));
        grdDataGrid->scrollToTop();
    } else if (current.row() != row) {
        // Keeps the column, so stepping through records stays in the same field.
        const QModelIndex target = editor_->Model().index(row, current.column());
        grdDataGrid->setCurrentIndex(target);
        grdDataGrid->scrollTo(target);
    }
}

// Stacks caption, grid, gap, buttons and record bar from top to bottom. With a height of 400 and
// 22, 2 and 20 pixels for bar, gap and buttons, 356 remain for caption and grid together. The max
// calls keep heights from going negative in a very low window.
void frmDatabase::ApplyLayout()
{
    const int width = this->width();
    const int height = this->height();
    const int dataHeight = TwipsToPixels(DataControlHeight);
    const int stripHeight = TwipsToPixels(ButtonStripHeight);
    const int gridHeight = std::max(0, height - dataHeight - TwipsToPixels(GridGap) - stripHeight);
    const int captionHeight = GridCaption->sizeHint().height() + 2;
    GridCaption->setGeometry(0, 0, width, captionHeight);
    grdDataGrid->setGeometry(0, captionHeight, width, std::max(0, gridHeight - captionHeight));
    dataControl_->setGeometry(0, height - dataHeight, width, dataHeight);
    picButtons_->setGeometry(0, height - dataHeight - stripHeight, width, stripHeight);
}

void frmDatabase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ApplyLayout();
}

void frmDatabase::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A window of its own (outside the main window) becomes active by itself.
    if (event->type() == QEvent::ActivationChange && !SubWindow() && isActiveWindow())
        Activated();
}

// A refusal by QueryClose ignores the event and leaves window and editor open. After a release by
// the editor, both the commit and the question are skipped, but Close still runs.
void frmDatabase::closeEvent(QCloseEvent *event)
{
    if (!released_) {
        CommitOpenCell(grdDataGrid);
        if (!editor_->QueryClose()) {
            event->ignore();
            return;
        }
    }
    editor_->Close();
    event->accept();
}

} // namespace tarv
