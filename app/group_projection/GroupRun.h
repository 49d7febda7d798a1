#pragma once
// The group-management run behind "Calculate": the window's inputs become one call of the growth model
// over the whole feeding span; the results give the end-point days, the dressing shift, the result grid,
// the end-point text and the reports. The window changes only when a run gets through: a run that stops
// at a message, a "No" or an aborted error leaves its grid, texts and run state as they were.

#include "GrowthModel.h"
#include "feeding/GroupRunInputs.h"
#include "feeding/ProjectionRunState.h"
#include "ResultGrid.h"
#include "scenario/GrowController.h"

#include <QString>

#include <functional>
#include <vector>

namespace tarv {

// A report written into the report text by a run, when its check box is ticked.
struct ReportContext {
    const GrowState &window;
    const ProjectionRunState &run;
    QString &text;
    // Appends one line.
    void Report(const QString &line);
};
struct GroupReport {
    QString checkBox;   // "Check6(3)"
    QString title;
    std::function<void(ReportContext &)> write;
};
// The reports of a group run, in the order they are written.
std::vector<GroupReport> GroupReports();

class GroupRun {
public:
    GroupRun(GrowController &window, GrowthModel &model);

    // Shows the model's messages in a new text window; set by the window.
    std::function<void(const QString &text)> showModelMessages;
    // The width of a text in the window's font, twips (without a window: 90 twips a character).
    TextWidthTwips textWidth;
    // The reports the run writes.
    std::vector<GroupReport> reports = GroupReports();
    // Reads the run's inputs from the window (after its editors are committed and its diet rows read).
    std::function<GroupRunInputs()> readInputs;

    // The "Calculate" action.
    void CalculateGroupManagement();

private:
    struct Work;
    enum class Outcome { Done, Retry };
    // Ends an attempt from inside a step: Retry runs the calculation again, Done leaves the window as it was.
    struct AttemptEnds {
        Outcome outcome;
    };

    bool InputsGiven();
    bool SettingsUsable();
    Outcome Attempt(Work &w);
    bool Prepare(Work &w);
    bool ReadEnvironmentOption(Work &w);
    void ReadScalarInputs(Work &w);
    bool ExpandDays(Work &w);
    void CallModel(Work &w);
    void CorrectYieldGradeLimits(Work &w);
    void FindEndPoints(Work &w);
    bool ConfirmUnmetEndPoints(Work &w);
    void ApplyDressing(Work &w);
    void WriteReports(Work &w);
    void Commit(Work &w);
    Outcome AskAfterError(int number, const QString &description, const QString &source);

    GrowController &window_;
    GrowState &s;
    GrowthModel &model_;
};

} // namespace tarv
