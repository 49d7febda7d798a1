/*
 * Reads a workbook's zip package into small structures and writes element trees back as XML.
 * ReadFresh shows the usual path: the package's relationships name the workbook part, that part
 * lists sheets by relationship id, its own relationships turn the ids into part names, and
 * Reachable follows those to the parts behind each sheet. XML is read with namespace processing
 * off, so names keep their prefixes and namespace declarations arrive as plain attributes. The
 * reading loops pass every token to CheckXml and finish with CheckEnd, because a stream reader
 * stops at an error just as it does at the end. Refusals leave as a thrown Fault.
 */
#include "WorkbookMergePackage.h"

#include <QFile>

#include <algorithm>

namespace tarv::xlsx::merge {

// Parses in 64 bits and then compares with the 32-bit limit, so "4294967295" passes while
// "4294967296", though it parses, is refused like "12x". The result therefore fits 32 bits.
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

// ---- part names and relationships ------------------------------------------------------------------

QString FolderOf(const QString &part)
{
    // The slash stays on the folder: "xl/worksheets/sheet1.xml" gives "xl/worksheets/". A part at
    // the top level gives an empty string.
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString ResolvePart(const QString &source, const QString &target)
{
    return ResolvePartTarget(FolderOf(source), target);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash the index is -1 and both
// cuts start at 0, so the empty source gives "_rels/.rels", the package's own relationships.
QString RelsPartOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Has to run after each readNext. The DTD token comes before the root element, so the part is
// refused before any content could use entities declared there. Predefined entities such as &amp;
// arrive as characters and pass.
void CheckXml(QXmlStreamReader &r, const QString &part)
{
    if (r.tokenType() == QXmlStreamReader::DTD || r.tokenType() == QXmlStreamReader::EntityReference)
        Fail(QStringLiteral("the part ") + part + QStringLiteral(" declares a document type"));
}

// An error makes atEnd() true, so without this call a part cut off halfway would pass for a
// complete, shorter one.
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

// A name without a prefix gives the empty string, which is also the key ReadWorkbookXml files the
// default namespace under.
QString PrefixOf(QStringView qualified)
{
    const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : qualified.left(colon).toString();
}

std::vector<Rel> ReadRels(const Zip &zip, const QString &source)
{
    std::vector<Rel> rels;
    const QString relsPart = RelsPartOf(source);
    // A part that refers to nothing has no relationships part, so its absence means an empty list
    // and is no fault.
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
            // An external target is not resolved, since a web address would turn into a part name.
            // Its empty part is what makes Reachable pass it over.
            rel.external = IsExternalTarget(a.value(QLatin1String("TargetMode")));
            if (!rel.external)
                rel.part = ResolvePart(source, rel.target);
            rels.push_back(rel);
        }
    }
    CheckEnd(r, relsPart);
    return rels;
}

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
        // Keys go through Lower because ContentTypes::Of looks them up that way. When an extension
        // or part is named twice, the later entry wins.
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

QXmlStreamAttributes WithAttribute(const QXmlStreamAttributes &attributes, const QString &name, const QString &value)
{
    // A null value removes the attribute, while an empty one that is not null is written. A
    // replaced attribute keeps its place and a new one goes last; name is compared with its prefix
    // included.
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

// Expects the reader on the element's start tag and leaves it on the matching end tag. Each nested
// call consumes its child's end tag, so an end tag seen in this loop is this element's own.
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
            // Text can come in several tokens, for instance around a comment or a CDATA section,
            // so it is appended. One CDATA piece marks the whole text as CDATA.
            node.text += r.text();
            node.cdata = node.cdata || r.isCDATA();
        } else if (r.isEndElement())
            break;
    }
    CheckEnd(r, part);
    return node;
}

Node ReadTree(const QByteArray &data, const QString &part)
{
    QXmlStreamReader r(data);
    r.setNamespaceProcessing(false);
    while (!r.atEnd()) {
        r.readNext();
        CheckXml(r, part);
        // Tokens before the root, such as the XML declaration and comments, are passed over, and
        // nothing after the root's end tag is read.
        if (r.isStartElement())
            return ReadNode(r, part);
    }
    CheckEnd(r, part);
    Fail(QStringLiteral("the part ") + part + QStringLiteral(" is empty"));
}

// ReadNode dropped the element prefixes, so the receiving part's prefix is put on here: "font"
// with prefix "x" becomes "x:font". Attribute names keep the prefix they were read with, which the
// receiving part must declare.
void WriteNode(QXmlStreamWriter &w, const Node &node, const QString &prefix)
{
    w.writeStartElement(prefix.isEmpty() ? node.name : prefix + QLatin1Char(':') + node.name);
    for (const QXmlStreamAttribute &a : node.attributes)
        if (!a.qualifiedName().startsWith(QLatin1String("xmlns")))
            w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
    for (const Node &child : node.children)
        WriteNode(w, child, prefix);
    // Text is written for elements without children only; beside children it is taken for
    // indentation and left out.
    if (!node.text.isEmpty() && node.children.empty()) {
        if (node.cdata)
            w.writeCDATA(node.text);
        else
            w.writeCharacters(node.text);
    }
    w.writeEndElement();
}

// The pointers lead into node.children and hold only while the node lives and that vector is
// unchanged.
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

QString WorkbookPartOf(const Zip &zip)
{
    // The empty source stands for the package itself. Relationships of other types are passed
    // over, and the first of either workbook type decides.
    for (const Rel &rel : ReadRels(zip, QString())) {
        if (rel.type == StrictOfficeDocumentRel)
            Fail(QStringLiteral("it is in the strict form of the format"));
        if (rel.type == OfficeDocumentRel)
            return rel.part;
    }
    Fail(QStringLiteral("it names no workbook part"));
}

WorkbookSharedParts SharedPartsOf(const Zip &zip, const std::vector<Rel> &rels)
{
    WorkbookSharedParts shared;
    QString fault;
    for (const Rel &rel : rels)
        if (!shared.Take(rel.type, rel.part, rel.external, &fault))
            Fail(fault);
    // Presence is checked after the loop because only then have all the relationships been taken.
    if (!shared.Present([&](const QString &part) { return zip.Has(part); }, &fault))
        Fail(fault);
    return shared;
}

// Walks depth first from the back of the queue, so the order of the result is not that of the
// relationships. Parts in stop are neither listed nor followed; the set must hold names already
// passed through Lower.
std::vector<QString> Reachable(const Zip &zip, const std::vector<QString> &from, const QSet<QString> &stop)
{
    std::vector<QString> order;
    QSet<QString> seen;
    std::vector<QString> queue = from;
    while (!queue.empty()) {
        const QString part = queue.back();
        queue.pop_back();
        // A part can be queued more than once, and parts can refer to each other in a circle; the
        // seen set ends both. A target the package lacks is passed over without a fault.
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
        // Declarations are gathered before the element's name and attributes are examined, since
        // an element may declare the prefix it uses itself. The map has no scopes: a later
        // declaration of a prefix replaces the earlier one.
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
            // For a root x:workbook this looks up "x". An undeclared prefix yields an empty uri,
            // which the test below refuses.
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
            // Tabs count from 0; a missing or non-numeric value gives 0, the first tab.
            if (r.attributes().hasAttribute(QLatin1String("activeTab")))
                book.activeTab = r.attributes().value(QLatin1String("activeTab")).toInt();
        } else if (name == QLatin1String("sheet")) {
            WorkbookSheet s;
            s.attributes = r.attributes();
            s.name = s.attributes.value(QLatin1String("name")).toString();
            s.sheetId = s.attributes.value(QLatin1String("sheetId")).toString();
            // The relationship id is recognised by its namespace, whatever its prefix. The sheetId
            // attribute does not match, as its whole local name is compared.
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
    // With no prefix learned from a sheet, any declared one for the namespace serves. The default
    // namespace cannot, because it does not apply to attributes without a prefix.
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
    const WorkbookSharedParts shared = SharedPartsOf(zip, rels);
    fresh.stylesPart = shared.styles;
    fresh.stringsPart = shared.sharedStrings;
    for (const WorkbookSheet &s : book.sheets) {
        // Each sheet must lead to a worksheet relationship; a chart sheet, whose relationship has
        // another type, is refused here too.
        auto rel = std::find_if(rels.begin(), rels.end(), [&](const Rel &x) { return x.id == s.relId; });
        if (rel == rels.end() || rel->type != WorksheetRel)
            Fail(QStringLiteral("the new sheet ") + s.name + QStringLiteral(" has no part"));
        // Each sheet is walked on its own with no stop set, so a part that two sheets share is
        // listed under both.
        fresh.sheets.push_back({s.name, rel->part, Reachable(zip, {rel->part})});
    }
    return fresh;
}

} // namespace tarv::xlsx::merge
