// The results grid: the stored result query that the options choose, the grid bound to it on a fixture
// database after a results step, its columns fitted to their contents, and an open grid beside a writer.

#include "ScriptedUi.h"
#include "support_Fixture.h"

#include "scenario/DatabaseTab.h"
#include "individual_db/RecordRoutines.h"
#include "individual_db/ResultGrid.h"
#include "individual_db/ResultQueryBinding.h"
#include "scenario/GrowState.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace tarv;
using namespace tarv::test;

namespace {

// The sort boxes stand in the order animal, pen, owner, sex. Options not named here, such as
// autoResizeColumns, keep the defaults of RunOptions.
RunOptions Options(RunMode mode, std::array<bool, 4> sortBy, ResultSummary summary = ResultSummary::Sum,
                   bool completePeriodsOnly = true)
{
    RunOptions o;
    o.mode = mode;
    o.sortBy = sortBy;
    o.summary = summary;
    o.completePeriodsOnly = completePeriodsOnly;
    return o;
}

constexpr auto Gain = RunMode::GainProjection;
constexpr auto Requirement = RunMode::FeedRequirement;
constexpr auto Avg = ResultSummary::Average;
constexpr auto Sum = ResultSummary::Sum;

// A test's own measure: 90 twips a character.
int Measure(const QString &text) { return int(text.size()) * 90; }

// The fixture database after a results step of the mode: its result records named in ResultTemp.
QString ResultsDatabase(const QTemporaryDir &dir, const char *resultTemp)
{
    const QString path = dir.filePath(QStringLiteral("Results.MDB"));
    auto c = NewDatabase(path);
    // An ASSERT macro returns without a value and so cannot be used in a function that returns the
    // path.
    EXPECT_TRUE(c);
    FillFixture(*c);
    EXPECT_TRUE(CheckANDExecuteDB(*c, QString::fromLatin1(resultTemp)));
    // The connection closes when the function returns, so the binding under test opens the file by
    // itself through the path.
    return path;
}

GrowState WindowOn(const QString &path)
{
    GrowState s = DesignState();
    s.InputCell(40).text = path;
    // Starts on the options page, so a test can see the binding move to the result page, which is
    // 0.
    s.SSTab3 = 1;
    return s;
}

int Column(const ResultGridState &grid, const char *name)
{
    for (int c = 0; c < grid.ColumnCount(); ++c)
        if (grid.Caption(c) == QLatin1String(name))
            return c;
    ADD_FAILURE() << "no column " << name;
    // The failure is already recorded; index 0 just lets the calling expression finish. Names are
    // compared with their case, unlike the field lookup of CheckOn.
    return 0;
}

} // namespace

TEST(ResultRecordSource, EachCaseOfTheOptions)
{
    struct Case {
        RunOptions options;
        // The name is built from the mode (Projection for gain, Performance for feed requirement),
        // then the ticked groups in the fixed order Pen, Owner, Sex, then Sum or Avg. Pen and sex
        // with averages in feed requirement thus give ResultPerformance_PenSexAvg.
        const char *source;
    } const cases[] = {
        {Options(Gain, {true, false, false, false}), "ResultProjection_Individual"},
        // By animal, the other boxes and "Show what ?" are not looked at; Check8 only in feed requirement.
        {Options(Gain, {true, true, true, false}, Avg, false), "ResultProjection_Individual"},
        {Options(Requirement, {true, false, false, false}, Sum, false), "ResultPerformance_Individual_AllPeriods"},
        {Options(Requirement, {true, false, true, false}, Avg, true), "ResultPerformance_Individual"},
        {Options(Requirement, {false, true, false, true}, Avg), "ResultPerformance_PenSexAvg"},
        {Options(Gain, {false, false, true, false}, Sum), "ResultProjection_OwnerSum"},
        {Options(Gain, {false, true, true, true}, Sum), "ResultProjection_PenOwnerSexSum"},
        {Options(Requirement, {false, false, true, true}, Sum), "ResultPerformance_OwnerSexSum"},
        {Options(Gain, {false, false, false, false}), ""},   // nothing chosen: the source stays
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResultRecordSource(c.options), QString::fromLatin1(c.source));
}

TEST(ResultRecordSource, EveryResultQueryOfTheTemplateIsReached)
{
    QTemporaryDir dir;
    auto c = NewDatabase(dir.filePath(QStringLiteral("Empty.MDB")));
    ASSERT_TRUE(c);
    const auto stored = c->Select(QStringLiteral("SELECT Name FROM StoredQuery WHERE Kind = 'result'"));
    ASSERT_TRUE(stored);
    std::set<QString> queries;
    for (size_t i = 0; i < stored->Count(); ++i)
        queries.insert(stored->At(i).Value(0).toString());
    // The 31 are made up so: each mode has one individual query and 7 group combinations with Sum
    // and Avg, which is 15, and feed requirement adds the individual query over all periods: 15 +
    // 15 + 1. A new result query must change this number.
    EXPECT_EQ(queries.size(), 31u);

    // Runs through all 128 combinations of two modes, 16 box patterns, two summaries and two
    // period choices. The sets must be equal both ways: a stored query that no option reaches
    // fails, and so does a chosen name that is not stored.
    std::set<QString> reached;
    for (RunMode mode : {Gain, Requirement})
        for (int boxes = 0; boxes < 16; ++boxes)
            for (ResultSummary summary : {Sum, Avg})
                for (bool complete : {true, false}) {
                    // Bit 0 of boxes is the animal box and bit 3 the sex box, so boxes = 10 means
                    // pen and sex.
                    const QString name = ResultRecordSource(
                        Options(mode, {bool(boxes & 1), bool(boxes & 2), bool(boxes & 4), bool(boxes & 8)}, summary, complete));
                    // Pattern 0 ticks nothing and gives an empty name, which stands for keeping
                    // the current source and is no query.
                    if (!name.isEmpty())
                        reached.insert(name);
                }
    EXPECT_EQ(reached, queries);
}

TEST(ResultQueryBinding, PenTotalsFittedAndShownOnTheResultPage)
{
    QTemporaryDir dir;
    const QString path = ResultsDatabase(dir, "CreateProjectionResultTemp");
    GrowState s = WindowOn(path);
    // Switched off beforehand, so that finding it enabled later shows the binding did it.
    s.Control(QStringLiteral("DataResult")).enabled = false;
    ScriptedUi ui;
    ResultQueryBinding(s, Options(Gain, {false, true, false, false}, Sum), Measure);

    EXPECT_EQ(s.Adodc1.recordSource, QStringLiteral("ResultProjection_PenSum"));
    EXPECT_EQ(s.Adodc1.databasePath, path);
    EXPECT_EQ(s.SSTab3, 0);
    EXPECT_TRUE(s.Control(QStringLiteral("DataResult")).enabled);
    EXPECT_TRUE(ui.prompts.isEmpty());
    const ResultGridState &grid = s.DataResult;
    ASSERT_EQ(grid.RowCount(), 2);
    // The hand totals of the two pens.
    EXPECT_EQ(grid.Value(0, Column(grid, "PenID")).toInt(), 101);
    EXPECT_EQ(grid.Value(0, Column(grid, "Head")).toInt(), 2);
    EXPECT_DOUBLE_EQ(grid.Value(0, Column(grid, "TotalDMI")).toDouble(), 1800);
    EXPECT_DOUBLE_EQ(grid.Value(0, Column(grid, "NetReturn")).toDouble(), 250);
    // The gain of the pen is a quotient, 280 / 220 or about 1.273, and is compared as the
    // unrounded value, not as the text in the cell.
    EXPECT_DOUBLE_EQ(grid.Value(0, Column(grid, "ADG")).toDouble(), 280.0 / 220);
    EXPECT_EQ(grid.Value(1, Column(grid, "PenID")).toInt(), 202);
    EXPECT_EQ(grid.Value(1, Column(grid, "Head")).toInt(), 1);

    // Each column as wide as the widest of its caption and its values, each with an "A", centred.
    ASSERT_EQ(int(grid.colWidth.size()), grid.ColumnCount());
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        SCOPED_TRACE(grid.Caption(c).toStdString());
        // The extra "A" is part of the measured text, which leaves a margin of one character that
        // follows the font of the measure. An empty cell still measures as one character.
        int widest = Measure(grid.Caption(c) + QLatin1Char('A'));
        for (int r = 0; r < grid.RowCount(); ++r)
            widest = std::max(widest, Measure(grid.Text(r, c) + QLatin1Char('A')));
        EXPECT_EQ(grid.colWidth[size_t(c)], widest);
        EXPECT_EQ(grid.colAlign[size_t(c)], 1);
    }
    // Both directions are covered: the caption decides for PenID, 6 * 90 = 540, while for ADG a
    // value such as 1.273 needs 6 characters with its "A" and beats the 360 of the caption.
    EXPECT_EQ(grid.colWidth[size_t(Column(grid, "PenID"))], 6 * 90);                        // "PenIDA"
    EXPECT_EQ(grid.colWidth[size_t(Column(grid, "ADG"))], (grid.Text(0, Column(grid, "ADG")).size() + 1) * 90);   // its value

    // "Auto resize columns" clear: the grid's own widths and alignment after the new binding.
    RunOptions unfitted = Options(Gain, {false, true, false, false}, Avg);
    unfitted.autoResizeColumns = false;
    // Bound a second time on the same state, which still carries the fitted widths of the first
    // call. Empty lists therefore show that old widths are dropped and not carried over to a new
    // set of columns.
    ResultQueryBinding(s, unfitted, Measure);
    EXPECT_EQ(s.Adodc1.recordSource, QStringLiteral("ResultProjection_PenAvg"));
    EXPECT_EQ(s.DataResult.RowCount(), 2);
    EXPECT_TRUE(s.DataResult.colWidth.empty());
    EXPECT_TRUE(s.DataResult.colAlign.empty());
}

TEST(ResultQueryBinding, ColumnsFitTheirWidestRowNotTheFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Results.MDB"));
    {
        // The inner block closes this connection before the binding opens the file.
        auto c = NewDatabase(path);
        ASSERT_TRUE(c);
        FillFixture(*c);
        // The last animal's return is the widest value of its column; the first's the narrowest.
        ASSERT_TRUE(c->Execute(QStringLiteral("UPDATE Projection SET NetReturn = 7651112.1731525 WHERE ProjectionRecord = "
                                              "(SELECT MAX(ProjectionRecord) FROM Projection)")));
        ASSERT_TRUE(c->Execute(QStringLiteral("UPDATE Projection SET NetReturn = 5 WHERE ProjectionRecord = "
                                              "(SELECT MIN(ProjectionRecord) FROM Projection)")));
        // Run after both updates, so the result step sees the changed returns.
        ASSERT_TRUE(CheckANDExecuteDB(*c, QStringLiteral("CreateProjectionResultTemp")));
    }
    GrowState s = WindowOn(path);
    ResultQueryBinding(s, Options(Gain, {true, false, false, false}), Measure);
    const ResultGridState &grid = s.DataResult;
    ASSERT_GE(grid.RowCount(), 2);
    const int net = Column(grid, "NetReturn");
    QStringList shown;
    // Collected over all rows, so the test does not depend on where the widest value is sorted.
    for (int r = 0; r < grid.RowCount(); ++r)
        shown << grid.Text(r, net);
    EXPECT_TRUE(shown.contains(QStringLiteral("7651112.17"))) << shown.join(' ').toStdString();
    // The fitted width follows the text shown and not the stored number: 11 characters make 990.
    // The caption with its "A" would give 900 and the narrow value 5.00 just 450, so fitting to
    // the caption or the first row would be caught.
    EXPECT_EQ(grid.colWidth[size_t(net)], Measure(QStringLiteral("7651112.17A")));
    // The database keeps the full value.
    EXPECT_TRUE(std::any_of(grid.rows->rows.begin(), grid.rows->rows.end(),
                            [net](const QVariantList &row) { return row.value(net).toDouble() == 7651112.1731525; }));
}

TEST(ResultCellText, NumbersShowTheDecimalsOfTheirMeaning)
{
    // Each case takes two steps: ResultFieldDecimals finds the decimals from the field name alone,
    // then ResultCellText applies them to the value. Trailing zeros are kept, so 299.96 with one
    // decimal carries over to 300.0. A name without a rule leaves the number in full.
    const struct {
        const char *field;
        QVariant value;
        const char *shown;
    } cases[] = {
        {"pADG", 1.30420168067227, "1.304"},          // gains 3
        {"ADG", 1.2727272727, "1.273"},
        {"pTotalDMI", 2640.18920001587, "2640.19"},   // intakes 2
        {"pDMI", 8.5, "8.50"},
        {"EndBW", 600.04, "600.0"},                   // weights 1
        {"StartBW", 299.96, "300.0"},
        {"NetReturn", 76511.1731525, "76511.17"},     // money 2
        {"SaleBrkEven", -0.004, "0.00"},              // no sign on a value that rounds to 0
        {"pPercentDMI", 1.0 / 3, "0.33333"},          // shares of the pen 5
        {"k", 0.0123456789, "0.01235"},
        {"k", -1e99, "-1e+99"},                       // a mark, not a number to round
        {"DOF", 120.4, "120"},                        // days 0
        {"pfeedeff", 0.1512345, "0.151"},             // any letter case
        {"SomethingElse", 1.23456789012, "1.23456789012"},
        {"PenID", QVariant(101), "101"},              // whole numbers as they are
        {"Sex", QVariant(QStringLiteral("Heifer")), "Heifer"},
        {"pADG", QVariant(), ""},                     // Null
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResultCellText(c.value, ResultFieldDecimals(QString::fromLatin1(c.field))), QString::fromLatin1(c.shown))
            << c.field;
}

TEST(ResultQueryBinding, NoSortBoxTickedTicksAnimal)
{
    QTemporaryDir dir;
    const QString path = ResultsDatabase(dir, "CreateProjectionResultTemp");
    GrowState s = WindowOn(path);
    // The controls start in the opposite of the state expected at the end, so each check below
    // sees a change made by the binding.
    for (int i = 0; i < 4; ++i)
        s.Control(QStringLiteral("Check16"), i).value = 0;
    s.Control(QStringLiteral("Frame31")).enabled = true;
    for (int i = 1; i < 4; ++i)
        s.Control(QStringLiteral("Check16"), i).enabled = true;

    // ResultRecordSource gives an empty name for these options. The binding must therefore settle
    // on the animal box before it asks for the source, and correct the window to match, or the
    // grid would stay on whatever it showed before.
    ResultQueryBinding(s, Options(Gain, {false, false, false, false}), Measure);
    EXPECT_EQ(s.Control(QStringLiteral("Check16"), 0).value, 1);
    EXPECT_FALSE(s.Control(QStringLiteral("Frame31")).enabled);
    // With animal chosen the other boxes have no effect on the source, so they are locked along
    // with their frame.
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(s.Control(QStringLiteral("Check16"), i).enabled);
    EXPECT_EQ(s.Adodc1.recordSource, QStringLiteral("ResultProjection_Individual"));
    EXPECT_EQ(s.DataResult.RowCount(), 4);
}

TEST(ResultQueryBinding, OpenGridHoldsNoLockAgainstAWriter)
{
    QTemporaryDir dir;
    const QString path = ResultsDatabase(dir, "CreatePerformanceResultTemp");
    GrowState s = WindowOn(path);
    ResultQueryBinding(s, Options(Requirement, {true, false, false, false}), Measure);
    ASSERT_EQ(s.DataResult.RowCount(), 3);
    // The rows have been copied into the grid and the connection is closed by the time the binding
    // returns. Keeping one open for the life of the grid would break this and could block the
    // writer below.
    EXPECT_EQ(db::OpenConnectionCount(path), 0);

    auto writer = db::Connection::Open(path);
    ASSERT_TRUE(writer);
    db::Error e;
    // The two writes reach the grid by different ways: this one changes a value behind the result
    // query, the next takes a record out of the list in ResultTemp and so removes a row.
    EXPECT_TRUE(writer->Execute(QStringLiteral("UPDATE Period SET pADG = 9.5 WHERE PeriodRecord = 2"), {}, &e))
        << e.description.toStdString();
    EXPECT_TRUE(writer->Execute(QStringLiteral("DELETE FROM ResultTemp WHERE RecordKey = 5"), {}, &e))
        << e.description.toStdString();
    // Closed before the grid is bound again, so the second reading meets no open writer.
    writer.reset();
    // The grid keeps what it read; the next binding reads the new state.
    EXPECT_EQ(s.DataResult.RowCount(), 3);
    ResultQueryBinding(s, Options(Requirement, {true, false, false, false}), Measure);
    ASSERT_EQ(s.DataResult.RowCount(), 2);
    EXPECT_DOUBLE_EQ(s.DataResult.Value(0, Column(s.DataResult, "pADG")).toDouble(), 9.5);
}

TEST(ResultQueryBinding, UnreadableQueryLeavesAnEmptyGridAndStillShowsThePage)
{
    QTemporaryDir dir;
    // A new database has had no results step: the result queries find no result records to name.
    const QString path = dir.filePath(QStringLiteral("New.MDB"));
    // The handle is not kept, so the new file is closed again before the binding reads it.
    ASSERT_TRUE(NewDatabase(path));
    GrowState s = WindowOn(path);
    ScriptedUi ui;
    ResultQueryBinding(s, Options(Gain, {false, false, true, true}, Avg), Measure);
    EXPECT_EQ(s.Adodc1.recordSource, QStringLiteral("ResultProjection_OwnerSexAvg"));
    EXPECT_EQ(s.DataResult.RowCount(), 0);
    EXPECT_EQ(s.DataResult.ColumnCount(), 0);
    // The reason is kept in the grid and not shown as a message. Code that finds an empty grid
    // must look here to tell a failed reading from a query without records.
    EXPECT_FALSE(s.DataResult.failure.isEmpty());
    EXPECT_EQ(s.SSTab3, 0);
    EXPECT_TRUE(ui.prompts.isEmpty());

    // A file that is gone: the same.
    s.InputCell(40).text = dir.filePath(QStringLiteral("Gone.MDB"));
    // Set back to the options page, since the first binding already left it at 0 and the check
    // below would otherwise prove nothing.
    s.SSTab3 = 1;
    ResultQueryBinding(s, Options(Gain, {true, false, false, false}), Measure);
    EXPECT_EQ(s.DataResult.ColumnCount(), 0);
    EXPECT_EQ(s.SSTab3, 0);
    EXPECT_TRUE(ui.prompts.isEmpty());
}

TEST(ResultQueryBinding, OpenBindsTheGridThroughTheSameRefresh)
{
    QTemporaryDir dir;
    const QString path = ResultsDatabase(dir, "CreatePerformanceResultTemp");
    ScriptedUi ui;
    GrowState s = DesignState();
    // The scripted file dialog hands out this path when the click asks for a file; it has to be
    // queued before the click.
    ui.files.enqueue(path);
    OpenDatabase_Click(s);
    // No source was chosen in the design state, so opening falls back to the options as they stand
    // there.
    EXPECT_EQ(s.Adodc1.recordSource, QStringLiteral("ResultPerformance_Individual"));
    ASSERT_EQ(s.DataResult.RowCount(), 3);
    EXPECT_EQ(s.DataResult.Value(0, Column(s.DataResult, "PeriodRecord")).toInt(), 2);
    // A record source chosen before stays.
    s.Adodc1.recordSource = QStringLiteral("ResultPerformance_Individual_AllPeriods");
    BindResultsToDatabase(s, path);
    // One row more than the 3 above: the source over all periods also lists the period that the
    // other one leaves out. It shows that the binding ran with the kept source instead of choosing
    // again.
    EXPECT_EQ(s.DataResult.RowCount(), 4);
}
