#pragma once
// The printer as the windows use it: a font, an orientation, lines of text flowing down the page,
// new pages and the end of a document. One replaceable instance, like the desktop services, so
// that tests record what would be printed.
//
// Text is written at the current position; a line break ("\n", "\r\n") in the text moves to the
// start of the next line, and a line that would pass the bottom of the page starts a new page.
// Failures (no printer, a print service out of reach, a printer that cannot start the document, a
// queue that refuses the job)
// raise rt::RuntimeError 482 "Printer error" with a description in the program's own words.
// Before the printer's queues are looked up (the page measured, a document started or printer setup
// shown), the print service is asked whether it answers, for at most 5 s: a service that refuses the
// connection or never answers stops the printing there with "The print service cannot be reached. Nothing
// was printed.", whether a queue was chosen in setup or not, and setup with "The print service cannot be
// reached."

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPrintDialog;
class QPrinter;
class QWidget;

namespace tarv {

enum class PageOrientation { Portrait = 1, Landscape = 2 };

class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;

    // Printer setup dialog: chooses the printer (or a PDF file), the paper and the orientation for the
    // documents that follow. False when cancelled; nothing changes then. The desktop printer asks the print
    // service first, as printing does: without an answer within 5 s it says "The print service cannot be
    // reached." in a message, shows no dialog and gives false.
    virtual bool ChoosePrinter() = 0;

    // Applies to the document being started (before its first text) and to the pages that follow.
    virtual void SetOrientation(PageOrientation orientation) = 0;
    virtual PageOrientation Orientation() const = 0;

    // The font of the text that follows. Point sizes may be fractional.
    virtual void SetFont(const QString &name, double pointSize, bool bold = false) = 0;

    // The name of the next document (the print job's title, a PDF file's title). Ignored while a
    // document is open.
    virtual void SetDocumentName(const QString &name) = 0;

    // Writes text at the current position (a document starts with the first text).
    virtual void Write(const QString &text) = 0;
    // Writes text and a line break.
    void WriteLine(const QString &text = {}) { Write(text + QLatin1Char('\n')); }

    // Ends the current page; the next text starts on a new one.
    virtual void NewPage() = 0;
    // Lines of the current font that the printable height of a page holds in the current orientation,
    // also before the document starts; 0 when not known (a page without an end).
    virtual int LinesPerPage() const = 0;
    // Characters of the current (fixed-pitch) font that the printable width of a page holds in the
    // current orientation, also before the document starts; 0 when not known (a line without an end).
    virtual int CharactersPerLine() const = 0;
    // The printed lines that each text line (without line breaks) takes in the current font across the
    // printable width in the current orientation, also before the document starts: a line too wide for
    // the page goes on at the start of the next printed line. 1 for each when the width is not known.
    virtual std::vector<int> LinesTaken(const QStringList &lines) const = 0;
    // Ends the document and sends it to the printer (or file). Without any text it does nothing.
    virtual void EndDoc() = 0;
    // Abandons the document being written.
    virtual void KillDoc() = 0;
};

// The queue that documents go to while printer setup has chosen none, and the page it gives: its paper
// in portrait with the printable area as margins (points).
struct PrintQueue {
    QString name;       // empty: no queue, documents go to a PDF file
    QString file;       // that PDF file; empty: the user names one for each document
    QPageLayout page;   // invalid: the paper Qt chooses for a PDF file
};

// The desktop's printer through Qt. Printer setup edits a copy of the settings, which replace the
// printer's own only on OK. A document gets the paper chosen in setup, else its queue's default paper;
// text that would pass the right edge of the printable area is drawn slightly narrower when that
// makes it fit, else goes on at the start of the next line.
class QtPrinter final : public PrinterDevice {
public:
    // defaultQueue: the queue while setup has chosen none; empty: the desktop's default queue.
    explicit QtPrinter(std::function<PrintQueue()> defaultQueue = {});
    ~QtPrinter() override;
    QtPrinter(const QtPrinter &) = delete;
    QtPrinter &operator=(const QtPrinter &) = delete;

    bool ChoosePrinter() override;
    void SetOrientation(PageOrientation orientation) override;
    PageOrientation Orientation() const override;
    void SetFont(const QString &name, double pointSize, bool bold = false) override;
    void SetDocumentName(const QString &name) override;
    void Write(const QString &text) override;
    void NewPage() override;
    int LinesPerPage() const override;
    int CharactersPerLine() const override;
    std::vector<int> LinesTaken(const QStringList &lines) const override;
    void EndDoc() override;
    void KillDoc() override;

    // What setup has chosen: the printer (empty: none, or a PDF file), the PDF file, and the page of the
    // next document in the current orientation.
    QString ChosenPrinterName() const;
    QString ChosenFileName() const;
    QPageLayout NextPage() const;

private:
    struct State;
    std::unique_ptr<State> d_;
};

// The printer setup dialog over a printer's settings, owned by the caller. Setup chooses the printer
// (or a PDF file) and the page without printing, so its confirm button reads "OK".
QPrintDialog *NewPrinterSetupDialog(QPrinter *printer, QWidget *parent = nullptr);

// Error number of printer failures.
inline constexpr int ErrPrinter = 482;

// The printer in use: the desktop printer unless a test installed its own.
PrinterDevice &Printer();
// Installs a printer (nullptr restores the desktop printer); returns the previous one.
PrinterDevice *SetPrinter(PrinterDevice *printer);

} // namespace tarv
