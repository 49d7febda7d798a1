// The group-management "Calculate" of a 365-day scenario, headless, next to the bare model call it makes,
// and the "Simulation" page's refresh with the filled grid (offscreen): once with the new grid to show,
// once as a keystroke in an input box refreshes the window.
#include "GroupBenchmarkScenario.h"

#include "scenario/GrowController.h"
#include "scenario/frmGrow.h"

#include <QApplication>
#include <QTabWidget>

namespace {

using namespace tarv;
using namespace tarv::bench;

void GroupCalculate365Days(benchmark::State &state)
{
    QTemporaryDir dir;
    GrowState s = DesignState();
    GrowController c(s);
    Prepare365Days(s, c, EnvironmentFile(dir));
    for (auto _ : state) {
        GroupRun run = WindowGroupRun(c, ProcessGrowthModel());
        run.CalculateGroupManagement();
        benchmark::DoNotOptimize(s.Run.SimulationDays);
    }
    if (s.Run.SimulationDays != 365 || s.ResultGrid.rows != 367)
        state.SkipWithError("the run did not fill 365 days");
}

void BareModelCall365Days(benchmark::State &state)
{
    QTemporaryDir dir;
    GrowState s = DesignState();
    GrowController c(s);
    Prepare365Days(s, c, EnvironmentFile(dir));
    BareModelCalls(state, c);
}

// The window after a 365-day run, its "Simulation" page in front.
struct RunWindow {
    QTemporaryDir dir;
    frmGrow w;
    RunWindow()
    {
        Prepare365Days(w.state, w.controller, EnvironmentFile(dir));
        w.Refresh();
        w.show();
        w.Calculate_Click();
        w.SSTab2->setCurrentIndex(1);
        QApplication::processEvents();
    }
};

void SimulationPageShowsANewGrid(benchmark::State &state)
{
    RunWindow window;
    for (auto _ : state) {
        window.w.state.ResultGrid.Touch();
        window.w.Refresh();
        QApplication::processEvents();
    }
    if (window.w.state.ResultGrid.rows != 367)
        state.SkipWithError("the run did not fill the grid");
}

void KeystrokeAfterARun(benchmark::State &state)
{
    RunWindow window;
    int n = 0;
    for (auto _ : state) {
        window.w.controller.SetInputText(48, QString::number(++n % 20));
        window.w.Refresh();
    }
}

} // namespace

BENCHMARK(GroupCalculate365Days)->Unit(benchmark::kMillisecond);
BENCHMARK(BareModelCall365Days)->Unit(benchmark::kMillisecond);
BENCHMARK(SimulationPageShowsANewGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(KeystrokeAfterARun)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
