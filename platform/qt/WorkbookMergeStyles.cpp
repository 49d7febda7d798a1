#include "WorkbookMergeStyles.h"

#include <algorithm>
#include <set>

namespace tarv::xlsx::merge {

// ---- styles -----------------------------------------------------------------------------------------

const QStringList &StyleSections()
{
    static const QStringList sections = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs",
                                         "cellStyles", "dxfs", "tableStyles", "colors", "extLst"};
    return sections;
}

namespace {

// A number format's id, by the rule the reader follows; a workbook with another is refused.
quint32 FormatIdOf(QStringView text)
{
    const std::optional<quint32> id = NumberFormatId(text);
    if (!id)
        Fail(NumberFormatIdFault(text));
    return *id;
}

} // namespace

StyleSheetCounts ScanStyles(const QByteArray &styles, const QString &part)
{
    StyleSheetCounts counts;
    QXmlStreamReader r(styles);
    r.setNamespaceProcessing(false);
    int depth = 0;
    QString section;
    CellFormatList cellFormats;
    QString fault;
    while (!r.atEnd()) {
        r.readNext();
        CheckXml(r, part);
        if (r.isStartElement()) {
            ++depth;
            const QString name = LocalName(r.qualifiedName());
            if (depth == 2) {
                section = name;
                counts.sections[section] = 0;
                if (!cellFormats.Section(name, &fault))
                    Fail(fault);
            } else if (depth == 3) {
                ++counts.sections[section];
                if (section == QLatin1String("cellXfs") && !CellFormatList::Child(name, &fault))
                    Fail(fault);
                const quint32 format = section == QLatin1String("numFmts") || section == QLatin1String("cellXfs")
                                           ? FormatIdOf(r.attributes().value(QLatin1String("numFmtId")))
                                           : 0;
                if (section == QLatin1String("numFmts"))
                    counts.maxFormat = std::max<quint64>(counts.maxFormat, format);
            }
        } else if (r.isEndElement()) {
            --depth;
        }
    }
    CheckEnd(r, part);
    return counts;
}

StyleMerge PlanStyles(const QByteArray &oldStyles, const QString &oldPart, const Node &fresh)
{
    StyleMerge m;
    const StyleSheetCounts old = ScanStyles(oldStyles, oldPart);
    m.oldCount = old.sections;
    quint64 maxFormat = old.maxFormat;
    std::map<quint32, quint64> formats;
    if (const Node *numFmts = ChildNamed(fresh, QStringLiteral("numFmts"))) {
        const auto added = ChildrenNamed(*numFmts, QStringLiteral("numFmt"));
        if (maxFormat + added.size() > UnsignedLimit)
            Fail(QStringLiteral("its number format numbers (numFmtId up to ") + QString::number(maxFormat) +
                 QStringLiteral(") leave no room for the new sheets' formats"));
        for (const Node *f : added) {
            Node copy = *f;
            formats[FormatIdOf(f->attributes.value(QLatin1String("numFmtId")))] = ++maxFormat;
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
            const quint32 format = FormatIdOf(a.value(QLatin1String("numFmtId")));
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

} // namespace tarv::xlsx::merge
