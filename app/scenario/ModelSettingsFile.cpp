/*
 * Finds, reads and writes the numbered model settings as plain text lines. Reading and writing
 * both turn the runtime's exceptions into a false result, so callers need only test that, and the
 * caller chooses which of the two standard paths to use.
 */
#include "ModelSettingsFile.h"

#include "RuntimeError.h"
#include "SeqFile.h"
#include "VbText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarv {

namespace {

std::filesystem::path FilePath(const QString &path) { return std::filesystem::path(path.toStdString()); }

// A line's number with "." or "," as the decimal point (a copy saved in another locale), never a
// thousands separator; 0 for an empty or unreadable line.
double LineValue(const std::string &line)
{
    if (auto v = rt::ParseNumber(line, '.', '\0'))
        return *v;
    // Reached only when the point form fails, as for "2,5", which then gives 2.5.
    return rt::ParseNumber(line, ',', '\0').value_or(0.0);
}

} // namespace

SettingsFiles StandardSettingsFiles()
{
    // On Linux this link leads to the running program, so the folder does not depend on the
    // working directory.
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return {configFolder + QStringLiteral("/TARV/Settings.DAT"), programFolder + QStringLiteral("/Settings.DAT")};
}

bool ReadModelSettings(const QString &path, ModelSettingsArray &items)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // Lines go into a copy, so an error halfway cannot leave old and new settings mixed.
    ModelSettingsArray read = items;
    try {
        rt::SeqReader in(FilePath(path));
        for (size_t k = 0; k < read.size() && !in.Eof(); ++k)
            read[k] = LineValue(in.LineInput());
    } catch (const rt::RuntimeError &) {
        return false;
    }
    items = read;
    return true;
}

bool WriteModelSettings(const QString &path, const ModelSettingsArray &items, QString &error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Path not found");
        return false;
    }
    try {
        rt::SeqWriter out(FilePath(path));
        for (double item : items)
            out.PrintLine(rt::FileStr(item));
        // Must come last: an exception while printing skips it.
        out.Commit();
    } catch (const rt::RuntimeError &e) {
        error = QString::fromStdString(e.description());
        return false;
    }
    return true;
}

} // namespace tarv
