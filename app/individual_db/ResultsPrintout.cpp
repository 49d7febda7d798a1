/*
 * Lays the records out as fixed-width text and sends them to the printer page by page. The fields
 * are first packed into blocks that fit the line, and each block then runs through every record
 * before the next block begins. The page count put to the user and the pages sent rest on the same
 * fitted layout and the same block plan, so a change to the paging in one must be made in the
 * other.
 */
#include "ResultsPrintout.h"

#include "Printer.h"
#include "ResultGrid.h"
#include "UiServices.h"
#include "VbDate.h"
#include "VbText.h"
#include "common/TARVModule.h"

#include <algorithm>

namespace tarv {

namespace {

const char *const PrintFontName = "Courier New";
const QString LineEnd = QStringLiteral("\r\n");
// What the page heading's title line holds besides the blanks and the date: the title (36), the page
// label (12) and room for the page number.
constexpr int TitleLineFixedWidth = 54;
// "mmm/dd/yyyy hh:mm"
constexpr int DateStampWidth = 17;
// "Database name: "
constexpr int DatabaseLabelWidth = 15;
// Lines of a page besides its records: the page heading (three empty lines, the title, an empty line,
// the database name and the block heading's three lines) and the closing rule.
constexpr int PageHeadingLines = 9;
constexpr int PageClosingLines = 1;

// A negative count gives an empty text, so a line with no room to spare simply gets no filling.
QString Blanks(int count) { return QString(std::max(count, 0), QLatin1Char(' ')); }

// A value centred in its column; Null prints blanks.
QString Cell(const QString &text, int width)
{
    return text.isEmpty() ? Blanks(width) : PadText(text, width, AlignCentre);
}

QString DateStamp(double now) { return QString::fromStdString(rt::FormatDate(now != 0 ? now : rt::Now(), "mmm/dd/yyyy hh:mm")); }

class ResultsPrintout {
public:
    // The printer and the rows are held by reference and must outlive the object; the path and the
    // layout are copies.
    ResultsPrintout(PrinterDevice &printer, const db::Rows &rows, const QString &databasePath,
                    const ResultsPrintLayout &layout, double now)
        : printer_(printer), rows_(rows), path_(databasePath), layout_(layout), now_(now)
    {
    }

    // line is 1 more than the records already on the page, so the page is full when it reaches
    // pageLength: with 44, 100 records print as 43, 43 and 14. The break is made before a record
    // is added, not after one, so a last page that is exactly full is not followed by an empty
    // one.
    void Print()
    {
        const std::vector<ResultsPrintBlock> blocks = PlanResultsBlocks(rows_, layout_);
        int page = 1;
        for (size_t b = 0; b < blocks.size(); ++b) {
            const ResultsPrintBlock &block = blocks[b];
            const QString blockHeading = BlockHeading(block);
            QString heading = PageHeading(page, blockHeading);
            QString text;
            int line = 1;
            for (size_t r = 0; r < rows_.Count(); ++r) {
                if (line == layout_.pageLength) {
                    SendPage(heading, text);
                    printer_.NewPage();
                    ++page;
                    heading = PageHeading(page, blockHeading);
                    line = 1;
                    text.clear();
                }
                for (const ResultsPrintColumn &c : block)
                    text += Cell(ResultCellText(rows_.rows[r].value(c.field), c.decimals), c.width) + QStringLiteral("  ");
                ++line;
                // The last record of a page or block gets no line end, because WriteLine adds its
                // own; a second one would push the closing rule down a line.
                if (line < layout_.pageLength && r + 1 < rows_.Count())
                    text += LineEnd;
            }
            SendPage(heading, text);
            // Page numbers run on from block to block.
            ++page;
            // No new page follows the last block, so what the caller sends next continues on that
            // page.
            if (b + 1 < blocks.size())
                printer_.NewPage();
        }
    }

private:
    // A block: the text and the printer's own line break after it.
    void Send(const QString &block) { printer_.WriteLine(block); }

    // The three parts must add up to the lines FitResultsLayout reckons with: PageHeadingLines,
    // the records and PageClosingLines.
    void SendPage(const QString &heading, const QString &records)
    {
        Send(heading);
        Send(records);
        Send(QString(layout_.lineWidth, QLatin1Char('-')));
    }

    QString BlockHeading(const ResultsPrintBlock &block) const
    {
        QString names;
        for (const ResultsPrintColumn &c : block)
            names += PadText(rows_.columns->names.value(c.field), c.width, AlignCentre) + QStringLiteral("  ");
        return QString(layout_.lineWidth, QLatin1Char('=')) + LineEnd + names + LineEnd +
               QString(layout_.lineWidth, QLatin1Char('-'));
    }

    QString PageHeading(int page, const QString &blockHeading) const
    {
        const QString date = DateStamp(now_);
        QString path = path_;
        // With a line of 125 characters and a 17-character date, 125 - 54 - 17 = 54 blanks push
        // the date and page number to the right. A change to the title or the page label must be
        // carried into TitleLineFixedWidth.
        return LineEnd + LineEnd + LineEnd + QStringLiteral("*** Individual Management Report ***") +
               Blanks(layout_.lineWidth - TitleLineFixedWidth - int(date.size())) + date +
               QStringLiteral("  --  Page: ") + QString::fromStdString(rt::Str(page)) + LineEnd + LineEnd +
               QStringLiteral("Database name: ") + ShortenPath(path, layout_.lineWidth - DatabaseLabelWidth) + LineEnd +
               blockHeading;
    }

    PrinterDevice &printer_;
    const db::Rows &rows_;
    QString path_;
    ResultsPrintLayout layout_;
    double now_;
};

} // namespace

// A page holds one record fewer than the last number: 58 in the small font, 43 in the other.
ResultsPrintLayout ResultsPrintLayoutOf(bool smallFont)
{
    return smallFont ? ResultsPrintLayout{8, 11, 160, 59} : ResultsPrintLayout{10, 9, 125, 44};
}

// Fitting only ever shrinks the layout. With 50 lines to a page, pageLength becomes 50 - 9 - 1 + 1
// = 41: 40 records and 10 fixed lines. The lower bound 2 keeps one record on a page, and with it
// the divisor in ResultsPageCount above zero. std::clamp needs its lower bound no higher than its
// upper, so the layout passed in must have a pageLength of at least 2 and a lineWidth of at least
// 71.
ResultsPrintLayout FitResultsLayout(ResultsPrintLayout layout, int linesPerPage, int charactersPerLine)
{
    // L counts the records and one line more.
    if (linesPerPage > 0)
        layout.pageLength = std::clamp(linesPerPage - PageHeadingLines - PageClosingLines + 1, 2, layout.pageLength);
    if (charactersPerLine > 0)
        layout.lineWidth = std::clamp(charactersPerLine, TitleLineFixedWidth + DateStampWidth, layout.lineWidth);
    return layout;
}

std::vector<ResultsPrintBlock> PlanResultsBlocks(const db::Rows &rows, const ResultsPrintLayout &layout)
{
    const int fields = int(rows.columns->names.size());
    std::vector<ResultsPrintBlock> blocks;
    ResultsPrintBlock block;
    int used = 0;   // characters of the block's line so far, without the blanks after its last column
    for (int f = 0; f < fields; ++f) {
        const int decimals = ResultFieldDecimals(rows.columns->names.at(f));
        int width = int(rows.columns->names.at(f).size());
        // Widths are taken from the same text and decimals that Print uses later, so each value
        // fits its column.
        for (const QVariantList &row : rows.rows)
            width = std::max(width, int(ResultCellText(row.value(f), decimals).size()));
        // The 2 stands for the blanks between columns. At 118 characters used, a field of 6 needs
        // 118 + 2 + 6 = 126 and starts a new block when the line holds 125.
        const int wider = block.empty() ? width : used + 2 + width;
        if (!block.empty() && (int(block.size()) == layout.fieldsPerBlock || wider > layout.lineWidth)) {
            blocks.push_back(std::move(block));
            // A vector that has been moved from has no guaranteed content, so it is cleared before
            // it is filled again.
            block.clear();
            used = width;
        } else {
            used = wider;
        }
        block.push_back({f, width, decimals});
    }
    if (!block.empty())
        blocks.push_back(std::move(block));
    return blocks;
}

// Rounds up: 100 records at 43 a page give (100 + 42) / 43 = 3 pages for each block. pageLength
// must be above 1.
int ResultsPageCount(const db::Rows &rows, const ResultsPrintLayout &layout)
{
    const int perPage = layout.pageLength - 1;
    const int pagesPerBlock = (int(rows.Count()) + perPage - 1) / perPage;
    return pagesPerBlock * int(PlanResultsBlocks(rows, layout).size());
}

bool PrintIndividualResults(PrinterDevice &printer, const IndividualResultsPrint &results, double now,
                            const std::function<void()> &started)
{
    QString path = results.databasePath;
    if (!FileExistsOrLocate(path, false))
        return false;
    // This share keeps the rows alive until printing ends, even if the grid takes new ones
    // meanwhile.
    const std::shared_ptr<const db::Rows> rows = results.rows;
    if (!rows || rows->Empty())
        return false;
    // The page count asked about is that of the landscape page the printer gives; No leaves the
    // printer's orientation as it was.
    const PageOrientation before = printer.Orientation();
    // Orientation and font are set before the page is measured, since the lines and characters
    // that fit depend on both.
    printer.SetOrientation(PageOrientation::Landscape);
    printer.SetFont(QString::fromLatin1(PrintFontName), ResultsPrintLayoutOf(results.smallFont).fontSize);
    const ResultsPrintLayout layout =
        FitResultsLayout(ResultsPrintLayoutOf(results.smallFont), printer.LinesPerPage(), printer.CharactersPerLine());
    const int pages = ResultsPageCount(*rows, layout);
    if (Ui().Message(QStringLiteral("The report will have ") + QString::fromStdString(rt::Str(pages)) +
                         QStringLiteral(" pages. Do you want to proceed?"),
                     MsgButtons::YesNo, MsgIcon::None, ProgramTitle()) != MsgResult::Yes) {
        printer.SetOrientation(before);
        return false;
    }
    // Calling an empty std::function would throw, and the argument is optional.
    if (started)
        started();
    ResultsPrintout(printer, *rows, path, layout, now).Print();
    return true;
}

} // namespace tarv
