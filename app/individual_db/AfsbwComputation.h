#pragma once
// The AFSBW computation ("Compute"): recomputes the adjusted final shrunk body weight cAFSBW of every
// animal, and EBF and CF where the method needs them, by one of five methods or by the ordered chain,
// then multiplies every weight by the factor. All of it is one transaction on the database, each step
// in a savepoint of its own: a step that fails is undone alone, the next steps run, and the failures
// are told once at the end. A database that another connection holds longer than the wait is left as it
// was (busy).

#include "Database.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tarv {

// The methods of "Compute Adjusted Final Shrunk Body Weight (AFSBW) from :".
enum class AfsbwMethod { None = -1, HipHeight = 0, CarcassTraits = 1, UserInput = 2, EbfAndHcw = 3, YgAndHcw = 4 };

struct AfsbwOptions {
    AfsbwMethod method = AfsbwMethod::CarcassTraits;
    // "AFSBW in this order: ..." (0 clear, 1 ticked, 2 greyed): any value but 0 keeps earlier weights;
    // 1 runs the chain.
    int orderedChain = 0;
    int ribFat = 0;         // "Compute EBF/CF from 9-11th rib fat": 1 computes CF and EBF from rib fat first
    QString factor = QStringLiteral("1");   // "Factor" as typed
};

struct AfsbwOutcome {
    bool noMethod = false;   // refused before anything changed
    bool noDatabase = false; // empty path or no such file: nothing done
    bool busy = false;       // another connection held the database longer than the wait: nothing done
    QStringList steps;       // stored queries and statements run, in order
    QStringList failures;    // the steps that failed, with the engine's description
};

// Called with the name of each step (stored query or statement) before it runs.
using AfsbwStepHook = std::function<void(const QString &step)>;

// Runs the computation on the database file at path, with the hourglass pointer from the opening of the
// database to the end.
AfsbwOutcome ComputeAfsbw(const QString &databasePath, const AfsbwOptions &options, const AfsbwStepHook &hook = {});
// The same steps on an open database inside the caller's transaction, which the caller commits (the
// run's "Calculate", which holds the write lock from the computation to the end of its passes).
AfsbwOutcome ComputeAfsbw(db::Connection &database, const AfsbwOptions &options, const AfsbwStepHook &hook = {});

} // namespace tarv
