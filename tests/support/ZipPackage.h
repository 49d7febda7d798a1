#pragma once
// Zip packages for the workbook tests: write one from its parts, read a part back, and a minimal
// .xlsx workbook made from plain XML so that a test can hold exactly the cells (or the faults) it needs.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tarv::test {

using ZipParts = std::vector<std::pair<QString, QByteArray>>;

// Writes the parts into a new zip file (deflated); false when it cannot.
bool WriteZip(const QString &path, const ZipParts &parts);
// One part of a zip file (empty when it is missing); the names of all parts.
QByteArray ZipPart(const QString &path, const QString &name);
QStringList ZipPartNames(const QString &path);

// A sheet of a minimal workbook: its name and the XML of its <sheetData> children.
struct SheetXml {
    QString name;
    QString rows;
};
// The parts of a workbook with these sheets, the shared strings given (<si> elements) and a style
// sheet whose style 1 is a date format.
ZipParts MinimalWorkbook(const std::vector<SheetXml> &sheets, const QString &sharedStrings = {},
                         const QString &workbookPr = {});

// XML of one row of inline-string and number cells: a text starting with "#" is a number ("#3.5"),
// one starting with "@" a date cell of style 1 ("@45356"), an empty text no cell.
QString RowXml(int row, const QStringList &cells);

} // namespace tarv::test
