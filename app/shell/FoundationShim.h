/*
 * Locates, reads and abbreviates file paths with inline functions that share no state; the lookup
 * changes the caller's path only when it finds the file elsewhere, and the reader reports failure
 * by throwing an int.
 */
#pragma once
// TEMPORARY: stands in for the shared routines until they land; removed on merging them.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace tarv::shim {

inline QString DocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
inline QString UserFilesFolder() { return DocumentsFolder() + QStringLiteral("/DELV/TARV Files/"); }

inline bool FileExistsOrLocate(QString &path, bool search, QString &)
{
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return true;
    if (!search || path.isEmpty())
        return false;
    // Backslashes become slashes first, so that "C:\data\run1.txt" yields "run1.txt" also where a
    // backslash is an ordinary character.
    const QString name = QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    QDir root(UserFilesFolder());
    const QString direct = root.filePath(name);
    if (QFileInfo(direct).isFile()) {
        path = direct;
        return true;
    }
    return false;
}

// The first item of a sequential file; throws on an empty or unreadable file.
inline QString ReadFirstItem(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw 1;
    QByteArray line = f.readLine(4096).trimmed();
    if (line.isEmpty())
        throw 1;
    if (line.startsWith('"')) {
        const qsizetype q = line.indexOf('"', 1);
        // Commas inside the quotes stay in the item; without a closing quote the rest of the line
        // is taken.
        return QString::fromLatin1(line.mid(1, q < 0 ? -1 : q - 1));
    }
    const qsizetype c = line.indexOf(',');
    return QString::fromLatin1(c < 0 ? line : line.left(c)).trimmed();
}

inline QString ShortenPath(QString &path, int maximum)
{
    if (path.size() <= maximum)
        return path;
    // With a maximum of 20 this gives 3 + 3 + 14 = 20 characters.
    return path.left(3) + QStringLiteral("...") + path.right(maximum - 6);
}

} // namespace tarv::shim
