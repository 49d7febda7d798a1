#pragma once
// A new scenario window with usable model settings and two growth periods (5 days at ME 2.6, 10 days at
// ME 2.9), run through the group calculation with a recording growth model.

#include "RecordingGrowthModel.h"
#include "ScriptedUi.h"
#include "SteerScenario.h"

#include "group_projection/GroupRun.h"
#include "scenario/ScenarioInputs.h"

#include <QStringList>

#include <ostream>

// Texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace tarv::test {

struct GroupScenario {
    ScriptedUi ui;
    GrowState state = DesignState();
    GrowController controller{state};
    RecordingGrowthModel model;
    QStringList shownMessages;   // texts of the model message windows
    std::vector<GroupReport> reports;

    GroupScenario()
    {
        LoadNewScenario(controller);
        EnterSteer(state, controller);
    }

    void Period(int row, int days, int animals, double me, double cost, double bcs = 5, double activity = 1.1,
                double hide = 2, double rdmi = 100)
    {
        EnterPeriod(state, controller, row, days, animals, me, cost, bcs, activity, hide, rdmi);
    }
    void Tick(const QString &name, bool ticked = true) { controller.SetCheck(name, ticked ? 1 : 0); }
    void Box(int index, const QString &text) { controller.SetInputText(index, text); }

    void Calculate(GrowthModel *other = nullptr)
    {
        GroupRun run = WindowGroupRun(controller, other ? *other : model);
        run.showModelMessages = [this](const QString &text) { shownMessages << text; };
        run.reports = reports;
        run.CalculateGroupManagement();
    }

    const ProjectionRunState &Run() const { return state.Run; }
    const RecordingGrowthModel::Call &LastCall() const { return model.calls.back(); }
};

} // namespace tarv::test
