// The exchange text file: its items, lines and sections, the gates of the window's boxes, the summary,
// and a failed export that leaves the previous file as it was.

#include "ScriptedUi.h"
#include "exchange/ExchangeSource.h"
#include "exchange/ExportCommand.h"
#include "support_Exchange.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::exchange;
using tarv::test::ScriptedUi;

namespace {

// Puts a comma after every item, the last included, and ends with CR LF, as a record stands in the
// file. It calls TextItem directly, so the format is checked without a database.
std::string Line(std::initializer_list<std::pair<QVariant, db::FieldKind>> items)
{
    std::string line;
    for (const auto &[value, kind] : items)
        line += TextItem(value, kind) + ",";
    return line + "\r\n";
}

// One text export in a folder of its own, removed with the object. The folder must be declared
// before the two paths, whose initialisers use it. Tests change the options, or spoil the
// database, between construction and Run.
struct TextExport {
    QTemporaryDir dir;
    QString database = dir.filePath(QStringLiteral("Pens.MDB"));
    QString target = dir.filePath(QStringLiteral("out.TXT"));
    ExchangeOptions options;
    test::RecordingProgress progress;

    // The connection closes when the constructor ends, so the export later opens a database nobody
    // here still holds.
    explicit TextExport(bool filled = true)
    {
        auto c = test::NewExchangeDatabase(database);
        if (filled)
            test::FillExchangeFixture(*c);
        options.databasePath = database;
        options.workbook = false;
    }
    // The export command as the window runs it, answering the file dialog; the messages shown.
    QStringList Run(QList<MsgResult> answers = {})
    {
        // No answers are needed while the target does not exist; once it does, the export asks
        // whether to delete it and one answer must be queued.
        return test::RunExportCommand(options, progress, target, answers);
    }
    QByteArray Text() const { return test::FileBytes(target); }
};

} // namespace

// A Null gives #NULL# whatever the field's kind. With an unknown kind the value's own type
// decides: the text kg is quoted, the number 2.25 stands bare.
TEST(ExchangeText, ItemsByTheKindOfTheirField)
{
    using K = db::FieldKind;
    struct Case {
        QVariant value;
        K kind;
        std::string item;
    };
    const Case cases[] = {
        {QStringLiteral("Steer 12"), K::Text, "\"Steer 12\""},
        {QStringLiteral("a \"b\" c"), K::Text, "\"a \"b\" c\""},   // quotes stay undoubled
        {QStringLiteral("=1+1"), K::Text, "\"=1+1\""},
        {41.5, K::Number, "41.5"},
        {qlonglong(-3), K::Number, "-3"},
        {QStringLiteral("2024-03-05"), K::Date, "#2024-03-05#"},
        {QStringLiteral("2024-03-05 14:30:00"), K::Date, "#2024-03-05 14:30:00#"},
        {qlonglong(1), K::YesNo, "#TRUE#"},
        {qlonglong(0), K::YesNo, "#FALSE#"},
        {QVariant(), K::Text, "#NULL#"},
        {QVariant(), K::Number, "#NULL#"},
        {QVariant(), K::Date, "#NULL#"},
        {QStringLiteral("kg"), K::Unknown, "\"kg\""},
        {2.25, K::Unknown, "2.25"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextItem(c.value, c.kind), c.item) << c.value.toString().toStdString();

    // A record of five fields: text, number, date, yes/no and a Null text.
    EXPECT_EQ(Line({{QStringLiteral("Steer 12"), K::Text}, {41.5, K::Number}, {QStringLiteral("2024-03-05"), K::Date},
                    {qlonglong(1), K::YesNo}, {QVariant(), K::Text}}),
              "\"Steer 12\",41.5,#2024-03-05#,#TRUE#,#NULL#,\r\n");
}

// Compares whole stretches of the file, so field order, trailing commas and line ends count as
// well as the values. Numbers below one lose their leading zero: the price 0.2 is expected as .2.
TEST(ExchangeText, SectionsHoldTitleFieldNamesAndRecordLines)
{
    TextExport e;
    const QStringList messages = e.Run();
    // The target is new, so the closing message is the sole one; a second would mean a question or
    // a failure.
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    const QByteArray text = e.Text();

    // The address keeps its line break inside the quotes, so this one record covers two lines of
    // the file and line ends do not count records.
    const QByteArray owner = "\"***** Owner *****\"\r\n"
                             "\"OwnerRecord\",\"OwnerName\",\"Address\",\"Phone\",\"Email\",\r\n"
                             "1,\"Ana \"Ranch\"\",\"Line one\r\nLine two\",\"+41 22 555\",#NULL#,\r\n"
                             "2,\"Bela Farm\",#NULL#,#NULL#,#NULL#,\r\n";
    // Location is a text field, so its -3 is quoted, while the number 40 in Capacity is not.
    const QByteArray pen = "\"***** Pen *****\"\r\n"
                           "\"PenRecord\",\"PenID\",\"PenName\",\"Location\",\"Capacity\",\"TotalFeedFed\",\"TotalFeedFedCost\",\r\n"
                           "1,101,\"North\",\"-3\",40,#NULL#,#NULL#,\r\n"
                           "2,202,\"South\",#NULL#,#NULL#,#NULL#,#NULL#,\r\n";
    // Joining the two sections with the next title also proves their order and that nothing stands
    // between them.
    EXPECT_TRUE(text.contains(owner + pen + "\"***** Result *****\"\r\n\"PenID\",\"Owner\","));
    EXPECT_TRUE(text.startsWith("\"***** Animal *****\"\r\n\"AnimalRecord\",\"AnimalID\",\"PenID\",\"OwnerRecord\","));
    EXPECT_TRUE(text.contains("\r\n1,\" Steer 12 \",101,1,\"=1+1\",#TRUE#,#2024-03-05#,41.5,"));
    EXPECT_TRUE(text.contains("\r\n2,#NULL#,101,#NULL#,#NULL#,#FALSE#,#NULL#,#NULL#,"));
    // Feeds stand by their diet, then by their own record.
    EXPECT_TRUE(text.contains("\"***** Feed *****\"\r\n\"FeedRecord\",\"DietRecord\",\"FeedName\",\"DMPct\",\"Price\","
                              "\"AsFed\",\"DietPct\",\"DMCost\",\"DMFed\",\"FeedFedCost\",\r\n"
                              "2,1,\"Corn\",88,.2,1000,#NULL#,#NULL#,#NULL#,#NULL#,\r\n"
                              "3,1,\"Hay\",90,.1,500,"));
    // No results step yet: the result section has its field names and no record.
    EXPECT_TRUE(text.endsWith("\"PeriodRecord\",\"IsLatest\",\r\n")) << text.right(80).toStdString();
}

TEST(ExchangeText, NumbersKeepTheirPeriodUnderADecimalCommaLocale)
{
    // A default-constructed QLocale copies the default in force now, so it has to be taken before
    // the next line changes it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TextExport e;
    e.Run();
    // Put back before the checks, so that later tests do not run under the German locale. With a
    // decimal comma 41.5 would become 41,5 and read as two items.
    QLocale::setDefault(previous);
    EXPECT_TRUE(e.Text().contains(",41.5,"));
    EXPECT_TRUE(e.Text().contains(",745.25,"));
}

// The counts follow what was written, not what the database holds: with headers only, or results
// only, every count is 0 although the fixture has three animals. Leaving out the results drops
// their section but keeps their line in the summary.
TEST(ExchangeText, TheBoxesGateSectionsAndRecordsAndTheSummaryCountsWhatWasWritten)
{
    struct Case {
        bool headersOnly, resultsOnly, noResults;
        QStringList titles;
        QString counts;
    };
    const QStringList all = {"Animal", "Period", "Feed", "Diet", "Owner", "Pen", "Result"};
    const QStringList tables = {"Animal", "Period", "Feed", "Diet", "Owner", "Pen"};
    const Case cases[] = {
        {false, false, false, all, "Animals:  3\r\nPeriods:  4\r\nFeeds:  4\r\nDiets:  3\r\nOwners:  2\r\nPens:  2\r\nResults:  0"},
        {false, true, false, {"Result"}, "Animals:  0\r\nPeriods:  0\r\nFeeds:  0\r\nDiets:  0\r\nOwners:  0\r\nPens:  0\r\nResults:  0"},
        {false, false, true, tables, "Animals:  3\r\nPeriods:  4\r\nFeeds:  4\r\nDiets:  3\r\nOwners:  2\r\nPens:  2\r\nResults:  0"},
        {true, false, true, tables, "Animals:  0\r\nPeriods:  0\r\nFeeds:  0\r\nDiets:  0\r\nOwners:  0\r\nPens:  0\r\nResults:  0"},
    };
    for (const Case &c : cases) {
        // A fresh folder for each case means no file to replace, hence no question and a single
        // message.
        TextExport e;
        e.options.headersOnly = c.headersOnly;
        e.options.resultsOnly = c.resultsOnly;
        e.options.noResults = c.noResults;
        const QStringList messages = e.Run();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], QStringLiteral("The following data have been successfully exported to: \r\n") + e.target +
                                   QStringLiteral("\r\n\r\n") + c.counts);
        const QList<QByteArray> lines = e.Text().split('\n');
        QStringList titles;
        // A title line such as "***** Owner *****" still ends in CR after the split and has 20
        // characters. Seven stand before the name and eight after it, so 20 - 15 leaves the 5 of
        // Owner.
        for (const QByteArray &line : lines)
            if (line.startsWith("\"*****"))
                titles << QString::fromLatin1(line.mid(7, line.size() - 15));
        EXPECT_EQ(titles, c.titles);
        if (c.headersOnly) {
            // The split leaves an empty piece after the last line end, hence the - 1: six titles
            // give 12 lines.
            EXPECT_EQ(lines.size() - 1, 2 * c.titles.size());   // title and field names alone
        }
    }
}

TEST(ExchangeText, EmptyTablesGiveTitlesAndFieldNamesAndTheProgressOfEachSection)
{
    TextExport e(false);
    const QStringList messages = e.Run();
    ASSERT_EQ(messages.size(), 1);
    // Seven sections of two lines each, a title and its field names.
    EXPECT_EQ(e.Text().split('\n').size() - 1, 14);
    QStringList values;
    for (const QString &call : e.progress.calls)
        if (call.startsWith(QStringLiteral("value")))
            values << call.mid(6);
    // Each section moves the bar by 0.14, but the seventh gives 1 rather than 0.98, and a further
    // 1 closes the run. The texts are those of QString::number, so 0.7 has no trailing zero.
    EXPECT_EQ(values, (QStringList{"0.14", "0.28", "0.42", "0.56", "0.7", "0.84", "1", "1"}));
}

// Even after the user agrees to the deletion, the old file must survive until a new one is
// complete. One case fails at opening the database, the other at a single table, Diet, the fourth
// section, by which time earlier ones could already have been written.
TEST(ExchangeText, AFailedExportLeavesThePreviousFileAsItWas)
{
    struct Case {
        const char *what;
        std::function<void(TextExport &)> spoil;
        QString message;
    };
    const Case cases[] = {
        {"no database", [](TextExport &e) { e.options.databasePath = e.dir.filePath(QStringLiteral("none.MDB")); },
         QStringLiteral("cannot be opened")},
        {"a table missing", [](TextExport &e) {
             // This connection closes as the lambda returns, before the export opens the same
             // database.
             auto c = db::Connection::Open(e.database);
             c->Execute(QStringLiteral("DROP TABLE Diet"));
         }, QStringLiteral("The table Diet cannot be read")},
    };
    for (const Case &c : cases) {
        TextExport e;
        {
            // The inner scope closes the file, so its bytes are on disk before the export looks at
            // it.
            QFile old(e.target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the previous export\r\n");
        }
        c.spoil(e);
        const QStringList messages = e.Run({MsgResult::Yes});
        // The first message is the question, the second the failure.
        ASSERT_EQ(messages.size(), 2) << c.what;
        EXPECT_EQ(messages[0], QStringLiteral("File '") + e.target + QStringLiteral("' already exists. Delete it?"));
        EXPECT_TRUE(messages[1].contains(c.message)) << messages[1].toStdString();
        EXPECT_EQ(e.Text(), QByteArray("the previous export\r\n")) << c.what;
        // Hidden files are listed too, and the filter takes any name containing out.TXT, so a
        // leftover working file named after the target would raise the count above 1.
        EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("out.TXT")).size(), 1) << c.what;
    }

    // No to the question: nothing is written.
    TextExport e;
    QFile old(e.target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept");
    // No inner scope here, so the file is closed by hand to get its bytes written before the run.
    old.close();
    // The one message is the question itself; after No there is neither a summary nor an error.
    EXPECT_EQ(e.Run({MsgResult::No}).size(), 1);
    EXPECT_EQ(e.Text(), QByteArray("kept"));
}
