// The export into an existing workbook: a workbook made by another program keeps its own sheets, as
// that program reads them back; the new sheets stand in front of the sheet that was active; a workbook
// that cannot be carried over is refused and left as it was, also when the export is killed while it
// writes. And every number reads back as the very double that was exported.

#include "EventWait.h"
#include "ScriptedUi.h"
#include "WorkbookMergeReadBack.h"
#include "WorkbookMergeSheets.h"
#include "WorkbookReader.h"
#include "ZipPackage.h"
#include "exchange/ExportCommand.h"
#include "support_Exchange.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>

#include <unistd.h>

using namespace tarv;
using namespace tarv::exchange;
using tarv::test::ScriptedUi;

namespace {

// Gives each test a folder of its own with a filled database and the path where the workbook goes.
// The members initialise in the order they are declared, so dir has to stay first: database and
// target ask it for their paths. Nothing creates the target here, so a test either writes a
// workbook there first or lets the export make a new one. The folder goes with the object, and
// with it whatever an export left.
struct Export {
    QTemporaryDir dir;
    QString database = dir.filePath(QStringLiteral("Pens.MDB"));
    QString target = dir.filePath(QStringLiteral("book.xlsx"));
    ExchangeOptions options;
    test::RecordingProgress progress;

    // The fixture is filled in the constructor's body, after the member initialisers have set the
    // database path. Only databasePath is set in the options; everything else runs on the defaults
    // of ExchangeOptions. Afterwards the folder holds one file, which is why the tests below count
    // two files once a workbook stands beside it.
    Export()
    {
        test::FillExchangeFixture(*test::NewExchangeDatabase(database));
        options.databasePath = database;
    }
    // Returns the messages that the export showed, in their order, while answers holds the
    // scripted replies to its questions. A workbook refused as soon as it is chosen gives one
    // message, and so does a question answered No. One that is accepted gives two: the question
    // about the existing file, then the outcome at index 1. The tests tell the stage of a refusal
    // by this count.
    QStringList Run(QList<MsgResult> answers = {})
    {
        return test::RunExportCommand(options, progress, target, answers);
    }
};

// Reads the workbook through openpyxl rather than the program's own reader, so a mistake shared by
// the export and that reader cannot hide here. The check of fault matters for the comparisons that
// follow: a dump that failed gives an empty object, and two empty objects would compare equal.
QJsonObject Dump(const QString &path)
{
    QString fault;
    const QByteArray json = test::Openpyxl(QStringLiteral("dump"), path, &fault);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    return QJsonDocument::fromJson(json).object();
}

// A value that is no array gives an empty list, and an element that is no string gives an empty
// string, so a wrong shape in the dump shows up as a difference in the joined text instead of
// stopping the test.
QStringList Strings(const QJsonValue &array)
{
    QStringList list;
    for (const QJsonValue &v : array.toArray())
        list << v.toString();
    return list;
}

// Compares the bytes because == is too lenient here: it takes 0.0 and -0.0 for equal, although
// their sign bits differ. Equal bits are the stricter demand that the number test makes of every
// value it exports.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// Three dumps carry this test: one before the export, one after it and one after a second export
// into the result. The sheets that stay are compared with the first dump both times, so a change
// that crept in with each pass would show in the last comparison even if it were small in the
// first.
TEST(ExportIntoAWorkbook, TheOtherSheetsStayAsTheirWriterReadsThemAndTheNewOnesStandBeforeTheActiveOne)
{
    Export e;
    QString fault;
    // The starting workbook is made by openpyxl, so its styles, comment, chart and defined names
    // are laid out as a foreign writer lays them out and not as the export would.
    test::Openpyxl(QStringLiteral("make"), e.target, &fault);
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
    // The dump has to be taken now, because the export replaces the file at this same path.
    const QJsonObject before = Dump(e.target);
    // Pins the layout that the later expectations rest on. Notes is active and stands second,
    // between a sheet that stays and an old Animal sheet, so inserting before the active sheet
    // gives another order than inserting at the front or at the end would.
    ASSERT_EQ(Strings(before[QLatin1String("sheets")]).join(QLatin1Char('|')), QStringLiteral("Chart data|Notes|Animal"));
    ASSERT_EQ(before[QLatin1String("active")].toString(), QStringLiteral("Notes"));

    // The target exists, so the export asks before it writes into it, and Yes lets it go on. That
    // question is messages[0] and the report of success is messages[1].
    const QStringList messages = e.Run({MsgResult::Yes});
    ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The following data have been successfully exported to: ")))
        << messages[1].toStdString();

    const QJsonObject after = Dump(e.target);
    // The seven in their tab order where Notes stood; Chart data keeps its place before them.
    EXPECT_EQ(Strings(after[QLatin1String("sheets")]).join(QLatin1Char('|')),
              QStringLiteral("Chart data|Result|Pen|Owner|Diet|Feed|Period|Animal|Notes"));
    // Both the active sheet and the selected sheets have to move to Result. A spreadsheet program
    // treats several selected sheets as a group and edits them together, so leaving Notes selected
    // beside Result would make a change in one land in the other.
    EXPECT_EQ(after[QLatin1String("active")].toString(), QStringLiteral("Result"));
    ASSERT_EQ(Strings(before[QLatin1String("selected")]).join(QLatin1Char('|')), QStringLiteral("Notes"));
    EXPECT_EQ(Strings(after[QLatin1String("selected")]).join(QLatin1Char('|')), QStringLiteral("Result"));
    // Notes and Chart data cell for cell: values, types, formats, fonts, the formula, the merged range,
    // the column width, the comment, and the chart with the cells it draws.
    EXPECT_EQ(after[QLatin1String("kept")], before[QLatin1String("kept")])
        << QJsonDocument(after[QLatin1String("kept")].toObject()).toJson().toStdString();
    // The whole of kept was compared above. The checks from here on name single items, so that the
    // test also fails if the dump itself stopped reporting formulas, merged ranges or charts, in
    // which case both sides would lack them alike.
    const QJsonObject notes = after[QLatin1String("kept")][QLatin1String("Notes")].toObject();
    EXPECT_EQ(notes[QLatin1String("cells")][QLatin1String("C2")][QLatin1String("value")].toArray().last().toString(),
              QStringLiteral("=A2*2+B2"));
    EXPECT_EQ(Strings(notes[QLatin1String("merged")]).join(QLatin1Char('|')), QStringLiteral("A5:C5"));
    const QJsonArray charts = after[QLatin1String("kept")][QLatin1String("Chart data")][QLatin1String("charts")].toArray();
    // Asserted rather than expected, because the next check looks into the first chart and would
    // only add a confusing second failure if there were none.
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(charts[0][QLatin1String("series")][0][QLatin1String("values")].toString(),
              QStringLiteral("'Chart data'!$B$2:$B$4"));
    // Looks into the package itself: the chart has to keep its part name, not just turn up again
    // under some other one.
    EXPECT_TRUE(test::ZipPartNames(e.target).contains(QStringLiteral("xl/charts/chart1.xml")));
    // The old Animal sheet is gone, and with it the name that referred to it.
    const QJsonArray animal = after[QLatin1String("first cells")][QLatin1String("Animal")].toArray();
    // Reads the first cells of the new Animal sheet: the field name, the record number and a text
    // with a blank at each end. The old sheet of that name would not give these, and neither would
    // a writer that trimmed its texts or let the blanks be dropped on reading.
    EXPECT_EQ(animal[0].toArray().last().toString(), QStringLiteral("AnimalRecord"));
    EXPECT_EQ(animal[1].toArray().last().toInt(), 1);
    EXPECT_EQ(animal[2].toArray().last().toString(), QStringLiteral(" Steer 12 "));
    // One defined name is left, the one that refers to Notes. A name that pointed at the replaced
    // Animal sheet would otherwise refer to cells whose meaning has changed.
    const QJsonArray names = after[QLatin1String("names")].toArray();
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0].toArray()[0].toString(), QStringLiteral("NotesTotal"));

    // A second export into the result replaces its seven sheets again and keeps the rest.
    const QStringList again = e.Run({MsgResult::Yes});
    // The workbook now holds all seven sheets of the export, with Result active among them. The
    // sheet list must come out the same, so the old seven are taken out and not doubled, and the
    // place of the new ones is found although the active sheet itself is one of those replaced.
    ASSERT_EQ(again.size(), 2) << again.join(QLatin1Char('\n')).toStdString();
    const QJsonObject second = Dump(e.target);
    EXPECT_EQ(second[QLatin1String("sheets")], after[QLatin1String("sheets")]);
    EXPECT_EQ(second[QLatin1String("kept")], before[QLatin1String("kept")]);
    EXPECT_EQ(second[QLatin1String("active")].toString(), QStringLiteral("Result"));
}

// Each case puts one kind of unsuitable file at the target, runs the export and checks three
// things: the reason in the message, the target's bytes and the number of files in the folder. The
// first case is the odd one out, since its workbook is fine and the user declines.
TEST(ExportIntoAWorkbook, AWorkbookThatCannotBeCarriedOverIsRefusedAndLeftAsItWas)
{
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    // Opens the Types element without closing it. Each use appends its Override and the closing
    // tag, so a string built from this and left without them would not be well-formed XML.
    const QString ct = QStringLiteral("<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">");
    // Takes the parts by value and returns the changed copy, so plain stays as it is and every
    // case starts from it. A part of that name gets the new bytes, and if there is none the part
    // is appended. Replacing matters for the content types: appending would put two parts of one
    // name into the package.
    auto withPart = [](test::ZipParts parts, const QString &name, const QByteArray &data) {
        for (auto &[n, d] : parts)
            if (n == name) {
                d = data;
                return parts;
            }
        parts.push_back({name, data});
        return parts;
    };
    // The common ground of the package cases: Prices, a sheet the export has no counterpart for,
    // and Animal, which it replaces. In RowXml's notation "#3" makes a cell with the number 3 and
    // "old" a cell with that text.
    const test::ZipParts plain = test::MinimalWorkbook({{QStringLiteral("Prices"), test::RowXml(1, {"#3"})},
                                                        {QStringLiteral("Animal"), test::RowXml(1, {"old"})}});
    // Macros: the workbook's content type says so.
    const test::ZipParts macros = withPart(plain, QStringLiteral("[Content_Types].xml"),
                                           (ct + QStringLiteral("<Override PartName=\"/xl/workbook.xml\" ContentType=\""
                                                                "application/vnd.ms-excel.sheet.macroEnabled.main+xml\"/></Types>"))
                                               .toUtf8());
    // A pivot cache of the workbook that takes its data from the Animal sheet.
    test::ZipParts pivot = withPart(plain, QStringLiteral("[Content_Types].xml"),
                                    (ct + QStringLiteral("<Override PartName=\"/xl/pivotCache/pivotCacheDefinition1.xml\" ContentType=\""
                                                         "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml\"/></Types>"))
                                        .toUtf8());
    // The cache names Animal as its source, and Animal is a sheet that the export replaces.
    // Carrying it over would leave the pivot table drawing on cells that are no longer the ones it
    // was built from, hence the refusal.
    pivot = withPart(pivot, QStringLiteral("xl/pivotCache/pivotCacheDefinition1.xml"),
                     QByteArrayLiteral("<pivotCacheDefinition xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                       "<cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:B3\" sheet=\"Animal\"/>"
                                       "</cacheSource></pivotCacheDefinition>"));
    // Links the cache to the workbook part. In such a package a part belongs to the workbook
    // through a relationship, so the added part alone would not say that this workbook has a pivot
    // cache.
    for (auto &[n, d] : pivot)
        if (n == QLatin1String("xl/_rels/workbook.xml.rels"))
            d.replace("</Relationships>", (QStringLiteral("<Relationship Id=\"rIdP\" Type=\"") + rel +
                                           QStringLiteral("/pivotCacheDefinition\" Target=\"pivotCache/pivotCacheDefinition1.xml\"/></Relationships>"))
                                              .toUtf8());
    // A compound file: encrypted (it holds an encrypted package) or of the older format.
    const QByteArray compound = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0');
    // The 32 bytes spell the 16 letters of the stream name EncryptedPackage in UTF-16, low byte
    // first. The length has to be given, since every second byte is a NUL and the text would end
    // after the first letter without it. This name is the only difference from compound, so the
    // two cases show that the export tells encryption from the older format by it.
    const QByteArray encrypted = compound + QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);

    // Either parts or bytes describes the file: empty parts mean that bytes are written as they
    // stand, for files that are no package at all. An empty answers list marks the cases in which
    // the export itself refuses.
    struct Case {
        const char *what;
        test::ZipParts parts;
        QByteArray bytes;
        QList<MsgResult> answers;
        QString message;
    };
    const Case cases[] = {
        {"answered No", plain, {}, {MsgResult::No}, QStringLiteral("already exists")},
        {"macros", macros, {}, {}, QStringLiteral("(it is a macro-enabled workbook)")},
        {"pivot source", pivot, {}, {}, QStringLiteral("a pivot table takes its data from the sheet Animal")},
        {"encrypted", {}, encrypted, {}, QStringLiteral("(it is encrypted (protected by a password))")},
        {"older format", {}, compound, {}, QStringLiteral("(it is a workbook of the older .xls format)")},
        {"no workbook", {}, QByteArray("plain text"), {}, QStringLiteral("(it is not a workbook (no zip package))")},
    };
    for (const Case &c : cases) {
        Export e;
        // The QFile lives only in this branch, so it is flushed and closed before the bytes are
        // read back below. Were it still open there, the comparison could start from a file that
        // is not yet complete on the disk.
        if (c.parts.empty()) {
            QFile f(e.target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        } else {
            ASSERT_TRUE(test::WriteZip(e.target, c.parts));
        }
        const QByteArray before = test::FileBytes(e.target);
        const QStringList messages = e.Run(c.answers);
        // One message in every case. For the refused files it means that the refusal comes in
        // place of the question: the user is never asked whether to write into a workbook that
        // cannot take the sheets.
        ASSERT_EQ(messages.size(), 1) << c.what;
        EXPECT_TRUE(messages[0].contains(c.message)) << c.what << ": " << messages[0].toStdString();
        // Leaves out the case answered No, whose only message is the question and has no refusal's
        // wording.
        if (c.answers.isEmpty()) {
            EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The file '") + e.target +
                                               QStringLiteral("' is not a workbook that the export can write into (")))
                << c.what;
        }
        EXPECT_EQ(test::FileBytes(e.target), before) << c.what;
        // The two files are the database and the target. Hidden files are listed too, since the
        // export's work files have names that begin with a dot and would be missed otherwise.
        EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << c.what;   // nothing left beside
    }
}

// Puts ten doubles into the database, exports them twice and checks them in two ways: as the
// reader's doubles, bit for bit, and as the text in the sheets' XML. The second check is needed
// because a longer text, such as one of 17 digits for 0.1, would read back as the same double too.
TEST(ExportIntoAWorkbook, NumbersReadBackAsTheSameDoubleFromTheirShortestText)
{
    Export e;
    // Ten values for five fields of two animals: sums and quotients without a short decimal form,
    // the largest double, the smallest one above zero, the negative normal number nearest zero,
    // and plain values such as 0.1. Changing the count means changing the fields or the animals as
    // well, since the loops below step through this array without checking its end.
    const double values[] = {0.1 + 0.2, 1.0 / 3, DBL_MAX, 4.9406564584124654e-324, -2.2250738585072014e-308,
                             123456789.12345679, 1e15, 0.1, 2.0 / 3 * 1e-300, 45356.333333333336};
    // The order has to match the columns 8, 10, 11, 15 and 16 that are read back below, because
    // values are matched by position alone. For example values[7], which is 0.1, goes into Age of
    // animal 2 and is looked for in row 3, column 11.
    const char *fields[] = {"iBW", "iEBFo", "Age", "Purchase", "SalePrice"};
    {
        // The connection lives in this block only and is gone before the export opens the database
        // for itself.
        auto c = db::Connection::Open(e.database);
        int k = 0;
        for (int animal = 1; animal <= 2; ++animal)
            for (const char *field : fields)
                ASSERT_TRUE(c->Execute(QStringLiteral("UPDATE Animal SET ") + QLatin1String(field) +
                                           QStringLiteral(" = :v WHERE AnimalRecord = :a"),
                                       {{QStringLiteral(":v"), values[k++]}, {QStringLiteral(":a"), animal}}));
    }
    // A new file, then the same file again (through the merge).
    for (int pass = 0; pass < 2; ++pass) {
        // There is no file to ask about in the first pass. In the second the Yes lets the export
        // merge into its own result, so the same numbers go through both ways of writing.
        e.Run({MsgResult::Yes});
        QString fault;
        const auto book = xlsx::ReadWorkbook(e.target, &fault);
        ASSERT_TRUE(book) << fault.toStdString();
        // Animal n stands in row n + 1, below the row of field names, which is why the loop over
        // the rows runs from 2 to 3 with k counting on across both.
        const xlsx::Sheet *animal = book->Find(QStringLiteral("Animal"));
        int k = 0;
        for (int row = 2; row <= 3; ++row)
            for (int column : {8, 10, 11, 15, 16}) {
                const double v = values[k++];
                EXPECT_TRUE(SameBits(animal->At(row, column).number, v))
                    << pass << " row " << row << " column " << column << ": " << animal->At(row, column).number;
            }
        QString xml;
        // Joins the XML of all sheets, since the number of the part that holds Animal may differ
        // between a new workbook and a merged one. The search below then needs no knowledge of it.
        // The shortest text for the smallest double is 5e-324, although the source above spells it
        // with 17 digits.
        for (const QString &part : test::ZipPartNames(e.target))
            if (part.startsWith(QStringLiteral("xl/worksheets/sheet")))
                xml += QString::fromUtf8(test::ZipPart(e.target, part));
        for (const char *text : {"<v>0.30000000000000004</v>", "<v>1.7976931348623157e+308</v>", "<v>5e-324</v>",
                                 "<v>1e+15</v>", "<v>0.1</v>"})
            EXPECT_TRUE(xml.contains(QLatin1String(text))) << pass << " " << text;
    }
}

// The export runs in a child process here, since it has to be killed in the middle of writing. The
// test then follows what stays: the old workbook untouched, the child's work files beside it, and
// those gone after the next export has passed, while files with similar names are still there.
TEST(ExportIntoAWorkbook, AKillWhileTheWorkbookIsWrittenLeavesTheOldOneAsItWas)
{
    Export e;
    ASSERT_TRUE(test::WriteZip(e.target, test::MinimalWorkbook({{QStringLiteral("Prices"), test::RowXml(1, {"#3"})},
                                                                {QStringLiteral("Animal"), test::RowXml(1, {"old"})}})));
    // Taken before the child starts, so that it is the state the kill must leave behind.
    const QByteArray before = test::FileBytes(e.target);
    QProcess child;
    child.setProgram(QStringLiteral(WORKBOOK_EXPORT_CHILD));
    child.setArguments({e.database, e.target});
    child.start();
    ASSERT_TRUE(child.waitForStarted(tarv::test::EventWaitMs));
    // The child says "writing" once the new file has bytes on the disk, and then waits to be killed.
    QByteArray said;
    // The output may arrive in pieces, so it is collected until the word is complete. The loop
    // also ends when the child has stopped or when nothing arrives within the wait, and the
    // assertion after it then shows what was said on both channels instead of letting the test
    // hang.
    while (!said.contains("writing") && child.state() == QProcess::Running && child.waitForReadyRead(tarv::test::EventWaitMs))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("writing")) << said.toStdString() << child.readAllStandardError().toStdString();
    // Has to be read while the child runs, because QProcess gives 0 once the process has ended.
    // The number is part of the names of the child's work files, which are looked for below.
    const QString killed = QString::number(child.processId());
    // On Unix this is SIGKILL, so no destructor or handler in the child gets to tidy up, and the
    // files it leaves are those of an export cut off at that point.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(tarv::test::EventWaitMs));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(test::FileBytes(e.target), before);
    // The killed export left its work files beside the workbook: the sheets' package and the zip
    // library's work file.
    const QDir folder(e.dir.path());
    // Lists the folder afresh at each call, since it is compared before and after the next export.
    // The filter for a leading dot drops the database and the workbook, which leaves the work
    // files and the lookalikes.
    auto hidden = [&] { return folder.entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\."))); };
    const QStringList left = hidden();
    // The name is built of a dot, the workbook's name, ".tmp", the process number and a counter
    // that starts at 0. The second file carries the same name with ".out." and six letters or
    // digits added. Both have to be there, or the cleanup checked below would have nothing to
    // prove.
    EXPECT_TRUE(left.contains(QStringLiteral(".book.xlsx.tmp") + killed + QStringLiteral("-0"))) << left.join(' ').toStdString();
    EXPECT_EQ(left.filter(QRegularExpression(QStringLiteral("^\\.book\\.xlsx\\.tmp") + killed + QStringLiteral("-0\\.out\\.[A-Za-z0-9]{6}$"))).size(), 1)
        << left.join(' ').toStdString();
    // Files that look like them and stay: of another workbook, or named otherwise.
    const QStringList alike = {QStringLiteral(".other.xlsx.tmp") + killed + QStringLiteral("-0"),
                               QStringLiteral(".book.xlsx.tmp") + killed + QStringLiteral("-0.bak"),
                               QStringLiteral(".book.xlsx.tmp") + killed + QStringLiteral("-1.AbC12"),
                               QStringLiteral(".book.xlsx.tmpx-0"),
                               QStringLiteral("book.xlsx.tmp") + killed + QStringLiteral("-0")};
    // Each of these differs from a work file's name in one respect: the workbook, an ending after
    // the counter, five letters in place of six, a letter where the number belongs, or no leading
    // dot. A cleanup that matched only the beginning of the name would delete some of them.
    for (const QString &name : alike) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }

    // The next export goes through and takes away what the killed one left, and nothing else.
    const QStringList messages = e.Run({MsgResult::Yes});
    ASSERT_EQ(messages.size(), 2);
    // Listed after the second export. Of the hidden files, exactly the lookalikes may remain.
    QStringList stay = hidden();
    for (const QString &name : alike)
        EXPECT_TRUE(QFile::exists(folder.filePath(name))) << name.toStdString();
    // The last lookalike has no leading dot, so hidden() does not list it and it must not be
    // expected there. Its survival is checked by the loop above. Both lists are sorted, as the
    // comparison minds the order and not just the names.
    QStringList expected = alike.filter(QRegularExpression(QStringLiteral("^\\.")));
    expected.sort();
    stay.sort();
    EXPECT_EQ(stay, expected);
    QString fault;
    const auto book = xlsx::ReadWorkbook(e.target, &fault);
    ASSERT_TRUE(book) << fault.toStdString();
    // Prices was the active sheet of the old workbook, so the seven new ones stand before it, and
    // the old Animal sheet is no longer there as an eighth.
    EXPECT_EQ(book->SheetNames(), (QStringList{"Result", "Pen", "Owner", "Diet", "Feed", "Period", "Animal", "Prices"}));
}

// Two kinds of numbers refer to sheets here and have to be treated differently. localSheetId
// counts a sheet's position from 0 and changes when sheets are inserted before it, while i in the
// calculation chain is the sheet's own sheetId and stays the same wherever the sheet stands.
TEST(ExportIntoAWorkbook, NamesAndTheCalculationChainFollowTheSheetsThatStay)
{
    Export e;
    const QString main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    // Animal stands first and Prices second, with Prices active through activeTab 1. The export
    // removes the first sheet and puts seven before the second, so every position in the workbook
    // changes.
    test::ZipParts parts = test::MinimalWorkbook({{QStringLiteral("Animal"), test::RowXml(1, {"old"})},
                                                  {QStringLiteral("Prices"), test::RowXml(1, {"#3"})}},
                                                 {}, QStringLiteral("<bookViews><workbookView activeTab=\"1\"/></bookViews>"));
    for (auto &[name, data] : parts) {
        // Four names for four rules: one local to Prices, whose position has to be renumbered; one
        // local to Animal; one whose formula refers to both sheets, with Animal quoted and in
        // lower case; and one that holds "Animal!A1" only inside a string constant, where it is
        // text and refers to nothing.
        if (name == QLatin1String("xl/workbook.xml"))
            data.replace("</sheets>", "</sheets><definedNames>"
                                      "<definedName name=\"Local\" localSheetId=\"1\">Prices!$A$1</definedName>"
                                      "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">Animal!$A$1</definedName>"
                                      "<definedName name=\"Both\">SUM(Prices!A1,'animal'!A1)</definedName>"
                                      "<definedName name=\"Text\">\"Animal!A1\"&amp;Prices!A1</definedName>"
                                      "</definedNames>");
        // Links the chain part added below to the workbook. Its Target is relative to the folder
        // xl, where the workbook part lies.
        if (name == QLatin1String("xl/_rels/workbook.xml.rels"))
            data.replace("</Relationships>", "<Relationship Id=\"rIdC\" Type=\"http://schemas.openxmlformats.org/"
                                             "officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\"/></Relationships>");
    }
    // Entries without a sheet number belong to the sheet of the entry before them.
    parts.push_back({QStringLiteral("xl/calcChain.xml"),
                     (QStringLiteral("<calcChain xmlns=\"") + main +
                      QStringLiteral("\"><c r=\"A1\" i=\"1\"/><c r=\"A2\"/><c r=\"B1\" i=\"2\"/><c r=\"B2\"/></calcChain>")).toUtf8()});
    // Written only after the loop and the push_back are done, so that the relationship and the
    // part it names go into the package together.
    ASSERT_TRUE(test::WriteZip(e.target, parts));
    ASSERT_EQ(e.Run({MsgResult::Yes}).size(), 2);

    QString fault;
    const auto book = xlsx::ReadWorkbook(e.target, &fault);
    ASSERT_TRUE(book) << fault.toStdString();
    EXPECT_EQ(book->SheetNames().join(QLatin1Char('|')), QStringLiteral("Result|Pen|Owner|Diet|Feed|Period|Animal|Prices"));
    // Looks at the XML itself, because the reader's sheets do not show names, the active tab or
    // the calculation chain.
    const QString workbook = QString::fromUtf8(test::ZipPart(e.target, QStringLiteral("xl/workbook.xml")));
    // Prices is now the eighth sheet; the names of the old Animal sheet go; a text constant is no reference.
    EXPECT_TRUE(workbook.contains(QStringLiteral("<definedName name=\"Local\" localSheetId=\"7\">Prices!$A$1</definedName>")))
        << workbook.toStdString();
    // These two names must go: the filter range was local to the old Animal sheet, and Both refers
    // to it, whatever the letter case and quotes. Text has to stay, so a plain search for the
    // sheet's name within the formulas would not pass all three checks.
    EXPECT_FALSE(workbook.contains(QLatin1String("_FilterDatabase")));
    EXPECT_FALSE(workbook.contains(QLatin1String("\"Both\"")));
    EXPECT_TRUE(workbook.contains(QLatin1String("\"Text\"")));
    // The tab at position 0 is now Result. The old value 1 would point at Pen.
    EXPECT_TRUE(workbook.contains(QLatin1String("activeTab=\"0\"")));
    const QString chain = QString::fromUtf8(test::ZipPart(e.target, QStringLiteral("xl/calcChain.xml")));
    // B2 had no number of its own and took 2 from the entry before it, and it is written with that
    // number now. The entries of Animal are gone, including A2, which belonged to it only through
    // A1. Had A2 been judged by its missing number alone, it would have been kept and would have
    // passed to another sheet.
    EXPECT_TRUE(chain.contains(QStringLiteral("<c r=\"B1\" i=\"2\"/><c r=\"B2\" i=\"2\"/></calcChain>"))) << chain.toStdString();
    EXPECT_FALSE(chain.contains(QLatin1String("\"A1\"")) || chain.contains(QLatin1String("\"A2\"")));
}

namespace {

// The parts of a minimal workbook with a sheet of its own and an old Animal sheet, each part passed
// through edit (name, bytes) before it is written.
template <typename Edit>
void WriteEditedWorkbook(const QString &path, Edit edit, const QString &workbookPr = {})
{
    // The third argument puts one shared string into the workbook, so that it has a shared strings
    // part which the callers can edit. workbookPr is passed on as the workbook's own settings and
    // is empty unless a test needs the 1904 dates.
    test::ZipParts parts = test::MinimalWorkbook({{QStringLiteral("Prices"), test::RowXml(1, {"#3"})},
                                                  {QStringLiteral("Animal"), test::RowXml(1, {"old"})}},
                                                 QStringLiteral("<si><t>x</t></si>"), workbookPr);
    for (auto &[name, data] : parts)
        edit(name, data);
    // The assertion ends only this helper and not the test that called it, which is also why the
    // helper returns nothing. The caller goes on and then fails at its next check of the file.
    ASSERT_TRUE(test::WriteZip(path, parts));
}

} // namespace

// New sheets need numbers above those the workbook already uses, for sheets, number formats and
// shape blocks. Each case sets one of these at a limit. The workbook then either has no room and
// is refused, or takes the sheets with numbers that a signed 32-bit integer could not hold.
TEST(ExportIntoAWorkbook, TheWorkbooksOwnNumbersCountInTheFormatsRangeAndAWorkbookWithoutRoomIsRefused)
{
    // IDMAP stands for the number under test and is replaced in each case that uses this drawing.
    const QByteArray vml = QByteArrayLiteral("<xml xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
                                             "<o:shapelayout><o:idmap data=\"IDMAP\"/></o:shapelayout></xml>");
    // A case expects one of two outcomes: a refusal with its reason, or, when refusal is empty, a
    // successful export whose edited part contains the text in written.
    struct Case {
        const char *what;
        const char *part;      // the part edited
        QByteArray from, to;   // its text replaced
        QString refusal;       // empty: the export goes in
        QString written;       // what the output then holds in that part
    };
    // 4294967295 is the largest unsigned 32-bit value, so nothing can follow it. After 2147483647
    // there is room: the seven sheets take 2147483648 to 2147483654, and the last of these is
    // looked for, while a single new number format takes 2147483648. The string counts are not
    // raised even at the top, because the shared strings go over as they are.
    const Case cases[] = {
        {"sheetId at the top", "xl/workbook.xml", "sheetId=\"1\"", "sheetId=\"4294967295\"",
         QStringLiteral("its sheet numbers (sheetId up to 4294967295) leave no room for the new sheets"), {}},
        {"sheetId past a signed int", "xl/workbook.xml", "sheetId=\"1\"", "sheetId=\"2147483647\"", {},
         QStringLiteral("sheetId=\"2147483654\"")},
        {"numFmtId at the top", "xl/styles.xml", "<cellXfs", "<numFmts count=\"1\"><numFmt numFmtId=\"4294967295\" formatCode=\"0.0\"/></numFmts><cellXfs",
         QStringLiteral("its number format numbers (numFmtId up to 4294967295) leave no room for the new sheets' formats"), {}},
        {"numFmtId past a signed int", "xl/styles.xml", "<cellXfs",
         "<numFmts count=\"1\"><numFmt numFmtId=\"2147483647\" formatCode=\"0.0\"/></numFmts><cellXfs", {},
         QStringLiteral("numFmtId=\"2147483648\"")},
        {"shape blocks at the top", "xl/drawings/vmlDrawing9.vml", "IDMAP", "4194302",
         QStringLiteral("its comment drawings' shape numbers (idmap up to 4194302) leave no room for the new sheets' comments"), {}},
        {"shape blocks past a signed int", "xl/drawings/vmlDrawing9.vml", "IDMAP", "2147483647",
         QStringLiteral("its comment drawings' shape numbers (idmap up to 2147483647) leave no room for the new sheets' comments"), {}},
        {"string count past a signed int", "xl/sharedStrings.xml", "<sst ", "<sst count=\"2147483647\" ", {},
         QStringLiteral("count=\"2147483647\"")},
        {"string count at the top", "xl/sharedStrings.xml", "<sst ", "<sst count=\"4294967295\" ", {},
         QStringLiteral("count=\"4294967295\"")},
    };
    for (const Case &c : cases) {
        Export e;
        // Called for every part of the package, so it has to pick the one it means by name. For
        // the drawing cases no part matches, as the minimal workbook has no drawing, and the file
        // comes out unedited.
        WriteEditedWorkbook(e.target, [&](const QString &name, QByteArray &data) {
            if (name == QLatin1String(c.part))
                data.replace(c.from, c.to);
        });
        // A drawing has to be added, not edited. The package just written is read back in full,
        // the drawing is appended and everything is written to the same path again; the parts are
        // all in memory before the file is overwritten.
        if (QLatin1String(c.part).endsWith(QLatin1String(".vml"))) {
            test::ZipParts parts;
            for (const QString &name : test::ZipPartNames(e.target))
                parts.push_back({name, test::ZipPart(e.target, name)});
            // Works on a copy, because replace changes the array it is called on and the
            // placeholder is needed again by the next case.
            parts.push_back({QLatin1String(c.part), QByteArray(vml).replace(c.from, c.to)});
            ASSERT_TRUE(test::WriteZip(e.target, parts));
        }
        const QByteArray before = test::FileBytes(e.target);
        const QStringList messages = e.Run({MsgResult::Yes});
        // Two messages also for the refusals: the workbook is sound in itself, so the question
        // comes first, and the lack of room is reported afterwards in other words than those for a
        // file that is no suitable workbook.
        ASSERT_EQ(messages.size(), 2) << c.what;
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(messages[1], QStringLiteral("The workbook '") + e.target + QStringLiteral("' cannot take the export's sheets: ") +
                                       c.refusal + QStringLiteral(". It was left as it is."))
                << c.what << ": " << messages[1].toStdString();
            EXPECT_EQ(test::FileBytes(e.target), before) << c.what;
            // The database and the workbook, and no work file: an export that gives up has to take
            // its own files away just as one that succeeds.
            EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << c.what;
            continue;
        }
        EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The following data have been successfully exported"))) << c.what;
        const QString part = QString::fromUtf8(test::ZipPart(e.target, QLatin1String(c.part)));
        EXPECT_TRUE(part.contains(c.written)) << c.what << ": " << part.toStdString();
        // A number that overflowed a signed integer would be written as a negative one, and its
        // attribute would begin with a minus sign.
        EXPECT_FALSE(part.contains(QLatin1String("=\"-"))) << c.what;
        QString fault;
        const auto book = xlsx::ReadWorkbook(e.target, &fault);
        ASSERT_TRUE(book) << c.what << ": " << fault.toStdString();
        EXPECT_EQ(book->SheetNames().join(QLatin1Char('|')), QStringLiteral("Result|Pen|Owner|Diet|Feed|Period|Animal|Prices"))
            << c.what;
    }
}

// A workbook may count its days from 1900 or from 1904, and the same day then has numbers that lie
// 1462 apart. The test exports the same database into a new workbook and into one of the 1904 kind
// and demands that the reader gives the same dates for both.
TEST(ExportIntoAWorkbook, AWorkbookThatCountsItsDatesFrom1904ReadsBackTheSameDates)
{
    // The dates of a new workbook (counted from 1900) are what the 1904 workbook must read back.
    Export reference;
    reference.Run();
    QString fault;
    const auto expected = xlsx::ReadWorkbook(reference.target, &fault);
    ASSERT_TRUE(expected) << fault.toStdString();

    // Both spellings mean true in XML's boolean type, so the export and the reader have to know
    // the two of them.
    for (const char *flag : {"1", "true"}) {
        Export e;
        // The edit changes nothing. Only the workbook's settings differ from the plain case.
        WriteEditedWorkbook(e.target, [](const QString &, QByteArray &) {},
                            QStringLiteral("<workbookPr date1904=\"") + QLatin1String(flag) + QStringLiteral("\"/>"));
        ASSERT_EQ(e.Run({MsgResult::Yes}).size(), 2) << flag;
        const auto book = xlsx::ReadWorkbook(e.target, &fault);
        ASSERT_TRUE(book) << fault.toStdString();
        EXPECT_TRUE(book->date1904);
        int dates = 0;
        // Goes through the sheets of the new workbook and finds each by name in the merged one,
        // since the kept sheet Prices shifts no position but stands among them as an extra.
        for (const xlsx::Sheet &sheet : expected->sheets) {
            const xlsx::Sheet *merged = book->Find(sheet.name);
            ASSERT_TRUE(merged) << sheet.name.toStdString();
            ASSERT_EQ(merged->LastRow(), sheet.LastRow()) << sheet.name.toStdString();
            for (int row = 1; row <= sheet.LastRow(); ++row)
                for (int column = 1; column <= 60; ++column) {
                    // The numbers are compared as the reader gives them, so it has to bring both
                    // workbooks to one count. If the export wrote 1900 numbers into the 1904
                    // workbook, or the reader forgot the shift, got would differ from want by 1462
                    // in every date cell.
                    const xlsx::Cell &want = sheet.At(row, column), &got = merged->At(row, column);
                    EXPECT_EQ(got.kind, want.kind) << flag << " " << sheet.name.toStdString() << " " << row << ":" << column;
                    EXPECT_EQ(got.number, want.number) << flag << " " << sheet.name.toStdString() << " " << row << ":" << column;
                    // Counts the date cells by adding true as 1. The check after the loops makes
                    // sure that there were some, because otherwise the comparison would pass
                    // without having tested a single date.
                    dates += want.kind == xlsx::Cell::Kind::Date;
                }
        }
        EXPECT_GT(dates, 5);
        // The flag must still be there. Dropping it would make the kept sheet's dates mean other
        // days.
        EXPECT_TRUE(test::ZipPart(e.target, QStringLiteral("xl/workbook.xml")).contains("date1904"));
    }

    // A date before the first day of the 1904 system cannot be written into such a workbook.
    Export early;
    // One day before the first day of the 1904 count, so its number would be negative. The
    // database is changed before the export runs, and the fault shows only while the records are
    // written, after the question: that is why two messages follow and the old file has to be
    // intact.
    db::Connection::Open(early.database)->Execute(QStringLiteral("UPDATE Period SET PerDate = '1903-12-31' WHERE PeriodRecord = 1"));
    WriteEditedWorkbook(early.target, [](const QString &, QByteArray &) {}, QStringLiteral("<workbookPr date1904=\"1\"/>"));
    const QByteArray before = test::FileBytes(early.target);
    const QStringList messages = early.Run({MsgResult::Yes});
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains(QLatin1String("the date lies before 1904-01-01, where the dates of this workbook begin")))
        << messages[1].toStdString();
    EXPECT_EQ(test::FileBytes(early.target), before);
}

// The workbook's relationships say which parts hold its strings and styles. If they are ambiguous
// or of an unknown type, cells could be read with the wrong texts or formats. The merge and the
// reader must both refuse, for the same reason, so that neither accepts what the other does not.
TEST(ExportIntoAWorkbook, SharedStringsOrStylesNamedTwiceOrByAnUnknownTypeAreRefusedByTheMergeAndTheReader)
{
    // A QByteArray and not a plain literal, so that the + in the cases below joins texts.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    struct Case {
        const char *what;
        QByteArray from, to;   // in the workbook's relationships
        QString fault;
    };
    // The first case has lost one letter, the "s" of relationships; the second differs in the case
    // of a single letter. The last two add a second relationship of a known type before the
    // closing tag. Styles named twice are refused even though both entries point at the same part.
    const Case cases[] = {
        {"misspelled shared strings", rel + "/sharedStrings", "http://schemas.openxmlformats.org/officeDocument/2006/relationship/sharedStrings",
         QStringLiteral("its shared strings are named by the relationship type 'http://schemas.openxmlformats.org/officeDocument/2006/"
                        "relationship/sharedStrings', which the format does not know")},
        {"shared strings in another letter case", rel + "/sharedStrings", rel + "/sharedstrings",
         QStringLiteral("its shared strings are named by the relationship type '") + QLatin1String(rel) +
             QStringLiteral("/sharedstrings', which the format does not know")},
        {"shared strings named twice", "</Relationships>",
         "<Relationship Id=\"rIdT2\" Type=\"" + rel + "/sharedStrings\" Target=\"strings2.xml\"/></Relationships>",
         QStringLiteral("its workbook part names two shared strings parts")},
        {"styles named twice", "</Relationships>",
         "<Relationship Id=\"rIdS2\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/></Relationships>",
         QStringLiteral("its workbook part names two styles parts")},
    };
    for (const Case &c : cases) {
        Export e;
        // Changes two parts: the relationships as the case says, and the shared strings, which
        // hold two entries afterwards.
        WriteEditedWorkbook(e.target, [&](const QString &name, QByteArray &data) {
            if (name == QLatin1String("xl/_rels/workbook.xml.rels"))
                data.replace(c.from, c.to);
            if (name == QLatin1String("xl/sharedStrings.xml"))
                data.replace("<si><t>x</t></si>", "<si><t>x</t></si><si><t>y</t></si>");
        });
        const QByteArray before = test::FileBytes(e.target);
        const QStringList messages = e.Run({MsgResult::Yes});
        // A single message although Yes was on offer: the fault is found when the workbook is
        // chosen, before there is a question to answer.
        ASSERT_EQ(messages.size(), 1) << c.what;
        EXPECT_EQ(messages[0], QStringLiteral("The file '") + e.target +
                                   QStringLiteral("' is not a workbook that the export can write into (") + c.fault +
                                   QStringLiteral("). It was left as it is; choose another file name."))
            << c.what << ": " << messages[0].toStdString();
        EXPECT_EQ(test::FileBytes(e.target), before) << c.what;
        QString fault;
        // The reader is tried on the same untouched file. Its message has to contain the same
        // reason, though it may add words of its own around it.
        EXPECT_FALSE(xlsx::ReadWorkbook(e.target, &fault)) << c.what;
        EXPECT_TRUE(fault.contains(c.fault)) << c.what << ": " << fault.toStdString();
    }
}

// A package that lists, beside the relationship that names its workbook part, one whose type only ends
// the same way (to a part it lacks): the export writes into the workbook part the format's type names and
// reads the result back from it, whichever of the two is listed first and whatever their ids.
TEST(ExportIntoAWorkbook, TheWorkbookPartIsTheOneTheFormatsOwnRelationshipTypeNamesForTheMergeAndItsReadBack)
{
    // The two templates differ in the type and the target. Each takes its Id through %1, so that
    // the cases can vary the order and the ids independently of each other.
    const QString own = QStringLiteral("<Relationship Id=\"%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                       "relationships/officeDocument\" Target=\"xl/workbook.xml\"/>");
    const QString lookalike = QStringLiteral("<Relationship Id=\"%1\" Type=\"urn:example:relationships/officeDocument\" "
                                             "Target=\"xl/elsewhere.xml\"/>");
    // Two orders times two ways of giving out the ids. A search that took the first entry, the
    // last one, or the one with the lowest id would fail in at least one of the four.
    const struct {
        const char *what;
        QString listed;
    } cases[] = {
        {"the format's own first", own.arg(QLatin1String("rId1")) + lookalike.arg(QLatin1String("rId2"))},
        {"the format's own first, the ids the other way round", own.arg(QLatin1String("rId2")) + lookalike.arg(QLatin1String("rId1"))},
        {"the format's own second", lookalike.arg(QLatin1String("rId1")) + own.arg(QLatin1String("rId2"))},
        {"the format's own second, the ids the other way round", lookalike.arg(QLatin1String("rId2")) + own.arg(QLatin1String("rId1"))},
    };
    for (const auto &c : cases) {
        Export e;
        test::ZipParts parts = test::MinimalWorkbook({{QStringLiteral("Prices"), test::RowXml(1, {"#3"})},
                                                      {QStringLiteral("Animal"), test::RowXml(1, {"old"})}});
        // Replaces the second part of the minimal workbook, which holds the package's own
        // relationships. It is picked by its position, so a change to the order in which
        // MinimalWorkbook lists its parts has to be followed here.
        parts[1].second = (QStringLiteral("<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                          "relationships\">") + c.listed + QStringLiteral("</Relationships>"))
                              .toUtf8();
        ASSERT_TRUE(test::WriteZip(e.target, parts)) << c.what;
        QString fault;
        // Read before the export as well, to show that the reader takes the workbook as it is and
        // that a failure further down comes from the merge.
        EXPECT_TRUE(xlsx::ReadWorkbook(e.target, &fault)) << c.what << ": " << fault.toStdString();
        const QStringList messages = e.Run({MsgResult::Yes});
        ASSERT_EQ(messages.size(), 2) << c.what << ": " << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The following data have been successfully exported to: ")))
            << c.what << ": " << messages[1].toStdString();
        const auto merged = xlsx::ReadWorkbook(e.target, &fault);
        ASSERT_TRUE(merged) << c.what << ": " << fault.toStdString();
        // Asserted, since the pointer is used on the next line. The number 3 then shows that the
        // kept sheet has come along with its content and not just with its name.
        ASSERT_TRUE(merged->Find(QStringLiteral("Prices"))) << c.what;
        EXPECT_EQ(merged->Find(QStringLiteral("Prices"))->At(1, 1).number, 3) << c.what;
        EXPECT_TRUE(merged->Find(QStringLiteral("Animal"))) << c.what;
    }
}

TEST(ExportIntoAWorkbook, AMergedWorkbookThatDoesNotReadBackDoesNotTakeTheOldOnesPlace)
{
    // The merge carries the shared strings over untouched; the reader refuses them (a document type
    // declaration), so the merged workbook's sheets cannot be read.
    Export e;
    // Puts the document type after the XML declaration, the place where XML allows it, so that the
    // part is refused for the declaration of the type and not for being badly formed.
    WriteEditedWorkbook(e.target, [](const QString &name, QByteArray &data) {
        if (name == QLatin1String("xl/sharedStrings.xml"))
            data.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?><!DOCTYPE sst>");
    });
    const QByteArray before = test::FileBytes(e.target);
    const QStringList messages = e.Run({MsgResult::Yes});
    // The workbook passes the check at its choice and the question is asked. The fault appears
    // only when the finished result is read back, which the export does before the result takes
    // the old file's place.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The workbook '") + e.target +
                                       QStringLiteral("' cannot take the export's sheets: the workbook made of them cannot be read back (")))
        << messages[1].toStdString();
    // The reader's own reason in the brackets is left open here, so only the beginning and the end
    // of the message are pinned.
    EXPECT_TRUE(messages[1].endsWith(QStringLiteral("). It was left as it is."))) << messages[1].toStdString();
    EXPECT_EQ(test::FileBytes(e.target), before);
    EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

namespace {

// Every sheet of want, cell for cell (kind, number, text), in got.
void ExpectSameSheets(const xlsx::Workbook &want, const xlsx::Workbook &got, const char *what)
{
    // Runs through want's sheets only. Sheets that got has besides them are not an error, which
    // lets the callers compare the seven new ones, or a kept one alone, with a whole merged
    // workbook. Cells are compared up to column 60.
    for (const xlsx::Sheet &sheet : want.sheets) {
        const xlsx::Sheet *other = got.Find(sheet.name);
        ASSERT_TRUE(other) << what << ": " << sheet.name.toStdString();
        // The row counts have to agree first, as rows beyond want's last one would not be visited
        // by the loop. The assertions end this helper only, and the calling test goes on with its
        // next check.
        ASSERT_EQ(other->LastRow(), sheet.LastRow()) << what << ": " << sheet.name.toStdString();
        for (int row = 1; row <= sheet.LastRow(); ++row)
            for (int column = 1; column <= 60; ++column) {
                const xlsx::Cell &w = sheet.At(row, column), &g = other->At(row, column);
                const std::string where = std::string(what) + ": " + sheet.name.toStdString() + " " +
                                          std::to_string(row) + ":" + std::to_string(column);
                // The kinds are cast to int so that a failure prints them as numbers. A wrong kind
                // ends the comparison, since nearly every later cell of the sheet would tend to
                // differ as well; a wrong number or text is reported and the loop goes on.
                ASSERT_EQ(int(g.kind), int(w.kind)) << where;
                EXPECT_EQ(g.number, w.number) << where;
                EXPECT_EQ(g.text, w.text) << where;
            }
    }
}

} // namespace

// Runs workbooks with unusual styles parts through both the merge and the reader. Each case has
// one verdict for the two: either both refuse with the same reason, or the merge succeeds and the
// reader gives the new sheets just as it gives those of a new workbook.
TEST(ExportIntoAWorkbook, TheMergeAndTheReaderTakeFormatNumbersCellFormatsAndPartNamesByOneRule)
{
    // The new sheets as a new workbook holds them: what every merged workbook must read back.
    Export reference;
    reference.Run();
    QString fault;
    const auto expected = xlsx::ReadWorkbook(reference.target, &fault);
    ASSERT_TRUE(expected) << fault.toStdString();

    const QString styles = QStringLiteral("xl/styles.xml");
    // Returns the edit as a function that the case runs later. Its texts are captured by value,
    // because the parameters are gone by the time it is called.
    auto replace = [](const char *part, QByteArray from, QByteArray to) {
        return [=](test::ZipParts &parts) {
            for (auto &[name, data] : parts)
                if (name == QLatin1String(part))
                    data.replace(from, to);
        };
    };
    // The styles under another name, the workbook's relationship naming them by target.
    auto renameStyles = [&](const QString &name, const QByteArray &target) {
        // Changes the part's name in the package and the target in the relationship in one pass.
        // The two are given separately since they need not be spelled alike: the target
        // "my%20styles.xml" has to find the part "my styles.xml", and in another case only a
        // fragment is added to the target.
        return [=](test::ZipParts &parts) {
            for (auto &[n, data] : parts) {
                if (n == styles)
                    n = name;
                if (n == QLatin1String("xl/_rels/workbook.xml.rels"))
                    data.replace("Target=\"styles.xml\"", "Target=\"" + target + "\"");
            }
        };
    };
    struct Case {
        const char *what;
        std::function<void(test::ZipParts &)> edit;
        QString refusal;   // of the merge and the reader alike; empty: merged, and read as written
    };
    // The empty refusals mark what must be accepted: a format number above the signed range, an
    // escaped target and a target with a fragment. The others must be refused, among them two
    // parts whose names differ only in letter case, as part names are compared without regard to
    // it.
    const Case cases[] = {
        {"numFmtId past a signed int",
         replace("xl/styles.xml", "<cellXfs",
                 "<numFmts count=\"1\"><numFmt numFmtId=\"2147483647\" formatCode=\"0.0\"/></numFmts><cellXfs"),
         {}},
        {"a second list of cell formats", replace("xl/styles.xml", "</cellXfs>", "</cellXfs><cellXfs count=\"1\"><xf numFmtId=\"14\"/></cellXfs>"),
         QStringLiteral("its styles hold two lists of cell formats (cellXfs)")},
        {"another element among the cell formats", replace("xl/styles.xml", "</cellXfs>", "<extLst/></cellXfs>"),
         QStringLiteral("its list of cell formats (cellXfs) holds something other than cell formats (xf)")},
        {"two parts named alike",
         [&](test::ZipParts &parts) {
             for (const auto &[name, data] : parts)
                 if (name == styles) {
                     // The loop has to end right after this, because adding a part may move the
                     // others and invalidate the loop's own position.
                     parts.push_back({QStringLiteral("xl/Styles.xml"), data});
                     break;
                 }
         },
         QStringLiteral("its package holds two parts named alike, 'xl/styles.xml' and 'xl/Styles.xml', which makes it ambiguous")},
        {"styles named but missing",
         [&](test::ZipParts &parts) {
             // Takes the part away but leaves the relationship that names it. A workbook that
             // names no styles at all is another matter and is accepted in a later test.
             std::erase_if(parts, [&](const auto &part) { return part.first == styles; });
         },
         QStringLiteral("its styles part xl/styles.xml is missing")},
        {"an escape in the styles' target", renameStyles(QStringLiteral("xl/my styles.xml"), "my%20styles.xml"), {}},
        {"a fragment in the styles' target", renameStyles(styles, "styles.xml#main"), {}},
    };
    for (const Case &c : cases) {
        Export e;
        // Prices holds a number and, through "@45356", a date. The date depends on the styles
        // part, so it shows whether the kept sheet's formats survived the edit and the merge.
        test::ZipParts parts = test::MinimalWorkbook({{QStringLiteral("Prices"), test::RowXml(1, {"#3", "@45356"})},
                                                      {QStringLiteral("Animal"), test::RowXml(1, {"old"})}},
                                                     QStringLiteral("<si><t>x</t></si>"));
        c.edit(parts);
        ASSERT_TRUE(test::WriteZip(e.target, parts)) << c.what;
        const QByteArray before = test::FileBytes(e.target);
        const QStringList messages = e.Run({MsgResult::Yes});
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(messages.size(), 1) << c.what << ": " << messages.join(QLatin1Char('\n')).toStdString();
            // Goes on with the next case rather than ending the test, so that one run shows all
            // the cases that fail. The same is done below for a missing workbook or sheet.
            if (messages.size() != 1)
                continue;
            EXPECT_EQ(messages[0], QStringLiteral("The file '") + e.target +
                                       QStringLiteral("' is not a workbook that the export can write into (") + c.refusal +
                                       QStringLiteral("). It was left as it is; choose another file name."))
                << c.what << ": " << messages[0].toStdString();
            EXPECT_EQ(test::FileBytes(e.target), before) << c.what;
            EXPECT_FALSE(xlsx::ReadWorkbook(e.target, &fault)) << c.what;
            EXPECT_TRUE(fault.contains(c.refusal)) << c.what << ": " << fault.toStdString();
            continue;
        }
        EXPECT_EQ(messages.size(), 2) << c.what;
        // value(1) gives an empty string if there is no second message, where an index past the
        // end would stop the program.
        EXPECT_TRUE(messages.value(1).startsWith(QStringLiteral("The following data have been successfully exported")))
            << c.what << ": " << messages.join(QLatin1Char('\n')).toStdString();
        const auto merged = xlsx::ReadWorkbook(e.target, &fault);
        EXPECT_TRUE(merged) << c.what << ": " << fault.toStdString();
        if (!merged)
            continue;
        ExpectSameSheets(*expected, *merged, c.what);
        // The kept sheet's number and date as they were.
        const xlsx::Sheet *prices = merged->Find(QStringLiteral("Prices"));
        EXPECT_TRUE(prices) << c.what;
        if (!prices)
            continue;
        // The kinds are enough here: the date stays a date only if its cell still names a format
        // that shows one after the new formats were added.
        EXPECT_EQ(int(prices->At(1, 1).kind), int(xlsx::Cell::Kind::Number)) << c.what;
        EXPECT_EQ(int(prices->At(1, 2).kind), int(xlsx::Cell::Kind::Date)) << c.what;
    }
}

// Tests the comparison on its own, without an export: a workbook with known cells stands for what
// was read back, and a WrittenSheet for what was written. Each case alters one written cell and
// expects the message for exactly that cell.
TEST(ExportIntoAWorkbook, TheReadBackComparesTheHeaderAndTheFirstRecordCellByCell)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // One row of field names and one record, with a number, a date and a text, so that each kind
    // of cell is there to be mistaken for another.
    ASSERT_TRUE(test::WriteZip(path, test::MinimalWorkbook({{QStringLiteral("Animal"),
                                                             test::RowXml(1, {"AnimalRecord", "iDate", "Note"}) +
                                                                 test::RowXml(2, {"#1", "@45356", "x"})}})));
    // What the export wrote, changed by each case.
    auto written = [](const std::function<void(xlsx::WrittenSheet &)> &change) {
        // WrittenSheet counts rows and columns from 0, while the messages name cells as a
        // spreadsheet does: the cell (1, 1) is B2 in the messages. The change comes last and so
        // overrides the matching cells set before it, or adds one that the workbook lacks.
        xlsx::WrittenSheet w;
        w.Text(0, 0, QStringLiteral("AnimalRecord"));
        w.Text(0, 1, QStringLiteral("iDate"));
        w.Text(0, 2, QStringLiteral("Note"));
        w.Number(1, 0, 1);
        w.Date(1, 1, 45356);
        w.Text(1, 2, QStringLiteral("x"));
        change(w);
        return w;
    };
    struct Case {
        const char *what;
        std::function<void(xlsx::WrittenSheet &)> change;
        QString fault;
    };
    // The text with a NUL counts as equal: it is three characters long as written, the workbook
    // holds only the "x" before the NUL, and the comparison has to allow for that cut. The last
    // case writes to the fourth column, which the sheet does not have, and so reads as nothing.
    const Case cases[] = {
        {"as written", [](xlsx::WrittenSheet &) {}, {}},
        {"a text cut at its NUL", [](xlsx::WrittenSheet &w) { w.Text(1, 2, QStringLiteral("x\0y")); }, {}},
        {"a number read as a date", [](xlsx::WrittenSheet &w) { w.Number(1, 1, 45356); },
         QStringLiteral("the sheet Animal, cell B2, reads as a date where a number was written")},
        {"another text", [](xlsx::WrittenSheet &w) { w.Text(1, 2, QStringLiteral("y")); },
         QStringLiteral("the sheet Animal, cell C2, reads as another value where a text was written")},
        {"another field name", [](xlsx::WrittenSheet &w) { w.Text(0, 1, QStringLiteral("PenID")); },
         QStringLiteral("the sheet Animal, cell B1, reads as another value where a text was written")},
        {"another date", [](xlsx::WrittenSheet &w) { w.Date(1, 1, 45357); },
         QStringLiteral("the sheet Animal, cell B2, reads as another value where a date was written")},
        {"a cell the sheet lacks", [](xlsx::WrittenSheet &w) { w.Boolean(1, 3, true); },
         QStringLiteral("the sheet Animal, cell D2, reads as nothing where a yes/no value was written")},
    };
    for (const Case &c : cases) {
        QString fault;
        const auto book = xlsx::WorkbookFile::Open(path, &fault);
        ASSERT_TRUE(book) << fault.toStdString();
        const auto differs = xlsx::SheetReadBackFault(*book, QStringLiteral("Animal"), written(c.change), 1);
        // No difference comes back as an empty optional, which value_or turns into the empty
        // string that the accepted cases expect.
        EXPECT_EQ(differs.value_or(QString()), c.fault) << c.what;
    }
}

namespace {

// A kept sheet's part through the rewriting, and whether it read a formula cell and a selected view.
struct Rewritten {
    // The output as far as it was written. After a fault it may hold a beginning of the sheet, and
    // the two flags stay false because they are read only after a successful end.
    std::string part;
    bool formula = false, selection = false;
    QString fault;
};

// Fed whole, a byte at a time, or in two pieces, the first of split bytes.
Rewritten Rewrite(const std::string &part, bool whole, xlsx::merge::KeptSheetEdit edit = {true, true}, size_t split = 0)
{
    Rewritten r;
    try {
        // The rewriter writes into r.part through a pointer, so r has to outlive it. It is
        // declared outside the try block for that reason and to be returned after a fault too.
        xlsx::merge::KeptSheetRewrite rewrite(QStringLiteral("xl/worksheets/sheet1.xml"), edit, &r.part);
        // A split wins over whole. It has to be smaller than the part, since the second piece's
        // length is the difference of the two.
        if (split > 0) {
            rewrite.Take(part.data(), split);
            rewrite.Take(part.data() + split, part.size() - split);
        } else if (whole) {
            rewrite.Take(part.data(), part.size());
        } else {
            // With pieces of one byte every tag, name and multi-byte character is cut at each
            // possible place, so the rewriter can pass only if it carries its state from one call
            // of Take to the next.
            for (const char &c : part)
                rewrite.Take(&c, 1);
        }
        // Tells the rewriter that nothing more comes. Only then can it know that a part stops
        // inside a tag or with open elements, so faults of that kind are thrown here and not by
        // Take.
        rewrite.Finish();
        r.formula = rewrite.SawFormula();
        r.selection = rewrite.SawSelection();
    } catch (const xlsx::merge::Fault &f) {
        r.fault = f.reason;
    }
    return r;
}

// A sheet's part with one row of cells, and what follows its cells.
std::string InSheet(const std::string &cells, const std::string &after = {})
{
    // The XML declaration at the start is 21 characters long. The cases below cut it off with
    // substr(21) to put another one in its place, so the two have to be changed together.
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
           "<row r=\"1\">" + cells + "</row></sheetData>" + after + "</worksheet>";
}

std::string Utf16(const std::string &utf8, bool littleEndian, bool byteOrderMark)
{
    // Goes through Qt's string to get UTF-16 units. A character beyond the first 65536 becomes two
    // units, and each is written in the byte order asked for. For example "<" is 3C 00 with the
    // low byte first and 00 3C with the high byte first.
    const std::u16string text = QString::fromStdString(utf8).toStdU16String();
    std::string bytes = byteOrderMark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (const char16_t unit : text) {
        const char low = char(unit & 0xFF), high = char(unit >> 8);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// A workbook of two sheets, Prices (kept by the export) with the rows given and an old Animal sheet (replaced),
// whose styles part holds the style sheet's sections given, with the content types that other programs
// need to open it; each part passed through edit before it is written.
test::ZipParts KeptSheetWorkbook(const QString &prices, const QString &styleSections,
                                 const std::function<void(test::ZipParts &)> &edit)
{
    const QString main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    // The tests that replace the kept sheet reach it as parts[2], so the order of
    // MinimalWorkbook's parts matters to them: the content types, the package's relationships and
    // then the sheet Prices come first.
    test::ZipParts parts = test::MinimalWorkbook({{QStringLiteral("Prices"), prices}, {QStringLiteral("Animal"), test::RowXml(1, {"old"})}},
                                                 QStringLiteral("<si><t>x</t></si>"));
    const QString sheetType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    for (auto &[name, data] : parts) {
        // The content types are replaced as a whole by a list that names each part of this
        // workbook. Both places of %1 are filled by the one arg call, as the two sheets are of the
        // same type. A part that a test adds under a new name is covered only by the defaults for
        // its extension.
        if (name == QLatin1String("[Content_Types].xml"))
            data = QStringLiteral(
                       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"%1\"/>"
                       "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"%1\"/>"
                       "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                       "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                       "</Types>")
                       .arg(sheetType)
                       .toUtf8();
        else if (name == QLatin1String("xl/styles.xml"))
            data = (QStringLiteral("<?xml version=\"1.0\"?><styleSheet xmlns=\"") + main + QStringLiteral("\">") + styleSections +
                    QStringLiteral("</styleSheet>"))
                       .toUtf8();
    }
    // Callers without an edit pass {}, which makes an empty function, and calling an empty
    // std::function throws.
    if (edit)
        edit(parts);
    return parts;
}

// The kind of a cell as a word, for messages.
std::string KindWord(const xlsx::Cell &cell)
{
    // The words stand in the order of Kind's enumerators, as the kind's number is the index. A
    // kind added to the enumeration needs its word at the same place here, or the messages would
    // name the wrong kind or read past the array.
    static const char *const words[] = {"nothing", "number", "text", "yes/no", "date", "error", "formula"};
    return words[int(cell.kind)];
}

} // namespace

// A kept sheet's formula cells lose their cached results and its views their selection, however the
// tags are written (white space after a name, prefixes, quotes, a ">" in a value, a result before its
// formula, UTF-16 with a declaration of any length), and nothing else changes, byte for byte, fed whole,
// a byte at a time, or in two pieces split anywhere in its declaration.
TEST(ExportIntoAWorkbook, AKeptSheetLosesItsFormulasResultsAndSelectionHoweverItsTagsAreWritten)
{
    // in is the sheet's part and out the exact bytes expected from it. The two flags say what the
    // rewriter must report as seen, which is apart from what it changes.
    struct Case {
        const char *what;
        std::string in, out;
        bool formula, selection;
    };
    const std::string declaration16 = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>";
    const std::string declaration8 = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
    const std::string unicode = "<c r=\"A1\" t=\"str\"><f>\"\xC3\xA9\xF0\x9D\x84\x9E\"</f><v>\xC3\xA9\xF0\x9D\x84\x9E</v></c>";
    const std::string unicodeOut = "<c r=\"A1\"><f>\"\xC3\xA9\xF0\x9D\x84\x9E\"</f></c>";
    // With 40000 blanks the declaration is over 80000 bytes long in UTF-16 and so crosses the 64
    // KB of one piece. In UTF-8 a blank is one byte, so that case asks for 70000.
    auto longDeclaration = [](const std::string &encoding, size_t blanks = 40000) {
        return "<?xml version=\"1.0\"" + std::string(blanks, ' ') + "encoding=\"" + encoding + "\" standalone=\"yes\"?>";
    };
    // The first case shows which attributes go: t with the values str, b and e describes the
    // cached result and is dropped together with it, whereas t="n" and the style s stay. White
    // space before a dropped attribute goes along with it. UTF-16 comes out as UTF-8, so the
    // encoding named in its declaration has to change as well; a declaration that names none stays
    // as it is.
    const Case cases[] = {
        {"a result of each kind",
         InSheet("<c r=\"A1\" t=\"str\"><f>\"a\"</f><v>a</v></c><c r=\"B1\" t=\"b\"><f>TRUE()</f><v>1</v></c>"
                 "<c r=\"C1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"D1\" t=\"n\"><f>1+2</f><v>3</v></c>"
                 "<c r=\"E1\" s=\"3\"><f>1</f><v></v></c>"),
         InSheet("<c r=\"A1\"><f>\"a\"</f></c><c r=\"B1\"><f>TRUE()</f></c><c r=\"C1\"><f>1/0</f></c>"
                 "<c r=\"D1\" t=\"n\"><f>1+2</f></c><c r=\"E1\" s=\"3\"><f>1</f></c>"),
         true, false},
        {"white space after the names",
         InSheet("<c\tr=\"A1\"\nt=\"str\"><f\tt=\"normal\">A2</f\n><v\r\n>x</v ></c\t><c r=\"B1\" t=\"str\"><f\r\n>B2</f><v\n/></c>"),
         InSheet("<c\tr=\"A1\"><f\tt=\"normal\">A2</f\n></c\t><c r=\"B1\"><f\r\n>B2</f></c>"), true, false},
        {"prefixed names, quotes and a '>' in a value",
         InSheet("<x:c r=\"A1\" t = 'str' note=\"1>0\"><x:f t=\"shared\" ref=\"A1:A2\" si=\"0\">B1&amp;\"&gt;\"</x:f><x:v>b&gt;</x:v></x:c>"
                 "<x:c r=\"A2\" t=\"str\"><x:f t=\"shared\" si=\"0\"/><x:v>c</x:v></x:c>"),
         InSheet("<x:c r=\"A1\" note=\"1>0\"><x:f t=\"shared\" ref=\"A1:A2\" si=\"0\">B1&amp;\"&gt;\"</x:f></x:c>"
                 "<x:c r=\"A2\"><x:f t=\"shared\" si=\"0\"/></x:c>"),
         true, false},
        {"the result before its formula",
         InSheet("<c r=\"A1\" t=\"inlineStr\"><is><t>old</t></is><!-- kept --><f>A2</f><v/></c>"),
         InSheet("<c r=\"A1\"><!-- kept --><f>A2</f></c>"), true, false},
        {"markup that only looks like a formula",
         InSheet("<c r=\"A1\" t=\"s\"><!-- <f>x</f> --><v>0</v></c><c r=\"B1\" t=\"str\" note=\"&lt;f>\"><v><![CDATA[<f>]]></v></c>"
                 "<c r=\"C1\" s=\"2\"/><?f x?>",
                 "<extLst><ext><x14:cfRule><xm:f>A1>0</xm:f></x14:cfRule></ext></extLst>"),
         InSheet("<c r=\"A1\" t=\"s\"><!-- <f>x</f> --><v>0</v></c><c r=\"B1\" t=\"str\" note=\"&lt;f>\"><v><![CDATA[<f>]]></v></c>"
                 "<c r=\"C1\" s=\"2\"/><?f x?>",
                 "<extLst><ext><x14:cfRule><xm:f>A1>0</xm:f></x14:cfRule></ext></extLst>"),
         false, false},
        {"selected views",
         "<worksheet><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/><sheetView\ttabSelected = 'true'\nzoomScale=\"90\">"
         "</sheetView><sheetView tabSelected=\"0\"/></sheetViews><sheetData/></worksheet>",
         "<worksheet><sheetViews><sheetView workbookViewId=\"0\"/><sheetView\nzoomScale=\"90\">"
         "</sheetView><sheetView tabSelected=\"0\"/></sheetViews><sheetData/></worksheet>",
         false, true},
        {"UTF-16LE with its byte order mark", Utf16(declaration16 + InSheet(unicode).substr(21), true, true),
         declaration8 + InSheet(unicodeOut).substr(21), true, false},
        {"UTF-16BE without one", Utf16(declaration16 + InSheet(unicode).substr(21), false, false),
         declaration8 + InSheet(unicodeOut).substr(21), true, false},
        // Declarations longer than a piece of the stream (64 KB), of white space as XML allows in them.
        {"UTF-16LE with a long declaration", Utf16(longDeclaration("UTF-16") + InSheet(unicode).substr(21), true, true),
         longDeclaration("UTF-8") + InSheet(unicodeOut).substr(21), true, false},
        {"UTF-16BE with a long declaration in single quotes, without a byte order mark",
         Utf16("<?xml\r\nversion='1.0'" + std::string(40000, '\t') + "encoding = 'utf-16'\n?>" + InSheet(unicode).substr(21), false, false),
         "<?xml\r\nversion='1.0'" + std::string(40000, '\t') + "encoding = \"UTF-8\"\n?>" + InSheet(unicodeOut).substr(21), true, false},
        {"UTF-16LE with a long declaration that names no encoding",
         Utf16("<?xml version=\"1.0\"" + std::string(40000, ' ') + "?>" + InSheet(unicode).substr(21), true, true),
         "<?xml version=\"1.0\"" + std::string(40000, ' ') + "?>" + InSheet(unicodeOut).substr(21), true, false},
        {"UTF-8 with a long declaration", longDeclaration("UTF-8", 70000) + InSheet(unicode).substr(21),
         longDeclaration("UTF-8", 70000) + InSheet(unicodeOut).substr(21), true, false},
    };
    for (const Case &c : cases) {
        for (const bool whole : {true, false}) {
            // The same bytes are expected from both ways of feeding, so the output cannot depend
            // on how the stream happens to be cut.
            const Rewritten r = Rewrite(c.in, whole);
            EXPECT_EQ(r.fault.toStdString(), "") << c.what;
            EXPECT_EQ(r.part, c.out) << c.what << (whole ? ", whole" : ", a byte at a time");
            EXPECT_EQ(r.formula, c.formula) << c.what;
            EXPECT_EQ(r.selection, c.selection) << c.what;
        }
        // Two pieces, split at each byte of a declaration's start and end, and where a piece of the stream ends.
        const size_t declared = c.in.find(c.in[0] == '<' ? std::string("?>") : Utf16("?>", c.in[0] != 0, false));
        // The part of the selected views has no declaration, so there is no end to find and no
        // split to test. For the others the end was searched in the part's own encoding, told by
        // its first byte: "<" for UTF-8, a NUL for UTF-16 with the high byte first, and anything
        // else for the low byte first.
        if (declared == std::string::npos)
            continue;
        // Trying every split of a declaration of 80000 bytes would rewrite the sheet that many
        // times. The condition keeps the first 199 bytes, the last 200 before the end with 15
        // after it, and the stretch around 65536, which is some 500 splits at most.
        std::vector<size_t> splits;
        for (size_t at = 1; at < declared + 16; ++at)
            if (at < 200 || at + 200 > declared || (at > 65500 && at < 65600))
                splits.push_back(at);
        for (const size_t at : splits) {
            const Rewritten r = Rewrite(c.in, false, {true, true}, at);
            EXPECT_EQ(r.fault.toStdString(), "") << c.what << ", split at " << at;
            // Compares by hand and prints only the first 200 characters, because a declaration of
            // 40000 blanks would bury the message. The first wrong split ends the loop for this
            // case, as its neighbours would probably fail for the same reason.
            if (r.part != c.out) {
                ADD_FAILURE() << c.what << ", split at " << at << ": " << r.part.substr(0, 200);
                break;
            }
        }
    }
    // Wanted alone, each change leaves the other's markup as it was.
    const std::string both = "<worksheet><sheetViews><sheetView tabSelected=\"1\"/></sheetViews>"
                             "<sheetData><row><c r=\"A1\" t=\"str\"><f>\"a\"</f><v>a</v></c></row></sheetData></worksheet>";
    // The first flag of the edit stands for the selection and the second for the formulas'
    // results, as this pair of checks shows. With only one set, the other's markup has to come out
    // byte for byte.
    EXPECT_EQ(Rewrite(both, true, {true, false}).part,
              "<worksheet><sheetViews><sheetView/></sheetViews>"
              "<sheetData><row><c r=\"A1\" t=\"str\"><f>\"a\"</f><v>a</v></c></row></sheetData></worksheet>");
    EXPECT_EQ(Rewrite(both, true, {false, true}).part,
              "<worksheet><sheetViews><sheetView tabSelected=\"1\"/></sheetViews>"
              "<sheetData><row><c r=\"A1\"><f>\"a\"</f></c></row></sheetData></worksheet>");

    // A part it cannot read through is refused with the reason.
    const std::string huge(xlsx::merge::KeptSheetRewrite::CellLimit + 1, 'x');
    // The messages are compared in full, part name included. The large cell goes one byte past the
    // limit before its formula arrives: the cell's type stands in its start tag, so whether it
    // must be dropped is open until a formula turns up or the cell ends. In the last case 19
    // characters, 2097132 blanks and the closing "?>" make 2097153 characters, one more than fit
    // into 4 MB at two bytes each.
    const struct {
        const char *what;
        std::string in;
        QString fault;
    } refused[] = {
        {"a document type", "<!DOCTYPE worksheet [<!ENTITY e \"<f>1</f>\">]><worksheet/>",
         QStringLiteral("the part xl/worksheets/sheet1.xml declares a document type")},
        {"an unfinished part", "<worksheet><sheetData><row><c r=\"A1\"><f>1</f>",
         QStringLiteral("the part xl/worksheets/sheet1.xml is not well-formed XML (it ends before its elements do)")},
        {"an unfinished tag", "<worksheet><sheetData></sheetData></worksheet",
         QStringLiteral("the part xl/worksheets/sheet1.xml is not well-formed XML (it ends inside a tag, a comment or a section)")},
        {"a cell ended by another element", "<worksheet><c r=\"A1\"><f>1</f></x></worksheet>",
         QStringLiteral("the part xl/worksheets/sheet1.xml is not well-formed XML (an element that ends inside another)")},
        {"a formula after more than the limit of its cell", "<worksheet><c r=\"A1\" t=\"inlineStr\"><is><t>" + huge + "</t></is><f>1</f></c></worksheet>",
         QStringLiteral("the part xl/worksheets/sheet1.xml has a cell whose formula follows more than 16 MB of its other content")},
        // The reader's limit of a piece of markup: 4 MB, two bytes a character.
        {"a declaration in UTF-16 past the reader's limit",
         Utf16("<?xml version=\"1.0\"" + std::string((2u << 20) - 20, ' ') + "?><worksheet/>", true, true),
         QStringLiteral("the part xl/worksheets/sheet1.xml holds an XML declaration longer than 4 MB, which a workbook does not")},
    };
    for (const auto &c : refused)
        EXPECT_EQ(Rewrite(c.in, true).fault, c.fault) << c.what;
    // One character less is the longest the reader takes, and is rewritten.
    const std::string longest = "<?xml version=\"1.0\"" + std::string((2u << 20) - 21, ' ') + "?><worksheet/>";
    // One blank fewer gives exactly 4 MB in UTF-16. The strings are compared inside EXPECT_TRUE,
    // since EXPECT_EQ would print both of them, megabytes long, if they differed. The declaration
    // names no encoding, so the output equals the UTF-8 text it was made from.
    EXPECT_TRUE(Rewrite(Utf16(longest, true, true), true).part == longest);
    // A cell that large without a formula goes on as it is.
    const std::string large = "<worksheet><c r=\"A1\" t=\"inlineStr\"><is><t>" + huge + "</t></is></c></worksheet>";
    // The limit applies to a formula that comes late and not to large cells as such. This one has
    // no formula, so it has to pass unchanged and without a fault.
    const Rewritten r = Rewrite(large, true);
    EXPECT_TRUE(r.fault.isEmpty()) << r.fault.toStdString();
    EXPECT_TRUE(r.part == large);
}

// A kept sheet past 256 MB, with formulas and selected, goes into the output as it streams: its
// formulas' results and its selection gone, all else as it was (read back by Python's zipfile).
TEST(ExportIntoAWorkbook, AKeptSheetOfAnySizeIsRewrittenAsItStreams)
{
    // The sheet is built large by white space alone, which keeps the expected result simple: the
    // beginning and the end are compared as text, and the middle only through the total size.
    Export e;
    const QByteArray head = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                            "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews><sheetData>"
                            "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"first\"</f><v>first</v></c></row>";
    const QByteArray tail = "<row r=\"2\"><c r=\"A2\"><f>A1&amp;\"!\"</f><v>0</v></c><c r=\"B2\"><v>41.5</v></c></row>"
                            "</sheetData></worksheet>";
    // 260 MB, a little over the 256 MB that the test wants to pass. The blank lines stand between
    // two rows, where white space carries no meaning, and they must come through in full number.
    const qint64 padding = 260LL << 20;   // white space between the rows, as an indenting writer leaves it
    {
        // The block frees the parts, with their copy of the sheet, before the export starts.
        // Reserving the full size first avoids growing the array in steps, each of which could
        // hold two large copies at once.
        test::ZipParts parts = test::MinimalWorkbook({{QStringLiteral("Prices"), QString()},
                                                      {QStringLiteral("Animal"), test::RowXml(1, {"old"})}});
        for (auto &[name, data] : parts)
            if (name == QLatin1String("xl/worksheets/sheet1.xml")) {
                data.clear();
                data.reserve(head.size() + padding + tail.size());
                data.append(head).append(padding, '\n').append(tail);
            }
        ASSERT_TRUE(test::WriteZip(e.target, parts));
    }
    const QStringList messages = e.Run({MsgResult::Yes});
    ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The following data have been successfully exported to: ")))
        << messages[1].toStdString();

    // Reads the part in pieces of 1 MB and keeps just its first and last 4096 bytes and a count,
    // so Python never holds the whole sheet either. Both ends run into the padding, which strip
    // takes off, leaving the rows themselves to compare.
    const char *script = "import json, sys, zipfile\n"
                         "size, head, tail = 0, b'', b''\n"
                         "with zipfile.ZipFile(sys.argv[1]) as z, z.open(sys.argv[2]) as part:\n"
                         "    for piece in iter(lambda: part.read(1 << 20), b''):\n"
                         "        head = (head + piece)[:4096] if size < 4096 else head\n"
                         "        tail = (tail + piece)[-4096:]\n"
                         "        size += len(piece)\n"
                         "print(json.dumps({'size': size, 'head': head.decode().strip(), 'tail': tail.decode().strip()}))\n";
    QString fault;
    const QJsonObject part = QJsonDocument::fromJson(test::PythonWithOpenpyxl(
        {QStringLiteral("-c"), QString::fromLatin1(script), e.target, QStringLiteral("xl/worksheets/sheet1.xml")}, &fault)).object();
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
    // A1 has lost its type and its result, and the view its selection. The declaration, the
    // namespace and the other attribute of the view are as they were.
    EXPECT_EQ(part[QLatin1String("head")].toString().toStdString(),
              "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetData>"
              "<row r=\"1\"><c r=\"A1\"><f>\"first\"</f></c></row>");
    // In the last row A2 loses its result because it has a formula, while B2 keeps its 41.5, which
    // is a plain value and would be lost for good.
    EXPECT_EQ(part[QLatin1String("tail")].toString().toStdString(),
              "<row r=\"2\"><c r=\"A2\"><f>A1&amp;\"!\"</f></c><c r=\"B2\"><v>41.5</v></c></row></sheetData></worksheet>");
    // The four pieces that have to go, each with the blank before it where it is an attribute: 16,
    // 8, 12 and 8 bytes, 44 together. Since the two ends were compared above, a matching size
    // shows that nothing was lost or added in the padding. The size passes through JSON as a
    // double, which is exact for numbers of this magnitude.
    const qint64 removed = qint64(strlen(" tabSelected=\"1\"") + strlen(" t=\"str\"") + strlen("<v>first</v>") + strlen("<v>0</v>"));
    EXPECT_EQ(qint64(part[QLatin1String("size")].toDouble()), head.size() + padding + tail.size() - removed);
}

// A kept sheet whose fault shows only while it streams into the output refuses the workbook, which
// stays as it was, with nothing left beside it.
TEST(ExportIntoAWorkbook, AKeptSheetRefusedWhileItStreamsLeavesTheWorkbookAsItWas)
{
    // Both sheets hold a formula with a result, so they go through the rewriting. In the second
    // the fault lies at the very end: the last tag is missing, and by then the rows have already
    // been passed on to the output.
    const struct {
        const char *what;
        QByteArray sheet;
        QString reason;
    } cases[] = {
        {"a document type", "<!DOCTYPE worksheet><worksheet><sheetData><row r=\"1\"><c r=\"A1\"><f>1</f><v>1</v></c></row></sheetData></worksheet>",
         QStringLiteral("the part xl/worksheets/sheet1.xml declares a document type")},
        {"an end after the formulas", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><f>1</f><v>1</v></c></row></sheetData>",
         QStringLiteral("the part xl/worksheets/sheet1.xml is not well-formed XML (it ends before its elements do)")},
    };
    for (const auto &c : cases) {
        Export e;
        test::ZipParts parts = test::MinimalWorkbook({{QStringLiteral("Prices"), QString()},
                                                      {QStringLiteral("Animal"), test::RowXml(1, {"old"})}});
        for (auto &[name, data] : parts)
            if (name == QLatin1String("xl/worksheets/sheet1.xml"))
                data = c.sheet;
        ASSERT_TRUE(test::WriteZip(e.target, parts));
        const QByteArray before = test::FileBytes(e.target);
        const QStringList messages = e.Run({MsgResult::Yes});
        // Two messages, so the question was asked and the refusal came during the writing. It uses
        // the words for a workbook that cannot take the sheets, not those for a file turned down
        // when it is chosen.
        ASSERT_EQ(messages.size(), 2) << c.what;
        EXPECT_EQ(messages[1], QStringLiteral("The workbook '") + e.target + QStringLiteral("' cannot take the export's sheets: ") +
                                   c.reason + QStringLiteral(". It was left as it is."))
            << c.what << ": " << messages[1].toStdString();
        EXPECT_EQ(test::FileBytes(e.target), before) << c.what;
        EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << c.what;   // nothing left beside
    }
}

// A kept sheet whose XML declaration is longer than the reader's longest piece of markup (4 MB from its
// "<" to its ">", in UTF-16 two bytes a character) is refused by the export before it writes, as the
// reader refuses it, in either encoding, with or without a byte order mark; one of the longest length
// the reader takes loses its selection and its formula's result as any other.
TEST(ExportIntoAWorkbook, AKeptSheetWhoseDeclarationIsPastTheReadersLimitIsRefusedAsTheReaderRefusesIt)
{
    // Prices, selected, A1 a formula with its result and B1 a number, after a declaration of length
    // characters (in UTF-16) or bytes (in UTF-8).
    auto sheet = [](size_t length, bool inUtf16, bool littleEndian, bool byteOrderMark) {
        // Fills the declaration with blanks up to exactly the length asked for, counting its
        // beginning and its end. A byte order mark comes on top and is not part of the length,
        // because the limit runs from "<" to ">".
        const std::string start = "<?xml version=\"1.0\"";
        const std::string end = std::string(" encoding=\"") + (inUtf16 ? "UTF-16" : "UTF-8") + "\"?>";
        const std::string xml = start + std::string(length - start.size() - end.size(), ' ') + end +
                                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews><sheetData>"
                                "<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\"><v>41.5</v></c></row></sheetData></worksheet>";
        const std::string bytes = inUtf16 ? Utf16(xml, littleEndian, byteOrderMark) : (byteOrderMark ? "\xEF\xBB\xBF" : "") + xml;
        // The size is passed along, as UTF-16 is full of NUL bytes at which a plain conversion
        // would stop.
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    };
    // The limit is in bytes, so in UTF-16 it is reached at half as many characters: 2097152 are
    // the longest accepted and 2097153 are one too many. In UTF-8 the same step is from 4194304 to
    // 4194305.
    constexpr size_t limit = 4u << 20;   // bytes
    const QString past = QStringLiteral("the part xl/worksheets/sheet1.xml holds an XML declaration longer than 4 MB, which a workbook does not");
    // The reader speaks of a processing instruction where the merge says XML declaration, so the
    // two texts are kept apart here while the limit is one and the same.
    const QString readerPast =
        QStringLiteral("its part xl/worksheets/sheet1.xml holds a processing instruction longer than 4 MB, which a workbook does not");
    const std::string kept = "exported: A1 formula, B1 number, not selected";
    struct Case {
        const char *what;
        QByteArray part;
        std::string exported;   // what came of the export
        QString read;           // the reader's refusal of the workbook; empty: it reads it
    };
    // Ten cases from five encodings, each once at the limit and once just past it. A limit counted
    // in characters, or one that counted the byte order mark in, would fail on one side of the
    // step.
    const Case cases[] = {
        {"UTF-16LE with a byte order mark, a character past", sheet(limit / 2 + 1, true, true, true), "refused: " + past.toStdString(), readerPast},
        {"UTF-16BE with a byte order mark, a character past", sheet(limit / 2 + 1, true, false, true), "refused: " + past.toStdString(), readerPast},
        {"UTF-16LE without one, a character past", sheet(limit / 2 + 1, true, true, false), "refused: " + past.toStdString(), readerPast},
        {"UTF-8 with a byte order mark, a byte past", sheet(limit + 1, false, false, true), "refused: " + past.toStdString(), readerPast},
        {"UTF-8 without one, a byte past", sheet(limit + 1, false, false, false), "refused: " + past.toStdString(), readerPast},
        {"UTF-16LE with a byte order mark, the longest", sheet(limit / 2, true, true, true), kept, {}},
        {"UTF-16BE with a byte order mark, the longest", sheet(limit / 2, true, false, true), kept, {}},
        {"UTF-16LE without one, the longest", sheet(limit / 2, true, true, false), kept, {}},
        {"UTF-8 with a byte order mark, the longest", sheet(limit, false, false, true), kept, {}},
        {"UTF-8 without one, the longest", sheet(limit, false, false, false), kept, {}},
    };
    const QString refusedStart = QStringLiteral("' is not a workbook that the export can write into (");
    const QString refusedEnd = QStringLiteral("). It was left as it is; choose another file name.");
    for (const Case &c : cases) {
        Export e;
        // Puts the prepared bytes in place of the sheet Prices, the third part. The styles hold
        // the one cell format that its cells use by default.
        ASSERT_TRUE(test::WriteZip(e.target, KeptSheetWorkbook({}, QStringLiteral("<cellXfs count=\"1\"><xf numFmtId=\"0\"/></cellXfs>"),
                                                               [&](test::ZipParts &parts) { parts[2].second = c.part; })))
            << c.what;
        QString fault;
        // The reader is asked before the export and has to succeed exactly when no refusal is
        // expected. The variable fault starts out empty in each case and so stays comparable with
        // an empty text after a success.
        EXPECT_EQ(xlsx::ReadWorkbook(e.target, &fault).has_value(), c.read.isEmpty()) << c.what;
        EXPECT_EQ(fault.toStdString(), c.read.toStdString()) << c.what;
        const QByteArray before = test::FileBytes(e.target);
        const QStringList messages = e.Run({MsgResult::Yes});
        std::string outcome;
        // Boils whatever happened down to one text, so that a single comparison at the end covers
        // refusal, success and any message that was not foreseen.
        if (messages.size() == 1 && messages[0].startsWith(QStringLiteral("The file '") + e.target + refusedStart) &&
            messages[0].endsWith(refusedEnd)) {
            // Cuts the reason out of the message between its fixed beginning, which contains the
            // target's path, and its fixed end.
            const qsizetype from = QStringLiteral("The file '").size() + e.target.size() + refusedStart.size();
            outcome = "refused: " + messages[0].mid(from, messages[0].size() - from - refusedEnd.size()).toStdString();
            EXPECT_TRUE(test::FileBytes(e.target) == before) << c.what;
            EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << c.what;   // nothing left beside
        } else if (messages.size() == 2 && messages[1].startsWith(QStringLiteral("The following data have been successfully exported"))) {
            // The kept sheet as the reader reads it after the export, and whether a view of it is still selected.
            const auto merged = xlsx::ReadWorkbook(e.target, &fault);
            const xlsx::Sheet *prices = merged ? merged->Find(QStringLiteral("Prices")) : nullptr;
            const QByteArray part = test::ZipPart(e.target, QStringLiteral("xl/worksheets/sheet1.xml"));
            // The output is searched for the selection in UTF-8 and, with NULs between the
            // letters, in UTF-16 of either order. A sheet copied through without being rewritten
            // would otherwise look as if its selection had gone. The lengths are given because of
            // the NULs in the texts.
            const bool selected = part.contains("tabSelected") || part.contains(QByteArray("t\0a\0b\0S\0e\0l", 11)) ||
                                  part.contains(QByteArray("\0t\0a\0b\0S\0e\0l", 11));
            outcome = "exported: " + (prices ? "A1 " + KindWord(prices->At(1, 1)) + ", B1 " + KindWord(prices->At(1, 2))
                                             : "unread (" + fault.toStdString() + ")") +
                      (selected ? ", still selected" : ", not selected");
        } else {
            outcome = messages.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(outcome, c.exported) << c.what;
    }
}

// Every workbook is read before the export and again after it, and the result is put into one line
// of text: either a refusal, in the same words by merge and reader, or the kinds of two kept cells
// on both sides. It shows that the merge never turns a readable sheet into one that reads
// differently.
TEST(ExportIntoAWorkbook, AKeptSheetReadsAsItDidOrTheMergeAndTheReaderRefuseTheWorkbookAlike)
{
    // The new sheets as a new workbook holds them: what every merged workbook must read back.
    Export reference;
    reference.Run();
    QString fault;
    const auto expected = xlsx::ReadWorkbook(reference.target, &fault);
    ASSERT_TRUE(expected) << fault.toStdString();

    // Two cell formats: 0 for plain numbers and 1 with the built-in format 14, which shows a date.
    // A cell's style s is a position in this list, so 2 is already past its end.
    const QString cellXfs = QStringLiteral("<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>");
    // Prices: A1 the number 41.5, B1 the day 2024-03-05, each in the style given.
    auto prices = [](const char *a1Style, const char *b1Style) {
        // Both cells hold bare numbers. That B1 is a date follows only from the cell format it
        // names, so its kind tells whether style numbers still point at the right formats after
        // the merge.
        return QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"%1\"><v>41.5</v></c><c r=\"B1\" s=\"%2\"><v>45356</v></c></row>")
            .arg(QLatin1String(a1Style), QLatin1String(b1Style));
    };
    auto replace = [](const char *part, QByteArray from, QByteArray to) {
        return [=](test::ZipParts &parts) {
            for (auto &[name, data] : parts)
                if (name == QLatin1String(part)) {
                    // Makes sure that the text to be replaced is there. Should the minimal
                    // workbook be written differently one day, the edit would do nothing, and the
                    // case would test an ordinary workbook without anyone noticing.
                    EXPECT_TRUE(data.contains(from)) << part << ": " << from.toStdString();
                    data.replace(from, to);
                }
        };
    };
    // The styles part under another name, the workbook's relationship naming it by target.
    auto moveStyles = [](const QString &name, const QByteArray &target) {
        // Renames the part and rewrites the target separately, so that a case can make the two
        // disagree, in letter case for instance, and check whether the part is still found.
        return [=](test::ZipParts &parts) {
            for (auto &[n, data] : parts) {
                if (n == QLatin1String("xl/styles.xml"))
                    n = name;
                if (n == QLatin1String("xl/_rels/workbook.xml.rels"))
                    data.replace("Target=\"styles.xml\"", "Target=\"" + target + "\"");
            }
        };
    };
    auto withoutStyles = [](test::ZipParts &parts) {
        // Removes the part and also the relationship that names it. Together they make a workbook
        // that simply has no styles, which is accepted; the part missing on its own is a fault.
        std::erase_if(parts, [](const auto &p) { return p.first == QLatin1String("xl/styles.xml"); });
        for (auto &[name, data] : parts)
            if (name == QLatin1String("xl/_rels/workbook.xml.rels"))
                data = QString::fromUtf8(data).remove(QRegularExpression(QStringLiteral("<Relationship Id=\"rIdS\"[^>]*>"))).toUtf8();
    };
    // Prices with its view selected (the export rewrites it), after a declaration longer than a piece of the
    // stream, in UTF-16 or in UTF-8.
    auto longDeclaration = [&](bool inUtf16) {
        // 40000 blanks are 80000 bytes in UTF-16. The view is selected so that the export has to
        // rewrite the sheet and cannot just copy it, which is what brings the long declaration
        // before the rewriter.
        const QString xml = QStringLiteral("<?xml version=\"1.0\"") + QString(40000, QLatin1Char(' ')) +
                            QStringLiteral("encoding=\"%1\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                           "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews><sheetData>")
                                .arg(QLatin1String(inUtf16 ? "UTF-16" : "UTF-8")) +
                            prices("0", "1") + QStringLiteral("</sheetData></worksheet>");
        // Starts with the byte order mark for the low byte first, and the loop below then appends
        // each unit in that order. In UTF-8 the text goes in without a mark.
        QByteArray bytes = inUtf16 ? QByteArray("\xFF\xFE", 2) : xml.toUtf8();
        if (inUtf16)
            for (const QChar c : xml)
                bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return [bytes](test::ZipParts &parts) { parts[2].second = bytes; };
    };
    // B1 names the cell format 9, which does not exist. The refusal must therefore come from cells
    // read in UTF-16 and shows that the check does not depend on the encoding.
    QString utf16Sheet = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
                                        "spreadsheetml/2006/main\"><sheetData>") +
                         prices("0", "9") + QStringLiteral("</sheetData></worksheet>");
    QByteArray utf16 = QByteArray("\xFF\xFE", 2);
    for (const QChar c : utf16Sheet)
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));

    // A case with a refusal has no kinds, and its null pointer is not touched, because the
    // expected text is then made from the refusal alone. Without a refusal one pair of words
    // stands for both readings, before and after.
    struct Case {
        const char *what;
        QString prices;
        QString styles;
        std::function<void(test::ZipParts &)> edit;
        QString refusal;     // of the merge and the reader alike; empty: kept
        const char *kinds;   // of the kept cells A1 and B1, before the export and after it
    };
    // Covers how a style may be written and where it only seems to be. &#x32; between blanks is
    // the number 2 and counts as such, a prefixed cell is a cell, but a style within a comment or
    // CDATA is text. The number format cases turn on which numFmt applies: one in a differential
    // format or an extension must not decide how a cell is shown.
    const Case cases[] = {
        {"as a spreadsheet program writes it", prices("0", "1"), cellXfs, {}, {}, "number date"},
        // A cell's style must name a cell format the styles hold, however it is written.
        {"a style past the cell formats", prices("2", "1"), cellXfs, {},
         QStringLiteral("the sheet 'Prices', cell A1, names the cell format 2, which the workbook's styles do not hold"), nullptr},
        {"a style that is no number", prices("x", "1"), cellXfs, {},
         QStringLiteral("the sheet 'Prices', cell A1, names the cell format 'x', which is not a number the format allows"), nullptr},
        {"a style written by references between blanks",
         QStringLiteral("<row r=\"1\"><c r=\"A1\" s=' &#x32; '><v>41.5</v></c></row>"), cellXfs, {},
         QStringLiteral("the sheet 'Prices', cell A1, names the cell format 2, which the workbook's styles do not hold"), nullptr},
        {"a cell element of a prefix",
         QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>41.5</v></c><x:c xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                        "r=\"B1\" s = \"7\"><v>45356</v></x:c></row>"),
         cellXfs, {}, QStringLiteral("the sheet 'Prices', cell B1, names the cell format 7, which the workbook's styles do not hold"), nullptr},
        {"a style in a comment and in CDATA",
         QStringLiteral("<row r=\"1\"><!-- <c r=\"A1\" s=\"9\"> --><c r=\"A1\"><v>41.5</v></c><c r=\"B1\" s=\"1\"><v>45356</v></c>"
                        "<c r=\"C1\" t=\"inlineStr\"><is><t><![CDATA[<c s=\"9\">]]></t></is></c></row>"),
         cellXfs, {}, {}, "number date"},
        {"a sheet in UTF-16", prices("0", "1"), cellXfs,
         [&](test::ZipParts &parts) { parts[2].second = utf16; }, QStringLiteral("the sheet 'Prices', cell B1, names the cell format 9, "
                                                                                 "which the workbook's styles do not hold"), nullptr},
        {"a sheet in UTF-16 with a declaration longer than a piece", prices("0", "1"), cellXfs, longDeclaration(true), {}, "number date"},
        {"a sheet in UTF-8 with a declaration longer than a piece", prices("0", "1"), cellXfs, longDeclaration(false), {}, "number date"},
        // The new sheets' numbers have a cell format of their own, whatever the workbook's default shows.
        {"a default cell format that shows a date", prices("0", "1"),
         QStringLiteral("<cellXfs count=\"2\"><xf numFmtId=\"14\"/><xf numFmtId=\"14\"/></cellXfs>"), {}, {}, "date date"},
        {"no styles part", prices("0", "0"), cellXfs, withoutStyles, {}, "number number"},
        {"no styles part, a style of 1", prices("0", "1"), cellXfs, withoutStyles,
         QStringLiteral("the sheet 'Prices', cell B1, names the cell format 1, which the workbook's styles do not hold"), nullptr},
        // Number formats: one a cell format names without its declaration is no new sheet's, and one of a
        // differential format, or declared after the cell formats, is the workbook's own as it stands.
        {"a custom number format no numFmt declares", prices("2", "1"),
         QStringLiteral("<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs>"), {}, {},
         "number date"},
        {"a differential format's number format of the same id",
         prices("0", "2"),
         QStringLiteral("<numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
                        "<dxfs count=\"1\"><dxf><numFmt numFmtId=\"170\" formatCode=\"0.00\"/></dxf></dxfs>"
                        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"170\"/></cellXfs>"),
         {}, {}, "number date"},
        {"differential formats before the cell formats, of the new sheets' ids",
         prices("0", "1"),
         QStringLiteral("<dxfs count=\"2\"><dxf><numFmt numFmtId=\"164\" formatCode=\"0.00\"/></dxf>"
                        "<dxf><numFmt numFmtId=\"165\" formatCode=\"0.00\"/></dxf></dxfs>") + cellXfs,
         {}, {}, "number date"},
        {"number formats declared after the cell formats", prices("0", "2"),
         QStringLiteral("<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"170\"/></cellXfs>"
                        "<numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"d/m/yyyy\"/></numFmts>"),
         {}, {}, "number date"},
        {"a second list of number formats", prices("0", "1"),
         QStringLiteral("<numFmts count=\"0\"/><numFmts count=\"0\"/>") + cellXfs, {},
         QStringLiteral("its styles hold two lists of number formats (numFmts)"), nullptr},
        {"cell formats in an extension", prices("0", "1"),
         cellXfs + QStringLiteral("<extLst><ext uri=\"x\"><cellXfs count=\"1\"><xf numFmtId=\"0\"/><dxf/></cellXfs></ext></extLst>"), {}, {},
         "number date"},
        // The styles part the workbook's relationship names.
        {"a NUL in the styles' target", prices("0", "1"), cellXfs, moveStyles(QStringLiteral("xl/styles.xml"), "styles.xml%00x"),
         QStringLiteral("its styles part xl/styles.xml%00x is missing"), nullptr},
        {"letter case past A to Z", prices("0", "1"), cellXfs, moveStyles(QStringLiteral("xl/\u00C9tyles.xml"), "\xC3\xA9tyles.xml"),
         QStringLiteral("its styles part xl/\u00E9tyles.xml is missing"), nullptr},
        {"letter case of A to Z", prices("0", "1"), cellXfs, moveStyles(QStringLiteral("xl/Styles.XML"), "styles.xml"), {}, "number date"},
        {"styles outside the package", prices("0", "1"), cellXfs,
         replace("xl/_rels/workbook.xml.rels", "Target=\"styles.xml\"", "Target=\"styles.xml\" TargetMode=\"External\""),
         QStringLiteral("its styles are named as a file outside the workbook (TargetMode \"External\")"), nullptr},
    };
    for (const Case &c : cases) {
        Export e;
        ASSERT_TRUE(test::WriteZip(e.target, KeptSheetWorkbook(c.prices, c.styles, c.edit))) << c.what;
        const QByteArray before = test::FileBytes(e.target);
        QString readFault;
        // Read now, as the export is about to replace the file. The sheet in this copy is what the
        // kept one is compared with afterwards.
        const auto old = xlsx::ReadWorkbook(e.target, &readFault);
        const QStringList messages = e.Run({MsgResult::Yes});
        // What came of it: the export's refusal and whether the reader refuses alike, or the kinds of the
        // kept cells A1 and B1 before and after the export.
        auto kinds = [](const std::optional<xlsx::Workbook> &book) {
            // A workbook that could not be read and one without the sheet both give "unread", so
            // the outcome stays a plain text and no null pointer is followed.
            const xlsx::Sheet *sheet = book ? book->Find(QStringLiteral("Prices")) : nullptr;
            return sheet ? KindWord(sheet->At(1, 1)) + " " + KindWord(sheet->At(1, 2)) : std::string("unread");
        };
        const QString refusedStart = QStringLiteral("The file '") + e.target + QStringLiteral("' is not a workbook that the export can write into (");
        const QString refusedEnd = QStringLiteral("). It was left as it is; choose another file name.");
        std::string outcome;
        if (messages.size() == 1 && messages[0].startsWith(refusedStart) && messages[0].endsWith(refusedEnd)) {
            // What is left of the message after its fixed beginning and end is the reason alone.
            const QString reason = messages[0].mid(refusedStart.size()).chopped(refusedEnd.size());
            outcome = "refused: " + reason.toStdString();
            // The reader has to give the very same reason. If it gives another, or reads the
            // workbook, that is added to the outcome, which then no longer equals the expected
            // text and shows both verdicts in the failure.
            if (readFault != reason)
                outcome += " (the reader: " + (old ? std::string("reads it") : readFault.toStdString()) + ")";
            EXPECT_TRUE(test::FileBytes(e.target) == before) << c.what;
        } else if (messages.size() == 2 && messages[1].startsWith(QStringLiteral("The following data have been successfully exported"))) {
            const auto merged = xlsx::ReadWorkbook(e.target, &fault);
            outcome = "kept: " + (old ? kinds(old) : "unread (" + readFault.toStdString() + ")") + " -> " + kinds(merged);
            if (merged) {
                // The new sheets are checked in each accepted case, since a merge that mixed up
                // the format numbers could leave the kept sheet right and show the new dates or
                // numbers wrongly.
                ExpectSameSheets(*expected, *merged, c.what);
                // The kept sheet cell for cell as it read before the export.
                if (const xlsx::Sheet *kept = old ? old->Find(QStringLiteral("Prices")) : nullptr) {
                    // A workbook with only the kept sheet in it, because the comparison demands
                    // every sheet of its first argument. The old Animal sheet would fail it,
                    // having been replaced.
                    xlsx::Workbook keptOnly;
                    keptOnly.sheets.push_back(*kept);
                    ExpectSameSheets(keptOnly, *merged, c.what);
                }
            }
        } else {
            outcome = messages.join(QLatin1Char('\n')).toStdString();
        }
        const std::string want = c.refusal.isEmpty() ? std::string("kept: ") + c.kinds + " -> " + c.kinds
                                                     : "refused: " + c.refusal.toStdString();
        EXPECT_EQ(outcome, want) << c.what;
    }
}

// A workbook that another program changes after it was chosen: the export's own reading of each kept
// sheet (its rewriting, for a sheet of formulas) still refuses a cell whose style is no cell format's.
TEST(ExportIntoAWorkbook, AKeptSheetChangedAfterItWasChosenIsCheckedAsItIsWritten)
{
    const QString cellXfs = QStringLiteral("<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>");
    // Both put a bad style into B1. In the first the sheet has only values, in the second a
    // formula stands before the cell, so that the check is tried both where a sheet is just read
    // and where it is rewritten.
    const struct {
        const char *what;
        QString prices;
    } cases[] = {
        {"values", QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>41.5</v></c><c r=\"B1\" s=\"9\"><v>45356</v></c></row>")},
        {"a formula before the cell", QStringLiteral("<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\" s=\"9\"><v>45356</v></c></row>")},
    };
    // Replaces the chosen workbook's bytes once the export has begun to write its rows.
    struct Replacing final : exchange::ExchangeProgress {
        QString target;
        QByteArray bytes;
        bool replaced = false;
        void Show() override {}
        void SetValue(double fraction) override
        {
            // Only the first call with a fraction above 0 gets through. A call with 0 returns
            // before the exchange, so it does not use up the one chance. The next one, say 0.1,
            // finds replaced false, sets it and goes on, and from then on every call returns here.
            if (fraction <= 0 || std::exchange(replaced, true))
                return;
            QFile f(target);
            // Overwrites the file in place and checks that all its bytes were written. The file is
            // closed at the end of the function, so the new content is complete when the export
            // goes on.
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
        }
        void SetText(const QString &) override {}
        void SetTextVisible(bool) override {}
        void ProcessEvents() override {}
        void Unload() override {}
    };
    for (const auto &c : cases) {
        Export e;
        // The chosen workbook is sound and passes the first check. Its sheet has a formula, so it
        // is one that the export rewrites.
        ASSERT_TRUE(test::WriteZip(e.target, KeptSheetWorkbook(QStringLiteral("<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c></row>"),
                                                               cellXfs, {})));
        const QString changed = e.dir.filePath(QStringLiteral("changed.xlsx"));
        ASSERT_TRUE(test::WriteZip(changed, KeptSheetWorkbook(c.prices, cellXfs, {})));
        Replacing progress;
        progress.target = e.target;
        progress.bytes = test::FileBytes(changed);
        // The second workbook was needed only for its bytes. It has to go before the export, or
        // the count of the files at the end would be three.
        QFile::remove(changed);
        // Calls the command directly, since Run would pass the fixture's own progress object,
        // which does not replace the file.
        const QStringList messages = test::RunExportCommand(e.options, progress, e.target, {MsgResult::Yes});
        ASSERT_EQ(messages.size(), 2) << c.what << ": " << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(messages[1], QStringLiteral("The workbook '") + e.target +
                                   QStringLiteral("' cannot take the export's sheets: the sheet 'Prices', cell B1, names the cell format 9, "
                                                  "which the workbook's styles do not hold. It was left as it is."))
            << c.what;
        // The file must hold what the other program wrote, not what was there when the workbook
        // was chosen: a refused export neither overwrites the change nor brings back the older
        // state.
        EXPECT_EQ(test::FileBytes(e.target), progress.bytes) << c.what;
        EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << c.what;   // nothing left beside
    }
}

TEST(ExportIntoAWorkbook, AKeptSheetsNumberFormatsReadAsLibreOfficeReadsThemBeforeTheExportAndAfter)
{
    // An empty path means that LibreOffice was not found. The test is then skipped instead of
    // failed, as it needs that program for half of each comparison.
    const QString soffice = test::Soffice();
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // Prices: A1 41.5, B1 the day 2024-03-05, each in the cell format given.
    struct Case {
        const char *what;
        const char *a1Style, *b1Style;
        QString styles;
        std::string read;   // by the program's reader and by LibreOffice, before the export and after
    };
    // In the first case the cell format 2 names the number format 164, which nothing declares, and
    // A1 reads as a plain number. In the second 164 is declared twice, once for cells and once
    // inside a differential format, and B1 must follow the first. LibreOffice shows which one was
    // used: the day with hyphens and not 45356.00.
    const Case cases[] = {
        {"a custom number format that nothing declares", "2", "1",
         QStringLiteral("<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs>"),
         "number date | LibreOffice: 41.5,03/05/2024"},
        {"a number format declared after the cell formats, and by a differential format as \"0.00\"", "0", "2",
         QStringLiteral("<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs>"
                        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
                        "<dxfs count=\"1\"><dxf><numFmt numFmtId=\"164\" formatCode=\"0.00\"/></dxf></dxfs>"),
         "number date | LibreOffice: 41.5,2024-03-05"},
    };
    for (const Case &c : cases) {
        Export e;
        const QString prices = QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"%1\"><v>41.5</v></c><c r=\"B1\" s=\"%2\"><v>45356</v></c></row>")
                                   .arg(QLatin1String(c.a1Style), QLatin1String(c.b1Style));
        ASSERT_TRUE(test::WriteZip(e.target, KeptSheetWorkbook(prices, c.styles, {})));
        // How the program's reader and LibreOffice read the two cells.
        auto read = [&](const char *when) {
            // Each reading gets a folder named for its moment, so that a CSV file from before the
            // export cannot be taken for one made after it.
            const QString folder = e.dir.filePath(QLatin1String(when));
            QDir(e.dir.path()).mkdir(QLatin1String(when));
            QString fault;
            const auto book = xlsx::ReadWorkbook(e.target, &fault);
            const xlsx::Sheet *sheet = book ? book->Find(QStringLiteral("Prices")) : nullptr;
            const auto csv = test::LibreOfficeSheetsAsCsv(soffice, e.target, folder);
            const auto lines = csv.find(QStringLiteral("Prices"));
            // Puts both programs' readings into one text. Where one of them fails, its fault or
            // "no CSV" appears in that place, so a failure shows which of the two differs.
            return (sheet ? KindWord(sheet->At(1, 1)) + " " + KindWord(sheet->At(1, 2)) : fault.toStdString()) + " | LibreOffice: " +
                   (lines == csv.end() ? std::string("no CSV") : lines->second.join(QLatin1Char('/')).toStdString());
        };
        // Has to run before the export. It also proves that the expected text describes the
        // workbook as it came, so that the same text afterwards means nothing has changed.
        EXPECT_EQ(read("before"), c.read) << c.what;
        const QStringList messages = e.Run({MsgResult::Yes});
        EXPECT_TRUE(messages.value(1).startsWith(QStringLiteral("The following data have been successfully exported")))
            << c.what << ": " << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(read("after"), c.read) << c.what;
    }
}

// A workbook whose default cell format and style show a date (written by openpyxl, its styles changed by
// hand, as a spreadsheet program writes a changed default): the new sheets' numbers come out in a cell
// format of their own, and the new sheets read as those of a new workbook, in the program's reader and in
// LibreOffice; the kept sheet's number in the default format still shows as a date.
TEST(ExportIntoAWorkbook, AWorkbookWhoseDefaultFormatShowsADateTakesTheNewSheetsWithTheirNumbers)
{
    const QString soffice = test::Soffice();
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    Export reference;
    reference.Run();
    QString fault;
    const auto expected = xlsx::ReadWorkbook(reference.target, &fault);
    ASSERT_TRUE(expected) << fault.toStdString();
    // What LibreOffice makes of a new workbook serves as the measure for the merged one. The count
    // of seven makes sure that there is one table for each exported sheet, as the loop below goes
    // through this map and would check nothing if it were empty.
    const auto expectedCsv = test::LibreOfficeSheetsAsCsv(soffice, reference.target, reference.dir.filePath(QStringLiteral("csv")));
    ASSERT_EQ(expectedCsv.size(), 7u);

    Export e;
    const QString made = e.dir.filePath(QStringLiteral("made.xlsx"));
    test::Openpyxl(QStringLiteral("make"), made, &fault);
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
    test::ZipParts parts;
    // Copies the workbook part by part into another file and changes only the styles on the way.
    for (const QString &name : test::ZipPartNames(made)) {
        QByteArray data = test::ZipPart(made, name);
        if (name == QLatin1String("xl/styles.xml")) {
            // Changes the first format in two lists: the base formats of the cell styles and the
            // cell formats themselves, from 0 to 14. The assertion guards the exact spelling, with
            // its counts of 1 and 3, that the replacement relies on; if openpyxl wrote it
            // otherwise, the default would stay as it was and the test would prove nothing.
            for (const QByteArray &section : {QByteArray("<cellStyleXfs count=\"1\"><xf numFmtId=\""), QByteArray("<cellXfs count=\"3\"><xf numFmtId=\"")}) {
                ASSERT_TRUE(data.contains(section + "0\"")) << data.toStdString();
                data.replace(section + "0\"", section + "14\"");
            }
        }
        parts.emplace_back(name, data);
    }
    ASSERT_TRUE(test::WriteZip(e.target, parts));
    QFile::remove(made);
    const auto old = xlsx::ReadWorkbook(e.target, &fault);
    ASSERT_TRUE(old) << fault.toStdString();
    // Confirms that the changed default works: the cell has no format of its own beyond the
    // default and now reads as a date. The new sheets' numbers would do the same if they relied on
    // the default too.
    EXPECT_EQ(KindWord(old->Find(QStringLiteral("Notes"))->At(2, 1)), "date");   // 41.5 in the default format
    const auto before = test::LibreOfficeSheetsAsCsv(soffice, e.target, e.dir.filePath(QStringLiteral("before")));
    ASSERT_EQ(before.count(QStringLiteral("Notes")), 1u);

    const QStringList messages = e.Run({MsgResult::Yes});
    ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The following data have been successfully exported to: ")))
        << messages[1].toStdString();
    const auto merged = xlsx::ReadWorkbook(e.target, &fault);
    ASSERT_TRUE(merged) << fault.toStdString();
    ExpectSameSheets(*expected, *merged, "the new sheets");
    EXPECT_EQ(KindWord(merged->Find(QStringLiteral("Notes"))->At(2, 1)), "date");
    const auto after = test::LibreOfficeSheetsAsCsv(soffice, e.target, e.dir.filePath(QStringLiteral("after")));
    // Compares the tables that LibreOffice made of the seven sheets with those of a new workbook.
    // A missing sheet gives "no CSV" and fails with its name, where at alone would throw.
    for (const auto &[name, lines] : expectedCsv)
        EXPECT_EQ(after.count(name) ? after.at(name).join(QLatin1Char('|')).toStdString() : std::string("no CSV"),
                  lines.join(QLatin1Char('|')).toStdString())
            << name.toStdString();
    EXPECT_EQ(after.count(QStringLiteral("Notes")) ? after.at(QStringLiteral("Notes")) : QStringList(), before.at(QStringLiteral("Notes")));
}

// A workbook without cell formats (its cellXfs empty, or missing) whose default style shows a date: the
// new sheets' numbers name their cell format, the first of the workbook's, and read as those of a new
// workbook, in the program's reader and in LibreOffice; the kept sheet reads as it did.
TEST(ExportIntoAWorkbook, AWorkbookWithoutCellFormatsWhoseDefaultStyleShowsADateTakesTheNewSheetsWithTheirNumbers)
{
    const QString soffice = test::Soffice();
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    Export reference;
    reference.Run();
    QString fault;
    const auto expected = xlsx::ReadWorkbook(reference.target, &fault);
    ASSERT_TRUE(expected) << fault.toStdString();
    const auto expectedCsv = test::LibreOfficeSheetsAsCsv(soffice, reference.target, reference.dir.filePath(QStringLiteral("csv")));
    ASSERT_EQ(expectedCsv.size(), 7u);

    // The default style is based on the date format 14, and Normal refers to it through xfId 0. As
    // there is no list of cell formats, a cell without a style falls back on this one.
    const QString dateStyle = QStringLiteral("<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>");
    const QString normal = QStringLiteral("<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>");
    // An empty list and a missing one are two paths for the merge: in the first it has an element
    // to fill, in the second it has to add the element at all. Either way the format of the new
    // sheets' numbers becomes number 0, which is also what a cell without a style stands for, so
    // it must be named in those cells.
    const struct {
        const char *what;
        QString styles;
    } cases[] = {
        {"cellXfs empty", dateStyle + QStringLiteral("<cellXfs count=\"0\"/>") + normal},
        {"no cellXfs", dateStyle + normal},
    };
    for (const auto &c : cases) {
        Export e;
        // A1 has no style attribute, so how it is shown depends wholly on the workbook's defaults,
        // which the merge alters by adding the first cell formats.
        ASSERT_TRUE(test::WriteZip(e.target, KeptSheetWorkbook(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>41.5</v></c></row>"), c.styles, {})))
            << c.what;
        const auto old = xlsx::ReadWorkbook(e.target, &fault);
        ASSERT_TRUE(old) << c.what << ": " << fault.toStdString();
        const auto before = test::LibreOfficeSheetsAsCsv(soffice, e.target, e.dir.filePath(QStringLiteral("before")));
        ASSERT_EQ(before.count(QStringLiteral("Prices")), 1u) << c.what;

        const QStringList messages = e.Run({MsgResult::Yes});
        ASSERT_EQ(messages.size(), 2) << c.what << ": " << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The following data have been successfully exported to: ")))
            << c.what << ": " << messages[1].toStdString();
        const auto merged = xlsx::ReadWorkbook(e.target, &fault);
        ASSERT_TRUE(merged) << c.what << ": " << fault.toStdString();
        ExpectSameSheets(*expected, *merged, c.what);
        // Only Prices is taken from the old workbook, for the same reason as in the tests above:
        // its Animal sheet has been replaced and could not compare equal.
        xlsx::Workbook keptOnly;
        keptOnly.sheets.push_back(*old->Find(QStringLiteral("Prices")));
        ExpectSameSheets(keptOnly, *merged, c.what);
        const auto after = test::LibreOfficeSheetsAsCsv(soffice, e.target, e.dir.filePath(QStringLiteral("after")));
        for (const auto &[name, lines] : expectedCsv)
            EXPECT_EQ(after.count(name) ? after.at(name).join(QLatin1Char('|')).toStdString() : std::string("no CSV"),
                      lines.join(QLatin1Char('|')).toStdString())
                << c.what << ": " << name.toStdString();
        // LibreOffice has to show the kept sheet as it did before the export, although the
        // workbook now has cell formats where it had none.
        EXPECT_EQ(after.count(QStringLiteral("Prices")) ? after.at(QStringLiteral("Prices")) : QStringList(), before.at(QStringLiteral("Prices")))
            << c.what;
    }
}
