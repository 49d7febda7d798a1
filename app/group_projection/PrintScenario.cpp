#include "PrintScenario.h"

#include "PrintJob.h"

#include "individual_db/ResultsPrintout.h"
#include "scenario/DatabaseTabInputs.h"
#include "scenario/GrowController.h"
#include "scenario/GrowState.h"

#include "RuntimeError.h"
#include "UiServices.h"
#include "VbDate.h"

#include <exception>
#include <new>

namespace tarv {

namespace {

// Pages of SSTab1 and SSTab2.
namespace Tab {
constexpr int Animal = 0, Database = 1, Economics = 2, Environment = 3;
constexpr int Inputs = 0, Simulation = 1, Report = 2;
constexpr int DatabaseResults = 0;
} // namespace Tab

PrintGrowthSelection ChooseInDialog(const QStringList &headings, long lastRow)
{
    frmPrintGrowth &dialog = frmPrintGrowth::Instance();
    dialog.Prepare(headings, lastRow);
    dialog.ExecModal();
    return dialog.Selection();
}

// The error path: the description in a message, and whatever was sent so far is printed.
void ReportPrintFailure(PrintJob &job, const QString &description)
{
    job.Idle();
    Ui().Message(description, MsgButtons::OK, MsgIcon::None, ProgramTitle());
    try {
        job.printer.EndDoc();
    } catch (const std::exception &) {
        job.printer.KillDoc();   // the document could not be finished: nothing more comes of it
    }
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
    const Printout printout = PrintoutOfTabs(window.s);
    PrintJob job(Printer());
    // A batch names its document before its first printout.
    if (!request.batchPrinting)
        job.printer.SetDocumentName(PrintDocumentName(window.s));
    try {
        window.CommitOpenEditors();
        const GrowState &s = window.s;
        switch (printout) {
        case Printout::Inputs:
            window.GetAnimalDietInfo();
            PrintInputs(job, s, request.now != 0 ? request.now : rt::Now());
            break;
        case Printout::ResultGrid:
            if (!PrintResultGrid(job, s.ResultGrid, request.chooseGridPrint ? request.chooseGridPrint : ChooseInDialog))
                return;
            break;
        case Printout::Report: PrintReport(job, s); break;
        case Printout::Economics: PrintEconomics(job, s); break;
        case Printout::Environment: PrintEnvironment(job, s); break;
        case Printout::IndividualResults:
            // A missing database, no records or No to its question: nothing is sent, nothing ended.
            if (!PrintIndividualResults(job.printer, IndividualResultsPrintOf(s), request.now, [&job] { job.Busy(); }))
                return;
            break;
        case Printout::None: break;   // only the common ending: a blank page
        }
        // The common ending.
        job.SendText();
        if (!request.batchPrinting)
            job.printer.EndDoc();
    } catch (const rt::RuntimeError &e) {
        ReportPrintFailure(job, QString::fromStdString(e.description()));
    } catch (const std::bad_alloc &) {
        ReportPrintFailure(job, QString::fromStdString(rt::ErrorDescription(rt::ErrOutOfMemory)));
    }
}

void EndPrintDocument()
{
    try {
        Printer().EndDoc();
    } catch (const rt::RuntimeError &e) {
        Printer().KillDoc();
        Ui().Message(QString::fromStdString(e.description()), MsgButtons::OK, MsgIcon::None, ProgramTitle());
    }
}

} // namespace tarv
