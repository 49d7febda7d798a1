// The model evaluation window's logic: its controls at the start, the program path kept per program,
// and "&Execute" from the database to the started program, with the messages it shows on the way.

#include "evaluation_fixture.h"

#include "ScriptedUi.h"
#include "SettingsStore.h"
#include "common/TARVModule.h"
#include "exchange/EvaluationPrograms.h"
#include "exchange/EvaluationWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test::evaluation;

namespace {

// Drives the evaluation controller with no real window: a test sets the plain state, calls the
// click handlers, and lets a scripted user interface record the prompts and answer them. Each test
// has its own temporary folder for settings, documents, database and programs, set up before the
// body runs because settings path and environment belong to the whole process. A press of Execute
// goes from settling the program path, through reading the database and writing the data file, to
// starting a stub program. The tests follow that path by the prompts, the stored settings, the
// file's first bytes and the lines the stub leaves behind.
class EvaluationWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        tarv::test::EnsureCoreApplication();
        ASSERT_TRUE(dir.isValid());
        // QSettings takes this path for objects made after the call, so it has to come before
        // anything reads or stores a setting.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
        SetDocumentsFolder(dir.filePath(QStringLiteral("documents")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        savedPath_ = qgetenv("PATH");
        // The search path is this one folder, so a program installed on the machine can't be found
        // by accident. A test that puts nothing in the folder gets the case where the search
        // fails.
        qputenv("PATH", Bin().toLocal8Bit());
        // The started stub inherits the environment of the test process; this variable tells it
        // where to write, as its arguments are what is under test.
        qputenv("TARV_EVALUATION_STUB_OUT", StubOut().toLocal8Bit());
        // Notes the button's state at each change, in order. One press must give exactly {false,
        // true}: off while the work runs, on again at its end, also after a cancel. Loading adds
        // no entry, since the tests that compare the list open a database first.
        controller.changed = [this] { executeStates.push_back(state.ExecuteEnabled); };
    }
    void TearDown() override
    {
        // The environment outlives the fixture, so the search path is put back before the next
        // test of the process runs.
        qputenv("PATH", savedPath_);
        SetDocumentsFolder({});
        // The settings of the other tests of this program are where the test run puts them.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")));
    }

    QString Bin() const { return dir.filePath(QStringLiteral("bin")); }
    QString StubOut() const { return dir.filePath(QStringLiteral("stub-run.txt")); }
    // Plain joining is enough because the folder's name ends in a slash, which the Execute test
    // checks.
    QString Data(const QString &name) const { return UserFilesFolder() + name; }
    // Reads the setting under the same names the controller uses, so a test sees what a press of
    // Execute really stored. Each program has a section of its own.
    static QString Stored(EvaluationProgram program)
    {
        return GetSetting(EvaluationSettingsApp(), EvaluationSettingsSection(program), EvaluationSettingsValue());
    }
    static void Store(EvaluationProgram program, const QString &path)
    {
        SaveSetting(EvaluationSettingsApp(), EvaluationSettingsSection(program), EvaluationSettingsValue(), path);
    }
    // The window opened on a database of the periods.
    void Open(const std::vector<PeriodValues> &periods)
    {
        // The name is the same at each call, so a test that opens a second database removes the
        // first file beforehand.
        const QString database = dir.filePath(QStringLiteral("Herd.MDB"));
        MakeEvaluationDatabase(database, periods);
        EvaluationOpening opening;
        opening.databasePath = database;
        opening.shrinkFactor = 0.96;
        controller.Load(opening);
    }

    QTemporaryDir dir;
    tarv::test::ScriptedUi ui;
    // Must stand before the controller, which takes it in its initializer: members are built in
    // the order of declaration. The controller works on this very object, so a value a test writes
    // here counts at the next press.
    EvaluateState state;
    EvaluateController controller{state};
    std::vector<bool> executeStates;

private:
    QByteArray savedPath_;
};

TEST_F(EvaluationWindow, ControlsStartAsDesignedAndOnlyFcAndFeOfferThePredictedAdgBox)
{
    EvaluationOpening opening;
    opening.databasePath = QStringLiteral("/data/Herd.MDB");
    opening.shrinkFactor = 0.95;
    opening.observedAdgIsShrunk = true;
    opening.poundsToKilograms = 0.45;
    controller.Load(opening);
    EXPECT_EQ(state.Label3, opening.databasePath);
    EXPECT_EQ(state.Option1, 0);
    EXPECT_EQ(state.Option2, 0);
    // Indexed by EvaluateCheck: the first three boxes start clear, the other four ticked. The box
    // for saving files is among the ticked ones, which is why a second press in the Execute test
    // takes a new file number.
    EXPECT_EQ(state.Check1, (std::array<int, EvaluateCheck::Count>{0, 0, 0, 1, 1, 1, 1}));
    EXPECT_FALSE(state.AlwaysUsePredictedAdgEnabled);
    EXPECT_TRUE(state.ExecuteEnabled);
    EXPECT_EQ(state.shrinkFactor, 0.95);
    EXPECT_TRUE(state.observedAdgIsShrunk);
    EXPECT_EQ(state.poundsToKilograms, 0.45);

    // The order makes the flag flip at each of the first four clicks (on, off, on, off); the last
    // click checks that it stays off between two variables without the box.
    const std::pair<int, bool> variables[] = {{3, true}, {2, false}, {4, true}, {0, false}, {1, false}};
    for (const auto &[index, enabled] : variables) {
        controller.Option1_Click(index);
        EXPECT_EQ(state.Option1, index);
        EXPECT_EQ(state.AlwaysUsePredictedAdgEnabled, enabled) << index;
        // Disabling the box must not untick it: the tick is still there when a variable that
        // offers the box is chosen again.
        EXPECT_EQ(state.Check1[EvaluateCheck::AlwaysUsePredictedAdg], 1) << index;
    }

    // Pressing "Evaluation" again while the window is open changes only the database and the factors.
    controller.Option1_Click(4);
    // The three choices all differ from their starting values, so a Reopen that reset any of them
    // would show.
    controller.Option2_Click(1);
    controller.Check1_Click(EvaluateCheck::ShowPlots, 1);
    opening.databasePath = QStringLiteral("/data/Other.MDB");
    opening.observedAdgIsShrunk = false;
    controller.Reopen(opening);
    EXPECT_EQ(state.Label3, opening.databasePath);
    EXPECT_FALSE(state.observedAdgIsShrunk);
    EXPECT_EQ(state.Option1, 4);
    EXPECT_EQ(state.Option2, 1);
    EXPECT_EQ(state.Check1[EvaluateCheck::ShowPlots], 1);
    // A new load starts over.
    controller.Load(opening);
    EXPECT_EQ(state.Option2, 0);
    EXPECT_EQ(state.Check1[EvaluateCheck::ShowPlots], 0);

    bool restored = false;
    // Unload has to call this hook before it returns, as the flag is read right after it.
    controller.restoreMainWindow = [&] { restored = true; };
    controller.Unload();
    EXPECT_TRUE(restored);
}

TEST_F(EvaluationWindow, EachProgramKeepsItsOwnPathAndAStoredPathMustNameAProgram)
{
    const QString perclar = dir.filePath(QStringLiteral("tools/Perclar"));
    const QString qor = dir.filePath(QStringLiteral("tools/QOR"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("tools")));
    InstallStubProgram(perclar);
    InstallStubProgram(qor);
    // Both programs lie outside the folder on the search path, so the paths returned below can
    // only come from the settings.
    Store(EvaluationProgram::Perclar, perclar);
    Store(EvaluationProgram::Qor, qor);
    // An opening without a database will do, since settling the program path doesn't touch the
    // data.
    controller.Load({});

    EXPECT_EQ(controller.SettleProgramPath(), perclar);
    // Choosing the other format takes the other program's path and clears nothing.
    controller.Option2_Click(1);
    EXPECT_EQ(controller.SettleProgramPath(), qor);
    controller.Option2_Click(0);
    EXPECT_EQ(Stored(EvaluationProgram::Perclar), perclar);
    EXPECT_EQ(Stored(EvaluationProgram::Qor), qor);
    EXPECT_TRUE(ui.prompts.isEmpty());

    // A stored path that names no program, or a file that may not be run, gives way to the program on the
    // search path, which is stored.
    InstallStubProgram(dir.filePath(QStringLiteral("bin/perclar")));
    const QString notAProgram = dir.filePath(QStringLiteral("tools/notes.txt"));
    WriteBytes(notAProgram, "text");
    const QString marker = dir.filePath(QStringLiteral("y"));
    // Four stored values that are no runnable program: a path with nothing at its end, a text
    // file, an empty path, and a text with shell syntax in it.
    for (const QString &stale : {dir.filePath(QStringLiteral("tools/moved")), notAProgram, QString(),
                                 QStringLiteral("x; touch ") + marker}) {
        // Stored afresh in each round, because the round before has replaced the value with the
        // path it found.
        Store(EvaluationProgram::Perclar, stale);
        EXPECT_EQ(controller.SettleProgramPath(), dir.filePath(QStringLiteral("bin/perclar"))) << stale.toStdString();
        EXPECT_EQ(Stored(EvaluationProgram::Perclar), dir.filePath(QStringLiteral("bin/perclar")));
    }
    // The rounds above replaced Perclar's path four times; the path of the other program must have
    // come through untouched.
    EXPECT_EQ(Stored(EvaluationProgram::Qor), qor);
    EXPECT_TRUE(ui.prompts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(EvaluationWindow, WithoutAProgramTheUserIsAskedAndACancelChangesNothing)
{
    Open(TenPeriodsSevenUsable());
    // With a path stored beforehand, "left as it was" can be told from "never written".
    Store(EvaluationProgram::Perclar, dir.filePath(QStringLiteral("gone/perclar")));

    controller.Command1_Click();
    // No file is queued, so the dialog counts as cancelled: one message, one dialog, and the end.
    ASSERT_EQ(ui.prompts.size(), 2);
    EXPECT_EQ(ui.prompts[0].kind, QStringLiteral("message"));
    EXPECT_EQ(ui.prompts[0].text,
              QStringLiteral("Could not find the program Model Evaluation. Please, select the folder in which it is installed"));
    EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Critical);
    EXPECT_EQ(ui.prompts[0].title, QStringLiteral("Tarvane"));
    EXPECT_EQ(ui.prompts[1].kind, QStringLiteral("open"));
    EXPECT_EQ(ui.prompts[1].title, QStringLiteral("Model Evaluation Program"));
    EXPECT_EQ(ui.prompts[1].text, QStringLiteral("/opt"));
    EXPECT_EQ(ui.prompts[1].filter, QStringLiteral("All Files (*)"));
    EXPECT_EQ(Stored(EvaluationProgram::Perclar), dir.filePath(QStringLiteral("gone/perclar")));
    // The program is settled before the data file is written, so a cancel here leaves no file
    // behind.
    EXPECT_FALSE(QFileInfo::exists(Data(QStringLiteral("TARV0000.DAT"))));
    EXPECT_TRUE(state.ExecuteEnabled);
    EXPECT_EQ(executeStates, (std::vector<bool>{false, true}));

    // A chosen file that may not be run (a text file, a script without the right to run, a folder) is not
    // kept: the message and the dialog come again, until a cancel.
    const QString notAProgram = dir.filePath(QStringLiteral("notes.txt"));
    WriteBytes(notAProgram, "text");
    const QString readOnlyScript = dir.filePath(QStringLiteral("script"));
    WriteBytes(readOnlyScript, "#!/bin/sh\n");
    // The permissions given replace the old ones, so the script can be read but not run, although
    // its content alone would make it a program.
    ASSERT_TRUE(QFile::setPermissions(readOnlyScript, QFile::ReadOwner));
    ui.prompts.clear();
    // Three refused files and then an empty queue, which is a cancel: four rounds of message and
    // dialog, so eight prompts.
    for (const QString &refused : {notAProgram, readOnlyScript, dir.filePath(QStringLiteral("bin"))})
        ui.files.enqueue(refused);
    controller.Command1_Click();
    QStringList kinds;
    for (const auto &prompt : ui.prompts)
        kinds << prompt.kind;
    EXPECT_EQ(kinds, QStringList({"message", "open", "message", "open", "message", "open", "message", "open"}));
    EXPECT_EQ(ui.messages(), QStringList(4, ui.prompts[0].text));
    EXPECT_EQ(ui.prompts[0].text,
              QStringLiteral("Could not find the program Model Evaluation. Please, select the folder in which it is installed"));
    EXPECT_EQ(Stored(EvaluationProgram::Perclar), dir.filePath(QStringLiteral("gone/perclar")));
    EXPECT_FALSE(QFileInfo::exists(Data(QStringLiteral("TARV0000.DAT"))));

    // A chosen program, after a refused file, is kept and started.
    const QString chosen = dir.filePath(QStringLiteral("chosen perclar"));
    // The name holds a blank, so the path has to be stored and started as one piece.
    InstallStubProgram(chosen);
    ui.prompts.clear();
    ui.files.enqueue(notAProgram);
    ui.files.enqueue(chosen);
    controller.Command1_Click();
    EXPECT_EQ(ui.messages().size(), 3);   // twice asked, then the number of data points
    EXPECT_EQ(Stored(EvaluationProgram::Perclar), chosen);
    // Five lines: the working folder and the four arguments. The program runs on its own after the
    // press has ended, hence the wait.
    EXPECT_EQ(WaitForStubRun(StubOut()).size(), 5);
}

TEST_F(EvaluationWindow, ExecuteWritesTheFileAndStartsTheProgramOnIt)
{
    InstallStubProgram(dir.filePath(QStringLiteral("bin/perclar")));
    Open(TenPeriodsSevenUsable());
    controller.Option1_Click(int(EvaluationVariable::Adg));

    controller.Command1_Click();
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(ui.prompts[0].text, QStringLiteral("Model Evaluation software will evaluate  7 data points"));
    EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Information);
    const QString file = Data(QStringLiteral("TARV0000.DAT"));
    // The first line takes 8 characters with its line end and the count of usable rows 3, so 11 in
    // all. Ten periods went in and seven could be used.
    EXPECT_EQ(FileBytes(file).substr(0, 11), "1,0,35\r\n7\r\n");
    const QStringList run = WaitForStubRun(StubOut());
    const QString folder = UserFilesFolder();
    // The stub's first line comes from getcwd, which gives no slash at the end, so absolutePath()
    // drops it; the /L argument keeps it. The single quotes belong to the arguments: the stub gets
    // them as characters.
    EXPECT_EQ(run, (QStringList{QDir(folder).absolutePath(), QStringLiteral("/F'") + file + QStringLiteral("'"),
                                QStringLiteral("/L'") + folder + QStringLiteral("'"), QStringLiteral("/S"),
                                QStringLiteral("/O")}));
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    // A program found on the search path is stored without asking, just like one chosen in the
    // dialog.
    EXPECT_EQ(Stored(EvaluationProgram::Perclar), dir.filePath(QStringLiteral("bin/perclar")));
    EXPECT_EQ(executeStates, (std::vector<bool>{false, true}));

    // "Save files?" ticked: the next file takes the next number.
    QFile::remove(StubOut());
    // The record of the first run is removed first, or the wait could take it for the record of
    // this one.
    controller.Command1_Click();
    EXPECT_EQ(WaitForStubRun(StubOut()).value(1), QStringLiteral("/F'") + Data(QStringLiteral("TARV0001.DAT")) + QStringLiteral("'"));
}

TEST_F(EvaluationWindow, TooFewRecordsOrRowsStartNothing)
{
    InstallStubProgram(dir.filePath(QStringLiteral("bin/perclar")));
    const QString notEnough = QStringLiteral("Not enough data points to perform model evaluation");
    auto periods = TenPeriodsSevenUsable();

    // Three records are too few already by their number, so the press ends before a data file is
    // written. The second half has four records, which pass that first check and fail on the
    // usable ones.
    periods.resize(3);
    Open(periods);
    controller.Command1_Click();
    EXPECT_EQ(ui.messages(), QStringList{notEnough});
    EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(QFileInfo::exists(Data(QStringLiteral("TARV0000.DAT"))));

    // Four records, three of them usable: the file stays, nothing starts.
    QFile::remove(dir.filePath(QStringLiteral("Herd.MDB")));
    // Filled anew, because growing the shortened list back to four would add a default record and
    // not the fourth period.
    periods = TenPeriodsSevenUsable();
    periods.resize(4);
    Open(periods);
    ui.prompts.clear();
    controller.Command1_Click();
    EXPECT_EQ(ui.messages(), QStringList{notEnough});
    EXPECT_EQ(FileBytes(Data(QStringLiteral("TARV0000.DAT"))).substr(0, 11), "1,0,35\r\n3\r\n");
    EXPECT_FALSE(QFileInfo::exists(StubOut()));
    EXPECT_TRUE(state.ExecuteEnabled);
}

TEST_F(EvaluationWindow, FailuresAreShownInTheProgramsWordsAndStartNothing)
{
    InstallStubProgram(dir.filePath(QStringLiteral("bin/perclar")));
    Open(TenPeriodsSevenUsable());

    // A database that cannot be opened.
    const QString database = state.Label3;
    // Execute reads the database path from the label's text, so changing the state is enough to
    // send it to a missing file.
    state.Label3 = dir.filePath(QStringLiteral("missing.MDB"));
    controller.Command1_Click();
    ASSERT_EQ(ui.messages().size(), 1);
    // Only the beginning is compared, as the reason after the colon comes from below the program.
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("The database '") + state.Label3 +
                                            QStringLiteral("' could not be opened: ")))
        << ui.messages()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(Data(QStringLiteral("TARV0000.DAT"))));

    // A data file that cannot be written: the old one stays.
    state.Label3 = database;
    // With the box clear the file number is used again, so the press meets the write-protected
    // file; ticked, it would move on to TARV0001.DAT.
    controller.Check1_Click(EvaluateCheck::SaveFiles, 0);
    const QString file = Data(QStringLiteral("TARV0000.DAT"));
    WriteBytes(file, "earlier");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
    ui.prompts.clear();
    controller.Command1_Click();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("The data file '") + file + QStringLiteral("' could not be written: ")))
        << ui.messages()[0].toStdString();
    EXPECT_EQ(FileBytes(file), "earlier");

    // A program that cannot be started: said so, the data file kept.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    const QString broken = dir.filePath(QStringLiteral("bin/perclar"));
    // The file exists and may be run, so it passes as the stored program; starting it fails
    // because the interpreter in its first line doesn't exist.
    WriteBytes(broken, "#!/no/such/interpreter\n");
    ui.prompts.clear();
    controller.Command1_Click();
    // The number of data points is announced before the start is tried, so the failure comes as
    // the second message.
    ASSERT_EQ(ui.messages().size(), 2);
    EXPECT_EQ(ui.messages()[0], QStringLiteral("Model Evaluation software will evaluate  7 data points"));
    EXPECT_TRUE(ui.messages()[1].startsWith(QStringLiteral("The program '") + broken + QStringLiteral("' could not be started: ")))
        << ui.messages()[1].toStdString();
    EXPECT_TRUE(ui.messages()[1].endsWith(QStringLiteral("The data file '") + file + QStringLiteral("' was kept.")));
    // The content is the new one, no longer "earlier": the file was written before the start
    // failed and is left for the user.
    EXPECT_EQ(FileBytes(file).substr(0, 8), "1,0,35\r\n");
    EXPECT_FALSE(QFileInfo::exists(StubOut()));
}

} // namespace
