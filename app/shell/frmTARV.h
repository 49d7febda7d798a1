#pragma once
// The main multiple-document window: start-up, single instance, menus, opening scenario files
// (dialog, drag and drop, command line, hand-off, recent files) and shut-down.

#include "common/AppVersion.h"
#include "RecentFiles.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QMdiArea;
class QMenu;

namespace tarv {

class SingleInstance;
class frmGrow;

class frmTARV : public QMainWindow {
    Q_OBJECT
public:
    explicit frmTARV(QWidget *parent = nullptr);
    ~frmTARV() override;

    // "Tarvane: v. 1.0.33", or "Tarvane: BETA v. 0.9.1" while the major number is 0.
    static QString MainCaption(const AppVersion &version);

    struct StartupOptions {
        QString commandLine;                 // the program's arguments joined by blanks
        SingleInstance *instance = nullptr;  // none: no single-instance check (tests)
        AppVersion version = ProgramVersion();
        bool show = true;
    };
    // The start-up sequence. False when this process is to end at once (its file was handed to the
    // running instance, or the user chose not to start a second instance).
    bool Form_Load(const StartupOptions &options);

    // Opening scenario files.
    void OpenScenarioFile(const QString &path);
    void mFileOpen_Click();
    frmGrow *mFileNew_Click();
    void DropFiles(const QStringList &paths);
    void PrevInstance_Click(const QString &commandLine);
    void mnuRecentFileName_Click(int index);
    void mnuClearRecent_Click();
    void mnuOpenTextFile_Click();
    void UpdateFileMenu(const QString &path);
    void BringWindowToFront();

    // Report menu: selects tabs of the active scenario window and prints.
    void ReportPrint(int tab1, int inner);
    void mnuReportPrintEconEnviron_Click();

    QMdiArea *MdiArea() const { return mdi_; }
    QList<frmGrow *> ScenarioWindows() const;
    frmGrow *ActiveScenario() const;
    const RecentFiles &Recent() const { return recent_; }

    // Windows that other parts of the program supply; an entry stays disabled while its opener is unset.
    struct Openers {
        std::function<void(frmTARV &)> splash, closeSplash, about, usda, notes, meAndNe, interpolation,
            implantStrategy, checkUpdate, recreateMdb, compactDatabase, printerSetup;
        QString webSite;   // the product's web page; empty while no server is set
    };
    static Openers &openers();
    // Enables the entries whose openers are set.
    void UpdateMenuStates();

    // Menu items, named as the menu defines them.
    QMenu *mFile = nullptr, *mReport = nullptr, *mReportPrint = nullptr, *mGroup = nullptr, *mIndividual = nullptr,
          *mnuTools = nullptr, *mWindow = nullptr, *mWindowsArrange = nullptr, *mnuHelp = nullptr,
          *mnuRecentFiles = nullptr;
    QAction *mFileNew = nullptr, *mFileOpen = nullptr, *mnurecreatemdb = nullptr, *mFileSave = nullptr,
            *FileSaveAs = nullptr, *mFileLoad = nullptr, *mFilePrintSetup = nullptr, *mFilePrint = nullptr,
            *mnuClearRecent = nullptr, *mFileQuit = nullptr, *mReportPrintInput = nullptr,
            *mReportPrintGrowth = nullptr, *mReportPrintReports = nullptr, *mReportPrintResults = nullptr,
            *mReportPrintOptions = nullptr, *mReportPrintEconomics = nullptr, *mReportPrintEnvironment = nullptr,
            *mnuReportPrintEconEnviron = nullptr, *mnuCompactDatabase = nullptr, *mnuNotes = nullptr,
            *mnuOpenTextFile = nullptr, *MEAndNEConv = nullptr, *mnuInterpol = nullptr,
            *ShowImplStratMenu = nullptr, *ShowBackCalc = nullptr, *mWindowArrangeVertical = nullptr,
            *mWindowArrangeHorizontal = nullptr, *mWindowArrangeCascade = nullptr, *mHelpHelp = nullptr,
            *mnuweb = nullptr, *mnuUSDA = nullptr, *mnuCheckUpdate = nullptr, *mnuHelpAbout = nullptr;
    std::array<QAction *, RecentFiles::Count> mnuRecentFileName{};

signals:
    // The main window has closed after its question: the process ends.
    void shutDown();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void BuildMenus();
    void ShowRecentEntries();
    void ListWindows();
    void Tile(Qt::Orientation orientation);
    // Steps 3 and 4 of File/Open: reads the first item and opens a window for a scenario file.
    void OpenIfScenario();
    frmGrow *CreateScenarioWindow();

    QMdiArea *mdi_ = nullptr;
    RecentFiles recent_;
    QPointer<SingleInstance> instance_;
    QList<QAction *> windowList_;
};

// True when the file's first item is "GROWING" in any case. An empty or unreadable file is no scenario.
bool IsScenarioFile(const QString &path);

// The scenario path of a command line: the command line without a ration-group list written as
// /F'path' (or /F'path up to the end), blanks around it removed.
QString ScenarioPathOfCommandLine(const QString &commandLine);

} // namespace tarv
