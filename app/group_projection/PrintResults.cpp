// The printouts of the results pages: the chosen columns and days of the result grid, and the report text.

#include "PrintJob.h"
#include "PrintScenario.h"

#include "common/TARVModule.h"
#include "scenario/GrowState.h"

#include <algorithm>
#include <vector>

namespace tarv {

namespace {

// Printed width of a result grid column.
int ColumnWidth(int column)
{
    if (column == 0)
        return 4;
    if (column == 1)
        return 9;
    if (column == 5 || (column >= 10 && column <= 13))
        return 8;
    return 6;
}

// A cell in its column's field and the two blanks after it: cut when longer, blanks added behind it.
QString Field(const QString &text, int column)
{
    const int width = ColumnWidth(column);
    // An empty cell still fills its field, so that the columns after it stay in line.
    const QString padded = text.isEmpty() ? QString(width, QLatin1Char(' ')) : PadText(text, width, AlignLeft);
    return padded + QStringLiteral("  ");
}

} // namespace

bool PrintResultGrid(PrintJob &job, const GridState &grid, const GridPrintChooser &choose)
{
    // The dialog lists the columns that have a heading.
    QStringList headings;
    std::vector<int> listed;   // grid column of each list item
    for (int c = 0; c < grid.cols; ++c) {
        const QString heading = grid.rows > 0 ? grid.Cell(0, c) : QString();
        headings << heading;
        if (!heading.isEmpty())
            listed.push_back(c);
    }
    const long lastRow = std::max(grid.rows - 1, 0);
    const PrintGrowthSelection chosen = choose(headings, lastRow);
    if (!chosen.print)
        return false;
    // A finishing row beyond the grid prints to its last row.
    const long first = std::max(chosen.firstDay, 1L);
    const long last = std::min(chosen.lastDay, lastRow);
    if (last < first)
        return false;

    job.Busy();
    job.Setup(PageOrientation::Landscape);
    std::vector<int> columns;
    for (int item : chosen.columns)
        if (item >= 0 && size_t(item) < listed.size())
            columns.push_back(listed[size_t(item)]);
    if (columns.empty()) {
        job.text = QStringLiteral("\r\n");
        return true;
    }

    QString headingLine;
    for (int c : columns)
        headingLine += Field(grid.Cell(0, c), c);
    const QString rule = Rule(int(headingLine.size()));
    const QString pageHeading = headingLine + QStringLiteral("\r\n") + rule;
    job.Send(pageHeading);

    // A new page after 50 rows, or sooner when a page holds fewer lines under its heading: the printer
    // would otherwise start a page of its own without the heading.
    int pageRows = 50;
    if (const int lines = job.printer.LinesPerPage(); lines > 0)
        pageRows = std::clamp(lines - 2, 2, pageRows);
    int rowsOnPage = 0;
    for (long d = first; d <= last; ++d) {
        if (rowsOnPage >= pageRows) {
            job.printer.NewPage();
            job.Send(pageHeading);
            rowsOnPage = 1;
        }
        QString line;
        for (int c : columns)
            line += Field(grid.Cell(int(d), c), c);
        job.Send(line);
        ++rowsOnPage;
    }
    job.text = QStringLiteral("\r\n") + rule;
    return true;
}

void PrintReport(PrintJob &job, const GrowState &s)
{
    job.Busy();
    job.Setup(PageOrientation::Portrait);
    job.Send(s.Control(QStringLiteral("ResultReport")).text);
}

} // namespace tarv
