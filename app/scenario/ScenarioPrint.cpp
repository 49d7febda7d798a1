/*
 * Maps the shown tab pages to a printout kind and a document name, then hands the common print
 * routine callbacks that read the scenario window. PrintoutOfTabs decides for both:
 * PrintDocumentName words its answer and PrintScenarioWindow prints it. SSTab2 matters only on the
 * animal page and SSTab3 only on the database page, so a stale inner tab elsewhere has no effect.
 * A page without a printout still gets a name, taken from its tab caption.
 */
#include "ScenarioPrint.h"

#include "DatabaseTabInputs.h"
#include "GrowController.h"
#include "ScenarioInputs.h"
#include "windows/frmPrintGrowth.h"

namespace tarv {

namespace {

// Pages of SSTab1 and SSTab2.
namespace Tab {
constexpr int Animal = 0, Database = 1, Economics = 2, Environment = 3;
constexpr int Inputs = 0, Simulation = 1, Report = 2;
// Compared with SSTab3, which has its own numbering; the 0 here is unrelated to Animal or Inputs.
constexpr int DatabaseResults = 0;
} // namespace Tab

PrintGrowthSelection ChooseInDialog(const QStringList &headings, long lastRow)
{
    frmPrintGrowth &dialog = frmPrintGrowth::Instance();
    dialog.Prepare(headings, lastRow);
    dialog.ExecModal();
    return dialog.Selection();
}

// The shown tab's caption, naming a page printed without a printout of its own.
QString ShownTabCaption(const GrowState &s)
{
    switch (s.SSTab1) {
    case Tab::Animal:
        switch (s.SSTab2) {
        case Tab::Inputs: return QStringLiteral("Inputs");
        case Tab::Simulation: return QStringLiteral("Simulation");
        case Tab::Report: return QStringLiteral("Report");
        default: return QStringLiteral("Group Management");
        }
    case Tab::Database:
        return s.SSTab3 == Tab::DatabaseResults ? QStringLiteral("Simulation Result") : QStringLiteral("Simulation Settings");
    case Tab::Economics: return QStringLiteral("Economics");
    case Tab::Environment: return QStringLiteral("Environment");
    default: return QStringLiteral("Settings");
    }
}

} // namespace

QString PrintDocumentName(const GrowState &s)
{
    QString kind;
    switch (PrintoutOfTabs(s)) {
    case Printout::ResultGrid: kind = QStringLiteral("Growth simulation"); break;
    case Printout::IndividualResults: kind = QStringLiteral("Individual Management Report"); break;
    // Economics, for example, has a printout but no wording of its own here, so SSTab1 = 2 gives
    // the window's caption followed by " - Economics".
    default: kind = ShownTabCaption(s); break;
    }
    return s.Caption + QStringLiteral(" - ") + kind;
}

Printout PrintoutOfTabs(const GrowState &s)
{
    switch (s.SSTab1) {
    case Tab::Animal:
        switch (s.SSTab2) {
        case Tab::Inputs: return Printout::Inputs;
        case Tab::Simulation: return Printout::ResultGrid;
        case Tab::Report: return Printout::Report;
        default: return Printout::None;
        }
    case Tab::Database: return s.SSTab3 == Tab::DatabaseResults ? Printout::IndividualResults : Printout::None;
    case Tab::Economics: return Printout::Economics;
    case Tab::Environment: return Printout::Environment;
    default: return Printout::None;
    }
}

void PrintScenarioWindow(GrowController &window, const PrintRequest &request)
{
    GrowState &s = window.s;
    PrintSources sources;
    sources.commitEdits = [&window] { window.CommitOpenEditors(); };
    sources.scenario = [&window](bool withDietRows) {
        // The diet rows have to be read before the sheet is built from the state, not after it.
        if (withDietRows)
            window.GetAnimalDietInfo();
        return ScenarioSheetOf(window.s);
    };
    // The spelled-out return type keeps this a reference to the window's own grid; a deduced one
    // would make the lambda return a copy.
    sources.resultGrid = [&s]() -> const GridState & { return s.ResultGrid; };
    sources.reportText = [&s] { return s.Control(QStringLiteral("ResultReport")).text; };
    sources.reportTables = [&s] { return s.ResultReportTables; };
    sources.individualResults = [&s] { return IndividualResultsPrintOf(s); };
    sources.chooseGridPrint = ChooseInDialog;
    sources.documentName = PrintDocumentName(s);
    PrintScenarioPrintout(PrintoutOfTabs(s), sources, request);
}

} // namespace tarv
