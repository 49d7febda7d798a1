#pragma once
// The check a written workbook passes before it takes the old one's place: the program's own reader
// finds each new sheet and reads its header row and first record as they were written (the other rows
// are written alike), cell by cell: the same kind (number, text, yes/no, date) and the same value.
// A workbook whose parts the reader takes otherwise than the writer meant (its styles make a number a
// date, its strings are others) fails it.

#include "WorkbookReader.h"

#include <optional>

namespace tarv::xlsx {

// The header row and the first record of a sheet as they were written.
class WrittenSheet {
public:
    // A cell of row 0 (the header) or 1 (the first record), column from 0; other rows are not kept.
    void Number(qint64 row, int column, double value) { Note(row, column, {Cell::Kind::Number, value, {}}); }
    void Boolean(qint64 row, int column, bool value) { Note(row, column, {Cell::Kind::Boolean, value ? 1.0 : 0.0, {}}); }
    // date: the automation date (days from 1899-12-30), whatever the workbook's date system.
    void Date(qint64 row, int column, double date) { Note(row, column, {Cell::Kind::Date, date, {}}); }
    // The text as a cell holds it: up to its first NUL; an empty one is no cell.
    void Text(qint64 row, int column, const QString &text);

    const Row &Header() const { return rows_[0]; }
    const Row &First() const { return rows_[1]; }

private:
    void Note(qint64 row, int column, Cell cell);
    Row rows_[2] = {{1, {}}, {2, {}}};
};

// Why the sheet of the workbook does not read back as written (records: how many were written);
// nothing when it does.
std::optional<QString> SheetReadBackFault(WorkbookFile &book, const QString &sheet, const WrittenSheet &written,
                                          qint64 records);

} // namespace tarv::xlsx
