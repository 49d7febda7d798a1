#pragma once
// The desktop printer on a print queue that writes a PDF file (the page a queue would give: its paper and
// printable margins), or on no queue at all, installed for its lifetime: a print ground of the test's own,
// on which no print service is asked. The toolkit's own look-ups go to the print service that the tests'
// environment names, which is never there (tests/CMakeLists.txt).
// And the PDF files read back with poppler's tools: every page's size and its words with their boxes in
// points, and the document's title.

#include "Printer.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

namespace tarv::test {

class PdfQueue {
public:
    // page: the queue's default paper in portrait and its printable margins in points.
    PdfQueue(const QString &file, const QPageLayout &page);
    // No queue, as on a machine without a printer: each document goes to a PDF file that the user names
    // (in the file dialog of the desktop services), on the paper the toolkit chooses.
    PdfQueue();
    ~PdfQueue();
    PdfQueue(const PdfQueue &) = delete;
    PdfQueue &operator=(const PdfQueue &) = delete;

    QtPrinter printer;

private:
    PrinterDevice *previous_ = nullptr;
};

// A page of the given paper with the same printable margins all round, in points.
QPageLayout QueuePage(QPageSize::PageSizeId paper, double margin);

struct PdfWord {
    QString text;
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct PdfPage {
    double width = 0, height = 0;
    QList<PdfWord> words;
    // The words line by line (words whose tops lie within a point of each other), each line's words
    // joined by one blank, from the top.
    QStringList lines() const;
};

// The pages of a PDF file; none when it cannot be read.
QList<PdfPage> ReadPdf(const QString &file);
// The document's title.
QString PdfTitle(const QString &file);

} // namespace tarv::test
