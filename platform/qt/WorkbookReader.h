#pragma once
// The program's own reader of .xlsx workbooks (a zip package of XML parts): the sheets by name and the
// value of every cell as the workbook holds it: number, text, yes/no, date (a number in a date format,
// or a date cell), an error value, a formula whose value the workbook does not hold, or nothing. Shared
// strings, inline strings, cached results of formulas, the 1900 and 1904 date systems.
//
// A sheet is read as a stream: its part is inflated and parsed a piece at a time and handed over row by
// row, so that reading holds one row of a sheet, not the sheet (WorkbookFile). ReadWorkbook gathers
// every sheet whole, for small workbooks.
//
// Files from outside are not trusted: a file that is not a zip package (an .xls workbook is named as
// such), a part that inflates past the limits, a document type declaration or entity in any part,
// broken XML, a part built to fill memory or time (a text, CDATA, comment, processing instruction or tag
// longer than 4 MB, elements nested more than 100 deep, an element of more than 64 attributes, more
// than 64 namespaces declared at once, more than 65,536 number formats, more relationships than the
// package may hold parts), a missing part, a shared-string index out
// of range, a cell outside the sheet's grid (row 1,048,576, column XFD), rows out of order, a cell whose
// style names a cell format the styles lack (WorkbookPartRules.h), or a value that is not what its cell
// type says, refuses the workbook with a fault in the program's words.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarv::xlsx {

inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;

struct Cell {
    // Uncalculated: a formula cell saved without its result (a workbook written by a script).
    enum class Kind { Empty, Number, Text, Boolean, Date, Error, Uncalculated };
    Kind kind = Kind::Empty;
    double number = 0;   // Number; Date: the automation date (days from 1899-12-30); Boolean: 0 or 1
    QString text;        // Text; Error: the error value ("#N/A"); Number: the number as the workbook
                         // stores it ("1.0E+15", "12345678901234567000") when the double is whole and
                         // may not be that number exactly, else empty (the double then tells whether the
                         // number is whole, and a whole one exactly)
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

// One row of a sheet: its number (from 1) and its cells from column 1 on.
struct Row {
    int number = 0;
    std::vector<Cell> cells;   // cells[column - 1]; shorter than the row's last cell when the reader was told so
    // The cell at column (from 1); an empty cell when nothing stands there.
    const Cell &At(int column) const;
};

// The rows of one sheet in the order they stand (row numbers rising), read as they are asked for.
class SheetRows {
public:
    ~SheetRows();
    SheetRows(const SheetRows &) = delete;
    SheetRows &operator=(const SheetRows &) = delete;

    // The next row that the part holds (rows without cells included); false at the end of the sheet or
    // when the sheet is refused (Fault() then says why).
    bool Next(Row &row);
    const QString &Fault() const { return fault_; }
    // How much of the sheet's part has been read (0 to 1).
    double Fraction() const;

private:
    friend class WorkbookFile;
    struct State;
    explicit SheetRows(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
    QString fault_;
};

// A workbook opened for reading: its sheets' names at once; each sheet's rows on request, one sheet at
// a time. Shared strings and styles are read with the first sheet.
class WorkbookFile {
public:
    // Nothing and *fault when the file is refused.
    static std::unique_ptr<WorkbookFile> Open(const QString &path, QString *fault, const ReadLimits &limits = {});
    static std::unique_ptr<WorkbookFile> OpenBytes(const QByteArray &bytes, QString *fault,
                                                   const ReadLimits &limits = {});
    ~WorkbookFile();
    WorkbookFile(const WorkbookFile &) = delete;
    WorkbookFile &operator=(const WorkbookFile &) = delete;

    QStringList SheetNames() const;
    bool Date1904() const;
    // The sheet's name as the workbook spells it, found in any letter case; nothing when there is none.
    std::optional<QString> FindSheet(const QString &name) const;
    // The rows of the sheet (found in any letter case), each with its first `columns` cells; the other
    // cells of a row are read and checked but not kept. Nothing and *fault when the sheet is missing or
    // the workbook's shared strings or styles are refused.
    std::unique_ptr<SheetRows> Rows(const QString &sheet, int columns, QString *fault);

private:
    struct State;
    explicit WorkbookFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Reads the workbook at path, or from bytes; nothing and *fault when it is refused.
std::optional<Workbook> ReadWorkbook(const QString &path, QString *fault, const ReadLimits &limits = {});
std::optional<Workbook> ReadWorkbookBytes(const QByteArray &bytes, QString *fault, const ReadLimits &limits = {});
// The sheet names alone (the sheets' cells are not read).
std::optional<QStringList> ReadSheetNames(const QString &path, QString *fault, const ReadLimits &limits = {});

} // namespace tarv::xlsx
