#pragma once
// How a workbook's package names its parts and how its styles and cells name their formats: one rule
// for the reader and for the export into a workbook, so that a workbook the export writes reads as it
// was meant, a kept sheet reads as it did, and a workbook that the two would read apart is refused by
// both.
//
// - The workbook part is the target of the package's first relationship (in the order _rels/.rels
//   lists them) whose type is the format's own officeDocument type, transitional or strict, exactly: a
//   type that only ends so names no workbook part.
// - Part names are compared without regard to the letter case of A to Z (the package format's rule;
//   other letters are compared as they are): a package with two entries whose names differ only so is
//   ambiguous and refused. A name that holds a NUL names no entry.
// - A relationship's target is a reference: its fragment ("#...") is cut off, its escapes ("%20")
//   decoded, and its "." and ".." steps followed from the folder of the part that names it. A target
//   whose TargetMode is "External" names no part of the package.
// - A number format's id (numFmtId) is unsigned and 32 bits wide; missing, it is 0 (General).
// - The sections of a style sheet are its root's children. The number formats are the numFmt elements
//   of its one numFmts section (a later one of an id counts), the cell formats the xf elements of its
//   one cellXfs section; a second such section, or anything but xf in cellXfs, refuses the styles. A
//   number format that a differential format (dxf) or anything else declares is no cell's.
// - A cell's style (its s attribute) is the index of a cell format, an unsigned number written in the
//   digits 0 to 9 with blanks around it allowed (missing or empty: 0); one that is no such number, or
//   that names a cell format the styles do not hold (0 excepted), refuses the workbook.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

namespace tarv::xlsx {

// The longest piece of a part (a run of text, CDATA, a comment, a processing instruction, a tag, the XML
// declaration), in bytes: a longer one is no workbook's content, and the reader and the export refuse it.
inline constexpr qint64 MarkupPieceBytes = 4 * 1024 * 1024;

// The relationship types that name a package's workbook part: transitional and strict.
inline const QString OfficeDocumentType = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
inline const QString StrictOfficeDocumentType = QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument");

inline bool IsOfficeDocumentType(const QString &type) { return type == OfficeDocumentType || type == StrictOfficeDocumentType; }

// The key by which a part name is found: A to Z as a to z, every other character as it is.
inline QString PartKey(const QString &name)
{
    QString key = name;
    for (QChar &c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

// A part name as a message shows it: a control character (a NUL that a target's "%00" gave) as its
// escape.
inline QString ShownPartName(const QString &name)
{
    QString shown;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown.left(120);
}

// Whether a relationship's TargetMode says its target lies outside the package.
inline bool IsExternalTarget(QStringView targetMode) { return targetMode == QLatin1String("External"); }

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
        const QString key = PartKey(name);
        const auto it = names_.constFind(key);
        if (it == names_.constEnd()) {
            names_.insert(key, name);
            return true;
        }
        *fault = QStringLiteral("its package holds two parts named alike, '") + ShownPartName(it.value()) +
                 QStringLiteral("' and '") + ShownPartName(name) + QStringLiteral("', which makes it ambiguous");
        return false;
    }

private:
    QHash<QString, QString> names_;   // key -> as named first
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

// What the elements of a styles part are, told each start tag with its depth (the root at 1).
class StyleSheetElements {
public:
    enum class Kind {
        Other,
        NumberFormat,   // a numFmt of the numFmts section
        CellFormat,     // an xf of the cellXfs section
    };
    // What the element is; nothing and *fault when it refuses the styles.
    std::optional<Kind> Start(int depth, QStringView name, QString *fault)
    {
        if (depth == 2) {
            section_ = name.toString();
            if (name == QLatin1String("numFmts") && std::exchange(numFmtsSeen_, true)) {
                *fault = QStringLiteral("its styles hold two lists of number formats (numFmts)");
                return std::nullopt;
            }
            if (name == QLatin1String("cellXfs") && std::exchange(cellXfsSeen_, true)) {
                *fault = QStringLiteral("its styles hold two lists of cell formats (cellXfs)");
                return std::nullopt;
            }
            return Kind::Other;
        }
        if (depth != 3)
            return Kind::Other;
        if (section_ == QLatin1String("cellXfs")) {
            if (name == QLatin1String("xf"))
                return Kind::CellFormat;
            *fault = QStringLiteral("its list of cell formats (cellXfs) holds something other than cell formats (xf)");
            return std::nullopt;
        }
        if (section_ == QLatin1String("numFmts") && name == QLatin1String("numFmt"))
            return Kind::NumberFormat;
        return Kind::Other;
    }

private:
    QString section_;   // the section at hand
    bool numFmtsSeen_ = false;
    bool cellXfsSeen_ = false;
};

// A cell's style (its s attribute) read a character at a time, as the reader takes it from the cell's
// attributes and the export from the bytes of a kept sheet.
class CellStyleReading {
public:
    void Put(char32_t c)
    {
        if (failed_)
            return;
        ++characters_;
        if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n') {
            after_ = digits_;
            return;
        }
        if (c < U'0' || c > U'9' || after_) {
            failed_ = true;
            return;
        }
        digits_ = true;
        value_ = value_ * 10 + (c - U'0');
        failed_ = value_ > 0xFFFFFFFFu;
    }
    // The index of the cell format; nothing when the style is no number the format allows.
    std::optional<quint32> Index() const
    {
        if (failed_ || (characters_ > 0 && !digits_))
            return std::nullopt;
        return quint32(value_);
    }

private:
    quint64 value_ = 0;
    qint64 characters_ = 0;
    bool digits_ = false;
    bool after_ = false;   // blanks after the digits
    bool failed_ = false;
};

inline std::optional<quint32> CellStyleIndex(QStringView text)
{
    CellStyleReading reading;
    for (const QChar c : text)
        reading.Put(c.unicode());
    return reading.Index();
}

// Why a cell's style refuses the workbook, given the number of cell formats its styles hold; nothing
// when it does not.
inline std::optional<QString> CellStyleFault(const std::optional<quint32> &index, QStringView text, quint64 cellFormats)
{
    if (!index)
        return QStringLiteral("names the cell format '") + text.trimmed().left(24).toString() +
               QStringLiteral("', which is not a number the format allows");
    if (*index > 0 && *index >= cellFormats)
        return QStringLiteral("names the cell format ") + QString::number(*index) +
               QStringLiteral(", which the workbook's styles do not hold");
    return std::nullopt;
}

// How a part's characters are written: the first bytes tell, as a UTF-16 part starts with its byte order
// mark or "<".
enum class TextEncoding {
    Unknown,             // fewer than two bytes seen
    Bytes,               // UTF-8 or another encoding of single bytes, as the XML declaration says
    Utf16LittleEndian,
    Utf16BigEndian,
};

inline TextEncoding EncodingOf(unsigned char first, unsigned char second)
{
    if ((first == 0xFF && second == 0xFE) || (first == '<' && second == 0))
        return TextEncoding::Utf16LittleEndian;
    if ((first == 0xFE && second == 0xFF) || (first == 0 && second == '<'))
        return TextEncoding::Utf16BigEndian;
    return TextEncoding::Bytes;
}

} // namespace tarv::xlsx
