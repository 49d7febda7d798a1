#pragma once
// The 365-day scenario of the group benchmarks, and what both of them measure it with.

#include "SteerScenario.h"

#include "group_projection/GroupRun.h"
#include "scenario/ScenarioInputs.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace tarv::bench {

// A monthly environment file in `dir`.
inline QString EnvironmentFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("Monthly.Dat"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#TRUE#\r\n");
    return path;
}

// A steer of 300 kg on two diets for 30 and 334 days (365 simulated days with day 0) in a monthly
// environment with both stress adjustments.
inline void Prepare365Days(GrowState &s, GrowController &c, const QString &environmentFile,
                           double profitPriceInterval = test::TwoPeriodSteer().profitPriceInterval)
{
    test::LoadNewScenario(c);
    test::EnterSteer(s, c,
                     {.days = {30, 334},
                      .animals = {100, 100},
                      .finalWeight = 580,
                      .backgroundDays = 60,
                      .profitPriceInterval = profitPriceInterval});
    c.SetInputText(Input::EnvironmentFile, environmentFile);
    for (int m = 1; m <= 12; ++m) {
        const double values[8] = {m * 2.0 - 8, m * 2.0 - 9, 60, 10, 15, 2, 1, 2};
        for (int col = 1; col <= 8; ++col)
            s.Fg2.Cell(m, col) = QString::number(values[col - 1]);
    }
    c.SetCheck(QStringLiteral("Check9"), 1);
    c.SetCheck(QStringLiteral("Check10"), 1);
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

// The process's model called, again and again, with the arrays of the run that `c` makes.
inline void BareModelCalls(benchmark::State &state, GrowController &c)
{
    CapturingModel captured;
    WindowGroupRun(c, captured).CalculateGroupManagement();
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

} // namespace tarv::bench
