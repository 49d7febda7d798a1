#pragma once
// The AFSBW computation ("Compute"): recomputes the adjusted final shrunk body weight cAFSBW of every
// animal, and EBF and CF where the method needs them, by one of five methods or by the ordered chain,
// then multiplies every weight by the factor. All of it is one transaction on the database, each step
// in a savepoint of its own: a step that fails is undone alone, the next steps run, and the failures
// are told once at the end.

#include <QString>
#include <QStringList>

#include <functional>

namespace tarv {

struct GrowState;

// The methods of the option buttons Option10(0) to (4).
enum class AfsbwMethod { None = -1, HipHeight = 0, CarcassTraits = 1, UserInput = 2, EbfAndHcw = 3, YgAndHcw = 4 };

struct AfsbwOptions {
    AfsbwMethod method = AfsbwMethod::CarcassTraits;
    int orderedChain = 0;   // Check29: any value but 0 keeps earlier weights; 1 runs the chain
    int ribFat = 0;         // Check34: 1 computes CF and EBF from rib fat first ("EBF && HCW")
    QString factor = QStringLiteral("1");   // Text8 as typed
};

struct AfsbwOutcome {
    bool noMethod = false;   // refused before anything changed
    bool noDatabase = false; // empty path or no such file: nothing done
    QStringList steps;       // stored queries and statements run, in order
    QStringList failures;    // the steps that failed, with the engine's description
};

// The options as the window shows them.
AfsbwOptions AfsbwOptionsOf(const GrowState &s);

// Called with the name of each step (stored query or statement) before it runs.
using AfsbwStepHook = std::function<void(const QString &step)>;

// Runs the computation on the database file at path, with the hourglass pointer from the opening of the
// database to the end.
AfsbwOutcome ComputeAfsbw(const QString &databasePath, const AfsbwOptions &options, const AfsbwStepHook &hook = {});

// The "Compute" button (Command21): computes on the database of InputCell(40). Without a method it says
// so and shows the page "Options" (SSTab4 = 2); failed steps are told in one message at the end.
AfsbwOutcome Command21_Click(GrowState &s);

} // namespace tarv
