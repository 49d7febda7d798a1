// The printer: the recording double's pages and lines, the setup dialog, and the desktop printer
// writing a PDF file when no printer is installed.

#include "Printer.h"
#include "RecordingPrinter.h"
#include "RuntimeError.h"
#include "ScriptedUi.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace tarv;
using tarv::test::RecordingPrinter;
using tarv::test::ScriptedUi;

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

    void desktopPrinterWritesPdfWithoutAPrinter()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("a printer is installed: nothing is printed by the tests");
        QTemporaryDir folder;
        ScriptedUi ui;
        ui.files.enqueue(folder.filePath(QStringLiteral("notes")));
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
