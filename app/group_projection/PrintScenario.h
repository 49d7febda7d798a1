#pragma once
// The scenario window's "Pr&int": the printout of the tab shown (inputs, result grid, report text,
// economics, environment, the individual-management results), the common ending and the error path.

#include "windows/frmPrintGrowth.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tarv {

class GrowController;
struct GridState;
struct GrowState;

// Which printout the shown tabs select.
enum class Printout { None, Inputs, ResultGrid, Report, Economics, Environment, IndividualResults };
Printout PrintoutOfTabs(const GrowState &window);
// The name of the printer document of the shown tabs: the window's caption and the printout's kind.
QString PrintDocumentName(const GrowState &window);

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

// Prints what the shown tabs select, after committing open cell editors. A tab without a printout
// prints only the common ending (a blank page). Any failure shows its description and ends the
// document with what was sent.
void PrintScenarioWindow(GrowController &window, const PrintRequest &request);

// Ends the document that a batch left open; a failure shows its description.
void EndPrintDocument();

// The printouts, each up to the common ending. The result grid printout gives false when the user
// chose nothing to print (the document is not touched then).
class PrintJob;
void PrintInputs(PrintJob &job, const GrowState &window, double now);
bool PrintResultGrid(PrintJob &job, const GridState &grid, const GridPrintChooser &choose);
void PrintReport(PrintJob &job, const GrowState &window);
void PrintEconomics(PrintJob &job, const GrowState &window);
void PrintEnvironment(PrintJob &job, const GrowState &window);

} // namespace tarv
