// Two programs on one database file: the test and a second process of the program's own code
// (shared_database_child) work on the same file at once. Whatever the timing, both end whole or one of
// them gives up with the busy message and changes nothing; compaction never takes the file from under
// the other; an export shows one state of the file.

#include "support_Fixture.h"

#include "EventWait.h"
#include "PenDatabaseGenerator.h"
#include "ScriptedUi.h"
#include "SharedRunWindow.h"
#include "ShortLockWait.h"
#include "TestApplication.h"

#include "exchange/ExchangeSource.h"
#include "exchange/ExportCommand.h"
#include "group_projection/GrowthModel.h"
#include "individual_db/DatabaseFiles.h"
#include "individual_run/IndividualRun.h"
#include "scenario/DatabaseTab.h"
#include "scenario/DatabaseTabInputs.h"
#include "scenario/GrowController.h"
#include "scenario/GrowState.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace tarv;
using namespace tarv::test;

namespace {

// The second program: one command on the file, its report read line by line.
class Child {
public:
    Child(const QString &operation, const QString &path, const QString &text = {}, int lockWaitMs = -1)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (lockWaitMs >= 0)
            env.insert(QStringLiteral("TARV_LOCK_WAIT_MS"), QString::number(lockWaitMs));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(SHARED_DATABASE_CHILD), {operation, path, text});
        EXPECT_TRUE(process_.waitForStarted(tarv::test::EventWaitMs));
    }
    ~Child()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(tarv::test::EventWaitMs);
        }
    }

    // Reads until the child says the line; false when it ends first or says nothing for EventWaitMs.
    bool WaitFor(const QString &line)
    {
        while (!lines_.contains(line)) {
            if (!process_.waitForReadyRead(tarv::test::EventWaitMs))
                return ReadLines().contains(line);
            ReadLines();
        }
        return true;
    }
    void Go()
    {
        process_.write("go\n");
        process_.waitForBytesWritten(tarv::test::EventWaitMs);
    }
    // Waits for the end; true when the child ended normally.
    bool Finish()
    {
        const bool ended = process_.waitForFinished(tarv::test::EventWaitMs);
        ReadLines();
        return ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    QStringList Messages() const
    {
        QStringList messages;
        for (const QString &line : lines_)
            if (line.startsWith(QLatin1String("message: ")))
                messages << line.mid(9);
        return messages;
    }
    QString Ending() const
    {
        for (const QString &line : lines_)
            if (line.startsWith(QLatin1String("ending: ")))
                return line.mid(8);
        return {};
    }
    QString Report() const { return lines_.join(QLatin1Char('\n')); }

private:
    const QStringList &ReadLines()
    {
        buffer_ += process_.readAllStandardOutput();
        int end;
        while ((end = buffer_.indexOf('\n')) >= 0) {
            lines_ << QString::fromUtf8(buffer_.left(end));
            buffer_.remove(0, end + 1);
        }
        return lines_;
    }

    QProcess process_;
    QByteArray buffer_;
    QStringList lines_;
};

// A fixture database with room to compact: rows written and deleted again.
void MakeLooseDatabase(const QString &path)
{
    auto c = NewDatabase(path);
    FillFixture(*c);
    ASSERT_TRUE(c->Execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
        "INSERT INTO Period (AnimalRecord, PerDate, PerBW) SELECT 1, '2024-06-01', i FROM n; "
        "DELETE FROM Period WHERE PerBW > 10 AND PeriodRecord > 5")));
}

QString Owners(const QString &path)
{
    auto c = db::Connection::Open(path, nullptr, db::Connection::Access::ReadOnly);
    const auto rows = c ? c->Select(QStringLiteral("SELECT group_concat(OwnerName, ',') FROM "
                                                   "(SELECT OwnerName FROM Owner ORDER BY OwnerRecord)"))
                        : std::nullopt;
    return rows && !rows->Empty() ? rows->At(0).Value(0).toString() : QString();
}

QString Integrity(const QString &path)
{
    auto c = db::Connection::Open(path, nullptr, db::Connection::Access::ReadOnly);
    return c ? db::IntegrityCheck(*c) : QStringLiteral("cannot be opened");
}

// A lock wait that lets the other program go on at its first look, then waits for it as long as for any
// awaited event.
class ReleaseAtFirstWait {
public:
    explicit ReleaseAtFirstWait(std::function<void()> release)
    {
        wait_.waiting = [this, release = std::move(release)](int) {
            if (!released) {
                released = true;
                release();
            }
        };
    }
    bool released = false;

private:
    ShortLockWait wait_{tarv::test::EventWaitMs};
};

TEST(SharedDatabase, CompactionUnderAnotherProgramsOpenTableEditorLosesNothing)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeLooseDatabase(path);
    const qint64 before = QFileInfo(path).size();

    // The other program's table editor is open on the file (its records read) and saves afterwards.
    Child editor(QStringLiteral("editor"), path, QStringLiteral("saved after compaction"));
    ASSERT_TRUE(editor.WaitFor(QStringLiteral("ready"))) << editor.Report().toStdString();
    ScriptedUi ui;
    EXPECT_TRUE(CompactDatabaseFile(path, true, false));
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Database compacted successfully")});
    EXPECT_LT(QFileInfo(path).size(), before);
    editor.Go();
    ASSERT_TRUE(editor.Finish());
    EXPECT_EQ(editor.Ending(), QStringLiteral("saved")) << editor.Report().toStdString();
    EXPECT_TRUE(editor.Messages().isEmpty()) << editor.Report().toStdString();

    // The save is in the compacted file, under its path.
    auto c = db::Connection::Open(path);
    EXPECT_EQ(FieldOf(*c, QStringLiteral("Animal"), MetricSteer, QStringLiteral("AnimalID")).toString(),
              QStringLiteral("saved after compaction"));
    EXPECT_EQ(db::IntegrityCheck(*c), QStringLiteral("ok"));
    EXPECT_EQ(CountOf(*c, QStringLiteral("SELECT COUNT(*) FROM Animal")), 8);
}

TEST(SharedDatabase, CompactionDuringAnotherProgramsWriteWaitsForItOrRefusesAndSaysSo)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeLooseDatabase(path);
    const QString owners = Owners(path);

    // The other program's write holds the file longer than the wait: the compaction refuses in the
    // program's words, and the other program's commit is not lost.
    {
        Child writer(QStringLiteral("hold"), path, QStringLiteral("INSERT INTO Owner (OwnerName) VALUES ('first')"));
        ASSERT_TRUE(writer.WaitFor(QStringLiteral("ready"))) << writer.Report().toStdString();
        ShortLockWait wait(300);
        ScriptedUi ui;
        ui.answers.enqueue(MsgResult::Abort);
        const QByteArray bytes = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        EXPECT_FALSE(CompactDatabaseFile(path, true, false));
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(ui.messages()[0].contains(db::BusyMessage())) << ui.messages()[0].toStdString();
        EXPECT_EQ([&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }(), bytes);
        writer.Go();
        ASSERT_TRUE(writer.Finish());
        EXPECT_EQ(writer.Ending(), QStringLiteral("committed")) << writer.Report().toStdString();
        EXPECT_EQ(Owners(path), owners + QStringLiteral(",first"));
    }

    // The other program commits while the compaction waits: the compaction goes on after it and keeps it.
    {
        const qint64 before = QFileInfo(path).size();
        Child writer(QStringLiteral("hold"), path, QStringLiteral("INSERT INTO Owner (OwnerName) VALUES ('second')"), tarv::test::EventWaitMs);
        ASSERT_TRUE(writer.WaitFor(QStringLiteral("ready"))) << writer.Report().toStdString();
        ReleaseAtFirstWait wait([&] { writer.Go(); });
        ScriptedUi ui;
        EXPECT_TRUE(CompactDatabaseFile(path, true, false));
        EXPECT_TRUE(wait.released);
        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Database compacted successfully")});
        ASSERT_TRUE(writer.Finish());
        EXPECT_EQ(writer.Ending(), QStringLiteral("committed")) << writer.Report().toStdString();
        EXPECT_EQ(Owners(path), owners + QStringLiteral(",first,second"));
        EXPECT_LT(QFileInfo(path).size(), before);
        EXPECT_EQ(Integrity(path), QStringLiteral("ok"));
    }
}

// A small generated pen database whose animals have no adjusted final weight yet.
QString MakePens(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
    PenDatabaseShape shape;
    shape.pens = 3;
    shape.animalsPerPen = 8;
    QString error;
    EXPECT_TRUE(GeneratePenDatabase(path, shape, nullptr, &error)) << error.toStdString();
    auto c = db::Connection::Open(path);
    EXPECT_TRUE(c && c->Execute(QStringLiteral("UPDATE Animal SET cAFSBW = NULL")));
    return path;
}

qlonglong Count(const QString &path, const char *sql)
{
    auto c = db::Connection::Open(path, nullptr, db::Connection::Access::ReadOnly);
    return c ? CountOf(*c, QString::fromLatin1(sql)) : -1;
}

// The endings a command may have when another program holds the file: whole, or given up with a busy
// message (alone, or as the description in an error box that offers Retry): nothing saved, or for
// "Calculate" only its AFSBW computation, or all but its results step.
void ExpectWholeOrBusy(const Child &child, const QString &whole)
{
    const QStringList messages = child.Messages();
    const bool busy = !messages.isEmpty() && std::all_of(messages.begin(), messages.end(), [](const QString &m) {
        for (const QString &said : {db::BusyMessage(), AfsbwOnlySavedBusyMessage(), ResultsStepNotSavedBusyMessage()}) {
            if (m == said || m.contains(QStringLiteral("Description: ") + said + QLatin1Char('|')))
                return true;
        }
        return false;
    });
    EXPECT_TRUE((child.Ending() == whole && messages.isEmpty()) || busy) << child.Report().toStdString();
}

bool SaidResultsStepNotSaved(const Child &child)
{
    const QStringList messages = child.Messages();
    return std::any_of(messages.begin(), messages.end(),
                       [](const QString &m) { return m.contains(ResultsStepNotSavedBusyMessage()); });
}

TEST(SharedDatabase, CalculateOnALockedDatabaseEndsBeforeAnythingIsDone)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = MakePens(dir);
    Child writer(QStringLiteral("hold"), path, QStringLiteral("UPDATE Pen SET PenID = PenID"));
    ASSERT_TRUE(writer.WaitFor(QStringLiteral("ready"))) << writer.Report().toStdString();
    Child run(QStringLiteral("calculate"), path, {}, 300);
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.Ending(), QStringLiteral("preparation failed"));
    EXPECT_EQ(run.Messages(), QStringList{db::BusyMessage()});
    writer.Go();
    ASSERT_TRUE(writer.Finish());
    // Not even the AFSBW step ran.
    EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Animal WHERE cAFSBW IS NOT NULL"), 0);
    EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Projection"), 0);
}

TEST(SharedDatabase, TwoProgramsAtOnceEndWholeOrWithTheBusyMessage)
{
    EnsureCoreApplication();
    const struct {
        const char *first, *second;
        const char *firstWhole, *secondWhole;
        int lockWaitMs;   // -1: the program's default wait
    } pairs[] = {
        {"calculate", "calculate", "finished", "finished", -1},
        {"calculate", "calculate", "finished", "finished", 100},
        {"calculate", "results", "finished", "done", -1},
        {"calculate", "results", "finished", "done", 100},
        {"results", "editor", "done", "saved", -1},
        {"results", "editor", "done", "saved", 100},
    };
    for (const auto &p : pairs) {
        SCOPED_TRACE(std::string(p.first) + " + " + p.second + " wait " + std::to_string(p.lockWaitMs));
        QTemporaryDir dir;
        const QString path = MakePens(dir);
        // Results need a run before them.
        if (QLatin1String(p.first) == QLatin1String("results")) {
            Child run(QStringLiteral("calculate"), path);
            ASSERT_TRUE(run.Finish());
            ASSERT_EQ(run.Ending(), QStringLiteral("finished")) << run.Report().toStdString();
        }
        Child first(QString::fromLatin1(p.first), path, QStringLiteral("edited"), p.lockWaitMs);
        Child second(QString::fromLatin1(p.second), path, QStringLiteral("edited"), p.lockWaitMs);
        if (QLatin1String(p.second) == QLatin1String("editor")) {
            ASSERT_TRUE(second.WaitFor(QStringLiteral("ready")) || second.Messages() == QStringList{db::BusyMessage()})
                << second.Report().toStdString();
            second.Go();
        }
        ASSERT_TRUE(first.Finish());
        ASSERT_TRUE(second.Finish());
        ExpectWholeOrBusy(first, QString::fromLatin1(p.firstWhole));
        ExpectWholeOrBusy(second, QString::fromLatin1(p.secondWhole));
        EXPECT_EQ(Integrity(path), QStringLiteral("ok"));
        // A run that finished left one record for every animal; a run that gave up left none.
        const qlonglong records = Count(path, "SELECT COUNT(*) FROM Projection");
        EXPECT_TRUE(records == 0 || records == 24) << records;
        // So did a run whose results step gave up after its commit.
        if (first.Ending() == QLatin1String("finished") || second.Ending() == QLatin1String("finished") ||
            SaidResultsStepNotSaved(first) || SaidResultsStepNotSaved(second) ||
            QLatin1String(p.first) == QLatin1String("results")) {
            EXPECT_EQ(records, 24);
        }
        if (second.Ending() == QLatin1String("saved")) {
            EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Animal WHERE AnimalID = 'edited'"), 1);
        }
    }
}

// Lets the other program try to commit at the first record of the export, and waits until it does.
class CommitDuringExport final : public exchange::ExchangeProgress {
public:
    explicit CommitDuringExport(Child &writer) : writer_(writer) {}
    void Show() override {}
    void SetValue(double) override {}
    void SetText(const QString &) override {}
    void SetTextVisible(bool) override {}
    void Unload() override {}
    void ProcessEvents() override
    {
        if (released)
            return;
        released = true;
        writer_.Go();
        EXPECT_TRUE(writer_.WaitFor(QStringLiteral("committing")));
    }
    bool released = false;

private:
    Child &writer_;
};

TEST(SharedDatabase, AnExportDuringAnotherProgramsWriteShowsOneState)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(path);
    {
        // Its results step has made the results' work table.
        auto c = db::Connection::Open(path);
        const auto make = c->FindStored(QStringLiteral("CreatePerformanceResultTemp"));
        ASSERT_TRUE(make && c->ExecuteStored(*make));
    }
    // The other program changes the first table the export writes and a later one.
    Child writer(QStringLiteral("hold"), path,
                 QStringLiteral("UPDATE Animal SET AnimalID = 'changed'; UPDATE Owner SET OwnerName = 'changed'"), tarv::test::EventWaitMs);
    ASSERT_TRUE(writer.WaitFor(QStringLiteral("ready"))) << writer.Report().toStdString();
    exchange::ExchangeOptions options;
    options.databasePath = path;
    options.workbook = false;
    const QString target = dir.filePath(QStringLiteral("export.txt"));
    CommitDuringExport progress(writer);
    {
        auto c = db::Connection::Open(path);
        ASSERT_TRUE(c);
        const exchange::ExportCounts counts = exchange::WriteExchangeText(*c, options, target, progress);
        EXPECT_EQ(counts[exchange::ExchangeTable::Animal], 8);
    }
    EXPECT_TRUE(progress.released);
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(writer.Ending(), QStringLiteral("committed")) << writer.Report().toStdString();
    // The file shows the database as it was before the other program's commit, whole.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("changed"));
    EXPECT_EQ(Owners(path).split(QLatin1Char(',')).count(QStringLiteral("changed")), Count(path, "SELECT COUNT(*) FROM Owner"));
}

TEST(SharedDatabase, AnExportOfADatabaseHeldLongerThanTheWaitSaysItIsBusy)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(path);
    {
        // Its results were never made: their empty work table needs the write lock, which the other
        // program holds.
        auto c = db::Connection::Open(path);
        c->Execute(QStringLiteral("DROP TABLE IF EXISTS ResultTemp"));
    }
    Child writer(QStringLiteral("hold"), path, QStringLiteral("UPDATE Owner SET OwnerName = 'changed'"));
    ASSERT_TRUE(writer.WaitFor(QStringLiteral("ready"))) << writer.Report().toStdString();
    ShortLockWait wait(200);
    exchange::ExchangeOptions options;
    options.databasePath = path;
    options.workbook = false;
    const QString target = dir.filePath(QStringLiteral("export.txt"));
    exchange::NoProgress progress;
    auto c = db::Connection::Open(path);
    try {
        exchange::WriteExchangeText(*c, options, target, progress);
        ADD_FAILURE() << "the export went through";
    } catch (const exchange::ExchangeError &e) {
        EXPECT_EQ(e.description, db::BusyMessage());
    }
    EXPECT_FALSE(QFileInfo::exists(target));
    c.reset();
    writer.Go();
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(writer.Ending(), QStringLiteral("committed"));
}

// The program's wait as its window or its limit has it, counting the waits of a command (one runs from
// its first look at the lock to its end): each gives up at its first look, as a Cancel at once, or after
// a short limit, as the wait without its window.
class CountedWait final : public db::LockWait {
public:
    explicit CountedWait(int giveUpAfterMs) : giveUpAfterMs_(giveUpAfterMs) { previous_ = db::SetLockWait(this); }
    ~CountedWait() override { db::SetLockWait(previous_); }
    bool Wait(int waitedMs) override
    {
        if (!inWait_) {
            inWait_ = true;
            ++waits;
        }
        return waitedMs < giveUpAfterMs_;
    }
    void Ended() override { inWait_ = false; }
    int waits = 0;

private:
    int giveUpAfterMs_;
    bool inWait_ = false;
    db::LockWait *previous_ = nullptr;
};

// The program's wait for another program's lock, as its window would have it: the first wait of a
// command is cancelled at once, and a wait after it lets the other program go on and waits for it.
class CancelFirstWait final : public db::LockWait {
public:
    explicit CancelFirstWait(std::function<void()> later) : later_(std::move(later)) { previous_ = db::SetLockWait(this); }
    ~CancelFirstWait() override { db::SetLockWait(previous_); }
    bool Wait(int) override
    {
        if (!inWait_) {
            inWait_ = true;
            ++waits;
            if (waits > 1 && later_)
                later_();
        }
        return waits > 1;
    }
    void Ended() override { inWait_ = false; }
    int waits = 0;

private:
    std::function<void()> later_;
    bool inWait_ = false;
    db::LockWait *previous_ = nullptr;
};

// Calculate on the file, with another program that starts to read it at the run's first look for a
// cancel (while the passes run) and holds it from then on; the run's ending.
IndividualRun::Ending CalculateWithAReaderFromThePasses(const QString &path, std::optional<Child> &reader)
{
    RunWindow window(path);
    IndividualRun run(IndividualRunWindowOf(window.c), ProcessGrowthModel());
    run.cancelRequested = [&] {
        if (!reader) {
            reader.emplace(QStringLiteral("read"), path);
            EXPECT_TRUE(reader->WaitFor(QStringLiteral("ready"))) << reader->Report().toStdString();
        }
        return false;
    };
    run.CalculateIndividualManagement();
    return run.LastEnding();
}

TEST(SharedDatabase, ACalculateWhoseWaitForAReaderIsGivenUpEndsWithOneCancel)
{
    EnsureCoreApplication();
    // The other program reads the file from before the run: the commit of the AFSBW computation, at the
    // start, waits for it. Given up, the run ends before anything is done, and nothing was saved.
    {
        QTemporaryDir dir;
        const QString path = MakePens(dir);
        const QByteArray bytes = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        Child reader(QStringLiteral("read"), path);
        ASSERT_TRUE(reader.WaitFor(QStringLiteral("ready"))) << reader.Report().toStdString();
        CancelFirstWait wait([&] { reader.Go(); });
        ScriptedUi ui;
        {
            RunWindow window(path);
            IndividualRun run(IndividualRunWindowOf(window.c), ProcessGrowthModel());
            run.CalculateIndividualManagement();
            EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::PreparationFailed);
        }
        EXPECT_EQ(wait.waits, 1);
        EXPECT_EQ(ui.messages(), QStringList{db::BusyMessage()});
        reader.Go();
        ASSERT_TRUE(reader.Finish());
        EXPECT_EQ(reader.Ending(), QStringLiteral("read")) << reader.Report().toStdString();
        EXPECT_EQ([&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }(), bytes);
    }
    // The other program starts to read while the passes run and holds the file: the run's final commit
    // waits for it. Given up (one Cancel, or the wait's limit), one box says that only the AFSBW
    // computation was saved: nothing of the passes was, and that computation, committed before them, stays.
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "the wait's limit");
        QTemporaryDir dir;
        const QString path = MakePens(dir);
        std::optional<Child> reader;
        std::optional<CancelFirstWait> cancel;
        std::optional<CountedWait> limit;
        if (cancelled)
            cancel.emplace([&] { reader->Go(); });
        else
            limit.emplace(200);
        ScriptedUi ui;
        ui.answers.enqueue(MsgResult::Abort);
        EXPECT_EQ(CalculateWithAReaderFromThePasses(path, reader), IndividualRun::Ending::Aborted);
        ASSERT_TRUE(reader);
        EXPECT_EQ(cancelled ? cancel->waits : limit->waits, 1);
        ASSERT_EQ(ui.messages().size(), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ui.messages()[0], QStringLiteral("There was an error in the calculation\r\n   Code:  5\r\n   Description: ") +
                                        AfsbwOnlySavedBusyMessage() + QStringLiteral("\r\n   Source: SQLite"));
        reader->Go();
        ASSERT_TRUE(reader->Finish());
        EXPECT_EQ(reader->Ending(), QStringLiteral("read")) << reader->Report().toStdString();
        EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Animal WHERE cAFSBW IS NOT NULL"), Count(path, "SELECT COUNT(*) FROM Animal"));
        EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Projection"), 0);
        EXPECT_EQ(Integrity(path), QStringLiteral("ok"));
    }
}

TEST(SharedDatabase, AResultsStepGivenUpAfterTheCalculationsCommitKeepsItAndSaysHowToComplete)
{
    EnsureCoreApplication();
    // The other program takes the write lock once the run has committed (the window is told that its
    // results are current) and holds it: the results step, a transaction of its own, waits for it.
    const struct {
        const char *name;
        bool cancelled;      // one Cancel in the wait, or the wait's limit
        MsgResult answer;    // in the calculation error box
    } cases[] = {
        {"Cancel, Abort", true, MsgResult::Abort},
        {"the wait's limit, Abort", false, MsgResult::Abort},
        {"Cancel, Retry once the other program is done", true, MsgResult::Retry},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = MakePens(dir);
        const QString owners = Owners(path);
        std::optional<Child> writer;
        std::optional<CancelFirstWait> cancel;
        std::optional<CountedWait> limit;
        if (c.cancelled)
            cancel.emplace([&] { writer->Go(); });
        else
            limit.emplace(200);
        RunWindow window(path);
        ScriptedUi ui;
        ui.answers.enqueue(c.answer);
        {
            IndividualRunWindow runWindow = IndividualRunWindowOf(window.c);
            const auto resultsCurrent = runWindow.resultsCurrent;
            runWindow.resultsCurrent = [&] {
                resultsCurrent();
                writer.emplace(QStringLiteral("hold"), path, QStringLiteral("UPDATE Owner SET OwnerName = OwnerName || '+'"));
                EXPECT_TRUE(writer->WaitFor(QStringLiteral("ready"))) << writer->Report().toStdString();
            };
            IndividualRun run(std::move(runWindow), ProcessGrowthModel());
            run.CalculateIndividualManagement();
            EXPECT_EQ(run.LastEnding(), c.answer == MsgResult::Retry ? IndividualRun::Ending::Finished
                                                                      : IndividualRun::Ending::Aborted);
        }
        ASSERT_TRUE(writer);
        EXPECT_EQ(c.cancelled ? cancel->waits : limit->waits, c.answer == MsgResult::Retry ? 2 : 1);
        ASSERT_EQ(ui.messages().size(), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ui.messages()[0].toStdString(), (QStringLiteral("There was an error in the calculation\r\n   Code:  5\r\n"
                                                                  "   Description: ") +
                                                   ResultsStepNotSavedBusyMessage() + QStringLiteral("\r\n   Source: SQLite"))
                                                      .toStdString());
        writer->Go();
        ASSERT_TRUE(writer->Finish());
        EXPECT_EQ(writer->Ending(), QStringLiteral("committed")) << writer->Report().toStdString();
        EXPECT_EQ(Owners(path), owners.split(QLatin1Char(',')).join(QStringLiteral("+,")) + QLatin1Char('+'));
        // The calculation is kept whole.
        EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Animal WHERE cAFSBW IS NULL"), 0);
        EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Projection"), 24);
        EXPECT_EQ(Integrity(path), QStringLiteral("ok"));
        if (c.answer != MsgResult::Retry) {
            // Nothing of the results step is; "Results" completes it.
            EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Projection WHERE cTotalDMI IS NOT NULL"), 0);
            ui.prompts.clear();
            EXPECT_TRUE(window.c.ClickButton(QStringLiteral("Command10")));
            EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Projection WHERE cTotalDMI IS NOT NULL"), 24);
        EXPECT_EQ(window.s.DataResult.RowCount(), 24);
        EXPECT_EQ(Integrity(path), QStringLiteral("ok"));
    }
}

TEST(SharedDatabase, AFileAnotherProgramHoldsIsCalledBusyNeverDamaged)
{
    EnsureCoreApplication();
    // The other program holds every reader off: in the middle of a change (its journal beside the
    // file), or before any.
    for (const char *held : {"UPDATE Owner SET OwnerName = 'changed'", "SELECT 1"}) {
        SCOPED_TRACE(held);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
        MakeFixtureDatabase(path);
        const QString owners = Owners(path);
        const QByteArray bytes = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        Child holder(QStringLiteral("exclusive"), path, QString::fromLatin1(held));
        ASSERT_TRUE(holder.WaitFor(QStringLiteral("ready"))) << holder.Report().toStdString();
        {
            ShortLockWait wait(200);
            ScriptedUi ui;
            // Open: the choice stays as it was.
            GrowState s = DesignState();
            ui.files.enqueue(path);
            OpenDatabase_Click(s);
            EXPECT_EQ(ui.messages(), QStringList{UncheckedDatabaseMessage()});
            EXPECT_TRUE(s.InputCell(40).text.isEmpty());
            // The path box.
            ui.prompts.clear();
            s.InputCell(40).text = path;
            DatabasePath_LostFocus(s);
            EXPECT_EQ(ui.messages(), QStringList{UncheckedDatabaseMessage()});
            // Compaction, in its error box with Retry.
            ui.prompts.clear();
            ui.answers.enqueue(MsgResult::Abort);
            EXPECT_FALSE(CompactDatabaseFile(path, true, false));
            EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("There was an error in the compactation\r\n   Code:  5\r\n"
                                                                "   Description: ") +
                                                 db::BusyMessage() + QStringLiteral("\r\n   Source: TARV")});
        }
        // A check that waits for the other program goes on when it is done.
        {
            ReleaseAtFirstWait wait([&] { holder.Go(); });
            ScriptedUi ui;
            GrowState s = DesignState();
            ui.files.enqueue(path);
            OpenDatabase_Click(s);
            EXPECT_TRUE(wait.released);
            EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(s.InputCell(40).text, path);
        }
        ASSERT_TRUE(holder.Finish());
        EXPECT_EQ(holder.Ending(), QStringLiteral("committed")) << holder.Report().toStdString();
        EXPECT_EQ(Owners(path), QLatin1String(held).startsWith(QLatin1String("UPDATE"))
                                    ? QStringList(owners.split(QLatin1Char(',')).size(), QStringLiteral("changed")).join(QLatin1Char(','))
                                    : owners);
        if (QLatin1String(held).startsWith(QLatin1String("SELECT"))) {
            EXPECT_EQ([&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }(), bytes);
        }
        EXPECT_EQ(Integrity(path), QStringLiteral("ok"));
    }
}

TEST(SharedDatabase, EachCommandOnAFileAnotherProgramHoldsWaitsOnceAndGivesUpWithOneMessage)
{
    EnsureCoreApplication();
    const QString busy = db::BusyMessage();
    const QString compactionBox = QStringLiteral("There was an error in the compactation\r\n   Code:  5\r\n   Description: ") +
                                  busy + QStringLiteral("\r\n   Source: TARV");
    const struct {
        const char *command;
        std::function<void(ScriptedUi &, const QString &)> run;
        QString said;   // the last message
    } commands[] = {
        {"Open",
         [](ScriptedUi &ui, const QString &path) {
             GrowState s = DesignState();
             ui.files.enqueue(path);
             OpenDatabase_Click(s);
             EXPECT_TRUE(s.InputCell(40).text.isEmpty());
         },
         UncheckedDatabaseMessage()},
        {"path box",
         [](ScriptedUi &, const QString &path) {
             GrowState s = DesignState();
             s.InputCell(40).text = path;
             DatabasePath_LostFocus(s);
         },
         UncheckedDatabaseMessage()},
        {"compaction",
         [](ScriptedUi &ui, const QString &path) {
             ui.answers.enqueue(MsgResult::Abort);
             EXPECT_FALSE(CompactDatabaseFile(path, true, false));
         },
         compactionBox},
        {"New",
         [](ScriptedUi &ui, const QString &path) {
             GrowState s = DesignState();
             ui.files.enqueue(path);
             ui.answers.enqueue(MsgResult::Yes);
             NewDatabase_Click(s);
             EXPECT_TRUE(s.InputCell(40).text.isEmpty());
         },
         busy},
        {"Recreate",
         [](ScriptedUi &ui, const QString &path) {
             ui.files.enqueue(path);
             ui.answers.enqueue(MsgResult::Yes);
             RecreateDatabaseFile();
         },
         busy},
    };
    // The other program in the middle of its commit holds every reader off, its journal beside the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
    MakeFixtureDatabase(path);
    const QString owners = Owners(path);
    Child holder(QStringLiteral("exclusive"), path, QStringLiteral("UPDATE Owner SET OwnerName = 'changed'"));
    ASSERT_TRUE(holder.WaitFor(QStringLiteral("ready"))) << holder.Report().toStdString();
    for (const int giveUpAfterMs : {0, 200}) {
        for (const auto &c : commands) {
            SCOPED_TRACE(std::string(c.command) + (giveUpAfterMs ? " without the wait window" : " cancelled"));
            CountedWait wait(giveUpAfterMs);
            ScriptedUi ui;
            c.run(ui, path);
            EXPECT_EQ(wait.waits, 1);
            ASSERT_FALSE(ui.messages().isEmpty());
            EXPECT_EQ(ui.messages().last(), c.said);
            // Nothing else was asked after the busy message.
            EXPECT_EQ(ui.messages().count(c.said), 1);
        }
    }
    holder.Go();
    ASSERT_TRUE(holder.Finish());
    EXPECT_EQ(holder.Ending(), QStringLiteral("committed")) << holder.Report().toStdString();
    EXPECT_EQ(Owners(path), QStringList(owners.split(QLatin1Char(',')).size(), QStringLiteral("changed")).join(QLatin1Char(',')));
    EXPECT_EQ(Integrity(path), QStringLiteral("ok"));
}

TEST(SharedDatabase, AbortAfterAFailedPassWhileAnotherProgramReadsKeepsTheAfsbwStepWithoutAWait)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = MakePens(dir);
    {
        // A diet whose energy the model cannot take: the first pass fails.
        auto c = db::Connection::Open(path);
        ASSERT_TRUE(c && c->Execute(QStringLiteral("UPDATE Diet SET Me = 0, NEm = 1e306, NEg = 0")));
    }
    const qlonglong animals = Count(path, "SELECT COUNT(*) FROM Animal");
    CountedWait wait(0);
    ScriptedUi ui;
    ui.answers.enqueue(MsgResult::Abort);
    // The other program starts to read while the passes run and holds the file until the run has ended.
    std::optional<Child> reader;
    EXPECT_EQ(CalculateWithAReaderFromThePasses(path, reader), IndividualRun::Ending::Aborted);
    ASSERT_TRUE(reader);
    EXPECT_EQ(wait.waits, 0);
    ASSERT_EQ(ui.messages().size(), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("There was an error in the calculation"))) << ui.messages()[0].toStdString();
    reader->Go();
    ASSERT_TRUE(reader->Finish());
    EXPECT_EQ(reader->Ending(), QStringLiteral("read")) << reader->Report().toStdString();
    // The AFSBW computation stays; nothing of the passes does.
    EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Animal WHERE cAFSBW IS NOT NULL"), animals);
    EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Projection"), 0);
    EXPECT_EQ(Integrity(path), QStringLiteral("ok"));
}

TEST(SharedDatabase, NewOverAFileAnotherProgramHasOpenReplacesItsContentUnderTheLock)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pens.MDB"));

    // The other program has the file open and writes after the new database was made: its work is in
    // the file that the path names.
    {
        MakeFixtureDatabase(path);
        Child later(QStringLiteral("later"), path, QStringLiteral("INSERT INTO Owner (OwnerName) VALUES ('after new')"));
        ASSERT_TRUE(later.WaitFor(QStringLiteral("ready"))) << later.Report().toStdString();
        db::Error error;
        ASSERT_TRUE(CreateDatabaseFromTemplate(path, &error)) << error.description.toStdString();
        later.Go();
        ASSERT_TRUE(later.Finish());
        EXPECT_EQ(later.Ending(), QStringLiteral("committed")) << later.Report().toStdString();
        EXPECT_EQ(Owners(path), QStringLiteral("after new"));
        EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Animal"), 0);
        EXPECT_TRUE(IsWorkingDatabase(path));
    }

    // The other program is in the middle of a change: the new database waits for its commit, which is
    // in the file until the new content replaces it.
    {
        MakeFixtureDatabase(path);
        Child writer(QStringLiteral("hold"), path, QStringLiteral("INSERT INTO Owner (OwnerName) VALUES ('committed first')"));
        ASSERT_TRUE(writer.WaitFor(QStringLiteral("ready"))) << writer.Report().toStdString();
        ReleaseAtFirstWait wait([&] {
            writer.Go();
            EXPECT_TRUE(writer.Finish());
            EXPECT_TRUE(Owners(path).endsWith(QLatin1String(",committed first"))) << Owners(path).toStdString();
        });
        db::Error error;
        ASSERT_TRUE(CreateDatabaseFromTemplate(path, &error)) << error.description.toStdString();
        EXPECT_TRUE(wait.released);
        EXPECT_EQ(writer.Ending(), QStringLiteral("committed")) << writer.Report().toStdString();
        EXPECT_EQ(Owners(path), QString());
        EXPECT_TRUE(IsWorkingDatabase(path));
    }

    // The other program holds the file longer than the wait: New says so and leaves the file and the
    // other program's work as they were.
    {
        MakeFixtureDatabase(path);
        const QString owners = Owners(path);
        Child writer(QStringLiteral("hold"), path, QStringLiteral("INSERT INTO Owner (OwnerName) VALUES ('kept')"));
        ASSERT_TRUE(writer.WaitFor(QStringLiteral("ready"))) << writer.Report().toStdString();
        {
            ShortLockWait wait(200);
            ScriptedUi ui;
            GrowState s = DesignState();
            ui.files.enqueue(path);
            ui.answers.enqueue(MsgResult::Yes);
            NewDatabase_Click(s);
            ASSERT_EQ(ui.messages().size(), 2);
            EXPECT_EQ(ui.messages()[1], db::BusyMessage());
            EXPECT_TRUE(s.InputCell(40).text.isEmpty());
        }
        writer.Go();
        ASSERT_TRUE(writer.Finish());
        EXPECT_EQ(writer.Ending(), QStringLiteral("committed")) << writer.Report().toStdString();
        EXPECT_EQ(Owners(path), owners + QStringLiteral(",kept"));
        EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Animal"), 8);
    }
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QStringLiteral("Pens.MDB")});
}

// The small pen database after a whole "Calculate" of another program; empty when it did not finish.
QString MakeCalculatedPens(const QTemporaryDir &dir)
{
    const QString path = MakePens(dir);
    Child run(QStringLiteral("calculate"), path);
    if (!run.Finish() || run.Ending() != QStringLiteral("finished")) {
        ADD_FAILURE() << "the other program's Calculate did not finish: " << run.Report().toStdString();
        return {};
    }
    return path;
}

TEST(SharedDatabase, AResultsGridReadThatGivesUpOnABusyDatabaseSaysSoAndKeepsWhatWasShown)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = MakeCalculatedPens(dir);
    ASSERT_FALSE(path.isEmpty());
    RunWindow window(path);
    GrowState &s = window.s;
    s.Adodc1.recordSource = QStringLiteral("ResultProjection_Individual");
    {
        ScriptedUi ui;
        BindResultsToDatabase(s, path);
        EXPECT_TRUE(ui.messages().isEmpty());
    }
    ASSERT_EQ(s.DataResult.RowCount(), 24);
    Child holder(QStringLiteral("exclusive"), path, QStringLiteral("UPDATE Projection SET DOF = DOF"));
    ASSERT_TRUE(holder.WaitFor(QStringLiteral("ready"))) << holder.Report().toStdString();
    {
        ShortLockWait wait(200);
        // The data control refreshed, and the grid bound to the run's result query with its columns fitted.
        // The binding follows a results step that was saved, and says so.
        const struct {
            std::function<void()> read;
            QString said;
        } reads[] = {
            {[&] { BindResultsToDatabase(s, path); }, db::BusyMessage()},
            {[&] {
                 RunOptions options = ReadRunOptions(s);
                 options.autoResizeColumns = true;
                 ResultQueryBinding(s, options, [](const QString &text) { return int(text.size()) * 100; });
             },
             ResultsSavedNotShownBusyMessage()},
        };
        for (const auto &[read, said] : reads) {
            const auto shown = s.DataResult.rows;
            const auto widths = s.DataResult.colWidth;
            const auto revision = s.DataResult.revision;
            ScriptedUi ui;
            read();
            EXPECT_EQ(ui.messages(), QStringList{said});
            EXPECT_EQ(s.DataResult.rows, shown);
            EXPECT_EQ(s.DataResult.RowCount(), 24);
            EXPECT_EQ(s.DataResult.colWidth, widths);
            EXPECT_EQ(s.DataResult.revision, revision);
        }
    }
    holder.Go();
    ASSERT_TRUE(holder.Finish());
    ScriptedUi ui;
    BindResultsToDatabase(s, path);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(s.DataResult.RowCount(), 24);
}

// Another program takes the file between the results step's commit and the reading of its results for the
// grid: the results stay saved, the user is told that only their showing waits, and "Results" shows them.
TEST(SharedDatabase, ResultsSavedButHeldFromTheGridSayTheyWereSaved)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = MakeCalculatedPens(dir);
    ASSERT_FALSE(path.isEmpty());
    {
        auto c = db::Connection::Open(path);
        ASSERT_TRUE(c && c->Execute(QStringLiteral("UPDATE Projection SET cTotalDMI = NULL")));
    }
    RunWindow window(path);
    GrowState &s = window.s;
    auto other = db::Connection::Open(path);
    ASSERT_TRUE(other);
    ResultsStepDisplay display;
    display.appendLog = [&](const QString &) { ASSERT_TRUE(other->Execute(QStringLiteral("BEGIN EXCLUSIVE"))); };
    {
        ScriptedUi ui;
        ShortLockWait wait(200);
        UpdateDataResult(s, display);
        EXPECT_GT(wait.looks, 0);
        EXPECT_EQ(ui.messages(), QStringList{ResultsSavedNotShownBusyMessage()});
    }
    other->Rollback();
    EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM Projection WHERE cTotalDMI IS NOT NULL"), 24);
    ScriptedUi ui;
    UpdateDataResult(s);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(s.DataResult.RowCount(), 24);
    EXPECT_EQ(Integrity(path), QStringLiteral("ok"));
}

} // namespace
