#pragma once
// A group scenario that writes its reports at a fixed time, with a growth model whose figures are easy to
// follow by hand: shrunk weight 300 + d kg, intake d kg on day d, carcass 60 % of the shrunk weight.

#include "GroupScenario.h"

#include "group_projection/Report.h"

#include "VbDate.h"

#include <QStringList>

namespace tarv::test {

// Mar/05/2024 14:30, the time every report of these tests is written.
inline const double ReportTime = rt::DateSerial(2024, 3, 5) + rt::TimeSerial(14, 30, 0);
inline const QString ReportTimeText = QStringLiteral("Mar/05/2024 14:30");

// The lines of a report text (each ended by "\n").
inline QStringList Lines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

struct ReportScenario : GroupScenario {
    std::vector<QuickSummaryLines> quickSummaries;

    ReportScenario()
    {
        reports = ScenarioReports([] { return ReportTime; },
                                  [this](const QuickSummaryLines &lines) { quickSummaries.push_back(lines); });
        // Only the reports a test ticks.
        for (int k = 3; k <= 5; ++k)
            Tick(QStringLiteral("Check6(%1)").arg(k), false);
        model.weight = [](int day, double) { return 300.0 + day; };
        model.fill = [](rt::DoubleArray &out, int days) {
            for (int d = 0; d <= days; ++d) {
                out(11, d) = d;                       // intake, kg/d
                out(26, d) = 60;                      // carcass %
                out(27, d) = 0.6 * (300.0 + d);       // carcass weight
            }
        };
    }

    QString ReportText() const { return state.controls.at(QStringLiteral("ResultReport")).text; }
    QStringList ReportLines() const { return Lines(ReportText()); }
};

} // namespace tarv::test
