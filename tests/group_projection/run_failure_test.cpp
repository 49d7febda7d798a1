// Errors during a group run: the calculation error box and what Abort, Retry and Ignore leave behind.

#include "GroupScenario.h"

#include "RuntimeError.h"

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// The number sits after two spaces because one belongs to the label and one leads the number
// itself, as in " 13" in the input cases below. The source here comes with the model's error; an
// error raised inside a report shows "TARV" instead.
const QString DivisionByZeroBox = QStringLiteral("There was an error in the calculation\n   Code:  11\n"
                                                 "   Description: Division by zero\n   Source: Growth.Quendal");

// Everything a run may change in the window.
struct WindowResults {
    // Held by value, so a later run on the same window cannot alter the snapshot it is compared
    // with.
    GridState grid;
    QString endPoints, report;
    int page = 0;
    int days = 0;
    std::array<int, EndPoint::Count> endPointDays{};
    std::vector<double> sbw, cwp, me;
    double afsbw = 0, minYG = 0, firstDate = 0;
    std::array<double, EndPoint::Count> prices{};

    // Take the snapshot after a run that succeeded: the loop below reads day 0 even when the run
    // has no days, so the daily arrays must already have their size.
    explicit WindowResults(const GrowState &s)
        : grid(s.ResultGrid), endPoints(s.controls.at(QStringLiteral("DTFText")).text),
          report(s.controls.at(QStringLiteral("ResultReport")).text), page(s.SSTab2), days(s.Run.SimulationDays),
          endPointDays(s.Run.EndPointDays), afsbw(s.Run.ProjectionInputs.AFSBW), minYG(s.Run.ProjectionInputs.MinYG),
          firstDate(s.Run.FirstSimulationDate), prices(s.Run.SalePrices)
    {
        // The end is inclusive because a run of N days has values for day 0 to day N; 16 days give
        // 17 entries in each vector.
        for (int d = 0; d <= days; ++d) {
            sbw.push_back(s.Run.DailyResults.DailySBW(d));
            cwp.push_back(s.Run.DailyResults.DailyCWP(d));
            me.push_back(s.Run.DailyInputs.DailyME(d));
        }
    }
    // Uses EXPECT throughout so that one failure lists every field that differs; the text in where
    // tells which answer or case it came from.
    void ExpectSame(const WindowResults &o, const std::string &where) const
    {
        EXPECT_EQ(grid.rows, o.grid.rows) << where;
        EXPECT_EQ(grid.cells, o.grid.cells) << where;
        EXPECT_EQ(grid.colWidth, o.grid.colWidth) << where;
        // Equal cells are not enough: the revision must also stand still, so the grid may not be
        // changed and then put back under a new revision.
        EXPECT_EQ(grid.revision, o.grid.revision) << where;
        EXPECT_EQ(endPoints, o.endPoints) << where;
        EXPECT_EQ(report, o.report) << where;
        EXPECT_EQ(page, o.page) << where;
        EXPECT_EQ(days, o.days) << where;
        EXPECT_EQ(endPointDays, o.endPointDays) << where;
        EXPECT_EQ(sbw, o.sbw) << where;
        EXPECT_EQ(cwp, o.cwp) << where;
        EXPECT_EQ(me, o.me) << where;
        EXPECT_EQ(afsbw, o.afsbw) << where;
        EXPECT_EQ(minYG, o.minYG) << where;
        EXPECT_EQ(firstDate, o.firstDate) << where;
        EXPECT_EQ(prices, o.prices) << where;
    }
};

// A report of the run, written when the window ticks its box ("Check6(3)" to "Check6(5)").
GroupReport Report(const char *checkBox, const char *title, std::function<void(ReportContext &)> write)
{
    const QString box = QString::fromLatin1(checkBox);
    // Any text other than the first two falls through to Summary, so a mistyped box name gives a
    // summary report and no error.
    const GroupReportKind kind = box == QLatin1String("Check6(3)")   ? GroupReportKind::Growth
                                 : box == QLatin1String("Check6(4)") ? GroupReportKind::FeedEfficiency
                                                                     : GroupReportKind::Summary;
    return {kind, QString::fromLatin1(title), std::move(write)};
}

} // namespace

TEST(GroupRunFailure, AbortOrIgnoreBeforeTheResultsLeaveTheWindowAsBefore)
{
    for (MsgResult answer : {MsgResult::Abort, MsgResult::Ignore}) {
        // A new scenario for each answer keeps the prompts, model calls and failure count of one
        // pass out of the next.
        GroupScenario g;
        g.reports = {Report("Check6(3)", "Growth report", [](ReportContext &r) { r.Report(QStringLiteral("day 0")); })};
        g.Tick(QStringLiteral("Check6(3)"));
        g.Calculate();
        // Set by hand after the good run and before the snapshot, so a failed run that turns the
        // page is noticed.
        g.state.SSTab2 = 1;
        const WindowResults before(g.state);
        ASSERT_EQ(before.report, QStringLiteral("day 0\n"));

        // Other inputs, and a model that fails once; the model also had messages to give.
        g.Period(2, 20, 48, 3.1, 0.25);
        g.Box(2, QStringLiteral("600"));
        g.Box(0, QStringLiteral("Apr/01/2024"));
        g.Box(30, QStringLiteral("2.50"));
        g.model.failures = 1;
        g.model.message = "never seen";
        // The answer is queued before the run because the box is answered while Calculate is still
        // running.
        g.ui.answers << answer;
        g.Calculate();
        ASSERT_EQ(g.ui.prompts.size(), 1);
        EXPECT_EQ(g.ui.prompts[0].text, DivisionByZeroBox);
        EXPECT_EQ(g.ui.prompts[0].buttons, MsgButtons::AbortRetryIgnore);
        EXPECT_EQ(g.ui.prompts[0].icon, MsgIcon::None);
        // One call from the good run and one that failed. A third would mean that Ignore had run
        // the model again.
        EXPECT_EQ(g.model.calls.size(), 2u);
        WindowResults(g.state).ExpectSame(before, answer == MsgResult::Abort ? "Abort" : "Ignore");
        // The model's message belongs to a completed run, so neither answer may show it.
        EXPECT_TRUE(g.shownMessages.isEmpty());
    }
}

// Retry starts again from the model, and nothing from the failed attempt may remain: the message
// is shown once although the model was called twice.
TEST(GroupRunFailure, RetryRunsTheWholeCalculationAgain)
{
    GroupScenario g;
    int written = 0;
    g.reports = {Report("Check6(3)", "Growth report", [&written](ReportContext &r) {
        ++written;
        r.Report(QStringLiteral("Growth report line"));
    })};
    g.Tick(QStringLiteral("Check6(3)"));
    g.model.failures = 1;
    g.model.message = "Check the hide code";
    g.ui.answers << MsgResult::Retry;
    g.Calculate();
    EXPECT_EQ(g.model.calls.size(), 2u);
    // The first attempt failed in the model, before any report was reached, so only the second one
    // writes.
    EXPECT_EQ(written, 1);
    EXPECT_EQ(g.state.Control(QStringLiteral("ResultReport")).text, QStringLiteral("Growth report line\n"));
    // One heading row and days 0 to 16 make 18 rows.
    EXPECT_EQ(g.state.ResultGrid.rows, 18);
    EXPECT_EQ(g.Run().SimulationDays, 16);
    EXPECT_EQ(g.shownMessages, QStringList{QStringLiteral("Check the hide code\n")});

    // A report that fails once: Retry gives the report text once, not twice.
    g.ui.prompts.clear();
    int failing = 1;
    g.reports.push_back(Report("Check6(4)", "Feed efficiency report", [&failing](ReportContext &r) {
        // Written before the error on purpose: if the text of the failed attempt were kept, this
        // line and the growth line would both appear twice.
        r.Report(QStringLiteral("efficiency line"));
        // The count goes from 1 to 0 on the first attempt, which raises; the retry finds 0 and
        // passes.
        if (failing-- > 0)
            rt::Raise(rt::ErrOverflow);
    }));
    g.Tick(QStringLiteral("Check6(4)"));
    g.ui.answers << MsgResult::Retry;
    g.Calculate();
    EXPECT_EQ(g.ui.prompts.size(), 1);
    EXPECT_EQ(g.state.Control(QStringLiteral("ResultReport")).text,
              QStringLiteral("Growth report line\nefficiency line\n"));
}

// Errors in a report come after the model has succeeded, so Ignore keeps the grid and the other
// reports, unlike Ignore on a model error, which leaves the whole window as it was.
TEST(GroupRunFailure, IgnoreSkipsOnlyTheFailedReport)
{
    GroupScenario g;
    g.reports = {
        Report("Check6(3)", "Growth report", [](ReportContext &r) { r.Report(QStringLiteral("growth")); }),
        Report("Check6(4)", "Feed efficiency report", [](ReportContext &r) {
            // This partial text must not reach the window; the notice with the report's title and
            // the error description takes its place, between the reports before and after it.
            r.Report(QStringLiteral("half a table"));
            rt::Raise(rt::ErrSubscript);
        }),
        Report("Check6(5)", "Summary report", [](ReportContext &r) { r.Report(QStringLiteral("summary")); }),
    };
    for (const char *box : {"Check6(3)", "Check6(4)", "Check6(5)"})
        g.Tick(QString::fromLatin1(box));
    g.ui.answers << MsgResult::Ignore;
    g.Calculate();
    ASSERT_EQ(g.ui.prompts.size(), 1);
    EXPECT_EQ(g.ui.prompts[0].text, QStringLiteral("There was an error in the calculation\n   Code:  9\n"
                                                   "   Description: Subscript out of range\n   Source: TARV"));
    EXPECT_EQ(g.state.Control(QStringLiteral("ResultReport")).text,
              QStringLiteral("growth\n***** Feed efficiency report was not written: Subscript out of range *****\n\n"
                             "summary\n"));
    EXPECT_EQ(g.state.ResultGrid.rows, 18);

    // Abort in a report leaves the window as before the run.
    const WindowResults before(g.state);
    // Changed inputs make the new results differ from the snapshot, so any that leaked through the
    // Abort would show. The second report still raises on every run.
    g.Period(2, 30, 48, 2.9, 0.20);
    g.ui.answers << MsgResult::Abort;
    g.Calculate();
    WindowResults(g.state).ExpectSame(before, "Abort in a report");
}

TEST(GroupRunFailure, InputsThatAreNoNumberOrDate)
{
    const struct {
        int box;
        const char *text;
        // The leading space is part of the expected text: "Code: " and " 13" join to "Code:  13".
        const char *code;
    } cases[] = {
        {0, "someday", " 13"},   // first simulation date
        {30, "-2", " 13"},       // a sale price whose text with "0" in front is no number
        {38, "1x", " 13"},       // desired days on feed
    };
    for (const auto &c : cases) {
        GroupScenario g;
        g.Box(c.box, QLatin1String(c.text));
        g.ui.answers << MsgResult::Abort;
        g.Calculate();
        ASSERT_EQ(g.ui.prompts.size(), 1) << c.box;
        EXPECT_TRUE(g.ui.prompts[0].text.startsWith(QStringLiteral("There was an error in the calculation\n   Code: ") +
                                                    QLatin1String(c.code) + QStringLiteral("\n   Description: Type mismatch")))
            << g.ui.prompts[0].text.toStdString();
        // The inputs are converted before the model is called, so a bad one stops the run with no
        // days and only the heading row in the grid.
        EXPECT_TRUE(g.model.calls.empty()) << c.box;
        EXPECT_EQ(g.Run().SimulationDays, 0) << c.box;
        EXPECT_EQ(g.state.ResultGrid.rows, 1) << c.box;
    }
}
