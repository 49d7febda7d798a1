/*
 * Builds the model evaluation window and keeps it in step with a state object. A click goes to the
 * controller, which is bound to that state, and Refresh then copies the state into the widgets, so
 * the state and not a button holds the setting. The controller calls back through two functions
 * set in the constructor, one to redraw and one to bring the main window back. Open makes or
 * reuses the single window, hands the data to the controller, refreshes and only then shows it.
 * Closing runs the controller's unload step and deletes the window.
 */
#include "frmEvaluate.h"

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

// The pointer clears itself when the window is destroyed, so after a close the next Open finds
// null and builds a new window.
QPointer<frmEvaluate> &LoadedWindow()
{
    static QPointer<frmEvaluate> window;
    return window;
}

struct Place {
    int left, top, width, height;
};

QRect At(Place p) { return TwipsRect(p.left, p.top, p.width, p.height); }

constexpr int WindowWidth = 6045, WindowHeight = 3315;

} // namespace

// The window has no parent, so minimising the main window does not hide it too. Its lifetime must
// therefore be tied to the main window by hand, at the end of the constructor.
frmEvaluate::frmEvaluate(QWidget *mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("frmEvaluate"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Model Evaluation"));
    setFont(WindowFont());
    setStyleSheet(CaptionOnLineFrames());
    // The last two numbers are the far edges of the contents: the right button ends at 4920 + 1000
    // = 5920 and the lowest check box at 3000 + 255 = 3255.
    setFixedSize(FixedInnerSize(WindowWidth, WindowHeight, 5920, 3255));

    Label2 = new QLabel(QStringLiteral("Database:"), this);
    Label2->setGeometry(At({120, 120, 855, 255}));
    Label3 = new QLabel(this);
    Label3->setGeometry(At({1080, 120, 4815, 615}));
    Label3->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->setWordWrap(true);
    Label3->setAutoFillBackground(true);
    QPalette white = Label3->palette();
    white.setColor(QPalette::Window, Qt::white);
    Label3->setPalette(white);

    const char *variables[] = {"Daily DMI", "Total DMI", "ADG", "FC", "FE"};
    auto *variableGroup = new QButtonGroup(this);
    // Each button is 1100 twips wide and starts 1140 after the one before, which leaves a gap of
    // 40; the last starts at 120 + 4 * 1140 = 4680.
    for (int i = 0; i < 5; ++i) {
        Option1[size_t(i)] = new QRadioButton(QString::fromLatin1(variables[i]), this);
        Option1[size_t(i)]->setGeometry(At({120 + 1140 * i, 1080, 1100, 255}));
        variableGroup->addButton(Option1[size_t(i)], i);
    }
    Option1[3]->setToolTip(QStringLiteral("Feed Convertion"));
    Option1[4]->setToolTip(QStringLiteral("Feed Efficiency"));

    Label1 = new QLabel(QStringLiteral("Choose the appropriate option and click <Execute>"), this);
    // Without this the label may take <Execute> for a markup tag and leave it out of the text.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setGeometry(At({120, 1560, 3735, 255}));

    Frame1 = new QGroupBox(QStringLiteral("Format"), this);
    Frame1->setGeometry(At({4680, 1560, 1155, 975}));
    auto *programGroup = new QButtonGroup(this);
    // Children of Frame1 are placed from the frame's own corner, not from the window's.
    Option2[0] = new QRadioButton(QStringLiteral("Perclar"), Frame1);
    Option2[0]->setGeometry(At({120, 240, 975, 255}));
    Option2[1] = new QRadioButton(QStringLiteral("QOR"), Frame1);
    Option2[1]->setGeometry(At({120, 600, 735, 255}));
    programGroup->addButton(Option2[0], 0);
    programGroup->addButton(Option2[1], 1);

    using namespace EvaluateCheck;
    // The index ties a row to its slot in Check1, so the rows may stand in any order. Every index
    // below Count needs a row, because the connections and Refresh use each slot without a null
    // check.
    const struct {
        int index;
        const char *caption;
        Place place;
    } checks[] = {
        {SaveResultsInTextFile, "Save results in a text file?", {120, 1920, 2295, 255}},
        {ShowResults, "Show results?", {2520, 1920, 1455, 255}},
        {ShowResidualAnalysis, "Show residual analysis?", {120, 2280, 2295, 255}},
        {ShowPlots, "Show plots?", {2520, 2280, 1335, 255}},
        {PrintResults, "Print results when done?", {120, 2640, 2295, 255}},
        {SaveFiles, "Save files?", {2520, 2640, 1095, 255}},
        {AlwaysUsePredictedAdg, "Always use predicted ADG", {120, 3000, 2295, 255}},
    };
    for (const auto &c : checks) {
        Check1[size_t(c.index)] = new QCheckBox(QString::fromLatin1(c.caption), this);
        Check1[size_t(c.index)]->setGeometry(At(c.place));
    }

    Command1 = new QPushButton(QStringLiteral("&Execute"), this);
    Command1->setGeometry(At({3840, 2760, 1000, 400}));
    Command2 = new QPushButton(QStringLiteral("&Return"), this);
    Command2->setGeometry(At({4920, 2760, 1000, 400}));
    for (QPushButton *button : {Command1, Command2})
        button->setAutoDefault(false);

    // Qt sends clicked for a user's click but not for setChecked, so Refresh does not come back
    // through here; refreshing_ is a second guard. The index is captured by value because the loop
    // variable is gone when the click arrives.
    for (int i = 0; i < 5; ++i)
        connect(Option1[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            if (refreshing_)
                return;
            controller.Option1_Click(i);
            Refresh();
        });
    for (int i = 0; i < 2; ++i)
        connect(Option2[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            if (refreshing_)
                return;
            controller.Option2_Click(i);
            Refresh();
        });
    for (int i = 0; i < Count; ++i)
        connect(Check1[size_t(i)], &QCheckBox::clicked, this, [this, i](bool checked) {
            if (refreshing_)
                return;
            controller.Check1_Click(i, checked ? 1 : 0);
            Refresh();
        });
    connect(Command1, &QPushButton::clicked, this, [this] {
        controller.Command1_Click();
        Refresh();
    });
    // Going through close makes the button take the same path as the title bar's close box, so
    // closeEvent runs in both cases.
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);

    // Enabling or disabling a button only schedules a paint for later, while repaint draws at
    // once, even if the command keeps the event loop waiting.
    controller.changed = [this] {
        Refresh();
        // The disabled "&Execute" is seen before the command's first message.
        Command1->repaint();
    };
    controller.restoreMainWindow = [this] {
        if (mainWindow_) {
            mainWindow_->setWindowState(Qt::WindowNoState);
            mainWindow_->show();
        }
    };
    // The window does not outlive the main window.
    if (mainWindow)
        connect(mainWindow, &QObject::destroyed, this, &QObject::deleteLater);
}

frmEvaluate *frmEvaluate::Loaded() { return LoadedWindow(); }

frmEvaluate *frmEvaluate::Open(const EvaluationOpening &opening, QWidget *mainWindow)
{
    frmEvaluate *window = LoadedWindow();
    if (!window) {
        window = new frmEvaluate(mainWindow);
        LoadedWindow() = window;
        window->controller.Load(opening);
        window->Centre();
    } else {
        window->controller.Reopen(opening);
    }
    window->Refresh();
    // Adding the flag keeps the other window states, such as maximised. This comes before show and
    // activateWindow so that the evaluation window ends up in front.
    if (mainWindow)
        mainWindow->setWindowState(mainWindow->windowState() | Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void frmEvaluate::Centre()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // In twips: half of what the screen leaves beside the window, the remainder dropped.
    const QRect area = screen->geometry();
    const QSize outer = OuterTwipsOfInner(size());
    // With a screen 28800 twips wide and a window of 6045, (28800 - 6045) / 2 gives 11377.
    const int left = (PixelsToTwips(area.width()) - outer.width()) / 2;
    const int top = (PixelsToTwips(area.height()) - outer.height()) / 2;
    move(area.left() + TwipsToPixels(left), area.top() + TwipsToPixels(top));
}

void frmEvaluate::Refresh()
{
    refreshing_ = true;
    Label3->setText(state.Label3);
    // In an exclusive group Qt ignores unchecking the button that is checked. Going from 0 to 3,
    // the call for button 0 does nothing and the call for button 3 then clears it.
    for (int i = 0; i < 5; ++i)
        Option1[size_t(i)]->setChecked(state.Option1 == i);
    for (int i = 0; i < 2; ++i)
        Option2[size_t(i)]->setChecked(state.Option2 == i);
    for (int i = 0; i < EvaluateCheck::Count; ++i)
        Check1[size_t(i)]->setChecked(state.Check1[size_t(i)] == 1);
    Check1[EvaluateCheck::AlwaysUsePredictedAdg]->setEnabled(state.AlwaysUsePredictedAdgEnabled);
    Command1->setEnabled(state.ExecuteEnabled);
    refreshing_ = false;
}

// The close is never refused. Unload runs while the widgets and the callbacks still exist; the
// deletion follows after the event is accepted.
void frmEvaluate::closeEvent(QCloseEvent *event)
{
    controller.Unload();
    event->accept();
}

} // namespace tarv
