/*
 * Keeps the first two rows given to a sheet's writer and compares them with what the reader
 * returns from the finished workbook. The noted cells collect in WrittenSheet while the sheet is
 * written, so the check has to come after them. SheetReadBackFault then pulls at most two rows
 * from the reader and passes them to RowFault, which goes through them column by column and words
 * the first difference. In each of these checks an empty optional means agreement.
 */
#include "WorkbookMergeReadBack.h"

#include <algorithm>
#include <cmath>

namespace tarv::xlsx {
namespace {

// A date read back is the one written to within a hundredth of a second (its serial is counted from
// another day).
constexpr double DateTolerance = 0.01 / 86400;

QString KindName(Cell::Kind kind)
{
    switch (kind) {
    case Cell::Kind::Empty: return QStringLiteral("nothing");
    case Cell::Kind::Number: return QStringLiteral("a number");
    case Cell::Kind::Text: return QStringLiteral("a text");
    case Cell::Kind::Boolean: return QStringLiteral("a yes/no value");
    case Cell::Kind::Date: return QStringLiteral("a date");
    case Cell::Kind::Error: return QStringLiteral("an error value");
    case Cell::Kind::Uncalculated: return QStringLiteral("a formula");
    }
    return {};
}

// The kind is compared before the value, so a number 1 and a yes/no stored as 1.0 differ. Empty,
// error and formula cells agree by kind alone.
bool SameCell(const Cell &read, const Cell &written)
{
    if (read.kind != written.kind)
        return false;
    switch (written.kind) {
    case Cell::Kind::Text: return read.text == written.text;
    case Cell::Kind::Date: return std::abs(read.number - written.number) <= DateTolerance;
    case Cell::Kind::Number:
    case Cell::Kind::Boolean: return read.number == written.number;
    default: return true;
    }
}

// Letters have no zero digit, hence the n - 1 in both steps: column 28 gives B (27 % 26 = 1), then
// n = 27 / 26 = 1 gives A, so "AB".
QString Letters(int column)
{
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
    return letters;
}

// Why a row read back differs from the one written; nothing when it does not.
std::optional<QString> RowFault(const QString &sheet, const Row &read, const Row &written)
{
    // The longer row sets the count, so a cell that only one side has is compared as well. At
    // counts columns from 1, c from 0.
    const size_t columns = std::max(read.cells.size(), written.cells.size());
    for (size_t c = 0; c < columns; ++c) {
        const Cell &got = read.At(int(c) + 1);
        const Cell &want = written.At(int(c) + 1);
        if (SameCell(got, want))
            continue;
        const QString what = got.kind == want.kind ? QStringLiteral("another value") : KindName(got.kind);
        return QStringLiteral("the sheet ") + sheet + QStringLiteral(", cell ") + Letters(int(c) + 1) +
               QString::number(written.number) + QStringLiteral(", reads as ") + what + QStringLiteral(" where ") +
               KindName(want.kind) + QStringLiteral(" was written");
    }
    return std::nullopt;
}

} // namespace

void WrittenSheet::Text(qint64 row, int column, const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const QString kept = nul < 0 ? text : text.left(nul);
    if (!kept.isEmpty())
        Note(row, column, {Cell::Kind::Text, 0, kept});
}

void WrittenSheet::Note(qint64 row, int column, Cell cell)
{
    if (row < 0 || row > 1 || column < 0)
        return;
    std::vector<Cell> &cells = rows_[row].cells;
    // Columns may come in any order: a gap is filled with default cells, and a second note of a
    // column replaces the first.
    if (cells.size() <= size_t(column))
        cells.resize(size_t(column) + 1);
    cells[size_t(column)] = std::move(cell);
}

std::optional<QString> SheetReadBackFault(WorkbookFile &book, const QString &sheet, const WrittenSheet &written,
                                          qint64 records)
{
    QString fault;
    const int columns = int(std::max(written.Header().cells.size(), written.First().cells.size()));
    const auto rows = book.Rows(sheet, std::max(columns, 1), &fault);
    if (!rows)
        return fault;
    Row header, first;
    const bool hasHeader = rows->Next(header);
    const bool hasFirst = records > 0 && rows->Next(first);
    // Next returning false may mean the end or a failure, so the reader's fault is asked before a
    // missing row is blamed on the sheet.
    if (!rows->Fault().isEmpty())
        return rows->Fault();
    const QString notHeld = QStringLiteral("the sheet ") + sheet + QStringLiteral(" does not hold the rows written");
    if (!hasHeader || header.number != 1)
        return notHeld;
    if (const auto differs = RowFault(sheet, header, written.Header()))
        return differs;
    if (records == 0)
        return std::nullopt;
    // A record of nothing but Nulls has no row of its own.
    if (written.First().cells.empty())
        return !hasFirst || first.number > records + 1 ? std::optional<QString>(notHeld) : std::nullopt;
    if (!hasFirst || first.number != 2)
        return notHeld;
    return RowFault(sheet, first, written.First());
}

} // namespace tarv::xlsx
