#pragma once
// One click of the scenario window's "Pr&int": the print text that a printout builds line by line and
// the blocks it sends. A block is one write of a whole text; the printer adds one line break of its own
// after it, so a block ending with CR LF is followed by an empty line on paper.

#include "Printer.h"
#include "WaitCursor.h"

#include <QString>

#include <optional>

namespace tarv {

class PrintJob {
public:
    explicit PrintJob(PrinterDevice &printer) : printer(printer) {}

    PrinterDevice &printer;
    // The print text: every line added ends with CR LF.
    QString text;

    // Appends a line and its CR LF.
    void Line(const QString &line) { text += line + QStringLiteral("\r\n"); }
    // The font of every printout: Courier New 10, and the orientation when one is given.
    void Setup(std::optional<PageOrientation> orientation);
    // Sends a text as one block.
    void Send(const QString &block);
    // Sends the print text as one block and empties it.
    void SendText();
    // Sends a text as one block in bold, then goes back to normal weight.
    void SendHeading(const QString &heading);
    // The hourglass pointer for the rest of the click.
    void Busy() { busy_.emplace(); }
    // The normal pointer again.
    void Idle() { busy_.reset(); }

private:
    std::optional<WaitCursor> busy_;
};

// The printer font of the scenario window's printouts.
inline constexpr const char *PrintFontName = "Courier New";
inline constexpr double PrintFontSize = 10;

// A line of count characters c.
inline QString Rule(int count, QChar c = QLatin1Char('-')) { return QString(count, c); }

} // namespace tarv
