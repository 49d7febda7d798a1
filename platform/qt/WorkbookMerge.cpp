#include "WorkbookMerge.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <set>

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

// ---- numbers ----------------------------------------------------------------------------------------

QString Shortest(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// "AB12" as row 11, column 27 (from 0).
bool CellOf(QStringView ref, quint32 *row, quint32 *column)
{
    qsizetype i = 0;
    quint32 c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + quint32(ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    const quint32 r = ref.mid(i).toUInt(&ok);
    if (i == 0 || !ok || r == 0)
        return false;
    *row = r - 1;
    *column = c - 1;
    return true;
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
    for (const Rel &rel : rels) {
        if (rel.type == StylesRel)
            fresh.stylesPart = rel.part;
        else if (rel.type == SharedStringsRel)
            fresh.stringsPart = rel.part;
    }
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
    int maxFormat = 163;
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
                        maxFormat = std::max(maxFormat, r.attributes().value(QLatin1String("numFmtId")).toInt());
                }
            } else if (r.isEndElement()) {
                --depth;
            }
        }
        CheckEnd(r, oldPart);
    }
    std::map<int, int> formats;
    if (const Node *numFmts = ChildNamed(fresh, QStringLiteral("numFmts"))) {
        for (const Node *f : ChildrenNamed(*numFmts, QStringLiteral("numFmt"))) {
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
            a = WithAttribute(a, QStringLiteral("uniqueCount"), QString::number(oldCount + int(added.size())));
            if (a.hasAttribute(QLatin1String("count"))) {
                const int total = a.value(QLatin1String("count")).toInt() +
                                  fresh.attributes.value(QLatin1String("count")).toInt();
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

// A new sheet with its cell formats and shared strings renumbered and its numbers in their shortest
// exact text.
QByteArray TransformSheet(const QByteArray &data, const QString &part, const std::vector<int> *xf, int stringOffset,
                          const std::vector<ExactNumber> *exact)
{
    std::map<std::pair<quint32, quint32>, double> values;
    if (exact)
        for (const ExactNumber &e : *exact)
            values[{e.row, e.column}] = e.value;
    auto style = [&](QStringView s) {
        const int k = s.toInt();
        if (!xf || k < 0 || size_t(k) >= xf->size())
            return s.toString();
        return QString::number((*xf)[size_t(k)]);
    };
    XmlCopy x(data, part);
    QString cellType;
    bool inCell = false, inValue = false;
    quint32 row = 0, column = 0;
    bool located = false;
    while (x.Next()) {
        if (x.r.isStartElement()) {
            const QString name = x.Name();
            QXmlStreamAttributes a = x.r.attributes();
            const char *styleAttribute = name == QLatin1String("c") || name == QLatin1String("row") ? "s"
                                         : name == QLatin1String("col")                             ? "style"
                                                                                                    : nullptr;
            if (styleAttribute && a.hasAttribute(QLatin1String(styleAttribute)))
                a = WithAttribute(a, QLatin1String(styleAttribute), style(a.value(QLatin1String(styleAttribute))));
            if (name == QLatin1String("c")) {
                inCell = true;
                cellType = a.value(QLatin1String("t")).toString();
                located = CellOf(a.value(QLatin1String("r")), &row, &column);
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
        }
        if (x.r.isCharacters() && inValue) {
            const QString text = x.r.text().toString().trimmed();
            if (cellType == QLatin1String("s")) {
                x.w.writeCharacters(QString::number(text.toLongLong() + stringOffset));
                continue;
            }
            if (cellType.isEmpty() || cellType == QLatin1String("n")) {
                auto it = located ? values.find({row, column}) : values.end();
                double value = 0;
                bool ok = it != values.end();
                if (ok)
                    value = it->second;
                else {
                    const QByteArray latin = text.toLatin1();
                    char *end = nullptr;
                    value = std::strtod(latin.constData(), &end);
                    ok = end == latin.constData() + latin.size() && !latin.isEmpty() && std::isfinite(value);
                }
                x.w.writeCharacters(ok ? Shortest(value) : text);
                continue;
            }
        }
        x.Copy();
    }
    return x.Finish();
}

// A fresh VML drawing's shape blocks moved past the blocks the workbook already uses.
QByteArray ShiftVml(const QByteArray &vml, int blocks)
{
    if (blocks == 0)
        return vml;
    QString text = QString::fromUtf8(vml);
    static const QRegularExpression idmap(QStringLiteral("(<o:idmap[^>]*\\bdata=\")([0-9,]+)(\")"));
    static const QRegularExpression shape(QStringLiteral("_x0000_s([0-9]+)"));
    QString result;
    qsizetype last = 0;
    for (auto it = idmap.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QStringList data;
        for (const QString &d : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
            data << QString::number(d.toInt() + blocks);
        result += text.mid(last, m.capturedStart() - last) + m.captured(1) + data.join(QLatin1Char(',')) + m.captured(3);
        last = m.capturedEnd();
    }
    text = result + text.mid(last);
    result.clear();
    last = 0;
    for (auto it = shape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        result += text.mid(last, m.capturedStart() - last) + QStringLiteral("_x0000_s") +
                  QString::number(m.captured(1).toLongLong() + 1024LL * blocks);
        last = m.capturedEnd();
    }
    return (result + text.mid(last)).toUtf8();
}

// The highest shape block (of 1024 shape ids) that a VML drawing uses.
int VmlBlocks(const QByteArray &vml)
{
    int most = 0;
    const QString text = QString::fromUtf8(vml);
    static const QRegularExpression idmap(QStringLiteral("<o:idmap[^>]*\\bdata=\"([0-9,]+)\""));
    static const QRegularExpression shape(QStringLiteral("_x0000_s([0-9]+)"));
    for (auto it = idmap.globalMatch(text); it.hasNext();)
        for (const QString &d : it.next().captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            most = std::max(most, d.toInt());
    for (auto it = shape.globalMatch(text); it.hasNext();)
        most = std::max(most, int(std::min<qint64>(it.next().captured(1).toLongLong() / 1024, 1 << 20)));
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
    for (const Rel &rel : plan.workbookRels) {
        if (rel.type == StylesRel)
            plan.stylesPart = rel.part;
        else if (rel.type == SharedStringsRel)
            plan.stringsPart = rel.part;
        else if (rel.type == CalcChainRel)
            plan.calcChainPart = rel.part;
    }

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

// The output archive: parts copied from a source package or given as bytes.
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
        Add(source, as);
    }
    void Put(const QString &as, QByteArray data)
    {
        buffers_.push_back(std::move(data));
        const QByteArray &kept = buffers_.back();
        zip_source_t *source = zip_source_buffer(zip_, kept.constData(), zip_uint64_t(kept.size()), 0);
        Add(source, as);
    }
    void Close()
    {
        if (zip_close(zip_) != 0)
            Fail(QStringLiteral("the file cannot be written (") + QString::fromUtf8(zip_strerror(zip_)) + QLatin1Char(')'));
        zip_ = nullptr;
    }

private:
    void Add(zip_source_t *source, const QString &as)
    {
        if (!source)
            Fail(QStringLiteral("the part ") + as + QStringLiteral(" cannot be written"));
        if (zip_file_add(zip_, as.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            Fail(QStringLiteral("the part ") + as + QStringLiteral(" cannot be written"));
        }
        if (progress_)
            progress_();
    }
    static void Progress(zip_t *, double, void *self) { static_cast<Output *>(self)->progress_(); }

    zip_t *zip_ = nullptr;
    std::function<void()> progress_;
    std::list<QByteArray> buffers_;
};

// No existing workbook: the fresh package with its sheets' numbers exact.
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
        if (it == sheetParts.end()) {
            out.Copy(fresh, name, name);
            continue;
        }
        auto exact = w.exact.find(it->second->name);
        out.Put(name, TransformSheet(fresh.Read(name), name, nullptr, 0, exact == w.exact.end() ? nullptr : &exact->second));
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
    std::vector<std::pair<QString, QByteArray>> added;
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
        added.emplace_back(name, fresh.Read(freshPart));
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
    int vmlBlocks = 0;
    for (const QString &name : old.Names())
        if (!plan.dropped.contains(Lower(name)) && name.endsWith(QLatin1String(".vml"), Qt::CaseInsensitive))
            vmlBlocks = std::max(vmlBlocks, VmlBlocks(old.Read(name)));

    // The new sheets and their parts under free names.
    const ContentTypes freshTypes = ReadContentTypes(fresh);
    int maxSheetId = 0;
    for (const OldSheet &s : plan.sheets)
        maxSheetId = std::max(maxSheetId, s.sheet.sheetId.toInt());
    std::vector<WorkbookSheet> newSheets;
    for (const FreshSheet &s : f.sheets) {
        std::map<QString, QString> names;   // fresh part -> output part
        for (const QString &p : s.parts)
            names[Lower(p)] = FreePartName(p, taken);
        for (const QString &p : s.parts) {
            const QString as = names[Lower(p)];
            QByteArray data = fresh.Read(p);
            if (Lower(p) == Lower(s.part)) {
                auto exact = w.exact.find(s.name);
                data = TransformSheet(data, p, xfMap, stringOffset, exact == w.exact.end() ? nullptr : &exact->second);
            } else if (p.endsWith(QLatin1String(".vml"), Qt::CaseInsensitive)) {
                data = ShiftVml(data, vmlBlocks);
            }
            added.emplace_back(as, data);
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
            added.emplace_back(RelsPartOf(as), x.Finish());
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
    for (auto &[name, data] : added)
        out.Put(name, data);
    out.Close();
}

} // namespace

bool WriterTextKeeps(double value)
{
    if (!std::isfinite(value))
        return true;
    char text[64];
    std::snprintf(text, sizeof text, "%.16G", value);
    return std::strtod(text, nullptr) == value;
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
