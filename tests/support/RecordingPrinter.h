#pragma once
// A recording double of the printer: keeps the printed lines page by page with their fonts, the
// orientation and every ended document. It installs itself for its lifetime.

#include "Printer.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <optional>

namespace tarv::test {

struct PrintedLine {
    QString text;
    QString fontName;
    double fontSize = 0;
    bool bold = false;
};

struct PrintedDocument {
    PageOrientation orientation = PageOrientation::Portrait;
    QString name;                       // the job's title
    QList<QList<PrintedLine>> pages;   // each page's lines; a line ends at a line break
    QStringList lines() const;          // every line's text, pages joined
};

class RecordingPrinter final : public PrinterDevice {
public:
    RecordingPrinter() { previous_ = SetPrinter(this); }
    ~RecordingPrinter() override { SetPrinter(previous_); }
    RecordingPrinter(const RecordingPrinter &) = delete;
    RecordingPrinter &operator=(const RecordingPrinter &) = delete;

    QList<PrintedDocument> documents;   // ended documents
    PrintedDocument open;               // the document being written
    bool documentOpen = false;
    int killed = 0;
    QQueue<bool> setupAnswers;          // answers of ChoosePrinter (false when empty)
    // The orientation that printer setup chooses on OK; none: setup leaves it.
    std::optional<PageOrientation> setupOrientation;
    // When not empty, the next Write or EndDoc raises a printer error with this description, once
    // writesBeforeFailure more writes have gone through.
    QString failWith;
    int writesBeforeFailure = 0;
    // When not empty, the queue refuses the next document at its end: EndDoc raises a printer error with
    // this description and the document is gone, as a refusing queue leaves it.
    QString refuseWith;
    // Lines a page holds (0: no end), also before a document starts; the recorder starts no page by
    // itself.
    int linesPerPage = 0;
    // Characters a line holds (0: no end); the recorder cuts no line by itself, but counts a line with
    // more characters (blanks at its end left out) as the printed lines it would take, cut every
    // charactersPerLine characters.
    int charactersPerLine = 0;

    bool ChoosePrinter() override;
    void SetOrientation(PageOrientation orientation) override;
    PageOrientation Orientation() const override { return orientation_; }
    void SetFont(const QString &name, double pointSize, bool bold = false) override;
    void Write(const QString &text) override;
    void NewPage() override;
    void SetDocumentName(const QString &name) override;
    int LinesPerPage() const override { return linesPerPage; }
    int CharactersPerLine() const override { return charactersPerLine; }
    std::vector<int> LinesTaken(const QStringList &lines) const override;
    // The printed lines of one line.
    int LinesTakenBy(const QString &line) const;
    void EndDoc() override;
    void KillDoc() override;

private:
    void begin();
    void failIfAsked();

    PrinterDevice *previous_ = nullptr;
    PageOrientation orientation_ = PageOrientation::Portrait;
    QString fontName_ = QStringLiteral("Courier New");
    double fontSize_ = 10;
    bool bold_ = false;
    bool lineOpen_ = false;
    QString name_;
};

} // namespace tarv::test
