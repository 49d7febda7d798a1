#pragma once
// A new scenario window with usable model settings and two growth periods (5 days at ME 2.6, 10 days at
// ME 2.9), run through the group calculation with a recording growth model.

#include "RecordingGrowthModel.h"
#include "ScriptedUi.h"

#include "group_projection/GroupRun.h"
#include "scenario/GrowController.h"
#include "shell/ShellState.h"

#include <QStringList>

#include <ostream>

// Texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace tarv::test {

// Settings as the installed settings file holds them.
inline const ModelSettingsArray StandardSettings = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                    478, 0.6, 0.2, 0.96, 0.891, 0.4536, 2.54, 1.609, 0.01};

struct GroupScenario {
    ScriptedUi ui;
    GrowState state = DesignState();
    GrowController controller{state};
    RecordingGrowthModel model;
    QStringList shownMessages;   // texts of the model message windows
    std::vector<GroupReport> reports;

    GroupScenario()
    {
        Shell().PendingFileName.clear();
        Shell().CommandLine.clear();
        controller.Form_Load();
        state.ModelSettings = StandardSettings;
        controller.SetInputText(0, QStringLiteral("Mar/01/2024"));
        controller.SetInputText(1, QStringLiteral("300"));
        controller.SetInputText(2, QStringLiteral("550"));
        controller.SetInputText(38, QStringLiteral("10"));
        controller.SetInputText(5, QStringLiteral("2"));
        Period(1, 5, 50, 2.6, 0.18);
        Period(2, 10, 48, 2.9, 0.20);
        // No "not used" alert and no end point that must be met, unless a test asks for them.
        controller.SetCheck(QStringLiteral("Check28"), 0);
        for (int k = 0; k < 5; ++k)
            Tick(QStringLiteral("Check7(%1)").arg(k), false);
    }

    void Period(int row, int days, int animals, double me, double cost, double bcs = 5, double activity = 1.1,
                double hide = 2, double rdmi = 100)
    {
        const double values[] = {double(days), double(animals), bcs, activity, hide, rdmi, me, cost};
        for (int c = 1; c <= 8; ++c)
            controller.SetGridCell(state.FG1, row, c, QString::number(values[c - 1]));
    }
    void Tick(const QString &name, bool ticked = true) { controller.SetCheck(name, ticked ? 1 : 0); }
    void Box(int index, const QString &text) { controller.SetInputText(index, text); }

    void Calculate(GrowthModel *other = nullptr)
    {
        GroupRun run(controller, other ? *other : model);
        run.showModelMessages = [this](const QString &text) { shownMessages << text; };
        run.reports = reports;
        run.CalculateGroupManagement();
    }

    const ProjectionRunState &Run() const { return state.Run; }
    const RecordingGrowthModel::Call &LastCall() const { return model.calls.back(); }
};

} // namespace tarv::test
