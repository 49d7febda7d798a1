#include "WorkbookMerge.h"

#include "WorkbookRelations.h"

#include "LeftoverFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <list>
#include <memory>
#include <set>
#include <string>

namespace tarv::xlsx {
namespace {

constexpr qint64 PartLimit = 256LL * 1024 * 1024;   // one part read into memory, inflated

const QString MainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString StrictMainNs = QStringLiteral("http://purl.oclc.org/ooxml/spreadsheetml/main");
const QString RelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString OfficeDocumentRel = RelNs + QStringLiteral("/officeDocument");
const QString StrictOfficeDocumentRel = QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument");
const QString WorksheetRel = RelNs + QStringLiteral("/worksheet");
const QString StylesRel = RelNs + QStringLiteral("/styles");
const QString SharedStringsRel = RelNs + QStringLiteral("/sharedStrings");
const QString CalcChainRel = RelNs + QStringLiteral("/calcChain");
const QString StylesType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
const QString SharedStringsType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");

// A refusal or failure, in the program's words; caught at the two entry points.
struct Fault {
    QString reason;
};

[[noreturn]] void Fail(const QString &reason) { throw Fault{reason}; }

QString Lower(const QString &s) { return s.toLower(); }

// The numbers a workbook gives its sheets, formats and strings are unsigned and 32 bits wide.
constexpr quint64 UnsignedLimit = 4294967295u;
// A VML drawing's shapes are numbered in blocks of 1024 within the same range.
constexpr quint64 VmlBlockLimit = UnsignedLimit / 1024 - 1;

// An unsigned number of the workbook (empty: 0); a workbook with a number past the format's range is
// refused, naming what it numbers.
quint64 UnsignedOf(QStringView text, const QString &what)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const quint64 n = t.toULongLong(&ok);
    if (!ok || n > UnsignedLimit)
        Fail(QStringLiteral("its ") + what + QStringLiteral(" '") + t.left(24).toString() +
             QStringLiteral("' is not a number the format allows"));
    return n;
}

// ---- the zip package -------------------------------------------------------------------------------

class Zip {
public:
    explicit Zip(const QString &path, const QString &what) : path_(path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            Fail(what + QStringLiteral(" cannot be read"));
        const QByteArray head = f.read(8);
        if (head == QByteArray::fromHex("d0cf11e0a1b11ae1")) {
            // A compound file: an encrypted workbook or one of the older format.
            const QByteArray all = f.read(64LL * 1024 * 1024);
            const QByteArray marker = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
            if (all.contains(marker))
                Fail(QStringLiteral("it is encrypted (protected by a password)"));
            Fail(QStringLiteral("it is a workbook of the older .xls format"));
        }
        f.close();
        int error = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!zip_)
            Fail(QStringLiteral("it is not a workbook (no zip package)"));
        const zip_int64_t n = zip_get_num_entries(zip_, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(zip_, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
                Fail(QStringLiteral("an entry of its package cannot be read"));
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
                Fail(QStringLiteral("it is encrypted (protected by a password)"));
            const QString name = QString::fromUtf8(st.name);
            if (name.endsWith(QLatin1Char('/')))
                continue;
            names_ << name;
            index_[Lower(name)] = zip_uint64_t(i);
            sizes_[Lower(name)] = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
        }
    }
    ~Zip()
    {
        if (zip_)
            zip_discard(zip_);
    }
    Zip(const Zip &) = delete;
    Zip &operator=(const Zip &) = delete;

    bool Has(const QString &part) const { return index_.count(Lower(part)) != 0; }
    zip_uint64_t Index(const QString &part) const { return index_.at(Lower(part)); }
    const QStringList &Names() const { return names_; }
    zip_t *Handle() const { return zip_; }

    QByteArray Read(const QString &part) const
    {
        auto it = index_.find(Lower(part));
        if (it == index_.end())
            Fail(QStringLiteral("the part ") + part + QStringLiteral(" is missing"));
        const qint64 size = sizes_.at(Lower(part));
        if (size > PartLimit)
            Fail(QStringLiteral("the part ") + part + QStringLiteral(" inflates past the limit of 256 MB"));
        zip_file_t *file = zip_fopen_index(zip_, it->second, 0);
        if (!file)
            Fail(QStringLiteral("the part ") + part + QStringLiteral(" cannot be read"));
        QByteArray data;
        char buffer[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
            if (got < 0) {
                zip_fclose(file);
                Fail(QStringLiteral("the part ") + part + QStringLiteral(" cannot be read"));
            }
            if (got == 0)
                break;
            if (data.size() + got > PartLimit) {
                zip_fclose(file);
                Fail(QStringLiteral("the part ") + part + QStringLiteral(" inflates past the limit of 256 MB"));
            }
            data.append(buffer, qsizetype(got));
        }
        zip_fclose(file);
        return data;
    }

    // The start of a part, up to and including the first occurrence of marker (or the whole part, at
    // most `most` bytes).
    QByteArray ReadHead(const QString &part, const QByteArray &marker, qint64 most) const
    {
        zip_file_t *file = zip_fopen_index(zip_, Index(part), 0);
        if (!file)
            Fail(QStringLiteral("the part ") + part + QStringLiteral(" cannot be read"));
        QByteArray data;
        char buffer[16384];
        while (data.size() < most && !data.contains(marker)) {
            const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
            if (got < 0) {
                zip_fclose(file);
                Fail(QStringLiteral("the part ") + part + QStringLiteral(" cannot be read"));
            }
            if (got == 0)
                break;
            data.append(buffer, qsizetype(got));
        }
        zip_fclose(file);
        return data;
    }

private:
    QString path_;
    zip_t *zip_ = nullptr;
    QStringList names_;
    std::map<QString, zip_uint64_t> index_;
    std::map<QString, qint64> sizes_;
};

// ---- part names and relationships ------------------------------------------------------------------

QString FolderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// The part a relationship's target names, seen from the source part ("" for the package).
QString ResolvePart(const QString &source, const QString &target)
{
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    const qsizetype hash = t.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        t.truncate(hash);
    QStringList parts;
    if (t.startsWith(QLatin1Char('/')))
        t.remove(0, 1);
    else
        parts = FolderOf(source).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : t.split(QLatin1Char('/'))) {
        if (segment == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!segment.isEmpty() && segment != QLatin1String(".")) {
            parts << segment;
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString RelsPartOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Rel {
    QString id, type, target, part;   // part: the resolved target, empty when external
};

// Reads an XML part with the checks every part gets: no document type declaration, well formed.
void CheckXml(QXmlStreamReader &r, const QString &part)
{
    if (r.tokenType() == QXmlStreamReader::DTD || r.tokenType() == QXmlStreamReader::EntityReference)
        Fail(QStringLiteral("the part ") + part + QStringLiteral(" declares a document type"));
}

void CheckEnd(const QXmlStreamReader &r, const QString &part)
{
    if (r.hasError())
        Fail(QStringLiteral("the part ") + part + QStringLiteral(" is not well-formed XML (") + r.errorString() +
             QLatin1Char(')'));
}

QString LocalName(QStringView qualified)
{
    const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
    return (colon < 0 ? qualified : qualified.mid(colon + 1)).toString();
}

QString PrefixOf(QStringView qualified)
{
    const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : qualified.left(colon).toString();
}

std::vector<Rel> ReadRels(const Zip &zip, const QString &source)
{
    std::vector<Rel> rels;
    const QString relsPart = RelsPartOf(source);
    if (!zip.Has(relsPart))
        return rels;
    const QByteArray data = zip.Read(relsPart);
    QXmlStreamReader r(data);
    r.setNamespaceProcessing(false);
    while (!r.atEnd()) {
        r.readNext();
        CheckXml(r, relsPart);
        if (r.isStartElement() && LocalName(r.qualifiedName()) == QLatin1String("Relationship")) {
            const auto a = r.attributes();
            Rel rel{a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                    a.value(QLatin1String("Target")).toString(), {}};
            if (a.value(QLatin1String("TargetMode")) != QLatin1String("External"))
                rel.part = ResolvePart(source, rel.target);
            rels.push_back(rel);
        }
    }
    CheckEnd(r, relsPart);
    return rels;
}

struct ContentTypes {
    std::map<QString, QString> defaults;    // by lower-case extension
    std::map<QString, QString> overrides;   // by lower-case part name without the leading "/"
    QString Of(const QString &part) const
    {
        auto o = overrides.find(Lower(part));
        if (o != overrides.end())
            return o->second;
        auto d = defaults.find(Lower(part.mid(part.lastIndexOf(QLatin1Char('.')) + 1)));
        return d == defaults.end() ? QString() : d->second;
    }
};

ContentTypes ReadContentTypes(const Zip &zip)
{
    const QString part = QStringLiteral("[Content_Types].xml");
    const QByteArray data = zip.Read(part);
    ContentTypes types;
    QXmlStreamReader r(data);
    r.setNamespaceProcessing(false);
    while (!r.atEnd()) {
        r.readNext();
        CheckXml(r, part);
        if (!r.isStartElement())
            continue;
        const QString name = LocalName(r.qualifiedName());
        const auto a = r.attributes();
        if (name == QLatin1String("Default"))
            types.defaults[Lower(a.value(QLatin1String("Extension")).toString())] = a.value(QLatin1String("ContentType")).toString();
        else if (name == QLatin1String("Override"))
            types.overrides[Lower(ResolvePart(QString(), a.value(QLatin1String("PartName")).toString()))] =
                a.value(QLatin1String("ContentType")).toString();
    }
    CheckEnd(r, part);
    return types;
}

// ---- copying XML ------------------------------------------------------------------------------------

// Copies a part token by token, names as written (prefixes kept, namespace declarations as
// attributes), so that what the caller does not change comes out the same.
class XmlCopy {
public:
    XmlCopy(const QByteArray &in, const QString &part) : r(in), w(&out), part_(part)
    {
        r.setNamespaceProcessing(false);
        w.setAutoFormatting(false);
    }
    // The next token; false at the end.
    bool Next()
    {
        if (r.atEnd())
            return false;
        r.readNext();
        CheckXml(r, part_);
        if (r.hasError())
            CheckEnd(r, part_);
        if (r.isStartElement())
            ++depth;
        return !r.atEnd() || r.tokenType() == QXmlStreamReader::EndDocument;
    }
    // Writes the current token unchanged; attributes when given replace the element's.
    void Copy(const QXmlStreamAttributes *attributes = nullptr)
    {
        switch (r.tokenType()) {
        case QXmlStreamReader::StartDocument:
            w.writeStartDocument(r.documentVersion().isEmpty() ? QStringLiteral("1.0") : r.documentVersion().toString(),
                                 true);
            break;
        case QXmlStreamReader::EndDocument:
            w.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement:
            w.writeStartElement(r.qualifiedName().toString());
            WriteAttributes(attributes ? *attributes : r.attributes());
            break;
        case QXmlStreamReader::EndElement:
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (r.isCDATA())
                w.writeCDATA(r.text().toString());
            else
                w.writeCharacters(r.text().toString());
            break;
        case QXmlStreamReader::Comment:
            w.writeComment(r.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            w.writeProcessingInstruction(r.processingInstructionTarget().toString(),
                                         r.processingInstructionData().toString());
            break;
        default:
            break;
        }
        if (r.isEndElement())
            --depth;
    }
    // Leaves out the current element and everything in it.
    void Skip()
    {
        r.skipCurrentElement();
        CheckEnd(r, part_);
        --depth;
    }
    void WriteAttributes(const QXmlStreamAttributes &attributes)
    {
        for (const QXmlStreamAttribute &a : attributes)
            w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
    }
    QByteArray Finish()
    {
        CheckEnd(r, part_);
        return out;
    }
    QString Name() const { return LocalName(r.qualifiedName()); }
    QString Prefixed(const QString &prefix, const QString &name) const
    {
        return prefix.isEmpty() ? name : prefix + QLatin1Char(':') + name;
    }

    QXmlStreamReader r;
    QByteArray out;
    QXmlStreamWriter w;
    int depth = 0;   // of the current element, the root at 1

private:
    QString part_;
};

QXmlStreamAttributes WithAttribute(const QXmlStreamAttributes &attributes, const QString &name, const QString &value)
{
    QXmlStreamAttributes result;
    bool done = false;
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.qualifiedName() == name) {
            if (!done && !value.isNull())
                result.append(name, value);
            done = true;
        } else {
            result.append(a);
        }
    }
    if (!done && !value.isNull())
        result.append(name, value);
    return result;
}

// A small element tree of the fresh package's styles and strings, written into the old parts.
struct Node {
    QString name;   // local name
    QXmlStreamAttributes attributes;
    std::vector<Node> children;
    QString text;
    bool cdata = false;
};

Node ReadNode(QXmlStreamReader &r, const QString &part)
{
    Node node;
    node.name = LocalName(r.qualifiedName());
    node.attributes = r.attributes();
    while (!r.atEnd()) {
        r.readNext();
        CheckXml(r, part);
        if (r.isStartElement())
            node.children.push_back(ReadNode(r, part));
        else if (r.isCharacters()) {
            node.text += r.text();
            node.cdata = node.cdata || r.isCDATA();
        } else if (r.isEndElement())
            break;
    }
    CheckEnd(r, part);
    return node;
}

// The root element of a fresh part as a tree.
Node ReadTree(const QByteArray &data, const QString &part)
{
    QXmlStreamReader r(data);
    r.setNamespaceProcessing(false);
    while (!r.atEnd()) {
        r.readNext();
        CheckXml(r, part);
        if (r.isStartElement())
            return ReadNode(r, part);
    }
    CheckEnd(r, part);
    Fail(QStringLiteral("the part ") + part + QStringLiteral(" is empty"));
}

void WriteNode(QXmlStreamWriter &w, const Node &node, const QString &prefix)
{
    w.writeStartElement(prefix.isEmpty() ? node.name : prefix + QLatin1Char(':') + node.name);
    for (const QXmlStreamAttribute &a : node.attributes)
        if (!a.qualifiedName().startsWith(QLatin1String("xmlns")))
            w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
    for (const Node &child : node.children)
        WriteNode(w, child, prefix);
    if (!node.text.isEmpty() && node.children.empty()) {
        if (node.cdata)
            w.writeCDATA(node.text);
        else
            w.writeCharacters(node.text);
    }
    w.writeEndElement();
}

std::vector<const Node *> ChildrenNamed(const Node &node, const QString &name)
{
    std::vector<const Node *> found;
    for (const Node &child : node.children)
        if (child.name == name)
            found.push_back(&child);
    return found;
}

const Node *ChildNamed(const Node &node, const QString &name)
{
    for (const Node &child : node.children)
        if (child.name == name)
            return &child;
    return nullptr;
}

// ---- the fresh package ------------------------------------------------------------------------------

struct FreshSheet {
    QString name;
    QString part;
    std::vector<QString> parts;   // the sheet's part and every part reachable from it
};

struct Fresh {
    QString workbookPart;
    std::vector<FreshSheet> sheets;   // in tab order
    QString stylesPart, stringsPart;
};

QString WorkbookPartOf(const Zip &zip)
{
    for (const Rel &rel : ReadRels(zip, QString())) {
        if (rel.type == StrictOfficeDocumentRel)
            Fail(QStringLiteral("it is in the strict form of the format"));
        if (rel.type == OfficeDocumentRel)
            return rel.part;
    }
    Fail(QStringLiteral("it names no workbook part"));
}

// The styles and shared strings a workbook part's relationships name, by the rule the reader follows.
WorkbookSharedParts SharedPartsOf(const std::vector<Rel> &rels)
{
    WorkbookSharedParts shared;
    QString fault;
    for (const Rel &rel : rels)
        if (!shared.Take(rel.type, rel.part, &fault))
            Fail(fault);
    return shared;
}

// Every part reachable from the given ones by their relationships (the given ones included).
std::vector<QString> Reachable(const Zip &zip, const std::vector<QString> &from, const QSet<QString> &stop = {})
{
    std::vector<QString> order;
    QSet<QString> seen;
    std::vector<QString> queue = from;
    while (!queue.empty()) {
        const QString part = queue.back();
        queue.pop_back();
        if (seen.contains(Lower(part)) || stop.contains(Lower(part)) || !zip.Has(part))
            continue;
        seen.insert(Lower(part));
        order.push_back(part);
        for (const Rel &rel : ReadRels(zip, part))
            if (!rel.part.isEmpty())
                queue.push_back(rel.part);
    }
    return order;
}

struct WorkbookSheet {
    QString name, sheetId, relId;
    QXmlStreamAttributes attributes;
    bool visible = true;
};

struct WorkbookXml {
    QString mainPrefix, relPrefix;
    std::vector<WorkbookSheet> sheets;
    int activeTab = 0;
    bool date1904 = false;   // its dates count from 1904-01-01
};

WorkbookXml ReadWorkbookXml(const QByteArray &data, const QString &part)
{
    WorkbookXml book;
    QXmlStreamReader r(data);
    r.setNamespaceProcessing(false);
    bool root = true, sawView = false;
    std::map<QString, QString> namespaces;   // prefix -> uri, as declared on the root and sheets
    while (!r.atEnd()) {
        r.readNext();
        CheckXml(r, part);
        if (!r.isStartElement())
            continue;
        for (const QXmlStreamAttribute &a : r.attributes()) {
            const QString q = a.qualifiedName().toString();
            if (q == QLatin1String("xmlns"))
                namespaces[QString()] = a.value().toString();
            else if (q.startsWith(QLatin1String("xmlns:")))
                namespaces[q.mid(6)] = a.value().toString();
        }
        const QString name = LocalName(r.qualifiedName());
        if (root) {
            root = false;
            book.mainPrefix = PrefixOf(r.qualifiedName());
            const QString uri = namespaces[book.mainPrefix];
            if (uri == StrictMainNs)
                Fail(QStringLiteral("it is in the strict form of the format"));
            if (uri != MainNs || name != QLatin1String("workbook"))
                Fail(QStringLiteral("its workbook part is not a workbook"));
        } else if (name == QLatin1String("workbookPr")) {
            const QStringView v = r.attributes().value(QLatin1String("date1904"));
            book.date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (name == QLatin1String("workbookView") && !sawView) {
            sawView = true;   // the first window's
            if (r.attributes().hasAttribute(QLatin1String("activeTab")))
                book.activeTab = r.attributes().value(QLatin1String("activeTab")).toInt();
        } else if (name == QLatin1String("sheet")) {
            WorkbookSheet s;
            s.attributes = r.attributes();
            s.name = s.attributes.value(QLatin1String("name")).toString();
            s.sheetId = s.attributes.value(QLatin1String("sheetId")).toString();
            for (const QXmlStreamAttribute &a : s.attributes)
                if (LocalName(a.qualifiedName()) == QLatin1String("id") &&
                    namespaces[PrefixOf(a.qualifiedName())] == RelNs) {
                    s.relId = a.value().toString();
                    book.relPrefix = PrefixOf(a.qualifiedName());
                }
            const QStringView state = s.attributes.value(QLatin1String("state"));
            s.visible = state.isEmpty() || state == QLatin1String("visible");
            book.sheets.push_back(s);
        }
    }
    CheckEnd(r, part);
    if (book.relPrefix.isEmpty())
        for (const auto &[prefix, uri] : namespaces)
            if (uri == RelNs && !prefix.isEmpty())
                book.relPrefix = prefix;
    return book;
}

Fresh ReadFresh(const Zip &zip)
{
    Fresh fresh;
    fresh.workbookPart = WorkbookPartOf(zip);
    const WorkbookXml book = ReadWorkbookXml(zip.Read(fresh.workbookPart), fresh.workbookPart);
    const std::vector<Rel> rels = ReadRels(zip, fresh.workbookPart);
    const WorkbookSharedParts shared = SharedPartsOf(rels);
    fresh.stylesPart = shared.styles;
    fresh.stringsPart = shared.sharedStrings;
    for (const WorkbookSheet &s : book.sheets) {
        auto rel = std::find_if(rels.begin(), rels.end(), [&](const Rel &x) { return x.id == s.relId; });
        if (rel == rels.end() || rel->type != WorksheetRel)
            Fail(QStringLiteral("the new sheet ") + s.name + QStringLiteral(" has no part"));
        fresh.sheets.push_back({s.name, rel->part, Reachable(zip, {rel->part})});
    }
    return fresh;
}

// ---- styles -----------------------------------------------------------------------------------------

// The sections of a style sheet, in the order the format gives them.
const QStringList &StyleSections()
{
    static const QStringList sections = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs",
                                         "cellStyles", "dxfs", "tableStyles", "colors", "extLst"};
    return sections;
}

// How the fresh styles go into the old ones: the elements appended to each section and the new
// index of every fresh cell format.
struct StyleMerge {
    std::map<QString, std::vector<Node>> appended;   // by section
    std::map<QString, int> oldCount;                 // children of each old section
    std::vector<int> xf;                             // fresh cellXfs index -> merged index
};

StyleMerge PlanStyles(const QByteArray &oldStyles, const QString &oldPart, const Node &fresh)
{
    StyleMerge m;
    quint64 maxFormat = 163;
    {
        QXmlStreamReader r(oldStyles);
        r.setNamespaceProcessing(false);
        int depth = 0;
        QString section;
        while (!r.atEnd()) {
            r.readNext();
            CheckXml(r, oldPart);
            if (r.isStartElement()) {
                ++depth;
                const QString name = LocalName(r.qualifiedName());
                if (depth == 2) {
                    section = name;
                    m.oldCount[section] = 0;
                } else if (depth == 3) {
                    ++m.oldCount[section];
                    if (section == QLatin1String("numFmts"))
                        maxFormat = std::max(maxFormat, UnsignedOf(r.attributes().value(QLatin1String("numFmtId")),
                                                                   QStringLiteral("number format number (numFmtId)")));
                }
            } else if (r.isEndElement()) {
                --depth;
            }
        }
        CheckEnd(r, oldPart);
    }
    std::map<int, quint64> formats;
    if (const Node *numFmts = ChildNamed(fresh, QStringLiteral("numFmts"))) {
        const auto added = ChildrenNamed(*numFmts, QStringLiteral("numFmt"));
        if (maxFormat + added.size() > UnsignedLimit)
            Fail(QStringLiteral("its number format numbers (numFmtId up to ") + QString::number(maxFormat) +
                 QStringLiteral(") leave no room for the new sheets' formats"));
        for (const Node *f : added) {
            Node copy = *f;
            const int id = f->attributes.value(QLatin1String("numFmtId")).toInt();
            formats[id] = ++maxFormat;
            copy.attributes = WithAttribute(copy.attributes, QStringLiteral("numFmtId"), QString::number(maxFormat));
            m.appended[QStringLiteral("numFmts")].push_back(copy);
        }
    }
    for (const char *section : {"fonts", "fills", "borders"}) {
        const QString s = QLatin1String(section);
        if (const Node *list = ChildNamed(fresh, s))
            for (const Node &child : list->children)
                m.appended[s].push_back(child);
    }
    const Node *xfs = ChildNamed(fresh, QStringLiteral("cellXfs"));
    const int baseXf = m.oldCount.count(QStringLiteral("cellXfs")) ? m.oldCount[QStringLiteral("cellXfs")] : 0;
    auto shift = [&](const QString &section) {
        return m.oldCount.count(section) ? m.oldCount[section] : 0;
    };
    if (xfs) {
        for (size_t k = 0; k < xfs->children.size(); ++k) {
            if (k == 0 && baseXf > 0) {   // the default format stays the workbook's own
                m.xf.push_back(0);
                continue;
            }
            Node copy = xfs->children[k];
            QXmlStreamAttributes a = copy.attributes;
            auto remap = [&](const char *attribute, const QString &section) {
                const QString key = QLatin1String(attribute);
                if (a.hasAttribute(key))
                    a = WithAttribute(a, key, QString::number(a.value(key).toInt() + shift(section)));
            };
            remap("fontId", QStringLiteral("fonts"));
            remap("fillId", QStringLiteral("fills"));
            remap("borderId", QStringLiteral("borders"));
            const int format = a.value(QLatin1String("numFmtId")).toInt();
            if (formats.count(format))
                a = WithAttribute(a, QStringLiteral("numFmtId"), QString::number(formats[format]));
            a = WithAttribute(a, QStringLiteral("xfId"), QStringLiteral("0"));
            copy.attributes = a;
            m.appended[QStringLiteral("cellXfs")].push_back(copy);
            m.xf.push_back(baseXf + int(m.appended[QStringLiteral("cellXfs")].size()) - 1);
        }
    }
    return m;
}

QByteArray MergeStyles(const QByteArray &oldStyles, const QString &part, const StyleMerge &m)
{
    XmlCopy x(oldStyles, part);
    QString prefix;
    std::set<QString> written;
    auto writeSection = [&](const QString &section, bool open) {
        auto it = m.appended.find(section);
        if (it == m.appended.end() || it->second.empty())
            return;
        if (open) {
            x.w.writeStartElement(x.Prefixed(prefix, section));
            x.w.writeAttribute(QStringLiteral("count"), QString::number(it->second.size()));
        }
        for (const Node &n : it->second)
            WriteNode(x.w, n, prefix);
        if (open)
            x.w.writeEndElement();
    };
    // Sections the old sheet lacks, written in their place before the section of the given rank.
    auto writeMissingBefore = [&](int rank) {
        for (int i = 0; i < rank && i < StyleSections().size(); ++i) {
            const QString &s = StyleSections()[i];
            if (!m.oldCount.count(s) && !written.count(s)) {
                written.insert(s);
                writeSection(s, true);
            }
        }
    };
    while (x.Next()) {
        if (x.r.isStartElement() && x.depth == 1)
            prefix = PrefixOf(x.r.qualifiedName());
        if (x.r.isStartElement() && x.depth == 2) {
            const QString name = x.Name();
            const qsizetype rank = StyleSections().indexOf(name);
            writeMissingBefore(rank < 0 ? int(StyleSections().size()) : int(rank));
            auto it = m.appended.find(name);
            if (it != m.appended.end() && !it->second.empty() && x.r.attributes().hasAttribute(QLatin1String("count"))) {
                const QXmlStreamAttributes a = WithAttribute(
                    x.r.attributes(), QStringLiteral("count"),
                    QString::number(m.oldCount.at(name) + int(it->second.size())));
                x.Copy(&a);
                continue;
            }
        }
        if (x.r.isEndElement() && x.depth == 2) {
            written.insert(x.Name());
            writeSection(x.Name(), false);
        }
        if (x.r.isEndElement() && x.depth == 1)
            writeMissingBefore(int(StyleSections().size()));
        x.Copy();
    }
    return x.Finish();
}

// ---- shared strings ---------------------------------------------------------------------------------

int CountStrings(const QByteArray &data, const QString &part)
{
    QXmlStreamReader r(data);
    r.setNamespaceProcessing(false);
    int depth = 0, count = 0;
    while (!r.atEnd()) {
        r.readNext();
        CheckXml(r, part);
        if (r.isStartElement() && ++depth == 2 && LocalName(r.qualifiedName()) == QLatin1String("si"))
            ++count;
        else if (r.isEndElement())
            --depth;
    }
    CheckEnd(r, part);
    return count;
}

QByteArray MergeStrings(const QByteArray &oldStrings, const QString &part, int oldCount, const Node &fresh)
{
    XmlCopy x(oldStrings, part);
    QString prefix;
    const auto added = ChildrenNamed(fresh, QStringLiteral("si"));
    while (x.Next()) {
        if (x.r.isStartElement() && x.depth == 1) {
            prefix = PrefixOf(x.r.qualifiedName());
            QXmlStreamAttributes a = x.r.attributes();
            if (quint64(oldCount) + added.size() > UnsignedLimit)
                Fail(QStringLiteral("its shared strings leave no room for the new sheets' strings"));
            a = WithAttribute(a, QStringLiteral("uniqueCount"), QString::number(quint64(oldCount) + added.size()));
            if (a.hasAttribute(QLatin1String("count"))) {
                const quint64 total = UnsignedOf(a.value(QLatin1String("count")), QStringLiteral("shared strings' count")) +
                                      UnsignedOf(fresh.attributes.value(QLatin1String("count")), QStringLiteral("shared strings' count"));
                if (total > UnsignedLimit)
                    Fail(QStringLiteral("its shared strings' count (") + a.value(QLatin1String("count")).toString() +
                         QStringLiteral(") leaves no room for the new sheets' strings"));
                a = WithAttribute(a, QStringLiteral("count"), QString::number(total));
            }
            x.Copy(&a);
            continue;
        }
        if (x.r.isEndElement() && x.depth == 1)
            for (const Node *si : added)
                WriteNode(x.w, *si, prefix);
        x.Copy();
    }
    return x.Finish();
}

// ---- the new sheets' own XML ------------------------------------------------------------------------

// A new sheet's part around its rows: everything up to the end of its cell data, and the rest.
struct SheetFrame {
    QByteArray head, tail;
};

// The style index a new sheet's cell format takes in the output.
int MappedStyle(int style, const std::vector<int> *xf)
{
    if (!xf || style < 0 || size_t(style) >= xf->size())
        return style;
    return (*xf)[size_t(style)];
}

// A new sheet's part (as the package writer wrote it, without its cells) with its cell formats and
// shared strings renumbered, cut where its rows go; withRows: the writer's rows go and the range is the
// rows' dimension.
SheetFrame FrameSheet(const QByteArray &data, const QString &part, const std::vector<int> *xf, qint64 stringOffset,
                      bool withRows, const QString &dimension)
{
    auto style = [&](QStringView s) {
        bool ok = false;
        const int k = s.toInt(&ok);
        return ok ? QString::number(MappedStyle(k, xf)) : s.toString();
    };
    XmlCopy x(data, part);
    QString cellType;
    bool inCell = false, inValue = false;
    qsizetype split = -1;
    while (x.Next()) {
        if (x.r.isStartElement()) {
            const QString name = x.Name();
            QXmlStreamAttributes a = x.r.attributes();
            const char *styleAttribute = name == QLatin1String("c") || name == QLatin1String("row") ? "s"
                                         : name == QLatin1String("col")                             ? "style"
                                                                                                    : nullptr;
            if (styleAttribute && a.hasAttribute(QLatin1String(styleAttribute)))
                a = WithAttribute(a, QLatin1String(styleAttribute), style(a.value(QLatin1String(styleAttribute))));
            if (name == QLatin1String("dimension") && x.depth == 2 && withRows && !dimension.isEmpty())
                a = WithAttribute(a, QStringLiteral("ref"), dimension);
            // The writer's own rows (empty ones, of the header's comments) give way to the rows.
            if (name == QLatin1String("row") && x.depth == 3 && withRows) {
                x.Skip();
                continue;
            }
            if (name == QLatin1String("c")) {
                inCell = true;
                cellType = a.value(QLatin1String("t")).toString();
            } else if (name == QLatin1String("v") && inCell) {
                inValue = true;
            }
            x.Copy(&a);
            continue;
        }
        if (x.r.isEndElement()) {
            const QString name = x.Name();
            if (name == QLatin1String("c"))
                inCell = false;
            else if (name == QLatin1String("v"))
                inValue = false;
            if (name == QLatin1String("sheetData") && x.depth == 2 && split < 0) {
                x.w.writeCharacters(QString());   // the start tag ends here
                split = x.out.size();
            }
        }
        if (x.r.isCharacters() && inValue && cellType == QLatin1String("s") && stringOffset != 0) {
            x.w.writeCharacters(QString::number(x.r.text().toString().trimmed().toLongLong() + stringOffset));
            continue;
        }
        x.Copy();
    }
    const QByteArray out = x.Finish();
    if (split < 0 || !out.mid(split).startsWith("</") || !out.left(split).endsWith('>'))
        Fail(QStringLiteral("the new sheet part ") + part + QStringLiteral(" has no place for its cells"));
    return {out.left(split), out.mid(split)};
}

// A fresh VML drawing's shape blocks moved past the blocks the workbook already uses.
QByteArray ShiftVml(const QByteArray &vml, quint64 blocks)
{
    if (blocks == 0)
        return vml;
    QString text = QString::fromUtf8(vml);
    static const QRegularExpression idmap(QStringLiteral("(<o:idmap[^>]*\\bdata=\")([0-9,]+)(\")"));
    static const QRegularExpression shape(QStringLiteral("_x0000_s([0-9]+)"));
    auto room = [&](quint64 block) {
        if (block > VmlBlockLimit)
            Fail(QStringLiteral("its comment drawings' shape numbers (idmap up to ") + QString::number(blocks) +
                 QStringLiteral(") leave no room for the new sheets' comments"));
        return block;
    };
    QString result;
    qsizetype last = 0;
    for (auto it = idmap.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QStringList data;
        for (const QString &d : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
            data << QString::number(room(d.toULongLong() + blocks));
        result += text.mid(last, m.capturedStart() - last) + m.captured(1) + data.join(QLatin1Char(',')) + m.captured(3);
        last = m.capturedEnd();
    }
    text = result + text.mid(last);
    result.clear();
    last = 0;
    for (auto it = shape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const quint64 id = m.captured(1).toULongLong() + 1024 * blocks;
        room(id / 1024);
        result += text.mid(last, m.capturedStart() - last) + QStringLiteral("_x0000_s") + QString::number(id);
        last = m.capturedEnd();
    }
    return (result + text.mid(last)).toUtf8();
}

// The highest shape block (of 1024 shape ids) that a VML drawing uses.
quint64 VmlBlocks(const QByteArray &vml)
{
    quint64 most = 0;
    const QString text = QString::fromUtf8(vml);
    static const QRegularExpression idmap(QStringLiteral("<o:idmap[^>]*\\bdata=\"([0-9,]+)\""));
    static const QRegularExpression shape(QStringLiteral("_x0000_s([0-9]+)"));
    // A number past the format's range counts as its end: nothing fits after it.
    auto number = [](const QString &digits) {
        bool ok = false;
        const quint64 n = digits.toULongLong(&ok);
        return ok ? std::min(n, UnsignedLimit) : UnsignedLimit;
    };
    for (auto it = idmap.globalMatch(text); it.hasNext();)
        for (const QString &d : it.next().captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            most = std::max(most, number(d));
    for (auto it = shape.globalMatch(text); it.hasNext();)
        most = std::max(most, number(it.next().captured(1)) / 1024);
    return most;
}

// ---- a kept sheet that was selected -----------------------------------------------------------------

// The sheet's views without their selection mark (the new first sheet is the selected one); the rest
// of the part byte for byte. Nothing when the sheet is not selected.
std::optional<QByteArray> Deselected(const QByteArray &data, const QString &part)
{
    // Only the start of the part holds the views.
    qsizetype end = data.indexOf("sheetData");
    if (end < 0)   // a chart sheet: small
        end = data.size();
    const QByteArray head = data.left(end);
    if (!head.contains("tabSelected"))
        return std::nullopt;
    const QString text = QString::fromUtf8(head);
    if (text.toUtf8() != head)   // not plain UTF-8: copy the whole part instead
    {
        XmlCopy x(data, part);
        bool changed = false;
        while (x.Next()) {
            if (x.r.isStartElement() && x.Name() == QLatin1String("sheetView") &&
                x.r.attributes().hasAttribute(QLatin1String("tabSelected"))) {
                const QXmlStreamAttributes a = WithAttribute(x.r.attributes(), QStringLiteral("tabSelected"), QString());
                x.Copy(&a);
                changed = true;
                continue;
            }
            x.Copy();
        }
        const QByteArray out = x.Finish();
        return changed ? std::optional<QByteArray>(out) : std::nullopt;
    }
    QXmlStreamReader r(text);
    r.setNamespaceProcessing(false);
    std::vector<std::pair<qsizetype, qsizetype>> cuts;   // spans of the attribute to remove
    while (!r.atEnd()) {
        r.readNext();
        if (r.hasError() || r.tokenType() == QXmlStreamReader::DTD)
            break;
        if (!r.isStartElement() || LocalName(r.qualifiedName()) != QLatin1String("sheetView"))
            continue;
        const QStringView selected = r.attributes().value(QLatin1String("tabSelected"));
        if (selected != QLatin1String("1") && selected != QLatin1String("true"))
            continue;
        const qsizetype tagEnd = qsizetype(r.characterOffset());
        const qsizetype tagStart = text.lastIndexOf(QLatin1Char('<'), tagEnd - 1);
        static const QRegularExpression attribute(QStringLiteral("\\stabSelected\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
        const auto m = attribute.match(text.mid(tagStart, tagEnd - tagStart));
        if (m.hasMatch())
            cuts.emplace_back(tagStart + m.capturedStart(), m.capturedLength());
    }
    if (cuts.empty())
        return std::nullopt;
    QString edited = text;
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it)
        edited.remove(it->first, it->second);
    return edited.toUtf8() + data.mid(end);
}

// ---- defined names ----------------------------------------------------------------------------------

// The sheet names a formula refers to ("Animal!A1", "'Chart data'!B2", "Pen:Result!A1").
QStringList SheetsInFormula(const QString &formula)
{
    QStringList sheets;
    auto add = [&](QString name) {
        if (name.startsWith(QLatin1Char('['))) {   // a sheet of another workbook
            const qsizetype close = name.indexOf(QLatin1Char(']'));
            if (close < 0)
                return;
            if (name.left(close + 1) != QLatin1String("[0]"))
                return;
            name = name.mid(close + 1);
        }
        for (const QString &part : name.split(QLatin1Char(':')))
            if (!part.isEmpty())
                sheets << part;
    };
    const qsizetype n = formula.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = formula[i];
        if (c == QLatin1Char('"')) {   // a text constant
            for (++i; i < n; ++i)
                if (formula[i] == QLatin1Char('"')) {
                    if (i + 1 < n && formula[i + 1] == QLatin1Char('"'))
                        ++i;
                    else
                        break;
                }
            ++i;
        } else if (c == QLatin1Char('\'')) {
            QString name;
            for (++i; i < n; ++i) {
                if (formula[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && formula[i + 1] == QLatin1Char('\'')) {
                        name += QLatin1Char('\'');
                        ++i;
                    } else {
                        break;
                    }
                } else {
                    name += formula[i];
                }
            }
            ++i;
            if (i < n && formula[i] == QLatin1Char('!'))
                add(name);
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('[') || c == QLatin1Char('\\')) {
            const qsizetype start = i;
            while (i < n && (formula[i].isLetterOrNumber() || formula[i] == QLatin1Char('_') ||
                             formula[i] == QLatin1Char('.') || formula[i] == QLatin1Char(':') ||
                             formula[i] == QLatin1Char('[') || formula[i] == QLatin1Char(']') ||
                             formula[i] == QLatin1Char('\\') || formula[i] == QLatin1Char('$')))
                ++i;
            if (i < n && formula[i] == QLatin1Char('!'))
                add(formula.mid(start, i - start));
        } else {
            ++i;
        }
    }
    return sheets;
}

// ---- the merge --------------------------------------------------------------------------------------

struct OldSheet {
    WorkbookSheet sheet;
    QString part, relType;
    bool replaced = false;
};

struct Plan {
    QString workbookPart;
    WorkbookXml book;
    std::vector<Rel> workbookRels;
    std::vector<OldSheet> sheets;
    ContentTypes types;
    QSet<QString> dropped;   // lower-case part names that go
    QString stylesPart, stringsPart, calcChainPart;
    QSet<QString> replacedIds;   // sheetIds of the sheets that go
};

bool IsReplaced(const QString &name, const QStringList &replaced)
{
    return std::any_of(replaced.begin(), replaced.end(),
                       [&](const QString &r) { return r.compare(name, Qt::CaseInsensitive) == 0; });
}

Plan Analyse(const Zip &zip, const QStringList &replaced)
{
    Plan plan;
    plan.types = ReadContentTypes(zip);
    for (const Rel &rel : ReadRels(zip, QString()))
        if (rel.type.endsWith(QLatin1String("/digital-signature/origin")))
            Fail(QStringLiteral("it is digitally signed, and a change would break the signature"));
    plan.workbookPart = WorkbookPartOf(zip);
    const QString mainType = plan.types.Of(plan.workbookPart);
    if (mainType.contains(QLatin1String("binary")))
        Fail(QStringLiteral("it is a binary workbook (.xlsb)"));
    if (mainType.contains(QLatin1String("macroEnabled")))
        Fail(QStringLiteral("it is a macro-enabled workbook"));
    for (const QString &name : zip.Names()) {
        const QString type = plan.types.Of(name);
        if (type.contains(QLatin1String("vbaProject")) || name.endsWith(QLatin1String("vbaProject.bin"), Qt::CaseInsensitive))
            Fail(QStringLiteral("it is a macro-enabled workbook"));
    }
    plan.book = ReadWorkbookXml(zip.Read(plan.workbookPart), plan.workbookPart);
    plan.workbookRels = ReadRels(zip, plan.workbookPart);
    QSet<QString> replacedParts;
    for (const WorkbookSheet &s : plan.book.sheets) {
        OldSheet old{s, {}, {}, IsReplaced(s.name, replaced)};
        for (const Rel &rel : plan.workbookRels)
            if (rel.id == s.relId) {
                old.part = rel.part;
                old.relType = rel.type;
            }
        if (old.relType.endsWith(QLatin1String("/xlMacrosheet")) || old.relType.endsWith(QLatin1String("/xlIntlMacrosheet")) ||
            old.relType.endsWith(QLatin1String("/dialogsheet")))
            Fail(QStringLiteral("it holds macro or dialog sheets"));
        if (old.replaced) {
            plan.replacedIds.insert(s.sheetId);
            if (!old.part.isEmpty())
                replacedParts.insert(Lower(old.part));
        }
        plan.sheets.push_back(old);
    }
    const WorkbookSharedParts shared = SharedPartsOf(plan.workbookRels);
    plan.stylesPart = shared.styles;
    plan.stringsPart = shared.sharedStrings;
    for (const Rel &rel : plan.workbookRels)
        if (rel.type == CalcChainRel)
            plan.calcChainPart = rel.part;

    // What stays: every part reachable from the package without passing through a replaced sheet.
    std::vector<QString> roots;
    for (const Rel &rel : ReadRels(zip, QString()))
        if (!rel.part.isEmpty())
            roots.push_back(rel.part);
    const std::vector<QString> kept = Reachable(zip, roots, replacedParts);
    QSet<QString> keptSet;
    for (const QString &p : kept)
        keptSet.insert(Lower(p));
    std::vector<QString> replacedList;
    for (const OldSheet &s : plan.sheets)
        if (s.replaced && !s.part.isEmpty())
            replacedList.push_back(s.part);
    for (const QString &p : Reachable(zip, replacedList))
        if (!keptSet.contains(Lower(p))) {
            plan.dropped.insert(Lower(p));
            plan.dropped.insert(Lower(RelsPartOf(p)));
        }
    // A part that stays may not point at a sheet that goes, nor take its data from one.
    for (const QString &p : kept) {
        if (Lower(p) == Lower(plan.workbookPart))
            continue;
        for (const Rel &rel : ReadRels(zip, p))
            if (replacedParts.contains(Lower(rel.part)))
                Fail(QStringLiteral("the part ") + p + QStringLiteral(" refers to a sheet that the export replaces"));
        if (plan.types.Of(p).contains(QLatin1String("pivotCacheDefinition"))) {
            const QByteArray data = zip.Read(p);
            QXmlStreamReader r(data);
            r.setNamespaceProcessing(false);
            while (!r.atEnd()) {
                r.readNext();
                CheckXml(r, p);
                if (r.isStartElement() && LocalName(r.qualifiedName()) == QLatin1String("worksheetSource")) {
                    const QString sheet = r.attributes().value(QLatin1String("sheet")).toString();
                    if (!sheet.isEmpty() && IsReplaced(sheet, replaced))
                        Fail(QStringLiteral("a pivot table takes its data from the sheet ") + sheet +
                             QStringLiteral(", which the export replaces"));
                }
            }
            CheckEnd(r, p);
        }
    }
    return plan;
}

// The position, among the old sheets, in front of which the new ones go; the count when at the end
// (no sheet stays).
int AnchorOf(const Plan &plan)
{
    const int n = int(plan.sheets.size());
    const int active = std::clamp(plan.book.activeTab, 0, std::max(n - 1, 0));
    auto stays = [&](int i) { return !plan.sheets[size_t(i)].replaced && plan.sheets[size_t(i)].sheet.visible; };
    for (int i = active; i < n; ++i)
        if (stays(i))
            return i;
    for (int i = active - 1; i >= 0; --i)
        if (stays(i))
            return i;
    for (int i = 0; i < n; ++i)   // only hidden sheets stay: in front of the first
        if (!plan.sheets[size_t(i)].replaced)
            return i;
    return n;
}

// A free name for a new part beside those of the output: "xl/worksheets/sheet7.xml".
QString FreePartName(const QString &wanted, QSet<QString> &taken)
{
    static const QRegularExpression pattern(QStringLiteral("^(.*?)([0-9]*)(\\.[^./]*)?$"));
    const auto m = pattern.match(wanted);
    const QString stem = m.captured(1), extension = m.captured(3);
    if (!taken.contains(Lower(wanted)) && !taken.contains(Lower(RelsPartOf(wanted)))) {
        taken.insert(Lower(wanted));
        return wanted;
    }
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n) + extension;
        if (!taken.contains(Lower(name)) && !taken.contains(Lower(RelsPartOf(name)))) {
            taken.insert(Lower(name));
            return name;
        }
    }
}

QString FreeRelId(QSet<QString> &taken)
{
    for (int n = 1;; ++n) {
        const QString id = QStringLiteral("rId") + QString::number(n);
        if (!taken.contains(id)) {
            taken.insert(id);
            return id;
        }
    }
}

// A new sheet's part as the archive reads it: its head, its rows from their file (their cell formats
// renumbered when the part goes into another workbook), its tail. Nothing of it is held whole.
class SheetSource {
public:
    SheetSource(SheetFrame frame, std::FILE *rows, const std::vector<int> *xf) : frame_(std::move(frame)), rows_(rows)
    {
        if (xf && !xf->empty())
            xf_ = *xf;
        zip_error_init(&error_);
    }
    ~SheetSource() { zip_error_fini(&error_); }
    SheetSource(const SheetSource &) = delete;
    SheetSource &operator=(const SheetSource &) = delete;

    static zip_int64_t Callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<SheetSource *>(self)->Command(data, length, command);
    }

private:
    zip_int64_t Command(void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            stage_ = 0;
            pending_.clear();
            carry_.clear();
            at_ = 0;
            if (std::fflush(rows_) != 0 || std::fseek(rows_, 0, SEEK_SET) != 0) {
                zip_error_set(&error_, ZIP_ER_READ, errno);
                return -1;
            }
            return 0;
        case ZIP_SOURCE_READ:
            return Read(static_cast<char *>(data), length);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->mtime = std::time(nullptr);
            st->valid |= ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_int64_t Read(char *data, zip_uint64_t length)
    {
        zip_uint64_t given = 0;
        while (given < length) {
            if (at_ < pending_.size()) {
                const size_t n = std::min<size_t>(pending_.size() - at_, size_t(length - given));
                std::memcpy(data + given, pending_.data() + at_, n);
                at_ += n;
                given += n;
                continue;
            }
            pending_.clear();
            at_ = 0;
            if (stage_ == 0) {
                pending_.assign(frame_.head.constData(), size_t(frame_.head.size()));
                stage_ = 1;
            } else if (stage_ == 1) {
                const int filled = Fill();
                if (filled < 0)
                    return -1;
                if (filled == 0)
                    stage_ = 2;
            } else if (stage_ == 2) {
                pending_.assign(frame_.tail.constData(), size_t(frame_.tail.size()));
                stage_ = 3;
            } else {
                break;
            }
        }
        return zip_int64_t(given);
    }

    // The next piece of the rows into pending_: 1, 0 at their end, -1 on a read error.
    int Fill()
    {
        char buffer[1 << 16];
        const size_t got = std::fread(buffer, 1, sizeof buffer, rows_);
        if (got == 0) {
            if (std::ferror(rows_)) {
                zip_error_set(&error_, ZIP_ER_READ, errno);
                return -1;
            }
            pending_.swap(carry_);
            carry_.clear();
            return pending_.empty() ? 0 : 1;
        }
        if (xf_.empty()) {
            pending_.assign(buffer, got);
            return 1;
        }
        carry_.append(buffer, got);
        const size_t end = carry_.rfind('>');
        if (end != std::string::npos) {
            Renumber(carry_.data(), end + 1);
            carry_.erase(0, end + 1);
        }
        return 1;
    }

    // The rows' text up to the end of a tag into pending_, each cell's format renumbered. The rows are
    // the program's own: "<" only ever starts a tag, and a cell's format stands as ' s="N"'.
    void Renumber(const char *text, size_t n)
    {
        size_t i = 0;
        while (i < n) {
            const char *open = static_cast<const char *>(std::memchr(text + i, '<', n - i));
            const size_t at = open ? size_t(open - text) : n;
            pending_.append(text + i, at - i);
            i = at;
            if (i >= n)
                break;
            const char *close = static_cast<const char *>(std::memchr(text + i, '>', n - i));
            const size_t tagEnd = close ? size_t(close - text) + 1 : n;
            const std::string_view tag(text + i, tagEnd - i);
            const size_t s = tag.rfind(" s=\"");
            if (tag.size() > 3 && tag[1] == 'c' && tag[2] == ' ' && s != std::string_view::npos) {
                const size_t digits = s + 4;
                const size_t quote = tag.find('"', digits);
                int style = 0;
                std::from_chars(tag.data() + digits, tag.data() + quote, style);
                pending_.append(tag.substr(0, digits));
                char number[16];
                const auto written = std::to_chars(number, number + sizeof number, MappedStyle(style, &xf_));
                pending_.append(number, size_t(written.ptr - number));
                pending_.append(tag.substr(quote));
            } else {
                pending_.append(tag);
            }
            i = tagEnd;
        }
    }

    SheetFrame frame_;
    std::FILE *rows_;
    std::vector<int> xf_;
    zip_error_t error_;
    int stage_ = 0;   // head, rows, tail, done
    std::string pending_, carry_;
    size_t at_ = 0;
};

// The output archive: parts copied from a source package, given as bytes or streamed.
class Output {
public:
    Output(const QString &path, std::function<void()> progress) : progress_(std::move(progress))
    {
        int error = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!zip_)
            Fail(QStringLiteral("the file cannot be created"));
        if (progress_)
            zip_register_progress_callback_with_state(zip_, 0.01, &Output::Progress, nullptr, this);
    }
    ~Output()
    {
        if (zip_)
            zip_discard(zip_);
    }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void Copy(const Zip &from, const QString &part, const QString &as)
    {
        zip_source_t *source = zip_source_zip(zip_, from.Handle(), from.Index(part), ZIP_FL_COMPRESSED, 0, -1);
        Add(source, as, false);
    }
    void Put(const QString &as, QByteArray data)
    {
        buffers_.push_back(std::move(data));
        const QByteArray &kept = buffers_.back();
        zip_source_t *source = zip_source_buffer(zip_, kept.constData(), zip_uint64_t(kept.size()), 0);
        Add(source, as, true);
    }
    // A new sheet's part with its rows, read from their file while the archive is written.
    void Stream(const QString &as, SheetFrame frame, const CellFile &rows, const std::vector<int> *xf)
    {
        if (!rows.File())
            Fail(QStringLiteral("the rows of the part ") + as + QStringLiteral(" are missing"));
        sheets_.push_back(std::make_unique<SheetSource>(std::move(frame), rows.File(), xf));
        zip_source_t *source = zip_source_function(zip_, &SheetSource::Callback, sheets_.back().get());
        Add(source, as, true);
    }
    void Close()
    {
        if (zip_close(zip_) != 0)
            Fail(QStringLiteral("the file cannot be written (") + QString::fromUtf8(zip_strerror(zip_)) + QLatin1Char(')'));
        zip_ = nullptr;
    }

private:
    // The level the package writer uses: the same size for the time (the library's default is its slowest).
    static constexpr zip_uint32_t DeflateLevel = 6;

    void Add(zip_source_t *source, const QString &as, bool compress)
    {
        if (!source)
            Fail(QStringLiteral("the part ") + as + QStringLiteral(" cannot be written"));
        const zip_int64_t index = zip_file_add(zip_, as.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            Fail(QStringLiteral("the part ") + as + QStringLiteral(" cannot be written"));
        }
        if (compress && zip_set_file_compression(zip_, zip_uint64_t(index), ZIP_CM_DEFLATE, DeflateLevel) != 0)
            Fail(QStringLiteral("the part ") + as + QStringLiteral(" cannot be written"));
        if (progress_)
            progress_();
    }
    static void Progress(zip_t *, double, void *self) { static_cast<Output *>(self)->progress_(); }

    zip_t *zip_ = nullptr;
    std::function<void()> progress_;
    std::list<QByteArray> buffers_;
    std::list<std::unique_ptr<SheetSource>> sheets_;
};

const CellFile *RowsOf(const PackageWrite &w, const QString &sheet)
{
    auto it = w.rows.find(sheet);
    return it == w.rows.end() ? nullptr : it->second;
}

// No existing workbook: the fresh package with its sheets' rows.
void FinishFresh(const PackageWrite &w)
{
    Zip fresh(w.fresh, QStringLiteral("the new workbook"));
    const Fresh f = ReadFresh(fresh);
    std::map<QString, const FreshSheet *> sheetParts;
    for (const FreshSheet &s : f.sheets)
        sheetParts[Lower(s.part)] = &s;
    Output out(w.output, w.progress);
    for (const QString &name : fresh.Names()) {
        auto it = sheetParts.find(Lower(name));
        const CellFile *rows = it == sheetParts.end() ? nullptr : RowsOf(w, it->second->name);
        if (!rows) {
            out.Copy(fresh, name, name);
            continue;
        }
        out.Stream(name, FrameSheet(fresh.Read(name), name, nullptr, 0, true, rows->Dimension()), *rows, nullptr);
    }
    out.Close();
}

void Merge(const PackageWrite &w)
{
    Zip old(w.existing, QStringLiteral("the workbook"));
    const Plan plan = Analyse(old, w.replaced);
    Zip fresh(w.fresh, QStringLiteral("the new workbook"));
    const Fresh f = ReadFresh(fresh);

    QSet<QString> taken;
    for (const QString &name : old.Names())
        taken.insert(Lower(name));
    std::map<QString, QByteArray> replacedParts;   // lower-case old part -> new bytes
    struct Added {
        QString name;
        QByteArray data;
        const CellFile *rows = nullptr;   // a sheet's part: data is its head, tail what follows its rows
        QByteArray tail;
    };
    std::vector<Added> added;
    std::vector<std::pair<QString, QString>> addedTypes;   // part, content type
    struct NewRel {
        QString id, type, target;
    };
    std::vector<NewRel> newRels;
    QSet<QString> relIds;
    for (const Rel &rel : plan.workbookRels)
        relIds.insert(rel.id);
    // A part of the written workbook that the old one lacks: carried over under a free name and tied to
    // the workbook.
    auto addWorkbookPart = [&](const QString &preferredName, const QString &freshPart, const QString &type,
                               const QString &relType) {
        const QString name = FreePartName(preferredName, taken);
        added.push_back({name, fresh.Read(freshPart), nullptr, {}});
        addedTypes.emplace_back(name, type);
        newRels.push_back({FreeRelId(relIds), relType, QLatin1Char('/') + name});
    };

    // Styles.
    std::vector<int> xf;
    const std::vector<int> *xfMap = nullptr;
    if (!f.stylesPart.isEmpty()) {
        if (!plan.stylesPart.isEmpty() && old.Has(plan.stylesPart)) {
            const QByteArray oldStyles = old.Read(plan.stylesPart);
            const StyleMerge m = PlanStyles(oldStyles, plan.stylesPart, ReadTree(fresh.Read(f.stylesPart), f.stylesPart));
            replacedParts[Lower(plan.stylesPart)] = MergeStyles(oldStyles, plan.stylesPart, m);
            xf = m.xf;
            xfMap = &xf;
        } else {
            addWorkbookPart(QStringLiteral("xl/styles.xml"), f.stylesPart, StylesType, StylesRel);
        }
    }
    // Shared strings.
    int stringOffset = 0;
    if (!f.stringsPart.isEmpty()) {
        if (!plan.stringsPart.isEmpty() && old.Has(plan.stringsPart)) {
            const QByteArray oldStrings = old.Read(plan.stringsPart);
            stringOffset = CountStrings(oldStrings, plan.stringsPart);
            replacedParts[Lower(plan.stringsPart)] =
                MergeStrings(oldStrings, plan.stringsPart, stringOffset, ReadTree(fresh.Read(f.stringsPart), f.stringsPart));
        } else {
            addWorkbookPart(QStringLiteral("xl/sharedStrings.xml"), f.stringsPart, SharedStringsType, SharedStringsRel);
        }
    }
    // Shape blocks of the comments the workbook keeps.
    quint64 vmlBlocks = 0;
    for (const QString &name : old.Names())
        if (!plan.dropped.contains(Lower(name)) && name.endsWith(QLatin1String(".vml"), Qt::CaseInsensitive))
            vmlBlocks = std::max(vmlBlocks, VmlBlocks(old.Read(name)));

    // The new sheets and their parts under free names.
    const ContentTypes freshTypes = ReadContentTypes(fresh);
    quint64 maxSheetId = 0;
    for (const OldSheet &s : plan.sheets)
        maxSheetId = std::max(maxSheetId, UnsignedOf(s.sheet.sheetId, QStringLiteral("sheet number (sheetId)")));
    if (maxSheetId + f.sheets.size() > UnsignedLimit)
        Fail(QStringLiteral("its sheet numbers (sheetId up to ") + QString::number(maxSheetId) +
             QStringLiteral(") leave no room for the new sheets"));
    if (plan.book.date1904 != w.date1904)
        Fail(QStringLiteral("its date system (from 1900 or from 1904) is not the one the export's dates were written for"));
    std::vector<WorkbookSheet> newSheets;
    for (const FreshSheet &s : f.sheets) {
        std::map<QString, QString> names;   // fresh part -> output part
        for (const QString &p : s.parts)
            names[Lower(p)] = FreePartName(p, taken);
        for (const QString &p : s.parts) {
            const QString as = names[Lower(p)];
            QByteArray data = fresh.Read(p);
            const CellFile *rows = Lower(p) == Lower(s.part) ? RowsOf(w, s.name) : nullptr;
            if (rows) {
                SheetFrame frame = FrameSheet(data, p, xfMap, stringOffset, true, rows->Dimension());
                added.push_back({as, frame.head, rows, frame.tail});
            } else {
                if (Lower(p) == Lower(s.part)) {
                    const SheetFrame frame = FrameSheet(data, p, xfMap, stringOffset, false, QString());
                    data = frame.head + frame.tail;
                } else if (p.endsWith(QLatin1String(".vml"), Qt::CaseInsensitive))
                    data = ShiftVml(data, vmlBlocks);
                added.push_back({as, data, nullptr, {}});
            }
            addedTypes.emplace_back(as, freshTypes.Of(p));
            // The part's relationships, pointing at the new names.
            const std::vector<Rel> rels = ReadRels(fresh, p);
            if (rels.empty())
                continue;
            XmlCopy x(fresh.Read(RelsPartOf(p)), RelsPartOf(p));
            while (x.Next()) {
                if (x.r.isStartElement() && x.Name() == QLatin1String("Relationship") &&
                    x.r.attributes().value(QLatin1String("TargetMode")) != QLatin1String("External")) {
                    const QString target = ResolvePart(p, x.r.attributes().value(QLatin1String("Target")).toString());
                    auto mapped = names.find(Lower(target));
                    if (mapped != names.end()) {
                        const QXmlStreamAttributes a =
                            WithAttribute(x.r.attributes(), QStringLiteral("Target"), QLatin1Char('/') + mapped->second);
                        x.Copy(&a);
                        continue;
                    }
                }
                x.Copy();
            }
            added.push_back({RelsPartOf(as), x.Finish(), nullptr, {}});
            taken.insert(Lower(RelsPartOf(as)));
        }
        WorkbookSheet sheet;
        sheet.name = s.name;
        sheet.sheetId = QString::number(++maxSheetId);
        sheet.relId = FreeRelId(relIds);
        newSheets.push_back(sheet);
        newRels.push_back({sheet.relId, WorksheetRel, QLatin1Char('/') + names[Lower(s.part)]});
    }

    // The new order of the sheets and the old positions' new ones.
    const int anchor = AnchorOf(plan);
    std::vector<int> newIndex(plan.sheets.size(), -1);
    int blockStart = 0;
    {
        int position = 0;
        for (int i = 0; i <= int(plan.sheets.size()); ++i) {
            if (i == anchor) {
                blockStart = position;
                position += int(newSheets.size());
            }
            if (i < int(plan.sheets.size()) && !plan.sheets[size_t(i)].replaced)
                newIndex[size_t(i)] = position++;
        }
    }

    // Calculation chain: the entries of the sheets that go are left out; no entry left, no chain.
    bool dropChain = false;
    if (!plan.calcChainPart.isEmpty() && old.Has(plan.calcChainPart) && !plan.replacedIds.isEmpty()) {
        XmlCopy x(old.Read(plan.calcChainPart), plan.calcChainPart);
        QString current;
        int keptEntries = 0;
        while (x.Next()) {
            if (x.r.isStartElement() && x.depth == 2) {
                const auto a = x.r.attributes();
                if (a.hasAttribute(QLatin1String("i")))
                    current = a.value(QLatin1String("i")).toString();
                if (plan.replacedIds.contains(current)) {
                    x.Skip();
                    continue;
                }
                ++keptEntries;
                const QXmlStreamAttributes withSheet = WithAttribute(a, QStringLiteral("i"), current);
                x.Copy(&withSheet);
                continue;
            }
            x.Copy();
        }
        const QByteArray chain = x.Finish();
        if (keptEntries == 0) {
            dropChain = true;
        } else {
            replacedParts[Lower(plan.calcChainPart)] = chain;
        }
    }
    QSet<QString> dropped = plan.dropped;
    if (dropChain) {
        dropped.insert(Lower(plan.calcChainPart));
        dropped.insert(Lower(RelsPartOf(plan.calcChainPart)));
    }

    // The workbook part.
    {
        XmlCopy x(old.Read(plan.workbookPart), plan.workbookPart);
        const QString p = plan.book.mainPrefix;
        bool sawViews = false;
        const QString firstNewId = newSheets.empty() ? QString() : newSheets.front().sheetId;
        while (x.Next()) {
            if (x.r.isStartElement() && x.depth == 2) {
                const QString name = x.Name();
                if (name == QLatin1String("bookViews"))
                    sawViews = true;
                if (name == QLatin1String("sheets")) {
                    if (!sawViews) {
                        x.w.writeStartElement(x.Prefixed(p, QStringLiteral("bookViews")));
                        x.w.writeEmptyElement(x.Prefixed(p, QStringLiteral("workbookView")));
                        x.w.writeAttribute(QStringLiteral("activeTab"), QString::number(blockStart));
                        x.w.writeEndElement();
                    }
                    x.Copy();
                    x.Skip();   // the old list; written anew below
                    ++x.depth;
                    auto writeNew = [&] {
                        for (const WorkbookSheet &s : newSheets) {
                            x.w.writeEmptyElement(x.Prefixed(p, QStringLiteral("sheet")));
                            x.w.writeAttribute(QStringLiteral("name"), s.name);
                            x.w.writeAttribute(QStringLiteral("sheetId"), s.sheetId);
                            // Declared here: the workbook may declare it on each of its own sheets only.
                            x.w.writeAttribute(QStringLiteral("xmlns:r"), RelNs);
                            x.w.writeAttribute(QStringLiteral("r:id"), s.relId);
                        }
                    };
                    for (size_t i = 0; i <= plan.sheets.size(); ++i) {
                        if (int(i) == anchor)
                            writeNew();
                        if (i < plan.sheets.size() && !plan.sheets[i].replaced) {
                            x.w.writeEmptyElement(x.Prefixed(p, QStringLiteral("sheet")));
                            x.WriteAttributes(plan.sheets[i].sheet.attributes);
                        }
                    }
                    x.w.writeEndElement();
                    --x.depth;
                    continue;
                }
                if (name == QLatin1String("definedNames")) {
                    // Kept names with their sheet positions renumbered; the element goes when none stays.
                    std::vector<std::pair<QXmlStreamAttributes, QString>> names;
                    while (x.Next()) {
                        if (x.r.isEndElement() && x.depth == 2) {
                            --x.depth;
                            break;
                        }
                        if (!x.r.isStartElement())
                            continue;
                        QXmlStreamAttributes a = x.r.attributes();
                        const QString formula = x.r.readElementText(QXmlStreamReader::IncludeChildElements);
                        --x.depth;
                        bool keep = true;
                        if (a.hasAttribute(QLatin1String("localSheetId"))) {
                            const int local = a.value(QLatin1String("localSheetId")).toInt();
                            if (local < 0 || local >= int(plan.sheets.size()) || newIndex[size_t(local)] < 0)
                                keep = false;
                            else
                                a = WithAttribute(a, QStringLiteral("localSheetId"), QString::number(newIndex[size_t(local)]));
                        }
                        for (const QString &sheet : SheetsInFormula(formula))
                            if (IsReplaced(sheet, w.replaced))
                                keep = false;
                        if (keep)
                            names.emplace_back(a, formula);
                    }
                    if (!names.empty()) {
                        x.w.writeStartElement(x.Prefixed(p, name));
                        for (const auto &[a, formula] : names) {
                            x.w.writeStartElement(x.Prefixed(p, QStringLiteral("definedName")));
                            x.WriteAttributes(a);
                            x.w.writeCharacters(formula);
                            x.w.writeEndElement();
                        }
                        x.w.writeEndElement();
                    }
                    continue;
                }
            }
            if (x.r.isStartElement() && x.Name() == QLatin1String("workbookView")) {
                QXmlStreamAttributes a = WithAttribute(x.r.attributes(), QStringLiteral("activeTab"), QString::number(blockStart));
                a = WithAttribute(a, QStringLiteral("firstSheet"), QString());
                x.Copy(&a);
                continue;
            }
            if (x.r.isStartElement() && x.Name() == QLatin1String("customWorkbookView") &&
                plan.replacedIds.contains(x.r.attributes().value(QLatin1String("activeSheetId")).toString()) &&
                !firstNewId.isEmpty()) {
                const QXmlStreamAttributes a = WithAttribute(x.r.attributes(), QStringLiteral("activeSheetId"), firstNewId);
                x.Copy(&a);
                continue;
            }
            x.Copy();
        }
        replacedParts[Lower(plan.workbookPart)] = x.Finish();
    }

    // The workbook's relationships.
    {
        QSet<QString> goneIds;
        for (const OldSheet &s : plan.sheets)
            if (s.replaced)
                goneIds.insert(s.sheet.relId);
        for (const Rel &rel : plan.workbookRels)
            if (!rel.part.isEmpty() && dropped.contains(Lower(rel.part)))
                goneIds.insert(rel.id);
        const QString relsPart = RelsPartOf(plan.workbookPart);
        XmlCopy x(old.Read(relsPart), relsPart);
        QString prefix;
        while (x.Next()) {
            if (x.r.isStartElement() && x.depth == 1)
                prefix = PrefixOf(x.r.qualifiedName());
            if (x.r.isStartElement() && x.depth == 2 && goneIds.contains(x.r.attributes().value(QLatin1String("Id")).toString())) {
                x.Skip();
                continue;
            }
            if (x.r.isEndElement() && x.depth == 1)
                for (const NewRel &rel : newRels) {
                    x.w.writeEmptyElement(x.Prefixed(prefix, QStringLiteral("Relationship")));
                    x.w.writeAttribute(QStringLiteral("Id"), rel.id);
                    x.w.writeAttribute(QStringLiteral("Type"), rel.type);
                    x.w.writeAttribute(QStringLiteral("Target"), rel.target);
                }
            x.Copy();
        }
        replacedParts[Lower(relsPart)] = x.Finish();
    }

    // Content types.
    {
        const QString part = QStringLiteral("[Content_Types].xml");
        XmlCopy x(old.Read(part), part);
        QString prefix;
        while (x.Next()) {
            if (x.r.isStartElement() && x.depth == 1)
                prefix = PrefixOf(x.r.qualifiedName());
            if (x.r.isStartElement() && x.depth == 2 && x.Name() == QLatin1String("Override") &&
                dropped.contains(Lower(ResolvePart(QString(), x.r.attributes().value(QLatin1String("PartName")).toString())))) {
                x.Skip();
                continue;
            }
            if (x.r.isEndElement() && x.depth == 1)
                for (const auto &[name, type] : addedTypes) {
                    if (type.isEmpty())
                        continue;
                    x.w.writeEmptyElement(x.Prefixed(prefix, QStringLiteral("Override")));
                    x.w.writeAttribute(QStringLiteral("PartName"), QLatin1Char('/') + name);
                    x.w.writeAttribute(QStringLiteral("ContentType"), type);
                }
            x.Copy();
        }
        replacedParts[Lower(part)] = x.Finish();
    }

    // The kept sheets lose their selection: the first new sheet is the selected one. Only a sheet whose
    // views say "selected" is read whole.
    for (const OldSheet &s : plan.sheets) {
        if (newSheets.empty() || s.replaced || s.part.isEmpty() || !old.Has(s.part) || replacedParts.count(Lower(s.part)))
            continue;
        const QByteArray head = old.ReadHead(s.part, "sheetData", 4LL * 1024 * 1024);
        const qsizetype end = head.indexOf("sheetData");
        if (!(end < 0 ? head : head.left(end)).contains("tabSelected"))
            continue;
        if (auto edited = Deselected(old.Read(s.part), s.part))
            replacedParts[Lower(s.part)] = *edited;
    }

    Output out(w.output, w.progress);
    for (const QString &name : old.Names()) {
        if (dropped.contains(Lower(name)))
            continue;
        auto it = replacedParts.find(Lower(name));
        if (it != replacedParts.end())
            out.Put(name, it->second);
        else
            out.Copy(old, name, name);
    }
    for (Added &part : added) {
        if (part.rows)
            out.Stream(part.name, {part.data, part.tail}, *part.rows, xfMap);
        else
            out.Put(part.name, part.data);
    }
    out.Close();
}

} // namespace

namespace {
// The name of a cell file on a file system without unnamed files, less its six random characters.
constexpr const char *LeftoverRowsPrefix = ".tarv-rows-";
} // namespace

CellFile::~CellFile()
{
    if (file_)
        std::fclose(file_);
}

bool CellFile::Open(const QString &folder)
{
    const QByteArray dir = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {   // a file system without unnamed files: a named one, locked and unlinked at once
        QByteArray name = dir + "/" + LeftoverRowsPrefix + "XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            rt::LockWorkFile(fd);
            ::unlink(name.constData());
        }
    }
    if (fd < 0)
        return false;
    file_ = ::fdopen(fd, "w+b");
    if (!file_) {
        ::close(fd);
        return false;
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    return true;
}

void CellFile::RemoveLeftovers(const QString &folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path from = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).toStdString();
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t prefix = std::strlen(LeftoverRowsPrefix);
        if (name.size() == prefix + 6 && name.compare(0, prefix, LeftoverRowsPrefix) == 0)
            rt::RemoveLeftover(it->path());
    }
}

void CellFile::Put(const char *text) { out_.append(text); }

void CellFile::PutNumber(quint64 n)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out_.append(digits, size_t(end - digits));
}

void CellFile::Cell(quint32 row, quint32 column, int style, const char *type)
{
    if (out_.size() >= (1u << 16))
        Flush();
    if (!inRow_ || row != row_) {
        if (inRow_)
            Put("</row>");
        Put("<row r=\"");
        PutNumber(quint64(row) + 1);
        Put("\">");
        inRow_ = true;
        row_ = row;
    }
    char letters[8];
    int n = 0;
    for (quint64 c = quint64(column) + 1; c > 0 && n < 8; c = (c - 1) / 26)
        letters[n++] = char('A' + (c - 1) % 26);
    Put("<c r=\"");
    while (n > 0)
        out_.push_back(letters[--n]);
    PutNumber(quint64(row) + 1);
    out_.push_back('"');
    if (style > 0) {
        Put(" s=\"");
        PutNumber(quint64(style));
        out_.push_back('"');
    }
    if (type) {
        Put(" t=\"");
        Put(type);
        out_.push_back('"');
    }
    if (!any_ || row > lastRow_)
        lastRow_ = row;
    if (!any_ || column > lastColumn_)
        lastColumn_ = column;
    any_ = true;
}

void CellFile::Flush()
{
    if (!out_.empty() && file_)
        std::fwrite(out_.data(), 1, out_.size(), file_);
    out_.clear();
}

void CellFile::Number(quint32 row, quint32 column, double value, int style)
{
    Cell(row, column, style, nullptr);
    Put("><v>");
    // The shortest text that reads back to the same double.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out_.append(text, size_t(end - text));
    Put("</v></c>");
}

void CellFile::Boolean(quint32 row, quint32 column, bool value, int style)
{
    Cell(row, column, style, "b");
    Put(value ? "><v>1</v></c>" : "><v>0</v></c>");
}

void CellFile::Blank(quint32 row, quint32 column, int style)
{
    Cell(row, column, style, nullptr);
    Put("/>");
}

bool CellFile::Text(quint32 row, quint32 column, const QByteArray &utf8, int style)
{
    const qsizetype nul = utf8.indexOf('\0');
    const QByteArrayView text = nul < 0 ? QByteArrayView(utf8) : QByteArrayView(utf8).first(nul);
    qsizetype characters = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++characters;
    if (characters > TextLimit)
        return false;
    if (text.isEmpty()) {
        if (style != 0)
            Blank(row, column, style);
        return true;
    }
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    Cell(row, column, style, "inlineStr");
    Put(blank(text.front()) || blank(text.back()) ? "><is><t xml:space=\"preserve\">" : "><is><t>");
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '&') {
            Put("&amp;");
        } else if (c == '<') {
            Put("&lt;");
        } else if (c == '>') {
            Put("&gt;");
        } else if (u < 0x20 && c != '\t' && c != '\n') {
            static const char hex[] = "0123456789ABCDEF";
            Put("_x00");
            out_.push_back(hex[u >> 4]);
            out_.push_back(hex[u & 15]);
            out_.push_back('_');
        } else {
            out_.push_back(c);
        }
    }
    Put("</t></is></c>");
    return true;
}

bool CellFile::Finish()
{
    if (!file_)
        return false;
    if (inRow_)
        Put("</row>");
    inRow_ = false;
    Flush();
    return std::fflush(file_) == 0 && !std::ferror(file_);
}

QString CellFile::Dimension() const
{
    if (!any_)
        return {};
    QString letters;
    for (quint64 c = quint64(lastColumn_) + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (c - 1) % 26)));
    return QStringLiteral("A1:") + letters + QString::number(quint64(lastRow_) + 1);
}

bool WorkbookDate1904(const QString &path)
{
    try {
        Zip zip(path, QStringLiteral("the workbook"));
        const QString part = WorkbookPartOf(zip);
        return ReadWorkbookXml(zip.Read(part), part).date1904;
    } catch (const Fault &) {
        return false;
    }
}

std::optional<QString> WorkbookCarryFault(const QString &path, const QStringList &replaced)
{
    try {
        Zip zip(path, QStringLiteral("the workbook"));
        Analyse(zip, replaced);
        return std::nullopt;
    } catch (const Fault &f) {
        return f.reason;
    }
}

bool WriteWorkbookPackage(const PackageWrite &write, QString *fault)
{
    try {
        if (write.existing.isEmpty())
            FinishFresh(write);
        else
            Merge(write);
        return true;
    } catch (const Fault &f) {
        if (fault)
            *fault = f.reason;
        return false;
    }
}

} // namespace tarv::xlsx
