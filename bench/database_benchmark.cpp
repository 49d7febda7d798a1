// The individual-management database: "Compute" (AFSBW, default options) over 10,000 animals against
// the same statements run bare through the SQLite C interface in one transaction, compaction in place
// against a bare VACUUM of the file, and the table editor on the 10,000 animals.
//
//   scripts/build bench && build/bench/bench/database_benchmark

#include "Database.h"
#include "SqlFunctions.h"
#include "individual_db/AfsbwComputation.h"
#include "individual_db/DatabaseFiles.h"
#include "windows/TableEditor.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "BenchmarkApplication.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int AnimalCount = 10000;

// A database of 10,000 animals of every class, two weighings each, made once.
const QString &BaseDatabase()
{
    // Static, so that the base file outlives the folders of the single benchmarks; a path that is
    // not empty marks it as made.
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    EnsureBenchmarkApplication();
    path = dir.filePath(QStringLiteral("Base.MDB"));
    tarv::CreateDatabaseFromTemplate(path);
    auto c = tarv::db::Connection::Open(path);
    // These are the four pens that 1 + i % 4 gives to the animals below.
    c->Execute(QStringLiteral("INSERT INTO Pen (PenID) VALUES (1), (2), (3), (4)"));
    // The remainders mix the cases: Sex goes by 3 and Metric by 2, so six rows in a row hold each
    // pairing of them. ScanBW is filled exactly where HCW is NULL. For i = 44 the row is a Heifer
    // in pen 1 with Metric 0, iBW 344, LMA 82, Marbling and HCW NULL and ScanBW 560.
    c->Execute(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) "
                   "INSERT INTO Animal (AnimalID, PenID, Sex, Metric, iDate, iBW, Age, HipHeight, LMA, BackFat, Marbling, IMF, "
                   "FinalBW, IsFinalBWShrunk, HCW, YG, ScanBW, pADG) "
                   "SELECT 'A' || i, 1 + i % 4, CASE i % 3 WHEN 0 THEN 'Bull' WHEN 1 THEN 'Steer' ELSE 'Heifer' END, i % 2, "
                   "'2024-01-01', 300 + i % 50, 12, 120 + i % 10, CASE WHEN i % 5 = 0 THEN NULL ELSE 80 + i % 7 END, "
                   "1.0 + (i % 9) / 10.0, CASE WHEN i % 4 = 0 THEN NULL ELSE 350 + i % 200 END, 3.5 + (i % 20) / 10.0, "
                   "550 + i % 40, i % 2, CASE WHEN i % 11 = 0 THEN NULL ELSE 300 + i % 60 END, 2.5 + (i % 10) / 10.0, "
                   "CASE WHEN i % 11 = 0 THEN 560 ELSE NULL END, 1.2 FROM n"),
               {{QStringLiteral("count"), AnimalCount}});
    // Runs after the animals are stored, because it takes AnimalRecord and iBW from them. An iBW
    // of 344 gives weighings of 404 and 474, and the table ends up with 20,000 rows.
    c->Execute(QStringLiteral("INSERT INTO Period (AnimalRecord, PerDate, PerBW, Metric) "
                              "SELECT AnimalRecord, '2024-03-01', iBW + 60, Metric FROM Animal UNION ALL "
                              "SELECT AnimalRecord, '2024-05-01', iBW + 130, Metric FROM Animal"));
    return path;
}

QString Copy(const QTemporaryDir &dir, const QString &name)
{
    const QString target = dir.filePath(name);
    // QFile::copy does not overwrite, so the file of the previous iteration has to go first;
    // otherwise the next one would start from data already changed.
    QFile::remove(target);
    QFile::copy(BaseDatabase(), target);
    return target;
}

// The stored queries and statements of "Compute" with the default options, in their order.
std::vector<std::string> DefaultComputeStatements(const QString &path)
{
    // The list mixes names of stored queries with plain SQL. The order counts, since the
    // statements work on the same table one after another.
    const char *const steps[] = {"DeletepADG", "DeleteEBFandCF", "UPDATE Animal SET cAFSBW=Null", "ComputeMarblingScores",
                                 "ComputeMrbfromIMF", "UpdateEBFCarcassEnglish", "UpdateEBFCarcassEnglishBulls",
                                 "UpdateEBFUSEnglishBulls", "UpdateEBFCarcassEnglish_noLMA", "UpdateEBFCarcassMetric",
                                 "UpdateEBFCarcassMetricBulls", "UpdateEBFUSMetricBulls", "UpdateEBFCarcassMetric_noLMA",
                                 "UpdateAFSBWCarcassMetric", "UpdateAFSBWCarcassEnglish", "UPDATE Animal SET cAFSBW=cAFSBW*1"};
    auto c = tarv::db::Connection::Open(path);
    std::vector<std::string> sql;
    for (const char *step : steps) {
        const auto q = c->FindStored(QString::fromLatin1(step));
        // An entry that is not a stored query passes through as SQL itself, as the two UPDATE
        // lines do. A misspelled name would pass too and fail only when it is executed.
        sql.push_back(q ? q->sql.toStdString() : std::string(step));
    }
    return sql;
}

void BM_ComputeAfsbw(benchmark::State &state)
{
    EnsureBenchmarkApplication();
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        // The computation writes its results into the file, so each iteration gets a fresh copy,
        // made while the clock is stopped.
        const QString path = Copy(dir, QStringLiteral("Compute.MDB"));
        state.ResumeTiming();
        const tarv::AfsbwOutcome out = tarv::ComputeAfsbw(path, tarv::AfsbwOptions{});
        if (!out.failures.isEmpty())
            state.SkipWithError("the computation failed");
    }
    // The rate multiplies the count by the iterations and divides by the measured time: 5
    // iterations in 2 seconds give 25,000 animals/s.
    state.counters["animals/s"] = benchmark::Counter(double(AnimalCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ComputeAfsbw)->Unit(benchmark::kMillisecond);

void BM_ComputeAfsbwBare(benchmark::State &state)
{
    EnsureBenchmarkApplication();
    QTemporaryDir dir;
    // Looked up once before the loop, so that finding the stored queries is not part of the
    // measured time.
    const std::vector<std::string> statements = DefaultComputeStatements(BaseDatabase());
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = Copy(dir, QStringLiteral("Bare.MDB"));
        state.ResumeTiming();
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // A raw connection lacks the program's own SQL functions; a statement that calls one could
        // not be prepared without this.
        tarv::db::RegisterSqlFunctions(db);
        // After the first failure the remaining statements and the COMMIT are skipped, and closing
        // the connection rolls the open transaction back. A single transaction also spares a
        // commit per statement.
        bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const std::string &sql : statements)
            ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        if (!ok)
            state.SkipWithError("a statement failed");
    }
    state.counters["animals/s"] = benchmark::Counter(double(AnimalCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ComputeAfsbwBare)->Unit(benchmark::kMillisecond);

void BM_CompactDatabaseFile(benchmark::State &state)
{
    EnsureBenchmarkApplication();
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy each time; a second pass over the same file would measure a file that is
        // already compacted.
        const QString path = Copy(dir, QStringLiteral("Compact.MDB"));
        state.ResumeTiming();
        if (!tarv::CompactDatabaseFile(path, false, true))
            state.SkipWithError("the compaction failed");
    }
}
BENCHMARK(BM_CompactDatabaseFile)->Unit(benchmark::kMillisecond);

void BM_VacuumBare(benchmark::State &state)
{
    EnsureBenchmarkApplication();
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = Copy(dir, QStringLiteral("Vacuum.MDB"));
        state.ResumeTiming();
        sqlite3 *db = nullptr;
        // Opening and closing are timed along with the statement, and no BEGIN precedes it because
        // SQLite refuses VACUUM inside a transaction.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const bool ok = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        if (!ok)
            state.SkipWithError("VACUUM failed");
    }
}
BENCHMARK(BM_VacuumBare)->Unit(benchmark::kMillisecond);

// The table editor on Animal (an integer key), on a copy of it without a key (its records found by their
// rowids), and on that copy compacted by another connection (the file's structure changed, its records
// found under their rowids only where they alone hold their values): opening reads every record; Update
// writes an edit of every tenth one and reads all again.
enum class EditorTable { Keyed, Keyless, KeylessCompacted };

// Returns null after marking the benchmark as failed, so callers check the pointer. The keyless
// kinds need a file that has no AnimalCopy yet, as creating the table a second time fails.
std::unique_ptr<tarv::TableEditor> OpenEditor(benchmark::State &state, const QString &path, EditorTable table)
{
    const QString name = table == EditorTable::Keyed ? QStringLiteral("Animal") : QStringLiteral("AnimalCopy");
    if (table != EditorTable::Keyed) {
        auto c = tarv::db::Connection::Open(path);
        // CREATE TABLE AS carries over columns and values but no primary key, so AnimalRecord is
        // an ordinary column in the copy.
        c->Execute(QStringLiteral("CREATE TABLE AnimalCopy AS SELECT * FROM Animal"));
    }
    auto editor = std::make_unique<tarv::TableEditor>();
    if (!editor->Open(path, {name, {QStringLiteral("AnimalRecord")}})) {
        state.SkipWithError("the editor did not open");
        return nullptr;
    }
    // Has to follow the editor's Open: VACUUM may renumber the rowids of a table without an
    // integer key, and the editor must have read its records before that happens.
    if (table == EditorTable::KeylessCompacted) {
        auto c = tarv::db::Connection::Open(path);
        tarv::db::Vacuum(*c);
    }
    return editor;
}

void BM_TableEditorOpen(benchmark::State &state)
{
    EnsureBenchmarkApplication();
    QTemporaryDir dir;
    // One copy serves all iterations, since the keyed case creates no table and no edits are made.
    // The editor is destroyed at the end of each pass, within the measured time.
    const QString path = Copy(dir, QStringLiteral("Editor.MDB"));
    for (auto _ : state) {
        auto editor = OpenEditor(state, path, EditorTable::Keyed);
        if (!editor || editor->Model().rowCount() != AnimalCount)
            state.SkipWithError("the records were not read");
    }
    state.counters["records/s"] = benchmark::Counter(double(AnimalCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TableEditorOpen)->Unit(benchmark::kMillisecond);

void BM_TableEditorUpdate(benchmark::State &state)
{
    EnsureBenchmarkApplication();
    QTemporaryDir dir;
    // The benchmark argument carries the enum value as an integer: 0, 1 or 2.
    const auto table = EditorTable(state.range(0));
    int edits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs the original ages and a file without AnimalCopy, so copying,
        // opening and editing are all repeated with the clock stopped.
        const QString path = Copy(dir, QStringLiteral("Editor.MDB"));
        auto editor = OpenEditor(state, path, table);
        if (!editor)
            break;
        tarv::TableEditorModel &model = editor->Model();
        const int age = model.Columns().IndexOf(QStringLiteral("Age"));
        edits = 0;
        // Rows 0, 10, 20 and so on to 9990 are edited, which makes 1,000 edits. The stored age is
        // 12, so 13 is a real change in each of them.
        for (int row = 0; row < model.rowCount(); row += 10, ++edits)
            model.SetText(row, age, QStringLiteral("13"));
        state.ResumeTiming();
        // The only timed step of the iteration.
        if (!editor->Update())
            state.SkipWithError("the edits were not saved");
    }
    // Uses the count of the last iteration, which holds for the others because each starts from
    // the same number of records.
    state.counters["edits/s"] = benchmark::Counter(double(edits), benchmark::Counter::kIsIterationInvariantRate);
}
// Each Arg registers a separate case, reported with its number after "table:".
BENCHMARK(BM_TableEditorUpdate)
    ->ArgName("table")
    ->Arg(int(EditorTable::Keyed))
    ->Arg(int(EditorTable::Keyless))
    ->Arg(int(EditorTable::KeylessCompacted))
    ->Unit(benchmark::kMillisecond);

} // namespace
