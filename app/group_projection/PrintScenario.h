#pragma once
// The scenario's printouts (inputs, result grid, report text, economics, environment, the
// individual-management results), the common ending and the error path. The scenario window chooses the
// printout by its tabs and hands over what it prints (scenario/ScenarioPrint.h).

#include "GridPrintSelection.h"
#include "feeding/GridState.h"
#include "feeding/ReportTables.h"
#include "feeding/ScenarioSheet.h"
#include "individual_db/ResultsPrintout.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tarv {

// The printouts of the scenario window's tabs.
enum class Printout { None, Inputs, ResultGrid, Report, Economics, Environment, IndividualResults };

// Lets the user choose the result grid's columns and rows: fills the selection with the grid's headings
// and its last row, shows it and reads it back.
using GridPrintChooser = std::function<PrintGrowthSelection(const QStringList &headings, long lastRow)>;

struct PrintRequest {
    // Set while the Report menu prints several tabs as one document: the document stays open.
    bool batchPrinting = false;
    // The date stamp of the inputs and the individual-management printouts; 0: the current date and time.
    double now = 0;
    // Empty: the "Growth print selection" dialog, centred as the scenario window would be.
    GridPrintChooser chooseGridPrint;
};

// What a printout reads, asked for once the document is started (a failure in any of them takes the
// error path).
struct PrintSources {
    std::function<void()> commitEdits;   // ends the window's open cell edits first
    // The scenario; withDietRows: the diet rows are read into the periods first (the inputs printout).
    std::function<ScenarioSheet(bool withDietRows)> scenario;
    std::function<const GridState &()> resultGrid;
    std::function<QString()> reportText;
    std::function<ReportTables()> reportTables;   // where the report text's tables lie; none: no tables
    std::function<IndividualResultsPrint()> individualResults;
    GridPrintChooser chooseGridPrint;    // the dialog of the window
    QString documentName;                // the printer document's name (a batch names its own)
};

// Prints the printout; Printout::None prints only the common ending (a blank page). Any failure shows
// its description and ends the document with what was sent.
void PrintScenarioPrintout(Printout printout, const PrintSources &sources, const PrintRequest &request);

// Ends the document that a batch left open; a failure shows its description.
void EndPrintDocument();

// The printouts, each up to the common ending. The result grid printout gives false when the user
// chose nothing to print (the document is not touched then).
class PrintJob;
void PrintInputs(PrintJob &job, const ScenarioSheet &scenario, double now);
bool PrintResultGrid(PrintJob &job, const GridState &grid, const GridPrintChooser &choose);
// The report text page by page: a table stays on the page of its title and its headings head every
// further page its rows go on to.
void PrintReport(PrintJob &job, const QString &reportText, const ReportTables &tables = {});
void PrintEconomics(PrintJob &job, const ScenarioSheet &scenario);
void PrintEnvironment(PrintJob &job, const ScenarioSheet &scenario);

} // namespace tarv
