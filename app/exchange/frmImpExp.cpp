/*
 * Builds the import/export window and mirrors a state object in its widgets. Format and check box
 * clicks go to the controller and are followed by a Refresh, while the four command buttons only
 * call the controller and leave redrawing to its stateChanged callback. Touch creates the single
 * window on demand, and Open fills in the state, minimises the main window and shows it. A close
 * is refused while the state is busy; otherwise the controller's unload step runs and the instance
 * is forgotten.
 */
#include "frmImpExp.h"

#include "Twips.h"
#include "windows/WindowSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace tarv {
namespace {

// Null means that no window is loaded; Touch sets it and closeEvent clears it.
QPointer<frmImpExp> instance;

} // namespace

// The callbacks are set only after all widgets exist, because Refresh touches each of them. The
// final Refresh shows the state's defaults before anything is handed over.
frmImpExp::frmImpExp()
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("TARV Import/Export"));
    setFont(WindowFont());
    setStyleSheet(CaptionOnLineFrames());
    // Room for the buttons along the bottom edge (they reach 4120 twips down).
    setFixedSize(FixedInnerSize(ImpExpWidthTwips, ImpExpHeightTwips, 5292, 4120));

    Label1 = new QLabel(QStringLiteral("Database name:"), this);
    Label1->setGeometry(TwipsRect(120, 120, 1692, 252));
    Label2 = new QLabel(this);
    Label2->setGeometry(TwipsRect(120, 360, 5172, 732));
    Label2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label2->setAutoFillBackground(true);
    Label2->setStyleSheet(QStringLiteral("QLabel { background: white; }"));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Frame1 = new QGroupBox(QStringLiteral("Format ..."), this);
    Frame1->setGeometry(TwipsRect(120, 1200, 5172, 1572));
    TypeImpExp[0] = new QRadioButton(QStringLiteral("Excel via ActiveX"), Frame1);
    TypeImpExp[0]->setGeometry(TwipsRect(120, 240, 3000, 252));
    TypeImpExp[1] = new QRadioButton(QStringLiteral("Text file"), Frame1);
    TypeImpExp[1]->setGeometry(TwipsRect(3240, 240, 1800, 252));
    // The group keeps the two formats exclusive, which is why Refresh only has to check the chosen
    // one.
    auto *formats = new QButtonGroup(this);
    formats->addButton(TypeImpExp[0], 0);
    formats->addButton(TypeImpExp[1], 1);

    // The number is the box's slot in Check and the number the controller is given. The parent
    // sets the origin of the place: a box at 360 inside Frame1, which itself starts at 120, lies
    // 480 twips from the window's left edge.
    struct Box {
        int number;
        const char *caption;
        QWidget *parent;
        QRect place;
    };
    // Places as designed, the widths grown to the room there is, so that the captions fit in any font.
    const Box boxes[] = {
        {2, "Export only the database fields?", Frame1, TwipsRect(360, 480, 4680, 255)},
        {5, "Hide output columns?", Frame1, TwipsRect(360, 720, 4680, 252)},
        {7, "Change color of output columns?", Frame1, TwipsRect(360, 960, 4680, 252)},
        {6, "AutoFormat and freeze panes?", Frame1, TwipsRect(360, 1200, 4680, 252)},
        {1, "Show file after exporting the data?", this, TwipsRect(120, 2880, 3100, 252)},
        {3, "Export results only?", this, TwipsRect(3240, 2880, 2052, 252)},
        {8, "Results are simulated Projection", this, TwipsRect(120, 3240, 3100, 252)},
        {4, "Do not export results?", this, TwipsRect(3240, 3240, 2052, 252)},
    };
    // The rows must cover 1 to 8 without a gap, since Refresh uses all of these slots; slot 0
    // stays null.
    for (const Box &b : boxes) {
        auto *box = new QCheckBox(QString::fromLatin1(b.caption), b.parent);
        box->setGeometry(b.place);
        Check[size_t(b.number)] = box;
        // The number is copied because the table is local to the constructor and the click handler
        // outlives it.
        const int number = b.number;
        connect(box, &QCheckBox::clicked, this, [this, number](bool checked) {
            if (syncing_)
                return;
            controller.SetCheck(number, checked ? 1 : 0);
            Refresh();
        });
    }

    // The buttons share one row and size. Their left edges lie 1080 twips apart, so with a width
    // of 1000 the gap is 80: the first ends at 2080 and the next starts at 2160.
    auto button = [this](const QString &caption, int left) {
        auto *b = new QPushButton(caption, this);
        b->setGeometry(TwipsRect(left, 3720, 1000, 400));
        b->setAutoDefault(false);
        return b;
    };
    Template = button(QStringLiteral("&Template"), 1080);
    Export = button(QStringLiteral("&Export"), 2160);
    Import = button(QStringLiteral("&Import"), 3240);
    Command3 = button(QStringLiteral("&Return"), 4320);

    for (int i = 0; i < 2; ++i)
        connect(TypeImpExp[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            if (syncing_)
                return;
            controller.SelectFormat(i);
            Refresh();
        });
    connect(Template, &QPushButton::clicked, this, [this] { controller.Template_Click(); });
    connect(Export, &QPushButton::clicked, this, [this] { controller.Export_Click(); });
    connect(Import, &QPushButton::clicked, this, [this] { controller.Import_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { controller.Command3_Click(); });

    controller.stateChanged = [this] { Refresh(); };
    // The controller closes the window through closeEvent, so this request is also refused while
    // busy.
    controller.unload = [this] { close(); };
    controller.restoreMainWindow = [this] {
        if (mainWindow_)
            mainWindow_->showNormal();
    };
    Refresh();
}

// Creates the window without showing it, so the state can be filled in first. A window that is
// already loaded keeps its position and settings.
frmImpExp &frmImpExp::Touch()
{
    if (!instance) {
        instance = new frmImpExp();
        // Load: centred on the screen.
        QSize screen(800, 600);
        // Without a primary screen the place is worked out for 800 by 600 pixels.
        if (const QScreen *primary = QGuiApplication::primaryScreen())
            screen = primary->geometry().size();
        const QPoint place = exchange::ImpExpController::CentredPlace(
            PixelsToTwips(screen.width()), PixelsToTwips(screen.height()), ImpExpWidthTwips, ImpExpHeightTwips);
        instance->move(TwipsToPixels(place.x()), TwipsToPixels(place.y()));
    }
    return *instance;
}

bool frmImpExp::Loaded() { return !instance.isNull(); }

// Writes the path and the projection flag straight into the state, so the Refresh below is needed
// to show them. On a loaded window the other settings stay as they are, and the main window to
// restore is replaced by the one given here.
frmImpExp &frmImpExp::Open(const QString &databasePath, bool projection, QWidget *mainWindow)
{
    frmImpExp &window = Touch();
    window.state.databasePath = databasePath;
    window.state.Check(exchange::ProjectionResults).value = projection ? 1 : 0;
    window.mainWindow_ = mainWindow;
    if (mainWindow)
        mainWindow->showMinimized();
    window.Refresh();
    window.show();
    window.raise();
    window.activateWindow();
    return window;
}

void frmImpExp::Refresh()
{
    syncing_ = true;
    Label2->setText(state.databasePath);
    // The format is used as an index and must be 0 or 1.
    TypeImpExp[size_t(state.format)]->setChecked(true);
    for (int n = 1; n <= 8; ++n) {
        Check[size_t(n)]->setChecked(state.Check(n).value == 1);
        Check[size_t(n)]->setEnabled(state.Check(n).enabled);
    }
    // Disabling Frame1 also disables the boxes and format buttons inside it, without losing which
    // of them were disabled on their own.
    for (QWidget *w : std::initializer_list<QWidget *>{Template, Export, Import, Command3, Frame1})
        w->setEnabled(!state.busy);
    // These calls follow the loop above and replace the enabled value it set for the three boxes.
    Check[size_t(exchange::ShowFileAfterExport)]->setEnabled(!state.busy);
    Check[size_t(exchange::ResultsOnly)]->setEnabled(!state.busy);
    Check[size_t(exchange::NoResults)]->setEnabled(!state.busy);
    syncing_ = false;
}

void frmImpExp::closeEvent(QCloseEvent *event)
{
    // An ignored event keeps the window open and skips the unload step, so the running work keeps
    // its window and state.
    if (state.busy) {
        event->ignore();
        return;
    }
    controller.Form_Unload();
    // Qt deletes the window later, from the event loop. Clearing the pointer now keeps a Touch in
    // between from returning a window that is about to go.
    if (instance == this)
        instance = nullptr;
    QWidget::closeEvent(event);
}

} // namespace tarv
