#pragma once
// The printout of the individual-management results: the records of the results grid in vertical blocks
// of fields, each block over as many landscape pages as its records need, every page under a heading
// with the title, date and time, page number, database name and the block's field names.

#include "Database.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tarv {

class PrinterDevice;

// The layout of "Use small font to print the simulation results" ticked or clear.
struct ResultsPrintLayout {
    double fontSize;     // points
    int fieldsPerBlock;  // at most, n
    int lineWidth;       // characters, W
    int pageLength;      // lines counted, L: a page holds L - 1 records
};
ResultsPrintLayout ResultsPrintLayoutOf(bool smallFont);
// The layout cut to the page the printer gives (0: not known): L so that the page heading, L - 1
// records and the closing rule fill no more than the lines of the printable height, W no wider than a
// line of the printable width.
ResultsPrintLayout FitResultsLayout(ResultsPrintLayout layout, int linesPerPage, int charactersPerLine);

// One column of a block: the field's position, its width (the longer of its name and its widest value
// text) and the decimals its numbers are shown with, as in the grid.
struct ResultsPrintColumn {
    int field = 0;
    int width = 0;
    int decimals = -1;
};
using ResultsPrintBlock = std::vector<ResultsPrintColumn>;

// The blocks of fields, in order: up to n fields each, fewer when the next one would carry the line past
// W (a field wider than W gets a block of its own).
std::vector<ResultsPrintBlock> PlanResultsBlocks(const db::Rows &rows, const ResultsPrintLayout &layout);
// The pages the printout takes: for every block, its records over pages of L - 1.
int ResultsPageCount(const db::Rows &rows, const ResultsPrintLayout &layout);

// What the printout prints: the records that the results grid shows, the database they come from and the
// font choice.
struct IndividualResultsPrint {
    QString databasePath;
    std::shared_ptr<const db::Rows> rows;   // the grid's records; none or empty prints nothing
    bool smallFont = true;                  // "Use small font to print the simulation results"
};

// The printout of the grid's records, in the layout of the font choice fitted to the printer's landscape
// page, so that the question's page count is the pages printed. Returns false, having sent
// nothing, when the database file is missing, the grid holds no record, or the user answers No to "The
// report will have  N pages. Do you want to proceed?". Otherwise sends every page, up to the common ending
// of the window's printouts (the caller sends the rest of the print text and ends the document). now: the
// date stamp of the page headings; 0 the time of each page. started runs once the user has agreed, before
// anything is sent (the hourglass pointer). Printer failures are raised as rt::RuntimeError.
bool PrintIndividualResults(PrinterDevice &printer, const IndividualResultsPrint &results, double now = 0,
                            const std::function<void()> &started = {});

} // namespace tarv
