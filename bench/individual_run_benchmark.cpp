// The individual-management "Calculate" over the generated pen database (100 pens x 100 animals, gain
// projection over the whole span, minimum 200 days: 201 days a pass, one Projection record each),
// headless, next to the bare model calls it makes and the same run with a model that does no work; and
// the feed requirement by mean body weight (one pass up to each of the animals' three weighings, its
// results written into the Period record), and converging on each weighing's observed gain.
//
//   scripts/build bench && build/bench/bench/individual_run_benchmark

#include "PenDatabaseGenerator.h"

#include "Database.h"

#include "group_projection/GrowthModel.h"
#include "individual_run/IndividualRun.h"
#include "scenario/DatabaseTabInputs.h"
#include "scenario/GrowController.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tarv;

constexpr int Pens = 100, AnimalsPerPen = 100;
const ModelSettingsArray Settings = {1.12, 1, 1.12, 1, 0.96, 1, 1, 0.92, 1.08, 1,
                                     478,  0.75, 0.2, 0.96, 0.891, 0.4536, 2.54, 1.609344, 0.05};

const QString &PenDatabase()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("Pens.MDB"));
        QString error;
        if (!test::GeneratePenDatabase(path, {}, nullptr, &error))
            qFatal("The pen database could not be made: %s", qPrintable(error));
    }
    return path;
}

// A window on the pen database set for gain projection over the whole span to day 200, without environment.
struct RunWindow {
    GrowState s = DesignState();
    GrowController c{s};
    explicit RunWindow(bool requirement = false, bool converging = false)
    {
        s.ModelSettings = Settings;
        s.InputCell(40).text = PenDatabase();
        c.SelectOption(QStringLiteral("Option1"), requirement ? 1 : 0);
        // The requirement by mean body weight, or converging on the observed gain.
        c.SelectOption(QStringLiteral("Option2"), converging ? 1 : 0);
        c.SetCheck(QStringLiteral("Check28"), 0);
        s.Control(QStringLiteral("Text3")).text = QStringLiteral("200");
        // Every animal is sold after 200 background days, so that each one gets its record.
        c.SelectOption(QStringLiteral("Option11"), 3);
        s.InputCell(7).text = QStringLiteral("200");
    }
};

// A model that does nothing: the run's own work alone.
class IdleModel final : public GrowthModel {
public:
    void QuendalModel(rt::DoubleArray &, rt::DoubleArray &, rt::BoolArray &, rt::DoubleArray &, rt::DoubleArray &,
                      rt::DoubleArray &, std::string &) override
    {
    }
};

// Counts the model's calls and days while the library does the work.
class CountingModel final : public GrowthModel {
public:
    long calls = 0;
    long days = 0;
    void QuendalModel(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray, rt::BoolArray &blnSettings,
                      rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray, rt::DoubleArray &BWMatrix,
                      std::string &MSG) override
    {
        ++calls;
        days += long(InVar(0)) + 1;
        ProcessGrowthModel().QuendalModel(InVar, DataInArray, blnSettings, OutVar, DataOutArray, BWMatrix, MSG);
    }
};

void Run(benchmark::State &state, GrowthModel &model, bool requirement = false, bool converging = false)
{
    RunWindow window(requirement, converging);
    IndividualRun run(IndividualRunWindowOf(window.c), model);
    run.updateDataResult = {};
    for (auto _ : state) {
        run.CalculateIndividualManagement();
        if (run.LastEnding() != IndividualRun::Ending::Finished)
            state.SkipWithError("the run did not finish");
    }
    state.counters["animals/s"] =
        benchmark::Counter(double(Pens * AnimalsPerPen), benchmark::Counter::kIsIterationInvariantRate);
}

void IndividualCalculate10000Animals(benchmark::State &state)
{
    CountingModel model;
    Run(state, model);
    if (model.calls != long(state.iterations()) * Pens * AnimalsPerPen)
        state.SkipWithError("not every animal was projected once");
    state.counters["days/pass"] = double(model.days) / double(model.calls);
    // Each run replaces the last one's records.
    auto database = db::Connection::Open(PenDatabase());
    const auto rows = database ? database->Select(QStringLiteral("SELECT COUNT(*) AS n FROM Projection")) : std::nullopt;
    state.counters["records/animal"] =
        rows && !rows->Empty() ? rows->At(0).Value(QStringLiteral("n")).toDouble() / (Pens * AnimalsPerPen) : 0;
}

void IndividualRequirement10000Animals(benchmark::State &state)
{
    CountingModel model;
    Run(state, model, true);
    state.counters["passes/animal"] = double(model.calls) / double(state.iterations()) / (Pens * AnimalsPerPen);
    state.counters["days/pass"] = double(model.days) / double(model.calls);
}

void IndividualRequirementConverging10000Animals(benchmark::State &state)
{
    CountingModel model;
    Run(state, model, true, true);
    state.counters["calls/animal"] = double(model.calls) / double(state.iterations()) / (Pens * AnimalsPerPen);
    state.counters["days/pass"] = double(model.days) / double(model.calls);
}

void IndividualCalculateWithoutModelWork(benchmark::State &state)
{
    IdleModel model;
    Run(state, model);
}

// The model calls of the run without the run: 10,000 passes of 201 days on the arrays of one steer of the
// generated pens (grower, step-up and finisher diet).
void BareModelCalls10000Animals(benchmark::State &state)
{
    constexpr int Days = 201 - 1;
    rt::DoubleArray InVar(0, 15), DataInArray(0, 16, 0, Days), OutVar(0, 7), DataOutArray, BWMatrix;
    rt::BoolArray blnSettings(0, 10);
    const double items[] = {Days, 10, 1, 1, 1, 0, 0, 0, 478, 576, 1, 0, 0.75, 0.2, 0, 0};
    for (int i = 0; i <= 15; ++i)
        InVar(i) = items[i];
    blnSettings(0) = true;
    blnSettings(3) = true;
    for (int d = 0; d <= Days; ++d) {
        const double me = d < 60 ? 2.6 : d < 100 ? 2.8 : 3.05;
        DataInArray(1, d) = 5;
        DataInArray(7, d) = me;
        DataInArray(8, d) = 1.37 * me - 0.138 * me * me + 0.0105 * me * me * me - 1.12;
        DataInArray(9, d) = 1.42 * me - 0.174 * me * me + 0.0122 * me * me * me - 1.65;
        DataInArray(10, d) = 100;
        DataInArray(13, d) = 1;
        DataInArray(14, d) = 1;
        DataInArray(15, d) = 0.25;
    }
    GrowthModel &model = ProcessGrowthModel();
    std::string MSG;
    for (auto _ : state) {
        for (int animal = 0; animal < Pens * AnimalsPerPen; ++animal) {
            DataOutArray.Dim(0, 34, 0, Days);
            DataOutArray(1, 0) = 260 + animal % 90;
            OutVar.Fill(0);
            MSG.clear();
            model.QuendalModel(InVar, DataInArray, blnSettings, OutVar, DataOutArray, BWMatrix, MSG);
        }
        benchmark::DoNotOptimize(OutVar(1));
    }
    state.counters["animals/s"] =
        benchmark::Counter(double(Pens * AnimalsPerPen), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(IndividualCalculate10000Animals)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareModelCalls10000Animals)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(IndividualRequirement10000Animals)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(IndividualRequirementConverging10000Animals)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(IndividualCalculateWithoutModelWork)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("TARV_PROGRAM_FOLDER"))
        qputenv("TARV_PROGRAM_FOLDER", TARV_TEMPLATE_FOLDER);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
