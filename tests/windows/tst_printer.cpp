// The printer: the recording double's pages and lines, the setup dialog, and the desktop printer
// writing a PDF file when no printer is installed or on a queue that writes PDF files: setup's Cancel and
// OK, the queue's paper, text kept inside the printable area and the document's title.

#include "EventWait.h"
#include "FakePrintService.h"
#include "PdfQueue.h"
#include "Printer.h"
#include "RecordingPrinter.h"
#include "RuntimeError.h"
#include "ScriptedUi.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScopeGuard>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace tarv;
using namespace tarv::test;

namespace {

// The printer setup dialog that is showing.
QPrintDialog *ShownSetup()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QPrintDialog *>(top); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Runs what the user does in printer setup once it shows.
void InSetup(const std::function<void(QPrintDialog &)> &user)
{
    QTimer::singleShot(0, [user] {
        QPrintDialog *dialog = ShownSetup();
        if (!dialog)
            return;
        user(*dialog);
    });
}

// Every word of every page lies inside the page's printable area (margin points from each edge).
bool InsidePrintableArea(const QList<PdfPage> &pages, double margin, QString *outside)
{
    for (qsizetype p = 0; p < pages.size(); ++p)
        for (const PdfWord &word : pages[p].words)
            if (word.left < margin - 0.5 || word.right > pages[p].width - margin + 0.5 || word.top < margin - 0.5 ||
                word.bottom > pages[p].height - margin + 0.5) {
                *outside = QStringLiteral("page %1: %2 at %3-%4").arg(p + 1).arg(word.text).arg(word.left).arg(word.right);
                return false;
            }
    return true;
}

// Stops a print service that the code under test still waits on after half the wait for an event (the
// test's watchdog ends a test function at the whole of it): a wait without an end then fails the test with
// its reason instead of hanging it.
class StopWhenStuck {
public:
    explicit StopWhenStuck(FakePrintService &service)
        : watch_([this, &service] {
              std::unique_lock lock(mutex_);
              if (!over_.wait_for(lock, std::chrono::milliseconds(EventWaitMs / 2), [this] { return finished_; })) {
                  stopped_ = true;
                  service.Stop();
              }
          })
    {
    }
    ~StopWhenStuck() { Finish(); }
    StopWhenStuck(const StopWhenStuck &) = delete;
    StopWhenStuck &operator=(const StopWhenStuck &) = delete;

    // Ends the watch: whether it had to stop the service.
    bool Finish()
    {
        {
            const std::lock_guard lock(mutex_);
            finished_ = true;
        }
        over_.notify_all();
        if (watch_.joinable())
            watch_.join();
        return stopped_;
    }

private:
    std::mutex mutex_;
    std::condition_variable over_;
    bool finished_ = false;
    bool stopped_ = false;
    std::thread watch_;
};

} // namespace

class PrinterTest : public QObject {
    Q_OBJECT

private slots:
    void recordingKeepsLinesFontsAndPages()
    {
        RecordingPrinter printer;
        QCOMPARE(&Printer(), static_cast<PrinterDevice *>(&printer));
        printer.SetOrientation(PageOrientation::Landscape);
        printer.SetFont(QStringLiteral("Arial"), 12, true);
        printer.Write(QStringLiteral("Title"));
        printer.Write(QStringLiteral(" continued\r\n\r\n"));
        printer.SetFont(QStringLiteral("Courier New"), 9);
        printer.WriteLine(QStringLiteral("body"));
        printer.NewPage();
        printer.WriteLine(QStringLiteral("second page"));
        printer.EndDoc();
        printer.EndDoc();   // nothing open: nothing more

        QCOMPARE(printer.documents.size(), 1);
        const auto &doc = printer.documents[0];
        QCOMPARE(doc.orientation, PageOrientation::Landscape);
        QCOMPARE(doc.pages.size(), 2);
        QCOMPARE(doc.lines(), QStringList({"Title continued", "", "body", "second page"}));
        QCOMPARE(doc.pages[0][0].fontName, QStringLiteral("Arial"));
        QVERIFY(doc.pages[0][0].bold);
        QCOMPARE(doc.pages[0][2].fontSize, 9.0);
    }

    void recordingFailsOnRequestAndKillsTheDocument()
    {
        RecordingPrinter printer;
        printer.WriteLine(QStringLiteral("a"));
        printer.failWith = QStringLiteral("Out of paper");
        try {
            printer.EndDoc();
            QFAIL("no failure");
        } catch (const rt::RuntimeError &error) {
            QCOMPARE(error.number(), ErrPrinter);
            QCOMPARE(QString::fromStdString(error.description()), QStringLiteral("Out of paper"));
        }
        printer.KillDoc();
        QCOMPARE(printer.killed, 1);
        QVERIFY(printer.documents.isEmpty());
    }

    // Setup chooses the printer and the page and prints nothing: its confirm button says so.
    void printerSetupConfirmsWithOk()
    {
        QPrinter printer;
        const std::unique_ptr<QPrintDialog> dialog(NewPrinterSetupDialog(&printer));
        dialog->show();
        QCoreApplication::processEvents();
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Print Setup"));
        const QList<QPushButton *> all = dialog->findChildren<QPushButton *>();
        QVERIFY(std::none_of(all.begin(), all.end(), [](QPushButton *b) { return b->text().contains(QStringLiteral("Print")); }));
        dialog->reject();
    }

    // Cancel leaves the printer as it was, whatever the dialog changed; OK takes the printer, the paper
    // and the orientation chosen there.
    void setupCancelKeepsThePrinterAndOkTakesItsChoices()
    {
        QTemporaryDir folder;
        const QString queueFile = folder.filePath(QStringLiteral("queue.pdf"));
        const QString chosenFile = folder.filePath(QStringLiteral("chosen.pdf"));
        PdfQueue queue(queueFile, QueuePage(QPageSize::A4, 18));
        QtPrinter &printer = queue.printer;

        InSetup([&chosenFile](QPrintDialog &dialog) {
            // What the dialog's own controls would do to the settings it edits.
            QPrinter *edited = dialog.printer();
            edited->setOutputFileName(chosenFile);
            edited->setPageSize(QPageSize(QPageSize::Letter));
            edited->setPageOrientation(QPageLayout::Landscape);
            edited->setCopyCount(3);
            dialog.reject();
        });
        QVERIFY(!printer.ChoosePrinter());
        QCOMPARE(printer.Orientation(), PageOrientation::Portrait);
        QVERIFY(printer.ChosenFileName().isEmpty());
        QVERIFY(printer.ChosenPrinterName().isEmpty());
        QCOMPARE(printer.NextPage().pageSize().id(), QPageSize::A4);
        QCOMPARE(printer.NextPage().orientation(), QPageLayout::Portrait);
        printer.WriteLine(QStringLiteral("after Cancel"));
        printer.EndDoc();
        QVERIFY(!QFile::exists(chosenFile));
        QList<PdfPage> pages = ReadPdf(queueFile);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(qRound(pages[0].width), 595);
        QCOMPARE(pages[0].lines(), QStringList{QStringLiteral("after Cancel")});

        // OK: landscape Letter to a file of one's own, through the dialog's controls.
        bool shown = false;
        InSetup([&](QPrintDialog &dialog) {
            shown = true;
            if (auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename")))
                file->setText(chosenFile);
            dialog.printer()->setOutputFileName(chosenFile);
            dialog.printer()->setPageSize(QPageSize(QPageSize::Letter));
            dialog.printer()->setPageOrientation(QPageLayout::Landscape);
            for (auto *combo : dialog.findChildren<QComboBox *>(QStringLiteral("pageSizeCombo")))
                if (const int letter = combo->findText(QStringLiteral("Letter"), Qt::MatchStartsWith); letter >= 0)
                    combo->setCurrentIndex(letter);
            for (auto *landscape : dialog.findChildren<QRadioButton *>(QStringLiteral("landscape")))
                landscape->setChecked(true);
            dialog.accept();
        });
        QVERIFY(printer.ChoosePrinter());
        QVERIFY(shown);
        QCOMPARE(printer.ChosenFileName(), chosenFile);
        QCOMPARE(printer.Orientation(), PageOrientation::Landscape);
        QCOMPARE(printer.NextPage().pageSize().id(), QPageSize::Letter);
        printer.WriteLine(QStringLiteral("after OK"));
        printer.EndDoc();
        pages = ReadPdf(chosenFile);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(qRound(pages[0].width), 792);
        QCOMPARE(qRound(pages[0].height), 612);
    }

    // A document takes the queue's paper; the lines and characters a page holds, known before the
    // document starts, are those that fit the printable area, and text that would pass its right edge
    // stays inside it: a little too wide drawn narrower, far too wide on the next line.
    void pageFollowsTheQueueAndTextStaysInsideThePrintableArea()
    {
        const struct {
            QPageSize::PageSizeId paper;
            PageOrientation orientation;
            double margin;
            int width, height;   // points
        } cases[] = {
            {QPageSize::Letter, PageOrientation::Portrait, 18, 612, 792},
            {QPageSize::A4, PageOrientation::Landscape, 12, 842, 595},
        };
        for (const auto &c : cases) {
            QTemporaryDir folder;
            const QString file = folder.filePath(QStringLiteral("page.pdf"));
            PdfQueue queue(file, QueuePage(c.paper, c.margin));
            QtPrinter &printer = queue.printer;
            printer.SetOrientation(c.orientation);
            printer.SetFont(QStringLiteral("Courier New"), 10);
            const int lines = printer.LinesPerPage();
            const int characters = printer.CharactersPerLine();
            // Courier New 10 advances 6 points a character (a hair more on some fonts that stand in for it).
            const int wide = int((c.width - 2 * c.margin) / 6);
            QVERIFY2(characters == wide || characters == wide - 1, qPrintable(QString::number(characters)));
            QVERIFY(lines > 30 && lines < (c.height - 2 * c.margin) / 10);

            printer.SetDocumentName(QStringLiteral("Steers - Inputs"));
            const QString slightly = QStringLiteral("A") + QString(characters + 2, QLatin1Char('b')) + QStringLiteral("Z");
            QString far;
            for (int i = 0; i < 3 * characters / 10; ++i)
                far += QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')) + QLatin1Char(' ');
            printer.WriteLine(slightly);
            printer.WriteLine(far);
            for (int i = 3; i <= lines; ++i)   // the far line takes more than one line: the page is full
                printer.WriteLine(QStringLiteral("line %1").arg(i));
            printer.EndDoc();

            const QList<PdfPage> pages = ReadPdf(file);
            QCOMPARE(pages.size(), 2);
            QCOMPARE(qRound(pages[0].width), c.width);
            QCOMPARE(qRound(pages[0].height), c.height);
            QString outside;
            QVERIFY2(InsidePrintableArea(pages, c.margin, &outside), qPrintable(outside));
            const QStringList first = pages[0].lines();
            QCOMPARE(first.value(0), slightly);
            QStringList numbers;
            for (const PdfWord &word : pages[0].words)
                if (word.text.size() == 9 && word.text.front().isDigit())
                    numbers << word.text;
            QCOMPARE(numbers.join(QLatin1Char(' ')) + QLatin1Char(' '), far);
            QCOMPARE(int(first.size()), lines);
            QCOMPARE(PdfTitle(file), QStringLiteral("Steers - Inputs"));
        }
    }

    // With the print service out of reach, a document for a queue says so, and that nothing was printed;
    // a PDF file that cannot be written keeps its own message.
    void printServiceOutOfReach()
    {
        // A print service on a local socket that is not there.
        cupsSetServer("/nonexistent/tarvane-test/cups.sock");
        const auto restore = qScopeGuard([] { cupsSetServer(nullptr); });
        QTemporaryDir folder;
        const struct {
            PrintQueue queue;
            QString message;
        } cases[] = {
            {{QStringLiteral("Office"), QString(), QPageLayout()},
             QStringLiteral("The print service cannot be reached. Nothing was printed.")},
            {{QString(), folder.filePath(QStringLiteral("missing/notes.pdf")), QPageLayout()},
             QStringLiteral("The printer could not start the document")},
        };
        for (const auto &c : cases) {
            QtPrinter printer([queue = c.queue] { return queue; });
            try {
                printer.WriteLine(QStringLiteral("line 1"));
                printer.EndDoc();
                QFAIL("no failure");
            } catch (const rt::RuntimeError &error) {
                QCOMPARE(error.number(), ErrPrinter);
                QCOMPARE(QString::fromStdString(error.description()), c.message);
            }
            // No file was written.
            QVERIFY(QDir(folder.path()).isEmpty());
        }
    }

    // No queue chosen in setup (as after a start) and a print service that refuses the connection or takes
    // it and never answers: the service is asked before any look-up of its queues, and both measuring a
    // page and printing say that it cannot be reached; no PDF file is offered in its stead.
    void printServiceDownWithNoQueueChosen()
    {
        const QString unreachable = QStringLiteral("The print service cannot be reached. Nothing was printed.");
        for (const FakePrintService::Kind kind : {FakePrintService::Kind::Refusing, FakePrintService::Kind::Silent}) {
            FakePrintService service(kind);
            QVERIFY(!service.Address().isEmpty());
            ScriptedUi ui;
            QtPrinter printer;
            const std::function<void()> attempts[] = {
                [&printer] { printer.LinesPerPage(); },
                [&printer] {
                    printer.WriteLine(QStringLiteral("line 1"));
                    printer.EndDoc();
                },
            };
            for (const auto &attempt : attempts) {
                try {
                    attempt();
                    QFAIL("no failure");
                } catch (const rt::RuntimeError &error) {
                    QCOMPARE(error.number(), ErrPrinter);
                    QCOMPARE(QString::fromStdString(error.description()), unreachable);
                }
            }
            QVERIFY(ui.prompts.isEmpty());
        }
    }

    // Printer setup with a print service that refuses the connection or takes it and never answers: the
    // service is asked before the dialog and its settings look up the queues, and setup says that it cannot
    // be reached instead of waiting on it; no dialog shows and nothing changes.
    void printerSetupWithThePrintServiceDown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("refusing") << int(FakePrintService::Kind::Refusing);
        QTest::newRow("silent") << int(FakePrintService::Kind::Silent);
    }
    void printerSetupWithThePrintServiceDown()
    {
        QFETCH(int, kind);
        FakePrintService service{FakePrintService::Kind(kind)};
        QVERIFY(!service.Address().isEmpty());
        ScriptedUi ui;
        QtPrinter printer;
        bool shown = false;
        QTimer answer;   // Cancel in a dialog that shows
        answer.setInterval(0);
        connect(&answer, &QTimer::timeout, this, [&shown] {
            if (QPrintDialog *dialog = ShownSetup()) {
                shown = true;
                dialog->reject();
            }
        });
        answer.start();
        StopWhenStuck watch(service);
        const bool chosen = printer.ChoosePrinter();
        QVERIFY2(!watch.Finish(), "printer setup waited on the print service until the service was stopped");
        QVERIFY(!chosen);
        QVERIFY(!shown);
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("The print service cannot be reached.")});
        QVERIFY(printer.ChosenPrinterName().isEmpty());
        QVERIFY(printer.ChosenFileName().isEmpty());
    }

    void desktopPrinterWritesPdfWithoutAPrinter()
    {
        QTemporaryDir folder;
        ScriptedUi ui;
        ui.files.enqueue(folder.filePath(QStringLiteral("notes")));
        PdfQueue noPrinter;
        PrinterDevice &printer = Printer();
        printer.SetFont(QStringLiteral("Courier New"), 10);
        for (int i = 0; i < 150; ++i)   // more than a page
            printer.WriteLine(QStringLiteral("line %1").arg(i));
        printer.EndDoc();
        QFile pdf(folder.filePath(QStringLiteral("notes.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type/Page") >= 1);

        // No file chosen: a printer error in the program's words.
        try {
            printer.WriteLine(QStringLiteral("x"));
            QFAIL("no failure");
        } catch (const rt::RuntimeError &error) {
            QCOMPARE(error.number(), ErrPrinter);
            QCOMPARE(QString::fromStdString(error.description()),
                     QStringLiteral("No printer is installed and no PDF file was chosen"));
        }
    }
};

QTEST_MAIN(PrinterTest)
#include "tst_printer.moc"
