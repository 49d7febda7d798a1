// Values that a workbook stores in a form of its own, through the export, the import and other
// programs: texts that look like the format's _xHHHH_ escapes, dates of both date systems, and whole
// numbers past what a double holds.

#include "EventWait.h"
#include "ScriptedUi.h"
#include "WorkbookReader.h"
#include "exchange/ExchangeSource.h"
#include "exchange/ExportCommand.h"
#include "exchange/ImportCommand.h"
#include "support_Exchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace tarv;
using namespace tarv::exchange;

namespace {

// The export of the database to file, as the window runs it; into an existing file with its question
// answered Yes. The messages shown.
QStringList Export(const QString &database, const QString &file)
{
    // The scripted answers are queued before the command runs, because the command asks its
    // questions while it runs. The Yes is needed only when the file already exists; for a new file
    // it stays in the queue.
    test::ScriptedUi ui;
    ui.files.enqueue(file);
    ui.answers.enqueue(MsgResult::Yes);
    ExchangeOptions o;
    o.databasePath = database;
    test::RecordingProgress progress;
    ExportCommand(o, progress);
    // The list holds the questions asked as well as the closing message. An export to a new file
    // gives 1 entry, and one into an existing file gives 2, which is what the tests count.
    return ui.messages();
}

// The import of every table of file into the database; the messages shown.
QStringList Import(const QString &database, const QString &file)
{
    test::ScriptedUi ui;
    ui.files.enqueue(file);
    // One Yes for appending and one for taking all tables. With the closing message that makes the
    // 3 entries the callers expect, the summary being entry 2.
    ui.answers << MsgResult::Yes << MsgResult::Yes;
    ExchangeOptions o;
    o.databasePath = database;
    test::RecordingProgress progress;
    ImportCommand(o, progress);
    return ui.messages();
}

// One column of a table in key order.
QVariantList Column(const QString &database, const QString &sql)
{
    auto c = db::Connection::Open(database);
    const auto rows = c->Select(sql);
    // A select that fails leaves this list empty, so callers check the size before they index into
    // it.
    QVariantList values;
    for (size_t r = 0; rows && r < rows->Count(); ++r)
        values << rows->rows[r].value(0);
    return values;
}

// What openpyxl reads, as JSON, from the workbook at path: code is run with the book as `book`.
QJsonDocument OpenpyxlJson(const QString &path, const QString &code, QString *fault)
{
    // With python -c the first argument after the script is sys.argv[1], here the workbook's path.
    // The code is appended to these lines as it is, so it has to start at the left margin and
    // print one JSON value.
    const QString script = QStringLiteral("import json, sys, openpyxl\n"
                                          "from openpyxl.utils.escape import unescape\n"
                                          "book = openpyxl.load_workbook(sys.argv[1])\n") +
                           code;
    // Output that is not JSON gives a null document, whose array is empty. A caller's check of the
    // array's size therefore catches it as well as the fault does.
    return QJsonDocument::fromJson(test::PythonWithOpenpyxl({QStringLiteral("-c"), script, path}, fault));
}

// The lines of LibreOffice's CSV of one sheet of the workbook (empty when soffice is not installed).
QStringList LibreOfficeCsv(const QString &workbook, const QString &sheet, const QString &folder)
{
    const QString soffice = test::Soffice();
    if (soffice.isEmpty())
        return {};
    const auto sheets = test::LibreOfficeSheetsAsCsv(soffice, workbook, folder);
    const auto it = sheets.find(sheet);
    // A missing sheet gives one line of explanation instead of an empty list, as callers take an
    // empty list to mean that soffice is not installed and skip their check.
    return it == sheets.end() ? QStringList{QStringLiteral("no CSV of the sheet ") + sheet} : it->second;
}

} // namespace

// Puts every text through one export and then reads the workbook in three independent ways: the
// program's import, openpyxl and LibreOffice. An export and import that shared the same mistake
// would still agree with each other, so the two other programs are what tie the stored form to the
// format.
TEST(WorkbookText, TextsThatLookLikeEscapesComeBackAsTyped)
{
    struct Case {
        const char *what;
        QString text;
        bool inCsv;   // LibreOffice's CSV shows it on one line, without quotes
    };
    // 32,760 letters and the 7 characters of the escape form make exactly 32,767, the most a cell
    // takes. With its first underscore escaped, the ending is stored as _x005F_x0041_, 6
    // characters more, so a limit applied to the stored form would wrongly refuse this text.
    const QString atLimit = QString(32767 - 7, QLatin1Char('a')) + QStringLiteral("_x0041_");
    // The order matters: the texts are inserted in this order into an empty table, so case i
    // becomes owner i + 1, and the checks below pair results with cases by position alone.
    const Case cases[] = {
        {"an escape of a letter", QStringLiteral("_x0041_ literal"), true},
        {"an escape of a carriage return", QStringLiteral("_x000D_"), true},
        {"an escaped underscore", QStringLiteral("_x005F_x0041_"), true},
        {"too few digits", QStringLiteral("a_x12"), true},
        {"a capital X", QStringLiteral("_X0041_"), true},
        {"doubled underscores", QStringLiteral("__x0041__"), true},
        {"lower-case digits", QStringLiteral("_x00e9_"), true},
        {"an escape of a surrogate pair", QStringLiteral("_xD83D__xDC04_"), true},
        {"an emoji", QStringLiteral("cow \U0001F404 _x0041_"), true},
        {"an escape form before a control character", QStringLiteral("_x0041\x01"), false},
        {"control characters", QStringLiteral("bell\x07 cr\r tab\t vt\x0B end"), false},
        {"characters XML cannot carry", QStringLiteral("not \uFFFE or \uFFFF"), false},
        {"32,767 characters ending in an escape form", atLimit, true},
    };
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("A.MDB"));
    {
        // The block ends this handle on the database before the export opens the same file.
        auto c = test::NewExchangeDatabase(a);
        for (const Case &k : cases)
            ASSERT_TRUE(c->Execute(QStringLiteral("INSERT INTO Owner (OwnerName) VALUES (:n)"), {{QStringLiteral("n"), k.text}}));
        // A field's description is the comment of its header cell.
        ASSERT_TRUE(c->Execute(QStringLiteral("UPDATE FieldDescription SET Description = :d WHERE TableName = 'Owner' AND FieldName = 'OwnerName'"),
                               {{QStringLiteral("d"), QStringLiteral("Who owns _x0041_ animals\x01")}}));
    }
    const QString fresh = dir.filePath(QStringLiteral("fresh.xlsx"));
    const QString merged = dir.filePath(QStringLiteral("merged.xlsx"));
    QString fault;
    // Only the merged workbook is made beforehand. The fresh one must not exist yet, so that the
    // loop covers both writing a new file and writing into one that another program made.
    test::Openpyxl(QStringLiteral("make"), merged, &fault);
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();

    for (const QString &workbook : {fresh, merged}) {
        const std::string which = QFileInfo(workbook).fileName().toStdString();
        // The existing workbook brings up a question before the closing message, hence 2 messages
        // against 1.
        ASSERT_EQ(Export(a, workbook).size(), workbook == merged ? 2 : 1) << which;

        // The program's own import gives every text back as it was.
        const QString b = dir.filePath(QFileInfo(workbook).baseName() + QStringLiteral(".MDB"));
        // Each workbook is imported into an empty database of its own, fresh.MDB or merged.MDB.
        // Otherwise the owners of the first round would be counted again in the second.
        test::NewExchangeDatabase(b);
        ASSERT_EQ(Import(b, workbook).size(), 3) << which;
        const QVariantList imported = Column(b, QStringLiteral("SELECT OwnerName FROM Owner ORDER BY OwnerRecord"));
        ASSERT_EQ(imported.size(), qsizetype(std::size(cases))) << which;
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(imported[qsizetype(i)].toString(), cases[i].text) << which << ": " << cases[i].what;

        // openpyxl keeps a cell's text as stored; its own decoding of the format's escapes gives each
        // text back, the comment's too.
        const QJsonDocument read = OpenpyxlJson(workbook,
                                                QStringLiteral("sheet = book['Owner']\n"
                                                               "print(json.dumps([unescape(sheet['B1'].comment.text)] + "
                                                               "[unescape(c.value) for c in sheet['B'][1:]]))\n"),
                                                &fault);
        ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
        const QJsonArray texts = read.array();
        // One more than the cases, as the header cell's comment comes first in the list: 13 texts
        // and the comment make 14. The script skips the header's own value with [1:].
        ASSERT_EQ(texts.size(), qsizetype(std::size(cases)) + 1) << which;
        EXPECT_EQ(texts[0].toString(), QStringLiteral("Who owns _x0041_ animals\x01")) << which;
        // Case i is at i + 1, behind the comment.
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(texts[qsizetype(i) + 1].toString(), cases[i].text) << which << ": " << cases[i].what;

        // LibreOffice shows them as typed.
        const QStringList csv = LibreOfficeCsv(workbook, QStringLiteral("Owner"), dir.path());
        // Without LibreOffice only this last check is skipped; the import and openpyxl checks have
        // already run for this workbook.
        if (csv.isEmpty())
            continue;
        for (size_t i = 0; i < std::size(cases); ++i) {
            if (cases[i].inCsv) {
                // A line is the owner's number, the name and three empty columns, so the first
                // case reads 1,_x0041_ literal,,, in full. The output of a failure is cut to 2,000
                // characters because one of the texts alone has 32,767.
                EXPECT_TRUE(csv.contains(QString::number(i + 1) + QLatin1Char(',') + cases[i].text + QStringLiteral(",,,")))
                    << which << ": " << cases[i].what << "\n"
                    << csv.join(QLatin1Char('\n')).left(2000).toStdString();
            }
        }
    }
}

TEST(WorkbookText, ATextPastTheCellLimitIsRefusedByItsCharactersNotItsEscapes)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("A.MDB"));
    // 4,681 times 7 characters is 32,767, and the final letter makes 32,768: one character too
    // many before any escaping is counted.
    ASSERT_TRUE(test::NewExchangeDatabase(a)->Execute(QStringLiteral("INSERT INTO Owner (OwnerName) VALUES (:n)"),
                                                      {{QStringLiteral("n"), QStringLiteral("_x0041_").repeated(4681) + QStringLiteral("a")}}));
    const QString workbook = dir.filePath(QStringLiteral("long.xlsx"));
    const QStringList messages = Export(a, workbook);
    ASSERT_EQ(messages.size(), 1);
    // Row 1 is the header and OwnerName is the second column, so the only owner's name is in B2.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("The sheet Owner, cell B2 (OwnerName): the text is longer than a cell takes (32,767 characters)")))
        << messages[0].toStdString();
    // A refused export must not leave a partial workbook behind.
    EXPECT_FALSE(QFileInfo::exists(workbook));
}

// Has openpyxl write the same days under each date system and reads them back with the workbook
// reader directly, without a database or an import.
TEST(WorkbookDates, SerialsOfBothDateSystemsReadAsTheirDays)
{
    // The days sit around the points where serials go wrong. The 1900 system counts a 29 February
    // 1900 that never was, so 28 February is 59 and 1 March is 61. In the 1904 system 1904-01-01
    // is 0 and noon of the day before is -0.5. Days at midnight are expected back without a time.
    const QStringList days = {"1900-01-01", "1900-01-02 06:00:00", "1900-02-28", "1900-03-01", "1903-12-31 12:00:00",
                              "1904-01-01", "1904-01-02", "2024-03-05 06:30:15", "9999-12-31"};
    QTemporaryDir dir;
    for (const bool date1904 : {false, true}) {
        const QString path = dir.filePath(date1904 ? QStringLiteral("1904.xlsx") : QStringLiteral("1900.xlsx"));
        // openpyxl writes the serials itself: 1900-01-01 is -1460 in the 1904 system.
        const QString script = QStringLiteral(
            "import datetime, sys, openpyxl\n"
            "from openpyxl.utils.datetime import CALENDAR_MAC_1904\n"
            "book = openpyxl.Workbook()\n"
            "if sys.argv[2] == '1': book.epoch = CALENDAR_MAC_1904\n"
            "for row, day in enumerate(sys.argv[3:], 1):\n"
            "    cell = book.active.cell(row=row, column=1, value=datetime.datetime.fromisoformat(day))\n"
            "    cell.number_format = 'yyyy-mm-dd hh:mm:ss'\n"
            "book.save(sys.argv[1])\n");
        QString fault;
        // The script takes the path as argument 1, the date system as argument 2 and the days from
        // argument 3 on, so the days have to come last.
        test::PythonWithOpenpyxl(QStringList{QStringLiteral("-c"), script, path, date1904 ? QStringLiteral("1") : QStringLiteral("0")} + days,
                                 &fault);
        ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
        const auto book = xlsx::ReadWorkbook(path, &fault);
        ASSERT_TRUE(book) << fault.toStdString();
        EXPECT_EQ(book->date1904, date1904);
        // Rows count from 1 and the list from 0, hence days[row - 1].
        for (int row = 1; row <= days.size(); ++row) {
            const xlsx::Cell &cell = book->sheets.at(0).At(row, 1);
            // A workbook stores a date as a plain number; the cell's number format is what marks
            // it as a date.
            ASSERT_EQ(cell.kind, xlsx::Cell::Kind::Date) << days[row - 1].toStdString() << (date1904 ? " (1904)" : " (1900)");
            // StoredDateText is given no date system, so the reader must already have brought the
            // serials of both systems to the same number for the same day.
            EXPECT_EQ(StoredDateText(cell.number), days[row - 1]) << (date1904 ? "1904" : "1900");
        }
    }
}

TEST(WorkbookWholeNumbers, PenCapacitiesPastWhatADoubleHoldsComeBackExactly)
{
    // 9007199254740992 is 2 to the power 53. The next whole number, 9007199254740993, has no
    // double of its own and would come back as ...992, so a detour through a double anywhere on
    // the way shows here. The 40 checks that ordinary numbers keep working beside the long ones.
    const qint64 capacities[] = {9007199254740992, 9007199254740993, -9007199254740993, 1234567890123456789,
                                 std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), 40};
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("A.MDB"));
    {
        auto c = test::NewExchangeDatabase(a);
        for (const qint64 capacity : capacities)
            ASSERT_TRUE(c->Execute(QStringLiteral("INSERT INTO Pen (PenName, Capacity) VALUES ('P', :c)"),
                                   {{QStringLiteral("c"), QVariant(qlonglong(capacity))}}));
    }
    const QString workbook = dir.filePath(QStringLiteral("pens.xlsx"));
    ASSERT_EQ(Export(a, workbook).size(), 1);
    const QString b = dir.filePath(QStringLiteral("B.MDB"));
    test::NewExchangeDatabase(b);
    const QStringList messages = Import(b, workbook);
    ASSERT_EQ(messages.size(), 3);
    // Entries 0 and 1 are the two questions, and entry 2 is the summary, which counts one pen for
    // each capacity.
    EXPECT_TRUE(messages[2].endsWith(QStringLiteral("Pens:  7"))) << messages[2].toStdString();
    const QVariantList imported = Column(b, QStringLiteral("SELECT Capacity FROM Pen ORDER BY PenRecord"));
    ASSERT_EQ(imported.size(), qsizetype(std::size(capacities)));
    for (size_t i = 0; i < std::size(capacities); ++i) {
        // The type is checked as well as the value, since 40 or 9007199254740992 held as a double
        // would still convert to the right number.
        EXPECT_EQ(imported[qsizetype(i)].typeId(), QMetaType::LongLong) << capacities[i];
        EXPECT_EQ(imported[qsizetype(i)].toLongLong(), capacities[i]);
        // The text export writes the same digits.
        EXPECT_EQ(TextItem(QVariant(qlonglong(capacities[i])), db::FieldKind::Number), std::to_string(capacities[i]));
    }
}

TEST(WorkbookWholeNumbers, AWholeNumberFieldTakesTheValueAsWrittenOrRefusesItWithTheReason)
{
    // Each case a workbook written by openpyxl whose sheet Pen holds one pen, its Capacity (a whole
    // number field) the value given: a text, a Python int (which openpyxl stores in its own short form,
    // to 16 digits), or a number cell stored with the text given, as a spreadsheet program may store it.
    enum class As { Text, Int, Stored };
    const QString pastRange = QStringLiteral(" is a whole number past the field's range (-9223372036854775808 to 9223372036854775807)");
    const QString notWhole = QStringLiteral(" is not a whole number");
    struct Case {
        As as;
        // Kept as text all the way to the script, because a JSON number could lose the very digits
        // under test.
        const char *value;
        std::optional<qint64> taken;   // nothing: refused with the reason
        // Without the closing full stop, which is added when the expected message is built. A text
        // value is quoted in the reason and a number is not.
        QString reason;
    };
    // Several values are right only if the decimal digits themselves are worked on. As a double,
    // 0.99999999999999999999 is 1 and would pass as whole, and 9.007199254740993e15 would lose its
    // last digit. 120E-1 is 12 and is taken, while 125E-1 is 12.5 and is refused. Zero stays zero
    // under an exponent too long for any integer, but 1e400 is whole and merely out of range. The
    // range is one longer on the negative side, so 9223372036854775808 is taken only with a minus.
    const Case cases[] = {
        {As::Text, "-9223372036854775809", {}, QStringLiteral("'-9223372036854775809'") + pastRange},
        {As::Text, "9223372036854775808", {}, QStringLiteral("'9223372036854775808'") + pastRange},
        {As::Text, "-9223372036854775808", std::numeric_limits<qint64>::min(), {}},
        {As::Text, "9223372036854775807.0", std::numeric_limits<qint64>::max(), {}},
        {As::Text, "9007199254740993.0", 9007199254740993, {}},
        {As::Text, "1234567890123456789.0", 1234567890123456789, {}},
        {As::Text, "12345678901234567.5", {}, QStringLiteral("'12345678901234567.5'") + notWhole},
        {As::Text, "9.007199254740993e15", 9007199254740993, {}},
        {As::Text, "0.99999999999999999999", {}, QStringLiteral("'0.99999999999999999999'") + notWhole},
        {As::Text, " +40 ", 40, {}},
        {As::Text, "-0.000", 0, {}},
        {As::Text, "120E-1", 12, {}},
        {As::Text, "125E-1", {}, QStringLiteral("'125E-1'") + notWhole},
        {As::Text, "0e99999999999999999999", 0, {}},
        {As::Text, "1e400", {}, QStringLiteral("'1e400'") + pastRange},
        {As::Text, "1e-400", {}, QStringLiteral("'1e-400'") + notWhole},
        {As::Text, "0x10", {}, QStringLiteral("'0x10'") + notWhole},
        {As::Text, "1 000", {}, QStringLiteral("'1 000'") + notWhole},
        {As::Text, "inf", {}, QStringLiteral("'inf'") + notWhole},
        {As::Int, "10000000000000000", 10000000000000000, {}},   // stored as "1e+16"
        {As::Int, "-40", -40, {}},
        {As::Stored, "1.0E+15", 1000000000000000, {}},
        {As::Stored, "1234567890123456700", 1234567890123456700, {}},
        {As::Stored, "12345678901234567000", {}, QStringLiteral("12345678901234567000") + pastRange},
        {As::Stored, "1E+20", {}, QStringLiteral("1E+20") + pastRange},
        {As::Stored, "41.5", {}, QStringLiteral("41.5") + notWhole},
    };
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("B.MDB"));
    QStringList header;
    {
        auto c = test::NewExchangeDatabase(database);
        const auto rows = c->Select(QStringLiteral("SELECT * FROM Pen LIMIT 0"));
        // LIMIT 0 returns no rows but still the column names, which become the header row of each
        // workbook.
        header = rows->columns->names;
    }
    // Index 4 is the fifth column, E. The script puts the value fifth in its row and the expected
    // refusal names column E, so both depend on this position.
    ASSERT_EQ(header.value(4), QStringLiteral("Capacity"));
    QJsonArray written;
    // The kind travels as the enum's number, and the script compares it with 0, 1 and 2;
    // reordering the enum would silently change what is written.
    for (const Case &k : cases)
        written.append(QJsonArray{int(k.as), QLatin1String(k.value)});
    const QString script = QStringLiteral(
        "import json, sys, zipfile, openpyxl\n"
        "folder, header, cases = sys.argv[1], json.loads(sys.argv[2]), json.loads(sys.argv[3])\n"
        "for i, (kind, value) in enumerate(cases):\n"
        "    path = '%s/case%d.xlsx' % (folder, i)\n"
        "    book = openpyxl.Workbook()\n"
        "    sheet = book.active\n"
        "    sheet.title = 'Pen'\n"
        "    sheet.append(header)\n"
        "    sheet.append([1, None, 'P', None, value if kind == 0 else int(value) if kind == 1 else 424242.5])\n"
        "    book.save(path)\n"
        "    if kind == 2:\n"
        "        with zipfile.ZipFile(path) as z:\n"
        "            parts = [(n, z.read(n)) for n in z.namelist()]\n"
        "        with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "            for n, data in parts:\n"
        "                if n == 'xl/worksheets/sheet1.xml':\n"
        "                    assert b'<v>424242.5</v>' in data\n"
        "                    data = data.replace(b'<v>424242.5</v>', b'<v>' + value.encode() + b'</v>')\n"
        "                z.writestr(n, data)\n");
    QString fault;
    // One run of Python writes the workbooks of all cases, which spares starting it for each one.
    test::PythonWithOpenpyxl({QStringLiteral("-c"), script, dir.path(),
                              QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(header)).toJson()),
                              QString::fromUtf8(QJsonDocument(written).toJson())},
                             &fault);
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &k = cases[i];
        const QString file = dir.filePath(QStringLiteral("case%1.xlsx").arg(i));
        // The cases share one database, to which each accepted pen is added, so the state to
        // compare with is taken anew for every case.
        const QString before = test::LogicalDump(database);
        // Append: Yes; all tables: No; Animal, Period, Feed, Diet, Owner: No; Pen: Yes.
        test::ScriptedUi ui;
        ui.files.enqueue(file);
        ui.answers << MsgResult::Yes << MsgResult::No << MsgResult::No << MsgResult::No << MsgResult::No << MsgResult::No
                   << MsgResult::No << MsgResult::Yes;
        ExchangeOptions o;
        o.databasePath = database;
        test::RecordingProgress progress;
        ImportCommand(o, progress);
        // What came of it: the value stored, or the reason the workbook was refused.
        const QString shown = ui.messages().value(8);
        // Starts as the whole message, so that an outcome of neither expected kind appears in full
        // in the failure. The 8 questions fill entries 0 to 7, which makes entry 8 the result.
        QString got = shown;
        const QString refused = QStringLiteral("Nothing was imported from '") + file +
                                QStringLiteral("': the sheet 'Pen', row 2, column E (Capacity): ");
        // Cutting off the file and cell leaves the bare reason to compare. A refusal must also
        // leave the database exactly as it was.
        if (shown.startsWith(refused)) {
            got = shown.mid(refused.size());
            EXPECT_TRUE(test::LogicalDump(database) == before) << k.value;
        } else if (shown.endsWith(QStringLiteral("Pens:  1"))) {
            auto c = db::Connection::Open(database);
            // The highest PenRecord is the pen just added. typeof gives SQLite's storage class, so
            // a value kept as a real is told apart from an integer: the text " +40 " has to give
            // "stored 40 (integer)".
            const auto rows = c->Select(QStringLiteral("SELECT Capacity, typeof(Capacity) FROM Pen ORDER BY PenRecord DESC LIMIT 1"));
            got = QStringLiteral("stored ") + rows->rows[0].value(0).toString() + QStringLiteral(" (") +
                  rows->rows[0].value(1).toString() + QLatin1Char(')');
        }
        const QString want = k.taken ? QStringLiteral("stored ") + QString::number(*k.taken) + QStringLiteral(" (integer)")
                                     : k.reason + QLatin1Char('.');
        EXPECT_EQ(got.toStdString(), want.toStdString()) << k.value;
    }
}
