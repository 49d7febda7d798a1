/*
 * Converts between Qt types and the runtime routines, which take and give standard strings and
 * dates as numbers, and turns a runtime error while writing into a false result with its
 * description.
 */
#include "SharedText.h"

#include "UiServices.h"

#include "RuntimeError.h"
#include "SeqFile.h"
#include "VbDate.h"
#include "VbText.h"
#include "common/TARVModule.h"

namespace tarv {

QString UserFilesFolderPath(bool closingSeparator)
{
    QString folder = UserFilesFolder();
    // Relies on the folder ending in a separator of one character.
    if (!closingSeparator)
        folder.chop(1);
    return folder;
}

bool FileExistsPlain(const QString &path)
{
    // The call gets a copy, so the caller's path stays unchanged.
    QString probe = path;
    return FileExistsOrLocate(probe, false);
}

QString DateTimeText(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // Whole days plus the fraction of a day: 18:00 adds 0.75. Milliseconds are not passed on.
    const double date = rt::DateSerial(d.year(), d.month(), d.day()) + rt::TimeSerial(t.hour(), t.minute(), t.second());
    return QString::fromStdString(rt::FormatDate(date, "dd/mmm/yyyy hh:mm"));
}

bool WriteTextLines(const QString &path, const QStringList &lines, QString &error)
{
    try {
        rt::SeqWriter writer(path.toStdString());
        for (const QString &line : lines)
            writer.PrintLine(line.toStdString());
        // Reached only when every line was printed; an empty list gets here too. A runtime error
        // before it skips the commit.
        writer.Commit();
        return true;
    } catch (const rt::RuntimeError &failure) {
        error = QString::fromStdString(failure.description());
        return false;
    }
}

QString StrText(long value) { return QString::fromStdString(rt::Str(static_cast<double>(value))); }

void ReportCopied(bool copied)
{
    if (copied)
        Ui().Message(QStringLiteral("Information copied in the Clipboard"), MsgButtons::OK, MsgIcon::Information);
    else
        Ui().Message(QStringLiteral("The information could not be copied to the Clipboard."), MsgButtons::OK,
                     MsgIcon::Exclamation);
}

} // namespace tarv
