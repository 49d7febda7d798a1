#include "WorkbookMergeSheets.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <set>

namespace tarv::xlsx::merge {

// ---- the new sheets' own XML ------------------------------------------------------------------------

int MappedStyle(int style, const std::vector<int> *xf)
{
    if (!xf || style < 0 || size_t(style) >= xf->size())
        return style;
    return (*xf)[size_t(style)];
}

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

const std::vector<QByteArray> &FormulaMarks()
{
    static const std::vector<QByteArray> marks = {"<f>", "<f ", "<f/", ":f>", ":f ", ":f/"};
    return marks;
}

namespace {

// The ordinals (among the part's cell elements) of the cells that hold a formula.
std::set<qint64> FormulaCells(const QByteArray &data, const QString &part)
{
    std::set<qint64> cells;
    QXmlStreamReader r(data);
    r.setNamespaceProcessing(false);
    qint64 cell = -1;
    bool inCell = false;
    while (!r.atEnd()) {
        r.readNext();
        CheckXml(r, part);
        if (r.isStartElement()) {
            const QString name = LocalName(r.qualifiedName());
            if (name == QLatin1String("c")) {
                ++cell;
                inCell = true;
            } else if (inCell && name == QLatin1String("f")) {
                cells.insert(cell);
            }
        } else if (r.isEndElement() && LocalName(r.qualifiedName()) == QLatin1String("c")) {
            inCell = false;
        }
    }
    CheckEnd(r, part);
    return cells;
}

} // namespace

std::optional<QByteArray> WithoutCachedResults(const QByteArray &data, const QString &part)
{
    const std::set<qint64> formulas = FormulaCells(data, part);
    if (formulas.empty())
        return std::nullopt;
    XmlCopy x(data, part);
    qint64 cell = -1;
    bool inFormulaCell = false;
    int cellDepth = 0;
    while (x.Next()) {
        if (x.r.isStartElement()) {
            const QString name = x.Name();
            if (name == QLatin1String("c")) {
                inFormulaCell = formulas.count(++cell) != 0;
                cellDepth = x.depth;
                if (inFormulaCell) {
                    // Without its result a cell is a number cell until calculated; "n" is that already.
                    const QStringView type = x.r.attributes().value(QLatin1String("t"));
                    const QXmlStreamAttributes a = type.isEmpty() || type == QLatin1String("n")
                                                       ? x.r.attributes()
                                                       : WithAttribute(x.r.attributes(), QStringLiteral("t"), QString());
                    x.Copy(&a);
                    continue;
                }
            } else if (inFormulaCell && x.depth == cellDepth + 1 && (name == QLatin1String("v") || name == QLatin1String("is"))) {
                x.Skip();
                continue;
            }
        } else if (x.r.isEndElement() && x.depth == cellDepth && x.Name() == QLatin1String("c")) {
            inFormulaCell = false;
        }
        x.Copy();
    }
    return x.Finish();
}

} // namespace tarv::xlsx::merge
