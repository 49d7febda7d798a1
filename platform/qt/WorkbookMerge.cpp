#include "WorkbookMerge.h"

#include "WorkbookMergePackage.h"
#include "WorkbookMergeSheets.h"
#include "WorkbookMergeStyles.h"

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

using namespace merge;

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
    bool calculatesByHand = false;   // its calculation properties say calcMode="manual"
    // What each kept sheet's part (lower-case name) holds of what the export may change in it, seen
    // while its cells' styles were checked: formula results (unless calculated by hand) and a selection.
    std::map<QString, KeptSheetEdit> keptLooks;
    // The kept sheets (lower-case part names) whose cells' styles are left to be checked as they are
    // rewritten: the look stopped at their first formula.
    std::map<QString, KeptCellStyles> stylesLeft;
};

// Whether the workbook part's calculation properties (calcPr) leave the calculation to the user.
bool CalculatesByHand(const QByteArray &data, const QString &part)
{
    QXmlStreamReader r(data);
    r.setNamespaceProcessing(false);
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        CheckXml(r, part);
        if (r.isStartElement() && ++depth == 2 && LocalName(r.qualifiedName()) == QLatin1String("calcPr"))
            return r.attributes().value(QLatin1String("calcMode")) == QLatin1String("manual");
        if (r.isEndElement())
            --depth;
    }
    CheckEnd(r, part);
    return false;
}

bool IsReplaced(const QString &name, const QStringList &replaced)
{
    return std::any_of(replaced.begin(), replaced.end(),
                       [&](const QString &r) { return r.compare(name, Qt::CaseInsensitive) == 0; });
}

// stylesAsWritten: a kept sheet whose formulas lose their results is rewritten as it streams, so its
// cells' styles may be checked then, in the same reading; the look stops at its first formula.
Plan Analyse(const Zip &zip, const QStringList &replaced, bool stylesAsWritten = false)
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
    const QByteArray workbookXml = zip.Read(plan.workbookPart);
    plan.book = ReadWorkbookXml(workbookXml, plan.workbookPart);
    plan.calculatesByHand = CalculatesByHand(workbookXml, plan.workbookPart);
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
    const WorkbookSharedParts shared = SharedPartsOf(zip, plan.workbookRels);
    plan.stylesPart = shared.styles;
    plan.stringsPart = shared.sharedStrings;
    // A kept cell must name a cell format the styles hold: the new sheets' formats take the indices after them.
    const quint64 cellFormats =
        plan.stylesPart.isEmpty() ? 0 : quint64(ScanStyles(zip.Read(plan.stylesPart), plan.stylesPart).sections[QStringLiteral("cellXfs")]);
    const KeptSheetEdit mostWanted{true, !plan.calculatesByHand};
    for (const OldSheet &s : plan.sheets)
        if (!s.replaced && !s.part.isEmpty() && zip.Has(s.part)) {
            KeptSheetLook look(s.part, mostWanted);
            const bool checked = CheckKeptCellStyles(zip, s.sheet.name, s.part, cellFormats, [&](const char *data, size_t size) {
                look.Take(data, size);
                return !(stylesAsWritten && look.Seen().clearResults);
            });
            if (checked)
                look.Finish();
            else
                plan.stylesLeft[Lower(s.part)] = KeptCellStyles{s.sheet.name, cellFormats};
            plan.keptLooks[Lower(s.part)] = look.Needs();
        }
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

// What the merge makes of the old package: the old parts it writes anew, the parts it adds, and the
// parts that go.
struct MergeOutput {
    struct Added {
        QString name;
        QByteArray data;
        const CellFile *rows = nullptr;   // a sheet's part: data is its head, tail what follows its rows
        QByteArray tail;
    };
    struct NewRel {
        QString id, type, target;
    };
    QSet<QString> taken;                          // lower-case names of the output's parts
    std::map<QString, QByteArray> replacedParts;  // lower-case old part -> new bytes
    std::map<QString, KeptSheetEdit> keptEdits;   // lower-case kept sheet part -> what it loses as it streams
    std::map<QString, KeptCellStyles> keptStyles;   // lower-case kept sheet part -> its styles, checked as it streams
    std::vector<Added> added;
    std::vector<std::pair<QString, QString>> addedTypes;   // part, content type
    std::vector<NewRel> newRels;                  // of the workbook part
    QSet<QString> relIds;                         // of the workbook part, old and new
    QSet<QString> dropped;                        // lower-case part names that go
    std::vector<int> xf;                          // the new sheets' cell formats in the merged styles
    bool stylesMerged = false;
    int stringOffset = 0;                         // the new sheets' first shared string
    std::vector<WorkbookSheet> newSheets;

    const std::vector<int> *XfMap() const { return stylesMerged ? &xf : nullptr; }

    // A part of the written workbook that the old one lacks: carried over under a free name and tied
    // to the workbook.
    void AddWorkbookPart(const Zip &fresh, const QString &preferredName, const QString &freshPart, const QString &type,
                         const QString &relType)
    {
        const QString name = FreePartName(preferredName, taken);
        added.push_back({name, fresh.Read(freshPart), nullptr, {}});
        addedTypes.emplace_back(name, type);
        newRels.push_back({FreeRelId(relIds), relType, QLatin1Char('/') + name});
    }
};

// The new order of the sheets: where the new ones start, and each old sheet's new position (-1: gone).
struct SheetOrder {
    int anchor = 0;       // among the old sheets, the one in front of which the new ones go
    int blockStart = 0;   // the first new sheet's position
    std::vector<int> newIndex;
};

MergeOutput StartOutput(const Zip &old, const Plan &plan)
{
    MergeOutput out;
    for (const QString &name : old.Names())
        out.taken.insert(Lower(name));
    for (const Rel &rel : plan.workbookRels)
        out.relIds.insert(rel.id);
    out.dropped = plan.dropped;
    return out;
}

void MergeStyleParts(const Zip &old, const Plan &plan, const Zip &fresh, const Fresh &f, MergeOutput &out)
{
    if (f.stylesPart.isEmpty())
        return;
    if (plan.stylesPart.isEmpty()) {
        out.AddWorkbookPart(fresh, QStringLiteral("xl/styles.xml"), f.stylesPart, StylesType, StylesRel);
        return;
    }
    const QByteArray oldStyles = old.Read(plan.stylesPart);
    const StyleMerge m = PlanStyles(oldStyles, plan.stylesPart, ReadTree(fresh.Read(f.stylesPart), f.stylesPart));
    out.replacedParts[Lower(plan.stylesPart)] = MergeStyles(oldStyles, plan.stylesPart, m);
    out.xf = m.xf;
    out.stylesMerged = true;
}

void MergeStringParts(const Zip &old, const Plan &plan, const Zip &fresh, const Fresh &f, MergeOutput &out)
{
    if (f.stringsPart.isEmpty())
        return;
    if (plan.stringsPart.isEmpty()) {
        out.AddWorkbookPart(fresh, QStringLiteral("xl/sharedStrings.xml"), f.stringsPart, SharedStringsType, SharedStringsRel);
        return;
    }
    const QByteArray oldStrings = old.Read(plan.stringsPart);
    out.stringOffset = CountStrings(oldStrings, plan.stringsPart);
    out.replacedParts[Lower(plan.stringsPart)] =
        MergeStrings(oldStrings, plan.stringsPart, out.stringOffset, ReadTree(fresh.Read(f.stringsPart), f.stringsPart));
}

// The shape blocks of the comments the workbook keeps.
quint64 KeptVmlBlocks(const Zip &old, const Plan &plan)
{
    quint64 blocks = 0;
    for (const QString &name : old.Names())
        if (!plan.dropped.contains(Lower(name)) && name.endsWith(QLatin1String(".vml"), Qt::CaseInsensitive))
            blocks = std::max(blocks, VmlBlocks(old.Read(name)));
    return blocks;
}

// The highest sheet number the workbook uses, with room checked for the new sheets.
quint64 MaxSheetId(const Plan &plan, size_t newSheets)
{
    quint64 maxSheetId = 0;
    for (const OldSheet &s : plan.sheets)
        maxSheetId = std::max(maxSheetId, UnsignedOf(s.sheet.sheetId, QStringLiteral("sheet number (sheetId)")));
    if (maxSheetId + newSheets > UnsignedLimit)
        Fail(QStringLiteral("its sheet numbers (sheetId up to ") + QString::number(maxSheetId) +
             QStringLiteral(") leave no room for the new sheets"));
    return maxSheetId;
}

void CheckDateSystem(const Plan &plan, const PackageWrite &w)
{
    if (plan.book.date1904 != w.date1904)
        Fail(QStringLiteral("its date system (from 1900 or from 1904) is not the one the export's dates were written for"));
}

// A fresh part's relationships, pointing at the parts' names in the output.
QByteArray RenamedRels(const Zip &fresh, const QString &part, const std::map<QString, QString> &names)
{
    XmlCopy x(fresh.Read(RelsPartOf(part)), RelsPartOf(part));
    while (x.Next()) {
        if (x.r.isStartElement() && x.Name() == QLatin1String("Relationship") &&
            x.r.attributes().value(QLatin1String("TargetMode")) != QLatin1String("External")) {
            const QString target = ResolvePart(part, x.r.attributes().value(QLatin1String("Target")).toString());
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
    return x.Finish();
}

// One part of a new sheet under its output name: the sheet's own part framed around its rows, a
// comment drawing with its shapes moved past the kept ones, anything else as it is.
void AddSheetPart(const PackageWrite &w, const Zip &fresh, const FreshSheet &s, const QString &p, const QString &as,
                  quint64 vmlBlocks, MergeOutput &out)
{
    QByteArray data = fresh.Read(p);
    const bool sheetPart = Lower(p) == Lower(s.part);
    const CellFile *rows = sheetPart ? RowsOf(w, s.name) : nullptr;
    if (rows) {
        SheetFrame frame = FrameSheet(data, p, out.XfMap(), out.stringOffset, true, rows->Dimension());
        out.added.push_back({as, frame.head, rows, frame.tail});
        return;
    }
    if (sheetPart) {
        const SheetFrame frame = FrameSheet(data, p, out.XfMap(), out.stringOffset, false, QString());
        data = frame.head + frame.tail;
    } else if (p.endsWith(QLatin1String(".vml"), Qt::CaseInsensitive)) {
        data = ShiftVml(data, vmlBlocks);
    }
    out.added.push_back({as, data, nullptr, {}});
}

// The new sheets and their parts under free names, each tied to the workbook.
void AddNewSheets(const PackageWrite &w, const Zip &old, const Plan &plan, const Zip &fresh, const Fresh &f,
                  MergeOutput &out)
{
    const quint64 vmlBlocks = KeptVmlBlocks(old, plan);
    const ContentTypes freshTypes = ReadContentTypes(fresh);
    quint64 maxSheetId = MaxSheetId(plan, f.sheets.size());
    CheckDateSystem(plan, w);
    for (const FreshSheet &s : f.sheets) {
        std::map<QString, QString> names;   // fresh part -> output part
        for (const QString &p : s.parts)
            names[Lower(p)] = FreePartName(p, out.taken);
        for (const QString &p : s.parts) {
            const QString as = names[Lower(p)];
            AddSheetPart(w, fresh, s, p, as, vmlBlocks, out);
            out.addedTypes.emplace_back(as, freshTypes.Of(p));
            if (ReadRels(fresh, p).empty())
                continue;
            out.added.push_back({RelsPartOf(as), RenamedRels(fresh, p, names), nullptr, {}});
            out.taken.insert(Lower(RelsPartOf(as)));
        }
        WorkbookSheet sheet;
        sheet.name = s.name;
        sheet.sheetId = QString::number(++maxSheetId);
        sheet.relId = FreeRelId(out.relIds);
        out.newSheets.push_back(sheet);
        out.newRels.push_back({sheet.relId, WorksheetRel, QLatin1Char('/') + names[Lower(s.part)]});
    }
}

SheetOrder OrderSheets(const Plan &plan, size_t newSheets)
{
    SheetOrder order;
    order.anchor = AnchorOf(plan);
    order.newIndex.assign(plan.sheets.size(), -1);
    int position = 0;
    for (int i = 0; i <= int(plan.sheets.size()); ++i) {
        if (i == order.anchor) {
            order.blockStart = position;
            position += int(newSheets);
        }
        if (i < int(plan.sheets.size()) && !plan.sheets[size_t(i)].replaced)
            order.newIndex[size_t(i)] = position++;
    }
    return order;
}

// The calculation chain without the entries of the sheets that go; no entry left, no chain.
void TrimCalcChain(const Zip &old, const Plan &plan, MergeOutput &out)
{
    if (plan.calcChainPart.isEmpty() || !old.Has(plan.calcChainPart) || plan.replacedIds.isEmpty())
        return;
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
    if (keptEntries > 0) {
        out.replacedParts[Lower(plan.calcChainPart)] = chain;
        return;
    }
    out.dropped.insert(Lower(plan.calcChainPart));
    out.dropped.insert(Lower(RelsPartOf(plan.calcChainPart)));
}

// The workbook's sheet list anew: the kept sheets in their order, the new ones in front of the anchor.
void WriteSheetList(XmlCopy &x, const Plan &plan, const SheetOrder &order, const MergeOutput &out)
{
    const QString p = plan.book.mainPrefix;
    auto writeNew = [&] {
        for (const WorkbookSheet &s : out.newSheets) {
            x.w.writeEmptyElement(x.Prefixed(p, QStringLiteral("sheet")));
            x.w.writeAttribute(QStringLiteral("name"), s.name);
            x.w.writeAttribute(QStringLiteral("sheetId"), s.sheetId);
            // Declared here: the workbook may declare it on each of its own sheets only.
            x.w.writeAttribute(QStringLiteral("xmlns:r"), RelNs);
            x.w.writeAttribute(QStringLiteral("r:id"), s.relId);
        }
    };
    x.Copy();
    x.Skip();   // the old list; written anew below
    ++x.depth;
    for (size_t i = 0; i <= plan.sheets.size(); ++i) {
        if (int(i) == order.anchor)
            writeNew();
        if (i < plan.sheets.size() && !plan.sheets[i].replaced) {
            x.w.writeEmptyElement(x.Prefixed(p, QStringLiteral("sheet")));
            x.WriteAttributes(plan.sheets[i].sheet.attributes);
        }
    }
    x.w.writeEndElement();
    --x.depth;
}

// The kept defined names with their sheet positions renumbered; the element goes when none stays.
void WriteDefinedNames(XmlCopy &x, const Plan &plan, const QStringList &replaced, const SheetOrder &order)
{
    const QString p = plan.book.mainPrefix;
    const QString element = x.r.qualifiedName().toString();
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
            if (local < 0 || local >= int(plan.sheets.size()) || order.newIndex[size_t(local)] < 0)
                keep = false;
            else
                a = WithAttribute(a, QStringLiteral("localSheetId"), QString::number(order.newIndex[size_t(local)]));
        }
        for (const QString &sheet : SheetsInFormula(formula))
            if (IsReplaced(sheet, replaced))
                keep = false;
        if (keep)
            names.emplace_back(a, formula);
    }
    if (names.empty())
        return;
    x.w.writeStartElement(x.Prefixed(p, LocalName(element)));
    for (const auto &[a, formula] : names) {
        x.w.writeStartElement(x.Prefixed(p, QStringLiteral("definedName")));
        x.WriteAttributes(a);
        x.w.writeCharacters(formula);
        x.w.writeEndElement();
    }
    x.w.writeEndElement();
}

// Whether an element of the workbook part stands after its calculation properties (calcPr).
bool FollowsCalcPr(const QString &name)
{
    static const QSet<QString> after = {"oleSize",      "customWorkbookViews", "pivotCaches",
                                        "smartTagPr",   "smartTagTypes",       "webPublishing",
                                        "fileRecoveryPr", "webPublishObjects", "extLst"};
    return after.contains(name);
}

// The workbook part: the new sheet list, the kept names, the first new sheet active, and a full
// calculation asked for when the workbook is opened (its other calculation properties kept), unless
// the workbook leaves its calculation to the user.
void RewriteWorkbookPart(const Zip &old, const Plan &plan, const QStringList &replaced, const SheetOrder &order,
                         MergeOutput &out)
{
    XmlCopy x(old.Read(plan.workbookPart), plan.workbookPart);
    const QString p = plan.book.mainPrefix;
    bool sawViews = false, sawCalc = false;
    const QString firstNewId = out.newSheets.empty() ? QString() : out.newSheets.front().sheetId;
    auto writeCalc = [&] {
        x.w.writeEmptyElement(x.Prefixed(p, QStringLiteral("calcPr")));
        x.w.writeAttribute(QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
        sawCalc = true;
    };
    while (x.Next()) {
        if (x.r.isEndElement() && x.depth == 1 && !sawCalc)
            writeCalc();
        if (x.r.isStartElement() && x.depth == 2) {
            const QString name = x.Name();
            if (name == QLatin1String("calcPr") && plan.calculatesByHand) {
                sawCalc = true;
            } else if (name == QLatin1String("calcPr")) {
                const QXmlStreamAttributes a = WithAttribute(x.r.attributes(), QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
                x.Copy(&a);
                sawCalc = true;
                continue;
            }
            if (!sawCalc && FollowsCalcPr(name))
                writeCalc();
            if (name == QLatin1String("bookViews"))
                sawViews = true;
            if (name == QLatin1String("sheets")) {
                if (!sawViews) {
                    x.w.writeStartElement(x.Prefixed(p, QStringLiteral("bookViews")));
                    x.w.writeEmptyElement(x.Prefixed(p, QStringLiteral("workbookView")));
                    x.w.writeAttribute(QStringLiteral("activeTab"), QString::number(order.blockStart));
                    x.w.writeEndElement();
                }
                WriteSheetList(x, plan, order, out);
                continue;
            }
            if (name == QLatin1String("definedNames")) {
                WriteDefinedNames(x, plan, replaced, order);
                continue;
            }
        }
        if (x.r.isStartElement() && x.Name() == QLatin1String("workbookView")) {
            QXmlStreamAttributes a = WithAttribute(x.r.attributes(), QStringLiteral("activeTab"), QString::number(order.blockStart));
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
    out.replacedParts[Lower(plan.workbookPart)] = x.Finish();
}

// The workbook's relationships: those of the parts that go left out, the new ones added.
void RewriteWorkbookRelations(const Zip &old, const Plan &plan, MergeOutput &out)
{
    QSet<QString> goneIds;
    for (const OldSheet &s : plan.sheets)
        if (s.replaced)
            goneIds.insert(s.sheet.relId);
    for (const Rel &rel : plan.workbookRels)
        if (!rel.part.isEmpty() && out.dropped.contains(Lower(rel.part)))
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
            for (const MergeOutput::NewRel &rel : out.newRels) {
                x.w.writeEmptyElement(x.Prefixed(prefix, QStringLiteral("Relationship")));
                x.w.writeAttribute(QStringLiteral("Id"), rel.id);
                x.w.writeAttribute(QStringLiteral("Type"), rel.type);
                x.w.writeAttribute(QStringLiteral("Target"), rel.target);
            }
        x.Copy();
    }
    out.replacedParts[Lower(relsPart)] = x.Finish();
}

// The content types: those of the parts that go left out, the added parts' own added.
void RewriteContentTypes(const Zip &old, MergeOutput &out)
{
    const QString part = QStringLiteral("[Content_Types].xml");
    XmlCopy x(old.Read(part), part);
    QString prefix;
    while (x.Next()) {
        if (x.r.isStartElement() && x.depth == 1)
            prefix = PrefixOf(x.r.qualifiedName());
        if (x.r.isStartElement() && x.depth == 2 && x.Name() == QLatin1String("Override") &&
            out.dropped.contains(Lower(ResolvePart(QString(), x.r.attributes().value(QLatin1String("PartName")).toString())))) {
            x.Skip();
            continue;
        }
        if (x.r.isEndElement() && x.depth == 1)
            for (const auto &[name, type] : out.addedTypes) {
                if (type.isEmpty())
                    continue;
                x.w.writeEmptyElement(x.Prefixed(prefix, QStringLiteral("Override")));
                x.w.writeAttribute(QStringLiteral("PartName"), QLatin1Char('/') + name);
                x.w.writeAttribute(QStringLiteral("ContentType"), type);
            }
        x.Copy();
    }
    out.replacedParts[Lower(part)] = x.Finish();
}

// The kept sheets that change as they stream into the output: their views lose their selection mark
// (the first new sheet is the selected one), and their formulas lose their cached results, so that no
// formula that reads a replaced sheet shows a result from before (the workbook calculates them anew
// when it is opened: its calcPr asks for it). A workbook that leaves its calculation to the user keeps
// its formulas' results, as it shows them until the user calculates. Each sheet is read only as far
// as it decides; one that changes in nothing is copied as it is, still compressed.
void PlanKeptEdits(const Zip &old, const Plan &plan, MergeOutput &out)
{
    const KeptSheetEdit wanted{!out.newSheets.empty(), !plan.calculatesByHand};
    if (!wanted.Any())
        return;
    for (const OldSheet &s : plan.sheets) {
        const QString part = Lower(s.part);
        if (s.replaced || s.part.isEmpty() || !old.Has(s.part) || out.dropped.contains(part) ||
            out.replacedParts.count(part) != 0 || out.keptEdits.count(part) != 0)
            continue;
        const auto looked = plan.keptLooks.find(part);
        const KeptSheetEdit edit = looked != plan.keptLooks.end()
                                       ? KeptSheetEdit{wanted.deselect && looked->second.deselect,
                                                       wanted.clearResults && looked->second.clearResults}
                                       : KeptSheetNeeds(old, s.part, wanted);
        if (edit.Any())
            out.keptEdits[part] = edit;
    }
}

// The kept sheets' edits, each with its cells' styles where they are left to its rewriting.
void PlanKeptSheets(const Zip &old, const Plan &plan, MergeOutput &out)
{
    PlanKeptEdits(old, plan, out);
    // A sheet whose styles were left to its rewriting but that is not rewritten after all is checked now.
    for (const OldSheet &s : plan.sheets) {
        const QString part = Lower(s.part);
        const auto left = plan.stylesLeft.find(part);
        const auto edit = out.keptEdits.find(part);
        if (left == plan.stylesLeft.end())
            continue;
        if (edit != out.keptEdits.end() && edit->second.clearResults)
            out.keptStyles[part] = left->second;
        else
            CheckKeptCellStyles(old, left->second.sheet, s.part, left->second.cellFormats);
    }
}

// The output archive: the old parts that stay (anew where the merge changed them), then the added ones.
void WriteMerged(const PackageWrite &w, const Zip &old, const MergeOutput &merged)
{
    Output out(w.output, w.progress);
    for (const QString &name : old.Names()) {
        if (merged.dropped.contains(Lower(name)))
            continue;
        auto it = merged.replacedParts.find(Lower(name));
        auto kept = merged.keptEdits.find(Lower(name));
        if (it != merged.replacedParts.end())
            out.Put(name, it->second);
        else if (kept != merged.keptEdits.end()) {
            const auto styles = merged.keptStyles.find(Lower(name));
            out.Rewrite(old, name, kept->second,
                        styles != merged.keptStyles.end() ? std::optional<KeptCellStyles>(styles->second) : std::nullopt);
        } else {
            out.Copy(old, name, name);
        }
    }
    for (const MergeOutput::Added &part : merged.added) {
        if (part.rows)
            out.Stream(part.name, {part.data, part.tail}, *part.rows, merged.XfMap());
        else
            out.Put(part.name, part.data);
    }
    out.Close();
}

void Merge(const PackageWrite &w)
{
    Zip old(w.existing, QStringLiteral("the workbook"));
    const Plan plan = Analyse(old, w.replaced, true);
    Zip fresh(w.fresh, QStringLiteral("the new workbook"));
    const Fresh f = ReadFresh(fresh);
    MergeOutput out = StartOutput(old, plan);
    MergeStyleParts(old, plan, fresh, f, out);
    MergeStringParts(old, plan, fresh, f, out);
    AddNewSheets(w, old, plan, fresh, f, out);
    const SheetOrder order = OrderSheets(plan, out.newSheets.size());
    TrimCalcChain(old, plan, out);
    RewriteWorkbookPart(old, plan, w.replaced, order, out);
    RewriteWorkbookRelations(old, plan, out);
    RewriteContentTypes(old, out);
    PlanKeptSheets(old, plan, out);
    WriteMerged(w, old, out);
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
    AppendStored(out_, std::string_view(text.data(), size_t(text.size())), true);
    Put("</t></is></c>");
    return true;
}

namespace {

// A character that XML cannot carry: a control character other than tab and line feed, U+FFFE, U+FFFF.
// The length of its UTF-8 form at text[at], or 0 for a character XML carries.
size_t UncarriedAt(std::string_view text, size_t at)
{
    const auto u = static_cast<unsigned char>(text[at]);
    if (u < 0x20)
        return u == '\t' || u == '\n' ? 0 : 1;
    if (u == 0xEF && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[at + 2]) | 1) == 0xBF)
        return 3;
    return 0;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// Whether the underscore at text[at] starts what a reader takes for an escape once the text is stored:
// "x", four hex digits and an underscore, or a character that is stored escaped (its form starts with one).
bool StartsEscapeForm(std::string_view text, size_t at)
{
    if (at + 6 >= text.size() || text[at + 1] != 'x')
        return false;
    for (size_t i = at + 2; i < at + 6; ++i)
        if (!IsHexDigit(text[i]))
            return false;
    return text[at + 6] == '_' || UncarriedAt(text, at + 6) > 0;
}

void AppendEscape(std::string &out, unsigned code)
{
    static const char hex[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(hex[(code >> shift) & 15]);
    out.push_back('_');
}

} // namespace

void CellFile::AppendStored(std::string &out, std::string_view utf8, bool markup)
{
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (markup && c == '&') {
            out += "&amp;";
        } else if (markup && c == '<') {
            out += "&lt;";
        } else if (markup && c == '>') {
            out += "&gt;";
        } else if (c == '_' && StartsEscapeForm(utf8, i)) {
            AppendEscape(out, '_');
        } else if (const size_t uncarried = UncarriedAt(utf8, i)) {
            AppendEscape(out, uncarried == 1 ? unsigned(static_cast<unsigned char>(c))
                                             : 0xFFFEu | (static_cast<unsigned char>(utf8[i + 2]) & 1u));
            i += uncarried - 1;
        } else {
            out.push_back(c);
        }
    }
}

std::string CellFile::StoredText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    AppendStored(out, utf8, false);
    return out;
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
