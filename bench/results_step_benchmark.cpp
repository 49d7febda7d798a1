// The results step over 10,000 animals in 100 pens fed 200 days (the generated pen database), in gain
// projection (one Projection record per animal) and in feed requirement (three predicted weighings per
// animal, the feed-fed queries per pen), with the economics update; each against the bare work: the same
// reads and one prepared UPDATE per record in one transaction through the SQLite C interface, with the
// same arithmetic and log text.
//
//   scripts/build bench && build/bench/bench/results_step_benchmark

#include "Database.h"
#include "PenDatabaseGenerator.h"
#include "individual_db/RecordRoutines.h"
#include "SqlFunctions.h"
#include "individual_db/AllocationEconomics.h"
#include "individual_db/PenFeedAllocation.h"
#include "individual_db/UpdateDataResult.h"
#include "scenario/DatabaseTabInputs.h"
#include "scenario/GrowState.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "BenchmarkApplication.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Kilograms in a pound: 1000 lb become 453.6 kg. StepState puts the same factor into the model
// settings, so both sides of the comparison convert alike.
constexpr double LbToKg = 0.4536;
// Must stay equal to the "9" that StepState writes into input cell 26; otherwise the bare work and
// the program's step would calculate different economics.
constexpr double InterestRate = 9;

// The generated database with what a run leaves: the feed fed per diet, a Projection record per animal
// and the predictions of every weighing, each with the run's own economics. Made once.
const QString &RunDatabase()
{
    // Later calls return the stored path at once. The path is set before the file exists, which is
    // harmless only because a failed generation ends the process through qFatal.
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    EnsureBenchmarkApplication();
    path = dir.filePath(QStringLiteral("Pens.MDB"));
    QString error;
    if (!tarv::test::GeneratePenDatabase(path, {}, nullptr, &error))
        qFatal("%s", qPrintable(error));
    auto c = tarv::db::Connection::Open(path);
    for (const char *query : {"UpdateFeedFedAndCost", "UpdateFeedFedCost", "UpdateFeedFed"})
        tarv::CheckANDExecuteDB(*c, QString::fromLatin1(query));
    // The feed queries leave a TEMP table behind; it is dropped here so that the copies handed to
    // the benchmarks start without it.
    c->Execute(QStringLiteral("DROP TABLE TEMP"));
    // Intake and weights in the record's own unit (w turns kg into it), money in $.
    const QString w = QStringLiteral("(CASE WHEN Metric = 1 THEN 1.0 ELSE 1 / 0.4536 END)");
    // The figures vary by record but agree with each other: NetReturn is grosssale less TotalCost.
    // For a metric record 150, grosssale is 1650, TotalCost 1250 + 10 = 1260 and NetReturn 250 +
    // 150 - 10 = 390. In a record in pounds the start weight of 300 kg is stored as 300 / 0.4536,
    // about 661.4.
    const QString economics =
        QStringLiteral("DOF = 200, StartBW = 300 * %1, EndBW = 600 * %1, pTotalDMI = (1700 + AnimalRecord % 200) * %1, "
                       "pFeedCost = 430 + AnimalRecord % 50, PurchaseCost = 700, grosssale = 1500 + AnimalRecord % 300, "
                       "IntFeed = 10, TotalCost = 1250 + AnimalRecord % 70, "
                       "NetReturn = 250 + AnimalRecord % 300 - AnimalRecord % 70, BrkEven = 0")
            .arg(w);
    // Metric has to be filled in by this insert, since the weight expressions in the update below
    // read it to choose the unit.
    c->Execute(QStringLiteral("INSERT INTO Projection (AnimalRecord, PenID, OwnerRecord, Sex, Metric) "
                              "SELECT AnimalRecord, PenID, OwnerRecord, Sex, Metric FROM Animal"));
    for (const char *table : {"Projection", "Period"}) {
        const QString name = QString::fromLatin1(table);
        c->Execute(QStringLiteral("UPDATE ") + name + QStringLiteral(" SET ") + economics);
        // This needs a second UPDATE: in SQL the right-hand sides of SET see the row as it was
        // before the statement, so in one statement the Run columns would take the old values.
        c->Execute(QStringLiteral("UPDATE ") + name +
                   QStringLiteral(" SET RunIntFeed = IntFeed, RunTotalCost = TotalCost, RunNetReturn = NetReturn, "
                                  "RunBrkEven = BrkEven"));
    }
    return path;
}

// Builds the window state the program's step reads its inputs from. Option1 at 0 is gain
// projection and at 1 feed requirement, the same choice the bare work receives as its flag.
tarv::GrowState StepState(const QString &path, bool projection)
{
    tarv::GrowState s = tarv::DesignState();
    s.InputCell(40).text = path;
    s.InputCell(26).text = QStringLiteral("9");
    s.Select(QStringLiteral("Option1"), projection ? 0 : 1);
    s.Control(QStringLiteral("Check17")).value = 1;
    s.Control(QStringLiteral("Check31")).value = 1;
    s.ModelSettings[15] = LbToKg;
    return s;
}

// QFile::copy refuses to overwrite, so an old target is removed first. Working on a copy leaves
// the shared database as it was made for the next benchmark.
QString Copy(const QTemporaryDir &dir, const QString &name)
{
    const QString target = dir.filePath(name);
    QFile::remove(target);
    QFile::copy(RunDatabase(), target);
    return target;
}

// The library may call this function several times while it settles the iteration count; each call
// gets a fresh copy, but the iterations within one call write to the same file. Making the copy is
// not timed.
void BM_ResultsStep(benchmark::State &state)
{
    EnsureBenchmarkApplication();
    const bool projection = state.range(0) == 0;
    QTemporaryDir dir;
    const QString path = Copy(dir, QStringLiteral("Step.MDB"));
    tarv::GrowState s = StepState(path, projection);
    qsizetype logSize = 0;
    tarv::ResultsStepDisplay display;
    // Log text is only counted, so the step still has to build it while no display cost enters the
    // measurement.
    display.appendLog = [&](const QString &text) { logSize += text.size(); };
    for (auto _ : state)
        tarv::RunResultsStep(tarv::ResultsStepInputsOf(s), display);
    benchmark::DoNotOptimize(logSize);
    state.SetLabel(projection ? "gain projection" : "feed requirement");
}
// Argument 0 runs gain projection and 1 feed requirement; the bare benchmark uses the same
// numbers, so results pair up by argument.
BENCHMARK(BM_ResultsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ----- the bare work

struct Bare {
    // The flag is sticky: after the first failure Exec and Prepare touch the database no more, and
    // Prepare returns null. Callers can therefore run a series of statements and test the flag
    // once at the end.
    sqlite3 *db = nullptr;
    bool ok = true;

    void Exec(const std::string &sql) { ok = ok && Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr)); }
    // Accepts DONE and ROW along with OK, so one test serves exec and prepare as well as step. The
    // message is printed at once because the next call on the connection would replace it.
    bool Check(int rc)
    {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    sqlite3_stmt *Prepare(const std::string &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        ok = ok && Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr));
        return stmt;
    }
    // The text is copied into the string before finalize, as SQLite's pointer dies with the
    // statement. A name with no row yields an empty string.
    std::string Stored(const char *name)
    {
        sqlite3_stmt *stmt = Prepare(std::string("SELECT SqlText FROM StoredQuery WHERE Name = '") + name + "'");
        std::string sql;
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            sql = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return sql;
    }
    bool TableExists(const char *name)
    {
        // NOCASE matches SQLite's own handling of table names, which ignores case.
        sqlite3_stmt *stmt = Prepare(std::string("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '") + name +
                                     "' COLLATE NOCASE");
        const bool found = stmt && sqlite3_step(stmt) == SQLITE_ROW;
        sqlite3_finalize(stmt);
        return found;
    }
};

// SQLite reads NULL as 0.0 through column_double, so the type is tested first; a missing amount
// must stay distinct from zero.
std::optional<double> Column(sqlite3_stmt *stmt, int i)
{
    if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(stmt, i);
}

// The reverse of Column: an empty value goes back as NULL rather than 0.
void BindValue(sqlite3_stmt *stmt, int i, const std::optional<double> &v)
{
    if (v)
        sqlite3_bind_double(stmt, i, *v);
    else
        sqlite3_bind_null(stmt, i);
}

// One record to be allocated. Without a pTotalDMI it counts in neither the pen's predicted sums
// nor the updates.
struct BareRow {
    long long key = 0;
    bool metric = false;
    std::optional<double> pTotalDMI;
    tarv::RecordEconomics economics;
};

// Reads the economics columns (starting at column first) in the order the results step selects them.
tarv::RecordEconomics EconomicsAt(sqlite3_stmt *stmt, int first)
{
    tarv::RecordEconomics e;
    // The order must match EconomicsColumns entry for entry, as values are assigned by position
    // alone. With first = 4, DOF comes from column 4 and RunBrkEven, the last of the 17, from
    // column 20. pFeedCost is not in the list; the caller fills it in.
    std::optional<double> *fields[] = {&e.DOF,        &e.IntFeed,         &e.TotalCost,       &e.NetReturn,
                                       &e.StartBW,    &e.EndBW,           &e.PurchaseCost,    &e.grosssale,
                                       &e.FeedCostperGain, &e.TotalCostperGain, &e.BrkEven, &e.SaleBrkEven,
                                       &e.PurchaseBrkEven, &e.RunIntFeed, &e.RunTotalCost, &e.RunNetReturn, &e.RunBrkEven};
    for (int i = 0; i < int(std::size(fields)); ++i)
        *fields[i] = Column(stmt, first + i);
    return e;
}

const char *const EconomicsColumns =
    "DOF, IntFeed, TotalCost, NetReturn, StartBW, EndBW, PurchaseCost, grosssale, FeedCostperGain, TotalCostperGain, "
    "BrkEven, SaleBrkEven, PurchaseBrkEven, RunIntFeed, RunTotalCost, RunNetReturn, RunBrkEven";

// Handles one pen at a time: collect its records, total their predicted feed, read what the pen
// was fed, then write each record's share. The totals must be complete before the first share,
// hence two passes over the rows. Returns false if a checked statement failed.
bool BareResultsStep(const QString &path, bool projection)
{
    Bare b;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &b.db, SQLITE_OPEN_READWRITE, nullptr);
    // Comes before any stored query is prepared, because SQLite resolves function names at that
    // moment.
    tarv::db::RegisterSqlFunctions(b.db);
    // IMMEDIATE takes the write lock at the start, and the single transaction spares a commit for
    // every updated record.
    b.Exec("BEGIN IMMEDIATE");
    // A previous iteration on the same file has left this table, and creating it again would fail.
    if (b.TableExists("ResultTemp"))
        b.Exec("DROP TABLE ResultTemp");
    b.Exec(b.Stored(projection ? "CreateProjectionResultTemp" : "CreatePerformanceResultTemp"));
    // The texts are fetched once, before the pens, so the loop repeats only the queries themselves
    // and not their lookup.
    const std::string feedFed[] = {b.Stored("UpdateFeedFedAndCost"), b.Stored("UpdateFeedFedCost"), b.Stored("UpdateFeedFed")};
    const std::string table = projection ? "Projection" : "Period";
    const std::string key = projection ? "ProjectionRecord" : "PeriodRecord";
    sqlite3_stmt *pens = b.Prepare("SELECT PenID FROM SelectPen");
    sqlite3_stmt *rows = projection
                             ? b.Prepare(std::string("SELECT ProjectionRecord, Projection.Metric, pTotalDMI, pFeedCost, ") +
                                         EconomicsColumns +
                                         " FROM Projection INNER JOIN Animal ON Animal.AnimalRecord = Projection.AnimalRecord "
                                         "WHERE Animal.PenID = ?1 AND EXISTS (SELECT 1 FROM Pen WHERE Pen.PenID = Animal.PenID) "
                                         "ORDER BY Animal.AnimalRecord, Projection.ProjectionRecord")
                             : b.Prepare(b.Stored("SelectDistinctPenAnimalPeriodDiet"));
    sqlite3_stmt *periods =
        projection ? nullptr
                   : b.Prepare(std::string("SELECT Period.PeriodRecord, Period.Metric, Period.pFeedCost, ") + EconomicsColumns +
                               " FROM Period INNER JOIN Animal ON Animal.AnimalRecord = Period.AnimalRecord WHERE Animal.PenID = ?1");
    sqlite3_stmt *fed = b.Prepare(b.Stored("DietFedCostSummary"));
    // Parameter 5 is the record key; 6 to 17 take the twelve economics values in the order of the
    // values array below. A new column has to be added in both places.
    sqlite3_stmt *update = b.Prepare(
        "UPDATE " + table +
        " SET pPercentDMI = ?1, cTotalDMI = ?2, pPercentFeedCost = ?3, cFeedCost = ?4, IntFeed = ?6, TotalCost = ?7, "
        "NetReturn = ?8, FeedCostperGain = ?9, TotalCostperGain = ?10, BrkEven = ?11, SaleBrkEven = ?12, PurchaseBrkEven = ?13, "
        "RunIntFeed = ?14, RunTotalCost = ?15, RunNetReturn = ?16, RunBrkEven = ?17 WHERE " + key + " = ?5");
    QString log;
    double totalFed = 0, totalPredicted = 0;
    // The pen numbers are read out completely and the statement reset, since the loop drops a
    // table and SQLite refuses DROP TABLE while a SELECT on the same connection is still under
    // way.
    std::vector<long long> penIds;
    while (sqlite3_step(pens) == SQLITE_ROW)
        penIds.push_back(sqlite3_column_int64(pens, 0));
    sqlite3_reset(pens);
    for (const long long pen : penIds) {
        if (!b.ok)
            break;
        if (!projection) {
            // These run anew for every pen, in this order and without a pen number bound, and the
            // TEMP table they leave has to go before the next round.
            for (const std::string &sql : feedFed)
                b.Exec(sql);
            if (b.TableExists("TEMP"))
                b.Exec("DROP TABLE TEMP");
        }
        std::vector<BareRow> penRows;
        if (projection) {
            sqlite3_bind_int64(rows, 1, pen);
            while (sqlite3_step(rows) == SQLITE_ROW) {
                BareRow r;
                r.key = sqlite3_column_int64(rows, 0);
                r.metric = sqlite3_column_int(rows, 1) != 0;
                r.pTotalDMI = Column(rows, 2);
                r.economics = EconomicsAt(rows, 4);
                r.economics.pFeedCost = Column(rows, 3);
                penRows.push_back(r);
            }
        } else {
            // Two queries supply a weighing: this one the economics, the stored one the intake and
            // feed cost. The hash joins them by PeriodRecord without another lookup in the
            // database per row.
            QHash<long long, BareRow> byKey;
            sqlite3_bind_int64(periods, 1, pen);
            while (sqlite3_step(periods) == SQLITE_ROW) {
                BareRow r;
                r.key = sqlite3_column_int64(periods, 0);
                r.metric = sqlite3_column_int(periods, 1) != 0;
                r.economics = EconomicsAt(periods, 3);
                byKey.insert(r.key, r);
            }
            sqlite3_reset(periods);
            // The stored query names its parameter, so its position is looked up rather than
            // assumed.
            sqlite3_bind_int64(rows, sqlite3_bind_parameter_index(rows, ":PenRecordID"), pen);
            while (sqlite3_step(rows) == SQLITE_ROW) {
                // The row order is that of the stored query, and its feed cost is put over the
                // empty one from the hash. A key not found would give a default row with key 0 and
                // no economics.
                BareRow r = byKey.value(sqlite3_column_int64(rows, 0));
                r.pTotalDMI = Column(rows, 2);
                r.economics.pFeedCost = Column(rows, 3);
                penRows.push_back(r);
            }
        }
        sqlite3_reset(rows);
        // An empty pen adds no log block and no totals; the log line further down relies on this
        // when it takes its unit from the first row.
        if (penRows.empty())
            continue;
        double predictedKg = 0, predictedCost = 0;
        for (const BareRow &r : penRows) {
            if (!r.pTotalDMI)
                continue;
            // Sums are kept in kilograms because records of a pen may differ in unit: 1800 from a
            // metric record adds 1800, from one in pounds 816.48. A missing feed cost counts as 0,
            // yet the intake still takes part.
            predictedKg += r.metric ? *r.pTotalDMI : *r.pTotalDMI * LbToKg;
            predictedCost += r.economics.pFeedCost.value_or(0);
        }
        // Both stay 0 when the summary has no row for the pen, and the shares are then worked out
        // from zero feed fed.
        double fedKg = 0, fedCost = 0;
        sqlite3_bind_int64(fed, 1, pen);
        if (sqlite3_step(fed) == SQLITE_ROW) {
            fedKg = sqlite3_column_double(fed, 1);
            fedCost = sqlite3_column_double(fed, 2);
        }
        sqlite3_reset(fed);
        for (const BareRow &r : penRows) {
            if (!r.pTotalDMI)
                continue;
            const tarv::AllocatedShare share = tarv::ShareOfPen({r.metric, *r.pTotalDMI, r.economics.pFeedCost}, predictedKg,
                                                                predictedCost, fedKg, fedCost, LbToKg);
            // Works on a copy that gets its allocated feed cost before the economics are brought
            // up to date, so the update sees the new cost and not an older one.
            tarv::RecordEconomics e = r.economics;
            e.cFeedCost = share.cFeedCost;
            tarv::AllocationEconomicsUpdate(e, InterestRate,
                                            projection ? tarv::ResultRecordKind::Projection : tarv::ResultRecordKind::Period);
            sqlite3_bind_double(update, 1, share.pPercentDMI);
            sqlite3_bind_double(update, 2, share.cTotalDMI);
            sqlite3_bind_double(update, 3, share.pPercentFeedCost);
            sqlite3_bind_double(update, 4, share.cFeedCost);
            sqlite3_bind_int64(update, 5, r.key);
            const std::optional<double> values[] = {e.IntFeed,      e.TotalCost,   e.NetReturn,       e.FeedCostperGain,
                                                    e.TotalCostperGain, e.BrkEven, e.SaleBrkEven,     e.PurchaseBrkEven,
                                                    e.RunIntFeed,   e.RunTotalCost, e.RunNetReturn,   e.RunBrkEven};
            for (int i = 0; i < 12; ++i) {
                // Positions 5 and 11 are BrkEven and RunBrkEven, which are stored as whole
                // numbers: 97.5 is bound as 98, as llround takes halves away from zero. An empty
                // value goes the other way and becomes NULL.
                if ((i == 5 || i == 11) && values[i])
                    sqlite3_bind_int64(update, 6 + i, std::llround(*values[i]));
                else
                    BindValue(update, 6 + i, values[i]);
            }
            b.ok = b.ok && b.Check(sqlite3_step(update));
            // SQLite rejects new bindings on a statement that was stepped and not reset. A reset
            // keeps the old values, so every one of the 17 parameters is bound again for each
            // record.
            sqlite3_reset(update);
        }
        log += tarv::PenLogBlock(projection, pen, tarv::UnitLabel(penRows.front().metric), fedKg, predictedKg);
        totalFed += fedKg;
        totalPredicted += predictedKg;
    }
    log += tarv::SummaryLogBlock(QStringLiteral(" kg"), totalFed, totalPredicted);
    // Statements still open would make sqlite3_close fail. In gain projection periods is null,
    // which sqlite3_finalize ignores.
    for (sqlite3_stmt *stmt : {pens, rows, periods, fed, update})
        sqlite3_finalize(stmt);
    // After a failure Exec skips the COMMIT, and closing the connection then rolls the open
    // transaction back, leaving the file as it was.
    b.Exec("COMMIT");
    sqlite3_close(b.db);
    benchmark::DoNotOptimize(log);
    return b.ok;
}

void BM_ResultsStepBare(benchmark::State &state)
{
    EnsureBenchmarkApplication();
    const bool projection = state.range(0) == 0;
    QTemporaryDir dir;
    const QString path = Copy(dir, QStringLiteral("Bare.MDB"));
    // All iterations work on one copy, so each starts from the records the one before has written.
    for (auto _ : state)
        if (!BareResultsStep(path, projection))
            state.SkipWithError("a statement failed");
    state.SetLabel(projection ? "gain projection" : "feed requirement");
}
BENCHMARK(BM_ResultsStepBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
