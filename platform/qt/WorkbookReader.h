#pragma once
// The program's own reader of .xlsx workbooks (a zip package of XML parts): the sheets by name and the
// value of every cell as the workbook holds it: number, text, yes/no, date (a number in a date format,
// or a date cell), an error value, or nothing. Shared strings, inline strings, cached results of
// formulas, the 1900 and 1904 date systems.
//
// Files from outside are not trusted: a file that is not a zip package (an .xls workbook is named as
// such), a part that inflates past the limits, a document type declaration or entity in any part,
// broken XML, a missing part, a shared-string index out of range, a cell outside the sheet's grid
// (row 1,048,576, column XFD), or a value that is not what its cell type says, refuses the whole
// workbook with a fault in the program's words.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tarv::xlsx {

inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;

struct Cell {
    enum class Kind { Empty, Number, Text, Boolean, Date, Error };
    Kind kind = Kind::Empty;
    double number = 0;   // Number; Date: the automation date (days from 1899-12-30); Boolean: 0 or 1
    QString text;        // Text; Error: the error value ("#N/A")
};

class Sheet {
public:
    QString name;
    // The cell at row and column (both from 1); an empty cell when nothing stands there.
    const Cell &At(int row, int column) const;
    // The last row that holds a cell (0 when none).
    int LastRow() const;

    // Used by the reader: cells are added in any order and put in order once.
    void Add(int row, int column, Cell cell);
    void Finish();

private:
    struct Entry {
        int row;
        int column;
        Cell cell;
    };
    std::vector<Entry> cells_;   // by row, then column
};

struct Workbook {
    std::vector<Sheet> sheets;   // in tab order
    bool date1904 = false;
    // A sheet by name in any letter case; nullptr when there is none.
    const Sheet *Find(const QString &name) const;
    QStringList SheetNames() const;
};

struct ReadLimits {
    qint64 partBytes = 256LL * 1024 * 1024;    // one inflated part
    qint64 totalBytes = 512LL * 1024 * 1024;   // every part read, inflated
    int parts = 10000;                         // entries of the package
};

// Reads the workbook at path, or from bytes; nothing and *fault when it is refused.
std::optional<Workbook> ReadWorkbook(const QString &path, QString *fault, const ReadLimits &limits = {});
std::optional<Workbook> ReadWorkbookBytes(const QByteArray &bytes, QString *fault, const ReadLimits &limits = {});
// The sheet names alone (the sheets' cells are not read).
std::optional<QStringList> ReadSheetNames(const QString &path, QString *fault, const ReadLimits &limits = {});

} // namespace tarv::xlsx
