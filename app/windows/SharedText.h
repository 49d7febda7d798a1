#pragma once
// What the shared windows take from the shared routines, in the windows' own (Qt) terms.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarv {

// The user files folder, with or without its closing separator.
QString UserFilesFolderPath(bool closingSeparator = true);
// The plain file test (no search under the user files folder).
bool FileExistsPlain(const QString &path);
// A date and time as "dd/mmm/yyyy hh:mm".
QString DateTimeText(const QDateTime &when);
// Writes lines as a text file (CR LF after each line, Windows-1252); the old file is replaced only
// once the new one is written whole. False with the failure's description in error.
bool WriteTextLines(const QString &path, const QStringList &lines, QString &error);
// A whole number as the number-to-text conversion gives it (leading blank when not negative).
QString StrText(long value);
// Tells the user whether a Copy put its text on the clipboard.
void ReportCopied(bool copied);

} // namespace tarv
