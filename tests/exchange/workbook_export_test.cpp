// The exchange workbook as the export writes it, read back by the program's own reader and, for what
// the reader does not read (comments, column marks, panes, formulas), from the package's parts.

#include "ScriptedUi.h"
#include "ShortLockWait.h"
#include "WorkbookReader.h"
#include "ZipPackage.h"
#include "exchange/ExchangeSource.h"
#include "exchange/ExportCommand.h"
#include "exchange/ImpExpWindow.h"
#include "support_Exchange.h"

#include "VbDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace tarv;
using namespace tarv::exchange;
using tarv::test::ScriptedUi;
using Kind = xlsx::Cell::Kind;

namespace {

// Exports a small filled database to an .xlsx file and checks the result in two ways: through
// xlsx::ReadWorkbook for cells and sheet names, and through the package's raw XML for what that
// reader does not give. WorkbookExport creates the database on construction; a test then adjusts
// options, calls Run() and only afterwards uses Read() or SheetXml(). MarksOf() joins a sheet's
// column entries with the style table to find hidden and grey columns. Later tests cover existing
// files, links, failure, refused names and a change to the database made during an export.
struct WorkbookExport {
    QTemporaryDir dir;
    // Built from dir, which must stay declared above it. The folder and all files in it go when
    // the fixture is destroyed.
    QString database = dir.filePath(QStringLiteral("Pens.MDB"));
    QString target = dir.filePath(QStringLiteral("out.xlsx"));
    ExchangeOptions options;
    test::RecordingProgress progress;

    WorkbookExport()
    {
        // The connection is local, so it is closed when the constructor ends and the export works
        // on a database nobody else holds open.
        auto c = test::NewExchangeDatabase(database);
        test::FillExchangeFixture(*c);
        options.databasePath = database;
    }
    // Returns the messages shown, in order. Without a chosen name the export goes to target; with
    // one, Read() and SheetXml() still look at target, so a test has to make sure that both lead
    // to the same file.
    QStringList Run(const QString &chosen = {}, QList<MsgResult> answers = {})
    {
        return test::RunExportCommand(options, progress, chosen.isEmpty() ? target : chosen, answers);
    }
    xlsx::Workbook Read() const
    {
        QString fault;
        const auto book = xlsx::ReadWorkbook(target, &fault);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // A failed read is reported here and yields an empty workbook.
        EXPECT_TRUE(book) << fault.toStdString();
        return book ? *book : xlsx::Workbook{};
    }
    // The XML of the n-th sheet in tab order (from 1).
    QString SheetXml(int n) const
    {
        // Relies on the part numbers following the tab order, so leaving out the Result sheet
        // moves each other sheet down by one.
        return QString::fromUtf8(test::ZipPart(target, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)));
    }
};

// Columns (from 0) that a sheet's XML hides, and those whose column style has the grey font.
struct ColumnMarks {
    // Counted from 0, while the column numbers in the XML count from 1.
    std::set<int> hidden, grey;
};

// Works in two passes. The first notes for each font whether it is grey and for each cell style
// which font it uses; the second follows each column's style number through those two lists.
ColumnMarks MarksOf(const QString &sheetXml, const QString &stylesXml)
{
    // Fonts with the grey colour, and the fonts of the cell styles.
    std::vector<bool> greyFont;
    // Indexed by cell style number; the value is an index into greyFont.
    std::vector<int> styleFont;
    QXmlStreamReader styles(stylesXml);
    // The flags limit where elements count. Fills and borders have color elements too, and
    // cellStyleXfs has xf elements of its own; counting those would shift the style numbers that
    // the columns refer to.
    bool inFonts = false, inXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isStartElement() && styles.name() == QLatin1String("fonts"))
            inFonts = true;
        else if (styles.isEndElement() && styles.name() == QLatin1String("fonts"))
            inFonts = false;
        else if (styles.isStartElement() && styles.name() == QLatin1String("cellXfs"))
            inXfs = true;
        else if (styles.isEndElement() && styles.name() == QLatin1String("cellXfs"))
            inXfs = false;
        else if (inFonts && styles.isStartElement() && styles.name() == QLatin1String("font"))
            greyFont.push_back(false);
        else if (inFonts && styles.isStartElement() && styles.name() == QLatin1String("color"))
            greyFont.back() = styles.attributes().value(QLatin1String("rgb")).toString().endsWith(QLatin1String("969696"));
        else if (inXfs && styles.isStartElement() && styles.name() == QLatin1String("xf"))
            styleFont.push_back(styles.attributes().value(QLatin1String("fontId")).toInt());
    }
    ColumnMarks marks;
    QXmlStreamReader sheet(sheetXml);
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement() || sheet.name() != QLatin1String("col"))
            continue;
        const auto a = sheet.attributes();
        const int style = a.value(QLatin1String("style")).toInt();
        // An absent style attribute reads as 0, the default style, which is never taken as grey.
        // The size check keeps an unknown style number from being looked up.
        const bool grey = style > 0 && size_t(style) < styleFont.size() && greyFont[size_t(styleFont[size_t(style)])];
        // One col element may cover a run of columns, both ends included: min 35 and max 39 mark
        // the columns 34 to 38 of the result.
        for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c) {
            if (a.value(QLatin1String("hidden")) == QLatin1String("1"))
                marks.hidden.insert(c - 1);
            if (grey)
                marks.grey.insert(c - 1);
        }
    }
    return marks;
}

// Computed columns of the Animal sheet, counted from 0. They depend on the table's field order, so
// a field inserted before one of them changes these numbers and the letters checked further down.
std::set<int> AnimalOutputs() { return {28, 30, 31, 34, 35, 36, 37, 38}; }

QStringList FieldNames(const xlsx::Sheet &sheet)
{
    // Reads row 1 up to the first empty cell, so a gap in the header would cut the list short and
    // make the comparison fail.
    QStringList names;
    for (int c = 1; sheet.At(1, c).kind != Kind::Empty; ++c)
        names << sheet.At(1, c).text;
    return names;
}

} // namespace

TEST(ExchangeWorkbook, SheetsStandInTheReverseOfTheWritingOrder)
{
    struct Case {
        bool resultsOnly, noResults;
        QStringList tabs;
    };
    const Case cases[] = {
        {false, false, {"Result", "Pen", "Owner", "Diet", "Feed", "Period", "Animal"}},
        {false, true, {"Pen", "Owner", "Diet", "Feed", "Period", "Animal"}},
        {true, false, {"Result"}},
    };
    for (const Case &c : cases) {
        // A new folder for each case, so no file of an earlier case brings up the overwrite
        // question.
        WorkbookExport e;
        e.options.resultsOnly = c.resultsOnly;
        e.options.noResults = c.noResults;
        e.Run();
        EXPECT_EQ(e.Read().SheetNames(), c.tabs);
    }
}

TEST(ExchangeWorkbook, CellsKeepTheirTypesNullLeavesNoCellAndTextIsNeverAFormula)
{
    WorkbookExport e;
    const QStringList messages = e.Run();
    ASSERT_EQ(messages.size(), 1);
    // A new file needs no question, so the report is the only message. The fixture has no results,
    // yet the Result line still appears with 0.
    EXPECT_EQ(messages[0], QStringLiteral("The following data have been successfully exported to: \r\n") + e.target +
                               QStringLiteral("\r\n\r\nAnimals:  3\r\nPeriods:  4\r\nFeeds:  4\r\nDiets:  3\r\nOwners:  2\r\n"
                                              "Pens:  2\r\nResults:  0"));
    const xlsx::Workbook book = e.Read();
    const xlsx::Sheet *animal = book.Find(QStringLiteral("Animal"));
    ASSERT_TRUE(animal);
    auto c = db::Connection::Open(e.database);
    // LIMIT 0 gives the column names without any record. The header is thus compared with the
    // table itself, in field order, and not with a list that would have to be kept up to date.
    const auto fields = c->Select(QStringLiteral("SELECT * FROM Animal LIMIT 0"));
    EXPECT_EQ(FieldNames(*animal), fields->columns->names);

    struct Expect {
        int row, column;
        // Decides which of the next two members counts: text for Text cells, number for Number,
        // Boolean and Date cells, neither for Empty.
        Kind kind;
        double number;
        QString text;
    };
    // A date cell is compared as its day number, the form in which a workbook stores dates.
    const double march5 = rt::DateSerial(2024, 3, 5);
    // Row 1 is the header, so the n-th record is in row n + 1. The texts include outer blanks,
    // which must survive, and values beginning with =, + or -, which must remain text.
    const Expect cells[] = {
        {2, 1, Kind::Number, 1, {}},
        {2, 2, Kind::Text, 0, QStringLiteral(" Steer 12 ")},
        {2, 3, Kind::Number, 101, {}},
        {2, 5, Kind::Text, 0, QStringLiteral("=1+1")},
        {2, 6, Kind::Boolean, 1, {}},
        {2, 7, Kind::Date, march5, {}},
        {2, 8, Kind::Number, 41.5, {}},
        {2, 12, Kind::Boolean, 1, {}},
        {2, 39, Kind::Text, 0, QStringLiteral("+41")},
        {3, 1, Kind::Number, 2, {}},
        {3, 2, Kind::Empty, 0, {}},   // Null: no cell; the next field keeps its column
        {3, 3, Kind::Number, 101, {}},
        {3, 7, Kind::Empty, 0, {}},
        {4, 39, Kind::Text, 0, QStringLiteral("-3")},
        {5, 1, Kind::Empty, 0, {}},   // nothing below the last record
    };
    for (const Expect &x : cells) {
        const xlsx::Cell &cell = animal->At(x.row, x.column);
        EXPECT_EQ(cell.kind, x.kind) << x.row << ":" << x.column;
        // Only the member that fits the kind is compared, so the placeholder 0 or empty text in
        // the table is not tested.
        if (x.kind == Kind::Text) {
            EXPECT_EQ(cell.text, x.text) << x.row << ":" << x.column;
        } else if (x.kind != Kind::Empty) {
            EXPECT_EQ(cell.number, x.number) << x.row << ":" << x.column;
        }
    }
    const xlsx::Sheet *owner = book.Find(QStringLiteral("Owner"));
    EXPECT_EQ(owner->At(2, 2).text, QStringLiteral("Ana \"Ranch\""));
    // XML readers turn a bare carriage return into a line feed, so both characters come back only
    // if the writer escapes the first.
    EXPECT_EQ(owner->At(2, 3).text, QStringLiteral("Line one\r\nLine two"));
    const xlsx::Sheet *pen = book.Find(QStringLiteral("Pen"));
    EXPECT_EQ(pen->At(2, 4).text, QStringLiteral("-3"));
    const xlsx::Sheet *feed = book.Find(QStringLiteral("Feed"));
    // The first data row holds record 2, so the sheet is not in record order.
    EXPECT_EQ(feed->At(2, 1).number, 2);   // by diet, then by feed
    EXPECT_EQ(feed->At(5, 3).text, QStringLiteral("@x"));

    for (const QString &part : test::ZipPartNames(e.target)) {
        if (part.startsWith(QStringLiteral("xl/worksheets/"))) {
            // Looked up in the raw XML of each sheet, because a formula's stored value could pass
            // for plain text when read as a cell.
            EXPECT_FALSE(test::ZipPart(e.target, part).contains("<f>")) << part.toStdString();
        }
    }
}

TEST(ExchangeWorkbook, TableHeadersCarryTheFieldDescriptionsTheResultHeaderNone)
{
    WorkbookExport e;
    e.Run();
    QStringList comments;
    for (const QString &part : test::ZipPartNames(e.target))
        if (part.startsWith(QStringLiteral("xl/comments")))
            comments << QString::fromUtf8(test::ZipPart(e.target, part));
    // One comments part for each of the seven sheets except Result.
    EXPECT_EQ(comments.size(), 6);
    // Joined, because the test does not depend on which part belongs to which sheet.
    const QString all = comments.join(QString());
    for (const char *description : {"Identification of the animal", "Record number of the pen fed the diet",
                                    "Computed: adjusted final shrunk body weight, kg or lb", "E-mail address"})
        EXPECT_TRUE(all.contains(QLatin1String(description))) << description;
    // The Result sheet (the first tab) has no comments of its own.
    const QString resultRels = QString::fromUtf8(test::ZipPart(e.target, QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels")));
    EXPECT_FALSE(resultRels.contains(QLatin1String("comments")));
    // The header of the Result sheet: the query's field names.
    const xlsx::Workbook book = e.Read();
    // Only the first three names are checked.
    EXPECT_EQ(FieldNames(*book.Find(QStringLiteral("Result"))).mid(0, 3), (QStringList{"PenID", "Owner", "AnimalID"}));
}

TEST(ExchangeWorkbook, OutputColumnsAreGreyOrHiddenAsTheBoxesSay)
{
    struct Case {
        bool grey, hide;
    };
    // All four combinations, since the two options are independent: a column can be grey and
    // hidden at once.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        WorkbookExport e;
        e.options.greyOutputs = c.grey;
        e.options.hideOutputs = c.hide;
        e.Run();
        // The sheet holds only style numbers; whether a style is grey can be told from this part
        // alone.
        const QString styles = QString::fromUtf8(test::ZipPart(e.target, QStringLiteral("xl/styles.xml")));
        // Tabs: Result 1, Pen 2, Owner 3, Diet 4, Feed 5, Period 6, Animal 7.
        const ColumnMarks animal = MarksOf(e.SheetXml(7), styles);
        EXPECT_EQ(animal.grey, c.grey ? AnimalOutputs() : std::set<int>{}) << c.grey << c.hide;
        EXPECT_EQ(animal.hidden, c.hide ? AnimalOutputs() : std::set<int>{}) << c.grey << c.hide;
        // Counted from 0, so these are the columns F and G.
        std::set<int> penOutputs = {5, 6};
        EXPECT_EQ(MarksOf(e.SheetXml(2), styles).grey, c.grey ? penOutputs : std::set<int>{});
        for (int tab : {1, 3}) {   // Result and Owner have no output columns
            const ColumnMarks none = MarksOf(e.SheetXml(tab), styles);
            EXPECT_TRUE(none.grey.empty() && none.hidden.empty()) << tab;
        }
    }
    // The letters of the Animal sheet's output columns.
    QStringList letters;
    // A std::set is walked in ascending order, so the letters come out from left to right.
    // Counting from 0, 26 is AA, hence 28 is AC and 38 is AM.
    for (int column : AnimalOutputs())
        letters << ColumnLetters(column);
    EXPECT_EQ(letters.join(QLatin1Char(',')), QStringLiteral("AC,AE,AF,AI,AJ,AK,AL,AM"));
}

TEST(ExchangeWorkbook, PanesFreezeAtEachSheetsCellUnderTheTableFormat)
{
    WorkbookExport e;
    e.Run();
    // Keyed by tab number. The cell is the first one that scrolls: F2 keeps row 1 and the columns
    // A to E in place, C2 keeps A and B, E2 keeps A to D.
    const std::map<int, QString> freeze = {{1, "F2"}, {2, "C2"}, {3, "C2"}, {4, "C2"}, {5, "C2"}, {6, "C2"}, {7, "E2"}};
    for (const auto &[tab, cell] : freeze) {
        const QString xml = e.SheetXml(tab);
        EXPECT_TRUE(xml.contains(QStringLiteral("topLeftCell=\"") + cell + QLatin1Char('"'))) << tab;
        EXPECT_TRUE(xml.contains(QLatin1String("state=\"frozen\""))) << tab;
    }
    WorkbookExport plain;
    // The panes belong to the automatic format, so switching it off must leave no pane element at
    // all.
    plain.options.autoFormat = false;
    plain.Run();
    EXPECT_FALSE(plain.SheetXml(7).contains(QLatin1String("<pane")));
}

TEST(ExchangeWorkbook, TheTemplateIsAnEmptyInputWorkbook)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Pens.MDB"));
    // The database is filled on purpose: the zero counts below then show that the template leaves
    // the records out. The connection is a temporary and closes at the end of this statement.
    test::FillExchangeFixture(*test::NewExchangeDatabase(database));
    ImpExpState state;
    ImpExpController controller(state);
    test::RecordingProgress progress;
    controller.progress = &progress;
    state.databasePath = database;
    ScriptedUi ui;
    const QString target = dir.filePath(QStringLiteral("input"));
    // The export adds the extension, so the workbook is read back below as input.xlsx.
    ui.files.enqueue(target);   // a bare name
    controller.Template_Click();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].endsWith(QStringLiteral("Pens:  0\r\nResults:  0")));

    QString fault;
    const auto book = xlsx::ReadWorkbook(target + QStringLiteral(".xlsx"), &fault);
    ASSERT_TRUE(book) << fault.toStdString();
    // No Result sheet, because the preset ticks NoResults.
    EXPECT_EQ(book->SheetNames(), (QStringList{"Pen", "Owner", "Diet", "Feed", "Period", "Animal"}));
    for (const xlsx::Sheet &sheet : book->sheets) {
        // Nothing but the header row.
        EXPECT_EQ(sheet.LastRow(), 1) << sheet.name.toStdString();
        // The first field is named after its table, for example PenRecord on the Pen sheet.
        EXPECT_EQ(sheet.At(1, 1).text, sheet.name + QStringLiteral("Record"));
    }
    const QString xlsxPath = target + QStringLiteral(".xlsx");
    // Without the Result sheet Animal is the sixth tab, not the seventh as in the other tests.
    const ColumnMarks animal =
        MarksOf(QString::fromUtf8(test::ZipPart(xlsxPath, QStringLiteral("xl/worksheets/sheet6.xml"))),
                QString::fromUtf8(test::ZipPart(xlsxPath, QStringLiteral("xl/styles.xml"))));
    // The preset both hides and greys the computed columns, leaving the input columns in view.
    EXPECT_EQ(animal.hidden, AnimalOutputs());
    EXPECT_EQ(animal.grey, AnimalOutputs());
}

TEST(ExchangeWorkbook, AnEarlierExportIsReplacedAfterTheQuestion)
{
    // Its sheet names in another case: the same sheets.
    WorkbookExport e;
    // The old sheet is named in lower case. Were it taken for a different sheet, it would be kept
    // beside the new ones and the count below would be eight, not seven.
    ASSERT_TRUE(test::WriteZip(e.target, test::MinimalWorkbook({{QStringLiteral("animal"), test::RowXml(1, {"old"})}})));
    const QStringList messages = e.Run({}, {MsgResult::Yes});
    // The question and then the report.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("File '") + e.target +
                               QStringLiteral("' already exists. Original TARV tables will be overwritten.\r\n\r\n"
                                              "Do you want to proceed?"));
    EXPECT_EQ(e.Read().SheetNames().size(), 7);
    EXPECT_EQ(e.Read().Find(QStringLiteral("Animal"))->At(1, 1).text, QStringLiteral("AnimalRecord"));
}

TEST(ExchangeWorkbook, AnExportThroughALinkReplacesTheWorkbookItLeadsTo)
{
    WorkbookExport e;
    ASSERT_TRUE(QDir(e.dir.path()).mkdir(QStringLiteral("real")));
    // Read() follows target, so it opens the real workbook while Run() is given the link.
    e.target = e.dir.filePath(QStringLiteral("real/out.xlsx"));
    const QString link = e.dir.filePath(QStringLiteral("link.xlsx"));
    ASSERT_TRUE(test::WriteZip(e.target, test::MinimalWorkbook({{QStringLiteral("Animal"), test::RowXml(1, {"old"})}})));
    // The link's text is relative, so it is resolved from the folder of the link and not from the
    // working directory.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/out.xlsx"), link));

    const QStringList messages = e.Run(link, {MsgResult::Yes});
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The following data have been successfully exported to: ")));
    // A new file moved onto the chosen name would put a plain file in the link's place and leave
    // the real workbook as it was.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(e.target).absoluteFilePath());
    EXPECT_EQ(e.Read().SheetNames().size(), 7);
    // Hidden files are listed too, as the file being written has a name beginning with a dot; none
    // may remain.
    EXPECT_EQ(QDir(e.dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("out.xlsx")});
}

TEST(ExchangeWorkbook, AFailedExportWritesNoFile)
{
    WorkbookExport e;
    auto c = db::Connection::Open(e.database);
    // Header comments come from this table, so one missing row is enough to make the export fail.
    c->Execute(QStringLiteral("DELETE FROM FieldDescription WHERE TableName = 'Feed' AND FieldName = 'Price'"));
    // Closed before the export starts, so that the failure comes from the missing description and
    // not from a second open connection.
    c.reset();
    const QStringList messages = e.Run();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("The field Price of the table Feed has no description."));
    EXPECT_FALSE(QFile::exists(e.target));
    // Matches any name containing out.xlsx, hidden ones included, so a leftover temporary file is
    // found as well.
    EXPECT_TRUE(QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("out.xlsx")).isEmpty());
}

namespace {

// A progress window that, once the export has read its last record, has another connection change the
// database while the workbook is still being packed.
class CommitWhilePacking final : public exchange::ExchangeProgress {
public:
    // Keeps just the path: the second connection is opened when the moment comes, so it holds
    // nothing during the reading.
    explicit CommitWhilePacking(const QString &database) : database_(database) {}
    void Show() override {}
    // The reading's end: the bar full, with no table's text after it (each table's last record sets it
    // full as well, followed by its text).
    void SetValue(double f) override { full_ = f >= 1; }
    // A text after a full bar means that only one table has ended, so the mark is taken back.
    void SetText(const QString &) override { full_ = false; }
    void SetTextVisible(bool) override {}
    void Unload() override {}
    // Called by the export between its steps. It acts once, at the first call that finds the bar
    // full with no text set since.
    void ProcessEvents() override
    {
        if (!full_ || tried)
            return;
        // Set before the attempt, so a failed update is not repeated. It also lets the test tell a
        // moment that never came from a commit that was refused.
        tried = true;
        committed = db::Connection::Open(database_)->Execute(QStringLiteral("UPDATE Pen SET PenName = 'Changed' WHERE PenID = 101"));
    }
    // Read by the test after the export has returned.
    bool tried = false, committed = false;

private:
    QString database_;
    bool full_ = false;
};

} // namespace

TEST(ExchangeWorkbook, AnotherProgramsCommitWaitsForTheReadingOnlyNotForThePacking)
{
    WorkbookExport e;
    test::ShortLockWait wait(300);
    CommitWhilePacking progress(e.database);
    auto c = db::Connection::Open(e.database);
    // Called directly, so no dialog is involved. The update runs inside the export's own call of
    // ProcessEvents, so the export cannot go on until it returns; a read lock still held then
    // would not be released by waiting, and the update would fail.
    WriteExchangeWorkbook(*c, e.options, e.target, progress);
    // Checked first, because committed is also false when the update was never attempted.
    ASSERT_TRUE(progress.tried);
    EXPECT_TRUE(progress.committed);
    // The workbook shows the state the export read, before the change.
    const xlsx::Workbook book = e.Read();
    const xlsx::Sheet *pen = book.Find(QStringLiteral("Pen"));
    ASSERT_TRUE(pen);
    // The old name, though the database already holds 'Changed' by the time the file is finished.
    EXPECT_EQ(pen->At(2, 3).text, QStringLiteral("North"));
}

TEST(ExchangeWorkbook, ANewWorkbookNamedMacroEnabledIsRefused)
{
    // Upper and mixed case are included, since the extension has to be recognised however it is
    // typed. The message repeats it as typed, so Out.XLTM is reported with .XLTM.
    for (const char *name : {"out.xlsm", "Out.XLTM", "out.xlam"}) {
        WorkbookExport e;
        const QString chosen = e.dir.filePath(QLatin1String(name));
        // No answer is supplied: the refusal is the only message, with no question before it.
        const QStringList messages = e.Run(chosen);
        ASSERT_EQ(messages.size(), 1) << name;
        EXPECT_EQ(messages[0], QStringLiteral("The file '") + chosen + QStringLiteral("' cannot be written: its name (.") +
                                   QFileInfo(chosen).suffix() +
                                   QStringLiteral(") is that of a macro-enabled workbook, and the export writes a plain one. "
                                                  "Choose a name ending in .xlsx."));
        // The database is the only file left, so neither a workbook nor a temporary file was
        // created.
        EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Pens.MDB")}) << name;
    }
}
