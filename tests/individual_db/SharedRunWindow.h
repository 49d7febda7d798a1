#pragma once
// The scenario window that both programs of the shared-database tests run "Calculate" and "Results" from:
// on the database, set for gain projection over the whole span to day 200, each animal sold after 200
// background days, without environment.

#include "scenario/GrowController.h"
#include "scenario/GrowState.h"

#include <QString>

namespace tarv::test {

inline const ModelSettingsArray SharedRunSettings = {1.12, 1, 1.12, 1, 0.96, 1, 1, 0.92, 1.08, 1,
                                                     478,  0.75, 0.2, 0.96, 0.891, 0.4536, 2.54, 1.609344, 0.05};

struct RunWindow {
    GrowState s = DesignState();
    GrowController c{s};
    explicit RunWindow(const QString &path)
    {
        s.ModelSettings = SharedRunSettings;
        s.InputCell(40).text = path;
        c.SelectOption(QStringLiteral("Option1"), 0);
        c.SetCheck(QStringLiteral("Check28"), 0);
        s.Control(QStringLiteral("Text3")).text = QStringLiteral("200");
        c.SelectOption(QStringLiteral("Option11"), 3);
        s.InputCell(7).text = QStringLiteral("200");
        s.CalculationPending = false;
    }
};

} // namespace tarv::test
