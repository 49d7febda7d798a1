// The workbook import: a round trip from one database through a workbook into another, and the
// workbooks it refuses, each with its message and the database left as it was.

#include "ScriptedUi.h"
#include "ShortLockWait.h"
#include "ZipPackage.h"
#include "exchange/ExportCommand.h"
#include "exchange/ImportCommand.h"
#include "support_Exchange.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace tarv;
using namespace tarv::exchange;
using tarv::test::ScriptedUi;

namespace {

// Checks the workbook import by comparing databases before and after it. The usual path fills
// database A, exports it to a workbook, imports that into B through scripted answers, and compares
// the two by the records' contents and by what their references name, since the keys are meant to
// differ. For the refusals, workbooks are built by hand from their zip parts, each with one fault,
// and a dump of B must stay the same after each. Further tests cover a locked database, formula
// cells, a choice of single sheets and the refused text format.
const char *const Tables[] = {"Owner", "Pen", "Diet", "Feed", "Animal", "Period"};

// The rows of a select as text lines.
QStringList Lines(db::Connection &c, const QString &sql)
{
    QStringList lines;
    const auto rows = c.Select(sql);
    // A failed select is recorded but doesn't stop the test; the loop's own check of rows then
    // makes the result an empty list.
    EXPECT_TRUE(rows) << sql.toStdString();
    for (size_t r = 0; rows && r < rows->Count(); ++r) {
        QStringList values;
        // The type name goes in front, so the number 1 and the text "1" give different lines, and
        // a null differs from an empty text. A pen's record reads
        // "qlonglong:11|qlonglong:101|QString:North".
        for (const QVariant &v : rows->rows[r])
            values << (v.isNull() ? QStringLiteral("<null>") : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

// Every table's rows without their keys and references, sorted: what a copy must hold.
QStringList Contents(db::Connection &c)
{
    QStringList all;
    // For each table the columns to leave out: its own key and the key of the record it belongs
    // to. The import gives out new numbers for both, so they can't be compared directly; Links
    // covers what is lost here.
    const std::map<QString, QString> keyed = {{"Owner", "OwnerRecord"}, {"Pen", "PenRecord"}, {"Diet", "DietRecord|PenRecord"},
                                              {"Feed", "FeedRecord|DietRecord"}, {"Animal", "AnimalRecord|OwnerRecord"},
                                              {"Period", "PeriodRecord|AnimalRecord"}};
    for (const char *table : Tables) {
        const auto rows = c.Select(QStringLiteral("SELECT * FROM ") + QLatin1String(table));
        const QStringList skip = keyed.at(QLatin1String(table)).split(QLatin1Char('|'));
        QStringList lines;
        for (size_t r = 0; r < rows->Count(); ++r) {
            QStringList values;
            for (int i = 0; i < rows->columns->names.size(); ++i)
                if (!skip.contains(rows->columns->names[i]))
                    values << (rows->rows[r][i].isNull() ? QStringLiteral("<null>")
                                                         : QString::fromLatin1(rows->rows[r][i].typeName()) + QLatin1Char(':') +
                                                               rows->rows[r][i].toString());
            lines << QLatin1String(table) + QLatin1Char(' ') + values.join(QLatin1Char('|'));
        }
        // Without the keys there is no order to rely on, so the lines are sorted within their
        // table. The tables themselves keep a fixed order.
        lines.sort();
        all << lines;
    }
    return all;
}

// Which record each reference names, by what the records hold.
QStringList Links(db::Connection &c)
{
    QStringList links;
    // Each query joins by the key but shows only names and dates, so two databases with different
    // keys give equal lines. A reference that names no record drops out of the join and shows as a
    // missing line. The sorting goes by the content shown, never by the keys.
    links << Lines(c, QStringLiteral("SELECT p.PenName, d.iDate FROM Diet d JOIN Pen p ON p.PenRecord = d.PenRecord ORDER BY 1, 2"));
    links << Lines(c, QStringLiteral("SELECT d.iDate, f.FeedName FROM Feed f JOIN Diet d ON d.DietRecord = f.DietRecord ORDER BY 1, 2"));
    links << Lines(c, QStringLiteral("SELECT a.AnimalID, q.PerDate FROM Period q JOIN Animal a ON a.AnimalRecord = q.AnimalRecord ORDER BY 1, 2"));
    links << Lines(c, QStringLiteral("SELECT a.AnimalID, o.OwnerName FROM Animal a JOIN Owner o ON o.OwnerRecord = a.OwnerRecord ORDER BY 1, 2"));
    return links;
}

struct Exchange {
    // Has to be the first member: the paths below are made from it when the object is built.
    QTemporaryDir dir;
    QString a = dir.filePath(QStringLiteral("A.MDB"));
    QString b = dir.filePath(QStringLiteral("B.MDB"));
    QString workbook = dir.filePath(QStringLiteral("A.xlsx"));
    test::RecordingProgress progress;

    Exchange()
    {
        test::FillExchangeFixture(*test::NewExchangeDatabase(a));
        auto c = test::NewExchangeDatabase(b);
        // B is empty, but its record keys go on from 10: the import's keys differ from A's.
        for (const char *table : Tables) {
            // SQLite notes a table's last automatic key in sqlite_sequence from the first insert
            // on. Without this row the update below would find no entry to change.
            c->Execute(QStringLiteral("INSERT INTO ") + QLatin1String(table) + QStringLiteral(" DEFAULT VALUES"));
            // The next automatic key is one above the noted number, so the first imported record
            // of each table gets 11.
            c->Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = 10 WHERE name = '") + QLatin1String(table) + QLatin1Char('\''));
            // Deleting the row empties the table but leaves the noted number, so the keys don't
            // start at 1 again.
            c->Execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        }
    }
    void ExportA()
    {
        // A scripted interface of its own keeps the export's message apart from those of the
        // import.
        ScriptedUi ui;
        ui.files.enqueue(workbook);
        ExchangeOptions o;
        o.databasePath = a;
        ExportCommand(o, progress);
        // A failed ASSERT returns from this helper only, and it needs a function without a result,
        // which is why the workbook is not returned.
        ASSERT_EQ(ui.messages().size(), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
    }
    // The import into B of a file, all tables; the messages shown.
    QStringList ImportInto(const QString &database, const QString &file)
    {
        ScriptedUi ui;
        ui.files.enqueue(file);
        // Yes to appending and yes to all tables. With the outcome that makes three messages, so
        // the callers look for the result or the fault at index 2.
        ui.answers << MsgResult::Yes << MsgResult::Yes;
        ExchangeOptions o;
        o.databasePath = database;
        ImportCommand(o, progress);
        return ui.messages();
    }
};

// The header row of a table, from the database's own field order.
QString HeaderRow(db::Connection &c, const QString &table)
{
    // LIMIT 0 gives the column names without any row, so this works on an empty table too. Taking
    // the order from the database matters because the import refuses a header with a field in
    // another place.
    const auto rows = c.Select(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" LIMIT 0"));
    return test::RowXml(1, rows->columns->names);
}

} // namespace

TEST(ExchangeImport, ARoundTripCopiesTheRecordsUnderNewKeysWithTheirReferences)
{
    Exchange e;
    e.ExportA();
    const QStringList messages = e.ImportInto(e.b, e.workbook);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0], QStringLiteral("The information in the spreadsheet will be APPENDED into the current database "
                                          "file. Do you want to proceed ?"));
    EXPECT_EQ(messages[1], QStringLiteral("Do you want to import all tables?"));
    EXPECT_EQ(messages[2], QStringLiteral("The following data have been successfully imported from: \r\n") + e.workbook +
                               QStringLiteral("\r\n\r\nAnimals:  3\r\nPeriods:  4\r\nFeeds:  4\r\nDiets:  3\r\nOwners:  2\r\nPens:  2"));

    auto a = db::Connection::Open(e.a);
    auto b = db::Connection::Open(e.b);
    // Keys 11 and 12, going on from the 10 set in the fixture, show that the numbers of the
    // workbook were not taken over.
    EXPECT_EQ(Lines(*b, QStringLiteral("SELECT PenRecord, PenID, PenName FROM Pen ORDER BY 1")),
              (QStringList{"qlonglong:11|qlonglong:101|QString:North", "qlonglong:12|qlonglong:202|QString:South"}));
    // The diet of pen "South" belongs to South's new record.
    EXPECT_EQ(Lines(*b, QStringLiteral("SELECT PenRecord FROM Diet WHERE iDate = '2024-01-15'")), QStringList{"qlonglong:12"});
    EXPECT_EQ(Contents(*b), Contents(*a));
    // Contents alone would be equal even if a diet had gone to the wrong pen, so the references
    // are compared as well.
    EXPECT_EQ(Links(*b), Links(*a));

    // A second import adds a second copy whose references stay within it.
    ASSERT_EQ(e.ImportInto(e.b, e.workbook).size(), 3);
    QStringList twice;
    // Both copies hold the same names and dates, so sorting puts equal lines next to each other:
    // each line of A twice in a row.
    for (const QString &line : Links(*a))
        twice << line << line;
    QStringList links = Links(*b);
    EXPECT_EQ(links, twice);
    // The first import gave diets 11 to 13 and pens 11 and 12; the second goes on with diet 14 and
    // pen 13. The query counts diets whose pen belongs to the other import: diet 14 with pen 11
    // would count. Links can't show this, as both copies of a pen have the same name.
    EXPECT_EQ(Lines(*b, QStringLiteral("SELECT COUNT(*) FROM Diet d JOIN Pen p ON p.PenRecord = d.PenRecord "
                                       "WHERE (d.DietRecord > 13) <> (p.PenRecord > 12)")),
              QStringList{"qlonglong:0"});
    // The same for four periods, 11 to 14, and three animals, 11 to 13.
    EXPECT_EQ(Lines(*b, QStringLiteral("SELECT COUNT(*) FROM Period q JOIN Animal a ON a.AnimalRecord = q.AnimalRecord "
                                       "WHERE (q.PeriodRecord > 14) <> (a.AnimalRecord > 13)")),
              QStringList{"qlonglong:0"});
}

TEST(ExchangeImport, ADatabaseHeldByAnotherProgramSaysSoAndTakesNothing)
{
    Exchange e;
    e.ExportA();
    auto b = db::Connection::Open(e.b);
    // Read before the other connection begins its transaction, to have something to compare with
    // afterwards.
    const QStringList before = Contents(*b);
    // Another program writes to B; the import gives up after the wait.
    auto holder = db::Connection::Open(e.b);
    // The open transaction holds the database until the rollback below, so the import meets the
    // lock for as long as it tries.
    ASSERT_TRUE(holder->Begin());
    test::ShortLockWait wait(100);
    const QStringList messages = e.ImportInto(e.b, e.workbook);
    // Both questions are still asked; the lock shows as the third message, in place of the list of
    // imported records.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[2], db::BusyMessage());
    // The holder has written nothing itself, so any difference after its rollback could only come
    // from the import.
    holder->Rollback();
    EXPECT_EQ(Contents(*b), before);
}

TEST(ExchangeImport, ARefusedWorkbookStoresNothing)
{
    Exchange e;
    auto c = db::Connection::Open(e.b);
    // B's owners carry a rule of its own, which the database enforces.
    ASSERT_TRUE(c->Execute(QStringLiteral("DROP TABLE Owner; CREATE TABLE Owner (OwnerRecord INTEGER PRIMARY KEY AUTOINCREMENT, "
                                          "OwnerName TEXT CHECK (OwnerName <> 'Nobody'), Address TEXT, Phone TEXT, Email TEXT)")));
    // B is filled here, unlike in the other tests, so that a refused import which changed or
    // removed existing records would show as well as one that added some.
    test::FillExchangeFixture(*c);
    // Taken after the new Owner table and the records are in place; all the cases below are held
    // against this one dump.
    const QString before = test::LogicalDump(*c);
    auto header = [&](const char *table) { return HeaderRow(*c, QLatin1String(table)); };
    // Six sheets with their header rows and the rows given.
    auto six = [&](std::map<QString, QString> rows, QStringList leaveOut = {}) {
        // The order of the sheets fixes the places of their parts: two other parts come first, so
        // Animal is at index 2 and Pen at index 7. The changes made by index further down depend
        // on it. A table without an entry in rows gets an empty text from the map, thus a sheet
        // with its header alone.
        std::vector<test::SheetXml> sheets;
        for (const char *table : {"Animal", "Period", "Feed", "Diet", "Owner", "Pen"})
            if (!leaveOut.contains(QLatin1String(table)))
                sheets.push_back({QLatin1String(table), header(table) + rows[QLatin1String(table)]});
        return test::MinimalWorkbook(sheets);
    };
    QString swapped = header("Animal");
    // The two names change places by way of a third one; replacing them directly would leave both
    // cells with the same name. The angle brackets limit the match to a cell's whole text, so a
    // longer field name is not touched.
    swapped.replace(QStringLiteral(">AnimalID<"), QStringLiteral(">PenID?<"))
        .replace(QStringLiteral(">PenID<"), QStringLiteral(">AnimalID<"))
        .replace(QStringLiteral(">PenID?<"), QStringLiteral(">PenID<"));
    test::ZipParts swappedHeader = six({});
    // Index 2 is the Animal sheet, rebuilt with the swapped header as its single row. Column B
    // then holds PenID where AnimalID belongs.
    swappedHeader[2].second = QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>%1</sheetData></worksheet>")
                                  .arg(swapped).toUtf8();
    test::ZipParts dtd = six({{"Pen", test::RowXml(2, {"#1", "#101", "North"})}});
    // The declaration goes right after the XML declaration of the Pen sheet. The entity is never
    // used in the sheet, so its mere presence has to be enough for the refusal.
    dtd[7].second.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY big \"North\">]>");
    test::ZipParts manyFormats = six({{"Pen", test::RowXml(2, {"#1", "#101", "North"})}});
    // Searched by name, as the place of the styles among the parts is not fixed by the list of
    // sheets. 65537 formats are one more than the limit of 65536 the message names.
    for (auto &[name, data] : manyFormats)
        if (name == QLatin1String("xl/styles.xml"))
            data = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>" +
                   QByteArray("<numFmt/>").repeated(65537) + "</numFmts></styleSheet>";
    test::ZipParts bomb = six({});
    // 257 MB of blanks, one above the limit of 256, which shrink to very little in the zip. The
    // fault shows only while the part is inflated, not in the size of the file.
    bomb[2].second = QByteArray(257 * 1024 * 1024, ' ');

    struct Case {
        const char *what;
        // Empty where the case gives raw bytes; the loop tells the two kinds apart by this.
        test::ZipParts parts;
        QByteArray bytes;   // a file that is not a zip package
        // A piece of the expected message, which goes on from the name of the refused file.
        QString fault;
    };
    // Each workbook has one fault, and the message must name its place. The Diet row refers to pen
    // 99 while the Pen sheet holds only 1. The CHECK case reads without a fault and is turned down
    // by the database itself, so it covers undoing an import already begun. A formula's result can
    // be missing in three forms: no value element, an empty one, or a self-closed one. 2958465 is
    // the last day of 9999 as a spreadsheet counts; with .999995 it is about 0.4 seconds before
    // midnight and rounds into the next year.
    const Case cases[] = {
        {"missing Pen sheet", six({}, {"Pen"}), {}, QStringLiteral("the workbook has no sheet 'Pen'")},
        {"text in a number field", six({{"Animal", test::RowXml(2, {"#1", "A-1", "abc"})}}), {},
         QStringLiteral("the sheet 'Animal', row 2, column C (PenID): 'abc' is not a whole number")},
        {"header mismatch", swappedHeader, {},
         QStringLiteral("the sheet 'Animal', column B of row 1 holds 'PenID' where the field AnimalID belongs")},
        {"dangling reference", six({{"Pen", test::RowXml(2, {"#1", "#101"})}, {"Diet", test::RowXml(2, {"#1", "#99"})}}), {},
         QStringLiteral("the sheet 'Diet', row 2, column B (PenRecord): no pen has the record number 99 in the sheet 'Pen'")},
        {"repeated key", six({{"Pen", test::RowXml(2, {"#1", "#101"}) + test::RowXml(3, {"#1", "#202"})}}), {},
         QStringLiteral("the sheet 'Pen', row 3, column A (PenRecord): the record number 1 stands in row 2 as well")},
        {"a rule of the database", six({{"Owner", test::RowXml(2, {"#1", "Nobody"})}}), {},
         QStringLiteral("the database refused the rows of the sheet 'Owner' (CHECK constraint failed in Owner)")},
        {"not a zip", {}, QByteArray("AnimalRecord,AnimalID\r\n1,x\r\n"), QStringLiteral("it is not a workbook (not a zip package)")},
        {"zip bomb", bomb, {}, QStringLiteral("its part xl/worksheets/sheet1.xml inflates past the limit of 256 MB")},
        {"DTD entity", dtd, {}, QStringLiteral("holds a document type declaration or an entity")},
        {"bad shared string", six({{"Owner", QStringLiteral("<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>99</v></c></row>")}}), {},
         QStringLiteral("the sheet 'Owner', cell B2, names the shared string 99, which the workbook does not hold")},
        {"error cell", six({{"Animal", QStringLiteral("<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"H2\" t=\"e\"><v>#N/A</v></c></row>")}}), {},
         QStringLiteral("the sheet 'Animal', row 2, column H (iBW): the cell holds the error value #N/A")},
        {".xls file", {}, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 old workbook", 21),
         QStringLiteral("it is an Excel 97-2003 workbook (.xls)")},
        {"formula saved without its result",
         six({{"Animal", QStringLiteral("<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"H2\"><f>1+1</f></c></row>")}}), {},
         QStringLiteral("the sheet 'Animal', row 2, column H (iBW): the cell holds a formula whose result the workbook does not "
                        "hold; the workbook must be opened and saved in a spreadsheet program first")},
        {"formula saved with an empty result",
         six({{"Animal", QStringLiteral("<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"H2\"><f>1+1</f><v></v></c></row>")}}), {},
         QStringLiteral("the sheet 'Animal', row 2, column H (iBW): the cell holds a formula whose result the workbook does not "
                        "hold; the workbook must be opened and saved in a spreadsheet program first")},
        {"formula saved with an empty value element",
         six({{"Animal", QStringLiteral("<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"G2\" s=\"1\"><f>TODAY()</f><v/></c></row>")}}), {},
         QStringLiteral("the sheet 'Animal', row 2, column G (iDate): the cell holds a formula whose result the workbook does not "
                        "hold; the workbook must be opened and saved in a spreadsheet program first")},
        {"number formats past the limit", manyFormats, {},
         QStringLiteral("its part xl/styles.xml holds more than 65536 number formats, which a workbook does not")},
        {"date that rounds past the year 9999", six({{"Animal", test::RowXml(2, {"#1", "A-1", "", "", "", "", "@2958465.999995"})}}), {},
         QStringLiteral("the sheet 'Animal', row 2, column G (iDate): 2958465.999995 is not a date")},
    };
    for (const Case &k : cases) {
        const QString file = e.dir.filePath(QStringLiteral("refused.xlsx"));
        QFile::remove(file);
        // A case without parts is written byte for byte, since what it tests is a file that is no
        // zip package at all.
        if (k.parts.empty()) {
            // Local to this block, so the file is closed and its bytes are on disk before the
            // import opens it.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(k.bytes);
        } else {
            ASSERT_TRUE(test::WriteZip(file, k.parts)) << k.what;
        }
        const QStringList messages = e.ImportInto(e.b, file);
        ASSERT_EQ(messages.size(), 3) << k.what;
        EXPECT_TRUE(messages[2].startsWith(QStringLiteral("Nothing was imported from '") + file + QStringLiteral("': ")))
            << k.what << ": " << messages[2].toStdString();
        // Only a part is compared, so a case can leave out what comes before or after the words
        // that matter to it.
        EXPECT_TRUE(messages[2].contains(k.fault)) << k.what << ": " << messages[2].toStdString();
        // The same dump serves all cases, so records left by one of them would make the later ones
        // fail too; the first case reported is the one to look at.
        EXPECT_EQ(test::LogicalDump(*c), before) << k.what;
    }
}

TEST(ExchangeImport, FormulasCountAtTheirResultsAndRowsBelowTheRecordsAreNotRead)
{
    Exchange e;
    auto c = db::Connection::Open(e.b);
    const QString header = HeaderRow(*c, QStringLiteral("Animal"));
    // Row 2 weighs a formula's result; row 3, without column A, ends the records; row 5 below would
    // refuse the workbook if it were read.
    const QString animals = header +
                            QStringLiteral("<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"str\"><f>\"A-\"&amp;1</f><v>A-1</v></c>"
                                           "<c r=\"H2\"><f>200+50.5</f><v>250.5</v></c></row>"
                                           "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>no record</t></is></c></row>"
                                           "<row r=\"5\"><c r=\"A5\"><v>1,5</v></c><c r=\"H5\"><f>1+1</f></c></row>");
    std::vector<test::SheetXml> sheets;
    // The other five sheets have just their header rows: a sheet may be empty, but a missing one
    // would refuse the workbook.
    for (const char *table : {"Animal", "Period", "Feed", "Diet", "Owner", "Pen"})
        sheets.push_back({QLatin1String(table), QLatin1String(table) == QLatin1String("Animal") ? animals : HeaderRow(*c, QLatin1String(table))});
    const QString file = e.dir.filePath(QStringLiteral("formulas.xlsx"));
    ASSERT_TRUE(test::WriteZip(file, test::MinimalWorkbook(sheets)));
    const QStringList messages = e.ImportInto(e.b, file);
    ASSERT_EQ(messages.size(), 3);
    // One animal: row 3 is neither counted nor reported, as it has no record number.
    EXPECT_TRUE(messages[2].contains(QStringLiteral("Animals:  1\r\n"))) << messages[2].toStdString();
    // The values stored in the cells are what counts, 250.5 for 200+50.5 and "A-1" for the joined
    // text, with the type the field needs.
    EXPECT_EQ(Lines(*c, QStringLiteral("SELECT AnimalID, iBW FROM Animal")), QStringList{"QString:A-1|double:250.5"});
    // The bar only moves forward and ends full.
    double last = 0;
    for (const QString &call : e.progress.calls) {
        if (!call.startsWith(QStringLiteral("value ")))
            continue;
        // Six characters, the length of "value " with its blank, are cut off to leave the number.
        const double value = call.mid(6).toDouble();
        // Equal values may follow each other; a smaller one would mean that the bar jumped back.
        EXPECT_GE(value, last) << call.toStdString();
        last = value;
    }
    // Would still be 0 if no value had been reported, so this also fails when the bar never moves.
    EXPECT_EQ(last, 1.0);
}

TEST(ExchangeImport, OnlyTheChosenSheetsAreReadAndTheirReferencesPointIntoTheDatabase)
{
    Exchange e;
    e.ExportA();
    auto b = db::Connection::Open(e.b);
    // The numbers 1 and 2 are set by hand to match the pens in A's workbook, while the names
    // differ. The names read at the end thus tell whether a diet found B's pens or a copy from the
    // sheet.
    b->Execute(QStringLiteral("INSERT INTO Pen (PenRecord, PenID, PenName) VALUES (1, 101, 'North B'), (2, 202, 'South B')"));
    ScriptedUi ui;
    ui.files.enqueue(e.workbook);
    // Append: Yes; all tables: No; then Animal No, Period No, Feed No, Diet Yes, Owner No, Pen No.
    ui.answers << MsgResult::Yes << MsgResult::No << MsgResult::No << MsgResult::No << MsgResult::No << MsgResult::Yes
               << MsgResult::No << MsgResult::No;
    ExchangeOptions o;
    o.databasePath = e.b;
    ImportCommand(o, e.progress);
    // Nine messages: the question about appending, the one about all tables, six for the single
    // tables, and the result.
    ASSERT_EQ(ui.messages().size(), 9);
    // Index 5 is the fourth table question, after the two general ones and those for Animal,
    // Period and Feed. The answers are taken in this order, so a change in it would choose another
    // table.
    EXPECT_EQ(ui.messages()[5], QStringLiteral("Do you want to import 'Diet' table?"));
    // The Pen sheet was left out, so no pens are added even though the diets refer to them.
    EXPECT_TRUE(ui.messages()[8].endsWith(QStringLiteral("Diets:  3\r\nOwners:  0\r\nPens:  0")));
    // The diets' pens are B's own records 1 and 2.
    EXPECT_EQ(Lines(*b, QStringLiteral("SELECT p.PenName, d.iDate FROM Diet d JOIN Pen p ON p.PenRecord = d.PenRecord ORDER BY 2")),
              (QStringList{"QString:South B|QString:2024-01-15", "QString:North B|QString:2024-03-05",
                           "QString:North B|QString:2024-05-04"}));
}

TEST(ExchangeImport, TheTextFormatIsRefusedBeforeAnythingIsOpened)
{
    ScriptedUi ui;
    ExchangeOptions o;
    // The one option set: no database is named and no file or answer is queued, as the refusal
    // must come before any of them is needed.
    o.workbook = false;
    test::RecordingProgress progress;
    ImportCommand(o, progress);
    // A single prompt, so neither the question about appending nor the file dialog came first.
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(ui.prompts[0].text, QStringLiteral("Import only from an Excel file"));
    EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Critical);
}
