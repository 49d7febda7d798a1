// The database as a file: Open, New and the typed path of the database tab, the main window's
// re-creation and compaction, compaction in place, and processes killed in the middle of them.

#include "support_Fixture.h"

#include "EventWait.h"
#include "LeftoverFiles.h"
#include "LockHolder.h"
#include "ScriptedUi.h"
#include "ShortLockWait.h"
#include "TestApplication.h"
#include "common/TARVModule.h"
#include "individual_db/DatabaseFiles.h"
#include "scenario/DatabaseTab.h"
#include "scenario/GrowState.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlTableModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <unistd.h>

using namespace tarv;
using namespace tarv::test;

namespace {

const char *const DatabaseButtons[] = {"SSTab3", "Command4", "Command9", "Command6", "Command15",
                                       "Command3", "Command8", "Command5", "Command10", "Command7"};

// Whether every database control is enabled (1), disabled (0), or they differ (-1).
int ControlsEnabled(GrowState &s)
{
    int enabled = s.Control(QStringLiteral("SSTab3")).enabled ? 1 : 0;
    for (const char *name : DatabaseButtons)
        if ((s.Control(QString::fromLatin1(name)).enabled ? 1 : 0) != enabled)
            return -1;
    return enabled;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qlonglong Animals(const QString &path)
{
    auto c = db::Connection::Open(path, nullptr, db::Connection::Access::ReadOnly);
    return c ? CountOf(*c, QStringLiteral("SELECT COUNT(*) FROM Animal")) : -1;
}

// Files that are no working database, each with the message Open gives it.
struct Refused {
    QString path;
    QString message;
};

QString Invalid(const QString &path, const char *why)
{
    return QStringLiteral("Invalid file or file not found.\n") + path + QStringLiteral(": ") + QLatin1String(why);
}

std::vector<Refused> RefusedFiles(const QTemporaryDir &dir)
{
    const QString defaultName = QStringLiteral("Default database cannot be openned");
    std::vector<Refused> files;
    const QString named = dir.filePath(QStringLiteral("MyDefault.mdb"));
    MakeFixtureDatabase(named);
    files.push_back({named, defaultName});
    const QString link = dir.filePath(QStringLiteral("Linked.mdb"));
    QFile::link(TemplatePath(), link);
    files.push_back({link, defaultName});
    const QString marked = dir.filePath(QStringLiteral("Marked.mdb"));
    QFile::copy(TemplatePath(), marked);
    QFile::setPermissions(marked, QFile::ReadOwner | QFile::WriteOwner);
    files.push_back({marked, Invalid(marked, "a copy of the template database")});
    const QString text = dir.filePath(QStringLiteral("Notes.txt"));
    WriteFile(text, "Pen 101, fed on Monday\n");
    files.push_back({text, Invalid(text, "not an SQLite file")});
    const QString whole = dir.filePath(QStringLiteral("Whole.MDB"));
    MakeFixtureDatabase(whole);
    const QString cut = dir.filePath(QStringLiteral("Cut.MDB"));
    const QByteArray bytes = ReadFile(whole);
    WriteFile(cut, bytes.left(bytes.size() / 2));
    files.push_back({cut, Invalid(cut, "the database is damaged")});
    const QString empty = dir.filePath(QStringLiteral("Empty.MDB"));
    WriteFile(empty, {});
    files.push_back({empty, Invalid(empty, "not an SQLite file")});
    // Every table there, one field renamed: refused now rather than at the first calculation.
    const QString renamed = dir.filePath(QStringLiteral("Renamed.MDB"));
    MakeFixtureDatabase(renamed);
    {
        auto c = db::Connection::Open(renamed);
        // The result views read ResultTemp, which the results step makes; renaming checks every view.
        EXPECT_TRUE(c->ExecuteStored(*c->FindStored(QStringLiteral("CreatePerformanceResultTemp"))));
        EXPECT_TRUE(c->Execute(QStringLiteral("ALTER TABLE Animal RENAME COLUMN iBW TO InitialBW")));
    }
    files.push_back({renamed, Invalid(renamed, "the table Animal has no field iBW")});
    // Another program's SQLite file.
    const QString foreign = dir.filePath(QStringLiteral("Foreign.MDB"));
    {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(foreign).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE Contacts (Name TEXT); INSERT INTO Contacts VALUES ('Ana')", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    files.push_back({foreign, Invalid(foreign, "the database has no table Pen")});
    return files;
}

} // namespace

TEST(DatabaseTab, OpenRefusesWhatIsNoWorkingDatabaseAndKeepsTheChoice)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString current = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(current);
    for (const Refused &r : RefusedFiles(dir)) {
        SCOPED_TRACE(r.path.toStdString());
        ScriptedUi ui;
        GrowState s = DesignState();
        s.InputCell(40).text = current;
        SetDatabaseControlsEnabled(s, true);
        const QByteArray before = ReadFile(r.path);
        ui.files.enqueue(r.path);
        OpenDatabase_Click(s);
        EXPECT_EQ(ui.messages(), QStringList{r.message}) << ui.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ui.prompts.last().icon, MsgIcon::Critical);
        EXPECT_EQ(s.InputCell(40).text, current);
        EXPECT_EQ(ControlsEnabled(s), 1);
        EXPECT_FALSE(s.CalculationPending);
        EXPECT_EQ(ReadFile(r.path), before);
    }
}

TEST(DatabaseTab, OpenChoosesAskingBeforeAnotherFileReplacesTheChoice)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString pens = dir.filePath(QStringLiteral("Pens.MDB"));
    const QString other = dir.filePath(QStringLiteral("Other.MDB"));
    MakeFixtureDatabase(pens);
    MakeFixtureDatabase(other);
    ScriptedUi ui;
    GrowState s = DesignState();
    ui.files.enqueue(pens);
    OpenDatabase_Click(s);
    EXPECT_TRUE(ui.messages().isEmpty());
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(ui.prompts[0].title, QStringLiteral("Open Individual Management Database"));
    EXPECT_EQ(ui.prompts[0].text, DocumentsFolder() + QStringLiteral("/DELV/TARV Files"));
    EXPECT_EQ(ui.prompts[0].selectedFilter, 1);
    EXPECT_EQ(s.InputCell(40).text, pens);
    EXPECT_EQ(ControlsEnabled(s), 1);
    EXPECT_TRUE(s.CalculationPending);
    EXPECT_EQ(s.Adodc1.recordSource, QStringLiteral("ResultPerformance_Individual"));
    EXPECT_EQ(s.Adodc1.databasePath, pens);

    // Another file: the question, answered No, then Yes; in Portuguese for a Portuguese user.
    s.CalculationPending = false;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    ui.files.enqueue(other);
    ui.answers.enqueue(MsgResult::No);
    OpenDatabase_Click(s);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Confirma substituir o banco de dados de alocação?"));
    EXPECT_EQ(ui.prompts.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(s.InputCell(40).text, pens);
    EXPECT_FALSE(s.CalculationPending);
    ui.files.enqueue(other);
    ui.answers.enqueue(MsgResult::Yes);
    OpenDatabase_Click(s);
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Would you like to replace the allocation database?"));
    EXPECT_EQ(s.InputCell(40).text, other);
    EXPECT_TRUE(s.CalculationPending);

    // The same file again asks nothing; while a scenario loads nothing becomes pending.
    const qsizetype asked = ui.messages().size();
    s.CalculationPending = false;
    s.IsLoading = true;
    ui.files.enqueue(other);
    OpenDatabase_Click(s);
    EXPECT_EQ(ui.messages().size(), asked);
    EXPECT_FALSE(s.CalculationPending);
    s.IsLoading = false;

    // Cancelled: nothing changes while the file is there; once it is gone the choice goes too.
    OpenDatabase_Click(s);
    EXPECT_EQ(s.InputCell(40).text, other);
    QFile::remove(other);
    OpenDatabase_Click(s);
    EXPECT_TRUE(s.InputCell(40).text.isEmpty());
    EXPECT_EQ(ControlsEnabled(s), 0);
}

TEST(DatabaseTab, NewMakesAWorkingDatabaseFromTheTemplate)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(existing);
    ScriptedUi ui;
    GrowState s = DesignState();
    s.InputCell(40).text = existing;
    SetDatabaseControlsEnabled(s, true);

    // Cancelled: no database any more, no file made.
    NewDatabase_Click(s);
    EXPECT_EQ(ui.prompts.last().title, QStringLiteral("Create Individual Management Database"));
    EXPECT_TRUE(s.InputCell(40).text.isEmpty());
    EXPECT_EQ(ControlsEnabled(s), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Pens.MDB")});

    // The template, by its name, a link or its mark, is never made again.
    const QString link = dir.filePath(QStringLiteral("Linked.mdb"));
    QFile::link(TemplatePath(), link);
    const QString marked = dir.filePath(QStringLiteral("Marked.mdb"));
    QFile::copy(TemplatePath(), marked);
    QFile::setPermissions(marked, QFile::ReadOwner | QFile::WriteOwner);
    for (const QString &refused : {dir.filePath(QStringLiteral("MyDefault.mdb")), link, marked}) {
        ui.prompts.clear();
        ui.files.enqueue(refused);
        NewDatabase_Click(s);
        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Default database cannot be re-created")}) << refused.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("MyDefault.mdb"))));
    EXPECT_TRUE(IsTemplateFile(marked));

    // A new name: a copy of the template without its mark.
    const QString fresh = dir.filePath(QStringLiteral("Fresh.MDB"));
    ui.prompts.clear();
    ui.files.enqueue(fresh);
    NewDatabase_Click(s);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Database was created successfully")});
    EXPECT_TRUE(IsWorkingDatabase(fresh));
    EXPECT_EQ(s.InputCell(40).text, fresh);
    EXPECT_EQ(ControlsEnabled(s), 1);
    EXPECT_TRUE(s.CalculationPending);

    // Over an existing database: the question defaults to No; No leaves it, Yes replaces it whole.
    ui.prompts.clear();
    ui.files.enqueue(existing);
    ui.answers.enqueue(MsgResult::No);
    NewDatabase_Click(s);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Do you want to overwrite the file '") + existing + QStringLiteral("' ?")});
    EXPECT_EQ(ui.prompts.last().defaultButton, 2);
    EXPECT_EQ(Animals(existing), 8);
    EXPECT_EQ(s.InputCell(40).text, fresh);
    ui.files.enqueue(existing);
    ui.answers.enqueue(MsgResult::Yes);
    NewDatabase_Click(s);
    EXPECT_EQ(Animals(existing), 0);
    EXPECT_TRUE(IsWorkingDatabase(existing));
    EXPECT_EQ(s.InputCell(40).text, existing);
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.sort();
    EXPECT_EQ(files, (QStringList{"Fresh.MDB", "Linked.mdb", "Marked.mdb", "Pens.MDB"}));

    // Without the template nothing is made.
    const QByteArray programFolder = qgetenv("TARV_PROGRAM_FOLDER");
    QTemporaryDir empty;
    qputenv("TARV_PROGRAM_FOLDER", empty.path().toLocal8Bit());
    ui.prompts.clear();
    ui.files.enqueue(dir.filePath(QStringLiteral("Never.MDB")));
    NewDatabase_Click(s);
    qputenv("TARV_PROGRAM_FOLDER", programFolder);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("The DEFAULT.MDB file was not found in '") + empty.path() +
                                         QStringLiteral("'. The database creation will be aborted.")});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Never.MDB"))));
}

TEST(DatabaseTab, TypedPathIsCheckedWhenTheBoxLosesTheFocus)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString pens = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(pens);
    ScriptedUi ui;
    GrowState s = DesignState();

    DatabasePath_LostFocus(s);
    EXPECT_EQ(ControlsEnabled(s), 0);
    s.InputCell(40).text = pens;
    DatabasePath_LostFocus(s);
    EXPECT_EQ(ControlsEnabled(s), 1);
    EXPECT_FALSE(s.CalculationPending);

    // A file that moved into the user files folder is found there and named in the box.
    const QString moved = UserFilesFolder() + QStringLiteral("Moved Pens.MDB");
    MakeFixtureDatabase(moved);
    const QString typed = QStringLiteral("/nowhere/Moved Pens.MDB");
    s.InputCell(40).text = typed;
    DatabasePath_LostFocus(s);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("The TARV model could not find the file '") + typed +
                                         QStringLiteral("'.\n\nThe most similar one was found at ") + moved});
    EXPECT_EQ(s.InputCell(40).text, moved);
    EXPECT_EQ(ControlsEnabled(s), 1);
    QFile::remove(moved);

    // A text file is no database: said outside scenario loading, silent while loading.
    const QString text = dir.filePath(QStringLiteral("Notes.txt"));
    WriteFile(text, "notes");
    for (bool loading : {false, true}) {
        ui.prompts.clear();
        s.IsLoading = loading;
        s.InputCell(40).text = text;
        SetDatabaseControlsEnabled(s, true);
        DatabasePath_LostFocus(s);
        EXPECT_EQ(ControlsEnabled(s), 0);
        EXPECT_EQ(ui.messages(), loading ? QStringList{} : QStringList{Invalid(text, "not an SQLite file")});
    }
    s.IsLoading = false;
    // Missing and nowhere to be found: the box keeps what was typed.
    ui.prompts.clear();
    s.InputCell(40).text = dir.filePath(QStringLiteral("Lost.MDB"));
    SetDatabaseControlsEnabled(s, true);
    DatabasePath_LostFocus(s);
    EXPECT_EQ(ControlsEnabled(s), 0);
    EXPECT_EQ(s.InputCell(40).text, dir.filePath(QStringLiteral("Lost.MDB")));
    EXPECT_TRUE(ui.prompts.isEmpty());
    // Opening never makes a file.
    db::Error e;
    EXPECT_FALSE(db::Connection::Open(dir.filePath(QStringLiteral("Lost.MDB")), &e));
    EXPECT_FALSE(e.description.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Lost.MDB"))));
}

TEST(DatabaseFiles, MainMenuRecreatesAndCompactsChosenFiles)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString pens = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(pens);
    ScriptedUi ui;
    ui.files.enqueue(pens);
    ui.answers.enqueue(MsgResult::Yes);
    RecreateDatabaseFile();
    ASSERT_EQ(ui.messages().size(), 2);
    EXPECT_EQ(ui.messages()[0], QStringLiteral("All data will be lost!\r\nDo you want to overwrite the file '") + pens +
                                    QStringLiteral("' ?"));
    EXPECT_EQ(ui.prompts[1].icon, MsgIcon::Critical);
    EXPECT_EQ(ui.prompts[1].defaultButton, 2);
    EXPECT_EQ(ui.messages()[1], QStringLiteral("Database was re-created successfully"));
    EXPECT_EQ(Animals(pens), 0);
    EXPECT_TRUE(IsWorkingDatabase(pens));

    ui.prompts.clear();
    ui.files.enqueue(dir.filePath(QStringLiteral("old default.MDB.bak")));
    RecreateDatabaseFile();
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Default database cannot be re-created")});

    // Compaction of a chosen file; a name of no file does nothing.
    ui.prompts.clear();
    ui.files.enqueue(dir.filePath(QStringLiteral("NoSuch.MDB")));
    CompactChosenDatabaseFile();
    EXPECT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(ui.prompts[0].title, QStringLiteral("Compact & Repair Database File"));
    ui.files.enqueue(pens);
    CompactChosenDatabaseFile();
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Database compacted successfully")});
}

TEST(DatabaseFiles, CompactionKeepsPathAndRecordsAndShrinksTheFile)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString pens = dir.filePath(QStringLiteral("Pens.MDB"));
    {
        auto c = NewDatabase(pens);
        FillFixture(*c);
        ASSERT_TRUE(c->Execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
            "INSERT INTO Period (AnimalRecord, PerDate, PerBW) SELECT 1, '2024-06-01', i FROM n; "
            "DELETE FROM Period WHERE PerBW > 10 AND PeriodRecord > 5")));
    }
    // A file of the work file's name that was there before is never taken for it.
    const QString foreign = dir.filePath(QStringLiteral("CompactedDB.MDB"));
    WriteFile(foreign, "someone else's");
    const qint64 before = QFileInfo(pens).size();
    const Snapshot rows = [&] { auto c = db::Connection::Open(pens); return TakeSnapshot(*c); }();
    ScriptedUi ui;
    EXPECT_TRUE(CompactDatabaseFile(pens, true, false));
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Database compacted successfully")});
    EXPECT_LT(QFileInfo(pens).size(), before);
    auto c = db::Connection::Open(pens);
    EXPECT_TRUE(Changes(rows, TakeSnapshot(*c)).empty());
    EXPECT_EQ(ReadFile(foreign), QByteArray("someone else's"));
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{"CompactedDB.MDB", "Pens.MDB"}));
}

TEST(DatabaseFiles, CompactionFailuresLeaveTheDatabaseAsItWas)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString pens = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(pens);
    ScriptedUi ui;
    // Nothing to compact.
    EXPECT_TRUE(CompactDatabaseFile(QString(), true, false));
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Database not found")});
    EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Critical);
    ui.prompts.clear();
    EXPECT_TRUE(CompactDatabaseFile(dir.filePath(QStringLiteral("None.MDB")), false, false));
    EXPECT_TRUE(ui.prompts.isEmpty());

    // Another connection's transaction holds the file longer than the wait: the compaction gives up
    // with the program's words and leaves the file as it was.
    const QByteArray before = ReadFile(pens);
    {
        ShortLockWait wait(200);
        auto writer = db::Connection::Open(pens);
        ASSERT_TRUE(writer->Begin());
        ASSERT_TRUE(writer->Execute(QStringLiteral("UPDATE Animal SET AnimalID = 'held' WHERE AnimalRecord = 1")));
        EXPECT_FALSE(CompactDatabaseFile(pens, false, false));
        EXPECT_TRUE(ui.prompts.isEmpty());
        ui.answers.enqueue(MsgResult::Abort);
        EXPECT_FALSE(CompactDatabaseFile(pens, true, false));
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_EQ(ui.messages()[0], QStringLiteral("There was an error in the compactation\r\n   Code:  5\r\n   Description: ") +
                                        db::BusyMessage() + QStringLiteral("\r\n   Source: SQLite"));
        EXPECT_EQ(ui.prompts[0].buttons, MsgButtons::AbortRetryIgnore);
        ui.prompts.clear();
        ui.answers.enqueue(MsgResult::Retry);
        ui.answers.enqueue(MsgResult::Ignore);
        EXPECT_TRUE(CompactDatabaseFile(pens, true, false));
        EXPECT_EQ(ui.messages().size(), 2);   // the error twice, no success
        writer->Rollback();
    }
    EXPECT_EQ(ReadFile(pens), before);

    // A table editor with unsaved edits keeps its connection: the file is compacted where it is, and
    // the edits saved afterwards are in the compacted file.
    auto editor = db::Connection::Open(pens);
    auto model = std::make_unique<QSqlTableModel>(nullptr, editor->Database());
    model->setTable(QStringLiteral("Animal"));
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    ASSERT_TRUE(model->select());
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("renamed")));
    int released = 0;
    editor->SetHolder([&] { return model->isDirty(); },
                      [&] {
                          ++released;
                          model.reset();
                          editor.reset();
                      });
    ui.prompts.clear();
    EXPECT_TRUE(CompactDatabaseFile(pens, true, false));
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Database compacted successfully")});
    EXPECT_EQ(released, 0);
    ASSERT_TRUE(model->submitAll()) << model->lastError().text().toStdString();
    model.reset();
    editor.reset();
    auto c = db::Connection::Open(pens);
    EXPECT_EQ(FieldOf(*c, "Animal", 1, "AnimalID").toString(), QStringLiteral("renamed"));
    EXPECT_EQ(db::IntegrityCheck(*c), QStringLiteral("ok"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Pens.MDB")});
}

// Runs in a helper process of the next test: one file operation that kills its own process at a step.
TEST(KillHelper, DiesAtStep)
{
    const QByteArray operation = qgetenv("TARV_KILL_OPERATION");
    if (operation.isEmpty())
        GTEST_SKIP() << "runs only as a helper process";
    EnsureCoreApplication();
    const QString path = qEnvironmentVariable("TARV_KILL_PATH");
    const QByteArray step = qgetenv("TARV_KILL_STEP");
    const StepHook hook = [&](const char *name) {
        if (step == name)
            ::kill(::getpid(), SIGKILL);
    };
    if (operation == "compact") {
        CompactDatabaseFile(path, false, true, hook);
    } else if (operation == "write") {
        // A long change: the engine writes changed pages into the file before the change is committed,
        // its journal beside the file holding the pages as they were. The process dies before the end.
        auto c = db::Connection::Open(path);
        c->Execute(QStringLiteral("PRAGMA cache_size = 4"));
        c->Begin();
        c->Execute(QStringLiteral("UPDATE Animal SET iBW = iBW + 1000, AnimalID = 'changed'; DELETE FROM Feed; "
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                  "INSERT INTO Period (AnimalRecord, PerDate, PerBW) SELECT 1, '2024-06-01', i FROM n"));
        hook("write");
    } else {
        CreateDatabaseFromTemplate(path, nullptr, hook);
    }
    _exit(3);   // the step never came
}

namespace {

// Runs one file operation in a helper process that kills itself at the step; whether it died there.
bool KilledAt(const char *operation, const char *step, const QString &path)
{
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARV_KILL_OPERATION"), QString::fromLatin1(operation));
    env.insert(QStringLiteral("TARV_KILL_STEP"), QString::fromLatin1(step));
    env.insert(QStringLiteral("TARV_KILL_PATH"), path);
    helper.setProcessEnvironment(env);
    helper.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KillHelper.DiesAtStep")});
    return helper.waitForFinished(tarv::test::EventWaitMs) && helper.exitStatus() == QProcess::CrashExit;
}

} // namespace

TEST(DatabaseFiles, ADatabaseLeftByAKilledChangeOpensAsBeforeTheChange)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString pens = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(pens);
    const Snapshot before = [&] { auto c = db::Connection::Open(pens); return TakeSnapshot(*c); }();
    const QByteArray bytes = ReadFile(pens);
    const QString journal = pens + QStringLiteral("-journal");

    // Both ways in: Open, and the path typed into the box.
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "path box" : "Open");
        ASSERT_TRUE(KilledAt("write", "write", pens));
        // The change was cut off halfway: pages of it are in the file, the old ones in the journal.
        ASSERT_GT(QFileInfo(journal).size(), 0);
        ASSERT_NE(ReadFile(pens), bytes);
        ScriptedUi ui;
        GrowState s = DesignState();
        if (typed) {
            s.InputCell(40).text = pens;
            DatabasePath_LostFocus(s);
        } else {
            ui.files.enqueue(pens);
            OpenDatabase_Click(s);
        }
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(s.InputCell(40).text, pens);
        EXPECT_EQ(ControlsEnabled(s), 1);
        EXPECT_FALSE(QFileInfo::exists(journal));
        auto c = db::Connection::Open(pens, nullptr, db::Connection::Access::ReadOnly);
        EXPECT_TRUE(Changes(before, TakeSnapshot(*c)).empty());
        EXPECT_EQ(db::IntegrityCheck(*c), QStringLiteral("ok"));
    }
}

TEST(DatabaseFiles, CompactionLeavesAloneWhatIsNoWorkingDatabase)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("Empty.MDB"));
    WriteFile(empty, {});
    const QString foreign = dir.filePath(QStringLiteral("Foreign.MDB"));
    {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(foreign).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE Contacts (Name TEXT); INSERT INTO Contacts VALUES ('Ana'); "
                         "DELETE FROM Contacts; INSERT INTO Contacts VALUES ('Bela')", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const struct { QString path; const char *why; } files[] = {
        {empty, "not an SQLite file"},
        {foreign, "the database has no table Pen"},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.path.toStdString());
        const QByteArray before = ReadFile(f.path);
        ScriptedUi ui;
        ui.answers.enqueue(MsgResult::Retry);
        ui.answers.enqueue(MsgResult::Abort);
        EXPECT_FALSE(CompactDatabaseFile(f.path, true, false));
        const QString box = QStringLiteral("There was an error in the compactation\r\n   Code:  26\r\n   Description: ") +
                            f.path + QStringLiteral(": ") + QLatin1String(f.why) + QStringLiteral("\r\n   Source: TARV");
        EXPECT_EQ(ui.messages(), (QStringList{box, box}));
        ui.answers.enqueue(MsgResult::Ignore);
        EXPECT_TRUE(CompactDatabaseFile(f.path, true, false));
        EXPECT_FALSE(CompactDatabaseFile(f.path, false, false));
        // The main window's item says the same.
        ui.prompts.clear();
        ui.files.enqueue(f.path);
        ui.answers.enqueue(MsgResult::Abort);
        CompactChosenDatabaseFile();
        EXPECT_EQ(ui.messages(), QStringList{box});
        EXPECT_EQ(ReadFile(f.path), before);
    }
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{"Empty.MDB", "Foreign.MDB"}));
}

TEST(DatabaseFiles, CompactionRemovesWhatKilledCompactionsOfEarlierVersionsLeft)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString pens = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(pens);
    // What a compaction into a copy beside the database left when it was killed: the copy, and the
    // journal of a copy cut off in its middle.
    const QString work = QStringLiteral("CompactedDB.Pens.MDB");
    ASSERT_TRUE(QFile::copy(pens, dir.filePath(work)));
    WriteFile(dir.filePath(work + QStringLiteral("-journal")), QByteArray(4096, 'j'));
    // Files that only look alike stay: another database's work file, the old fixed name, the user's own.
    MakeFixtureDatabase(dir.filePath(QStringLiteral("Other.MDB")));
    ASSERT_TRUE(QFile::copy(pens, dir.filePath(QStringLiteral("CompactedDB.Other.MDB"))));
    WriteFile(dir.filePath(QStringLiteral("CompactedDB.MDB")), "someone else's");
    WriteFile(dir.filePath(QStringLiteral("Pens.MDB.bak")), "a copy of mine");
    QStringList others = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    others.removeAll(work);
    others.removeAll(work + QStringLiteral("-journal"));

    ScriptedUi ui;
    EXPECT_TRUE(CompactDatabaseFile(pens, true, false));
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Database compacted successfully")});
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    others.sort();
    EXPECT_EQ(left, others);
    EXPECT_EQ(Animals(pens), 8);
    EXPECT_EQ(Animals(dir.filePath(QStringLiteral("Other.MDB"))), 8);
}

TEST(DatabaseFiles, AProcessKilledAtAnyStepLeavesTheDatabaseWhole)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const struct { const char *operation; std::vector<const char *> steps; } operations[] = {
        {"compact", {"examine", "compact", "check", "done"}},
        {"new", {"copy", "unmark", "sync", "replace", "done"}},
    };
    for (const auto &op : operations) {
        for (const char *step : op.steps) {
            SCOPED_TRACE(std::string(op.operation) + " " + step);
            const QString path = dir.filePath(QStringLiteral("%1-%2.MDB").arg(QLatin1String(op.operation), QLatin1String(step)));
            MakeFixtureDatabase(path);
            EXPECT_TRUE(KilledAt(op.operation, step, path));
            EXPECT_TRUE(IsWorkingDatabase(path));
            const bool replacedByNew = QLatin1String(op.operation) == QLatin1String("new") && QLatin1String(step) == QLatin1String("done");
            EXPECT_EQ(Animals(path), replacedByNew ? 0 : 8);
        }
    }
}

// A New killed while it wrote leaves its hidden work file (and the engine's journal of it); the next
// Open or New of that database takes them away, unless a New of another program holds the work file's
// lock: that one is still writing it.
TEST(DatabaseFiles, WhatAKilledNewLeftGoesWithTheNextOpenOrNewButNotAWorkFileInUse)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(path);
    auto hidden = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\."))); };
    const QString left = QStringLiteral(".Pens.MDB.new");
    LockHolder other;
    ASSERT_TRUE(other.Hold(dir.filePath(QStringLiteral(".Pens.MDB1.new"))));

    for (const char *next : {"open", "new"}) {
        SCOPED_TRACE(next);
        ASSERT_TRUE(KilledAt("new", "sync", path));
        QFile journal(dir.filePath(left + QStringLiteral("-journal")));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.close();
        ASSERT_EQ(hidden(), (QStringList{QStringLiteral(".Pens.MDB.new"), QStringLiteral(".Pens.MDB.new-journal"),
                                         QStringLiteral(".Pens.MDB1.new")}));
        if (QLatin1String(next) == QLatin1String("open")) {
            EXPECT_EQ(ExamineDatabase(path), DatabaseVerdict::Working);
        } else {
            // This New's own work file is locked while it is written.
            bool heldWhileWritten = false;
            ASSERT_TRUE(CreateDatabaseFromTemplate(path, nullptr, [&](const char *step) {
                if (QLatin1String(step) == QLatin1String("sync"))
                    heldWhileWritten = !rt::RemoveLeftover(QFile::encodeName(dir.filePath(left)).toStdString()) &&
                                       QFile::exists(dir.filePath(left));
            }));
            EXPECT_TRUE(heldWhileWritten);
            EXPECT_TRUE(IsWorkingDatabase(path));
        }
        EXPECT_EQ(hidden(), QStringList{QStringLiteral(".Pens.MDB1.new")});
    }
    other.Kill();
    EXPECT_EQ(ExamineDatabase(path), DatabaseVerdict::Working);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Pens.MDB")});
}

namespace {

QString Integrity(const QString &path)
{
    auto c = db::Connection::Open(path, nullptr, db::Connection::Access::ReadOnly);
    return c ? db::IntegrityCheck(*c) : QStringLiteral("cannot be opened");
}

} // namespace

TEST(DatabaseFiles, CompactionFindsAnIndexThatMissesARowBeforeAnythingChangesAndSaysItIsTheFiles)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    // A working database whose unique index on the field descriptions misses one row: the quick check
    // passes it, the whole integrity check does not.
    const QString damaged = QStringLiteral(TARV_TEST_DATA_DIR "/individual_db/MissingIndexEntry.MDB");
    const QString fault = QStringLiteral("row 42 missing from index sqlite_autoindex_FieldDescription_1");
    const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
    auto copy = [&] {
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(damaged, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    };
    copy();
    ASSERT_EQ(Integrity(path), fault);
    const QByteArray bytes = ReadFile(path);

    // Open takes it (its check is the quick one) and leaves it as it is.
    {
        ScriptedUi ui;
        GrowState s = DesignState();
        ui.files.enqueue(path);
        OpenDatabase_Click(s);
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ReadFile(path), bytes);
    }

    // Compaction finds the fault before anything changes (its copy would carry the index over as it is)
    // and rebuilds the indexes, saying that the fault was the file's.
    const struct {
        bool quiet;
        QStringList messages;
    } cases[] = {
        {false, {QStringLiteral("Database compacted successfully\r\nThe file's indexes did not match its records (") + fault +
                 QStringLiteral("); they were rebuilt.")}},
        {true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quiet ? "quiet" : "with messages");
        copy();
        std::vector<std::string> steps;
        const StepHook hook = [&](const char *step) { steps.emplace_back(step); };
        ScriptedUi ui;
        EXPECT_TRUE(CompactDatabaseFile(path, true, c.quiet, hook));
        EXPECT_EQ(ui.messages(), c.messages);
        EXPECT_EQ(steps, (std::vector<std::string>{"examine", "compact", "check", "done"}));
        EXPECT_EQ(Integrity(path), QStringLiteral("ok"));
        EXPECT_TRUE(IsWorkingDatabase(path));
    }
}
