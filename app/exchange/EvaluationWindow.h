#pragma once
// The model evaluation window's logic: its controls' state, the choice of variable and program, and
// "&Execute", which settles the program's path, writes the evaluation data file from the database and
// starts the program on it. The window only shows this state and forwards its events here.

#include "EvaluationDataFile.h"

#include <QString>

#include <array>
#include <functional>

namespace tarv {

// What the database tab's "Evaluation" button hands the window each time it opens it.
struct EvaluationOpening {
    QString databasePath;
    double shrinkFactor = 0.96;          // full to shrunk body weight (model settings item 13)
    bool observedAdgIsShrunk = false;    // "Observed ADG is shrunk BW?" of the opening window
    double poundsToKilograms = 0.4536;   // lb to kg (model settings item 15)
};

// The indexes of the window's check box array Check1.
namespace EvaluateCheck {
constexpr int ShowPlots = 0, ShowResidualAnalysis = 1, PrintResults = 2, SaveResultsInTextFile = 3, ShowResults = 4;
constexpr int SaveFiles = 5, AlwaysUsePredictedAdg = 6;
constexpr int Count = 7;
} // namespace EvaluateCheck

// The window's messages.
inline QString ProgramNotFoundMessage()
{
    return QStringLiteral("Could not find the program Model Evaluation. Please, select the folder in which it is installed");
}
inline QString NotEnoughDataPointsMessage()
{
    return QStringLiteral("Not enough data points to perform model evaluation");
}
// "Model Evaluation software will evaluate " and the count behind the blank of its sign.
QString WillEvaluateMessage(int dataPoints);

struct EvaluateState {
    QString Label3;                // the database path
    int Option1 = 0;               // the variable (EvaluationVariable)
    int Option2 = 0;               // the program and layout (EvaluationProgram)
    std::array<int, EvaluateCheck::Count> Check1{0, 0, 0, 1, 1, 1, 1};
    bool AlwaysUsePredictedAdgEnabled = false;   // Check1(6): only for FC and FE
    bool ExecuteEnabled = true;                  // "&Execute": off while it runs
    double shrinkFactor = 0.96;
    bool observedAdgIsShrunk = false;
    double poundsToKilograms = 0.4536;
};

class EvaluateController {
public:
    explicit EvaluateController(EvaluateState &state) : s(state) {}
    EvaluateController(const EvaluateController &) = delete;
    EvaluateController &operator=(const EvaluateController &) = delete;

    // The window is loaded: every control as at the start, then what the opener hands over.
    void Load(const EvaluationOpening &opening);
    // "Evaluation" pressed again while the window is open: only the database and the factors change.
    void Reopen(const EvaluationOpening &opening);
    // The window is unloaded ("&Return" or its close box): the main window is restored.
    void Unload();

    // The variable's options: FC and FE make "Always use predicted ADG" usable; its tick stays.
    void Option1_Click(int index);
    // The program's options.
    void Option2_Click(int index);
    void Check1_Click(int index, int value);
    // "&Execute".
    void Command1_Click();

    // The request the data file is written from, into folder.
    EvaluationRequest Request(const QString &folder) const;
    // The program's path: the stored one when it names a program, else the program on the search path
    // (then stored), else the one the user picks (stored). Empty when there is none.
    QString SettleProgramPath();

    // Set by the window: shows the state now (while "&Execute" runs); restores the main window.
    std::function<void()> changed;
    std::function<void()> restoreMainWindow;

    EvaluateState &s;

private:
    void Execute();
};

} // namespace tarv
