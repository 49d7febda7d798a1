#pragma once
// How a workbook's package names its parts and counts its cell formats: one rule for the reader and for
// the export into a workbook, so that a workbook the export writes reads as it was meant, and a workbook
// that the two would read apart is refused by both.
//
// - Part names are compared without regard to letter case: a package with two entries whose names
//   differ only in case is ambiguous and refused.
// - A relationship's target is a reference: its fragment ("#...") is cut off, its escapes ("%20")
//   decoded, and its "." and ".." steps followed from the folder of the part that names it.
// - A number format's id (numFmtId) is unsigned and 32 bits wide; missing, it is 0 (General).
// - The cell formats are the xf elements of the one cellXfs list of the styles part; a second list, or
//   anything else in the list, refuses the styles.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tarv::xlsx {

// The part a relationship's target names, seen from folder ("xl/", "" for the package).
inline QString ResolvePartTarget(const QString &folder, const QString &target)
{
    const qsizetype hash = target.indexOf(QLatin1Char('#'));
    const QString reference = QUrl::fromPercentEncoding((hash < 0 ? target : target.left(hash)).toUtf8());
    const QString path = reference.startsWith(QLatin1Char('/')) ? reference.mid(1) : folder + reference;
    QStringList parts;
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << segment;
    }
    return parts.join(QLatin1Char('/'));
}

// The entry names of a package, taken one by one.
class PartNames {
public:
    // False and *fault when the name differs from one taken before only in letter case.
    bool Take(const QString &name, QString *fault)
    {
        const QString key = name.toLower();
        const auto it = names_.constFind(key);
        if (it == names_.constEnd()) {
            names_.insert(key, name);
            return true;
        }
        *fault = QStringLiteral("its package holds two parts named alike, '") + it.value().left(120) +
                 QStringLiteral("' and '") + name.left(120) + QStringLiteral("', which makes it ambiguous");
        return false;
    }

private:
    QHash<QString, QString> names_;   // lower case -> as named first
};

// A number format's id; nothing when it is not an unsigned 32-bit number.
inline std::optional<quint32> NumberFormatId(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qulonglong id = t.toULongLong(&ok);
    if (!ok || id > 0xFFFFFFFFu)
        return std::nullopt;
    return quint32(id);
}

inline QString NumberFormatIdFault(QStringView text)
{
    return QStringLiteral("its number format number (numFmtId) '") + text.trimmed().left(24).toString() +
           QStringLiteral("' is not a number the format allows");
}

// The cell formats of a styles part, told the elements of its style sheet and of its cellXfs list.
class CellFormatList {
public:
    // A child of the style sheet; false and *fault for a second cellXfs.
    bool Section(QStringView name, QString *fault)
    {
        if (name != QLatin1String("cellXfs"))
            return true;
        if (seen_) {
            *fault = QStringLiteral("its styles hold two lists of cell formats (cellXfs)");
            return false;
        }
        seen_ = true;
        return true;
    }
    // A child of cellXfs; false and *fault for anything but a cell format (xf).
    static bool Child(QStringView name, QString *fault)
    {
        if (name == QLatin1String("xf"))
            return true;
        *fault = QStringLiteral("its list of cell formats (cellXfs) holds something other than cell formats (xf)");
        return false;
    }

private:
    bool seen_ = false;
};

} // namespace tarv::xlsx
