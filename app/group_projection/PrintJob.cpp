/*
 * Carries a printout's text to the printer device: Setup prepares the page, and both SendText and
 * SendHeading write through Send.
 */
#include "PrintJob.h"

namespace tarv {

void PrintJob::Setup(std::optional<PageOrientation> orientation)
{
    if (orientation)
        printer.SetOrientation(*orientation);
    printer.SetFont(QString::fromLatin1(PrintFontName), PrintFontSize);
}

void PrintJob::Send(const QString &block) { printer.WriteLine(block); }

void PrintJob::SendText()
{
    // The text is emptied before the write, so a write that fails does not leave it to be sent
    // again.
    const QString block = text;
    text.clear();
    Send(block);
}

void PrintJob::SendHeading(const QString &heading)
{
    printer.SetFont(QString::fromLatin1(PrintFontName), PrintFontSize, true);
    Send(heading);
    printer.SetFont(QString::fromLatin1(PrintFontName), PrintFontSize, false);
}

} // namespace tarv
