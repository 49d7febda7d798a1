#pragma once
// The group-management run behind "Calculate": the scenario's inputs become one call of the growth model
// over the whole feeding span; the results give the end-point days, the dressing shift, the result grid,
// the end-point text and the reports. The run reads its scenario and hands its results back through the
// window's hooks (scenario/ScenarioInputs.h wires them): the window changes only when a run gets through,
// so that a run that stops at a message, a "No" or an aborted error leaves its grid, texts and run state
// as they were.

#include "GrowthModel.h"
#include "feeding/GroupRunInputs.h"
#include "feeding/EnvironmentTable.h"
#include "feeding/ProjectionRunState.h"
#include "feeding/ReportTables.h"
#include "feeding/ScenarioSheet.h"
#include "ResultGrid.h"

#include <QString>

#include <functional>
#include <vector>

namespace tarv {

// A report written into the report text by a run, when its check box is ticked.
struct ReportContext {
    const ScenarioSheet &scenario;
    const ProjectionRunState &run;
    QString &text;
    // The tables written, when they are kept.
    ReportTables *tables = nullptr;
    // Appends one line.
    void Report(const QString &line);
    // Where the next line begins.
    qsizetype Here() const { return text.size(); }
    // Marks a table that has been written.
    void Table(const ReportTable &table)
    {
        if (tables)
            tables->push_back(table);
    }
};
struct GroupReport {
    GroupReportKind kind;   // written when the scenario ticks it
    QString title;
    std::function<void(ReportContext &)> write;
};
// The reports of a group run, in the order they are written (without a quick-summary window).
std::vector<GroupReport> GroupReports();

// What a run that got through leaves for the window.
struct GroupRunResult {
    ProjectionRunState run;
    GridState grid;    // the result grid: its heading row and a row for each day
    QString dtfText;   // the end points' days and dates
    QString report;    // the reports' text
    ReportTables reportTables;   // where its tables lie
};

class GroupRun {
public:
    explicit GroupRun(GrowthModel &model);

    // The window's hooks. Ends the window's open cell edits before anything is read.
    std::function<void()> commitEdits;
    // The scenario as the window shows it now.
    std::function<ScenarioSheet()> readSheet;
    // At the start of each attempt: the window reads its diet rows into its periods and checks its
    // environment option (a refused option has said why).
    std::function<EnvironmentOption()> prepareAttempt;
    // Takes the results of a run that got through.
    std::function<void(GroupRunResult &&)> commit;

    // Shows the model's messages in a new text window; set by the window.
    std::function<void(const QString &text)> showModelMessages;
    // The width of a text in the window's font, twips (without a window: 90 twips a character).
    TextWidthTwips textWidth;
    // The reports the run writes.
    std::vector<GroupReport> reports = GroupReports();
    // Reads the run's inputs from the window (after prepareAttempt).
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

    bool InputsGiven(const ScenarioSheet &sheet);
    bool SettingsUsable(const ScenarioSheet &sheet);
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

    GrowthModel &model_;
};

} // namespace tarv
