// "Compute": the adjusted final shrunk body weight of every animal by each method, the factor, the
// ordered chain, a missing method, failing steps, and windows bound to the file while it writes.

#include "support_Fixture.h"

#include "ScriptedUi.h"
#include "individual_db/AfsbwComputation.h"
#include "scenario/DatabaseTab.h"
#include "scenario/GrowState.h"

#include <QLocale>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// Packs the arguments into the options, with the factor still as text. The defaults mean no rib
// fat, a factor of 1 that leaves the weights as computed, and one method alone instead of the
// chain.
AfsbwOptions Options(AfsbwMethod method, int ribFat = 0, const char *factor = "1", int chain = 0)
{
    AfsbwOptions o;
    o.method = method;
    o.ribFat = ribFat;
    o.factor = QString::fromUtf8(factor);
    o.orderedChain = chain;
    return o;
}

// One row for AnimalsDatabase. metric tells the units of the measures: 300 with metric 1 and
// 661.38 with metric 0 are the same carcass, since 661.38 x 0.4536 = 300. The measures are
// QVariant so that a row can leave them missing.
struct Animal {
    int metric;
    const char *sex;
    QVariant hcw, ebf, rfat, hipHeight, age;
};

// A database holding only the given animals (records 1, 2, ...).
std::unique_ptr<db::Connection> AnimalsDatabase(const QString &path, const std::vector<Animal> &animals)
{
    auto c = NewDatabase(path);
    // EXPECT_TRUE is used because the ASSERT macros of GoogleTest return without a value and can't
    // stand in a function that returns one. Record numbers follow the order of the vector, and the
    // tests look animals up by them.
    for (const Animal &a : animals)
        EXPECT_TRUE(c->Execute(QStringLiteral("INSERT INTO Animal (Metric, Sex, HCW, EBF, rFAT, HipHeight, Age) "
                                              "VALUES (:m, :s, :h, :e, :r, :hh, :a)"),
                               {{QStringLiteral("m"), a.metric}, {QStringLiteral("s"), QString::fromLatin1(a.sex)},
                                {QStringLiteral("h"), a.hcw}, {QStringLiteral("e"), a.ebf}, {QStringLiteral("r"), a.rfat},
                                {QStringLiteral("hh"), a.hipHeight}, {QStringLiteral("a"), a.age}}));
    // The caller owns the open connection. The tests hold it in a block of its own, so it is
    // closed before ComputeAfsbw opens the same file.
    return c;
}

// A default QVariant, which Qt binds as SQL NULL: a missing measure, as opposed to a 0.
const QVariant Null;

} // namespace

TEST(Afsbw, DefaultOptionsRunTheCarcassTraitsSteps)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Afsbw.MDB"));
    MakeFixtureDatabase(path);
    const AfsbwOutcome out = ComputeAfsbw(path, AfsbwOptions{});
    EXPECT_TRUE(out.failures.isEmpty()) << out.failures.join('\n').toStdString();
    // The order matters as much as the names: old results are cleared first, EBF is found before
    // the weights that need it, and the factor comes last. The factor step shows its placeholder,
    // so the value is bound and not written into the SQL.
    const QStringList trace = {
        "DeletepADG", "DeleteEBFandCF", "UPDATE Animal SET cAFSBW=Null", "ComputeMarblingScores", "ComputeMrbfromIMF",
        "UpdateEBFCarcassEnglish", "UpdateEBFCarcassEnglishBulls", "UpdateEBFUSEnglishBulls", "UpdateEBFCarcassEnglish_noLMA",
        "UpdateEBFCarcassMetric", "UpdateEBFCarcassMetricBulls", "UpdateEBFUSMetricBulls", "UpdateEBFCarcassMetric_noLMA",
        "UpdateAFSBWCarcassMetric", "UpdateAFSBWCarcassEnglish", "UPDATE Animal SET cAFSBW=cAFSBW*:factor"};
    EXPECT_EQ(out.steps, trace);
    auto c = db::Connection::Open(path);
    // The metric steer: EBF 28.31 from its carcass, then ((1.316 x 300 + 32.29) + (28 - 28.31) x 14.26) / 0.891.
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", MetricSteer, "cAFSBW"), 474.38);
    // The steer has a pADG of 1.4 in the fixture; the first step clears it.
    EXPECT_TRUE(FieldOf(*c, "Animal", MetricSteer, "pADG").isNull());
    for (qlonglong a = MetricSteer; a <= EnglishScannedBull; ++a)
        EXPECT_GT(NumberOf(*c, "Animal", a, "cAFSBW"), 0) << a;
}

TEST(Afsbw, EbfAndHcw)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Afsbw.MDB"));
    const std::vector<Animal> animals = {
        {1, "Steer", 300, 25, Null, Null, Null},      // ((1.316 x 300 + 32.29) + 3 x 14.26) / 0.891
        {0, "Steer", 661.38, 25, Null, Null, Null},   // the same carcass in pounds
        {1, "Steer", 300, Null, 10, Null, Null},      // CF 3.49 + 0.74 x 10, EBF 0.9246 CF - 0.647
        {1, "Steer", 300, 20, Null, Null, Null},      // EBF typed by the user, no rib fat: it stays
        {1, "Steer", 0, 25, Null, Null, Null},
        {1, "Steer", Null, 25, Null, Null, Null},
    };
    { auto c = AnimalsDatabase(path, animals); }
    // The second argument turns on rib fat: an animal that has it gets CF and EBF computed from
    // it, and one without it keeps the EBF it was given.
    const AfsbwOutcome out = ComputeAfsbw(path, Options(AfsbwMethod::EbfAndHcw, 1));
    EXPECT_TRUE(out.failures.isEmpty());
    // EBF is an input of this method. Clearing it first, as the default steps do, would lose the
    // 25 of the first animal.
    EXPECT_FALSE(out.steps.contains(QStringLiteral("DeleteEBFandCF")));
    auto c = db::Connection::Open(path);
    // (394.8 + 32.29 + 42.78) / 0.891 = 527.35, stored with two decimals. The carcass in pounds
    // comes to about 527.354 kg, and 527.354 / 0.4536 = 1162.60; starting from the rounded 527.35
    // would give 1162.59.
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", 1, "cAFSBW"), 527.35);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", 2, "cAFSBW"), 1162.60);
    // CF is 3.49 + 7.4 = 10.89 and EBF 0.9246 x 10.89 - 0.647 = 9.421894, kept unrounded. The
    // weight follows: (427.09 + 18.578106 x 14.26) / 0.891 = 776.67.
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", 3, "CF"), 10.89);
    EXPECT_NEAR(NumberOf(*c, "Animal", 3, "EBF"), 9.421894, 1e-9);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", 3, "cAFSBW"), 776.67);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", 4, "EBF"), 20);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", 4, "cAFSBW"), 607.37);
    // Without a carcass weight there is no result. For a weight of 0 the formula alone would still
    // give (32.29 + 42.78) / 0.891 = 84.25, so 0 must count as missing.
    EXPECT_TRUE(FieldOf(*c, "Animal", 5, "cAFSBW").isNull());
    EXPECT_TRUE(FieldOf(*c, "Animal", 6, "cAFSBW").isNull());
}

TEST(Afsbw, HipHeightBySex)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Afsbw.MDB"));
    // 48 in (121.92 cm) at 12 months: bulls and steers 516.58 kg, heifers 440.45 kg.
    const std::vector<Animal> animals = {
        {1, "Bull", Null, Null, Null, 121.92, 12}, {1, "steer", Null, Null, Null, 121.92, 12},
        {1, "Heifer", Null, Null, Null, 121.92, 12}, {0, "B", Null, Null, Null, 48, 12},
        {0, "H", 620, Null, Null, 48, 12},         {1, "Bull", Null, Null, Null, 121.92, 0},
    };
    { auto c = AnimalsDatabase(path, animals); }
    // The sex is matched without regard to case and also by a single letter: "steer", "B" and "H"
    // get the weights of Steer, Bull and Heifer.
    EXPECT_TRUE(ComputeAfsbw(path, Options(AfsbwMethod::HipHeight)).failures.isEmpty());
    auto c = db::Connection::Open(path);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", 1, "cAFSBW"), 516.58);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", 2, "cAFSBW"), 516.58);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", 3, "cAFSBW"), 440.45);
    // The weight is taken from the score before rounding: 366.52 + 33.35 x 4.4996 = 516.58, while
    // the stored 4.50 would give 516.595.
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", 1, "cFrameScore"), 4.50);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", 3, "cFrameScore"), 5.52);
    EXPECT_NEAR(NumberOf(*c, "Animal", 4, "cAFSBW") * 0.4536, 516.58, 0.005);
    EXPECT_NEAR(NumberOf(*c, "Animal", 5, "cAFSBW") * 0.4536, 440.45, 0.005);
    EXPECT_TRUE(FieldOf(*c, "Animal", 6, "cAFSBW").isNull());   // no age
    // With a carcass, EBF and CF follow from the weight found.
    const double ebf = 28 - (0.891 * 440.45 - (1.316 * 620 * 0.4536 + 32.29)) / 14.26;
    // 620 lb are 281.23 kg. The weight of 440.45 kg gives EBF 28 + (402.39 - 392.44) / 14.26 =
    // 28.70, and CF (28.70 + 0.647) / 0.9246 = 31.74.
    EXPECT_NEAR(NumberOf(*c, "Animal", 5, "EBF"), ebf, 0.01);
    EXPECT_NEAR(NumberOf(*c, "Animal", 5, "CF"), (ebf + 0.647) / 0.9246, 0.01);
}

TEST(Afsbw, FactorIsReadAsANumberAndBound)
{
    QTemporaryDir dir;
    // A factor that is no number, or is 0 or less, counts as 1. The comma form is read by the
    // default locale, and 527.35 x 1.1 = 580.085 must come back without rounding to two decimals,
    // given the tolerance of 1e-9.
    const struct { const char *factor; QLocale locale; double expected; } cases[] = {
        {"1.1", QLocale::c(), 527.35 * 1.1},
        {"1,1", QLocale(QLocale::German, QLocale::Germany), 527.35 * 1.1},
        {"0", QLocale::c(), 527.35},
        {"-1", QLocale::c(), 527.35},
        {"", QLocale::c(), 527.35},
        {"heavy", QLocale::c(), 527.35},
        {"1; DROP TABLE Animal", QLocale::c(), 527.35},
    };
    int n = 0;
    for (const auto &k : cases) {
        SCOPED_TRACE(k.factor);
        const QString path = dir.filePath(QStringLiteral("Factor%1.MDB").arg(++n));
        { auto c = AnimalsDatabase(path, {{1, "Steer", 300, 25, Null, Null, Null}}); }
        // The default locale belongs to the whole process. It is set just around the call and put
        // back at once, so the cases and tests that follow read numbers in the C locale.
        QLocale::setDefault(k.locale);
        const AfsbwOutcome out = ComputeAfsbw(path, Options(AfsbwMethod::EbfAndHcw, 0, k.factor));
        QLocale::setDefault(QLocale::c());
        EXPECT_TRUE(out.failures.isEmpty());
        auto c = db::Connection::Open(path);
        EXPECT_NEAR(NumberOf(*c, "Animal", 1, "cAFSBW"), k.expected, 1e-9);
        // The table and its animal are still there, so the SQL typed as a factor was not run.
        EXPECT_EQ(CountOf(*c, QStringLiteral("SELECT COUNT(*) FROM Animal")), 1);
    }
}

TEST(Afsbw, OrderedChainKeepsTheUsersWeightThenCarcassThenHipHeight)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Chain.MDB"));
    {
        auto c = NewDatabase(path);
        FillFixture(*c);
        // An earlier weight stays; a 0 is computed again.
        ASSERT_TRUE(c->Execute(QStringLiteral("UPDATE Animal SET cAFSBW = 999 WHERE AnimalRecord = 6; "
                                              "UPDATE Animal SET cAFSBW = 0 WHERE AnimalRecord = 3; "
                                              "UPDATE Animal SET LMA = NULL, BackFat = NULL WHERE AnimalRecord = 7")));
    }
    // The last argument turns on the chain: a weight found by an earlier stage is kept, and a
    // later stage fills what is still empty.
    const AfsbwOutcome out = ComputeAfsbw(path, Options(AfsbwMethod::CarcassTraits, 0, "1", 1));
    EXPECT_TRUE(out.failures.isEmpty());
    // Clearing just the zeros is what lets the 999 survive; the default run sets every weight to
    // null.
    EXPECT_TRUE(out.steps.contains(QStringLiteral("UPDATE Animal SET cAFSBW=Null WHERE cAFSBW=0")));
    EXPECT_TRUE(out.steps.contains(QStringLiteral("UpdateEBFCarcassMetric")));
    auto c = db::Connection::Open(path);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", MetricSteer, "cAFSBW"), 560);          // the user's shrunk weight
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", MetricHeifer, "cAFSBW"), 556.8);       // 580 full x 0.96
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", EnglishHeifer, "cAFSBW"), 999);
    const double bullFat = 17.76207 + 4.68142 * 0.8 + 0.01945 * 320 + 0.81855 * 4.8 - 0.06754 * 90;
    // bullFat comes to 25.58, so the weight is (453.41 + 2.42 x 14.26) / 0.891 = 547.6. A change
    // of 0.01 in EBF moves the weight by 0.16, which the tolerance covers.
    EXPECT_NEAR(NumberOf(*c, "Animal", MetricBull, "cAFSBW"), ((1.316 * 320 + 32.29) + (28 - bullFat) * 14.26) / 0.891, 0.2);
    // No carcass data left for the English bull: hip height, 50 in at 12 months.
    const double d = 12 * 30.4;
    // 12 months count as 364.8 days. The score is then 5.4995, the weight 366.52 + 183.41 = 549.93
    // kg, and 549.93 / 0.4536 = 1212.37 lb.
    const double fs = -11.548 + 0.4878 * 50 - 0.0289 * d + 0.00001947 * d * d + 0.0000334 * 50 * d;
    EXPECT_NEAR(NumberOf(*c, "Animal", EnglishBull, "cAFSBW"), (366.52 + 33.35 * fs) / 0.4536, 0.01);
}

TEST(Afsbw, NoMethodChangesNothingAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Afsbw.MDB"));
    MakeFixtureDatabase(path);
    {
        auto c = db::Connection::Open(path);
        ASSERT_TRUE(c->Execute(QStringLiteral("UPDATE Animal SET cAFSBW = 500")));
    }
    ScriptedUi ui;
    GrowState s = DesignState();
    s.InputCell(40).text = path;
    // Turning this one option off leaves the design state without a method.
    s.Control(QStringLiteral("Option10(1)")).value = 0;
    const AfsbwOutcome out = Command21_Click(s);
    EXPECT_TRUE(out.noMethod);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("You have to select a method to compute AFSBW")});
    EXPECT_EQ(ui.prompts.first().icon, MsgIcon::Critical);
    EXPECT_EQ(s.SSTab4, 2);
    auto c = db::Connection::Open(path);
    // Both values are what they were, so the refusal comes before the first clearing step.
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", MetricSteer, "cAFSBW"), 500);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", MetricSteer, "pADG"), 1.4);

    // No database chosen, or one that is gone: nothing happens and nothing is said.
    ui.prompts.clear();
    // The method is chosen again, so the path alone is left as the reason to stop.
    s.Control(QStringLiteral("Option10(1)")).value = 1;
    for (const QString &missing : {QString(), dir.filePath(QStringLiteral("Gone.MDB"))}) {
        s.InputCell(40).text = missing;
        EXPECT_TRUE(Command21_Click(s).noDatabase);
    }
    EXPECT_TRUE(ui.prompts.isEmpty());
}

TEST(Afsbw, FailedStepsAreUndoneAloneAndToldOnceAtTheEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Afsbw.MDB"));
    MakeFixtureDatabase(path);
    {
        auto c = db::Connection::Open(path);
        // The two replaced queries start with a valid statement that writes 1 into every weight
        // and then name a field that does not exist. If only the failing statement were undone,
        // the 1 would stay. The third query is removed altogether.
        ASSERT_TRUE(c->Execute(QStringLiteral(
            "UPDATE StoredQuery SET SqlText = 'UPDATE Animal SET cAFSBW = 1; UPDATE Animal SET NoSuchField = 1' "
            "WHERE Name IN ('UpdateAFSBWCarcassMetric', 'ComputeMrbfromIMF'); "
            "DELETE FROM StoredQuery WHERE Name = 'DeletepADG'")));
    }
    ScriptedUi ui;
    GrowState s = DesignState();
    s.InputCell(40).text = path;
    const AfsbwOutcome out = Command21_Click(s);
    EXPECT_EQ(out.failures.size(), 2);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().first().contains(QLatin1String("UpdateAFSBWCarcassMetric")));
    EXPECT_TRUE(ui.messages().first().contains(QLatin1String("ComputeMrbfromIMF")));
    EXPECT_FALSE(out.steps.contains(QStringLiteral("DeletepADG")));   // missing: skipped
    auto c = db::Connection::Open(path);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", MetricSteer, "pADG"), 1.4);
    // The failed metric weights stay cleared; the English ones and the metric EBF were computed.
    EXPECT_TRUE(FieldOf(*c, "Animal", MetricSteer, "cAFSBW").isNull());
    // The same 28.31 as in a full run: the steps around a failure keep their results.
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", MetricSteer, "EBF"), 28.31);
    EXPECT_GT(NumberOf(*c, "Animal", EnglishSteer, "cAFSBW"), 0);
}

TEST(Afsbw, WindowsBoundToTheFileDoNotStopTheComputation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bound.MDB"));
    MakeFixtureDatabase(path);
    // The results grid (a view) and two table editors, each on its own connection, all rows read.
    auto grid = db::Connection::Open(path);
    auto animals = db::Connection::Open(path);
    auto periods = db::Connection::Open(path);
    // The models are declared after their connections, so they are destroyed before them.
    QSqlQueryModel view;
    view.setQuery(QStringLiteral("SELECT * FROM SelectPen"), grid->Database());
    QSqlTableModel animalTable(nullptr, animals->Database());
    animalTable.setTable(QStringLiteral("Animal"));
    animalTable.setEditStrategy(QSqlTableModel::OnManualSubmit);
    ASSERT_TRUE(animalTable.select());
    QSqlTableModel periodTable(nullptr, periods->Database());
    periodTable.setTable(QStringLiteral("Period"));
    ASSERT_TRUE(periodTable.select());
    // The casts give the list one element type, without which the loop could not deduce it.
    // Reading to the end matters: an SQLite SELECT left unfinished can keep a read lock and block
    // the writer.
    for (QSqlQueryModel *m : {static_cast<QSqlQueryModel *>(&view), static_cast<QSqlQueryModel *>(&animalTable),
                              static_cast<QSqlQueryModel *>(&periodTable)})
        db::FetchAll(*m);
    EXPECT_EQ(view.rowCount(), 2);

    const AfsbwOutcome out = ComputeAfsbw(path, AfsbwOptions{});
    EXPECT_TRUE(out.failures.isEmpty()) << out.failures.join('\n').toStdString();
    // The model keeps the rows it has read; a new select is needed to see weights written through
    // another connection.
    ASSERT_TRUE(animalTable.select());
    EXPECT_DOUBLE_EQ(animalTable.record(0).value(QStringLiteral("cAFSBW")).toDouble(), 474.38);
    // Three are the windows' own, so the computation has closed the one it opened.
    EXPECT_EQ(db::OpenConnectionCount(path), 3);
}
