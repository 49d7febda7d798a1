#pragma once
// A scenario window's state and controller without widgets, as the scenario tests use them.

#include "scenario/GrowController.h"
#include "scenario/GrowControls.h"

#include <QString>

namespace tarv::test {

// Model settings with the unit factors of the installed file and multipliers of 1.
inline ModelSettingsArray UnitFactorSettings()
{
    ModelSettingsArray s{};
    for (int i = 0; i <= SettingsItem::HolsteinDmiOff; ++i)
        s[size_t(i)] = 1.0;
    s[SettingsItem::PoundsToKilograms] = 0.4536;
    s[SettingsItem::InchesToCentimetres] = 2.54;
    s[SettingsItem::MilesToKilometres] = 1.609344;
    return s;
}

// The installed settings file beside the test program, and no user's copy.
inline SettingsFiles InstalledSettingsOnly() { return {QString(), StandardSettingsFiles().installed}; }

struct ScenarioWindow {
    GrowState state = DesignState();
    GrowController controller{state};

    // A new window that reads its model settings from the given files.
    explicit ScenarioWindow(const SettingsFiles &files = InstalledSettingsOnly())
    {
        controller.settingsFiles = files;
        controller.Form_Load();
    }

    QString &Cell(int row, int col) { return state.FG1.Cell(row, col); }
    QString &Input(int index) { return state.InputCell(index).text; }
    // Types a row of the periods grid: days, animals, BCS, activity, hide code, RDMI, ME, cost.
    void TypePeriod(int row, const QStringList &texts)
    {
        for (int c = 0; c < texts.size(); ++c)
            controller.SetGridCell(state.FG1, row, c + 1, texts.at(c));
    }
};

} // namespace tarv::test
