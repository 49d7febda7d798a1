// The scenario window's buttons of printing and copying, and real PDF files of the inputs and of the
// result grid, read back with pdftotext. With TARV_PRINT_PICTURE set to a file name, page 1 of the grid's
// PDF is rendered there (PNG) to be looked at.

#include "EventWait.h"
#include "PdfQueue.h"
#include "ScriptedUi.h"

#include "scenario/frmGrow.h"
#include "common/ShellState.h"
#include "individual_db/ResultsPrintout.h"
#include "windows/frmPrintGrowth.h"

#include "Database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace tarv;
using namespace tarv::test;

namespace {

const ModelSettingsArray Settings = {1.12, 1, 1.12, 1, 0.96, 1, 1, 0.92, 1.08, 1, 478, 0.75, 0.2, 0.96, 0.891, 0.4536, 2.54, 1.609344, 0.05};

// A new window with a steer of 300 kg on two periods of the given days.
void Prepare(frmGrow &w, int days1, int days2)
{
    Shell().PendingFileName.clear();
    Shell().CommandLine.clear();
    w.Form_Load();
    GrowController &c = w.controller;
    w.state.ModelSettings = Settings;
    c.SetInputText(0, QStringLiteral("Mar/01/2024"));
    c.SetInputText(1, QStringLiteral("300"));
    c.SetInputText(2, QStringLiteral("550"));
    c.SetInputText(38, QStringLiteral("10"));
    c.SetInputText(5, QStringLiteral("2"));
    const QString rows[2][8] = {{QString::number(days1), "50", "5", "1.1", "2", "100", "2.6", "0.18"},
                                {QString::number(days2), "48", "5", "1.1", "2", "100", "2.9", "0.20"}};
    for (int r = 0; r < 2; ++r)
        for (int col = 1; col <= 8; ++col)
            c.SetGridCell(w.state.FG1, r + 1, col, rows[r][col - 1]);
    c.SetCheck(QStringLiteral("Check28"), 0);
    for (int k = 0; k < 5; ++k)
        c.SetCheck(QStringLiteral("Check7(%1)").arg(k), 0);
    w.Refresh();
}

void Click(frmGrow &w, const char *name)
{
    auto *button = qobject_cast<QAbstractButton *>(w.Widget(QString::fromLatin1(name)));
    QVERIFY2(button && button->isEnabled(), name);
    button->click();
}

void ShowTab(frmGrow &w, int tab1, int tab2)
{
    w.state.SSTab1 = tab1;
    w.state.SSTab2 = tab2;
    w.Refresh();
}

// The output of pdftotext with the given options for a PDF file.
QString PdfToText(const QString &pdf, const QString &option)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {option, pdf, QStringLiteral("-")});
    if (!process.waitForFinished(tarv::test::EventWaitMs) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF file line by line, every run of blanks made one (the text is read back from glyph
// positions); pages are separated by form feeds.
QString PdfText(const QString &pdf)
{
    QStringList lines = PdfToText(pdf, QStringLiteral("-layout")).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const bool pageEnd = line.contains(QLatin1Char('\f'));
        line = line.remove(QLatin1Char('\f')).simplified();
        if (pageEnd)
            line.prepend(QLatin1Char('\f'));
    }
    return lines.join(QLatin1Char('\n'));
}

struct Word {
    QString text;
    double left = 0, top = 0, right = 0;
};

// The words of page 1 with their boxes, in points.
QList<Word> FirstPageWords(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                                QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(tarv::test::EventWaitMs) || process.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    QList<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.append({m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    return words;
}

// The page's width in points.
double FirstPageWidth(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    if (!process.waitForFinished(tarv::test::EventWaitMs))
        return 0;
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"));
    const auto m = size.match(QString::fromUtf8(process.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

// The first word of any page outside the page's printable area (margin points from each edge); empty
// when there is none.
QString OutsidePrintableArea(const QList<PdfPage> &pages, double margin)
{
    for (qsizetype p = 0; p < pages.size(); ++p)
        for (const PdfWord &word : pages[p].words)
            if (word.left < margin - 0.5 || word.right > pages[p].width - margin + 0.5 || word.top < margin - 0.5 ||
                word.bottom > pages[p].height - margin + 0.5)
                return QStringLiteral("page %1: \"%2\" %3-%4 of %5").arg(p + 1).arg(word.text).arg(word.left).arg(word.right).arg(pages[p].width);
    return QString();
}

// Printer setup, answered with OK once a PDF file and the orientation are chosen in it.
bool SetupWith(QtPrinter &printer, const QString &file, QPageLayout::Orientation orientation)
{
    QTimer::singleShot(0, [file, orientation] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QPrintDialog *>(top); dialog && dialog->isVisible()) {
                if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
                    name->setText(file);
                dialog->printer()->setOutputFileName(file);
                dialog->printer()->setPageOrientation(orientation);
                const char *name = orientation == QPageLayout::Landscape ? "landscape" : "portrait";
                for (auto *button : dialog->findChildren<QRadioButton *>(QString::fromLatin1(name)))
                    button->setChecked(true);
                dialog->accept();
            }
    });
    return printer.ChoosePrinter();
}

} // namespace

class PrintPdfTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext is missing: scripts/install-deps installs poppler-utils");
    }

    void copyAndViewButtonsActOnTheWindow()
    {
        ScriptedUi ui;
        frmGrow w;
        Prepare(w, 5, 10);
        for (const char *name : {"Print", "Copy(0)", "Copy(1)", "View"})
            QVERIFY2(w.HasAction(QString::fromLatin1(name)), name);
        ShowTab(w, 0, 1);
        Click(w, "Copy(0)");
        QVERIFY(ui.clipboard.startsWith(QStringLiteral("DOF; Date; ME, Mcal/kg; ")));
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("Information copied in the Clipboard")});
        ShowTab(w, 0, 2);
        w.state.Control(QStringLiteral("ResultReport")).text = QStringLiteral("GROWTH REPORT\n");
        w.Refresh();
        Click(w, "Copy(1)");
        QCOMPARE(ui.clipboard, QStringLiteral("GROWTH REPORT\n"));
        Click(w, "View");
        QCOMPARE(ui.opened.size(), 1);
        // The settings tab prints a blank page.
        ShowTab(w, 4, 0);
        {
            QTemporaryDir folder;
            const QString blank = folder.filePath(QStringLiteral("blank.pdf"));
            PdfQueue queue(blank, QueuePage(QPageSize::A4, 18));
            Click(w, "Print");
            const QList<PdfPage> pages = ReadPdf(blank);
            QCOMPARE(pages.size(), 1);
            QVERIFY(pages[0].words.isEmpty());
            QCOMPARE(PdfTitle(blank), QStringLiteral("Growing/Finishing Cattle - Settings"));
        }
        QCOMPARE(ui.prompts.size(), 3);
    }

    void inputsAndResultGridAsPdf()
    {
        ScriptedUi ui;
        PdfQueue noPrinter;
        QTemporaryDir folder;
        if (!qEnvironmentVariableIsEmpty("TARV_PRINT_KEEP"))
            folder.setAutoRemove(false);
        frmGrow w;
        Prepare(w, 19, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));

        // Inputs.
        ShowTab(w, 0, 0);
        const QString inputs = folder.filePath(QStringLiteral("inputs.pdf"));
        ui.files.enqueue(inputs);
        Click(w, "Print");
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('|'))));
        const QString inputsText = PdfText(inputs);
        QVERIFY2(inputsText.contains(QStringLiteral("GROWING/FINISHING ANIMALS")), qPrintable(inputsText));
        for (const char *line : {"***** BASIC INPUTS *****", "Initial Date : Mar/01/2024",
                                 "***** DIET *****", "1 19 50 0.18 2.60 1.69 1.08 100.00", "***** ANIMAL *****",
                                 "Period BCS Activity Hide Code Comp Growth"})
            QVERIFY2(inputsText.split(QLatin1Char('\n')).contains(QString::fromLatin1(line)), line);

        // The result grid of a 120-day run through the growth library, with the default choice.
        Click(w, "Calculate");
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != &w && top->isVisible() && top->inherits("tarv::frmInfo"))
                top->close();
        QCOMPARE(w.state.ResultGrid.rows, 122);
        ShowTab(w, 0, 1);
        const QString grid = folder.filePath(QStringLiteral("grid.pdf"));
        ui.files.enqueue(grid);
        bool dialogShown = false;
        QTimer::singleShot(0, this, [&dialogShown] {
            frmPrintGrowth &dialog = frmPrintGrowth::Instance();
            dialogShown = dialog.isVisible();
            dialog.Command3->click();   // "&Ok"
        });
        Click(w, "Print");
        QVERIFY(dialogShown);
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('|'))));
        const QStringList pages = PdfText(grid).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // Every page under the heading: 50 rows a page, fewer when the page holds fewer lines.
        QCOMPARE(pages.size(), 3);
        const QString heading = QStringLiteral("DOF Date ME, Mc SBW, kg DMI, k SWG, k CW, kg");
        int rows = 0;
        for (int p = 0; p < 3; ++p) {
            const QStringList lines = pages[p].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(lines.value(0), heading);
            QCOMPARE(lines.value(1), QString(61, QLatin1Char('-')));
            rows += int(lines.size()) - 2 - (p == 2 ? 1 : 0);
            QVERIFY(lines.size() <= 52);
        }
        QCOMPARE(rows, 121);
        QVERIFY(pages[2].contains(QStringLiteral("120 Jun/29/24 2.90")));

        // Page 1 as placed: every day's date and weight start where their headings start, and the
        // heading's last word ends inside the page.
        const QList<Word> words = FirstPageWords(grid);
        auto at = [&words](const QString &text, int nth = 0) {
            for (const Word &w : words)
                if (w.text == text && nth-- == 0)
                    return w;
            return Word{};
        };
        const Word date = at(QStringLiteral("Date")), sbw = at(QStringLiteral("SBW,"));
        QVERIFY(date.right > 0 && sbw.right > 0);
        int dated = 0;
        for (const Word &w : words) {
            if (w.text.startsWith(QLatin1String("Mar/")) || w.text.startsWith(QLatin1String("Apr/"))) {
                QVERIFY2(qAbs(w.left - date.left) < 0.5, qPrintable(w.text));
                ++dated;
            }
        }
        QVERIFY(dated >= 45 && dated <= 50);
        QVERIFY(qAbs(at(w.state.ResultGrid.Cell(1, 5)).left - sbw.left) < 0.5);
        double right = 0;
        for (const Word &w : words)
            right = std::max(right, w.right);
        const double width = FirstPageWidth(grid);
        QVERIFY(width > 700);   // landscape
        QVERIFY2(right > 300 && right < width - 20, qPrintable(QString::number(right)));

        const QString picture = qEnvironmentVariable("TARV_PRINT_PICTURE");
        if (!picture.isEmpty()) {
            QString stem = picture;
            if (stem.endsWith(QLatin1String(".png")))
                stem.chop(4);
            QProcess render;
            render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                                      QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                      QStringLiteral("1"), QStringLiteral("-singlefile"), grid, stem});
            QVERIFY(render.waitForFinished(tarv::test::EventWaitMs) && render.exitCode() == 0);
        }
        frmPrintGrowth::Unload();
    }

    // On an A4 queue with printable margins of 18 points: the inputs (portrait) and every grid column
    // (landscape) stay inside the printable area, each document named for the window and its printout.
    void inputsAndEveryGridColumnInsideThePrintableArea()
    {
        ScriptedUi ui;
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("queue.pdf"));
        PdfQueue queue(file, QueuePage(QPageSize::A4, 18));
        frmGrow w;
        Prepare(w, 19, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));

        ShowTab(w, 0, 0);
        Click(w, "Print");
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('|'))));
        QList<PdfPage> pages = ReadPdf(file);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(qRound(pages[0].width), 595);
        QVERIFY2(OutsidePrintableArea(pages, 18).isEmpty(), qPrintable(OutsidePrintableArea(pages, 18)));
        QVERIFY(pages[0].lines().value(0).startsWith(QStringLiteral("GROWING/FINISHING ANIMALS ")));
        QCOMPARE(PdfTitle(file), w.state.Caption + QStringLiteral(" - Inputs"));

        Click(w, "Calculate");
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != &w && top->isVisible() && top->inherits("tarv::frmInfo"))
                top->close();
        ShowTab(w, 0, 1);
        QTimer::singleShot(0, this, [] {
            frmPrintGrowth &dialog = frmPrintGrowth::Instance();
            dialog.controller().SelectAll();
            dialog.Command3->click();   // "&Ok"
        });
        Click(w, "Print");
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('|'))));
        pages = ReadPdf(file);
        QVERIFY(pages.size() >= 6);
        QCOMPARE(qRound(pages[0].width), 842);
        QVERIFY2(OutsidePrintableArea(pages, 18).isEmpty(), qPrintable(OutsidePrintableArea(pages, 18)));
        // Every page under its heading and rule.
        for (const PdfPage &page : pages) {
            const QStringList lines = page.lines();
            QVERIFY(lines.value(0).startsWith(QStringLiteral("DOF Date ")));
            QVERIFY(lines.value(1).startsWith(QStringLiteral("-----")));
        }
        QCOMPARE(PdfTitle(file), w.state.Caption + QStringLiteral(" - Growth simulation"));
        frmPrintGrowth::Unload();
    }

    // The orientation chosen in printer setup is the one of printouts that set none (economics,
    // environment) until a printout sets its own; those that set one keep it.
    void setupOrientationIsUsedUntilAPrintoutSetsItsOwn()
    {
        ScriptedUi ui;
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("queue.pdf"));
        PdfQueue queue(file, QueuePage(QPageSize::A4, 18));
        frmGrow w;
        Prepare(w, 19, 100);
        auto widthOfPrint = [&](const QString &pdf, int tab1, int tab2) {
            ShowTab(w, tab1, tab2);
            Click(w, "Print");
            const QList<PdfPage> pages = ReadPdf(pdf);
            return pages.isEmpty() ? 0 : qRound(pages[0].width);
        };
        QCOMPARE(widthOfPrint(file, 2, 0), 595);   // nothing chosen yet: portrait
        // Setup chooses a PDF file of its own: the documents go there from now on.
        const QString chosen = folder.filePath(QStringLiteral("chosen.pdf"));
        QVERIFY(SetupWith(queue.printer, chosen, QPageLayout::Landscape));
        QCOMPARE(queue.printer.ChosenFileName(), chosen);
        QCOMPARE(widthOfPrint(chosen, 2, 0), 842);   // economics in the setup's landscape
        QCOMPARE(widthOfPrint(chosen, 3, 0), 842);   // and the environment
        QCOMPARE(widthOfPrint(chosen, 0, 0), 595);   // the inputs are portrait
        QCOMPARE(widthOfPrint(chosen, 2, 0), 595);   // economics as the printout before
        QVERIFY(SetupWith(queue.printer, chosen, QPageLayout::Landscape));
        QCOMPARE(widthOfPrint(chosen, 3, 0), 842);
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('|'))));
    }

    // The individual-management results on an A4 landscape page with printable margins of half an inch,
    // which holds fewer lines than the layout's pages: the question's page count is the pages printed,
    // and every page carries its heading and number.
    void individualResultsPagesAsAskedEachUnderItsHeading()
    {
        for (const bool smallFont : {true, false}) {
            ScriptedUi ui;
            ui.answers.enqueue(MsgResult::Yes);
            QTemporaryDir folder;
            const QString file = folder.filePath(QStringLiteral("results.pdf"));
            const QString database = folder.filePath(QStringLiteral("Pens.MDB"));
            QFile made(database);
            QVERIFY(made.open(QIODevice::WriteOnly));
            made.close();
            auto rows = std::make_shared<db::Rows>();
            auto columns = std::make_shared<db::Columns>();
            for (int f = 1; f <= 40; ++f)
                columns->names << QStringLiteral("Field%1").arg(f, 2, 10, QLatin1Char('0'));
            rows->columns = columns;
            for (int r = 1; r <= 100; ++r) {
                QVariantList values;
                for (int f = 1; f <= 40; ++f)
                    values << QVariant(QStringLiteral("%1.%2").arg(r).arg(f));
                rows->rows.push_back(values);
            }
            PdfQueue queue(file, QueuePage(QPageSize::A4, 36));
            QVERIFY(PrintIndividualResults(Printer(), {database, rows, smallFont}));
            Printer().EndDoc();
            const QList<PdfPage> pages = ReadPdf(file);
            static const QRegularExpression asked(QStringLiteral("have  ([0-9]+) pages"));
            QCOMPARE(asked.match(ui.messages().value(0)).captured(1).toInt(), int(pages.size()));
            QVERIFY(pages.size() > (smallFont ? 8 : 10));   // more than the layout's pages of 58 and 43
            QCOMPARE(qRound(pages[0].width), 842);
            int records = 0;
            for (qsizetype p = 0; p < pages.size(); ++p) {
                const QStringList lines = pages[p].lines();
                QVERIFY2(lines.value(0).startsWith(QStringLiteral("*** Individual Management Report ***")), qPrintable(lines.value(0)));
                QVERIFY2(lines.value(0).endsWith(QStringLiteral("Page: %1").arg(p + 1)), qPrintable(lines.value(0)));
                QVERIFY(lines.value(1).startsWith(QStringLiteral("Database name: ")));
                QVERIFY(lines.value(3).startsWith(QStringLiteral("Field")));
                for (const QString &line : lines)
                    if (line.contains(QLatin1Char('.')) && line.front().isDigit())
                        ++records;
            }
            QCOMPARE(records % 100, 0);
            QVERIFY2(OutsidePrintableArea(pages, 36).isEmpty(), qPrintable(OutsidePrintableArea(pages, 36)));
        }
    }

    void everyGridColumnAndEveryReportPageAsPdf()
    {
        ScriptedUi ui;
        PdfQueue noPrinter;
        QTemporaryDir temporary;
        // TARV_PRINT_FOLDER keeps the files (grid-all.pdf, report.pdf) in a folder of one's own.
        const QString folder = qEnvironmentVariableIsEmpty("TARV_PRINT_FOLDER") ? temporary.path()
                                                                                 : qEnvironmentVariable("TARV_PRINT_FOLDER");
        QDir().mkpath(folder);
        frmGrow w;
        Prepare(w, 19, 100);
        // A third period, and the growth, feed efficiency and summary reports.
        w.controller.SetInputText(5, QStringLiteral("3"));
        const QString third[8] = {"30", "46", "5", "1.1", "2", "100", "3.0", "0.21"};
        for (int col = 1; col <= 8; ++col)
            w.controller.SetGridCell(w.state.FG1, 3, col, third[col - 1]);
        w.controller.SetCheck(QStringLiteral("Check7(3)"), 1);
        for (int k = 3; k <= 5; ++k)
            w.controller.SetCheck(QStringLiteral("Check6(%1)").arg(k), 1);
        w.Refresh();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));
        ui.answers << MsgResult::Yes << MsgResult::Yes;   // end points the periods may not reach: go on
        Click(w, "Calculate");
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != &w && top->isVisible() && top->inherits("tarv::frmInfo"))
                top->close();
        QCOMPARE(w.state.ResultGrid.rows, 152);

        // The grid with "Select &All": every heading (cut to its print width) and every day.
        ShowTab(w, 0, 1);
        const QString grid = folder + QStringLiteral("/grid-all.pdf");
        QFile::remove(grid);
        ui.files.enqueue(grid);
        QTimer::singleShot(0, this, [] {
            frmPrintGrowth &dialog = frmPrintGrowth::Instance();
            dialog.controller().SelectAll();
            dialog.Command3->click();   // "&Ok"
        });
        Click(w, "Print");
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('|'))));
        const QString gridText = PdfText(grid);
        const QStringList gridPages = gridText.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY(gridPages.size() >= 6);
        for (int c = 0; c < 47; ++c) {
            const int width = c == 0 ? 4 : c == 1 ? 9 : c == 5 || (c >= 10 && c <= 13) ? 8 : 6;
            const QString heading = w.state.ResultGrid.Cell(0, c).left(width).simplified();
            QVERIFY2(gridText.contains(heading), qPrintable(heading));
        }
        const int blocks = int(std::count_if(gridPages.begin(), gridPages.end(), [](const QString &page) {
            return page.contains(QRegularExpression(QStringLiteral("(^|\n)0 Mar/01/24 ")));
        }));
        QVERIFY(blocks >= 3);
        for (int day = 0; day <= 150; ++day) {
            const QRegularExpression row(QStringLiteral("(^|\n)%1 %2 ").arg(day).arg(w.state.ResultGrid.Cell(day + 1, 1)));
            QCOMPARE(int(std::count_if(gridPages.begin(), gridPages.end(), [&row](const QString &page) {
                         return int(page.count(row)) > 0;
                     })),
                     blocks);
        }
        // Nothing reaches past the right margin.
        double right = 0;
        for (const Word &word : FirstPageWords(grid))
            right = std::max(right, word.right);
        QVERIFY2(right < FirstPageWidth(grid) - 20, qPrintable(QString::number(right)));

        // The report: each form feed of the text starts a page, so every page begins with a report's
        // title or carries on the one before.
        ShowTab(w, 0, 2);
        const QString reportText = w.state.Control(QStringLiteral("ResultReport")).text;
        const int feeds = int(reportText.count(QLatin1Char('\f')));
        QVERIFY(feeds >= 2);
        const QString report = folder + QStringLiteral("/report.pdf");
        QFile::remove(report);
        ui.files.enqueue(report);
        Click(w, "Print");
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('|'))));
        const QStringList reportPages = PdfText(report).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        for (const char *title : {"-*-*- GROWTH REPORT -*-*-", "-*-*- ADJUSTED FEED EFFICIENCY REPORT -*-*-",
                                  "-*-*- SUMMARY REPORT -*-*-", "-*-*- SENSITIVITY -*-*-"}) {
            const QString wanted = QString::fromLatin1(title).simplified();
            if (!reportText.simplified().contains(wanted))
                continue;
            const auto page = std::find_if(reportPages.begin(), reportPages.end(),
                                           [&wanted](const QString &p) { return p.contains(wanted); });
            QVERIFY2(page != reportPages.end(), title);
            QVERIFY2(page->trimmed().startsWith(wanted), qPrintable(page->left(200)));
        }
        QVERIFY(reportPages.size() >= 3);
        frmPrintGrowth::Unload();
    }
};

QTEST_MAIN(PrintPdfTest)
#include "tst_printpdf.moc"
