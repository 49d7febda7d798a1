#pragma once
// Where the tables of a report text lie, as the report writers know them: each mark is the position in
// the text (characters from its start) at which a line begins, or the text's end.

#include <QtGlobal>

#include <vector>

namespace tarv {

struct ReportTable {
    qsizetype title = 0;         // the lines from here up to `rows` stay on the page of the first row
    qsizetype headings = 0;      // the column headings, up to `headingsEnd`: they head every page the rows
    qsizetype headingsEnd = 0;   // go on to (they may lie above the title, shared with an earlier table)
    qsizetype rows = 0;          // the first row
    qsizetype end = 0;           // just past the last row
};

using ReportTables = std::vector<ReportTable>;

} // namespace tarv
