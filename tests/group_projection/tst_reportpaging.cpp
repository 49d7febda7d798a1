// The printout of the "Report" page on the papers printer setup offers: the whole report of a run with
// every report ticked, through the recording printer on the page a real printer measures, and as a real
// PDF file read back with pdftotext. No page is blank, every table's title is on the page of its first
// row, and a page that a table's rows go on to starts with the table's headings.
//
// TARV_PRINT_FOLDER keeps the PDF files (report-<paper>.pdf) in a folder of one's own, to be counted
// (pdfinfo) or looked at (pdftoppm).

#include "PdfQueue.h"
#include "RecordingPrinter.h"
#include "ReportScenario.h"

#include "group_projection/GrowthModel.h"
#include "scenario/ScenarioPrint.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace tarv;
using namespace tarv::test;

namespace {

struct Paper {
    const char *name;
    QPageLayout page;
};

// The papers, each with the printable margins a queue gives for it (points).
QList<Paper> Papers()
{
    auto page = [](const QPageSize &size, double margin) {
        return QPageLayout(size, QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
    };
    return {
        {"A4", page(QPageSize(QPageSize::A4), 18)},
        {"Letter", page(QPageSize(QPageSize::Letter), 36)},   // 0.5 in margins
        {"A5", page(QPageSize(QPageSize::A5), 18)},
        {"B5", page(QPageSize(QPageSize::B5), 24)},
        // A short custom page: fewer lines than the profit table.
        {"Short", page(QPageSize(QSizeF(210, 110), QPageSize::Millimeter, QStringLiteral("Short")), 36)},
    };
}

// A year's run of the library's model on three periods with every report: the growth report of all five
// end points, the adjusted feed efficiency report, the summary report with its sensitivity page and the
// profit table of the Select end point.
struct EveryReport : ReportScenario {
    RecordingGrowthModel library{ProcessGrowthModel()};

    EveryReport()
    {
        Box(Input::PeriodCount, QStringLiteral("3"));
        Period(1, 60, 50, 2.6, 0.18);
        Period(2, 120, 50, 2.8, 0.19);
        Period(3, 185, 48, 2.9, 0.20);
        for (int k = 3; k <= 5; ++k)
            Tick(QStringLiteral("Check6(%1)").arg(k));
        for (int k = 0; k <= 4; ++k)
            Tick(QStringLiteral("Check7(%1)").arg(k));
        Tick(QStringLiteral("Check14(0)"));
        Tick(QStringLiteral("Check14(1)"));
        controller.SelectOption(QStringLiteral("Option4"), 0);
        ui.answers << MsgResult::Yes << MsgResult::Yes << MsgResult::Yes;   // end points the run may not reach
        Calculate(&library);
    }

    void Print()
    {
        state.SSTab1 = 0;
        state.SSTab2 = 2;
        PrintRequest request;
        request.now = ReportTime;
        PrintScenarioWindow(controller, request);
    }
};

// A line as the tests compare it: every run of blanks one blank, none at either end (a PDF gives its text
// back from the glyphs' places).
QString Plain(const QString &line) { return line.simplified(); }

// A table of the report text as its writers lay it out, by line numbers: the lines from `title` up to
// `rows` stay on the page of the first row; a page that the rows from `repeatFrom` on go on to starts
// with the heading lines.
struct Table {
    qsizetype title = 0, rows = 0, end = 0, repeatFrom = 0;
    QStringList headings;
};

qsizetype Find(const QStringList &lines, qsizetype from, const std::function<bool(const QString &)> &is)
{
    for (qsizetype i = from; i < lines.size(); ++i)
        if (is(lines[i]))
            return i;
    return -1;
}

QStringList HeadingsOf(const QStringList &lines, qsizetype from, qsizetype to)
{
    QStringList headings;
    for (qsizetype i = from; i < to; ++i)
        if (!Plain(lines[i]).isEmpty())
            headings << Plain(lines[i]);
    return headings;
}

// The tables of the growth, feed efficiency and summary reports, found by their captions.
std::vector<Table> TablesOf(const QStringList &lines)
{
    const QString rule88(88, QLatin1Char('=')), rule91(91, QLatin1Char('='));
    const QStringList sections = {"Select", "Low Choice", "Yield grade", "Background lot", "Sale SBW"};
    std::vector<Table> tables;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString &line = lines[i];
        if (sections.contains(line) && lines[i + 1] == rule88) {
            const qsizetype total = Find(lines, i, [](const QString &l) { return l.startsWith(QLatin1String("Total ")); });
            const qsizetype title = lines[i - 1].contains(QLatin1String("GROWTH REPORT")) ? i - 1 : i;
            tables.push_back({title, i + 7, total + 1, i + 7, HeadingsOf(lines, i, i + 7)});
        } else if (line.contains(QLatin1String("PROFIT ANALYSIS"))) {
            tables.push_back({i, i + 5, i + 25, i + 5, HeadingsOf(lines, i, i + 5)});
        } else if (line.contains(QLatin1String("ADJUSTED FEED EFFICIENCY REPORT")) && lines[i + 2] == rule91) {
            const qsizetype predicted = Find(lines, i, [](const QString &l) { return l.startsWith(QLatin1String("Predicted")); });
            tables.push_back({i, i + 8, predicted + 1, i + 8, HeadingsOf(lines, i + 2, i + 8)});
        } else if (line.contains(QLatin1String("SUMMARY REPORT")) || line.contains(QLatin1String("SENSITIVITY"))) {
            const QStringList headings = HeadingsOf(lines, i + 2, i + 5);
            const qsizetype basicEnd = Find(lines, i + 7, [](const QString &l) { return l.isEmpty(); });
            tables.push_back({i, i + 7, basicEnd, i + 5, headings});
            const qsizetype cost = Find(lines, i, [](const QString &l) { return l.contains(QLatin1String("COST ANALYSIS")); });
            const qsizetype end = Find(lines, cost, [&rule88](const QString &l) { return l == rule88; });
            tables.push_back({cost, cost + 2, end + 1, cost, headings});
        }
    }
    return tables;
}

// Where each line of the report text was printed: its page, and on each page the lines printed above
// the first line of the text there (headings repeated from an earlier page).
struct Placement {
    std::vector<int> page;          // of each line of the text; -1: a line without text
    QList<QStringList> repeated;    // of each page
    QStringList faults;
};

// Lines as one text without blanks: the same however a line too wide for the page was wrapped.
QString Squeezed(const QStringList &lines) { return lines.join(QString()).remove(QLatin1Char(' ')); }

// The lines at the top of a page that are one of the tables' headings when the text's next line is not
// their first: how many.
qsizetype RepeatedHeadings(const QStringList &page, const QString &due, const std::vector<Table> &tables)
{
    for (const Table &t : tables) {
        if (t.headings.isEmpty() || t.headings.first() == due)
            continue;
        for (qsizetype k = 1; k <= page.size(); ++k)
            if (Squeezed(page.mid(0, k)) == Squeezed(t.headings))
                return k;
    }
    return 0;
}

// Follows the report's lines through the printed pages (their lines made plain, empty ones left out). A
// line wider than the page may be printed as two lines.
Placement Place(const QStringList &report, const QList<QStringList> &pages, const std::vector<Table> &tables)
{
    Placement p;
    p.page.assign(size_t(report.size()), -1);
    qsizetype next = 0;
    auto skipEmpty = [&] {
        while (next < report.size() && Plain(QString(report[next]).remove(QLatin1Char('\f'))).isEmpty())
            ++next;
    };
    skipEmpty();
    for (qsizetype n = 0; n < pages.size(); ++n) {
        const QStringList &page = pages[n];
        const qsizetype repeated = RepeatedHeadings(page, next < report.size() ? Plain(report[next]) : QString(), tables);
        p.repeated.append(page.mid(0, repeated));
        bool textSeen = false;
        for (qsizetype k = repeated; k < page.size(); ++k) {
            const QString wanted = next < report.size() ? Plain(report[next]) : QString();
            const bool wrapped = k + 1 < page.size() && wanted.startsWith(page[k]) &&
                                 (wanted == page[k] + QLatin1Char(' ') + page[k + 1] || wanted == page[k] + page[k + 1]);
            if (page[k] == wanted || wrapped) {
                p.page[size_t(next)] = int(n);
                ++next;
                skipEmpty();
                textSeen = true;
                k += wrapped ? 1 : 0;
            } else if (!textSeen) {
                p.repeated.last() << page[k];
            } else {
                p.faults << QStringLiteral("page %1: \"%2\" where \"%3\" was due").arg(n + 1).arg(page[k], wanted);
                return p;
            }
        }
        if (page.isEmpty())
            p.faults << QStringLiteral("page %1 is blank").arg(n + 1);
    }
    if (next < report.size())
        p.faults << QStringLiteral("not printed: \"%1\"").arg(report[next]);
    return p;
}

// What is wrong with the printed pages of the report (nothing: empty).
QStringList Faults(const QStringList &report, const QList<QStringList> &pages)
{
    const std::vector<Table> tables = TablesOf(report);
    Placement p = Place(report, pages, tables);
    if (tables.size() < 10)
        p.faults << QStringLiteral("%1 tables found in the report").arg(tables.size());
    auto pageOf = [&p](qsizetype line) { return p.page[size_t(line)]; };
    for (const Table &t : tables) {
        for (qsizetype i = t.title; i < t.rows; ++i)
            if (pageOf(i) >= 0 && pageOf(i) != pageOf(t.rows))
                p.faults << QStringLiteral("\"%1\" is on page %2, the first row of its table on page %3")
                                .arg(Plain(report[i]))
                                .arg(pageOf(i) + 1)
                                .arg(pageOf(t.rows) + 1);
        // Where the rows go on to another page, that page starts with the headings.
        int last = pageOf(t.title);
        for (qsizetype i = t.title; i < t.end; ++i) {
            if (pageOf(i) < 0 || pageOf(i) == last)
                continue;
            last = pageOf(i);
            if (i >= t.repeatFrom && Squeezed(p.repeated[last]) != Squeezed(t.headings))
                p.faults << QStringLiteral("page %1 goes on with \"%2\" under \"%3\"")
                                .arg(last + 1)
                                .arg(Plain(report[i]), p.repeated[last].join(QLatin1Char('|')));
        }
    }
    // Lines above a page's first line of text are the headings of a table that goes on there.
    for (qsizetype n = 0; n < p.repeated.size(); ++n)
        if (!p.repeated[n].isEmpty() && std::none_of(tables.begin(), tables.end(), [&](const Table &t) {
                return Squeezed(t.headings) == Squeezed(p.repeated[n]);
            }))
            p.faults << QStringLiteral("page %1 starts with \"%2\"").arg(n + 1).arg(p.repeated[n].join(QLatin1Char('|')));
    return p.faults;
}

// The page size the desktop printer measures for the report's font on a paper.
struct Measured {
    int linesPerPage = 0, charactersPerLine = 0;
};

Measured Measure(const QPageLayout &page)
{
    PdfQueue queue(QString(), page);
    queue.printer.SetOrientation(PageOrientation::Portrait);
    queue.printer.SetFont(QStringLiteral("Courier New"), 10);
    return {queue.printer.LinesPerPage(), queue.printer.CharactersPerLine()};
}

} // namespace

// The papers as test rows.
void PaperRows()
{
    QTest::addColumn<QPageLayout>("page");
    for (const Paper &paper : Papers())
        QTest::newRow(paper.name) << paper.page;
}

QString Joined(const QStringList &lines) { return lines.join(QLatin1Char('\n')); }

class ReportPagingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { report_ = std::make_unique<EveryReport>(); }
    void cleanupTestCase() { report_.reset(); }

    void everyPaperThroughTheRecordingPrinter_data() { PaperRows(); }
    void everyPaperThroughTheRecordingPrinter()
    {
        QFETCH(QPageLayout, page);
        EveryReport &g = *report_;
        const Measured size = Measure(page);
        QVERIFY(size.linesPerPage > 10);
        RecordingPrinter printer;
        printer.linesPerPage = size.linesPerPage;
        printer.charactersPerLine = size.charactersPerLine;
        g.Print();
        QCOMPARE(printer.documents.size(), 1);
        QList<QStringList> pages;
        for (const QList<PrintedLine> &printed : printer.documents[0].pages) {
            QStringList lines;
            int taken = 0, lastText = 0;   // printed lines on the page, up to its last line of text
            for (const PrintedLine &line : printed) {
                taken += printer.LinesTakenBy(line.text);
                if (!Plain(line.text).isEmpty()) {
                    lines << Plain(line.text);
                    lastText = taken;
                }
            }
            QVERIFY2(lastText <= size.linesPerPage, qPrintable(QStringLiteral("page %1: %2 lines").arg(pages.size() + 1).arg(lastText)));
            pages << lines;
        }
        const QStringList faults = Faults(g.ReportLines(), pages);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 lines of %2: ").arg(size.linesPerPage).arg(size.charactersPerLine) +
                                              Joined(faults)));
    }

    void everyPaperAsPdf_data() { PaperRows(); }
    void everyPaperAsPdf()
    {
        QFETCH(QPageLayout, page);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext is missing: scripts/install-deps installs poppler-utils");
        EveryReport &g = *report_;
        QTemporaryDir temporary;
        const QString folder = qEnvironmentVariableIsEmpty("TARV_PRINT_FOLDER") ? temporary.path()
                                                                                 : qEnvironmentVariable("TARV_PRINT_FOLDER");
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/report-%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag()));
        QFile::remove(file);
        const qsizetype asked = g.ui.messages().size();
        {
            PdfQueue queue(file, page);
            g.Print();
        }
        QVERIFY2(g.ui.messages().size() == asked, qPrintable(Joined(g.ui.messages())));
        QList<QStringList> pages;
        for (const PdfPage &printed : ReadPdf(file))
            pages << printed.lines();
        QVERIFY2(!pages.isEmpty(), qPrintable(file));
        const QStringList faults = Faults(g.ReportLines(), pages);
        QVERIFY2(faults.isEmpty(), qPrintable(Joined(faults)));
    }

private:
    std::unique_ptr<EveryReport> report_;
};

QTEST_MAIN(ReportPagingTest)
#include "tst_reportpaging.moc"
