/*
 * Text collects in one open document, which starts by itself at the first write or page break.
 * EndDoc moves it to the ended documents; KillDoc or a refusal drops it. Font and orientation
 * carry over from one document to the next, while the name is cleared with each.
 */
#include "RecordingPrinter.h"

#include "RuntimeError.h"

namespace tarv::test {

QStringList PrintedDocument::lines() const
{
    QStringList out;
    for (const auto &page : pages)
        for (const PrintedLine &line : page)
            out.append(line.text);
    return out;
}

bool RecordingPrinter::ChoosePrinter()
{
    const bool ok = setupAnswers.isEmpty() ? false : setupAnswers.dequeue();
    // Only the setting for later documents changes here; one already open keeps its orientation.
    if (ok && setupOrientation)
        orientation_ = *setupOrientation;
    return ok;
}

void RecordingPrinter::SetDocumentName(const QString &name)
{
    // A name given while a document is open is dropped, not kept for the next one.
    if (!documentOpen)
        name_ = name;
}

void RecordingPrinter::SetOrientation(PageOrientation orientation)
{
    orientation_ = orientation;
    // The open document follows only while its current page has no lines; otherwise the change
    // waits for the next document.
    if (documentOpen && open.pages.constLast().isEmpty())
        open.orientation = orientation;
}

void RecordingPrinter::SetFont(const QString &name, double pointSize, bool bold)
{
    fontName_ = name;
    fontSize_ = pointSize;
    bold_ = bold;
}

void RecordingPrinter::failIfAsked()
{
    // With writesBeforeFailure at 2, two calls pass and the third raises. An EndDoc uses up a pass
    // like a Write does.
    if (!failWith.isEmpty() && writesBeforeFailure > 0) {
        --writesBeforeFailure;
        return;
    }
    if (!failWith.isEmpty()) {
        const QString description = failWith;
        // Cleared before raising, so the error comes once and a retry goes through.
        failWith.clear();
        rt::Raise(ErrPrinter, description.toStdString(), "Printer");
    }
}

void RecordingPrinter::begin()
{
    if (documentOpen)
        return;
    open = PrintedDocument{};
    open.orientation = orientation_;
    open.name = name_;
    open.pages.append(QList<PrintedLine>());
    documentOpen = true;
    lineOpen_ = false;
}

void RecordingPrinter::Write(const QString &text)
{
    // Checked before begin, so a failed write neither opens a document nor records any text.
    failIfAsked();
    begin();
    QString plain = text;
    // Pairs are replaced first, or each would count as two line breaks.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList pieces = plain.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        auto &page = open.pages.last();
        // Each piece after the first stands for a break, which closes the open line or, with none
        // open, adds an empty one. "a\n\nb" gives "a", an empty line and "b", with "b" left open
        // for the next write.
        if (i > 0) {
            if (!lineOpen_)
                page.append({QString(), fontName_, fontSize_, bold_});
            lineOpen_ = false;
        }
        if (!pieces[i].isEmpty()) {
            if (lineOpen_) {
                // Continued text keeps the font the line started with.
                page.last().text += pieces[i];
            } else {
                page.append({pieces[i], fontName_, fontSize_, bold_});
                lineOpen_ = true;
            }
        }
    }
}

void RecordingPrinter::NewPage()
{
    // Without an open document this leaves an empty first page and goes on with the second.
    begin();
    open.pages.append(QList<PrintedLine>());
    lineOpen_ = false;
}

int RecordingPrinter::LinesTakenBy(const QString &line) const
{
    qsizetype visible = line.size();
    while (visible > 0 && line[visible - 1] == QLatin1Char(' '))
        --visible;
    if (charactersPerLine <= 0 || visible == 0)
        return 1;
    // Rounds up: 25 characters at 10 a line take (25 + 9) / 10 = 3 lines.
    return int((visible + charactersPerLine - 1) / charactersPerLine);
}

std::vector<int> RecordingPrinter::LinesTaken(const QStringList &lines) const
{
    std::vector<int> taken;
    taken.reserve(size_t(lines.size()));
    for (const QString &line : lines)
        taken.push_back(LinesTakenBy(line));
    return taken;
}

void RecordingPrinter::EndDoc()
{
    // An error raised here leaves the document open, so EndDoc can be called again, unlike after a
    // refusal below.
    failIfAsked();
    if (!documentOpen)
        return;
    if (!refuseWith.isEmpty()) {
        const QString description = refuseWith;
        refuseWith.clear();
        open = PrintedDocument{};
        documentOpen = false;
        name_.clear();
        rt::Raise(ErrPrinter, description.toStdString(), "Printer");
    }
    documents.append(open);
    open = PrintedDocument{};
    documentOpen = false;
    name_.clear();
}

void RecordingPrinter::KillDoc()
{
    if (!documentOpen)
        return;
    ++killed;
    open = PrintedDocument{};
    documentOpen = false;
    name_.clear();
}

} // namespace tarv::test
