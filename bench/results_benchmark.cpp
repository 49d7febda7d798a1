// The results grid of the database tab on the generated 10,000-animal pen database: binding each of the
// 31 stored result queries (every record read, the columns fitted in the program's font) against the
// bare "SELECT * FROM" of the same query stepped through the SQLite C interface, every value read.
//
//   scripts/build bench && build/bench/bench/results_benchmark

#include "Database.h"
#include "PenDatabaseGenerator.h"
#include "individual_db/RecordRoutines.h"
#include "individual_db/ResultQueryBinding.h"
#include "scenario/DatabaseTab.h"
#include "scenario/GrowState.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>

namespace {

using namespace tarv;

// The result records a results step leaves: one projection per animal, a prediction on every weighing.
const char *const FillResults = R"(
INSERT INTO Projection (AnimalRecord, PenID, OwnerRecord, Sex, Metric, DOF, StartBW, EndBW, pADG, pDMI, pTotalDMI,
    cTotalDMI, pFeedEff, pKR, iEBF, fEBF, PredYG, k, pFeedCost, cFeedCost, PurchaseCost, VetMedProcCost, OtherCost,
    FreightSaleCost, YardageCost, IntAnimal, IntFeed, TotalCost, CarcassDisc, YGDisc, grosssale, NetReturn,
    FeedCostperGain, TotalCostperGain, BrkEven, SaleBrkEven, PurchaseBrkEven)
SELECT AnimalRecord, PenID, OwnerRecord, Sex, Metric, 180 + AnimalRecord % 40, iBW, iBW + 250 + AnimalRecord % 30,
    (250.0 + AnimalRecord % 30) / (180 + AnimalRecord % 40), 8.5 + (AnimalRecord % 17) / 10.0,
    (8.5 + (AnimalRecord % 17) / 10.0) * (180 + AnimalRecord % 40), (8.4 + (AnimalRecord % 13) / 10.0) * 190,
    6.1 + (AnimalRecord % 9) / 10.0, 8.9, 18.5, 28.0 + (AnimalRecord % 7) / 2.0, 2.8 + (AnimalRecord % 11) / 10.0,
    0.0021, 420.5, 415.25, iBW * 2.2, 45, 5, 20, 81, 38.5, 9.75, iBW * 2.2 + 620.1, 0, 12.5, 1890.4, 160.3,
    1.68, 2.61, 0, 95.2, 210.6
FROM Animal;
UPDATE Period SET oADG = 1.4, StartBW = PerBW - 120, EndBW = PerBW, pADG = 1.38 + (PeriodRecord % 9) / 100.0,
    pDMI = 9.1, pTotalDMI = 9.1 * 70, pFeedEff = 6.6, pKR = 8.7, k = 0.0023, iEBF = 19, fEBF = 27, PredYG = 3.1,
    pFeedCost = 170.2, cTotalDMI = 630, cFeedCost = 168.4, DOF = 70, PurchaseCost = 640, VetMedProcCost = 45,
    OtherCost = 5, FreightSaleCost = 20, YardageCost = 31.5, IntAnimal = 11.1, IntFeed = 1.7, TotalCost = 924.8,
    CarcassDisc = 0, YGDisc = 0, grosssale = 1010.5, NetReturn = 85.7, FeedCostperGain = 1.42,
    TotalCostperGain = 2.37, BrkEven = 0, SaleBrkEven = 97.4, PurchaseBrkEven = 215.0;
)";

// The two databases, made once: results of a gain projection, and of a feed requirement.
struct Databases {
    // Holds every file both benchmarks read; QTemporaryDir deletes its folder when destroyed, and
    // since the one instance is a function's static, the files last until the program ends.
    QTemporaryDir dir;
    QString projection, performance;
};

// The first caller pays for making the files. The projection path doubles as the "already made"
// mark, so it is filled in only after the base database has its records; a failure before that
// ends the process, and no benchmark goes on with half a database.
Databases &Made()
{
    static Databases d;
    if (!d.projection.isEmpty())
        return d;
    const QString base = d.dir.filePath(QStringLiteral("Pens.MDB"));
    QString error;
    if (!test::GeneratePenDatabase(base, {}, nullptr, &error)) {
        std::fprintf(stderr, "pen database: %s\n", qPrintable(error));
        std::exit(1);
    }
    {
        // The inner scope destroys the connection before the base file is copied below, so the
        // copies are taken from a file that this code no longer has open.
        auto c = db::Connection::Open(base);
        db::Error e;
        if (!c || !c->Execute(QString::fromLatin1(FillResults), {}, &e)) {
            std::fprintf(stderr, "result records: %s\n", qPrintable(e.description));
            std::exit(1);
        }
    }
    d.projection = d.dir.filePath(QStringLiteral("Projection.MDB"));
    d.performance = d.dir.filePath(QStringLiteral("Performance.MDB"));
    // Each result-making query gets its own copy of the base, so the tables of one run mode never
    // meet those of the other in one file.
    for (const auto &[path, step] : {std::pair{d.projection, "CreateProjectionResultTemp"},
                                     std::pair{d.performance, "CreatePerformanceResultTemp"}}) {
        QFile::copy(base, path);
        auto c = db::Connection::Open(path);
        CheckANDExecuteDB(*c, QString::fromLatin1(step));
    }
    return d;
}

// The options that choose each result query.
std::map<QString, RunOptions> OptionsOfEachQuery()
{
    // The map is keyed by query name, and emplace keeps the first options that give a name. The
    // loops try 2 x 15 x 2 x 2 = 120 combinations; those that choose the same query collapse into
    // one entry, so each query is measured once. The boxes start at 1 because 0 would mean no sort
    // box ticked.
    std::map<QString, RunOptions> chosen;
    for (RunMode mode : {RunMode::GainProjection, RunMode::FeedRequirement})
        for (int boxes = 1; boxes < 16; ++boxes)
            for (ResultSummary summary : {ResultSummary::Sum, ResultSummary::Average})
                for (bool complete : {true, false}) {
                    RunOptions o;
                    o.mode = mode;
                    // The low four bits of the counter are the four sort boxes: 5 is binary 0101
                    // and gives {true, false, true, false}.
                    o.sortBy = {bool(boxes & 1), bool(boxes & 2), bool(boxes & 4), bool(boxes & 8)};
                    o.summary = summary;
                    o.completePeriodsOnly = complete;
                    chosen.emplace(ResultRecordSource(o), o);
                }
    return chosen;
}

// A query must be read from the copy made for its own run mode; the first call here also creates
// both databases.
const QString &DatabaseOf(const RunOptions &o)
{
    return o.mode == RunMode::GainProjection ? Made().projection : Made().performance;
}

// Times the program's own binding. State and database path are set up before the loop, so making
// the databases on first use stays out of the measured time.
void Bind(benchmark::State &state, RunOptions options)
{
    GrowState s = DesignState();
    s.InputCell(40).text = DatabaseOf(options);
    for (auto _ : state) {
        ResultQueryBinding(s, options);
        benchmark::DoNotOptimize(s.DataResult.rows);
    }
    // Looked at once, after the loop: it shows the outcome of the last binding, and a failed one
    // reports its text instead of counters.
    if (!s.DataResult.failure.isEmpty()) {
        state.SkipWithError(qPrintable(s.DataResult.failure));
        return;
    }
    state.counters["rows"] = s.DataResult.RowCount();
    state.counters["columns"] = s.DataResult.ColumnCount();
}

// The floor to compare Bind with. Opening, preparing, stepping and closing all happen inside the
// timed loop, so each iteration begins with a new connection and an empty page cache of its own.
void Bare(benchmark::State &state, RunOptions options)
{
    const QByteArray path = QFile::encodeName(DatabaseOf(options));
    // Double quotes make the query's name an SQL identifier, so one with blanks or other
    // punctuation still parses.
    const QByteArray sql = "SELECT * FROM \"" + ResultRecordSource(options).toUtf8() + "\"";
    long rows = 0;
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        // Reset for each pass, so that the counter reports the rows of one pass and not the sum
        // over all iterations.
        rows = 0;
        double sum = 0;
        long bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < columns; ++i) {
                // Asking for each value in its stored type avoids a conversion that would add to
                // the time. NULL and blob values fall to the default and are not fetched.
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER: sum += double(sqlite3_column_int64(stmt, i)); break;
                case SQLITE_FLOAT: sum += sqlite3_column_double(stmt, i); break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
                    // Called after the text was fetched, as the length then refers to that UTF-8
                    // form and needs no further conversion.
                    bytes += sqlite3_column_bytes(stmt, i);
                    break;
                default: break;
                }
            }
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        // The sums have no other use; handing them over keeps the compiler from dropping the reads
        // that produced them.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = double(rows);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin while being
    // constructed. Offscreen lets the run do without a display, and a value already set by the
    // user wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TARV_PROGRAM_FOLDER"))
        qputenv("TARV_PROGRAM_FOLDER", TARV_TEMPLATE_FOLDER);
    QGuiApplication application(argc, argv);   // the columns are measured in the program's font
    // The benchmarks are registered at run time because their names come from the option map. Both
    // of a pair share the suffix, so a name filter can pick a query's two timings together.
    // Registration has to precede RunSpecifiedBenchmarks.
    for (const auto &[name, options] : OptionsOfEachQuery()) {
        benchmark::RegisterBenchmark(("Bind/" + name).toStdString().c_str(), Bind, options)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Bare/" + name).toStdString().c_str(), Bare, options)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
