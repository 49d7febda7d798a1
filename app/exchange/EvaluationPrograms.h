#pragma once
// The two outside evaluation programs: where each one's path is kept, where it is looked for, the
// arguments it is started with, and the start itself (a detached process, never through a shell).

#include "EvaluationDataFile.h"

#include <QString>
#include <QStringList>

#include <array>

namespace tarv {

// The per-user settings that keep a program's path: application "TARV", section "Perclar" or "QOR",
// value "Path"; one path per program.
inline QString EvaluationSettingsApp() { return QStringLiteral("TARV"); }
QString EvaluationSettingsSection(EvaluationProgram program);
inline QString EvaluationSettingsValue() { return QStringLiteral("Path"); }

// The program's name on the search path ("perclar", "qor").
QString EvaluationProgramName(EvaluationProgram program);
// The program found by its name on the search path; empty when it is not there.
QString DefaultEvaluationProgramPath(EvaluationProgram program);
// True when path names an existing file that may be run.
bool IsStartableProgram(const QString &path);

// The switches that the window's boxes stand for, in the order they are passed: "Show plots?" /G,
// "Show residual analysis?" /R, "Print results when done?" /P, "Save results in a text file?" /S,
// "Show results?" /O; ticked[i] is the value of box i.
inline constexpr int EvaluationSwitchCount = 5;
// One argument per switch: the data file (/F) and the output folder (/L), each in the program's quotes
// (single for Perclar, double for QOR), then the ticked switches. outputFolder ends in "/".
QStringList EvaluationArguments(EvaluationProgram program, const QString &dataFile, const QString &outputFolder,
                                const std::array<bool, EvaluationSwitchCount> &ticked);
// The arguments as one command-line text: a blank before each.
QString EvaluationArgumentText(const QStringList &arguments);

// Starts the program on its own, in workingFolder, with the arguments as they are (each one argument
// whatever it holds); not waited for. False and *error when it cannot be started.
bool StartEvaluationProgram(const QString &program, const QStringList &arguments, const QString &workingFolder,
                            QString *error = nullptr);

} // namespace tarv
