#include "ResultCopy.h"

#include "GrowState.h"
#include "windows/SharedText.h"
#include "WaitCursor.h"

#include "UiServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <optional>

namespace tarv {

namespace {

QString ReportText(const GrowState &s)
{
    return s.Control(QStringLiteral("ResultReport")).text;
}

// Writes the text into a new file of the program's private folder (owner-only) that lives until the
// program ends; an empty path when it cannot.
QString WritePrivateReportFile(const QString &text)
{
    // The folder and its files are removed when the program ends.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tarv-XXXXXX"));
    if (!folder.isValid())
        return QString();
    QTemporaryFile file(folder.filePath(QStringLiteral("Report-XXXXXX.txt")));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = text.toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written) {
        file.remove();
        return QString();
    }
    return file.fileName();
}

} // namespace

QString GridClipboardText(const GridState &grid)
{
    QString text;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.cols; ++c)
            text += grid.Cell(r, c) + QStringLiteral("; ");
        text += QStringLiteral("\r\n");
    }
    return text;
}

void CopyResults(const GrowState &s, int page)
{
    std::optional<WaitCursor> busy(std::in_place);
    Ui().SetClipboardText(QString());
    const QString text = page == CopyPage::ResultGrid ? GridClipboardText(s.ResultGrid) : ReportText(s);
    const bool copied = Ui().SetClipboardText(text);
    busy.reset();
    ReportCopied(copied);
}

void ViewReport(const GrowState &s)
{
    const QString report = ReportText(s);
    if (report.isEmpty())
        return;
    Ui().SetClipboardText(report);
    // Each step goes on past a failure of the one before; only an opening that fails says so.
    const QString path = WritePrivateReportFile(report);
    if (!path.isEmpty())
        OpenWithDefaultProgram(path);
}

} // namespace tarv
