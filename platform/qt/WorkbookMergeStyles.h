#pragma once
// The new sheets' cell formats and shared strings appended to those of the workbook they go into.

#include "WorkbookMergePackage.h"

#include <functional>
#include <memory>

namespace tarv::xlsx::merge {

// ---- styles -----------------------------------------------------------------------------------------

// The sections of a style sheet, in the order the format gives them.
const QStringList &StyleSections();

// How the fresh styles go into the old ones: the elements appended to each section and the new
// index of every fresh cell format.
struct StyleMerge {
    std::map<QString, std::vector<Node>> appended;   // by section
    std::map<QString, int> oldCount;                 // children of each old section
    std::vector<int> xf;                             // fresh cellXfs index -> merged index
};

// What a style sheet holds: the children of each of its sections, and the highest number format id it
// names (163 at least: the ids up to it are the format's own). A style sheet whose number format ids or
// cell formats the reader would take otherwise is refused.
struct StyleSheetCounts {
    std::map<QString, int> sections;
    quint64 maxFormat = 163;
};
StyleSheetCounts ScanStyles(const QByteArray &styles, const QString &part);

// Refuses the workbook when a cell of a kept sheet (its part in zip) names a cell format that its styles,
// of cellFormats cell formats, do not hold, or a style that is no number the format allows, as the reader
// does: the new sheets' cell formats take the indices after the old ones. Each piece of the part, as it is
// inflated, is also handed to alsoRead (when given), so that one reading serves another look at the part.
// alsoRead answers whether the reading goes on; when it answers false the check stops there, unfinished,
// and the answer is false (the caller then checks the rest of the part as it reads it itself).
bool CheckKeptCellStyles(const Zip &zip, const QString &sheet, const QString &part, quint64 cellFormats,
                         const std::function<bool(const char *, size_t)> &alsoRead = {});

// Which cell formats a kept sheet's cells may name: its name (for messages) and the old styles' count.
struct KeptCellStyles {
    QString sheet;
    quint64 cellFormats = 0;
};

class CellStyleScan;

// The same check, handed the part's pieces by a reading of its own (a kept sheet rewritten as it
// streams): Take each piece in turn, then Finish; a cell that breaks the rule refuses the workbook.
class KeptCellStyleCheck {
public:
    KeptCellStyleCheck(const KeptCellStyles &styles, const QString &part);
    ~KeptCellStyleCheck();
    KeptCellStyleCheck(const KeptCellStyleCheck &) = delete;
    KeptCellStyleCheck &operator=(const KeptCellStyleCheck &) = delete;
    void Take(const char *data, size_t size);
    void Finish();

private:
    std::unique_ptr<CellStyleScan> scan_;
};

StyleMerge PlanStyles(const QByteArray &oldStyles, const QString &oldPart, const Node &fresh);

QByteArray MergeStyles(const QByteArray &oldStyles, const QString &part, const StyleMerge &m);

// ---- shared strings ---------------------------------------------------------------------------------

int CountStrings(const QByteArray &data, const QString &part);

QByteArray MergeStrings(const QByteArray &oldStrings, const QString &part, int oldCount, const Node &fresh);

} // namespace tarv::xlsx::merge
