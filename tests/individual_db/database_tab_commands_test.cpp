// "DB Summary", "DB Query" and "Results" of the database tab, on real database files.

#include "ScriptedUi.h"
#include "ShortLockWait.h"
#include "TestApplication.h"
#include "support_TabDatabase.h"

#include "RuntimeError.h"
#include "individual_db/DatabaseTabCommands.h"
#include "windows/DatabaseTableEditor.h"
#include "scenario/DatabaseTab.h"
#include "scenario/GrowController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;
using namespace tarv::test::tab;

namespace {

// Every test starts with its own directory, database and scripted answers. The controller is built
// on state and sees later changes to it, so state must be declared first, and tests can change
// cell 40 between clicks.
struct DatabaseTabCommandsTest : ::testing::Test {
    QTemporaryDir dir;
    QString path;
    ScriptedUi ui;
    GrowState state = DesignState();
    GrowController controller{state};

    void SetUp() override
    {
        // Qt loads its SQL drivers as plugins and needs an application object for them, so this
        // comes before the first database. A failed ASSERT in SetUp keeps the test body from
        // running.
        EnsureCoreApplication();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Herd.mdb"));
        MakeFixtureDatabase(path);
        // Cell 40 is where the commands take the database path from.
        state.InputCell(40).text = path;
    }

    // Hidden files are included and the names are sorted, so two lists are equal only if no file
    // was added or removed in between.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // The summary message as the user reads it.
    static QString Summary(const QString &file, const QStringList &counts)
    {
        // counts must hold six texts in this order. A number brings its own leading space, so 4
        // animals read "Animals:  4" with two spaces, while "n/a" follows a single one.
        return QStringLiteral("The following database contains:\n") + file + QStringLiteral("\n\nAnimals: ") + counts[0] +
               QStringLiteral("\nPeriods: ") + counts[1] + QStringLiteral("\nFeeds: ") + counts[2] +
               QStringLiteral("\nDiets: ") + counts[3] + QStringLiteral("\nOwners: ") + counts[4] +
               QStringLiteral("\nPens: ") + counts[5];
    }
};

// ----- DB Summary

TEST_F(DatabaseTabCommandsTest, SummaryCountsTheRecordsOfEveryTableInItsOwnLineOrder)
{
    controller.Command16_Click();
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(ui.prompts[0].text, Summary(path, {" 4", " 6", " 5", " 3", " 1", " 2"}));
    EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Information);

    const QString empty = dir.filePath(QStringLiteral("Empty.mdb"));
    // The tables can be read here but hold nothing: each line must say 0, which differs from the
    // "n/a" of a table that can't be read.
    MakeEmptyDatabase(empty);
    state.InputCell(40).text = empty;
    controller.Command16_Click();
    ASSERT_EQ(ui.prompts.size(), 2);
    EXPECT_EQ(ui.prompts[1].text, Summary(empty, {" 0", " 0", " 0", " 0", " 0", " 0"}));
}

TEST_F(DatabaseTabCommandsTest, SummarySaysNotAvailableForATableItCannotRead)
{
    // The connection is a temporary that ends with this statement, so the command finds the file
    // free.
    ASSERT_TRUE(Connect(path)->Execute(QStringLiteral("DROP TABLE Diet")));
    controller.Command16_Click();
    ASSERT_EQ(ui.prompts.size(), 1);
    // One unreadable table costs its own line only; the counts after it still appear.
    EXPECT_EQ(ui.prompts[0].text, Summary(path, {" 4", " 6", " 5", "n/a", " 1", " 2"}));

    // A file that is no database: no line can be counted.
    const QString text = dir.filePath(QStringLiteral("notes.mdb"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database, just a few words of text that fill more than a header would\n");
    // QFile buffers what is written; closing passes the text on to the file before the command
    // opens it.
    file.close();
    state.InputCell(40).text = text;
    controller.Command16_Click();
    ASSERT_EQ(ui.prompts.size(), 2);
    EXPECT_EQ(ui.prompts[1].text, Summary(text, {"n/a", "n/a", "n/a", "n/a", "n/a", "n/a"}));
}

TEST_F(DatabaseTabCommandsTest, SummaryWithoutADatabaseShowsNothing)
{
    for (const QString &box : {QString(), dir.filePath(QStringLiteral("missing.mdb"))}) {
        state.InputCell(40).text = box;
        controller.Command16_Click();
    }
    EXPECT_TRUE(ui.prompts.isEmpty());
    // SQLite can create an absent file when it opens it, so the directory is checked as well as
    // the silence.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.mdb"))));
}

// ----- DB Query

TEST_F(DatabaseTabCommandsTest, QueryAsksWithUpdateFilledInAndRunsTheStatementAsTyped)
{
    const QStringList before = Dump(path, QStringLiteral("Animal"));
    // A statement over several lines, as the box takes it.
    ui.inputs.enqueue(QStringLiteral("UPDATE Animal\nSET Age = 15\nWHERE Sex = 'Steer'"));
    controller.Command23_Click();
    ASSERT_EQ(ui.prompts.size(), 1);   // the input box only: nothing is shown on success
    EXPECT_EQ(ui.prompts[0].kind, QStringLiteral("input"));
    EXPECT_TRUE(ui.prompts[0].severalLines);
    EXPECT_EQ(ui.prompts[0].text, QStringLiteral("What is the DB Query?"));
    EXPECT_EQ(ui.prompts[0].title, QStringLiteral("DB Query"));
    EXPECT_EQ(ui.prompts[0].defaultText, QStringLiteral("UPDATE "));
    const QStringList after = Dump(path, QStringLiteral("Animal"));
    // The loop below pairs rows by index, which needs two dumps of the same length.
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        // Dump separates fields with a bar, so the match is on a whole field. A row must differ if
        // it is a steer's and stay equal if not, which shows that the WHERE on the third line was
        // applied.
        const bool steer = before[i].contains(QStringLiteral("|Steer|"));
        EXPECT_EQ(after[i] != before[i], steer) << before[i].toStdString();
    }
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM Animal WHERE Age = 15")).toInt(), 2);

    // Table statements on the user's own file run too.
    ui.inputs.enqueue(QStringLiteral("CREATE TABLE Notes (Line TEXT)"));
    controller.Command23_Click();
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Notes'")).toInt(), 1);
    // Two input boxes for two statements: the second one succeeded without a message too.
    EXPECT_EQ(ui.prompts.size(), 2);
}

TEST_F(DatabaseTabCommandsTest, QueryCancelledOrEmptyDoesNothing)
{
    state.InputCell(40).text.clear();   // not even the missing path is reported
    for (const char *typed : {"", "   "}) {
        ui.inputs.enqueue(QString::fromLatin1(typed));
        controller.Command23_Click();
    }
    controller.Command23_Click();   // cancelled: no answer queued
    // messages() leaves out input boxes, while prompts counts them: three boxes were shown and
    // nothing else.
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_EQ(ui.prompts.size(), 3);
}

TEST_F(DatabaseTabCommandsTest, QueryRefusesWhatOnlyReadsOrReachesBeyondTheDatabase)
{
    const QString attached = dir.filePath(QStringLiteral("other.db"));
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    // The entries cover different grounds for refusal: reading in plain form, behind a comment and
    // behind WITH; a second statement after a permitted one; another file attached or written; a
    // journal setting; a transaction left open; a function that loads a library.
    const QString statements[] = {
        QStringLiteral("SELECT * FROM Pen"),
        QStringLiteral("  -- the pens\n  select PenName from Pen"),
        QStringLiteral("WITH p AS (SELECT * FROM Pen) SELECT * FROM p"),
        QStringLiteral("UPDATE Animal SET Age=1; DROP TABLE Pen"),
        QStringLiteral("ATTACH '") + attached + QStringLiteral("' AS other"),
        QStringLiteral("VACUUM INTO '") + copy + QLatin1Char('\''),
        QStringLiteral("PRAGMA journal_mode = WAL"),
        QStringLiteral("BEGIN"),
        QStringLiteral("UPDATE Animal SET AnimalID = load_extension('libnothing.so')"),
    };
    const QStringList files = Files();
    const QStringList animals = Dump(path, QStringLiteral("Animal"));
    for (const QString &sql : statements) {
        ui.prompts.clear();
        ui.inputs.enqueue(sql);
        controller.Command23_Click();
        ASSERT_EQ(ui.messages().size(), 1) << sql.toStdString();
        // The input box is the first prompt and the report the last. The 23 expected in it is
        // SQLite's result code for a refused authorization.
        const Prompt &report = ui.prompts.last();
        EXPECT_TRUE(report.text.startsWith(QStringLiteral("Found an error !\n\nError # 23\n"))) << report.text.toStdString();
        EXPECT_EQ(report.title, QStringLiteral("DB Query"));
        EXPECT_EQ(report.icon, MsgIcon::Critical);
        // The three checks match the list: Pen for the DROP, Animal for the UPDATE in front of it,
        // which must not run either, and the files for ATTACH and VACUUM INTO.
        EXPECT_EQ(CountOf(path, QStringLiteral("Pen")), FixturePens) << sql.toStdString();
        EXPECT_EQ(Dump(path, QStringLiteral("Animal")), animals) << sql.toStdString();
        EXPECT_EQ(Files(), files) << sql.toStdString();
    }
}

TEST_F(DatabaseTabCommandsTest, AFailingStatementChangesNothingAndIsReportedWithTheEnginesNumber)
{
    const QStringList animals = Dump(path, QStringLiteral("Animal"));
    // The first rows would change before the third one fails.
    ui.inputs.enqueue(QStringLiteral("UPDATE Animal SET Age = 99, iBW = CASE WHEN AnimalRecord = 3 THEN 'heavy' ELSE iBW END"));
    controller.Command23_Click();
    // Records 1 and 2 would have got an Age of 99 before record 3 broke the check on iBW. The
    // whole statement is undone, so the dump equals the earlier one.
    EXPECT_EQ(Dump(path, QStringLiteral("Animal")), animals);
    ASSERT_EQ(ui.messages().size(), 1);
    // 19 is SQLite's code for a broken constraint; the 1 expected further down is its general
    // error code.
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Found an error !\n\nError # 19\nCHECK constraint failed")))
        << ui.messages()[0].toStdString();

    ui.prompts.clear();
    ui.inputs.enqueue(QStringLiteral("UPDATE Herd SET Age = 1"));
    controller.Command23_Click();
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Found an error !\n\nError # 1\nno such table: Herd")});
}

TEST_F(DatabaseTabCommandsTest, QueryOnAMissingFileReportsItAndCreatesNoFile)
{
    for (const QString &box : {dir.filePath(QStringLiteral("missing.mdb")), QString()}) {
        ui.prompts.clear();
        state.InputCell(40).text = box;
        // CREATE TABLE is allowed on an existing file, so the error must come from the path: 14 is
        // SQLite's code for a file it cannot open.
        ui.inputs.enqueue(QStringLiteral("CREATE TABLE Pen (x)"));
        controller.Command23_Click();
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Found an error !\n\nError # 14\n"))) << ui.messages()[0].toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.mdb"))));
}

// ----- Results

struct FailingStep {
    int failures = 0;   // the first calls that fail
    // Counts failed calls too, so a test can tell a retry from a single run.
    int calls = 0;
    void operator()(GrowState &)
    {
        // With failures = 2, calls 1 and 2 throw and call 3 passes; with 0 none throws.
        if (++calls <= failures)
            throw rt::RuntimeError(3021, "No current record.", "UpdateDataResult");
    }
};

TEST_F(DatabaseTabCommandsTest, ResultsAreRefusedWhileACalculationIsPending)
{
    state.CalculationPending = true;
    FailingStep step;
    int closed = 0;
    RefreshResults(state, std::ref(step), [&] { ++closed; });
    // The refusal comes before any work: neither the step nor the closing callback runs, and
    // Compact stays usable.
    EXPECT_EQ(step.calls, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(state.Control(QStringLiteral("Compact")).enabled);
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(ui.prompts[0].text, QStringLiteral("You should Calculate before refreshing the results. Request aborted!"));
    EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Critical);
}

TEST_F(DatabaseTabCommandsTest, ResultsOfferAbortRetryAndIgnoreAroundAFailingStep)
{
    // Each row gives the failing calls, the answers, the expected calls of the step and whether
    // Compact ends up disabled. In the last row call 1 throws, Retry leads to call 2, which throws
    // as well, and Ignore then ends it like a success. Only the rows that end in Abort leave
    // Compact enabled.
    const struct {
        int failures;
        std::vector<MsgResult> answers;
        int calls;
        bool compactDisabled;
    } cases[] = {
        {0, {}, 1, true},
        {1, {MsgResult::Abort}, 1, false},
        {2, {MsgResult::Retry, MsgResult::Abort}, 2, false},
        {1, {MsgResult::Retry}, 2, true},
        {3, {MsgResult::Ignore}, 1, true},
        {2, {MsgResult::Retry, MsgResult::Ignore}, 2, true},
    };
    for (const auto &c : cases) {
        ui.prompts.clear();
        ui.answers.clear();
        for (MsgResult a : c.answers)
            ui.answers.enqueue(a);
        // An earlier case may have left the button disabled, which would hide that Abort leaves it
        // enabled.
        state.Control(QStringLiteral("Compact")).enabled = true;
        FailingStep step{c.failures};
        int closed = 0;
        // std::ref keeps this very step in use. If a copy were called instead, the copy would do
        // the counting and step.calls would stay 0.
        RefreshResults(state, std::ref(step), [&] { ++closed; });
        EXPECT_EQ(step.calls, c.calls);
        EXPECT_EQ(!state.Control(QStringLiteral("Compact")).enabled, c.compactDisabled);
        // The closing callback runs once whatever the outcome, and not once for each try.
        EXPECT_EQ(closed, 1);
        // One prompt for each answer: every failed try asks once, and no answer is left over.
        EXPECT_EQ(ui.prompts.size(), qsizetype(c.answers.size()));
        for (const Prompt &p : ui.prompts) {
            EXPECT_EQ(p.text, QStringLiteral("There was an error in the calculation\r\n   Code:  3021\r\n"
                                             "   Description: No current record.\r\n   Source: UpdateDataResult"));
            EXPECT_EQ(p.buttons, MsgButtons::AbortRetryIgnore);
            EXPECT_EQ(p.icon, MsgIcon::None);
        }
    }
}

TEST_F(DatabaseTabCommandsTest, ResultsButtonRunsTheResultsStepAndDisablesCompaction)
{
    state.ModelSettings[15] = 0.4536;   // lb to kg: the fixture holds English records
    int closed = 0;
    controller.closeStatus = [&] { ++closed; };
    // Here the real results step runs on the fixture instead of a FailingStep, and it has to end
    // without a prompt.
    controller.Command10_Click();
    EXPECT_FALSE(state.Control(QStringLiteral("Compact")).enabled);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(ui.prompts.isEmpty()) << ui.messages().join(QStringLiteral("|")).toStdString();
}

// ----- a database that another connection holds

TEST_F(DatabaseTabCommandsTest, EveryCommandOnAHeldDatabaseSaysItIsInUseAndChangesNothing)
{
    const QString table = QStringLiteral("Animal");
    // Each command comes with the one message it must show. The functions take the test object as
    // a parameter to reach its scripted answers, state and path.
    const struct {
        const char *command;
        std::function<void(DatabaseTabCommandsTest &)> run;
        QString shown;   // the message as the user reads it
    } commands[] = {
        {"DB Summary", [](DatabaseTabCommandsTest &t) { t.controller.Command16_Click(); }, db::BusyMessage()},
        {"DB Query",
         [](DatabaseTabCommandsTest &t) {
             t.ui.inputs.enqueue(QStringLiteral("UPDATE Animal SET Age = 15"));
             t.controller.Command23_Click();
         },
         db::BusyMessage()},
        // Opening an editor saves nothing: it says that nothing was read.
        {"table editor", [](DatabaseTabCommandsTest &t) { EXPECT_FALSE(OpenTableEditor(t.path, EditorTable::Animal)); },
         RecordsNotReadBusyMessage()},
        {"Compute", [](DatabaseTabCommandsTest &t) { Command21_Click(t.state); }, db::BusyMessage()},
        {"Results",
         [](DatabaseTabCommandsTest &t) {
             // Results reports through a box with Abort, Retry and Ignore. Abort ends it after one
             // report, where Retry would run into the lock again.
             t.ui.answers.enqueue(MsgResult::Abort);
             // 5 is SQLite's code for a busy database. It reaches the user inside the general
             // error text, with the busy message as its description.
             RefreshResults(t.state, [&](GrowState &s) { UpdateDataResult(s, {}); }, {});
         },
         QStringLiteral("There was an error in the calculation\r\n   Code:  5\r\n   Description: ") + db::BusyMessage() +
             QStringLiteral("\r\n   Source: SQLite")},
    };
    // Taken before the lock: while the other connection holds the file, the table could not be
    // read.
    const QStringList before = Dump(path, table);
    // Another program writes: not even reading is possible meanwhile.
    auto holder = Connect(path);
    ASSERT_TRUE(holder->Execute(QStringLiteral("BEGIN EXCLUSIVE")));
    ShortLockWait wait(100);
    for (const auto &c : commands) {
        SCOPED_TRACE(c.command);
        ui.prompts.clear();
        c.run(*this);
        // DB Query shows an input box first; messages() leaves it out, so one message is expected
        // for every command.
        QStringList shown = ui.messages();
        EXPECT_EQ(shown, QStringList{c.shown});
        EXPECT_GT(wait.looks, 0);
    }
    // The lock has to go before the dump can read the table again.
    holder->Rollback();
    EXPECT_EQ(Dump(path, table), before);
}

} // namespace
