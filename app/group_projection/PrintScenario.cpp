#include "PrintScenario.h"

#include "PrintJob.h"


#include "RuntimeError.h"
#include "UiServices.h"
#include "VbDate.h"

#include <exception>
#include <new>

namespace tarv {

namespace {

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

} // namespace

void PrintScenarioPrintout(Printout printout, const PrintSources &sources, const PrintRequest &request)
{
    PrintJob job(Printer());
    if (!request.batchPrinting)
        job.printer.SetDocumentName(sources.documentName);
    try {
        if (sources.commitEdits)
            sources.commitEdits();
        switch (printout) {
        case Printout::Inputs:
            PrintInputs(job, sources.scenario(true), request.now != 0 ? request.now : rt::Now());
            break;
        case Printout::ResultGrid:
            if (!PrintResultGrid(job, sources.resultGrid(),
                                 request.chooseGridPrint ? request.chooseGridPrint : sources.chooseGridPrint))
                return;
            break;
        case Printout::Report:
            PrintReport(job, sources.reportText(), sources.reportTables ? sources.reportTables() : ReportTables{});
            break;
        case Printout::Economics: PrintEconomics(job, sources.scenario(false)); break;
        case Printout::Environment: PrintEnvironment(job, sources.scenario(false)); break;
        case Printout::IndividualResults:
            // A missing database, no records or No to its question: nothing is sent, nothing ended.
            if (!PrintIndividualResults(job.printer, sources.individualResults(), request.now, [&job] { job.Busy(); }))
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
