#pragma once
// The results step of the individual-management run: sharing each pen's fed feed out to its animals,
// the economics after that allocation, the intake log and the binding of the results grid to a stored
// result query.

#include "RunOptions.h"

#include <QString>

#include <functional>

namespace tarv {

// Whether the results step does its work yet. While it does not, "Results" stays disabled.
inline constexpr bool ResultsStepIsBuilt = true;

// What the results step shows while and after it works. Each is optional.
struct ResultsStepDisplay {
    // The progress window: shown with the text (picture hidden, bar at 0); its bar moved (0 to 1).
    std::function<void(const QString &text)> showStatus;
    std::function<void(double fraction)> setProgress;
    // The window's calculation log: text appended at the end; shown.
    std::function<void(const QString &text)> appendLog;
    std::function<void()> showLog;
    // The main window's "&Show background calculation" is checked.
    std::function<bool()> showBackgroundCalculation;
    // The width of a text in the results grid's font, in twips (for fitting its columns).
    std::function<int(const QString &text)> textWidth;
};

// What the results step reads from the window when it starts.
struct ResultsStepInputs {
    QString databasePath;
    QString feedInterestPercent;   // "Feed interest" box as typed, %/year
    RunOptions options;            // the run mode, the allocation switches and the grouping of the results
    double poundsToKilograms = 0.4536;   // the model settings' lb to kg factor
};

// Runs the results step on the database as one transaction: every pen's allocation and economics are
// saved together or not at all; its log goes to the display. True when the database holds pens: the
// results grid is then to be bound to the stored result query of the run options (BindResultQuery).
// Failures are raised as rt::RuntimeError for the caller's own handling; the database is then as it was
// and the log gets nothing of the pass. The progress window is left shown: the caller closes it.
bool RunResultsStep(const ResultsStepInputs &inputs, const ResultsStepDisplay &display = {});

} // namespace tarv
