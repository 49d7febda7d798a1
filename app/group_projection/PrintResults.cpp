// The printouts of the results pages: the chosen columns and days of the result grid, and the report text.

#include "PrintJob.h"
#include "PrintScenario.h"

#include "RuntimeError.h"
#include "common/TARVModule.h"

#include <algorithm>
#include <optional>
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

// What the report printout sends, in order: the text's lines and the page breaks of its form feeds. A
// line with a form feed prints the text before it on the current page and the text after it on the next.
struct ReportItem {
    QString text;
    bool feed = false;   // a page break, no text
};

struct ReportItems {
    std::vector<ReportItem> items;
    std::vector<qsizetype> lineStarts;   // where each line of the text starts
    std::vector<size_t> lineItems;       // each line's first item
};

ReportItems ItemsOf(const QString &text)
{
    ReportItems r;
    qsizetype start = 0;
    for (const QString &source : text.split(QLatin1Char('\n'))) {
        r.lineStarts.push_back(start);
        r.lineItems.push_back(r.items.size());
        start += source.size() + 1;
        QString line = source;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype feed = line.indexOf(QLatin1Char('\f'));
        if (feed < 0) {
            r.items.push_back({line});
            continue;
        }
        if (feed > 0)
            r.items.push_back({line.left(feed)});
        r.items.push_back({QString(), true});
        if (const QString after = line.mid(feed + 1).remove(QLatin1Char('\f')); !after.isEmpty())
            r.items.push_back({after});
    }
    return r;
}

// A table of the report as items (see ReportTable).
struct TableItems {
    size_t title = 0, headings = 0, headingsEnd = 0, rows = 0, end = 0;
    bool Holds(size_t i) const { return i >= title && i < end; }
    // Whether the headings are printed above a page that goes on with item i.
    bool Repeats(size_t i) const { return Holds(i) && i >= std::max(headingsEnd, title) && headingsEnd > headings; }
};

// The tables whose marks are where lines start, in their order; the others are left out.
std::vector<TableItems> TablesOf(const ReportItems &r, const ReportTables &tables)
{
    auto item = [&r](qsizetype mark) -> std::optional<size_t> {
        const auto at = std::lower_bound(r.lineStarts.begin(), r.lineStarts.end(), mark);
        if (at == r.lineStarts.end() || *at != mark)
            return std::nullopt;
        return r.lineItems[size_t(at - r.lineStarts.begin())];
    };
    std::vector<TableItems> out;
    for (const ReportTable &t : tables) {
        const auto title = item(t.title), headings = item(t.headings), headingsEnd = item(t.headingsEnd),
                   rows = item(t.rows), end = item(t.end);
        if (title && headings && headingsEnd && rows && end && *headings <= *headingsEnd && *headingsEnd <= *rows &&
            *title <= *rows && *rows < *end)
            out.push_back({*title, *headings, *headingsEnd, *rows, *end});
    }
    return out;
}

bool IsBlank(const QString &line) { return line.trimmed().isEmpty(); }

// Sends the report's items page by page, each page at most `perPage` printed lines (0: no end).
class ReportPages {
public:
    ReportPages(PrintJob &job, const ReportItems &report, const std::vector<TableItems> &tables)
        : job_(job), items_(report.items), tables_(tables), perPage_(job.printer.LinesPerPage())
    {
        QStringList texts;
        for (const ReportItem &item : items_)
            texts << item.text;
        taken_ = job.printer.LinesTaken(texts);
        taken_.resize(items_.size(), 1);
    }

    void Print()
    {
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].feed) {
                // Nothing but empty lines after the last form feed: no empty page at the end.
                if (!TextFollows(i))
                    return;
                if (used_ > 0)
                    NewPage();
                continue;
            }
            for (const TableItems &table : tables_)
                if (table.title == i)
                    KeepTogether(table);
            if (!Fits(Taken(i, i + 1)) && used_ > 0) {
                // An empty line at a page's foot is not carried to the next page.
                if (IsBlank(items_[i].text))
                    continue;
                NewPage();
                if (const TableItems *table = TableHolding(i); table && table->Repeats(i) &&
                                                                 HeadingLines(*table) + Taken(i, i + 1) <= perPage_)
                    Send(table->headings, table->headingsEnd);
            }
            Send(i, i + 1);
        }
    }

private:
    int Taken(size_t from, size_t to) const
    {
        int lines = 0;
        for (size_t i = from; i < to; ++i)
            lines += items_[i].feed ? 0 : taken_[i];
        return lines;
    }
    int HeadingLines(const TableItems &t) const { return Taken(t.headings, t.headingsEnd); }
    bool Fits(int lines) const { return perPage_ <= 0 || used_ + lines <= perPage_; }

    bool TextFollows(size_t i) const
    {
        return std::any_of(items_.begin() + qsizetype(i) + 1, items_.end(),
                           [](const ReportItem &item) { return !item.feed && !IsBlank(item.text); });
    }

    const TableItems *TableHolding(size_t i) const
    {
        const TableItems *holding = nullptr;
        for (const TableItems &t : tables_)
            if (t.Holds(i))
                holding = &t;
        return holding;
    }

    // A table starts on a new page when the rest of this one cannot hold it whole but a page can (its
    // headings above it when they lie before its title), or when this one cannot hold its title and first
    // row.
    void KeepTogether(const TableItems &t)
    {
        if (perPage_ <= 0 || used_ == 0)
            return;
        const int whole = Taken(t.title, t.end);
        const int start = Taken(t.title, t.rows + 1);
        const int headingsAbove = t.headingsEnd <= t.title ? HeadingLines(t) : 0;
        if (Fits(whole) || (whole + headingsAbove > perPage_ && Fits(start)))
            return;
        NewPage();
        if (headingsAbove > 0 && headingsAbove + start <= perPage_)
            Send(t.headings, t.headingsEnd);
    }

    void NewPage()
    {
        job_.printer.NewPage();
        used_ = 0;
    }

    void Send(size_t from, size_t to)
    {
        for (size_t i = from; i < to; ++i)
            if (!items_[i].feed) {
                job_.Send(items_[i].text);
                used_ += taken_[i];
            }
    }

    PrintJob &job_;
    const std::vector<ReportItem> &items_;
    const std::vector<TableItems> &tables_;
    const int perPage_;
    std::vector<int> taken_;   // printed lines of each item
    int used_ = 0;             // printed lines on the current page
};

} // namespace

void PrintReport(PrintJob &job, const QString &text, const ReportTables &tables)
{
    job.Busy();
    job.Setup(PageOrientation::Portrait);
    // The text line by line: a form feed starts a new page. A table that fits on a page starts on a new
    // one rather than run over the page's end, one longer than a page starts where its title and first row
    // fit, and its headings head each further page its rows go on to. An empty line that would start a
    // page is left out.
    const ReportItems report = ItemsOf(text);
    const std::vector<TableItems> marked = TablesOf(report, tables);
    ReportPages(job, report, marked).Print();
}

} // namespace tarv
