#pragma once
// Finishing a freshly written workbook package and carrying its sheets into an existing workbook.
//
// The program writes its sheets as a new package first, without their cells, and the cells of each
// sheet into a CellFile of their own while it reads the tables. WriteWorkbookPackage then makes
// the file that takes the target's place, once, streaming each sheet's rows into its part:
// - every number cell gets the shortest text that reads back to the same double, every text cell
//   holds its text inline;
// - with an existing workbook, the new sheets go into that workbook's package: its sheets whose names
//   are among the replaced names (in any letter case) go with every part that only they use, the
//   defined names and calculation-chain entries that refer to them, and the new sheets stand, in their
//   own order, directly in front of the sheet that was active (or the next one that stays), the first
//   of them active. Every other part of the workbook is carried over unchanged, but for the kept
//   sheets, which stream through whatever their size: their views lose their selection and, unless the
//   workbook calculates by hand, their formulas their cached results. The new sheets' styles and
//   shared strings are appended to the workbook's own and their indexes renumbered.
// A workbook that cannot be carried over faithfully (encrypted, with macros, binary, signed, in the
// strict form, with a part that takes its data from a replaced sheet, with shared strings or styles
// that the reader would not take as the merge does, or whose sheet, format, string or shape numbers
// leave no room for the new ones) is refused with the reason. A workbook that counts its dates from
// 1904 takes the new sheets' dates in its own system.

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarv::xlsx {

// The cells of one sheet as the content of its sheetData element, written to an unnamed file beside
// the target (gone with the process, whatever ends it). Cells come row by row and, within a row, column
// by column (both from 0); style is the index of the cell's format among the package's cell formats
// (0: the default). Text is UTF-8, stored up to its first NUL as StoredText gives it, an empty text as
// no cell (a blank one with a style).
class CellFile {
public:
    CellFile() = default;
    ~CellFile();
    CellFile(const CellFile &) = delete;
    CellFile &operator=(const CellFile &) = delete;

    // Makes the file in folder; false when it cannot be made. Where the file system makes no unnamed
    // files, a named one is made, locked and unlinked; a kill between leaves it behind.
    bool Open(const QString &folder);
    // Removes from folder the named cell files that writers left behind, each when its lock can be taken.
    static void RemoveLeftovers(const QString &folder);
    void Number(quint32 row, quint32 column, double value, int style);
    void Boolean(quint32 row, quint32 column, bool value, int style);
    void Blank(quint32 row, quint32 column, int style);
    // False, and nothing written, when the text is longer than a cell takes (32,767 characters).
    bool Text(quint32 row, quint32 column, const QByteArray &utf8, int style);
    // Ends the last row; false when the file could not be written whole.
    bool Finish();

    // The cells' range ("A1:K101"); empty when there is none.
    QString Dimension() const;
    // The finished file, read from its start by the package writer.
    std::FILE *File() const { return file_; }

    static constexpr qsizetype TextLimit = 32767;

    // The UTF-8 text as a workbook stores it, before XML's own escapes: a character that XML cannot
    // carry as _xHHHH_, and the underscore of anything a reader would take for such an escape ("_x0041_")
    // as _x005F_, so that a reader that decodes the escapes gets the text back as it was.
    static std::string StoredText(std::string_view utf8);

private:
    void Cell(quint32 row, quint32 column, int style, const char *type);
    void Put(const char *text);
    void PutNumber(quint64 n);
    void Flush();
    static void AppendStored(std::string &out, std::string_view utf8, bool markup);

    std::FILE *file_ = nullptr;
    std::string out_;   // written to the file in pieces
    bool inRow_ = false;
    quint32 row_ = 0;
    bool any_ = false;
    quint32 lastRow_ = 0, lastColumn_ = 0;
};

struct PackageWrite {
    QString fresh;                    // the package just written: all its sheets are new
    std::map<QString, const CellFile *> rows;   // the fresh sheets' cells, by sheet name
    bool date1904 = false;            // the rows' dates count from 1904-01-01, as the existing workbook's do
    QString existing;                 // the workbook that takes the new sheets; empty for none
    QStringList replaced;             // names whose sheets in `existing` go
    QString output;                   // the file written
    std::function<void()> progress;   // called now and then while the file is written
};

// Why the workbook at path cannot take new sheets in place of the replaced ones; nothing when it can.
std::optional<QString> WorkbookCarryFault(const QString &path, const QStringList &replaced);

// Whether the workbook at path counts its dates from 1904-01-01 (<workbookPr date1904="1"/>); false
// also when it cannot be read (the writing then says why).
bool WorkbookDate1904(const QString &path);

// Writes the output file; false and *fault (in the program's words) when it cannot. A failure
// leaves a partial output file, which the caller removes; the fresh and existing files and the rows are
// only read.
bool WriteWorkbookPackage(const PackageWrite &write, QString *fault);

} // namespace tarv::xlsx
