#pragma once
// The scenario that group runs start from in tests and benchmarks: a steer of 300 kg bought on Mar/01/2024
// and fed on two periods (ME 2.6 at 0.18, then ME 2.9 at 0.20).

#include "scenario/GrowController.h"
#include "common/ShellState.h"

#include <array>

namespace tarv::test {

// Settings as the installed settings file holds them.
inline const ModelSettingsArray StandardSettings = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                    478, 0.6, 0.2, 0.96, 0.891, 0.4536, 2.54, 1.609, 0.01};

// What differs between the uses of the steer.
struct TwoPeriodSteer {
    std::array<int, 2> days{5, 10};
    std::array<int, 2> animals{50, 48};
    int finalWeight = 550;
    int backgroundDays = 10;
    double profitPriceInterval = StandardSettings[size_t(SettingsItem::ProfitPriceInterval)];
};

// Loads `window` (a GrowController or a frmGrow) as a new scenario, as if the program had been started
// without a file.
template <class Window>
void LoadNewScenario(Window &window)
{
    Shell().PendingFileName.clear();
    Shell().CommandLine.clear();
    window.Form_Load();
}

// Types one row of the periods grid.
inline void EnterPeriod(GrowState &state, GrowController &controller, int row, int days, int animals, double me,
                        double cost, double bcs = 5, double activity = 1.1, double hide = 2, double rdmi = 100)
{
    const double values[] = {double(days), double(animals), bcs, activity, hide, rdmi, me, cost};
    for (int c = 1; c <= 8; ++c)
        controller.SetGridCell(state.FG1, row, c, QString::number(values[c - 1]));
}

// Enters the steer in a loaded scenario, with no "not used" alert and no end point that must be met.
inline void EnterSteer(GrowState &state, GrowController &controller, const TwoPeriodSteer &steer = {})
{
    state.ModelSettings = StandardSettings;
    state.ModelSettings[size_t(SettingsItem::ProfitPriceInterval)] = steer.profitPriceInterval;
    controller.SetInputText(0, QStringLiteral("Mar/01/2024"));
    controller.SetInputText(Input::InitialWeight, QStringLiteral("300"));
    controller.SetInputText(Input::AdjustedFinalWeight, QString::number(steer.finalWeight));
    controller.SetInputText(38, QString::number(steer.backgroundDays));
    controller.SetInputText(Input::PeriodCount, QStringLiteral("2"));
    EnterPeriod(state, controller, 1, steer.days[0], steer.animals[0], 2.6, 0.18);
    EnterPeriod(state, controller, 2, steer.days[1], steer.animals[1], 2.9, 0.20);
    controller.SetCheck(QStringLiteral("Check28"), 0);
    for (int k = 0; k < 5; ++k)
        controller.SetCheck(QStringLiteral("Check7(%1)").arg(k), 0);
}

} // namespace tarv::test
