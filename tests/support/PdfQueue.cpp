/*
 * Puts a printer that writes to a PDF file in the program's printer place while a PdfQueue lives,
 * and reads such files back by running pdftotext and pdfinfo and matching their output. ReadPdf
 * cuts that output into pages and words, which PdfPage::lines joins into lines of text. A tool
 * that fails gives empty text, and so no pages or an empty title.
 */
#include "PdfQueue.h"

#include "EventWait.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace tarv::test {

PdfQueue::PdfQueue(const QString &file, const QPageLayout &page)
    : printer([file, page] { return PrintQueue{QString(), file, page}; })
{
    // The printer in place before is kept for the destructor to put back, so queues that overlap
    // must end in the reverse order of their making.
    previous_ = SetPrinter(&printer);
}

PdfQueue::PdfQueue() : PdfQueue(QString(), QPageLayout()) {}

PdfQueue::~PdfQueue() { SetPrinter(previous_); }

QPageLayout QueuePage(QPageSize::PageSizeId paper, double margin)
{
    return QPageLayout(QPageSize(paper), QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

namespace {

QString Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(tarv::test::EventWaitMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString Unescaped(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // The ampersand comes last: replaced first, it would turn "&amp;lt;" into "&lt;" and then into
    // "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

QStringList PdfPage::lines() const
{
    QList<PdfWord> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord &a, const PdfWord &b) {
        return qAbs(a.top - b.top) > 1 ? a.top < b.top : a.left < b.left;
    });
    QStringList out;
    // Tops read by ReadPdf are not negative, so the first word opens a line and last() below has
    // one to add to.
    double top = -100;
    for (const PdfWord &word : sorted) {
        if (qAbs(word.top - top) > 1) {
            out.append(word.text);
            top = word.top;
        } else {
            out.last() += QLatin1Char(' ') + word.text;
        }
    }
    return out;
}

QList<PdfPage> ReadPdf(const QString &file)
{
    const QString html = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfPage> pages;
    for (const QString &piece : html.split(QStringLiteral("</page>"))) {
        const auto size = page.match(piece);
        // The piece after the last "</page>" has no page size and is passed over, as is the empty
        // output of a failed run.
        if (!size.hasMatch())
            continue;
        PdfPage p;
        p.width = size.captured(1).toDouble();
        p.height = size.captured(2).toDouble();
        for (auto it = word.globalMatch(piece); it.hasNext();) {
            const auto m = it.next();
            p.words.append({Unescaped(m.captured(5)), m.captured(1).toDouble(), m.captured(2).toDouble(),
                            m.captured(3).toDouble(), m.captured(4).toDouble()});
        }
        pages.append(p);
    }
    return pages;
}

QString PdfTitle(const QString &file)
{
    static const QRegularExpression title(QStringLiteral("(?:^|\n)Title:\\s*([^\n]*)"));
    return title.match(Run(QStringLiteral("pdfinfo"), {file})).captured(1).trimmed();
}

} // namespace tarv::test
