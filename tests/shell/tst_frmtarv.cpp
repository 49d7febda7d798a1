// The main window offscreen: caption, File/New defaults, opening by drop, recent files, the closing
// questions and the hidden File items.

#include "RecordingPrinter.h"
#include "ScriptedUi.h"

#include "SettingsStore.h"
#include "common/TARVModule.h"
#include "scenario/frmGrow.h"
#include "common/ShellState.h"
#include "shell/frmTARV.h"
#include "individual_db/DatabaseFiles.h"
#include "windows/TableEditor.h"
#include "windows/frmDatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

using tarv::frmGrow;
using tarv::frmTARV;
using tarv::MsgResult;
using tarv::test::ScriptedUi;

namespace {

// Opens without QIODevice::Text, so "\r\n" in the test data reaches the disk exactly as written.
// The function has to return void, because QVERIFY leaves it with a plain return on failure.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    // QFile does not create folders, and a path such as "away/Moved.TRH" lies in one that nothing
    // else in these tests makes.
    QDir().mkpath(QFileInfo(path).path());
    // The local QFile flushes and closes when the function ends, so the caller can read, rename or
    // open the file right away.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A whole scenario file whose first item is written as given.
QByteArray Scenario(const QByteArray &first = QByteArrayLiteral("\"Growing\""))
{
    // TARV_TEST_DATA_DIR must be defined by the build as a string literal, since it is joined here
    // with the rest of the path at compile time.
    QFile f(QStringLiteral(TARV_TEST_DATA_DIR "/scenario/new-window.TRH"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // If the sample cannot be read, the result is an empty array. a.TRH would then be as empty as
    // empty.TRH, and the tests that expect it to open would fail.
    QByteArray bytes = f.readAll();
    // Everything before the first carriage return is the first item. With GROWING as the argument
    // the file begins GROWING, followed by the sample's own carriage return and all its later
    // lines. The sample therefore has to use "\r" in its line ends.
    return bytes.replace(0, bytes.indexOf('\r'), first);
}

} // namespace

// Tests for the main window, run one after another in one process, so they share the temporary
// folder, the settings store and the state behind tarv::Shell(). Where a test has both a
// ScriptedUi and a frmTARV, the ScriptedUi is declared first: locals are destroyed in reverse
// order, so it still exists while the window goes down. Tests queue answers and file choices in it
// beforehand and afterwards read the prompts it recorded.
class FrmTARVTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Only builds the path and creates nothing, so it also serves for files that are meant not to
    // exist, such as "missing.TRH". The folder and its contents are removed with dir_.
    QString Path(const QString &name) const { return dir_.filePath(name); }

private slots:
    // Qt Test calls this once, before the first test. The redirections come before any frmTARV
    // exists, so that the windows work with the temporary folders and not with those of the user
    // running the tests.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        tarv::SetDocumentsFolder(Path(QStringLiteral("documents")));
        // setPath does not affect QSettings objects that already exist, so it has to run before
        // the first one is created. It covers the INI format in user scope only.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Path(QStringLiteral("settings")));
        // This file keeps the quoted "Growing" from the default argument; the next two vary quotes
        // and case. The drop test opens all three.
        WriteFile(Path(QStringLiteral("a.TRH")), Scenario());
        // The main window and the scenario reader both take "Growing" in any case.
        WriteFile(Path(QStringLiteral("b.trh")), Scenario(QByteArrayLiteral("GROWING")));
        // Quoted and in lower case, where b.trh is unquoted and in capitals.
        WriteFile(Path(QStringLiteral("c.TRH")), Scenario(QByteArrayLiteral("\"growing\"")));
        // From here on come the things that must not open as a scenario: a text file, an empty
        // file and a folder. The last two carry the .TRH ending, so a check of the ending alone
        // would let them through.
        WriteFile(Path(QStringLiteral("notes.txt")), QByteArrayLiteral("Pen 4 went on feed today\r\n"));
        WriteFile(Path(QStringLiteral("empty.TRH")), QByteArray());
        QDir().mkpath(Path(QStringLiteral("folder.TRH")));
    }

    // Qt Test calls this before each test function and again before each data row. Without it a
    // recent list or a pending file left by one test would show up in the next.
    void init()
    {
        // The recent files test addresses entries by position, which works only when the list
        // starts empty.
        tarv::DeleteSetting(QStringLiteral("TARV"), QStringLiteral("Recent Files"));
        tarv::Shell().PendingFileName.clear();
        tarv::Shell().OpenPendingFile = false;
        tarv::Shell().CommandLine.clear();
    }

    // Supplies the rows for the test of the same name. The major number becomes the first part of
    // {major, 0, 33}: 1 gives "v. 1.0.33", while 0 gives "v. 0.0.33" with BETA in front.
    void captionShowsTheVersion_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1.x") << 1 << QStringLiteral("Tarvane: v. 1.0.33");
        QTest::newRow("0.x") << 0 << QStringLiteral("Tarvane: BETA v. 0.0.33");
    }
    void captionShowsTheVersion()
    {
        QFETCH(int, major);
        QFETCH(QString, caption);
        ScriptedUi ui;
        frmTARV main;
        // The first value is the command line, empty here, and the third is the version that the
        // caption shows.
        QVERIFY(main.Form_Load({QString(), nullptr, {major, 0, 33}, false}));
        QCOMPARE(main.windowTitle(), caption);
        QVERIFY(main.ScenarioWindows().isEmpty());
        // The folder has to exist once Form_Load has run; a later test renames a file into it, and
        // a rename does not create folders.
        QVERIFY(QFileInfo(tarv::UserFilesFolder()).isDir());
        QVERIFY(ui.prompts.isEmpty());
    }

    // Checks a new window against tables of expected values. Controls are looked up by name
    // through Widget(), and the option groups are also compared with the window's state, so a
    // default set in only one of the two places is noticed.
    void fileNewShowsTheDefaultsOnEveryTab()
    {
        ScriptedUi ui;
        frmTARV main;
        main.Form_Load({QString(), nullptr, {1, 0, 33}, false});
        frmGrow *grow = main.mFileNew_Click();
        QCOMPARE(grow->windowTitle(), QStringLiteral("Growing/Finishing cattle (UNSAVED)"));
        QVERIFY(grow->state.ScenarioFileName.isEmpty());

        // Text boxes: text, enabled, visible.
        const struct { int index; const char *text; bool enabled; bool visible; } inputs[] = {
            {5, "5", true, true},     {48, "12", true, true},   {3, "270", true, true},   {4, "380", true, true},
            {1, "", true, true},      {6, "", false, true},     {7, "", false, true},     {8, "", false, true},
            {22, "1.50", true, true}, {27, "0.40", true, true}, {33, "18", true, true},   {36, "2.65", true, true},
            {60, "2.65", true, true}, {49, "62", false, true},  {50, "63", true, true},   {59, "60", false, true},
            {51, "450", true, false}, {52, "550", true, false}, {55, "3.9", true, true},  {58, "530", true, true},
            {21, "", true, true},     {40, "", true, true},
        };
        // Member() turns a group name and an index into the control's name, so index 5 asks for
        // "InputCell(5)". The index is also the failure message, because the box itself has
        // nothing readable to report when the lookup gives null.
        for (const auto &c : inputs) {
            auto *box = qobject_cast<QLineEdit *>(grow->Widget(tarv::GrowState::Member(QStringLiteral("InputCell"), c.index)));
            QVERIFY2(box, qPrintable(QString::number(c.index)));
            QCOMPARE(box->text(), QString::fromLatin1(c.text));
            // isEnabled() is also false when a parent is disabled, so this checks what the user
            // meets and not just the box's own setting.
            QCOMPARE(box->isEnabled(), c.enabled);
            // isHidden() reports the box's own hidden state. isVisible() would also be false for a
            // box on a tab page that is not in front, and so could not tell the two boxes expected
            // to be hidden from the rest.
            QCOMPARE(!box->isHidden(), c.visible);
        }
        // mid(2) cuts off the month: "03/07/2025" becomes "/07/2025". Together with endsWith
        // below, this accepts a month written with or without its leading zero, while day and year
        // must match in full.
        const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")).mid(2);
        QVERIFY2(qobject_cast<QLineEdit *>(grow->Widget(QStringLiteral("InputCell(0)")))->text().endsWith(today),
                 qPrintable(today));
        // The table above expects this box to be enabled, so that it cannot be typed in has to be
        // checked separately.
        QVERIFY(qobject_cast<QLineEdit *>(grow->Widget(QStringLiteral("InputCell(60)")))->isReadOnly());
        QVERIFY(grow->Widget(QStringLiteral("LabelCell(15)"))->isHidden());

        // Check boxes: tick and enabled.
        const struct { const char *name; Qt::CheckState tick; bool enabled; } checks[] = {
            {"Check5(0)", Qt::Unchecked, true}, {"Check6(0)", Qt::Checked, true},  {"Check6(4)", Qt::Unchecked, true},
            {"Check7(0)", Qt::Checked, true},   {"Check7(2)", Qt::Checked, true},  {"Check7(3)", Qt::Unchecked, true},
            {"Check7(4)", Qt::Unchecked, true}, {"Check3", Qt::Checked, true},     {"Check13", Qt::Checked, true},
            {"Check12", Qt::Unchecked, false},  {"Check25", Qt::Unchecked, false}, {"Check28", Qt::Checked, true},
            {"Check15(1)", Qt::Checked, true},  {"Check15(4)", Qt::Unchecked, true}, {"Check16(0)", Qt::Checked, true},
            {"Check16(3)", Qt::Unchecked, false}, {"Check34", Qt::Unchecked, false}, {"Check26", Qt::Unchecked, true},
        };
        for (const auto &c : checks) {
            // qobject_cast gives null both for an unknown name and for a control of another class.
            // The next check stops the test with the control's name before the pointer is used.
            auto *box = qobject_cast<QCheckBox *>(grow->Widget(QString::fromLatin1(c.name)));
            QVERIFY2(box, c.name);
            QVERIFY2(box->checkState() == c.tick, c.name);
            QVERIFY2(box->isEnabled() == c.enabled, c.name);
        }
        // The two spaces after DMI belong to the expected caption.
        QCOMPARE(grow->Widget(QStringLiteral("Check10"))->property("text").toString(),
                 QStringLiteral("Adjust DMI  due to environment effect?"));

        // Options: the selected member of each array.
        const struct { const char *group; int selected; } options[] = {
            {"Unit", 0}, {"Option6", 0}, {"Option13", 0}, {"Option14", 0}, {"Option7", 0}, {"Option8", 1},
            {"Option4", 5}, {"Option5", 0}, {"Option1", 1}, {"Option11", 1}, {"Option2", 0}, {"Option3", 0},
            {"Option9", 0}, {"Option10", 1}, {"Option12", 1},
        };
        // Each group is checked twice: the index held in the state and the radio button on screen
        // must agree. For {"Option4", 5} the state must answer 5 and the button "Option4(5)" must
        // be checked.
        for (const auto &o : options) {
            QCOMPARE(grow->state.Selected(QString::fromLatin1(o.group)), o.selected);
            auto *button = qobject_cast<QRadioButton *>(
                grow->Widget(tarv::GrowState::Member(QString::fromLatin1(o.group), o.selected)));
            QVERIFY2(button && button->isChecked(), o.group);
        }
        // The text property returns the raw caption, in which "&&" stands for one displayed
        // ampersand.
        QCOMPARE(grow->Widget(QStringLiteral("Option10(3)"))->property("text").toString(), QStringLiteral("EBF && HCW"));

        // Frames, boxes and buttons that start disabled.
        for (const char *name : {"Frame32", "Frame31", "Frame35", "Frame27", "Text1", "Text2", "Command4", "Command5",
                                 "Command7", "Command10", "WeatherFileOpen"})
            QVERIFY2(!grow->Widget(QString::fromLatin1(name))->isEnabled(), name);
        QCOMPARE(qobject_cast<QLineEdit *>(grow->Widget(QStringLiteral("Text3")))->text(), QStringLiteral("500"));
        auto *kvest = qobject_cast<QListWidget *>(grow->Widget(QStringLiteral("KVESTList")));
        // The list is not empty at the start: it holds one placeholder line and is disabled, until
        // a ration list supplies real groups.
        QCOMPARE(kvest->count(), 1);
        QCOMPARE(kvest->item(0)->text(), QStringLiteral("Not available"));
        QVERIFY(!kvest->isEnabled());

        // Grids and tabs.
        auto *fg1 = qobject_cast<QTableWidget *>(grow->Widget(QStringLiteral("FG1")));
        // Row 0 holds the column titles as ordinary cells, so six rows mean one title row and five
        // rows for data.
        QCOMPARE(fg1->rowCount(), 6);
        QCOMPARE(fg1->item(0, 7)->text(), QStringLiteral("ME, Mcal/kg"));
        // The cell item has to exist even though it is empty, as its text is read without a null
        // check.
        QVERIFY(fg1->item(3, 1)->text().isEmpty());
        auto *fg2 = qobject_cast<QTableWidget *>(grow->Widget(QStringLiteral("Fg2")));
        // December is in row 12 because row 0 is again the title row, where "Wind, kph" stands in
        // column 5.
        QCOMPARE(fg2->item(12, 0)->text(), QStringLiteral("Dec"));
        QCOMPARE(fg2->item(0, 5)->text(), QStringLiteral("Wind, kph"));
        QVERIFY(!grow->Widget(QStringLiteral("Fg3"))->isEnabled());
        QCOMPARE(grow->SSTab1->count(), 5);
        QCOMPARE(grow->SSTab1->tabText(1), QStringLiteral("Individual Management"));
        for (QTabWidget *tabs : {grow->SSTab1, grow->SSTab2, grow->SSTab3, grow->SSTab4})
            QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(grow->Widget(QStringLiteral("Return"))->property("text").toString(), QStringLiteral("&Close"));
        // Buttons whose actions are not there yet stay disabled; "&Close" and the file buttons always work.
        for (const char *name : {"Return", "Load", "Save", "SaveAs"})
            QVERIFY2(grow->Widget(QString::fromLatin1(name))->isEnabled(), name);
        // No fixed value is expected here: the button must be enabled exactly when the window has
        // an action under that name.
        QCOMPARE(grow->Widget(QStringLiteral("EnvOpen"))->isEnabled(), grow->HasAction(QStringLiteral("EnvOpen")));
    }

    // Sends the drag events straight to the main window. sendEvent returns only after the event
    // has been handled, so the result can be checked on the next line without running an event
    // loop.
    void droppedScenarioFilesOpenInOrderOthersNone()
    {
        ScriptedUi ui;
        frmTARV main;
        main.Form_Load({QString(), nullptr, {1, 0, 33}, true});
        // The order c, a, b is deliberately not alphabetical: a window that sorted the files would
        // fail the comparison by position further down.
        const QStringList scenarios = {Path(QStringLiteral("c.TRH")), Path(QStringLiteral("a.TRH")),
                                       Path(QStringLiteral("b.trh"))};
        QList<QUrl> urls;
        for (const QString &p : scenarios)
            urls.append(QUrl::fromLocalFile(p));
        // The events keep only a pointer to this object, so it must outlive both the enter event
        // and the drop.
        QMimeData data;
        data.setUrls(urls);
        // The source offers both copy and move. The window must settle on copy, since reporting a
        // move would tell the source that it may remove its own files.
        QDragEnterEvent enterFiles(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&main, &enterFiles);
        QVERIFY(enterFiles.isAccepted());
        QCOMPARE(enterFiles.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&main, &drop);
        // ScenarioWindows() is expected to list the windows in the order they were opened, so
        // position i here matches position i in scenarios.
        const QList<frmGrow *> windows = main.ScenarioWindows();
        QCOMPARE(windows.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(windows[i]->state.ScenarioFileName, scenarios[i]);
        QVERIFY(tarv::Shell().PendingFileName.isEmpty());
        // Each opened file went to the recent list, the last newest.
        QCOMPARE(main.Recent().Entries()[0].caption, scenarios[2]);

        // A folder, a text file, an empty file and a missing file open nothing and ask nothing.
        QMimeData others;
        // Each of these fails in its own way: a folder, other content, no content, no file. The
        // window count must stay at 3 after the drop.
        others.setUrls({QUrl::fromLocalFile(Path(QStringLiteral("folder.TRH"))),
                        QUrl::fromLocalFile(Path(QStringLiteral("notes.txt"))),
                        QUrl::fromLocalFile(Path(QStringLiteral("empty.TRH"))),
                        QUrl::fromLocalFile(Path(QStringLiteral("missing.TRH")))});
        QDragEnterEvent enterOthers(QPoint(10, 10), Qt::CopyAction, &others, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&main, &enterOthers);
        QDropEvent drop2(QPointF(10, 10), Qt::CopyAction, &others, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&main, &drop2);
        QCOMPARE(main.ScenarioWindows().size(), 3);
        QVERIFY(ui.prompts.isEmpty());
        QVERIFY(tarv::Shell().PendingFileName.isEmpty());

        // A text drag is refused.
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&main, &enter);
        QVERIFY(!enter.isAccepted());

        // The next File/New is an empty window.
        QVERIFY(main.mFileNew_Click()->state.ScenarioFileName.isEmpty());
    }

    // Covers two ways to a scenario, the command line in Form_Load and the File/Open dialog. Both
    // must end with the path in the new window's state and no pending file in the shell.
    void fileOpenAndCommandLine()
    {
        ScriptedUi ui;
        frmTARV main;
        // The command line opens its file; quotes around it make it no file.
        QVERIFY(main.Form_Load({Path(QStringLiteral("a.TRH")), nullptr, {1, 0, 33}, false}));
        QCOMPARE(main.ScenarioWindows().size(), 1);
        QCOMPARE(main.ScenarioWindows()[0]->state.ScenarioFileName, Path(QStringLiteral("a.TRH")));
        // The quotes become part of the path, which then names no existing file, so the count
        // stays at 1.
        main.OpenScenarioFile(QLatin1Char('"') + Path(QStringLiteral("a.TRH")) + QLatin1Char('"'));
        QCOMPARE(main.ScenarioWindows().size(), 1);

        // File/Open: the dialog, then a scenario; cancelled, nothing.
        ui.files.enqueue(Path(QStringLiteral("b.trh")));
        main.mFileOpen_Click();
        QCOMPARE(main.ScenarioWindows().size(), 2);
        QCOMPARE(ui.prompts.last().title, QStringLiteral("Open TARV File"));
        // All files first, scenario files selected.
        QVERIFY(ui.prompts.last().filter.startsWith(QStringLiteral("All Files (*.*);;TRH Files")));
        // The index counts from 0: "All Files" is 0 and the TRH filter, second in the string, is
        // 1.
        QCOMPARE(ui.prompts.last().selectedFilter, 1);
        // UserFilesFolder() ends with a slash and the folder given to the dialog does not, hence
        // the added character.
        QCOMPARE(ui.prompts.last().text + QLatin1Char('/'), tarv::UserFilesFolder());
        // The one queued file was used up by the first call, so this dialog returns nothing and
        // counts as cancelled.
        main.mFileOpen_Click();
        QCOMPARE(main.ScenarioWindows().size(), 2);
        QVERIFY(tarv::Shell().PendingFileName.isEmpty());
    }

    void commandLineNamesAScenarioAndARationList()
    {
        // The /F'...' part is taken out and what remains is the scenario path, whichever comes
        // first. In the fourth row this leaves "/home/u/Pen 4.TRH" with its space intact. A
        // closing quote that is not there, as in the fifth row, does not disturb a path in front.
        // The switch is case-sensitive: "/f'y.Lst'" is not recognised, so the whole text is taken
        // as the path.
        const struct { const char *line; const char *scenario; } cases[] = {
            {"", ""},
            {"/home/u/x.TRH", "/home/u/x.TRH"},
            {"/home/u/x.TRH /F'/home/u/y.Lst'", "/home/u/x.TRH"},
            {"/F'/home/u/rations list.Lst' /home/u/Pen 4.TRH", "/home/u/Pen 4.TRH"},
            {"/home/u/x.TRH /F'/home/u/open.Lst", "/home/u/x.TRH"},
            {"/F'y.Lst'", ""},
            {"/f'y.Lst'", "/f'y.Lst'"},
        };
        for (const auto &c : cases)
            QCOMPARE(tarv::ScenarioPathOfCommandLine(QString::fromUtf8(c.line)), QString::fromUtf8(c.scenario));

        ScriptedUi ui;
        const QString list = Path(QStringLiteral("Rations y.Lst"));
        // The 2 and the 1 in the first line match what follows: two group rows, Receiving and
        // Finishing, then one entry, Corn. The file name contains a space, so the test also shows
        // that the quotes after /F hold such a path together.
        WriteFile(list, "2,1,#TRUE#\r\n\"Receiving\",\"R1\",\"28\",\"40\",\".15\",\"95\",\"2.6\",\"5\",\"1.1\",\"2\"\r\n"
                        "\"Finishing\",\"F1\",\"120\",\"40\",\".2\",\"100\",\"3\",\"6\",\"1.1\",\"2\"\r\n"
                        "\"Corn\"\r\n\"100\",\".1\",\"100\",\".1\"\r\n");
        frmTARV main;
        QVERIFY(main.Form_Load({Path(QStringLiteral("a.TRH")) + QStringLiteral(" /F'") + list + QLatin1Char('\''), nullptr,
                                {1, 0, 33}, false}));
        QCOMPARE(main.ScenarioWindows().size(), 1);
        // Scenario and ration list both go into this one window; the list does not open a second.
        frmGrow *grow = main.ScenarioWindows()[0];
        QCOMPARE(grow->state.ScenarioFileName, Path(QStringLiteral("a.TRH")));

        // The window lists the list's groups.
        QCOMPARE(grow->state.RationFileName, list);
        QCOMPARE(grow->state.KVESTList, (QStringList{QStringLiteral("Receiving"), QStringLiteral("Finishing")}));
    }

    void recentEntriesOpenMovedFilesAndReportMissingOnes()
    {
        ScriptedUi ui;
        frmTARV main;
        main.Form_Load({QString(), nullptr, {1, 0, 33}, false});
        const QString away = Path(QStringLiteral("away/Moved.TRH"));
        const QString gone = Path(QStringLiteral("away/Gone.TRH"));
        WriteFile(away, Scenario());
        // Each call puts its path at the front, so after these two the list is away, then gone.
        main.UpdateFileMenu(gone);
        main.UpdateFileMenu(away);
        QCOMPARE(main.mnuRecentFileName[0]->text(), away);
        QVERIFY(main.mnuRecentFileName[1]->isVisible());

        // The file moves into the user files folder: the entry still opens it.
        const QString found = tarv::UserFilesFolder() + QStringLiteral("Moved.TRH");
        // UserFilesFolder() already ends with a slash. Any earlier copy is removed first because
        // QFile::rename does not overwrite an existing file.
        QFile::remove(found);
        QVERIFY(QFile::rename(away, found));
        // The entry still names the old path, where the file no longer is. The lookup falls back
        // to the same file name in the user files folder.
        main.mnuRecentFileName_Click(0);
        QCOMPARE(main.ScenarioWindows().size(), 1);
        QCOMPARE(main.ScenarioWindows()[0]->state.ScenarioFileName, found);
        // Opening adds the new path in front and keeps the old entry: the list is now found, away,
        // gone. That is why the file found nowhere is at index 2 in the next step.
        QCOMPARE(main.Recent().Entries()[0].caption, found);
        QCOMPARE(main.Recent().Entries()[1].caption, away);
        QVERIFY(ui.prompts.isEmpty());

        // A file found nowhere is reported.
        main.mnuRecentFileName_Click(2);
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("File '") + gone + QStringLiteral("' not found!")});
        QVERIFY(ui.prompts.last().icon == tarv::MsgIcon::Critical);
        QCOMPARE(main.ScenarioWindows().size(), 1);
        QVERIFY(tarv::Shell().PendingFileName.isEmpty());

        // Clear recent: one empty entry, which does nothing.
        main.mnuClearRecent_Click();
        // Slot 0 stays visible with an empty text while the others are hidden. Clicking it must
        // neither open a window nor add a second message to the one already recorded.
        QVERIFY(main.mnuRecentFileName[0]->isVisible());
        QVERIFY(main.mnuRecentFileName[0]->text().isEmpty());
        QVERIFY(!main.mnuRecentFileName[1]->isVisible());
        main.mnuRecentFileName_Click(0);
        QCOMPARE(main.ScenarioWindows().size(), 1);
        QCOMPARE(ui.messages().size(), 1);
    }

    void eachWindowKeepsItsOwnFlags()
    {
        ScriptedUi ui;
        frmTARV main;
        main.Form_Load({QString(), nullptr, {1, 0, 33}, false});
        frmGrow *first = main.mFileNew_Click();
        // click() acts as a user's click would, running the handlers that update the state;
        // setting the flags directly would bypass them.
        qobject_cast<QRadioButton *>(first->Widget(QStringLiteral("Option6(1)")))->click();
        qobject_cast<QCheckBox *>(first->Widget(QStringLiteral("Check5(2)")))->click();
        qobject_cast<QRadioButton *>(first->Widget(QStringLiteral("Unit(1)")))->click();
        QVERIFY(first->state.IsDairy && !first->state.IsBeef && first->state.IsIonophore && !first->state.IsMetric);
        frmGrow *second = main.mFileNew_Click();
        QVERIFY(second->state.IsBeef && !second->state.IsDairy && !second->state.IsIonophore && second->state.IsMetric);
        // The first window is checked again after the second was created. If the flags were
        // shared, the second window's defaults, beef and metric, would have overwritten them here.
        QVERIFY(first->state.IsDairy && first->state.IsIonophore && !first->state.IsMetric);
        // The unit choice also reaches the grid titles: the same cell reads "ME, Mcal/kg" in a new
        // window.
        QCOMPARE(first->state.FG1.Cell(0, 7), QStringLiteral("ME, Mcal/Lb"));
    }

    void windowMenuListsAndArrangesTheScenarioWindows()
    {
        ScriptedUi ui;
        frmTARV main;
        main.Form_Load({QString(), nullptr, {1, 0, 33}, true});
        main.resize(1200, 900);
        frmGrow *first = main.mFileNew_Click();
        frmGrow *second = main.mFileNew_Click();
        second->SetCaption(QStringLiteral("Heifers & steers"));
        // The window entries are filled in when the menu is about to open. No menu is opened here,
        // so the signal is emitted by hand.
        emit main.mWindow->aboutToShow();
        QStringList listed;
        // Separators and submenus are skipped, which leaves the numbered window entries. The
        // ampersand in the second caption must come back doubled, or the menu would take it as a
        // shortcut mark.
        for (QAction *a : main.mWindow->actions())
            if (!a->isSeparator() && !a->menu())
                listed << a->text();
        QCOMPARE(listed, (QStringList{QStringLiteral("&1 Growing/Finishing cattle (UNSAVED)"),
                                      QStringLiteral("&2 Heifers && steers")}));
        // Positions 0 and 1 are entries the loop above skipped, so the first window is at 2.
        // Anything added above the window list shifts this number.
        main.mWindow->actions().at(2)->trigger();   // the first window
        QCOMPARE(main.ActiveScenario(), first);

        main.mWindowArrangeVertical->trigger();     // side by side
        // The parent of a scenario form is its frame in the MDI area, and it is the frame that
        // gets moved. Equal tops with different left edges mean side by side.
        const QRect a = first->parentWidget()->geometry(), b = second->parentWidget()->geometry();
        QCOMPARE(a.top(), b.top());
        QVERIFY(b.left() > a.left());
        main.mWindowArrangeHorizontal->trigger();   // one above the other
        QCOMPARE(first->parentWidget()->x(), second->parentWidget()->x());
        QVERIFY(second->parentWidget()->y() > first->parentWidget()->y());
    }

    // By default, QMdiArea passes the maximised state on to the next window that becomes active.
    // The scenario window must stay out of this and keep its size.
    void aFixedScenarioWindowNeverTakesAnotherWindowsMaximisedState()
    {
        ScriptedUi ui;
        frmTARV main;
        main.Form_Load({QString(), nullptr, {1, 0, 33}, true});
        main.resize(1200, 900);
        frmGrow *grow = main.mFileNew_Click();
        QWidget *scenario = grow->parentWidget();
        const QSize normal = scenario->size();
        // A resizable window (a table editor, say) maximised, then closed or left: the scenario window
        // comes back at its own size, also after another round.
        for (int round = 0; round < 2; ++round) {
            QMdiSubWindow *editor = main.MdiArea()->addSubWindow(new QWidget);
            // Without this attribute close() would only hide the editor, and it would stay in the
            // area during the second round.
            editor->setAttribute(Qt::WA_DeleteOnClose);
            editor->show();
            editor->showMaximized();
            main.MdiArea()->setActiveSubWindow(editor);
            QVERIFY(editor->isMaximized());
            // Round 0 closes the maximised editor, round 1 leaves it open and activates the
            // scenario window instead. These are the two ways in which the maximised state could
            // be passed on.
            if (round == 0)
                editor->close();
            else
                main.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(scenario));
            // Lets events still waiting in the queue be handled, so the checks see the final state
            // of the windows.
            QCoreApplication::processEvents();
            QCOMPARE(main.MdiArea()->activeSubWindow(), scenario);
            QVERIFY(!scenario->isMaximized());
            QCOMPARE(scenario->size(), normal);
        }
    }

    void shutDownAsksTheMainQuestionThenEachScenario()
    {
        ScriptedUi ui;
        frmTARV main;
        main.Form_Load({QString(), nullptr, {1, 0, 33}, false});
        main.mFileNew_Click();
        main.mFileNew_Click();

        // Answers are used in the order of the questions, and the main question comes first. With
        // No, no scenario window is asked at all.
        ui.answers = QQueue<MsgResult>({MsgResult::No});
        QVERIFY(!main.close());
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("Do you want to quit the Tarvane?")});
        QCOMPARE(ui.prompts.last().title, QStringLiteral("Exit?"));
        QCOMPARE(main.ScenarioWindows().size(), 2);

        // One scenario window refuses: everything stays open.
        ui.prompts.clear();
        // Yes to the main question, Yes for the first scenario, No for the second. Two windows
        // must remain, so a window that has agreed may not go until all have agreed.
        ui.answers = QQueue<MsgResult>({MsgResult::Yes, MsgResult::Yes, MsgResult::No});
        QVERIFY(!main.close());
        QCOMPARE(ui.messages().count(QStringLiteral("Do you want to quit this simulation?")), 2);
        QCOMPARE(main.ScenarioWindows().size(), 2);

        ui.prompts.clear();
        ui.answers = QQueue<MsgResult>({MsgResult::Yes, MsgResult::Yes, MsgResult::Yes});
        // Created only now, so it counts the signal for this last attempt alone.
        QSignalSpy ended(&main, &frmTARV::shutDown);
        QVERIFY(main.close());
        QCOMPARE(ended.size(), 1);
        // One main question plus one for each of the two windows makes 3. A window that asked
        // again while it was really being closed would raise the number.
        QCOMPARE(ui.messages().size(), 3);   // each window asked once
        // Closed windows are deleted later through a posted event. No event loop runs here, so
        // that event is delivered by hand before the list is checked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main.ScenarioWindows().isEmpty());
    }

    void quitQuestionsShowNoIcon()
    {
        ScriptedUi ui;
        frmTARV main;
        main.Form_Load({QString(), nullptr, {1, 0, 33}, false});
        main.mFileNew_Click();
        ui.answers = QQueue<MsgResult>({MsgResult::Yes, MsgResult::No});
        QVERIFY(!main.close());
        QCOMPARE(ui.messages(), QStringList({QStringLiteral("Do you want to quit the Tarvane?"),
                                             QStringLiteral("Do you want to quit this simulation?")}));
        for (const auto &prompt : ui.prompts) {
            QCOMPARE(prompt.icon, tarv::MsgIcon::None);
            QCOMPARE(prompt.title, QStringLiteral("Exit?"));
        }
    }

    // A table editor with an unsaved edit, at quit: Cancel keeps the program running with the editor and
    // its edit; Yes saves and quits; No quits without saving.
    void aChildThatRefusesToCloseStopsTheQuit_data()
    {
        // Each list holds the answers for successive attempts to quit, and only its last answer
        // ends the program. "stored" is the pen name expected in the database afterwards.
        QTest::addColumn<QList<int>>("answers");   // to the editor's question, until the program ends
        QTest::addColumn<QString>("stored");
        QTest::newRow("Cancel, then Yes") << QList<int>{int(MsgResult::Cancel), int(MsgResult::Yes)}
                                          << QStringLiteral("Changed");
        QTest::newRow("No") << QList<int>{int(MsgResult::No)} << QStringLiteral("North");
    }
    void aChildThatRefusesToCloseStopsTheQuit()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QString, stored);
        ScriptedUi ui;
        const QString database = Path(QStringLiteral("quit.mdb"));
        QFile::remove(database);
        tarv::db::Error error;
        QVERIFY2(tarv::CreateDatabaseFromTemplate(database, &error), qPrintable(error.description));
        {
            // The block ends this connection before the editor opens the same database.
            auto c = tarv::db::Connection::Open(database, &error);
            QVERIFY(c && c->Execute(QStringLiteral("INSERT INTO Pen (PenName) VALUES ('North')"), {}, &error));
        }
        // Opens a new connection for every reading, so it sees what is stored and not the editor's
        // unsaved edit. A failed opening or query, or an empty table, gives an empty string.
        auto penName = [&] {
            auto c = tarv::db::Connection::Open(database);
            const auto rows = c ? c->Select(QStringLiteral("SELECT PenName FROM Pen")) : std::nullopt;
            return rows && !rows->Empty() ? rows->At(0).Value(0).toString() : QString();
        };

        frmTARV main;
        main.Form_Load({QString(), nullptr, {1, 0, 33}, false});
        main.show();
        frmGrow *grow = main.mFileNew_Click();
        auto editor = std::make_unique<tarv::TableEditor>();
        QVERIFY(editor->Open(database, {QStringLiteral("Pen"), {QStringLiteral("PenRecord")}}, &error));
        // Show() takes over the editor, so the local pointer must not be used after this line. The
        // QPointer turns null once the window is deleted, which the test uses at the end.
        QPointer<tarv::frmDatabase> window = tarv::frmDatabase::Show(std::move(editor), grow);
        QAbstractItemModel *model = window->grdDataGrid->model();
        // Column 2 holds the pen name. The edit stays in the model for now: after Cancel the
        // database must still say North.
        QVERIFY(model->setData(model->index(0, 2), QStringLiteral("Changed")));
        QSignalSpy ended(&main, &frmTARV::shutDown);

        for (int code : answers) {
            const auto answer = MsgResult(code);
            ui.prompts.clear();
            // The three answers are for the quit question, the editor and the scenario window, in
            // that order. After Cancel the third is never used, as the quit stops at the editor.
            ui.answers = QQueue<MsgResult>({MsgResult::Yes, answer, MsgResult::Yes});
            const bool closed = main.close();
            // Clearing the prompts before each attempt puts the editor's question at index 1.
            // value() gives an empty string if there is none, so the comparison fails instead of
            // reading past the end. Only the first line of the message is compared.
            QCOMPARE(ui.messages().value(1).section(QLatin1Char('\n'), 0, 0),
                     QStringLiteral("The table Pen has changes that are not saved yet."));
            if (answer == MsgResult::Cancel) {
                QVERIFY(!closed);
                QCOMPARE(ended.size(), 0);
                QCOMPARE(ui.messages().size(), 2);   // no scenario window was asked
                QVERIFY(window && window->isVisible());
                QCOMPARE(model->data(model->index(0, 2)).toString(), QStringLiteral("Changed"));
                QCOMPARE(main.ScenarioWindows().size(), 1);
                QCOMPARE(penName(), QStringLiteral("North"));
            } else {
                QVERIFY(closed);
                QCOMPARE(ended.size(), 1);
            }
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        // In the first row the edit survives Cancel and the later Yes saves it, giving "Changed".
        // In the second, No discards it and "North" remains.
        QCOMPARE(penName(), stored);
    }

    void closeButtonAndEscapeAskFirst()
    {
        ScriptedUi ui;
        frmTARV main;
        main.Form_Load({QString(), nullptr, {1, 0, 33}, false});
        frmGrow *grow = main.mFileNew_Click();
        ui.answers = QQueue<MsgResult>({MsgResult::No});
        // With No the window must survive the click; the same call with Yes closes it, and it
        // leaves the list once the posted deletion has been handled.
        grow->Return_Click();
        QCOMPARE(main.ScenarioWindows().size(), 1);
        QCOMPARE(ui.prompts.last().title, QStringLiteral("Exit?"));
        ui.answers = QQueue<MsgResult>({MsgResult::Yes});
        grow->Return_Click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main.ScenarioWindows().isEmpty());
    }

    void hiddenFileItemsActOnTheActiveWindow()
    {
        ScriptedUi ui;
        frmTARV main;
        main.Form_Load({QString(), nullptr, {1, 0, 33}, false});
        tarv::test::RecordingPrinter printer;
        // The item has to cope with no active window, because a hidden item can still be
        // triggered.
        main.mFileSave->trigger();   // no window: nothing
        QVERIFY(ui.prompts.isEmpty());
        main.mFileNew_Click();
        // The second of two windows is the active one, so the checks below also show that the
        // items do not act on the first.
        frmGrow *grow = main.mFileNew_Click();
        const QString pen4 = Path(QStringLiteral("Pen 4.TRH"));
        // With a file name already in the state, saving writes there without a file dialog, and
        // the success message is the only prompt.
        grow->state.ScenarioFileName = pen4;
        QVERIFY(!main.mFileSave->isVisible());
        main.mFileSave->trigger();
        QVERIFY(tarv::IsScenarioFile(pen4));
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("File '") + pen4 + QStringLiteral("' has been saved successfully")});
        // Economics and environment as one document, ended once by the menu.
        QVERIFY(main.mReportPrint->menuAction()->isEnabled());
        QVERIFY(main.mIndividual->menuAction()->isEnabled());
        // Two reports are printed but only one document may result, so the first report must not
        // end the document. The menu ends it after the second.
        main.mnuReportPrintEconEnviron->trigger();
        QCOMPARE(printer.documents.size(), 1);
        QVERIFY(!printer.documentOpen);
        const QStringList lines = printer.documents[0].lines();
        const qsizetype economics = lines.indexOf(QStringLiteral("***** ECONOMICAL PARAMETERS *****"));
        QVERIFY(economics >= 0);
        QVERIFY(lines.indexOf(QStringLiteral("***** ENVIRONMENT *****")) > economics);
        // Printing brings the tab concerned to the front and leaves it there; the environment
        // report, printed last, leaves index 3.
        QCOMPARE(grow->state.SSTab1, 3);
        // The flag lives in the shell and outlasts this menu call. The single item below has to
        // end its own document, so the flag must be off again by then.
        QVERIFY(!tarv::Shell().BatchPrinting);
        QCOMPARE(printer.documents[0].name, grow->state.Caption + QStringLiteral(" - Economics & Environment"));
        // A single item prints its tab and ends its own document.
        main.mReportPrintEconomics->trigger();
        QCOMPARE(printer.documents.size(), 2);
        QCOMPARE(printer.documents[1].lines().first(), QStringLiteral("***** ECONOMICAL PARAMETERS *****"));
        QCOMPARE(printer.documents[1].name, grow->state.Caption + QStringLiteral(" - Economics"));
        // Individual management > Options: the options page has no printout of its own, a blank page.
        main.mReportPrintOptions->trigger();
        QCOMPARE(printer.documents.size(), 3);
        // A blank page is recorded as one empty line, which differs from a document with no lines.
        // Printing still switches the inner tab to index 1.
        QCOMPARE(printer.documents[2].lines(), QStringList{QString()});
        QCOMPARE(grow->state.SSTab3, 1);
    }

    void openTextFileHandsThePathOverAsOneArgument()
    {
        ScriptedUi ui;
        frmTARV main;
        // Spaces and a semicolon would split this name if it went through a shell command line.
        // The path must arrive unchanged as a single entry.
        const QString odd = Path(QStringLiteral("notes; rm -rf x.txt"));
        WriteFile(odd, "x");
        ui.files.enqueue(odd);
        main.mnuOpenTextFile_Click();
        QCOMPARE(ui.opened, QStringList{odd});
        // This file was never created, so nothing more is opened and the count stays at 1.
        ui.files.enqueue(Path(QStringLiteral("nothing.txt")));
        main.mnuOpenTextFile_Click();
        QCOMPARE(ui.opened.size(), 1);
    }

    // When the desktop has no program for a text file or the web site, a message says so by name.
    void openingsWithoutAProgramSaySo()
    {
        const QString notes = Path(QStringLiteral("notes.txt"));
        // Each case pairs the target that should be passed on with the action that starts it, so
        // one loop can check both kinds of opening and their messages.
        const struct { const char *name; QString target; std::function<void(frmTARV &, ScriptedUi &)> open; } cases[] = {
            {"text file", notes, [&](frmTARV &main, ScriptedUi &ui) {
                 ui.files.enqueue(notes);
                 main.mnuOpenTextFile->trigger();
             }},
            {"web site", frmTARV::openers().webSite, [](frmTARV &main, ScriptedUi &) { main.mnuweb->trigger(); }},
        };
        for (const auto &c : cases) {
            ScriptedUi ui;
            // The target is still recorded when opening fails, so the test can check both what was
            // tried and the name in the message.
            ui.openWithSucceeds = false;
            frmTARV main;
            c.open(main, ui);
            QVERIFY2(ui.opened == QStringList{c.target}, c.name);
            QVERIFY2(ui.messages() == QStringList{QStringLiteral("No program could open '") + c.target + QStringLiteral("'.")},
                     c.name);
            QCOMPARE(ui.prompts.last().title, QStringLiteral("Tarvane"));
            QVERIFY(main.ScenarioWindows().isEmpty());
        }
    }

    // Picture buttons that are not usable yet show a greyed picture; Pen and Owner are told apart.
    void disabledPictureButtonsAreGreyed()
    {
        ScriptedUi ui;
        frmTARV main;
        frmGrow *grow = main.mFileNew_Click();
        // Returns the grey value of the darkest pixel, from 0 for black to 255 for white. Pixels
        // with an alpha of 128 or less are left out, since a transparent background often has
        // black as its colour and would always win. A fully transparent picture gives 255.
        auto darkest = [](const QImage &picture) {
            const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
            int least = 255;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 128)
                        least = std::min(least, qGray(image.pixel(x, y)));
            return least;
        };
        // Diet, Feed, Period, Calculate and Results of the database tab.
        for (const char *name : {"Command6", "Command15", "Command8", "Command5", "Command10"}) {
            auto *button = grow->findChild<QToolButton *>(QString::fromLatin1(name));
            QVERIFY2(button && !button->isEnabled(), name);
            const QSize size = button->iconSize();
            const int normal = darkest(button->icon().pixmap(size, QIcon::Normal).toImage());
            const int disabled = darkest(button->icon().pixmap(size, QIcon::Disabled).toImage());
            // Both conditions are needed. A picture whose darkest pixel is 200 in either state
            // passes the limit of 150 but is not greyed; one going from 0 to 100 is lighter but
            // still too dark.
            QVERIFY2(disabled >= 150 && disabled > normal, name);
        }
        auto picture = [grow](const char *name) {
            return grow->findChild<QToolButton *>(QString::fromLatin1(name))->icon().pixmap(32).toImage();
        };
        // QImage compares the pixel contents, so two buttons that load the same picture from
        // separate icons count as equal and fail.
        QVERIFY(picture("Command4") != picture("Command9"));
        QVERIFY(picture("Command4") != picture("Command3"));
    }

    void menuTreeCaptionsAndShortcuts()
    {
        frmTARV main;
        const struct { QAction *action; const char *caption; const char *keys; } items[] = {
            {main.mFileNew, "&New", "Ctrl+N"},        {main.mFileOpen, "&Open", "Ctrl+O"},
            {main.mnurecreatemdb, "&Recreate MDB", "Ctrl+R"}, {main.mFileSave, "&Save", "Ctrl+S"},
            {main.mFileLoad, "&Load", "Ctrl+L"},      {main.mFilePrint, "&Print", "Ctrl+P"},
            {main.mFileQuit, "&Quit", "Ctrl+Q"},      {main.mnuClearRecent, "Clear recent", ""},
            {main.mnuReportPrintEconEnviron, "E&conomics && Environment", ""},
            {main.mnuInterpol, "Interpolation and &Regression", ""}, {main.mnuHelpAbout, "&About TARV", ""},
            {main.mWindowArrangeCascade, "&Cascade", ""}, {main.mnuCheckUpdate, "Check for update", ""},
        };
        for (const auto &i : items) {
            // text() includes the ampersands that mark the shortcut letters, so a changed letter
            // fails here as well as a changed word.
            QCOMPARE(i.action->text(), QString::fromLatin1(i.caption));
            // An empty string gives an empty key sequence, so the rows with "" check that the item
            // has no shortcut.
            QCOMPARE(i.action->shortcut(), QKeySequence(QString::fromLatin1(i.keys)));
        }
        QVERIFY(main.ShowBackCalc->isCheckable());
        // The entries whose windows are there are enabled; those still to come are not.
        for (QAction *ready : {main.mnuCheckUpdate, main.mnuHelpAbout, main.mnuUSDA, main.mnuNotes,
                               main.ShowImplStratMenu, main.mnuweb, main.mFileNew, main.mnuOpenTextFile,
                               main.MEAndNEConv, main.mnuInterpol, main.mFilePrintSetup, main.mnurecreatemdb,
                               main.mnuCompactDatabase, main.mReportPrintResults, main.mReportPrintOptions})
            QVERIFY2(ready->isEnabled(), qPrintable(ready->objectName()));
        // Printer setup shows the printer dialog.
        tarv::test::RecordingPrinter printer;
        // The queued answer is taken only when the setup dialog is requested, so an empty queue
        // afterwards proves that it was.
        printer.setupAnswers.enqueue(true);
        main.mFilePrintSetup->trigger();
        QVERIFY(printer.setupAnswers.isEmpty());
        main.mnuNotes->trigger();
        QWidget *notes = nullptr;
        // The notes window is not reachable through the main window here, so it is searched for by
        // title among the visible top-level windows. It is closed below so that it does not stay
        // open after the test.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QLatin1String("Notes editor"))
                notes = w;
        QVERIFY(notes);
        notes->close();
        QCOMPARE(main.mnuRecentFiles->title(), QStringLiteral("Recent files"));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(FrmTARVTest)
#include "tst_frmtarv.moc"
