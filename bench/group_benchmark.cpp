// The group-management "Calculate" of a 365-day scenario, headless, next to the bare model call it makes,
// and the "Simulation" page's refresh with the filled grid (offscreen): once with the new grid to show,
// once as a keystroke in an input box refreshes the window.
#include "group_projection/GroupRun.h"
#include "scenario/GrowController.h"
#include "scenario/frmGrow.h"
#include "shell/ShellState.h"

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tarv;

const ModelSettingsArray Settings = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 478, 0.6, 0.2, 0.96, 0.891, 0.4536, 2.54, 1.609, 0.01};

// A steer of 300 kg on two diets for 30 and 334 days (365 simulated days with day 0) in a monthly
// environment with both stress adjustments.
void Prepare(GrowState &s, GrowController &c, const QString &environmentFile)
{
    Shell().PendingFileName.clear();
    Shell().CommandLine.clear();
    c.Form_Load();
    s.ModelSettings = Settings;
    c.SetInputText(0, QStringLiteral("Mar/01/2024"));
    c.SetInputText(1, QStringLiteral("300"));
    c.SetInputText(2, QStringLiteral("580"));
    c.SetInputText(38, QStringLiteral("60"));
    c.SetInputText(5, QStringLiteral("2"));
    c.SetInputText(21, environmentFile);
    const char *rows[2][8] = {{"30", "100", "5", "1.1", "2", "100", "2.6", "0.18"},
                              {"334", "100", "5", "1.1", "2", "100", "2.9", "0.20"}};
    for (int r = 0; r < 2; ++r)
        for (int col = 1; col <= 8; ++col)
            c.SetGridCell(s.FG1, r + 1, col, QString::fromLatin1(rows[r][col - 1]));
    for (int m = 1; m <= 12; ++m) {
        const double values[8] = {m * 2.0 - 8, m * 2.0 - 9, 60, 10, 15, 2, 1, 2};
        for (int col = 1; col <= 8; ++col)
            s.Fg2.Cell(m, col) = QString::number(values[col - 1]);
    }
    c.SetCheck(QStringLiteral("Check9"), 1);
    c.SetCheck(QStringLiteral("Check10"), 1);
    c.SetCheck(QStringLiteral("Check28"), 0);
    for (int k = 0; k < 5; ++k)
        c.SetCheck(QStringLiteral("Check7(%1)").arg(k), 0);
}

QString EnvironmentFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("Monthly.Dat"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#TRUE#\r\n");
    return path;
}

// Keeps the arrays of the run's model call, so that the bare call gets the same.
class CapturingModel final : public GrowthModel {
public:
    rt::DoubleArray InVar, DataInArray, OutVar, DataOutArray, BWMatrix;
    rt::BoolArray blnSettings;
    void QuendalModel(rt::DoubleArray &inVar, rt::DoubleArray &dataIn, rt::BoolArray &settings, rt::DoubleArray &outVar,
                      rt::DoubleArray &dataOut, rt::DoubleArray &bw, std::string &msg) override
    {
        InVar = inVar;
        DataInArray = dataIn;
        blnSettings = settings;
        OutVar = outVar;
        DataOutArray = dataOut;
        ProcessGrowthModel().QuendalModel(inVar, dataIn, settings, outVar, dataOut, bw, msg);
    }
};

void GroupCalculate365Days(benchmark::State &state)
{
    QTemporaryDir dir;
    GrowState s = DesignState();
    GrowController c(s);
    Prepare(s, c, EnvironmentFile(dir));
    for (auto _ : state) {
        GroupRun run(c, ProcessGrowthModel());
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
    Prepare(s, c, EnvironmentFile(dir));
    CapturingModel captured;
    GroupRun(c, captured).CalculateGroupManagement();
    GrowthModel &model = ProcessGrowthModel();
    const double initial = captured.DataOutArray(1, 0);
    rt::DoubleArray bw;
    std::string msg;
    for (auto _ : state) {
        captured.DataOutArray(1, 0) = initial;
        msg.clear();
        model.QuendalModel(captured.InVar, captured.DataInArray, captured.blnSettings, captured.OutVar,
                           captured.DataOutArray, bw, msg);
        benchmark::DoNotOptimize(captured.DataOutArray(1, 365));
    }
}

// The window after a 365-day run, its "Simulation" page in front.
struct RunWindow {
    QTemporaryDir dir;
    frmGrow w;
    RunWindow()
    {
        Prepare(w.state, w.controller, EnvironmentFile(dir));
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
