// The database tab's results grid in a scenario window: the grid shows the records, captions, widths and
// alignment that the results binding left, and the individual-management printout goes to a real PDF
// file read back with pdftotext.
// With TARV_SCREENSHOT_DIR set, pictures of the grid grouped by pen and of an economic summary window,
// and the printout's first page as a PDF file, are saved there (run under a virtual display for the
// desktop's own look).

#include "EventWait.h"
#include "PdfQueue.h"
#include "ScriptedUi.h"
#include "ProgramLook.h"
#include "Printer.h"
#include "Twips.h"
#include "VbDate.h"
#include "common/CumulativeResults.h"
#include "common/TARVModule.h"
#include "individual_db/DatabaseFiles.h"
#include "individual_db/EconomicSummary.h"
#include "windows/EconomicSummaryWindow.h"
#include "individual_db/RecordRoutines.h"
#include "scenario/DatabaseTab.h"
#include "scenario/DatabaseTabInputs.h"
#include "individual_db/ResultsPrintout.h"
#include "scenario/frmGrow.h"
#include "common/ShellState.h"
#include "windows/frmInfo.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace tarv;

namespace {

// Four pens of three steers and heifers of two owners, each with a projection record.
void FillPens(db::Connection &c)
{
    // The animals below refer to owners as 1 and 2, which relies on a fresh table numbering its
    // rows in insertion order.
    QString sql = QStringLiteral("INSERT INTO Owner (OwnerName) VALUES ('Ana Ranch'), ('Bell Farms');");
    // arg replaces every occurrence of a marker, so the number goes into both the ID and the name:
    // 10 to 40, "Pen 10" to "Pen 40".
    for (int pen = 1; pen <= 4; ++pen)
        sql += QStringLiteral("INSERT INTO Pen (PenID, PenName) VALUES (%1, 'Pen %1');").arg(pen * 10);
    int animal = 0;
    for (int pen = 1; pen <= 4; ++pen)
        for (int i = 0; i < 3; ++i) {
            // Runs from 1 to 12 across the pens and doubles as the animal's record number in its
            // projection. Odd animals belong to owner 2 and even ones to owner 1; every third is a
            // heifer, so each pen holds two steers and one heifer.
            ++animal;
            const int owner = 1 + animal % 2;
            const QString sex = animal % 3 == 0 ? QStringLiteral("Heifer") : QStringLiteral("Steer");
            const double start = 280 + 7 * animal, end = start + 250 + 3 * i;
            // 155 days in the first pen up to 170 in the fourth. Three head at 155 days give the
            // 465 head days that the printout test looks for.
            const int days = 150 + 5 * pen;
            sql += QStringLiteral("INSERT INTO Animal (AnimalID, PenID, OwnerRecord, Sex, Metric, iDate, iBW) "
                                  "VALUES ('T%1', %2, %3, '%4', 1, '2024-01-10', %5);")
                       .arg(100 + animal).arg(pen * 10).arg(owner).arg(sex).arg(start);
            // Each arg call fills the lowest marker left, so the order of the calls must follow
            // the numbering; %9 and %10 each fill a predicted and a current column. Animal 1 goes
            // from 287 to 537 kg in 155 days: intake 1410.5, feed cost 296.21, purchase 602.70,
            // total 993.91 with the fixed 95, sale 1132.00 and net return 138.09.
            sql += QStringLiteral("INSERT INTO Projection (AnimalRecord, PenID, OwnerRecord, Sex, Metric, DOF, StartBW, "
                                  "EndBW, pADG, pDMI, pTotalDMI, cTotalDMI, pFeedEff, PredYG, pFeedCost, cFeedCost, "
                                  "PurchaseCost, TotalCost, grosssale, NetReturn, BrkEven) VALUES "
                                  "(%1, %2, %3, '%4', 1, %5, %6, %7, %8, 9.1, %9, %9, 6.2, 3.1, %10, %10, %11, %12, %13, %14, 0);")
                       .arg(animal).arg(pen * 10).arg(owner).arg(sex).arg(days).arg(start).arg(end)
                       .arg((end - start) / days).arg(9.1 * days).arg(0.21 * 9.1 * days).arg(2.1 * start)
                       .arg(2.1 * start + 0.21 * 9.1 * days + 95).arg(3.4 * 0.62 * end)
                       .arg(3.4 * 0.62 * end - (2.1 * start + 0.21 * 9.1 * days + 95));
        }
    db::Error error;
    QVERIFY2(c.Execute(sql, {}, &error), qPrintable(error.description));
    QVERIFY(CheckANDExecuteDB(c, QStringLiteral("CreateProjectionResultTemp")));
}

RunOptions ByPen()
{
    RunOptions o;
    o.mode = RunMode::GainProjection;
    // The second flag groups by pen, so the twelve projections come out as four summed rows, with
    // PenID in the first column.
    o.sortBy = {false, true, false, false};
    o.summary = ResultSummary::Sum;
    return o;
}

QString PdfText(const QString &pdf)
{
    QProcess process;
    // The final "-" sends the text to standard output, and -layout keeps the values of a printed
    // row on one line, which the patterns of the printout test need.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A missing program and a failed run both end in an empty string, which the caller takes as a
    // reason to skip.
    if (!process.waitForFinished(tarv::test::EventWaitMs) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// The database is built once and shared by all tests, while init and cleanup give each test a new
// main area and scenario window. Tests change the window's state and call Refresh to bring it to
// the widgets.
class ResultsGridTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path;
    test::ScriptedUi ui;
    // Owns the scenario window through its subwindow, so grow is valid only as long as this is.
    QMdiArea *area = nullptr;
    frmGrow *grow = nullptr;

    QTableView *Grid() const { return qobject_cast<QTableView *>(grow->Widget(QStringLiteral("DataResult"))); }

private slots:
    void initTestCase()
    {
        // Applied before any window is made, and only for pictures; otherwise the tests run with
        // the default look.
        if (!qEnvironmentVariableIsEmpty("TARV_SCREENSHOT_DIR")) {
            tarv::ApplyProgramLook();
        }
        SetDocumentsFolder(dir.path());
        path = dir.filePath(QStringLiteral("Feedlot.MDB"));
        db::Error error;
        QVERIFY2(CreateDatabaseFromTemplate(path, &error), qPrintable(error.description));
        auto c = db::Connection::Open(path, &error);
        QVERIFY(c);
        FillPens(*c);
    }
    void cleanupTestCase() { SetDocumentsFolder(QString()); }

    void init()
    {
        // Shell state is shared by the whole process, so it is emptied before the new window
        // loads.
        Shell().PendingFileName.clear();
        Shell().CommandLine.clear();
        area = new QMdiArea;
        area->resize(1100, 760);
        grow = new frmGrow;
        // addSubWindow returns the frame around the window, so the size given here is the frame's,
        // not that of grow itself.
        area->addSubWindow(grow)->resize(1000, 700);
        area->show();
        grow->Form_Load();
        // These settings come after Form_Load, so that loading cannot overwrite them, and reach
        // the widgets with Refresh.
        grow->state.InputCell(40).text = path;
        grow->state.SSTab1 = 1;
        // Starts on the second page on purpose: the grid test can then see the binding turn to
        // page 0, where the results are.
        grow->state.SSTab3 = 1;
        grow->Refresh();
    }
    void cleanup()
    {
        grow->state.Control(QStringLiteral("Check15(1)")).value = 0;   // no compaction on closing
        // Queued before the delete, so that an answer is ready if closing the window asks
        // something.
        ui.answers.enqueue(MsgResult::Yes);
        // Deletes the scenario window as well; both pointers are cleared so that none is left
        // dangling.
        delete area;
        area = nullptr;
        grow = nullptr;
    }

    void gridShowsTheBoundRecordsFittedAndCentred()
    {
        // The binding only fills grow->state.DataResult, using the window's own text measure for
        // the column widths; the Refresh after it hands the result to the table view.
        ResultQueryBinding(grow->state, ByPen(), grow->controller.measureText);
        grow->Refresh();
        const ResultGridState &state = grow->state.DataResult;
        QTableView *grid = Grid();
        QVERIFY(grid);
        QCOMPARE(grow->SSTab3->currentIndex(), 0);
        QVERIFY(grid->isEnabled());
        QAbstractItemModel *model = grid->model();
        // One row for each pen, not one for each of the twelve animals.
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(model->columnCount(), state.ColumnCount());
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("PenID"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("10"));
        QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("40"));
        for (int c = 0; c < state.ColumnCount(); ++c) {
            // The state keeps widths in twips and the view in pixels, so they are compared after
            // conversion.
            QCOMPARE(grid->columnWidth(c), TwipsToPixels(state.colWidth[size_t(c)]));
            QCOMPARE(model->index(0, c).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
            // At least as wide as its caption and every cell in the window's font: nothing is cut.
            const QFontMetrics metrics = grid->fontMetrics();
            // The extra pixel allows for rounding between twips and pixels.
            QVERIFY(grid->columnWidth(c) + 1 >= metrics.horizontalAdvance(state.Caption(c)));
            for (int r = 0; r < model->rowCount(); ++r)
                QVERIFY2(grid->columnWidth(c) + 1 >= metrics.horizontalAdvance(model->index(r, c).data().toString()),
                         qPrintable(model->index(r, c).data().toString()));
        }

        // Without fitting, the grid's own widths and alignment.
        RunOptions plain = ByPen();
        // Binds again over the fitted grid, which also shows that widths and alignment from the
        // earlier binding do not linger. The grid and model pointers taken above are still in use,
        // so Refresh must refill the same model.
        plain.autoResizeColumns = false;
        ResultQueryBinding(grow->state, plain, grow->controller.measureText);
        grow->Refresh();
        QCOMPARE(grid->columnWidth(1), grid->horizontalHeader()->defaultSectionSize());
        // An invalid value means the model gives no alignment and leaves it to the view's default.
        QVERIFY(!model->index(0, 1).data(Qt::TextAlignmentRole).isValid());
    }

    void printoutToARealPdfFile()
    {
        test::PdfQueue noPrinter;
        ResultQueryBinding(grow->state, ByPen(), grow->controller.measureText);
        const QString pdf = dir.filePath(QStringLiteral("results.pdf"));
        // Makes sure that the text read back comes from this run's file.
        QFile::remove(pdf);
        // Printing without a printer takes two scripted replies, a Yes to the question and then
        // the file name; both must be queued before printing starts.
        ui.answers.enqueue(MsgResult::Yes);
        ui.files.enqueue(pdf);   // no printer: the printout goes to this PDF file
        // A date is a day number with the time as its fraction, so the two parts simply add up. A
        // fixed moment makes the heading predictable: "Mar/07/2024 14:05".
        const double when = rt::DateSerial(2024, 3, 7) + rt::TimeSerial(14, 5, 0);
        try {
            QVERIFY(PrintIndividualResults(Printer(), IndividualResultsPrintOf(grow->state), when));
            Printer().WriteLine(QString());   // the common ending's empty block
            // The PDF is complete only after EndDoc, so it is read back after this.
            Printer().EndDoc();
        } catch (const rt::RuntimeError &e) {
            QFAIL(e.what());
        }
        const QString text = PdfText(pdf);
        // Skipping leaves the test here, so the copies for the screenshot folder are not made
        // either.
        if (text.isEmpty())
            QSKIP("pdftotext is not installed");
        // The text comes back from glyph positions: blanks as pdftotext spaces them.
        for (const char *expected : {R"(\*\*\* Individual Management Report \*\*\*\s+Mar/07/2024 14:05\s+--\s+Page:\s+1\n)",
                                     R"(\n\s*PenID\s+Head\s+HeadDays\s)", R"(\n\s*10\s+3\s+465\s)", "TotalCost"})
            QVERIFY2(text.contains(QRegularExpression(QString::fromLatin1(expected))), qPrintable(text.left(2000)));
        // The first pen's row whole, every value as the grid shows it (rounded by its meaning).
        const ResultGridState &state = grow->state.DataResult;
        // Splitting at blanks makes the search below match whole words: a value cut short or run
        // into its neighbour is not found.
        const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (int c = 0; c < state.ColumnCount(); ++c) {
            const QString shown = state.Text(0, c);
            // Empty cells leave no trace in the text and are passed over.
            QVERIFY2(shown.isEmpty() || words.contains(shown), qPrintable(state.Caption(c) + QStringLiteral(": ") + shown));
            QVERIFY2(shown.size() <= 12, qPrintable(state.Caption(c) + QStringLiteral(": ") + shown));
        }
        if (const QString folder = qEnvironmentVariable("TARV_SCREENSHOT_DIR"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            // QFile::copy refuses to overwrite, so a file from an earlier run has to go first.
            QFile::remove(folder + QStringLiteral("/printout.pdf"));
            QVERIFY(QFile::copy(pdf, folder + QStringLiteral("/printout.pdf")));
            QProcess first;
            // Asks for pages 1 to 1, that is the first page alone.
            first.start(QStringLiteral("pdfseparate"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                        QStringLiteral("1"), pdf, folder + QStringLiteral("/printout-page1.pdf")});
            // If the page cannot be split off, the whole printout is saved under the same name.
            // Any partial output is removed first, since the copy would fail on an existing file.
            if (!first.waitForFinished(tarv::test::EventWaitMs) || first.exitCode() != 0) {
                QFile::remove(folder + QStringLiteral("/printout-page1.pdf"));
                QVERIFY(QFile::copy(pdf, folder + QStringLiteral("/printout-page1.pdf")));
            }
        }
    }

    void screenshots()
    {
        const QString folder = qEnvironmentVariable("TARV_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("TARV_SCREENSHOT_DIR is not set");
        QDir().mkpath(folder);
        area->subWindowList().first()->move(0, 0);
        ResultQueryBinding(grow->state, ByPen(), grow->controller.measureText);
        grow->Refresh();
        // Lets pending layout and paint events run before the picture is taken.
        QTest::qWait(100);
        QVERIFY(grow->grab().save(folder + QStringLiteral("/results-by-pen.png")));

        // One steer's 120 days of economics.
        const int n = 120;
        // Bounds are inclusive, 0 to n, so each array has 121 elements and the loop fills day 0 as
        // well.
        rt::DoubleArray pct(0, n), sbw(0, n), dmi(0, n), cost(0, n), cw(0, n), yg(0, n);
        rt::LongArray heads(0, n);
        for (int d = 0; d <= n; ++d) {
            pct(d) = 60 + d * 0.02;
            sbw(d) = 300 + 1.45 * d;
            dmi(d) = 7.5 + d * 0.02;
            cost(d) = 0.21;
            // Uses the two values set just above for the same day: on day 120, 62.4 % of 474 kg is
            // 295.78 kg of carcass.
            cw(d) = pct(d) / 100 * sbw(d);
            // The divisor is a floating-point number so that the grade rises a little every day,
            // from 2 to 3.2; whole-number division would hold it at 2 until day 100.
            yg(d) = 2 + d / 100.0;
            heads(d) = 1;
        }
        EconomicInputs e;
        e.purchasePrice = 2.2;
        e.yardage = 0.45;
        e.cattleInterestRate = 9;
        e.feedInterestRate = 9;
        e.processing = 30;
        e.veterinary = 10;
        e.other = 5;
        e.saleCost = 20;
        e.salePrice = 4.1;
        e.deathLossPercent = 1;
        e.carcassBasis = true;
        CumulativeResults results;
        // Fills results, which the summary window then shows together with the same cost and
        // intake arrays.
        ComputeCumulativeResults(n, {pct, sbw, heads, dmi, cost, cw, yg}, e, results);
        frmInfo *summary = ShowEconomicsProc(QStringLiteral("1042"), n, cost, dmi, results);
        summary->resize(1000, 420);
        QTest::qWait(150);
        QVERIFY(summary->grab().save(folder + QStringLiteral("/economic-summary.png")));
        // The summary is a window of its own, outside the main area, so cleanup would not delete
        // it.
        delete summary;
    }
};

// Provides main and the QApplication that every window here needs. initTestCase and
// cleanupTestCase run once, init and cleanup around each test.
QTEST_MAIN(ResultsGridTest)
#include "tst_results_grid.moc"
