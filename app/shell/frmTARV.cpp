/*
 * Runs the main window of the program: it builds the menus, takes the process through start-up,
 * hosts the scenario windows as MDI children and asks before the program quits. Paths from the
 * dialog, a drop, the command line, another instance or the recent list are put into the shared
 * ShellState as PendingFileName and meet in OpenIfScenario, which checks the first item and
 * creates a window. That window reads the pending name during its own Form_Load, so the name has
 * to stay set until then and is cleared afterwards. Menu entries for other tools go through the
 * table returned by openers(), while report entries set tabs on the active scenario window and
 * print it. The constructor has to run BuildMenus before UpdateMenuStates, and Form_Load comes
 * after both.
 */
#include "frmTARV.h"

#include "RuntimeError.h"
#include "Printer.h"
#include "SeqFile.h"
#include "common/TARVModule.h"
#include "common/ShellState.h"
#include "SingleInstance.h"
#include "Twips.h"
#include "UpdateCheck.h"
#include "frmWebUpdate.h"
#include "windows/ImplantStrategyTable.h"
#include "individual_db/DatabaseFiles.h"
#include "windows/frmAbout.h"
#include "windows/frmInfo.h"
#include "windows/frmInterpolation.h"
#include "windows/frmMEandNE.h"
#include "windows/frmSplash.h"
#include "windows/frmUSDA.h"
#include "UiServices.h"
#include "scenario/ScenarioFile.h"
#include "scenario/ScenarioPrint.h"
#include "scenario/frmGrow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QUrl>

namespace tarv {

// The test looks at content and not at the file extension, so a scenario under another name still
// opens. Folders and missing paths fail at the isFile check, before an open is tried.
bool IsScenarioFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // The first item is at the start of the file: a dropped file of any size is not read whole.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most 4096 bytes are read. A shorter file simply gives fewer bytes, and a longer one is
    // cut, which does no harm because just the first item is parsed.
    const QByteArray head = file.read(4096);
    try {
        rt::SeqReader reader = rt::SeqReader::FromBytes(head.toStdString());
        return IsScenarioFirstItem(QString::fromStdString(reader.InputString()));
    } catch (...) {
        // An empty or unreadable file is not a scenario.
        return false;
    }
}

namespace {

// The windows of other parts that are there already.
frmTARV::Openers LandedOpeners()
{
    frmTARV::Openers o;
    o.checkUpdate = [](frmTARV &main) { CheckForUpdate(&main); };
    // The disclaimer text is read when the splash opens, not when this table is built. Form_Load
    // therefore has to fill Shell().DisclaimerText before it calls this opener.
    o.splash = [](frmTARV &) { ShowSplash(Shell().DisclaimerText); };
    o.closeSplash = [](frmTARV &) { CloseSplash(); };
    o.about = [](frmTARV &) { ShowAbout(Shell().DisclaimerText); };
    o.usda = [](frmTARV &) { ShowUSDA(); };
    o.notes = [](frmTARV &) { OpenNotesEditor(); };
    o.implantStrategy = [](frmTARV &) { ShowImplantStrategyTable(); };
    o.meAndNe = [](frmTARV &main) { ShowMEandNEConversion(&main); };
    o.interpolation = [](frmTARV &main) { ShowInterpolationTool(&main); };
    o.printerSetup = [](frmTARV &) { Printer().ChoosePrinter(); };
    o.recreateMdb = [](frmTARV &) { RecreateDatabaseFile(); };
    o.compactDatabase = [](frmTARV &) { CompactChosenDatabaseFile(); };
    // The product's page on the makers' server (the update server's settings).
    const UpdateServer server = UpdateServerSettings();
    QUrl page;
    page.setScheme(QStringLiteral("http"));
    page.setHost(server.host);
    // Port 80 is the default for http and is left out of the address; with port 8080, for example,
    // the address carries ":8080" after the host.
    if (server.port != 80)
        page.setPort(server.port);
    page.setPath(QStringLiteral("/tarv.html"));
    o.webSite = page.toString();
    return o;
}

} // namespace

// The table is built on the first call and then shared by all main windows of the process. The
// reference is writable: whoever sets or clears an opener later has to call UpdateMenuStates, or
// the entries keep their old enabled state.
frmTARV::Openers &frmTARV::openers()
{
    static Openers o = LandedOpeners();
    return o;
}

frmTARV::frmTARV(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmTARV"));
    // The area has to exist before BuildMenus, which connects the Cascade entry straight to it.
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    // Without this Qt sends the window no drag or drop events, and the handlers below would not
    // run.
    setAcceptDrops(true);
    BuildMenus();
    UpdateMenuStates();
}

frmTARV::~frmTARV() = default;

QString frmTARV::MainCaption(const AppVersion &v)
{
    const QString numbers = QString::number(v.major) + QLatin1Char('.') + QString::number(v.minor) + QLatin1Char('.') +
                            QString::number(v.revision);
    return (v.major < 1 ? QStringLiteral("Tarvane: BETA v. ") : QStringLiteral("Tarvane: v. ")) + numbers;
}

// Creates the whole menu bar first and connects the actions afterwards. The object names repeat
// the member names, so an action can also be found by name with findChild.
void frmTARV::BuildMenus()
{
    QMenuBar *bar = menuBar();
    auto add = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &keys = {}) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty())
            a->setShortcut(keys);
        return a;
    };
    auto submenu = [](QMenu *parent, const char *name, const QString &caption) {
        QMenu *m = parent->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    mFile = bar->addMenu(QStringLiteral("&File"));
    mFile->setObjectName(QStringLiteral("mFile"));
    mFileNew = add(mFile, "mFileNew", QStringLiteral("&New"), QKeySequence(QStringLiteral("Ctrl+N")));
    mFileOpen = add(mFile, "mFileOpen", QStringLiteral("&Open"), QKeySequence(QStringLiteral("Ctrl+O")));
    mnurecreatemdb = add(mFile, "mnurecreatemdb", QStringLiteral("&Recreate MDB"), QKeySequence(QStringLiteral("Ctrl+R")));
    mFile->addSeparator();
    mFileSave = add(mFile, "mFileSave", QStringLiteral("&Save"), QKeySequence(QStringLiteral("Ctrl+S")));
    FileSaveAs = add(mFile, "FileSaveAs", QStringLiteral("Save &as"));
    mFileLoad = add(mFile, "mFileLoad", QStringLiteral("&Load"), QKeySequence(QStringLiteral("Ctrl+L")));
    QAction *hiddenSeparator = mFile->addSeparator();
    mFilePrintSetup = add(mFile, "mFilePrintSetup", QStringLiteral("Printer &setup"));
    mFilePrint = add(mFile, "mFilePrint", QStringLiteral("&Print"), QKeySequence(QStringLiteral("Ctrl+P")));
    // The separator after Load is hidden together with its group, because the one after Recreate
    // MDB already divides the entries that remain visible.
    for (QAction *hidden : {mFileSave, FileSaveAs, mFileLoad, hiddenSeparator, mFilePrint})
        hidden->setVisible(false);
    mFile->addSeparator();
    mnuClearRecent = add(mFile, "mnuClearRecent", QStringLiteral("Clear recent"));
    mnuRecentFiles = submenu(mFile, "mnuRecentFiles", QStringLiteral("Recent files"));
    // The slots are created once, without text, and are never added or removed later.
    // ShowRecentEntries fills them by index, so slot i has to stay matched to entry i of recent_;
    // the handler captures that index by value.
    for (int i = 0; i < RecentFiles::Count; ++i) {
        QAction *a = mnuRecentFiles->addAction(QString());
        a->setObjectName(QStringLiteral("mnuRecentFileName(%1)").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mnuRecentFileName_Click(i); });
        mnuRecentFileName[size_t(i)] = a;
    }
    mFile->addSeparator();
    mFileQuit = add(mFile, "mFileQuit", QStringLiteral("&Quit"), QKeySequence(QStringLiteral("Ctrl+Q")));

    mReport = bar->addMenu(QStringLiteral("&Report"));
    mReport->setObjectName(QStringLiteral("mReport"));
    mReportPrint = submenu(mReport, "mReportPrint", QStringLiteral("&Print"));
    mGroup = submenu(mReportPrint, "mGroup", QStringLiteral("&Group management"));
    mReportPrintInput = add(mGroup, "mReportPrintInput", QStringLiteral("&Input"));
    mReportPrintGrowth = add(mGroup, "mReportPrintGrowth", QStringLiteral("&Growth simulation"));
    mReportPrintReports = add(mGroup, "mReportPrintReports", QStringLiteral("&Reports"));
    mIndividual = submenu(mReportPrint, "mIndividual", QStringLiteral("&Individual management"));
    mReportPrintResults = add(mIndividual, "mReportPrintResults", QStringLiteral("&Results"));
    mReportPrintOptions = add(mIndividual, "mReportPrintOptions", QStringLiteral("&Options"));
    mReportPrintEconomics = add(mReportPrint, "mReportPrintEconomics", QStringLiteral("&Economics"));
    mReportPrintEnvironment = add(mReportPrint, "mReportPrintEnvironment", QStringLiteral("En&vironment"));
    mnuReportPrintEconEnviron = add(mReportPrint, "mnuReportPrintEconEnviron", QStringLiteral("E&conomics && Environment"));

    mnuTools = bar->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    mnuCompactDatabase = add(mnuTools, "mnuCompactDatabase", QStringLiteral("&Compact database"));
    mnuTools->addSeparator();
    mnuNotes = add(mnuTools, "mnuNotes", QStringLiteral("&Notes editor"));
    mnuOpenTextFile = add(mnuTools, "mnuOpenTextFile", QStringLiteral("&Open text file"));
    mnuTools->addSeparator();
    MEAndNEConv = add(mnuTools, "MEAndNEConv", QStringLiteral("&ME and NE conversion"));
    mnuInterpol = add(mnuTools, "mnuInterpol", QStringLiteral("Interpolation and &Regression"));
    mnuTools->addSeparator();
    ShowImplStratMenu = add(mnuTools, "ShowImplStratMenu", QStringLiteral("Show &implant strategy table"));
    ShowBackCalc = add(mnuTools, "ShowBackCalc", QStringLiteral("&Show background calculation"));
    // Ticking this entry starts nothing by itself. Scenario windows ask for its state through the
    // callback that CreateScenarioWindow gives them.
    ShowBackCalc->setCheckable(true);

    mWindow = bar->addMenu(QStringLiteral("&Window"));
    mWindow->setObjectName(QStringLiteral("mWindow"));
    mWindowsArrange = submenu(mWindow, "mWindowsArrange", QStringLiteral("&Arrange"));
    mWindowArrangeVertical = add(mWindowsArrange, "mWindowArrangeVertical", QStringLiteral("&Vertical"));
    mWindowArrangeHorizontal = add(mWindowsArrange, "mWindowArrangeHorizontal", QStringLiteral("&Horizontal"));
    mWindowArrangeCascade = add(mWindowsArrange, "mWindowArrangeCascade", QStringLiteral("&Cascade"));
    // The list of open windows is rebuilt each time the menu is about to show, so opening, closing
    // or renaming a window needs no update of the menu.
    connect(mWindow, &QMenu::aboutToShow, this, &frmTARV::ListWindows);

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mHelpHelp = add(mnuHelp, "mHelpHelp", QStringLiteral("&Help"));
    mnuweb = add(mnuHelp, "mnuweb", QStringLiteral("&Web site"));
    mnuUSDA = add(mnuHelp, "mnuUSDA", QStringLiteral("USDA Grade"));
    mnuHelp->addSeparator();
    mnuCheckUpdate = add(mnuHelp, "mnuCheckUpdate", QStringLiteral("Check for update"));
    mnuHelpAbout = add(mnuHelp, "mnuHelpAbout", QStringLiteral("&About TARV"));

    // File
    connect(mFileNew, &QAction::triggered, this, [this] { mFileNew_Click(); });
    connect(mFileOpen, &QAction::triggered, this, &frmTARV::mFileOpen_Click);
    // Quit goes through close(), so it meets the same question and the same refusals in closeEvent
    // as the window's close button.
    connect(mFileQuit, &QAction::triggered, this, &QWidget::close);
    connect(mnuClearRecent, &QAction::triggered, this, &frmTARV::mnuClearRecent_Click);
    // The hidden items act on the active scenario window directly.
    connect(mFileSave, &QAction::triggered, this, [this] { if (auto *g = ActiveScenario()) g->Save_Click(); });
    connect(FileSaveAs, &QAction::triggered, this, [this] { if (auto *g = ActiveScenario()) g->SaveAs_Click(); });
    connect(mFileLoad, &QAction::triggered, this, [this] { if (auto *g = ActiveScenario()) g->Load_Click(); });
    connect(mFilePrint, &QAction::triggered, this, [this] { if (auto *g = ActiveScenario()) g->Print_Click(); });
    // Report
    connect(mReportPrintInput, &QAction::triggered, this, [this] { ReportPrint(0, 0); });
    connect(mReportPrintGrowth, &QAction::triggered, this, [this] { ReportPrint(0, 1); });
    connect(mReportPrintReports, &QAction::triggered, this, [this] { ReportPrint(0, 2); });
    connect(mReportPrintResults, &QAction::triggered, this, [this] { ReportPrint(1, 0); });
    connect(mReportPrintOptions, &QAction::triggered, this, [this] { ReportPrint(1, 1); });
    connect(mReportPrintEconomics, &QAction::triggered, this, [this] { ReportPrint(2, -1); });
    connect(mReportPrintEnvironment, &QAction::triggered, this, [this] { ReportPrint(3, -1); });
    connect(mnuReportPrintEconEnviron, &QAction::triggered, this, &frmTARV::mnuReportPrintEconEnviron_Click);
    // Tools
    connect(mnuOpenTextFile, &QAction::triggered, this, &frmTARV::mnuOpenTextFile_Click);
    // Window
    connect(mWindowArrangeVertical, &QAction::triggered, this, [this] { Tile(Qt::Horizontal); });
    connect(mWindowArrangeHorizontal, &QAction::triggered, this, [this] { Tile(Qt::Vertical); });
    connect(mWindowArrangeCascade, &QAction::triggered, mdi_, &QMdiArea::cascadeSubWindows);
    // Help ("&Help" has no action)
    connect(mnuweb, &QAction::triggered, this, [] {
        if (!openers().webSite.isEmpty())
            OpenWithDefaultProgram(openers().webSite);
    });

    // Entries whose windows other parts supply.
    const QList<QPair<QAction *, std::function<void(frmTARV &)> Openers::*>> supplied = {
        {mnurecreatemdb, &Openers::recreateMdb},   {mFilePrintSetup, &Openers::printerSetup},
        {mnuCompactDatabase, &Openers::compactDatabase}, {mnuNotes, &Openers::notes},
        {MEAndNEConv, &Openers::meAndNe},          {mnuInterpol, &Openers::interpolation},
        {ShowImplStratMenu, &Openers::implantStrategy}, {mnuUSDA, &Openers::usda},
        {mnuCheckUpdate, &Openers::checkUpdate},   {mnuHelpAbout, &Openers::about},
    };
    // Each action is paired with a pointer to a member of Openers, not with the function itself.
    // The opener is looked up at the click, so one that is replaced later takes effect without a
    // new connection, and an empty one does nothing.
    for (const auto &entry : supplied) {
        auto member = entry.second;
        connect(entry.first, &QAction::triggered, this, [this, member] {
            if (const auto &open = openers().*member)
                open(*this);
        });
    }
}

// An empty std::function converts to false, so this disables entries as well as enabling them and
// can be called again after any change to openers(). It dereferences the actions without a check
// and therefore needs BuildMenus to have run.
void frmTARV::UpdateMenuStates()
{
    const Openers &o = openers();
    mnurecreatemdb->setEnabled(bool(o.recreateMdb));
    mFilePrintSetup->setEnabled(bool(o.printerSetup));
    mnuCompactDatabase->setEnabled(bool(o.compactDatabase));
    mnuNotes->setEnabled(bool(o.notes));
    MEAndNEConv->setEnabled(bool(o.meAndNe));
    mnuInterpol->setEnabled(bool(o.interpolation));
    ShowImplStratMenu->setEnabled(bool(o.implantStrategy));
    mnuUSDA->setEnabled(bool(o.usda));
    mnuCheckUpdate->setEnabled(bool(o.checkUpdate));
    mnuHelpAbout->setEnabled(bool(o.about));
    mnuweb->setEnabled(!o.webSite.isEmpty());
}

// For "a.trh /F'b'" the mark is found at 6, the search for the closing quote starts at 9, just
// past the opening one, and finds it at 10. Five characters are removed from 6 on, and trimming
// the rest gives "a.trh". The match is case-sensitive, and just the first such list is taken out.
QString ScenarioPathOfCommandLine(const QString &commandLine)
{
    QString path = commandLine;
    const qsizetype at = path.indexOf(QStringLiteral("/F'"));
    if (at >= 0) {
        const qsizetype quote = path.indexOf(QLatin1Char('\''), at + 3);
        path.remove(at, quote < 0 ? path.size() - at : quote + 1 - at);
    }
    return path.trimmed();
}

// The order of the steps matters. The check for another instance comes before anything is shown or
// created, so a process that hands its file over leaves without a trace on the screen, and the
// scenario is opened last, when the window, the disclaimer and the recent list are ready.
bool frmTARV::Form_Load(const StartupOptions &options)
{
    // The full command line is kept here with its ration-group list, since the path worked out
    // below no longer holds that part.
    Shell().CommandLine = options.commandLine;
    // The scenario file of the command line; a ration-group list written as /F'path' is for the
    // scenario windows (and stays with this process: a running instance is handed the scenario only).
    const QString scenario = ScenarioPathOfCommandLine(options.commandLine);
    // 1. Caption.
    setWindowTitle(MainCaption(options.version));
    // 2. One instance per user: a second start hands its file over, or asks.
    if (options.instance && options.instance->OtherInstanceRunning()) {
        // With a file there is no question: the running instance gets the path and this process
        // ends. The user is asked only when the program was started without a scenario.
        if (!scenario.isEmpty()) {
            options.instance->SendOpen(scenario);
            return false;
        }
        // Its question, and every modal window of this instance if it runs, stay on top while the other
        // instance shows a window (its quick summary, which stays on top, would hide them): as the display
        // shows it when each opens, or from now on where the display shows no other program's windows.
        SetBesideAnotherInstance(true);
        if (Ui().Message(QStringLiteral("An instance of the TARV model is already running. Do you want to open a new instance"),
                         MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("TARV Instance"), 2) != MsgResult::Yes) {
            options.instance->SendActivate();
            return false;
        }
    }
    // 3. From now on a later start can hand files to this instance. A further instance that the user
    //    allowed beside a running one does not listen: the hand-off stays with the running instance.
    if (options.instance) {
        instance_ = options.instance;
        // The signals are connected only if listening succeeded. They lead to the same methods
        // that this process uses for its own command line.
        if (options.instance->Listen()) {
            connect(options.instance, &SingleInstance::OpenRequested, this, &frmTARV::PrevInstance_Click);
            connect(options.instance, &SingleInstance::ActivateRequested, this, &frmTARV::BringWindowToFront);
        }
    }
    // 4. The user files folder.
    CreateUserFilesFolder();
    // 5.
    Shell().DisclaimerText = DisclaimerTextDefault();
    // 6. Size and place.
    resize(TwipsToPixels(12000, 10000));
    // Centres the window in the area the desktop leaves free. In an area 1920 wide that starts at
    // 0, a window 800 wide goes to (1920 - 800) / 2 = 560; adding left and top keeps this right
    // when a task bar takes up that edge. With no primary screen the position is left to the
    // system.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    SetDialogParent(this);
    if (options.show)
        show();
    // 7. The splash window, without waiting for it.
    if (openers().splash) {
        openers().splash(*this);
        // Lets the splash window paint now, because the steps that follow hold up the event loop
        // until Form_Load returns.
        Ui().ProcessEvents();
    }
    // 8.
    recent_.GetRecentFiles();
    // The entries are filled before step 9, since a scenario opened there can emit fileUsed, which
    // updates recent_ and draws the entries again.
    ShowRecentEntries();
    // 9. A scenario file named on the command line.
    if (!scenario.isEmpty())
        PrevInstance_Click(scenario);
    return true;
}

// Despite the parameter's name the text is used as one path and is not parsed. A ration-group list
// has to be removed beforehand, as Form_Load does with ScenarioPathOfCommandLine.
void frmTARV::PrevInstance_Click(const QString &commandLine)
{
    BringWindowToFront();
    OpenScenarioFile(commandLine);
}

void frmTARV::BringWindowToFront()
{
    // showNormal is called just for a minimised window; calling it without the test would take a
    // maximised window out of that state.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

// Hands the path over through the shared state: the flag tells mFileOpen_Click that the name is
// already there and that it should not show its dialog.
void frmTARV::OpenScenarioFile(const QString &path)
{
    Shell().OpenPendingFile = true;
    Shell().PendingFileName = path;
    mFileOpen_Click();
}

// Serves both the menu entry and OpenScenarioFile. A path that is not found or is not a file ends
// the method without a message, and the pending name is cleared on that way out too.
void frmTARV::mFileOpen_Click()
{
    ShellState &shell = Shell();
    if (shell.OpenPendingFile) {
        // The flag counts for one call. If it stayed set, the next use of File/Open would skip the
        // dialog.
        shell.OpenPendingFile = false;
    } else {
        shell.PendingFileName.clear();
        FileDialogRequest request;
        request.title = QStringLiteral("Open TARV File");
        request.folder = UserFilesFolder().chopped(1);
        request.filter = QStringLiteral("All Files (*.*);;TRH Files (*.TRH *.trh)");
        request.selectedFilter = 1;
        shell.PendingFileName = Ui().OpenFileName(request);
    }
    QString error;
    // The second test keeps out folders, which can exist under the given path but cannot be read
    // as a scenario.
    if (!FileExistsOrLocate(shell.PendingFileName, false, error) || !QFileInfo(shell.PendingFileName).isFile()) {
        shell.PendingFileName.clear();
        return;
    }
    OpenIfScenario();
}

// Expects PendingFileName to hold a path whose existence was checked by the caller. A file that is
// not a scenario opens no window and gives no message.
void frmTARV::OpenIfScenario()
{
    if (IsScenarioFile(Shell().PendingFileName))
        CreateScenarioWindow();
    // The new window has taken the file; nothing else may keep it.
    Shell().PendingFileName.clear();
}

// Builds a scenario window around whatever PendingFileName holds. File/New calls it directly and
// relies on the opening methods having cleared that name, so that no earlier file is loaded into
// the new window.
frmGrow *frmTARV::CreateScenarioWindow()
{
    auto *grow = new frmGrow;
    // Connected before Form_Load, so that a file used while the window loads also reaches the
    // recent list.
    connect(grow, &frmGrow::fileUsed, this, &frmTARV::UpdateFileMenu);
    // The window gets a function instead of a value, so a later change of the tick is seen the
    // next time it asks.
    grow->controller.resultsDisplay.showBackgroundCalculation = [this] { return ShowBackCalc && ShowBackCalc->isChecked(); };
    QMdiSubWindow *sub = mdi_->addSubWindow(grow, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                      Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Closing the child window deletes it together with the frmGrow inside. Pointers to scenario
    // windows should not be kept across a close; the methods here fetch them anew from the area.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // The scenario window has a fixed border: when the area passes on the maximised state of the window
    // active before it (a table editor, say), it goes back to its own size.
    connect(sub, &QMdiSubWindow::windowStateChanged, sub,
            [sub](Qt::WindowStates, Qt::WindowStates now) {
                // The connection is queued, so this runs after the area has finished its own
                // change of state and not in the middle of it. Using sub as the context drops the
                // call if the window is deleted first.
                if (now.testFlag(Qt::WindowMaximized))
                    sub->showNormal();
            },
            Qt::QueuedConnection);
    grow->Form_Load();
    sub->show();
    mdi_->setActiveSubWindow(sub);
    return grow;
}

frmGrow *frmTARV::mFileNew_Click()
{
    frmGrow *grow = CreateScenarioWindow();
    // Set after the window has loaded, so it replaces any caption given to it during Form_Load.
    grow->SetCaption(QStringLiteral("Growing/Finishing cattle (UNSAVED)"));
    return grow;
}

// Opens the files one after another, each in its own window. Because a wrong file just returns
// from OpenScenarioFile, it does not stop those behind it.
void frmTARV::DropFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        OpenScenarioFile(path);
}

void frmTARV::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls()) {
        // The action is fixed to copy, so that a source offering a move does not remove the file
        // after the drop.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Qt asks again while the pointer moves over the window, so the answer has to match the one in
// dragEnterEvent.
void frmTARV::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void frmTARV::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QStringList paths;
    // Dragging is accepted for any URL, but only local files are opened; a link dragged from a web
    // browser leaves the list empty and nothing happens.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    DropFiles(paths);
}

// Receives fileUsed from the scenario windows. recent_ changes first, then the menu is brought
// into line with it.
void frmTARV::UpdateFileMenu(const QString &path)
{
    recent_.UpdateFileMenu(path);
    ShowRecentEntries();
}

void frmTARV::ShowRecentEntries()
{
    const auto &entries = recent_.Entries();
    for (int i = 0; i < RecentFiles::Count; ++i) {
        QAction *a = mnuRecentFileName[size_t(i)];
        // Paths may hold "&": shown as they are, not as access keys.
        QString caption = entries[size_t(i)].caption;
        // The doubling is done on a copy, so "A&B.trh" shows as "A&B.trh" while recent_ keeps the
        // real path. For that reason a click takes its path from recent_ and not from the text of
        // the action.
        a->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setVisible(entries[size_t(i)].visible);
    }
}

void frmTARV::mnuClearRecent_Click()
{
    recent_.ClearRecent();
    ShowRecentEntries();
}

void frmTARV::mnuRecentFileName_Click(int index)
{
    ShellState &shell = Shell();
    shell.PendingFileName = recent_.Entries()[size_t(index)].caption;
    if (shell.PendingFileName.isEmpty())
        return;
    // The listed path is copied before the check, so the message names what the user clicked
    // whatever the check leaves in PendingFileName.
    const QString listed = shell.PendingFileName;
    QString error;
    if (FileExistsOrLocate(shell.PendingFileName, true, error)) {
        // Goes straight to the content check, without the dialog or the pending flag of
        // mFileOpen_Click.
        OpenIfScenario();
    } else {
        Ui().Message(QStringLiteral("File '") + listed + QStringLiteral("' not found!"), MsgButtons::OK,
                     MsgIcon::Critical);
        shell.PendingFileName.clear();
    }
}

// Works on a local path and leaves PendingFileName alone, so a text file never enters the opening
// of scenarios.
void frmTARV::mnuOpenTextFile_Click()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open Text File");
    request.folder = UserFilesFolder().chopped(1);
    request.filter = QStringLiteral("All Files (*.*);;Text Files (*.TXT *.txt)");
    request.selectedFilter = 1;
    QString path = Ui().OpenFileName(request);
    QString error;
    if (FileExistsOrLocate(path, false, error))
        OpenWithDefaultProgram(path);   // the path is one argument, never a command line
}

// Child windows of other kinds, such as table editors, fail the cast and are left out. The order
// is that of creation, not of stacking.
QList<frmGrow *> frmTARV::ScenarioWindows() const
{
    QList<frmGrow *> out;
    for (QMdiSubWindow *sub : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (auto *grow = qobject_cast<frmGrow *>(sub->widget()))
            out.append(grow);
    return out;
}

frmGrow *frmTARV::ActiveScenario() const
{
    // currentSubWindow still gives the window while another program is active, where
    // activeSubWindow could give null. The result is null when there is no child window or when
    // the current one is not a scenario.
    QMdiSubWindow *sub = mdi_->currentSubWindow();
    return sub ? qobject_cast<frmGrow *>(sub->widget()) : nullptr;
}

// tab1 picks the outer tab and inner the tab inside it; which field takes inner depends on tab1.
// (0, 2) sets SSTab2 to 2, (1, 1) sets SSTab3 to 1, and (2, -1) leaves both inner tabs as they
// are. The tabs chosen here stay selected after printing.
void frmTARV::ReportPrint(int tab1, int inner)
{
    frmGrow *grow = ActiveScenario();
    if (!grow)
        return;
    grow->state.SSTab1 = tab1;
    if (inner >= 0) {
        if (tab1 == 0)
            grow->state.SSTab2 = inner;
        else
            grow->state.SSTab3 = inner;
    }
    // The state fields are set directly, so the window has to be refreshed before printing to
    // follow them.
    grow->Refresh();
    grow->Print_Click(Shell().BatchPrinting);
}

// Prints tabs 2 and 3 as one batch. BatchPrinting is on during both calls and reaches Print_Click
// through ReportPrint, and the document is ended once, after the second. The check for an active
// scenario comes first, so the flag is not set when there is nothing to print.
void frmTARV::mnuReportPrintEconEnviron_Click()
{
    frmGrow *grow = ActiveScenario();
    if (!grow)
        return;
    ShellState &shell = Shell();
    shell.BatchPrinting = true;
    Printer().SetDocumentName(grow->state.Caption + QStringLiteral(" - Economics & Environment"));
    ReportPrint(2, -1);
    Ui().ProcessEvents();
    ReportPrint(3, -1);
    Ui().ProcessEvents();
    shell.BatchPrinting = false;
    EndPrintDocument();
}

void frmTARV::ListWindows()
{
    // Takes out the entries of the last showing, separator included. They leave the menu at once
    // but are deleted later, from the event loop.
    for (QAction *a : std::as_const(windowList_)) {
        mWindow->removeAction(a);
        a->deleteLater();
    }
    windowList_.clear();
    const auto subs = mdi_->subWindowList(QMdiArea::CreationOrder);
    if (subs.isEmpty())
        return;
    windowList_.append(mWindow->addSeparator());
    int number = 1;
    for (QMdiSubWindow *sub : subs) {
        QString title = sub->windowTitle();
        // The title is filled in after the number, so a percent sign in a title is not taken for a
        // placeholder.
        QAction *a = mWindow->addAction(QStringLiteral("&%1 %2").arg(number++).arg(title.replace(QLatin1Char('&'), QStringLiteral("&&"))));
        a->setCheckable(true);
        a->setChecked(sub == mdi_->currentSubWindow());
        connect(a, &QAction::triggered, this, [this, sub] {
            if (sub->isMinimized())
                sub->showNormal();
            mdi_->setActiveSubWindow(sub);
        });
        windowList_.append(a);
    }
}

// Shares the visible area equally among the windows that are shown and not minimised. With three
// windows in a width of 1000, each is 1000 / 3 = 333 wide and they start at 0, 333 and 666.
// Multiplying before dividing keeps the rounding from adding up; the few pixels left over stay
// free at the far edge.
void frmTARV::Tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> subs;
    for (QMdiSubWindow *sub : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && !sub->isMinimized())
            subs.append(sub);
    if (subs.isEmpty())
        return;
    const QRect area = mdi_->viewport()->rect();
    const int n = int(subs.size());
    for (int i = 0; i < n; ++i) {
        QRect r;
        if (orientation == Qt::Horizontal)   // side by side
            r = QRect(area.left() + i * area.width() / n, area.top(), area.width() / n, area.height());
        else                                 // one above the other
            r = QRect(area.left(), area.top() + i * area.height() / n, area.width(), area.height() / n);
        subs[i]->move(r.topLeft());
        subs[i]->resize(r.size());
    }
}

// Works in two rounds for the scenario windows: first they are all asked, then they are all
// closed. Until the last one has agreed, a refusal ends the quit with none of them closed,
// although other child windows may be gone by then.
void frmTARV::closeEvent(QCloseEvent *event)
{
    if (Ui().Message(QStringLiteral("Do you want to quit the Tarvane?"), MsgButtons::YesNo, MsgIcon::None,
                     QStringLiteral("Exit?")) != MsgResult::Yes) {
        event->ignore();
        return;
    }
    // The other child windows close first; one that refuses (a table editor whose unsaved edits the
    // user keeps) stops the quit before any scenario window is asked, and the program runs on.
    const QList<frmGrow *> scenarios = ScenarioWindows();
    for (QMdiSubWindow *sub : mdi_->subWindowList()) {
        if (qobject_cast<frmGrow *>(sub->widget()))
            continue;
        if (!sub->close()) {
            event->ignore();
            return;
        }
    }
    // Every scenario window runs its own closing step; one refusal keeps them all open.
    for (frmGrow *grow : scenarios) {
        if (!grow->QueryUnload(GrowController::UnloadMode::MainWindow)) {
            event->ignore();
            return;
        }
    }
    // The answers are recorded in all scenario windows before closeAllSubWindows sends them their
    // close events.
    for (frmGrow *grow : scenarios)
        grow->SetCloseConfirmed();
    mdi_->closeAllSubWindows();
    if (openers().closeSplash)
        openers().closeSplash(*this);
    event->accept();
    // Comes last, when the child windows have been told to close and the event is accepted, since
    // a receiver may end the process.
    emit shutDown();
}

} // namespace tarv
