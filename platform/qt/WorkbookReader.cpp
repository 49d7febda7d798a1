#include "WorkbookReader.h"

#include "VbDate.h"

#include <zip.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarv::xlsx {
namespace {

// A refusal of the workbook, with its fault.
struct Refusal {
    QString fault;
};

QString MegaBytes(qint64 bytes) { return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MB"); }

class Package {
public:
    Package(const QByteArray &bytes, const ReadLimits &limits) : bytes_(bytes), limits_(limits)
    {
        static const QByteArray compoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        if (bytes_.startsWith(compoundFile))
            throw Refusal{QStringLiteral("it is an Excel 97-2003 workbook (.xls); save it as an .xlsx workbook and import that")};
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source = zip_source_buffer_create(bytes_.constData(), zip_uint64_t(bytes_.size()), 0, &error);
        if (source)
            zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!zip_) {
            if (source)
                zip_source_free(source);
            zip_error_fini(&error);
            throw Refusal{QStringLiteral("it is not a workbook (not a zip package)")};
        }
        zip_error_fini(&error);
        const zip_int64_t entries = zip_get_num_entries(zip_, 0);
        if (entries < 0 || entries > limits_.parts)
            throw Refusal{QStringLiteral("its package holds more than ") + QString::number(limits_.parts) +
                          QStringLiteral(" parts")};
    }
    ~Package()
    {
        if (zip_)
            zip_discard(zip_);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool Has(const QString &name) const
    {
        return zip_name_locate(zip_, name.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS) >= 0;
    }

    QByteArray Read(const QString &name)
    {
        const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
        if (index < 0)
            throw Refusal{QStringLiteral("its part ") + name + QStringLiteral(" is missing")};
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip_, zip_uint64_t(index), 0, &stat) != 0)
            throw Refusal{QStringLiteral("its part ") + name + QStringLiteral(" cannot be read")};
        const qint64 limit = std::min(limits_.partBytes, limits_.totalBytes - total_);
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(limit))
            throw TooLarge(name);
        zip_file_t *file = zip_fopen_index(zip_, zip_uint64_t(index), 0);
        if (!file)
            throw Refusal{QStringLiteral("its part ") + name + QStringLiteral(" cannot be inflated (") +
                          QString::fromUtf8(zip_strerror(zip_)) + QLatin1Char(')')};
        QByteArray data;
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > 0)
            data.reserve(qsizetype(stat.size));
        char chunk[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
            if (n < 0) {
                const QString why = QString::fromUtf8(zip_file_strerror(file));
                zip_fclose(file);
                throw Refusal{QStringLiteral("its part ") + name + QStringLiteral(" cannot be inflated (") + why +
                              QLatin1Char(')')};
            }
            if (n == 0)
                break;
            if (data.size() + n > limit) {
                zip_fclose(file);
                throw TooLarge(name);
            }
            data.append(chunk, qsizetype(n));
        }
        zip_fclose(file);
        total_ += data.size();
        return data;
    }

private:
    Refusal TooLarge(const QString &name) const
    {
        return Refusal{QStringLiteral("its part ") + name + QStringLiteral(" inflates past the limit of ") +
                       MegaBytes(std::min(limits_.partBytes, limits_.totalBytes))};
    }

    QByteArray bytes_;
    ReadLimits limits_;
    zip_t *zip_ = nullptr;
    qint64 total_ = 0;
};

// An XML part read token by token; a document type declaration, an entity reference or broken XML
// refuses the workbook.
class Xml {
public:
    Xml(const QByteArray &data, const QString &part) : reader_(data), part_(part) {}

    // The next start or end element; false at the end of the part.
    bool Next()
    {
        while (!reader_.atEnd()) {
            const auto token = reader_.readNext();
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
                throw Refusal{QStringLiteral("its part ") + part_ +
                              QStringLiteral(" holds a document type declaration or an entity, which a workbook must not")};
            if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement)
                return true;
        }
        Check();
        return false;
    }
    bool Start(QLatin1String name) const { return reader_.isStartElement() && reader_.name() == name; }
    bool End(QLatin1String name) const { return reader_.isEndElement() && reader_.name() == name; }
    bool AtStart() const { return reader_.isStartElement(); }
    QString Attribute(QLatin1String name) const
    {
        for (const QXmlStreamAttribute &a : reader_.attributes())
            if (a.name() == name && a.prefix().isEmpty())
                return a.value().toString();
        return {};
    }
    // The relationship id of an element (r:id).
    QString RelationshipId() const
    {
        for (const QXmlStreamAttribute &a : reader_.attributes())
            if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                return a.value().toString();
        return {};
    }
    // The text of the current element (its child elements' text included).
    QString Text()
    {
        QString text;
        int depth = 1;
        while (depth > 0 && !reader_.atEnd()) {
            const auto token = reader_.readNext();
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
                throw Refusal{QStringLiteral("its part ") + part_ +
                              QStringLiteral(" holds a document type declaration or an entity, which a workbook must not")};
            if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement)
                --depth;
            else if (token == QXmlStreamReader::Characters)
                text += reader_.text();
        }
        Check();
        return text;
    }
    void Skip()
    {
        Text();
    }
    void Check() const
    {
        if (reader_.hasError())
            throw Refusal{QStringLiteral("its part ") + part_ + QStringLiteral(" is not well-formed XML (line ") +
                          QString::number(reader_.lineNumber()) + QStringLiteral(": ") + reader_.errorString() +
                          QLatin1Char(')')};
    }
    const QString &Part() const { return part_; }

private:
    QXmlStreamReader reader_;
    QString part_;
};

// Text as the workbook stores it: a character that XML cannot carry stands escaped as _xHHHH_.
QString Unescaped(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUInt(nullptr, 16)));
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

// A part name resolved against the folder of the part that names it.
QString ResolvePart(const QString &folder, const QString &target)
{
    QStringList parts;
    const QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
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

struct Relationship {
    QString target;
    QString type;
};

QHash<QString, Relationship> ReadRelationships(Package &package, const QString &part, const QString &folder)
{
    QHash<QString, Relationship> relationships;
    Xml xml(package.Read(part), part);
    while (xml.Next())
        if (xml.Start(QLatin1String("Relationship")))
            relationships.insert(xml.Attribute(QLatin1String("Id")),
                                 {ResolvePart(folder, xml.Attribute(QLatin1String("Target"))),
                                  xml.Attribute(QLatin1String("Type"))});
    return relationships;
}

struct SheetEntry {
    QString name;
    QString part;   // empty for a sheet that holds no cells (a chart sheet)
};

struct WorkbookPart {
    QString folder;
    QString part;
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
    QString styles;
    QString sharedStrings;
};

WorkbookPart ReadWorkbookPart(Package &package)
{
    WorkbookPart w;
    w.part = QStringLiteral("xl/workbook.xml");
    if (package.Has(QStringLiteral("_rels/.rels"))) {
        for (const Relationship &r : ReadRelationships(package, QStringLiteral("_rels/.rels"), QString()))
            if (r.type.endsWith(QLatin1String("/officeDocument")))
                w.part = r.target;
    }
    const int slash = int(w.part.lastIndexOf(QLatin1Char('/')));
    w.folder = slash >= 0 ? w.part.left(slash + 1) : QString();
    const QString relsPart = w.folder + QStringLiteral("_rels/") + w.part.mid(slash + 1) + QStringLiteral(".rels");
    const QHash<QString, Relationship> relationships = ReadRelationships(package, relsPart, w.folder);
    for (const Relationship &r : relationships) {
        if (r.type.endsWith(QLatin1String("/styles")))
            w.styles = r.target;
        else if (r.type.endsWith(QLatin1String("/sharedStrings")))
            w.sharedStrings = r.target;
    }

    Xml xml(package.Read(w.part), w.part);
    while (xml.Next()) {
        if (xml.Start(QLatin1String("workbookPr"))) {
            const QString v = xml.Attribute(QLatin1String("date1904"));
            w.date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (xml.Start(QLatin1String("sheet"))) {
            SheetEntry entry;
            entry.name = xml.Attribute(QLatin1String("name"));
            const auto it = relationships.constFind(xml.RelationshipId());
            if (it == relationships.constEnd())
                throw Refusal{QStringLiteral("the sheet '") + entry.name + QStringLiteral("' has no part in the package")};
            if (it->type.endsWith(QLatin1String("/worksheet")))
                entry.part = it->target;
            w.sheets.push_back(entry);
        }
    }
    return w;
}

QStringList ReadSharedStrings(Package &package, const QString &part)
{
    QStringList strings;
    if (part.isEmpty() || !package.Has(part))
        return strings;
    Xml xml(package.Read(part), part);
    QString current;
    bool inItem = false;
    while (xml.Next()) {
        if (xml.Start(QLatin1String("si"))) {
            inItem = true;
            current.clear();
        } else if (xml.End(QLatin1String("si"))) {
            strings << Unescaped(current);
            inItem = false;
        } else if (inItem && xml.Start(QLatin1String("rPh"))) {
            xml.Skip();   // phonetic reading: not part of the text
        } else if (inItem && xml.Start(QLatin1String("t"))) {
            current += xml.Text();
        }
    }
    return strings;
}

// Whether a number format shows a date or a time.
bool IsDateFormatCode(const QString &code)
{
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int close = int(code.indexOf(QLatin1Char(']'), i));
            if (close < 0)
                return false;
            // [h], [mm], [ss]: elapsed time; colours and conditions are not.
            const QString inside = code.mid(i + 1, close - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size() &&
                QStringLiteral("hms").contains(inside.at(0)))
                return true;
            i = close;
        } else if (QStringLiteral("ymdhsYMDHS").contains(c)) {
            return true;
        }
    }
    return false;
}

bool IsBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

std::vector<bool> ReadDateStyles(Package &package, const QString &part)
{
    std::vector<bool> dateStyles;
    if (part.isEmpty() || !package.Has(part))
        return dateStyles;
    Xml xml(package.Read(part), part);
    QHash<int, bool> customFormats;
    bool inCellXfs = false;
    while (xml.Next()) {
        if (xml.Start(QLatin1String("numFmt"))) {
            customFormats.insert(xml.Attribute(QLatin1String("numFmtId")).toInt(),
                                 IsDateFormatCode(xml.Attribute(QLatin1String("formatCode"))));
        } else if (xml.Start(QLatin1String("cellXfs"))) {
            inCellXfs = true;
        } else if (xml.End(QLatin1String("cellXfs"))) {
            inCellXfs = false;
        } else if (inCellXfs && xml.Start(QLatin1String("xf"))) {
            const int id = xml.Attribute(QLatin1String("numFmtId")).toInt();
            dateStyles.push_back(customFormats.contains(id) ? customFormats.value(id) : IsBuiltInDateFormat(id));
        }
    }
    return dateStyles;
}

// "AB12" -> row 12, column 28; false when the text is no cell reference.
bool ParseReference(const QString &ref, int &row, int &column)
{
    int i = 0;
    qint64 col = 0, r = 0;
    while (i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (++i > 3)
            return false;
    }
    if (i == 0 || i == ref.size())
        return false;
    const int digits = int(ref.size()) - i;
    if (digits > 7)
        return false;
    for (; i < ref.size(); ++i) {
        if (!ref.at(i).isDigit() || ref.at(i).unicode() >= 128)
            return false;
        r = r * 10 + (ref.at(i).unicode() - '0');
    }
    row = int(r);
    column = int(col);
    return true;
}

// A workbook serial (the 1900 system; its day 60 is a 29 February 1900 that never was) as an automation
// date; nothing outside 1900-01-01 .. 9999-12-31.
std::optional<double> AutomationDate(double serial)
{
    if (!(serial >= 1) || serial >= 2958466)
        return std::nullopt;
    return serial < 60 ? serial + 1 : serial;
}

std::optional<double> IsoDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?(?:Z|[+-]\\d{2}:\\d{2})?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    rt::DateParts p{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                    m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()};
    if (p.year < 100 || p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31 || p.hour > 23 || p.minute > 59 ||
        p.second > 59)
        return std::nullopt;
    return rt::MakeDate(p);
}

void ReadSheetCells(Package &package, Sheet &sheet, const QString &part, const QStringList &strings,
                    const std::vector<bool> &dateStyles, bool date1904)
{
    Xml xml(package.Read(part), part);
    const QString where = QStringLiteral("the sheet '") + sheet.name + QStringLiteral("'");
    int row = 0, column = 0;
    auto refuseCell = [&](const QString &fault) {
        QString letters;
        for (int n = column; n > 0; n = (n - 1) / 26)
            letters.prepend(QChar(u'A' + (n - 1) % 26));
        throw Refusal{where + QStringLiteral(", cell ") + letters + QString::number(row) + QStringLiteral(", ") + fault};
    };
    while (xml.Next()) {
        if (xml.Start(QLatin1String("row"))) {
            const QString r = xml.Attribute(QLatin1String("r"));
            bool ok = true;
            const qint64 number = r.isEmpty() ? qint64(row) + 1 : r.toLongLong(&ok);
            if (!ok || number < 1)
                throw Refusal{where + QStringLiteral(" has a row numbered '") + r + QStringLiteral("'")};
            if (number > MaxRows)
                throw Refusal{where + QStringLiteral(" has a row past row 1,048,576")};
            row = int(number);
            column = 0;
        } else if (xml.Start(QLatin1String("c"))) {
            const QString ref = xml.Attribute(QLatin1String("r"));
            if (ref.isEmpty()) {
                ++column;
                if (row == 0)
                    row = 1;
            } else {
                int r = 0, c = 0;
                if (!ParseReference(ref, r, c))
                    throw Refusal{where + QStringLiteral(" has a cell named '") + ref.left(20) +
                                  QStringLiteral("', which is no cell reference")};
                if (r > MaxRows || r < 1)
                    throw Refusal{where + QStringLiteral(" has a cell past row 1,048,576 (") + ref.left(20) + QLatin1Char(')')};
                row = r;
                column = c;
            }
            if (column > MaxColumns)
                throw Refusal{where + QStringLiteral(" has a cell past column XFD (column 16,384)")};
            const QString type = xml.Attribute(QLatin1String("t"));
            const QString style = xml.Attribute(QLatin1String("s"));
            QString value;
            QString inlineText;
            bool hasValue = false, hasInline = false;
            while (xml.Next() && !xml.End(QLatin1String("c"))) {
                if (xml.Start(QLatin1String("v"))) {
                    value = xml.Text();
                    hasValue = true;
                } else if (xml.Start(QLatin1String("is"))) {
                    QString text;
                    while (xml.Next() && !xml.End(QLatin1String("is"))) {
                        if (xml.Start(QLatin1String("rPh")))
                            xml.Skip();
                        else if (xml.Start(QLatin1String("t")))
                            text += xml.Text();
                    }
                    inlineText = Unescaped(text);
                    hasInline = true;
                } else if (xml.AtStart()) {
                    xml.Skip();
                }
            }
            Cell cell;
            if (type == QLatin1String("inlineStr")) {
                if (!hasInline && !hasValue)
                    continue;
                cell.kind = Cell::Kind::Text;
                cell.text = hasInline ? inlineText : value;
            } else if (!hasValue) {
                continue;   // a formatted cell without a value
            } else if (type == QLatin1String("s")) {
                bool ok = false;
                const qint64 index = value.trimmed().toLongLong(&ok);
                if (!ok || index < 0 || index >= strings.size())
                    refuseCell(QStringLiteral("names the shared string ") + value.trimmed().left(20) +
                               QStringLiteral(", which the workbook does not hold"));
                cell.kind = Cell::Kind::Text;
                cell.text = strings.at(qsizetype(index));
            } else if (type == QLatin1String("str")) {
                cell.kind = Cell::Kind::Text;
                cell.text = Unescaped(value);
            } else if (type == QLatin1String("b")) {
                const QString v = value.trimmed();
                if (v != QLatin1String("0") && v != QLatin1String("1"))
                    refuseCell(QStringLiteral("holds a yes/no value that is neither 0 nor 1"));
                cell.kind = Cell::Kind::Boolean;
                cell.number = v == QLatin1String("1") ? 1 : 0;
            } else if (type == QLatin1String("e")) {
                cell.kind = Cell::Kind::Error;
                cell.text = value.trimmed();
            } else if (type == QLatin1String("d")) {
                const auto date = IsoDate(value);
                if (!date)
                    refuseCell(QStringLiteral("holds a date that is not one"));
                cell.kind = Cell::Kind::Date;
                cell.number = *date;
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                const double number = value.trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(number))
                    refuseCell(QStringLiteral("holds a number that is not one"));
                cell.kind = Cell::Kind::Number;
                cell.number = number;
                bool styled = false;
                const qint64 styleIndex = style.isEmpty() ? 0 : style.toLongLong(&styled);
                if ((style.isEmpty() || styled) && styleIndex >= 0 && styleIndex < qint64(dateStyles.size()) &&
                    dateStyles[size_t(styleIndex)]) {
                    if (const auto date = AutomationDate(date1904 ? number + 1462 : number)) {
                        cell.kind = Cell::Kind::Date;
                        cell.number = *date;
                    }
                }
            } else {
                refuseCell(QStringLiteral("has the unknown cell type '") + type.left(20) + QLatin1Char('\''));
            }
            sheet.Add(row, column, std::move(cell));
        }
    }
    sheet.Finish();
}

Workbook ReadPackage(Package &package, bool namesOnly)
{
    const WorkbookPart part = ReadWorkbookPart(package);
    Workbook workbook;
    workbook.date1904 = part.date1904;
    QStringList strings;
    std::vector<bool> dateStyles;
    if (!namesOnly) {
        strings = ReadSharedStrings(package, part.sharedStrings);
        dateStyles = ReadDateStyles(package, part.styles);
    }
    for (const SheetEntry &entry : part.sheets) {
        Sheet sheet;
        sheet.name = entry.name;
        if (!namesOnly && !entry.part.isEmpty())
            ReadSheetCells(package, sheet, entry.part, strings, dateStyles, part.date1904);
        workbook.sheets.push_back(std::move(sheet));
    }
    return workbook;
}

std::optional<QByteArray> FileBytes(const QString &path, QString *fault, const ReadLimits &limits)
{
    QFile file(path);
    if (!file.exists()) {
        if (fault)
            *fault = QStringLiteral("there is no such file");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (fault)
            *fault = QStringLiteral("it cannot be read (") + file.errorString() + QLatin1Char(')');
        return std::nullopt;
    }
    if (file.size() > limits.totalBytes) {
        if (fault)
            *fault = QStringLiteral("it is larger than ") + MegaBytes(limits.totalBytes);
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

const Cell &Sheet::At(int row, int column) const
{
    static const Cell empty;
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), std::make_pair(row, column),
                                     [](const Entry &e, const std::pair<int, int> &key) {
                                         return std::make_pair(e.row, e.column) < key;
                                     });
    if (it == cells_.end() || it->row != row || it->column != column)
        return empty;
    return it->cell;
}

int Sheet::LastRow() const { return cells_.empty() ? 0 : cells_.back().row; }

void Sheet::Add(int row, int column, Cell cell) { cells_.push_back({row, column, std::move(cell)}); }

void Sheet::Finish()
{
    // A cell written twice keeps its last value.
    std::stable_sort(cells_.begin(), cells_.end(), [](const Entry &a, const Entry &b) {
        return std::make_pair(a.row, a.column) < std::make_pair(b.row, b.column);
    });
    std::vector<Entry> unique;
    unique.reserve(cells_.size());
    for (Entry &e : cells_) {
        if (!unique.empty() && unique.back().row == e.row && unique.back().column == e.column)
            unique.back() = std::move(e);
        else
            unique.push_back(std::move(e));
    }
    cells_ = std::move(unique);
}

const Sheet *Workbook::Find(const QString &name) const
{
    for (const Sheet &sheet : sheets)
        if (sheet.name.compare(name, Qt::CaseInsensitive) == 0)
            return &sheet;
    return nullptr;
}

QStringList Workbook::SheetNames() const
{
    QStringList names;
    for (const Sheet &sheet : sheets)
        names << sheet.name;
    return names;
}

std::optional<Workbook> ReadWorkbookBytes(const QByteArray &bytes, QString *fault, const ReadLimits &limits)
{
    try {
        Package package(bytes, limits);
        return ReadPackage(package, false);
    } catch (const Refusal &refusal) {
        if (fault)
            *fault = refusal.fault;
    } catch (const std::bad_alloc &) {
        if (fault)
            *fault = QStringLiteral("it needs more memory than there is");
    }
    return std::nullopt;
}

std::optional<Workbook> ReadWorkbook(const QString &path, QString *fault, const ReadLimits &limits)
{
    const auto bytes = FileBytes(path, fault, limits);
    if (!bytes)
        return std::nullopt;
    return ReadWorkbookBytes(*bytes, fault, limits);
}

std::optional<QStringList> ReadSheetNames(const QString &path, QString *fault, const ReadLimits &limits)
{
    const auto bytes = FileBytes(path, fault, limits);
    if (!bytes)
        return std::nullopt;
    try {
        Package package(*bytes, limits);
        return ReadPackage(package, true).SheetNames();
    } catch (const Refusal &refusal) {
        if (fault)
            *fault = refusal.fault;
    } catch (const std::bad_alloc &) {
        if (fault)
            *fault = QStringLiteral("it needs more memory than there is");
    }
    return std::nullopt;
}

} // namespace tarv::xlsx
