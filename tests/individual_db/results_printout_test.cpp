// The printout of the individual-management results through the recording printer: the page question,
// blocks of fields over pages of L - 1 records, the page heading, Null values and wide values.

#include "RecordingPrinter.h"
#include "ScriptedUi.h"
#include "support_Fixture.h"

#include "VbDate.h"
#include "common/TARVModule.h"
#include "individual_db/RecordRoutines.h"
#include "individual_db/ResultQueryBinding.h"
#include "scenario/ScenarioPrint.h"
#include "individual_db/ResultsPrintout.h"
#include "scenario/DatabaseTab.h"
#include "scenario/DatabaseTabInputs.h"
#include "scenario/GrowController.h"
#include "scenario/GrowState.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// A day number plus a fraction of a day, here 14:05:09 in spite of the name. A fixed moment lets
// the heading be compared to the character; the seconds do not appear in it.
const double Noon = rt::DateSerial(2024, 3, 7) + rt::TimeSerial(14, 5, 9);

// A grid of records whose values fit their field names ("Field01" holds "r1f1" and the like).
std::shared_ptr<const db::Rows> Records(int records, int fields)
{
    auto rows = std::make_shared<db::Rows>();
    auto columns = std::make_shared<db::Columns>();
    for (int f = 1; f <= fields; ++f)
        columns->names << QStringLiteral("Field%1").arg(f, 2, 10, QLatin1Char('0'));
    rows->columns = columns;
    for (int r = 1; r <= records; ++r) {
        QVariantList values;
        for (int f = 1; f <= fields; ++f)
            values << QVariant(QStringLiteral("%1.%2").arg(r).arg(f));
        rows->rows.push_back(values);
    }
    return rows;
}

struct Window {
    // Belongs to the window so that the database file lives as long as the state that points to
    // it; the folder is deleted with this object.
    QTemporaryDir dir;
    GrowState s = DesignState();
    Window(std::shared_ptr<const db::Rows> rows, bool smallFont)
    {
        const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
        // The file has to exist because the printout refuses to start without it. The records
        // printed still come from the rows put into the grid below, not from this database.
        MakeFixtureDatabase(path);
        s.InputCell(40).text = path;
        s.Control(QStringLiteral("Check15(3)")).value = smallFont ? 1 : 0;
        s.DataResult.rows = std::move(rows);
    }
};

// The records of each page: the lines between the block heading's rule and the closing rule.
QList<int> RecordsPerPage(const PrintedDocument &doc)
{
    // A page has two dashed rules: one under the field names and one after the last record. Lines
    // are counted while exactly one has been passed, which leaves out the heading before and
    // anything after. A record whose text began with three dashes would be taken for a rule.
    QList<int> counts;
    for (const auto &page : doc.pages) {
        int rules = 0, records = 0;
        for (const PrintedLine &line : page) {
            if (line.text.startsWith(QStringLiteral("---")))
                ++rules;
            else if (rules == 1)
                ++records;
        }
        counts << records;
    }
    return counts;
}

// The field names of each page's block heading.
QList<QStringList> NamesPerPage(const PrintedDocument &doc)
{
    QList<QStringList> names;
    for (const auto &page : doc.pages)
        for (qsizetype i = 0; i + 1 < page.size(); ++i)
            if (page[i].text.startsWith(QStringLiteral("===="))) {
                names << page[i + 1].text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                // One entry a page, so the index into the list is also the page index as long as
                // each page has a heading.
                break;
            }
    return names;
}

} // namespace

TEST(ResultsPrintout, SmallFontBlocksOfElevenFieldsOverPagesOfFiftyEightRecords)
{
    Window w(Records(100, 40), true);
    ScriptedUi ui;
    ui.answers.enqueue(MsgResult::Yes);
    RecordingPrinter printer;
    ASSERT_TRUE(PrintIndividualResults(printer, IndividualResultsPrintOf(w.s), Noon));

    ASSERT_EQ(ui.prompts.size(), 1);
    // 40 fields in blocks of 11 make 4 blocks (11, 11, 11 and 7), and 100 records at 58 a page
    // need 2 pages each, so 8 in all.
    EXPECT_EQ(ui.prompts[0].text, QStringLiteral("The report will have  8 pages. Do you want to proceed?"));
    EXPECT_EQ(ui.prompts[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.prompts[0].title, QStringLiteral("Tarvane"));

    ASSERT_TRUE(printer.documentOpen);   // the caller's common ending ends it
    const PrintedDocument &doc = printer.open;
    EXPECT_EQ(doc.orientation, PageOrientation::Landscape);
    EXPECT_EQ(doc.pages.size(), 8);
    // A block is printed through all its records before the next begins, so pages 1 and 2 show the
    // same fields for different records. To read one record across, take every second page.
    EXPECT_EQ(RecordsPerPage(doc), (QList<int>{58, 42, 58, 42, 58, 42, 58, 42}));
    const QList<QStringList> names = NamesPerPage(doc);
    ASSERT_EQ(names.size(), 8);
    EXPECT_EQ(names[0].size(), 11);
    EXPECT_EQ(names[0].first(), QStringLiteral("Field01"));
    EXPECT_EQ(names[1], names[0]);
    EXPECT_EQ(names[2].first(), QStringLiteral("Field12"));
    EXPECT_EQ(names[6].size(), 7);
    EXPECT_EQ(names[7].last(), QStringLiteral("Field40"));
    for (const PrintedLine &line : doc.pages[0]) {
        EXPECT_EQ(line.fontName, QStringLiteral("Courier New"));
        EXPECT_EQ(line.fontSize, 8);
    }

    // The first page's heading, to the character, and its first and last records.
    const QString database = w.s.InputCell(40).text;
    // A copy is handed to ShortenPath, so the path in the window stays out of the comparison. The
    // 145 is what the line of 160 leaves after the 15 characters of "Database name: ".
    QString shortened = database;
    // Values are centred in their column, with an odd blank going to the right, and columns are
    // two blanks apart. In a width of 7, 1.1 gets two blanks on each side, while 1.10 gets one
    // before and two after. The blanks after the last column are kept too, so the lines must match
    // up to their end.
    const QStringList expected = {
        QString(), QString(), QString(),
        QStringLiteral("*** Individual Management Report ***") + QString(160 - 54 - 17, QLatin1Char(' ')) +
            QStringLiteral("Mar/07/2024 14:05  --  Page:  1"),
        QString(),
        QStringLiteral("Database name: ") + ShortenPath(shortened, 145),
        QString(160, QLatin1Char('=')),
        QStringLiteral("Field01  Field02  Field03  Field04  Field05  Field06  Field07  Field08  Field09  Field10  Field11  "),
        QString(160, QLatin1Char('-')),
        QStringLiteral("  1.1      1.2      1.3      1.4      1.5      1.6      1.7      1.8      1.9     1.10     1.11    "),
    };
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(doc.pages[0].at(i).text, expected[i]) << "line " << i;
    // Nine lines come before the records, so the 58th and last record of a full page stands at
    // index 66.
    EXPECT_TRUE(doc.pages[0].at(9 + 57).text.startsWith(QStringLiteral(" 58.1  ")));
    EXPECT_EQ(doc.pages[0].last().text, QString(160, QLatin1Char('-')));
    EXPECT_EQ(doc.pages[1].at(3).text.right(8), QStringLiteral("Page:  2"));
    EXPECT_EQ(doc.pages[7].at(3).text.right(8), QStringLiteral("Page:  8"));
}

TEST(ResultsPrintout, NormalFontBlocksOfNineFieldsAndFewerWhenTheyWouldPassTheLine)
{
    struct Case {
        int fields;
        int valueLength;   // 0: values fit their names
        QList<int> fieldsPerPage;
    } const cases[] = {
        {20, 0, {9, 9, 2}},
        // Columns of 20 characters: five make 108 characters, a sixth would pass 125.
        {9, 20, {5, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields);
        auto rows = Records(10, c.fields);
        // The cast is allowed because Records creates the object as non-const and just returns it
        // through a const pointer. The values are widened before the window and the printout see
        // the rows.
        if (c.valueLength > 0)
            for (auto &row : const_cast<db::Rows &>(*rows).rows)
                for (QVariant &value : row)
                    value = QString(c.valueLength, QLatin1Char('9'));
        Window w(rows, false);
        ScriptedUi ui;
        ui.answers.enqueue(MsgResult::Yes);
        RecordingPrinter printer;
        ASSERT_TRUE(PrintIndividualResults(printer, IndividualResultsPrintOf(w.s), Noon));
        // Ten records fit on one page, so the number of pages equals the number of blocks.
        EXPECT_EQ(ui.messages().value(0), QStringLiteral("The report will have  %1 pages. Do you want to proceed?")
                                              .arg(c.fieldsPerPage.size()));
        QList<int> fields;
        for (const QStringList &names : NamesPerPage(printer.open))
            fields << int(names.size());
        EXPECT_EQ(fields, c.fieldsPerPage);
        EXPECT_EQ(printer.open.pages[0].first().fontSize, 10);
        for (const auto &page : printer.open.pages)
            for (const PrintedLine &line : page)
                EXPECT_LE(line.text.size(), 125);
    }
}

TEST(ResultsPrintout, PagesFitThePrinterAndTheQuestionCountsThem)
{
    struct Case {
        bool smallFont;
        int lines, characters;       // what the printer's page holds
        // Ten lines of a page are not records: nine before them and the closing rule. A page of 60
        // lines therefore holds 50 records and one of 40 holds 30, while 200 lines are cut to the
        // 58 of the layout. The width is likewise the smaller of the printer's and the layout's.
        int recordsPerPage, width;   // L - 1 and W of the printout
    } const cases[] = {
        {true, 60, 150, 50, 150},    // a page shorter and narrower than the layout
        {false, 40, 200, 30, 125},   // wider than the layout: W stays
        {true, 200, 300, 58, 160},   // bigger: the layout as it is
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Window w(Records(100, 40), c.smallFont);
        ScriptedUi ui;
        ui.answers.enqueue(MsgResult::Yes);
        RecordingPrinter printer;
        printer.linesPerPage = c.lines;
        printer.charactersPerLine = c.characters;
        ASSERT_TRUE(PrintIndividualResults(printer, IndividualResultsPrintOf(w.s), Noon));
        const PrintedDocument &doc = printer.open;
        // The count asked about must come from the fitted page and not from the plain layout. The
        // three cases give 8, 20 and 8 pages; the second has 5 blocks of up to 9 fields with 4
        // pages each.
        EXPECT_EQ(ui.messages().value(0),
                  QStringLiteral("The report will have  %1 pages. Do you want to proceed?").arg(doc.pages.size()));
        int page = 0;
        for (const auto &lines : doc.pages) {
            ++page;
            ASSERT_GE(lines.size(), 10);
            EXPECT_LE(lines.size(), c.lines) << page;
            // Compared with the blank before it, so that page 12 cannot pass for page 2.
            EXPECT_EQ(lines.at(3).text.right(QString::number(page).size() + 1), QLatin1Char(' ') + QString::number(page));
            EXPECT_EQ(lines.at(6).text, QString(c.width, QLatin1Char('='))) << page;
            for (const PrintedLine &line : lines)
                EXPECT_LE(line.text.size(), c.width) << page;
        }
        const QList<int> records = RecordsPerPage(doc);
        // The fullest page is checked because the last page of a block may be shorter: with 30 a
        // page, 100 records end in a page of 10.
        EXPECT_EQ(*std::max_element(records.begin(), records.end()), c.recordsPerPage);
    }
}

TEST(ResultsPrintout, NullPrintsBlanksAndAWideValueWidensItsColumn)
{
    auto rows = std::make_shared<db::Rows>();
    auto columns = std::make_shared<db::Columns>();
    columns->names = {QStringLiteral("PenID"), QStringLiteral("HCW"), QStringLiteral("Units")};
    rows->columns = columns;
    rows->rows = {{101, 1162.59, QStringLiteral("kg")}, {202, QVariant(), QStringLiteral("lb")}, {303, 80, QVariant()}};
    Window w(rows, true);
    ScriptedUi ui;
    ui.answers.enqueue(MsgResult::Yes);
    RecordingPrinter printer;
    ASSERT_TRUE(PrintIndividualResults(printer, IndividualResultsPrintOf(w.s), Noon));
    const auto &page = printer.open.pages[0];
    // HCW is widened from 3 to 7 characters by the value 1162.59, and its name is centred in the
    // new width like the values. The other two columns keep the 5 of their names.
    EXPECT_EQ(page.at(7).text, QStringLiteral("PenID    HCW    Units  "));
    EXPECT_EQ(page.at(9).text, QStringLiteral(" 101   1162.59   kg    "));
    // The Null fills its 7 characters with blanks, so the unit after it stays under its heading.
    EXPECT_EQ(page.at(10).text, QStringLiteral(" 202             lb    "));
    EXPECT_EQ(page.at(11).text, QStringLiteral(" 303     80            "));
}

TEST(ResultsPrintout, NothingPrintedWithoutFileRecordsOrConsent)
{
    {
        Window w(Records(5, 3), true);
        ScriptedUi ui;
        ui.answers.enqueue(MsgResult::No);
        RecordingPrinter printer;
        EXPECT_FALSE(PrintIndividualResults(printer, IndividualResultsPrintOf(w.s), Noon));
        EXPECT_EQ(ui.messages().value(0), QStringLiteral("The report will have  1 pages. Do you want to proceed?"));
        // The question comes before anything is sent to the printer. After No there is no document
        // to end, and even the orientation is unchanged.
        EXPECT_FALSE(printer.documentOpen);
        EXPECT_TRUE(printer.documents.isEmpty());
        EXPECT_EQ(printer.Orientation(), PageOrientation::Portrait);
    }
    {
        // No answer is queued in the cases without records or file: both are checked before the
        // question, so the user is not asked about a report that cannot be made.
        Window w(Records(0, 3), true);   // no records
        ScriptedUi ui;
        RecordingPrinter printer;
        EXPECT_FALSE(PrintIndividualResults(printer, IndividualResultsPrintOf(w.s), Noon));
        EXPECT_TRUE(ui.prompts.isEmpty());
        EXPECT_FALSE(printer.documentOpen);
        // A grid that was never bound has no rows object at all, which is another state than a
        // bound one with no records; both must end the same way.
        w.s.DataResult.rows.reset();   // never bound
        EXPECT_FALSE(PrintIndividualResults(printer, IndividualResultsPrintOf(w.s), Noon));
    }
    {
        Window w(Records(5, 3), true);
        w.s.InputCell(40).text = w.dir.filePath(QStringLiteral("Gone.MDB"));
        ScriptedUi ui;
        RecordingPrinter printer;
        EXPECT_FALSE(PrintIndividualResults(printer, IndividualResultsPrintOf(w.s), Noon));
        EXPECT_TRUE(ui.prompts.isEmpty());
        EXPECT_FALSE(printer.documentOpen);
    }
}

TEST(ResultsPrintout, PrintsWhatTheBoundGridShows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Results.MDB"));
    {
        // The inner block closes the connection before the grid is bound to the file.
        auto c = NewDatabase(path);
        ASSERT_TRUE(c);
        FillFixture(*c);
        ASSERT_TRUE(CheckANDExecuteDB(*c, QStringLiteral("CreateProjectionResultTemp")));
    }
    GrowState s = DesignState();
    s.InputCell(40).text = path;
    RunOptions options;
    options.mode = RunMode::GainProjection;
    options.sortBy = {false, true, false, false};
    ResultQueryBinding(s, options, [](const QString &text) { return int(text.size()) * 90; });
    ASSERT_EQ(s.DataResult.RowCount(), 2);

    ScriptedUi ui;
    ui.answers.enqueue(MsgResult::Yes);
    RecordingPrinter printer;
    ASSERT_TRUE(PrintIndividualResults(printer, IndividualResultsPrintOf(s), Noon));
    // The pen totals: 2 records on a page per block; the last block ends with the last field.
    const int blocks = int(PlanResultsBlocks(*s.DataResult.rows, ResultsPrintLayoutOf(true)).size());
    EXPECT_EQ(printer.open.pages.size(), blocks);
    EXPECT_EQ(RecordsPerPage(printer.open), QList<int>(blocks, 2));
    const QList<QStringList> names = NamesPerPage(printer.open);
    EXPECT_EQ(names.first().first(), QStringLiteral("PenID"));
    // The last name on the last page must be the last caption of the grid; a field lost at the end
    // of the final block would show here.
    EXPECT_EQ(names.last().last(), s.DataResult.Caption(s.DataResult.ColumnCount() - 1));
    EXPECT_TRUE(printer.open.pages[0].at(9).text.startsWith(QStringLiteral(" 101 ")));
}

TEST(ResultsPrintout, PrintButtonOnTheResultsPageEndsTheDocument)
{
    Window w(Records(3, 4), true);
    // The controller works on the window's own state, so changing the page in w.s below changes
    // what is printed.
    GrowController window(w.s);
    w.s.SSTab1 = 1;
    PrintRequest request;
    request.now = Noon;
    {
        // The options page prints a blank page.
        w.s.SSTab3 = 1;
        ScriptedUi ui;
        RecordingPrinter printer;
        PrintScenarioWindow(window, request);
        EXPECT_TRUE(ui.prompts.isEmpty());
        ASSERT_EQ(printer.documents.size(), 1);
        // A blank page still goes out as a document of its own, made of the single empty line of
        // the common ending.
        EXPECT_EQ(printer.documents[0].lines(), QStringList{QString()});
        EXPECT_FALSE(printer.documentOpen);
    }
    w.s.SSTab3 = 0;
    {
        ScriptedUi ui;
        ui.answers.enqueue(MsgResult::Yes);
        RecordingPrinter printer;
        PrintScenarioWindow(window, request);
        ASSERT_EQ(printer.documents.size(), 1);
        // PrintIndividualResults leaves the document open; here the caller ends it, so it has
        // moved from open to the list of finished documents.
        EXPECT_FALSE(printer.documentOpen);
        const QStringList lines = printer.documents[0].lines();
        EXPECT_EQ(lines.at(3).right(8), QStringLiteral("Page:  1"));
        // The page's closing rule, then the empty line of the common ending.
        EXPECT_EQ(lines.at(lines.size() - 2), QString(160, QLatin1Char('-')));
        EXPECT_EQ(lines.last(), QString());
    }
    {
        // No: nothing sent, nothing ended.
        ScriptedUi ui;
        ui.answers.enqueue(MsgResult::No);
        RecordingPrinter printer;
        PrintScenarioWindow(window, request);
        // Exactly one question, and the common ending is skipped: adding its empty line after a No
        // would send out a blank page.
        EXPECT_EQ(ui.prompts.size(), 1);
        EXPECT_TRUE(printer.documents.isEmpty());
        EXPECT_FALSE(printer.documentOpen);
    }
    {
        // A printer failure: its description, and the pages sent so far are printed.
        ScriptedUi ui;
        ui.answers.enqueue(MsgResult::Yes);
        RecordingPrinter printer;
        // The failure comes after the user has said Yes, so its description is the last message,
        // behind the page question. The document must still be closed, or the next printout would
        // find one open.
        printer.failWith = QStringLiteral("The printer is out of paper");
        PrintScenarioWindow(window, request);
        EXPECT_EQ(ui.messages().last(), QStringLiteral("The printer is out of paper"));
        EXPECT_FALSE(printer.documentOpen);
    }
}
