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

TEST(ExchangeWorkbookInLibreOffice, FormulasOfAKeptSheetShowTheReplacedSheetsNewValues)
{
    const QString soffice = test::Soffice();
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Pens.MDB"));
    test::FillExchangeFixture(*test::NewExchangeDatabase(database));
    db::Connection::Open(database)->Execute(QStringLiteral("UPDATE Animal SET AnimalID = 'P1-001' WHERE AnimalRecord = 1"));

    // A workbook as LibreOffice saves it: the formulas' results (42, 1) stored with them.
    const QString written = dir.filePath(QStringLiteral("made/book.xlsx"));
    QDir(dir.path()).mkdir(QStringLiteral("made"));
    QString fault;
    test::Openpyxl(QStringLiteral("formulas"), written, &fault);
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
    ASSERT_TRUE(test::LibreOfficeConvert(soffice, written, QStringLiteral("xlsx"), dir.path())) << "soffice did not finish";
    const QString book = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_EQ(test::LibreOfficeSheetsAsCsv(soffice, book, dir.filePath(QStringLiteral("before"))).at(QStringLiteral("Summary")),
              (QStringList{QStringLiteral("42"), QStringLiteral("1"), QStringLiteral("TRUE"), QStringLiteral("#DIV/0!")}));
    ASSERT_TRUE(test::ZipPart(book, QStringLiteral("xl/worksheets/sheet1.xml")).contains("<v>42</v>"));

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
    EXPECT_TRUE(workbookPart.contains("fullCalcOnLoad=\"1\"")) << workbookPart.toStdString();
    const QStringList summary = test::LibreOfficeSheetsAsCsv(soffice, book, dir.filePath(QStringLiteral("after"))).at(QStringLiteral("Summary"));
    EXPECT_EQ(summary, (QStringList{QStringLiteral("P1-001"), QStringLiteral("2"), QStringLiteral("TRUE"), QStringLiteral("#DIV/0!")}))
        << summary.join(QLatin1Char('|')).toStdString();
    // The program's own reader takes the kept formulas as formulas whose results the workbook does not hold.
    const auto read = xlsx::ReadWorkbook(book, &fault);
    ASSERT_TRUE(read) << fault.toStdString();
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(read->Find(QStringLiteral("Summary"))->At(row, 1).kind, xlsx::Cell::Kind::Uncalculated) << row;
}
