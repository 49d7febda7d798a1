#pragma once
// The text reports of a group run: the growth report, the adjusted feed efficiency report and the summary
// report with its cost analysis and profit table, and the quick-summary line of each run in the shared
// text window. Each writer reads only the window and the run state and appends whole lines to the report
// text. A figure that cannot be computed (a division by zero, a day outside the run) is written "n/a",
// and the report goes on.

#include "GroupRun.h"

#include "VbDate.h"

#include <QString>

#include <functional>
#include <vector>

namespace tarv {

// The date and time of writing (an automation date), shown in the report titles.
using ReportClock = std::function<double()>;

// The growth report: for each ticked end point of Select, low Choice, yield grade, background lot and
// sale weight, one line per growth period up to the end point's day and a total line.
void GrowthReportBeef(ReportContext &report, double now);

// The adjusted feed efficiency report: intake, gain and conversion between the days on which the shrunk
// weight reaches 50, 60, 70, 80, 90 and 100 % of the adjusted final shrunk weight.
void FeedEfficiencyReportBeef(ReportContext &report, double now);

// The quick summary of one run: the three header lines and an empty line (written only into an empty
// text), and the data line; each line ends with "\n".
struct QuickSummaryLines {
    QString header;
    QString line;
};
using QuickSummaryWriter = std::function<void(const QuickSummaryLines &)>;

// The summary report: the end-point page (basic information, cost analysis, profit table), the
// sensitivity page of the -30 d and +30 d columns, then the quick summary when it is ticked.
void SummaryReportBeef(ReportContext &report, double now, const QuickSummaryWriter &quickSummary);

// The three reports in the order a run writes them, titled by the given clock; the summary hands its
// quick summary to `quickSummary` (the window's text window: windows/QuickSummary.h).
std::vector<GroupReport> ScenarioReports(ReportClock clock = &rt::Now, QuickSummaryWriter quickSummary = {});

} // namespace tarv
