#pragma once
// The individual-management run behind the database tab's "Calculate": every animal of every pen of the
// window's database through the growth model, in gain projection (one pass over the whole span, or one
// per weighing) or in the feed-requirement mode (one pass per weighing, up to it).
//
// A run takes the window's options once when it starts (nothing can change them while it runs) and
// owns all of its state. It knows the window only through IndividualRunWindow: typed inputs in, typed
// results back for the window to apply. Its work on the database begins with the AFSBW computation,
// committed on its own so that it stays whatever happens after it; the rest (the diet costs, the removal of
// earlier projections and the passes) is one transaction, with a savepoint per animal: committed after the
// last pen, rolled back by every early end. A database that another connection holds longer than the wait
// ends the run before anything is done, with db::BusyMessage() (AfsbwOnlySavedBusyMessage() when the AFSBW
// computation was committed before the other program took the file); a final commit that such a database
// holds off says AfsbwOnlySavedBusyMessage() in its error box, and a results step that gives up on such a
// database after that commit says ResultsStepNotSavedBusyMessage() in its own. An animal skipped after a
// failure leaves nothing of its own behind.
// However it ends, the database is closed, the progress window closed and the pointer restored.

#include "ResultRecord.h"
#include "RunState.h"

#include "AutoArray.h"
#include "Database.h"

#include "common/CumulativeResults.h"
#include "group_projection/GrowthModel.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tarv {

// What the run asks of the window that starts it. Each is optional.
struct IndividualRunWindow {
    // The run options and the window's inputs as the run starts. The window first ticks "Animal" of
    // "Sort by ?" when no grouping box is ticked, as a click would.
    std::function<IndividualRunInputs()> startInputs;
    // The window's environment option; when it is used, the monthly table, metric, as
    // envInfo(month 1..12, column 1..8). Not set: not used.
    std::function<RunEnvironment(rt::DoubleArray &monthlyEnvironment)> checkEnvironment;
    // "Use observed DOF as background days": the animal's observed days on feed, as the run types them,
    // become the end point "Bkgnd d" and its value, as a click on "Bkgnd d" and typing into its box would.
    std::function<void(const QString &backgroundDays)> takeBackgroundDays;
    // The AFSBW computation ("Compute") on the run's database, first, in a transaction of its own that
    // the run commits before its preparation and passes. Kept when they are rolled back.
    std::function<void(db::Connection &database)> computeAfsbw;
    // The results step at the normal finish; failures raise rt::RuntimeError.
    std::function<void()> updateDataResult;
    // The passes are done and committed: the window's results are no longer out of date.
    std::function<void()> resultsCurrent;
};

// What a run says that gives up on a database held by another program or window after its AFSBW
// computation was committed.
inline QString AfsbwOnlySavedBusyMessage()
{
    return QStringLiteral("The database is in use by another program or window; only the AFSBW computation was "
                          "saved. Try again in a moment.");
}

// What a run says whose results step, a transaction of its own after the run's commit, gives up on a
// database held by another program or window: the calculation stays, and Retry or "Results" completes it.
inline QString ResultsStepNotSavedBusyMessage()
{
    return QStringLiteral("The database is in use by another program or window; the calculation was saved, only its "
                          "results step was not. Choose Retry in a moment, or press \"Results\" later, to complete it.");
}

// What a run cancelled in the progress window says when it has been rolled back.
inline QString CancelledRunMessage()
{
    return QStringLiteral("The calculation was cancelled: the database is as it was before \"Calculate\".");
}

// What a gain projection says when none of its animals reached the chosen end point within the days
// simulated, so that it wrote no Projection record and the results grid shows its headings alone.
inline QString NoProjectionMessage()
{
    return QStringLiteral("No animal reached the chosen end point within the days simulated, so this calculation "
                          "wrote no results.\n\nRaise \"Minimum simulation days\" or choose another end point under "
                          "\"Project to which end point?\".");
}

// What a gain projection says in place of NoProjectionMessage() when "Use observed DOF as background days"
// is ticked and animals that came short have no observed days on feed, so that their end point is day 0:
// how many they are (count) and the first of them, each as its record and AnimalID ("4 (B1)").
QString NoObservedDofMessage(const QStringList &firstAnimals, int count);

class IndividualRun {
public:
    IndividualRun(IndividualRunWindow window, GrowthModel &model);

    // How the last run ended.
    enum class Ending {
        NotRun,
        MaturityRangeRefused,    // before anything was touched
        EnvironmentRefused,      // the environment option or its file; before the database was touched
        PreparationFailed,       // a step of the preparation failed; its work rolled back
        EnvironmentStopped,      // a pass could not get its environment; its work rolled back
        Aborted,                 // Abort in the calculation error box; its work rolled back unless committed
        Cancelled,               // Cancel in the progress window; its work rolled back
        Failed,                  // a failure no step handles, reported; its work rolled back unless committed
        Finished,
    };

    // Set by the window; without them nothing is shown.
    // The progress window: a pen ("Pen: 12", progress 0), an animal's progress (0 to 1), its closing.
    std::function<void(const QString &text)> showPen;
    std::function<void(double fraction)> showProgress;
    std::function<void()> closeStatus;
    // Asked at every pen and animal boundary while the passes run (pending window messages may run
    // meanwhile): true ends the run there, rolled back.
    std::function<bool()> cancelRequested;
    // The passes are over: Cancel is no longer offered.
    std::function<void()> passesEnded;
    // Shows the run's log in a text window of its own (called only when the log holds text).
    std::function<void(const QString &text)> showLog;
    // The results step at the normal finish and the AFSBW computation, as the window gave them.
    std::function<void()> updateDataResult;
    std::function<void(db::Connection &database)> computeAfsbw;
    // Today's date: day 0 of a whole-span animal without a first day.
    std::function<double()> today;
    // The progress window's picture: 2 while an intake search runs, 1 after each requirement pass.
    std::function<void(int image)> showConvergencePicture;
    // The daily economics window of an animal whose Flag1 is set: its identifier, the last day shown,
    // the pass's diet costs ($/kg DM) and intakes, and its economics.
    std::function<void(const QString &animalId, int dayCount, const rt::DoubleArray &dietCost,
                       const rt::DoubleArray &dmi, const CumulativeResults &economics)>
        showEconomics;

    // The "Calculate" action of the database tab.
    void CalculateIndividualManagement();

    Ending LastEnding() const { return ending_; }
    // The state the last run left: its last pass's arrays and values, its log.
    const IndividualRunState &State() const { return st_; }

private:
    struct Work;
    struct RunEnds {
        Ending ending;
    };
    // Ignore in the calculation error box where it skips the rest of a pen or an animal.
    struct Skipped {
        QString description;
    };

    void Run(Work &w);
    bool StartChecks(Work &w);
    bool EnvironmentGate(Work &w);
    void Prepare(Work &w);
    void PreparationStep(Work &w, const std::function<void()> &step);
    void PenLoop(Work &w);
    void AnimalLoop(Work &w, const db::Rows &animals, int penId);
    void Animal(Work &w, const db::Record &animal, int penId);
    // Ends the run as cancelled when the user has asked to.
    void CancelPoint(Work &w);
    void GainProjectionHead(Work &w, const db::Record &animal, int penId);
    void RequirementHead(Work &w, const db::Record &animal, int penId);
    // The diet rows of the animal's pass up to a weighing.
    db::Rows PeriodDiets(Work &w, int penId, const db::Record &period);
    // One model pass; period is the weighing of a per-weighing pass.
    void Pass(Work &w, const db::Rows &diets, const db::Record *period = nullptr);
    // The weighing's observed weight, carcass weight and gain from the pass's diet rows.
    void ReadPassObservedValues(Work &w, const db::Rows &diets);
    // The requirement pass's search for the intake behind the observed gain, from the first call's mean
    // relative intake and gain; false when it failed.
    bool ConvergeOnObservedGain(Work &w, double firstRelativeDmi, double firstAdg);
    // The steps after the model shared by every mode: end points, dressing, economics, the economics
    // window and the same-maturity values, on days 0 to the pass's last day.
    struct PassEconomics;
    void PostProcess(Work &w, PassEconomics &out);
    // What a result record of the pass takes.
    ResultRecordInputs RecordInputs(Work &w, const PassEconomics &economics) const;
    // A gain-projection pass's Projection record (none without a record day).
    void AppendProjectionRecord(Work &w);
    // A requirement pass's results into its weighing's Period record.
    void WritePeriodResults(Work &w, const db::Record &period);
    // Empties the result fields of a weighing the requirement pass could not compute.
    void ClearPeriod(Work &w, const db::Record &period);
    // Empties the result fields of every weighing of an animal the requirement pass passes over.
    void ClearAnimalPeriods(Work &w, const db::Record &animal, int penId);
    void Finish(Work &w);
    // Tells the user why a gain projection wrote no record: no animal reached the end point.
    void SayWhyNoProjection(Work &w);
    // Closes the database (rolling back what the run has not committed), the progress window and the
    // hourglass; on every way out of a run that got past its start checks.
    void RunCleanUp(Work &w);
    // One step under the calculation error handler: Retry runs it again from its start, Abort ends the
    // run, Ignore skips the rest of the pen or animal at hand (Skipped) or, outside the loops, goes on
    // after the step (false).
    bool Step(Work &w, const std::function<void()> &step);

    IndividualRunWindow window_;
    GrowthModel &model_;
    IndividualRunState st_;
    Ending ending_ = Ending::NotRun;
};

// The elapsed-time text of "Time elapsed: ", from milliseconds.
QString ElapsedTimeText(qint64 milliseconds);

} // namespace tarv
