#pragma once
// Shared pieces of the exchange tests: a small database with the awkward values an export must carry,
// a logical dump of the six input tables, and a progress window that records what it was told.

#include "Database.h"
#include "UiServices.h"
#include "exchange/ExchangeProgress.h"
#include "exchange/ImpExpWindow.h"

#include <map>

#include <QString>
#include <QStringList>

#include <memory>

namespace tarv::test {

// A new database at path, made from the template (std::runtime_error when it cannot be).
std::unique_ptr<db::Connection> NewExchangeDatabase(const QString &path);

// Two owners, two pens (PenRecord 1 "North" PenID 101, 2 "South" PenID 202), three diets (1, 2 of pen
// 1; 3 of pen 2), four feeds, three animals and four weighings. Animal 1 holds texts " Steer 12 ",
// "=1+1", "+41", "-3", "@x" in its text fields, a date and yes/no values; animal 2 holds Nulls (its
// yes/no fields at their default); the first owner's address a line break.
void FillExchangeFixture(db::Connection &c);

// The rows of the six input tables as text, keys and all, in key order.
QString LogicalDump(db::Connection &c);
QString LogicalDump(const QString &path);

// Every call of the progress window, as text ("show", "value 0.14", "text Animal:  7", ...).
class RecordingProgress final : public exchange::ExchangeProgress {
public:
    QStringList calls;
    void Show() override { calls << QStringLiteral("show"); }
    void SetValue(double f) override { calls << QStringLiteral("value ") + QString::number(f); }
    void SetText(const QString &t) override { calls << QStringLiteral("text ") + t; }
    void SetTextVisible(bool v) override { calls << (v ? QStringLiteral("text shown") : QStringLiteral("text hidden")); }
    void ProcessEvents() override {}
    void Unload() override { calls << QStringLiteral("unload"); }
};

// The export command as the window runs it: the file dialog answered with chosenFile and the questions
// with answers, in order; the messages shown.
QStringList RunExportCommand(const exchange::ExchangeOptions &options, exchange::ExchangeProgress &progress,
                             const QString &chosenFile,
                             const QList<MsgResult> &answers);

// The bytes of a file (empty when it cannot be read).
QByteArray FileBytes(const QString &path);

// An independent writer and reader of workbooks: the script tests/data/workbook_merge/openpyxl_workbook.py
// run by a python3 that has openpyxl (Debian's python3-openpyxl). Its output; *fault says what failed
// (no such python, or the script's own error) and the output is then empty.
QByteArray Openpyxl(const QString &command, const QString &path, QString *fault);
// A python3 that has openpyxl run with the arguments (a script file, or "-c" and its code, then its
// own); its output, or empty with *fault saying what failed.
QByteArray PythonWithOpenpyxl(const QStringList &arguments, QString *fault);

// LibreOffice as a second outside reader: soffice from the PATH (empty when it is not installed), a
// conversion of the workbook into the format given ("xlsx", "csv:..."), the result in folder (false
// when soffice did not finish), and the CSV lines of every sheet by sheet name (none when it did not).
QString Soffice();
bool LibreOfficeConvert(const QString &soffice, const QString &workbook, const QString &format, const QString &folder);
std::map<QString, QStringList> LibreOfficeSheetsAsCsv(const QString &soffice, const QString &workbook, const QString &folder);

} // namespace tarv::test
