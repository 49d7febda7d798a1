// A check by an outside program: LibreOffice converts every sheet of an exported workbook and of the
// template to CSV; the values are the database's and "=1+1" stays text. A workbook that LibreOffice
// saved, with formulas that read the replaced sheets, shows their new results after an export into it.
// Skipped when no "soffice" is on the PATH (scripts/install-deps installs it).

#include "EventWait.h"
#include "ScriptedUi.h"
#include "exchange/ExportCommand.h"
#include "exchange/ImpExpWindow.h"
#include "WorkbookReader.h"
#include "ZipPackage.h"
#include "support_Exchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::exchange;

TEST(ExchangeWorkbookInLibreOffice, EverySheetConvertsWithTheDatabasesValues)
{
    const QString soffice = test::Soffice();
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Pens.MDB"));
    test::FillExchangeFixture(*test::NewExchangeDatabase(database));
    ExchangeOptions o;
    o.databasePath = database;
    test::RecordingProgress progress;
    const QString exported = dir.filePath(QStringLiteral("export.xlsx"));
    {
        test::ScriptedUi ui;
        ui.files.enqueue(exported);
        ExportCommand(o, progress);
    }
    const auto sheets = test::LibreOfficeSheetsAsCsv(soffice, exported, dir.path());
    ASSERT_EQ(sheets.size(), 7u);
    const QStringList animal = sheets.at(QStringLiteral("Animal"));
    ASSERT_EQ(animal.size(), 4);
    EXPECT_TRUE(animal[0].startsWith(QStringLiteral("AnimalRecord,AnimalID,PenID,OwnerRecord,Sex,Metric,iDate,iBW,")));
    // "=1+1" arrives as the text itself, not as the 2 of a formula.
    EXPECT_TRUE(animal[1].startsWith(QStringLiteral("1, Steer 12 ,101,1,=1+1,TRUE,2024-03-05,41.5,"))) << animal[1].toStdString();
    EXPECT_TRUE(animal[2].startsWith(QStringLiteral("2,,101,,,FALSE,,,"))) << animal[2].toStdString();
    EXPECT_TRUE(sheets.at(QStringLiteral("Pen"))[1].startsWith(QStringLiteral("1,101,North,-3,40"))) << sheets.at(QStringLiteral("Pen"))[1].toStdString();

    ImpExpState state;
    ImpExpController controller(state);
    controller.progress = &progress;
    state.databasePath = database;
    const QString input = dir.filePath(QStringLiteral("input.xlsx"));
    {
        test::ScriptedUi ui;
        ui.files.enqueue(input);
        controller.Template_Click();
    }
    const auto empty = test::LibreOfficeSheetsAsCsv(soffice, input, dir.path());
    ASSERT_EQ(empty.size(), 6u);
    for (const auto &[name, lines] : empty) {
        EXPECT_EQ(lines.size(), 1) << name.toStdString();
        EXPECT_TRUE(lines.value(0).startsWith(name + QStringLiteral("Record,"))) << name.toStdString();
    }
}

TEST(ExchangeWorkbookInLibreOffice, AWorkbookOfAnotherWriterOpensWithItsSheetsAndTheNewOnes)
{
    const QString soffice = test::Soffice();
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Pens.MDB"));
    test::FillExchangeFixture(*test::NewExchangeDatabase(database));
    const QString book = dir.filePath(QStringLiteral("book.xlsx"));
    QString fault;
    test::Openpyxl(QStringLiteral("make"), book, &fault);
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
    ExchangeOptions o;
    o.databasePath = database;
    test::RecordingProgress progress;
    {
        test::ScriptedUi ui;
        ui.files.enqueue(book);
        ui.answers.enqueue(MsgResult::Yes);
        ExportCommand(o, progress);
        ASSERT_EQ(ui.messages().size(), 2);
    }
    // Every sheet converts, the kept ones with their own cells.
    const auto sheets = test::LibreOfficeSheetsAsCsv(soffice, book, dir.path());
    ASSERT_EQ(sheets.size(), 9u);
    EXPECT_EQ(sheets.at(QStringLiteral("Notes")).value(0), QStringLiteral("Notes on the pens,,"));
    EXPECT_TRUE(sheets.at(QStringLiteral("Chart data")).value(3).startsWith(QStringLiteral("East,12.5")));
    EXPECT_TRUE(sheets.at(QStringLiteral("Animal")).value(1).startsWith(QStringLiteral("1, Steer 12 ,101,")));
}

namespace {

// A workbook as LibreOffice saves it, with the formulas' results stored with them, edited by hand.
struct FormulaWorkbook {
    const char *what;        // its calculation mode, and how its formulas' tags are written
    QByteArrayList spaces;   // after each formula's tag name in turn
    bool byHand;             // calcMode="manual"
};

} // namespace

// In a workbook that calculates itself the kept formulas show the replaced sheets' new values, however
// their tags are written; in one that leaves its calculation to the user they show what they showed
// before the export, until the user calculates.
TEST(ExchangeWorkbookInLibreOffice, FormulasOfAKeptSheetShowTheReplacedSheetsNewValues)
{
    const QString soffice = test::Soffice();
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Pens.MDB"));
    test::FillExchangeFixture(*test::NewExchangeDatabase(database));
    db::Connection::Open(database)->Execute(QStringLiteral("UPDATE Animal SET AnimalID = 'P1-001' WHERE AnimalRecord = 1"));

    // The formulas' results (42, 1, TRUE, the error, 3) stored with them.
    const QString written = dir.filePath(QStringLiteral("made/book.xlsx"));
    QDir(dir.path()).mkdir(QStringLiteral("made"));
    QString fault;
    test::Openpyxl(QStringLiteral("formulas"), written, &fault);
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
    ASSERT_TRUE(test::LibreOfficeConvert(soffice, written, QStringLiteral("xlsx"), dir.path())) << "soffice did not finish";
    const QString saved = dir.filePath(QStringLiteral("book.xlsx"));
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    ASSERT_TRUE(test::ZipPart(saved, sheetPart).contains("<f aca=\"false\">IFERROR(Animal!B2,&quot;none&quot;)</f><v>42</v>"));

    const QString fresh = QStringLiteral("P1-001|2|TRUE|#DIV/0!|3");
    for (const FormulaWorkbook &c : {FormulaWorkbook{"automatic", {" "}, false},
                                     FormulaWorkbook{"automatic-tab-lf-crlf", {"\t", "\n", "\r\n"}, false},
                                     FormulaWorkbook{"manual", {" "}, true}}) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QString::fromLatin1(c.what));
        QDir(dir.path()).mkdir(QString::fromLatin1(c.what));
        const QString book = folder + QStringLiteral("/book.xlsx");
        test::ZipParts parts;
        for (const QString &name : test::ZipPartNames(saved)) {
            QByteArray data = test::ZipPart(saved, name);
            if (name == sheetPart)
                for (qsizetype at = data.indexOf("<f "), k = 0; at >= 0; at = data.indexOf("<f ", at + 1), ++k)
                    data.replace(at + 2, 1, c.spaces[k % c.spaces.size()]);
            if (name == QLatin1String("xl/workbook.xml") && c.byHand)
                data.replace("<calcPr ", "<calcPr calcMode=\"manual\" ");
            parts.emplace_back(name, data);
        }
        ASSERT_TRUE(test::WriteZip(book, parts));
        const QByteArray keptBefore = test::ZipPart(book, sheetPart);
        // As LibreOffice shows the Summary sheet: its column A, row by row.
        const QString before = test::LibreOfficeSheetsAsCsv(soffice, book, folder + QStringLiteral("/before"))
                                   .at(QStringLiteral("Summary"))
                                   .join(QLatin1Char('|'));
        ASSERT_TRUE(before.startsWith(QStringLiteral("42|"))) << before.toStdString();
        ASSERT_TRUE(before.endsWith(QStringLiteral("|3"))) << before.toStdString();

        ExchangeOptions o;
        o.databasePath = database;
        test::RecordingProgress progress;
        {
            test::ScriptedUi ui;
            ui.files.enqueue(book);
            ui.answers.enqueue(MsgResult::Yes);
            ExportCommand(o, progress);
            ASSERT_EQ(ui.messages().size(), 2) << ui.messages().join(QLatin1Char('\n')).toStdString();
        }
        const QByteArray workbookPart = test::ZipPart(book, QStringLiteral("xl/workbook.xml"));
        const QString after = test::LibreOfficeSheetsAsCsv(soffice, book, folder + QStringLiteral("/after"))
                                  .at(QStringLiteral("Summary"))
                                  .join(QLatin1Char('|'));
        const auto read = xlsx::ReadWorkbook(book, &fault);
        ASSERT_TRUE(read) << fault.toStdString();
        const auto *summary = read->Find(QStringLiteral("Summary"));
        if (c.byHand) {
            // The user's choice stays, and so do the results it shows: the kept sheet's cells are as they were
            // (its view loses only its selection).
            EXPECT_EQ(after.toStdString(), before.toStdString());
            EXPECT_TRUE(workbookPart.contains("calcMode=\"manual\"")) << workbookPart.toStdString();
            EXPECT_FALSE(workbookPart.contains("fullCalcOnLoad")) << workbookPart.toStdString();
            const QByteArray kept = test::ZipPart(book, sheetPart);
            EXPECT_EQ(kept.mid(kept.indexOf("<sheetData")).toStdString(), keptBefore.mid(keptBefore.indexOf("<sheetData")).toStdString());
            EXPECT_EQ(int(summary->At(1, 1).kind), int(xlsx::Cell::Kind::Number));
            EXPECT_EQ(summary->At(1, 1).number, 42);
        } else {
            EXPECT_EQ(before.toStdString(), "42|1|TRUE|#DIV/0!|3");
            EXPECT_EQ(after.toStdString(), fresh.toStdString());
            EXPECT_TRUE(workbookPart.contains("fullCalcOnLoad=\"1\"")) << workbookPart.toStdString();
            // The program's own reader takes the kept formulas as formulas whose results the workbook does not hold.
            for (int row = 1; row <= 5; ++row)
                EXPECT_EQ(int(summary->At(row, 1).kind), int(xlsx::Cell::Kind::Uncalculated)) << row;
        }
    }
}
