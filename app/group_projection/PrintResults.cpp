// The printouts of the results pages: the chosen columns and days of the result grid, and the report text.

#include "PrintJob.h"
#include "PrintScenario.h"

#include "RuntimeError.h"
#include "common/TARVModule.h"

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

// The chosen columns in blocks that fit across the page (lineWidth characters; 0: one block): every
// block starts with the chosen day columns ("DOF" and "Date") and takes as many of the others, in
// order, as fit, at least one. A block's line counts the blanks after its last column: the rule under
// the heading is as long as the whole line.
std::vector<std::vector<int>> ColumnBlocks(const std::vector<int> &columns, int lineWidth)
{
    std::vector<int> days, others;
    for (int c : columns)
        (c <= 1 ? days : others).push_back(c);
    auto widthOf = [](const std::vector<int> &block) {
        int width = 0;
        for (int c : block)
            width += ColumnWidth(c) + 2;
        return width;
    };
    if (lineWidth <= 0 || others.empty() || widthOf(columns) <= lineWidth)
        return {columns};
    std::vector<std::vector<int>> blocks;
    std::vector<int> block = days;
    for (int c : others) {
        std::vector<int> wider = block;
        wider.push_back(c);
        if (block.size() > days.size() && widthOf(wider) > lineWidth) {
            blocks.push_back(block);
            block = days;
            block.push_back(c);
        } else {
            block = std::move(wider);
        }
    }
    blocks.push_back(block);
    return blocks;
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
    // A day box that is not a whole number takes the printout's error path.
    if (chosen.dayError != 0)
        rt::Raise(chosen.dayError, "PrintResultGrid");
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

    // Columns that do not fit across the page follow in blocks, each from the first row on a new page.
    const std::vector<std::vector<int>> blocks = ColumnBlocks(columns, job.printer.CharactersPerLine());
    QString rule;
    for (size_t b = 0; b < blocks.size(); ++b) {
        QString headingLine;
        for (int c : blocks[b])
            headingLine += Field(grid.Cell(0, c), c);
        rule = Rule(int(headingLine.size()));
        const QString pageHeading = headingLine + QStringLiteral("\r\n") + rule;
        if (b > 0)
            job.printer.NewPage();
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
            for (int c : blocks[b])
                line += Field(grid.Cell(int(d), c), c);
            job.Send(line);
            ++rowsOnPage;
        }
    }
    job.text = QStringLiteral("\r\n") + rule;
    return true;
}

namespace {

// Lines of a page that a table needs at least under its caption to start there: the caption, the rule,
// the heading lines and the rule under them, and a first row.
constexpr int TableStartLines = 8;

// A rule: a line of at least 20 "=" or 20 "-" (after any blanks that indent it).
bool IsRule(const QString &line, QChar mark)
{
    const QString rule = line.trimmed();
    return rule.size() >= 20 && std::all_of(rule.begin(), rule.end(), [mark](QChar c) { return c == mark; });
}

bool IsDoubleRule(const QString &line)
{
    return line.size() >= 20 && std::all_of(line.begin(), line.end(), [](QChar c) { return c == QLatin1Char('='); });
}

// A table's caption: a line with text whose next line, or the one after an empty line, is a rule of "=".
bool IsTableCaption(const QStringList &lines, qsizetype i)
{
    if (lines[i].trimmed().isEmpty() || IsDoubleRule(lines[i]))
        return false;
    for (qsizetype j = i + 1; j < lines.size() && j <= i + 2; ++j) {
        if (IsDoubleRule(lines[j]))
            return true;
        if (!lines[j].isEmpty())
            return false;
    }
    return false;
}

// A table of the report text, from its caption on: the lines up to `title` are its title (the caption,
// its rule of "=", and when it has them its heading lines up to the rule of "-" under them); the table
// ends before `end`, its first empty line after the title or a line with a form feed.
struct Table {
    qsizetype caption = -1, title = -1, end = -1;
    bool Holds(qsizetype i) const { return i >= caption && i < end; }
};

Table TableAt(const QStringList &lines, qsizetype caption)
{
    auto ends = [](const QString &line) { return line.trimmed().isEmpty() || line.contains(QLatin1Char('\f')); };
    Table t;
    t.caption = caption;
    qsizetype rule = caption + 1;
    while (rule + 1 < lines.size() && !IsDoubleRule(lines[rule]))
        ++rule;
    t.title = rule + 1;
    // A heading of a few lines under the caption's rule, closed by a rule of "-".
    for (qsizetype i = rule + 1; i < lines.size() && i <= rule + 6 && !ends(lines[i]); ++i)
        if (IsRule(lines[i], QLatin1Char('-'))) {
            t.title = i + 1;
            break;
        }
    t.end = std::min(t.title, lines.size());
    while (t.end < lines.size() && !ends(lines[t.end]))
        ++t.end;
    return t;
}

} // namespace

void PrintReport(PrintJob &job, const QString &text)
{
    job.Busy();
    job.Setup(PageOrientation::Portrait);
    // The text line by line: a form feed starts a new page (its line prints nothing). A table that fits
    // on a page starts on a new one rather than run over the page's end, and one that would start in the
    // last few lines of a page starts on the next one; a table longer than a page repeats its title
    // on each page it goes on to.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    int onPage = 0;   // lines on the current page
    auto newPage = [&] {
        job.printer.NewPage();
        onPage = 0;
    };
    Table table;   // the table being printed
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        const int perPage = job.printer.LinesPerPage();
        if (const qsizetype feed = line.indexOf(QLatin1Char('\f')); feed >= 0) {
            const QString before = line.left(feed);
            if (!before.isEmpty()) {
                job.Send(before);
                ++onPage;
            }
            // Nothing but empty lines after the last form feed: no empty page at the end.
            const bool more = std::any_of(lines.begin() + i + 1, lines.end(),
                                          [](const QString &l) { return !l.trimmed().isEmpty(); });
            if (!more && line.mid(feed + 1).trimmed().isEmpty())
                break;
            if (onPage > 0)
                newPage();
            line = line.mid(feed + 1);
            line.remove(QLatin1Char('\f'));
            if (line.isEmpty())
                continue;
        }
        if (IsTableCaption(lines, i)) {
            table = TableAt(lines, i);
            const int length = int(table.end - table.caption);
            const int startLines = std::max(TableStartLines, int(table.title - table.caption) + 1);
            if (perPage > 0 && onPage > 0 &&
                (perPage - onPage < startLines || (length <= perPage && onPage + length > perPage)))
                newPage();
        }
        if (perPage > 0 && onPage > 0 && onPage >= perPage) {
            newPage();
            // The rows of a table go on under its title.
            const int titleLines = int(table.title - table.caption);
            if (table.Holds(i) && i >= table.title && titleLines < perPage) {
                for (qsizetype t = table.caption; t < table.title; ++t)
                    job.Send(lines[t]);
                onPage = titleLines;
            }
        }
        job.Send(line);
        ++onPage;
    }
}

} // namespace tarv
