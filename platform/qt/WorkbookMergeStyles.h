#pragma once
// The new sheets' cell formats and shared strings appended to those of the workbook they go into.

#include "WorkbookMergePackage.h"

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

StyleMerge PlanStyles(const QByteArray &oldStyles, const QString &oldPart, const Node &fresh);

QByteArray MergeStyles(const QByteArray &oldStyles, const QString &part, const StyleMerge &m);

// ---- shared strings ---------------------------------------------------------------------------------

int CountStrings(const QByteArray &data, const QString &part);

QByteArray MergeStrings(const QByteArray &oldStrings, const QString &part, int oldCount, const Node &fresh);

} // namespace tarv::xlsx::merge
