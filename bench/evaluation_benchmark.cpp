// The evaluation data file over 20,000 Period records: 100 pens of 100 animals, two weighings each,
// with the results of a requirement pass; one data file of "ADG" pairs, the query included.
//
//   scripts/build bench && build/bench/bench/evaluation_benchmark

#include "Database.h"
#include "exchange/EvaluationDataFile.h"
#include "individual_db/DatabaseFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "BenchmarkApplication.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Pens = 100, AnimalsPerPen = 100;

// The database, made once: every animal weighed twice, each weighing with observed and predicted values
// (a few without a predicted gain, as a requirement pass leaves animals it could not solve).
const QString &Database(const QTemporaryDir &dir)
{
    static QString path;
    if (!path.isEmpty())
        return path;
    EnsureBenchmarkApplication();
    path = dir.filePath(QStringLiteral("Herd.MDB"));
    tarv::CreateDatabaseFromTemplate(path);
    auto c = tarv::db::Connection::Open(path);
    c->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :pens) "
                              "INSERT INTO Pen (PenID, PenName) SELECT i, 'Pen ' || i FROM n"),
               {{QStringLiteral("pens"), Pens}});
    c->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < :count - 1) "
                              "INSERT INTO Animal (AnimalID, PenID, Sex, Metric, iDate, iBW, Age) "
                              "SELECT 'A' || i, 1 + i / :perPen, CASE i % 2 WHEN 0 THEN 'Steer' ELSE 'Heifer' END, 1, "
                              "'2024-01-01', 280 + i % 60, 10 FROM n"),
               {{QStringLiteral("count"), Pens * AnimalsPerPen}, {QStringLiteral("perPen"), AnimalsPerPen}});
    c->Execute(QStringLiteral(
        "INSERT INTO Period (AnimalRecord, PerDate, PerBW, Metric, oADG, oDMI, DOF, pDMI, pTotalDMI, pADG) "
        "SELECT AnimalRecord, '2024-03-01', iBW + 80, 1, 1.33 + (AnimalRecord % 17) / 100.0, 8.5 + (AnimalRecord % 13) / 10.0, 60, "
        "8.7 + (AnimalRecord % 11) / 10.0, 60 * (8.7 + (AnimalRecord % 11) / 10.0), "
        "CASE WHEN AnimalRecord % 50 = 0 THEN NULL ELSE 1.3 + (AnimalRecord % 19) / 100.0 END FROM Animal UNION ALL "
        "SELECT AnimalRecord, '2024-05-01', iBW + 170, 1, 1.45 + (AnimalRecord % 23) / 100.0, 9.6 + (AnimalRecord % 7) / 10.0, 61, "
        "9.9 + (AnimalRecord % 9) / 10.0, 61 * (9.9 + (AnimalRecord % 9) / 10.0), 1.42 + (AnimalRecord % 29) / 100.0 FROM Animal"));
    return path;
}

void BM_EvaluationDataFile(benchmark::State &state)
{
    static QTemporaryDir dir;
    const QString database = Database(dir);
    tarv::EvaluationRequest request;
    request.variable = tarv::EvaluationVariable::Adg;
    request.program = tarv::EvaluationProgram::Perclar;
    request.saveFiles = false;
    request.folder = dir.path();
    int rows = 0;
    for (auto _ : state) {
        auto c = tarv::db::Connection::Open(database, nullptr, tarv::db::Connection::Access::ReadOnly);
        const tarv::EvaluationDataResult result = tarv::WriteEvaluationData(*c, request);
        if (result.outcome != tarv::EvaluationDataResult::Outcome::Written) {
            state.SkipWithError(result.failure.toStdString().c_str());
            break;
        }
        rows = result.dataPoints;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["records"] = 2.0 * Pens * AnimalsPerPen;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_EvaluationDataFile)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
