#pragma once
// Finishing a freshly written workbook package and carrying its sheets into an existing workbook.
//
// The program writes its sheets as a new package first. WriteWorkbookPackage then makes the file that
// takes the target's place:
// - every number cell of the new sheets gets the shortest text that reads back to the same double
//   (the writer's own text keeps 16 digits; the values it would lose are handed over exactly);
// - with an existing workbook, the new sheets go into that workbook's package: its sheets whose names
//   are among the replaced names (in any letter case) go with every part that only they use, the
//   defined names and calculation-chain entries that refer to them, and the new sheets stand, in their
//   own order, directly in front of the sheet that was active (or the next one that stays), the first
//   of them active. Every other part of the workbook is carried over unchanged; the new sheets' styles
//   and shared strings are appended to the workbook's own and their indexes renumbered.
// A workbook that cannot be carried over faithfully (encrypted, with macros, binary, signed, in the
// strict form, or with a part that takes its data from a replaced sheet) is refused with the reason.

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tarv::xlsx {

// The exact value of a number cell (row and column from 0) whose written text does not read back to it.
struct ExactNumber {
    quint32 row = 0;
    quint32 column = 0;
    double value = 0;
};
// By sheet name; in any order.
using ExactNumbers = std::map<QString, std::vector<ExactNumber>>;

// Whether the text the package writer gives a number ("%.16G") reads back to the same double.
bool WriterTextKeeps(double value);

struct PackageWrite {
    QString fresh;                    // the package just written: all its sheets are new
    ExactNumbers exact;               // the fresh sheets' values whose text loses digits
    QString existing;                 // the workbook that takes the new sheets; empty for none
    QStringList replaced;             // names whose sheets in `existing` go
    QString output;                   // the file written
    std::function<void()> progress;   // called now and then while the file is written
};

// Why the workbook at path cannot take new sheets in place of the replaced ones; nothing when it can.
std::optional<QString> WorkbookCarryFault(const QString &path, const QStringList &replaced);

// Writes the output file; false and *fault (in the program's words) when it cannot. A failure
// leaves a partial output file, which the caller removes; the fresh and existing files are only read.
bool WriteWorkbookPackage(const PackageWrite &write, QString *fault);

} // namespace tarv::xlsx
