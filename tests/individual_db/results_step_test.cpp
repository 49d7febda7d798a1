// The results step on real database files: each pen's fed feed shared out to its result records, the
// economics after the allocation, the intake log, and a pass that is saved whole or not at all.
// The result records are written here as the run writes them, with the run's own economics kept.

#include "EventWait.h"
#include "ScriptedUi.h"
#include "TestApplication.h"
#include "support_Fixture.h"

#include "RuntimeError.h"
#include "individual_db/AllocationEconomics.h"
#include "individual_db/DatabaseTabCommands.h"
#include "individual_db/PenFeedAllocation.h"
#include "individual_db/UpdateDataResult.h"
#include "scenario/DatabaseTab.h"
#include "scenario/GrowController.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace tarv;
using namespace tarv::test;

namespace {

constexpr double LbToKg = 0.4536;

// ----- result records as the run leaves them

struct RunEconomics {
    // The defaults hang together: the gain is 450 - 300 = 150, and 3.70 is close to the interest
    // on a feed cost of 200 over 150 days at 9 % (200 x 150 x 0.09 / 730 = 3.699). Tests that
    // expect a total cost of 900 or a net return of 100 rely on these values.
    double dof = 150, startBW = 300, endBW = 450, purchaseCost = 600, grosssale = 1000;
    double intFeed = 3.70, totalCost = 900, netReturn = 100;
    qlonglong brkEven = 0;
};

// Writes pens, animals and result records through a connection it does not own, which must outlive
// it. The counters belong to the object, so a second Herd on the same database would begin again
// at A1 and the first period date; the short-lived ones in the tests below are used just for Run.
class Herd {
public:
    explicit Herd(db::Connection &c) : c_(c) {}

    // A pen with one diet; fed (dry matter, in the diet's unit) and its cost recorded when given, through
    // a feed of 100 % dry matter so that the feed-fed queries give the same totals again.
    void Pen(qlonglong penId, std::optional<double> fed = std::nullopt, double cost = 0, bool metric = true)
    {
        // PenID is the number the user sees, while the diet refers to the key of the new Pen
        // record. The two can differ, as with pen 7 in a new database, so the key is read back
        // before the next insert.
        Run(QStringLiteral("INSERT INTO Pen (PenID) VALUES (:p)"), {{QStringLiteral("p"), penId}});
        const qlonglong penRecord = Last();
        // Without a fed amount both DMFed and FeedFedCost stay Null, which is different from 0:
        // such a pen has a diet but no feeding to share out.
        Run(QStringLiteral("INSERT INTO Diet (PenRecord, iDate, Days, Animals, Metric, DMFed, FeedFedCost) "
                           "VALUES (:r, '2024-01-01', 200, 10, :m, :f, :c)"),
            {{QStringLiteral("r"), penRecord}, {QStringLiteral("m"), metric ? 1 : 0},
             {QStringLiteral("f"), fed ? QVariant(*fed) : QVariant()}, {QStringLiteral("c"), fed ? QVariant(cost) : QVariant()}});
        // Last() still gives the Diet record here, because it is read before the Feed insert runs.
        // The price is cost per unit fed, so 1000 kg at 242 is stored as 0.242 and the product
        // gives 242 again. A fed amount of 0 would divide by zero; leave the argument out for an
        // unfed pen.
        if (fed)
            Run(QStringLiteral("INSERT INTO Feed (DietRecord, FeedName, DMPct, Price, AsFed) VALUES (:d, 'Mix', 100, :price, :f)"),
                {{QStringLiteral("d"), Last()}, {QStringLiteral("price"), cost / *fed}, {QStringLiteral("f"), *fed}});
    }

    // Returns the record key, which is what Result needs, and not the AnimalID. The IDs run A1,
    // A2, ... in the order of the calls, and the expected messages name them.
    qlonglong Animal(qlonglong penId, bool metric = true)
    {
        Run(QStringLiteral("INSERT INTO Animal (AnimalID, PenID, Metric) VALUES (:id, :p, :m)"),
            {{QStringLiteral("id"), QStringLiteral("A%1").arg(++animals_)}, {QStringLiteral("p"), penId},
             {QStringLiteral("m"), metric ? 1 : 0}});
        return Last();
    }

    // A Projection record (gain projection) or the predictions of a Period record (feed requirement).
    qlonglong Result(const char *table, qlonglong animal, qlonglong penId, bool metric, std::optional<double> pTotalDMI,
                     double pFeedCost, const RunEconomics &e = {})
    {
        // Any table name other than Projection takes the Period path. There the insert has no pen
        // field, so penId is bound but not stored, and the record is tied to its pen through the
        // animal alone.
        const bool projection = QLatin1String(table) == QLatin1String("Projection");
        // With the default economics and a feed cost of 60 the gain of 150 gives 60 / 150 = 0.4
        // feed cost per gain, (900 - 600) / 150 = 2 total cost per gain, and 900 x 100 / 450 = 200
        // as sale breakeven. Without a positive gain both costs per gain are Null, and a weight of
        // 0 makes its breakeven price Null.
        const double gain = e.endBW - e.startBW;
        db::Params p = {{QStringLiteral("a"), animal}, {QStringLiteral("pen"), penId}, {QStringLiteral("m"), metric ? 1 : 0},
                        {QStringLiteral("dmi"), pTotalDMI ? QVariant(*pTotalDMI) : QVariant()},
                        {QStringLiteral("fc"), pFeedCost}, {QStringLiteral("dof"), qlonglong(e.dof)},
                        {QStringLiteral("sbw"), e.startBW}, {QStringLiteral("ebw"), e.endBW},
                        {QStringLiteral("pc"), e.purchaseCost}, {QStringLiteral("gs"), e.grosssale},
                        {QStringLiteral("i"), e.intFeed}, {QStringLiteral("tc"), e.totalCost},
                        {QStringLiteral("nr"), e.netReturn}, {QStringLiteral("be"), e.brkEven},
                        {QStringLiteral("fcg"), gain > 0 ? QVariant(pFeedCost / gain) : QVariant()},
                        {QStringLiteral("tcg"), gain > 0 ? QVariant((e.totalCost - e.purchaseCost) / gain) : QVariant()},
                        {QStringLiteral("sbe"), e.endBW != 0 ? QVariant(e.totalCost * 100 / e.endBW) : QVariant()},
                        {QStringLiteral("pbe"), e.startBW != 0 ? QVariant((e.grosssale - (e.totalCost - e.purchaseCost)) * 100 / e.startBW)
                                                               : QVariant()}};
        // This list and the values below must keep the same order. The four Run fields take the
        // same parameters as IntFeed, TotalCost, NetReturn and BrkEven, so a fresh record looks as
        // if no allocation has touched it.
        const QString fields = QStringLiteral("Metric, pTotalDMI, pFeedCost, DOF, StartBW, EndBW, PurchaseCost, grosssale, "
                                              "IntFeed, TotalCost, NetReturn, BrkEven, FeedCostperGain, TotalCostperGain, "
                                              "SaleBrkEven, PurchaseBrkEven, RunIntFeed, RunTotalCost, RunNetReturn, RunBrkEven");
        const QString values = QStringLiteral(":m, :dmi, :fc, :dof, :sbw, :ebw, :pc, :gs, :i, :tc, :nr, :be, :fcg, :tcg, :sbe, "
                                              ":pbe, :i, :tc, :nr, :be");
        if (projection)
            Run(QStringLiteral("INSERT INTO Projection (AnimalRecord, PenID, ") + fields + QStringLiteral(") VALUES (:a, :pen, ") +
                    values + QLatin1Char(')'),
                p);
        else {
            // Each Period gets its own date, one day after the last: the first is 2024-03-02. All
            // dates used here fall within the 200 days of the diet that starts on 2024-01-01.
            p.push_back({QStringLiteral("n"), ++periods_});
            Run(QStringLiteral("INSERT INTO Period (AnimalRecord, PerDate, ") + fields +
                    QStringLiteral(") VALUES (:a, date('2024-03-01', '+' || :n || ' days'), ") + values + QLatin1Char(')'),
                p);
        }
        return Last();
    }

    // The function returns void because ASSERT_TRUE needs that. A failed statement marks the test
    // as failed and leaves Run, but the caller goes on to its next line.
    void Run(const QString &sql, const db::Params &params = {})
    {
        db::Error e;
        ASSERT_TRUE(c_.Execute(sql, params, &e)) << e.description.toStdString() << "\n" << sql.toStdString();
    }

private:
    // The value belongs to the connection and changes with each insert, so it has to be read
    // straight after the insert it is meant for.
    qlonglong Last() { return CountOf(c_, QStringLiteral("SELECT last_insert_rowid()")); }
    db::Connection &c_;
    int animals_ = 0;
    int periods_ = 0;
};

// ----- the step as a window runs it

struct Shown {
    // The lists grow over all passes of a test, because each display made here writes to the same
    // object. A test that counts the logs of one pass has to clear them first or expect the sum.
    QStringList logs;
    QStringList statuses;
    std::vector<double> progress;
    int logShown = 0;
    bool background = false;
    // Called after the fraction has been recorded. It may throw, which lets a test make the step
    // fail at a chosen pen.
    std::function<void(double)> onProgress;

    // The callbacks hold this object's address, so it must stay in place as long as a display made
    // from it is in use.
    ResultsStepDisplay Display()
    {
        ResultsStepDisplay d;
        d.showStatus = [this](const QString &text) { statuses << text; };
        d.setProgress = [this](double f) {
            progress.push_back(f);
            if (onProgress)
                onProgress(f);
        };
        d.appendLog = [this](const QString &text) { logs << text; };
        d.showLog = [this] { ++logShown; };
        // Read when the step asks and not when the display is made, so a test can switch it
        // between passes.
        d.showBackgroundCalculation = [this] { return background; };
        return d;
    }
};

// Sets the inputs the step reads: the database path, the interest rate of 9 % as text, the kind of
// result through Option1, and the two check boxes. Each call starts again from DesignState, so
// nothing carries over between passes except what the database holds.
GrowState StepState(const QString &path, int mode, bool economics = true, bool feedFedPerPen = true)
{
    GrowState s = DesignState();
    s.InputCell(40).text = path;
    s.InputCell(26).text = QStringLiteral("9");
    s.Select(QStringLiteral("Option1"), mode);
    s.Control(QStringLiteral("Check17")).value = economics ? 1 : 0;
    s.Control(QStringLiteral("Check31")).value = feedFedPerPen ? 1 : 0;
    s.ModelSettings[15] = LbToKg;
    return s;
}

// The values of Option1. The first shares the feed out to Projection records and marks the log
// with <P>, the second to Period records with <R>.
constexpr int GainProjection = 0, FeedRequirement = 1;

// Each test gets its own temporary directory, which is removed with its databases when the fixture
// goes, so the same file name may be used in several tests.
struct ResultsStepTest : ::testing::Test {
    QTemporaryDir dir;
    ScriptedUi ui;
    Shown shown;

    void SetUp() override
    {
        EnsureCoreApplication();
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // in a directory that was never made.
        ASSERT_TRUE(dir.isValid());
    }
    QString PathOf(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    std::unique_ptr<db::Connection> Connect(const QString &path) { return db::Connection::Open(path); }
    // The step opens the file by its path. The tests close their own connection before they call
    // this, by the end of a block or with reset(), and read the results through a new one.
    void Step(const QString &path, int mode, bool economics = true, bool feedFedPerPen = true)
    {
        GrowState s = StepState(path, mode, economics, feedFedPerPen);
        UpdateDataResult(s, shown.Display());
    }
    // The temporary connection lives until the snapshot has been taken and is closed before the
    // caller goes on, so it is not in the way of the next pass.
    Snapshot SnapshotOf(const QString &path) { return TakeSnapshot(*Connect(path)); }
};

// The log uses CR LF line ends; the expected texts are written with plain \n and converted here.
QString Block(const char *lines) { return QString::fromLatin1(lines).replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }

} // namespace

// ----- shares and the log, by themselves

TEST(PenShares, ProportionalToPredictedIntakeAndCostRoundedHalvesToEven)
{
    // Each record is {metric, predicted intake, predicted cost}; the pen's totals follow in kg and
    // money, then the expected shares and amounts. Shares have 5 decimals and amounts 2. For the
    // English half, 2000 lb x 0.4536 = 907.2 kg of 1814.4 gives 0.5, and 500 of the 1000 kg fed go
    // back as 500 / 0.4536 = 1102.29 lb. A predicted total of 0 must give shares of 0 and not a
    // division by zero.
    const struct {
        const char *name;
        AllocationInput record;
        double predictedKg, predictedCost, fedKg, fedCost;
        AllocatedShare expected;
    } cases[] = {
        {"300 of 1000 kg, 60 of $200", {true, 300, 60}, 1000, 200, 1100, 242, {0.3, 330, 0.3, 72.6}},
        {"200 of 1000 kg, 40 of $200", {true, 200, 40}, 1000, 200, 1100, 242, {0.2, 220, 0.2, 48.4}},
        {"500 of 1000 kg, 100 of $200", {true, 500, 100}, 1000, 200, 1100, 242, {0.5, 550, 0.5, 121}},
        {"a third of 100", {true, 10, 5}, 30, 15, 100, 100, {0.33333, 33.33, 0.33333, 33.33}},
        {"half of 1.25: 0.625 to the even 0.62", {true, 4, 1}, 8, 2, 1.25, 1.25, {0.5, 0.62, 0.5, 0.62}},
        {"metric half of a mixed pen", {true, 907.2, 10}, 1814.4, 20, 1000, 50, {0.5, 500, 0.5, 25}},
        {"English half of a mixed pen, given back in lb", {false, 2000, 10}, 1814.4, 20, 1000, 50, {0.5, 1102.29, 0.5, 25}},
        {"nothing predicted: no shares of the intake", {true, 0, 10}, 0, 20, 1000, 50, {0, 0, 0.5, 25}},
        {"no predicted cost: no shares of the cost", {true, 100, 0}, 200, 0, 1000, 50, {0.5, 500, 0, 0}},
        {"a Null predicted cost takes no share", {true, 100, std::nullopt}, 200, 20, 1000, 50, {0.5, 500, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The totals go in as kg whatever the record's own unit; the metric flag of the record
        // decides how its predicted intake is converted and in which unit its allocated intake
        // comes back.
        const AllocatedShare s = ShareOfPen(c.record, c.predictedKg, c.predictedCost, c.fedKg, c.fedCost, LbToKg);
        EXPECT_DOUBLE_EQ(s.pPercentDMI, c.expected.pPercentDMI);
        EXPECT_DOUBLE_EQ(s.cTotalDMI, c.expected.cTotalDMI);
        EXPECT_DOUBLE_EQ(s.pPercentFeedCost, c.expected.pPercentFeedCost);
        EXPECT_DOUBLE_EQ(s.cFeedCost, c.expected.cFeedCost);
    }
}

TEST(IntakeLog, BlocksToTheCharacter)
{
    // The ratio is predicted over fed, 950 / 1000 = 0.95, and the bias is the difference in
    // percent of the fed amount, (950 - 1000) / 1000 = -5.00. The first argument chooses between
    // <P> and <R>.
    EXPECT_EQ(PenLogBlock(true, 7, UnitLabel(true), 1000, 950), Block("<P> Pen #         :  7\n"
                                                                      "    Total <F>ed   : 1000.000 kg\n"
                                                                      "    Total <P>red. : 950.000 kg\n"
                                                                      "    Ratio P/F     : 0.95\n"
                                                                      "    Bias,%        : -5.00\n\n"));
    // The bias comes from the unrounded totals: 1000 / 1100 is shown as 0.91, but the bias is
    // -9.09 and not the -9.00 that the rounded ratio would give.
    EXPECT_EQ(PenLogBlock(false, 12, UnitLabel(false), 1100, 1000), Block("<R> Pen #         :  12\n"
                                                                         "    Total <F>ed   : 1100.000 Lb\n"
                                                                         "    Total <P>red. : 1000.000 Lb\n"
                                                                         "    Ratio P/F     : 0.91\n"
                                                                         "    Bias,%        : -9.09\n\n"));
    // Nothing fed: no ratio, no bias, no empty line.
    EXPECT_EQ(PenLogBlock(true, 3, UnitLabel(true), 0, 12.3456), Block("<P> Pen #         :  3\n"
                                                                       "    Total <F>ed   : 0.000 kg\n"
                                                                       "    Total <P>red. : 12.346 kg\n"));
    EXPECT_EQ(SummaryLogBlock(QString(), 0, 0), Block("Overal DMI Summary: \n"
                                                      "    Total <F>ed   : 0.000\n"
                                                      "    Total <P>red. : 0.000\n"));
}

// ----- economics after the allocation

namespace {

// The cases fill this by position, so a new field must not be put between the others. fedCostKnown
// stands last with a default, and just the case of a pen without feeding records has to write it.
struct EconomicsCase {
    const char *name;
    ResultRecordKind kind;
    double r, pFeedCost, cFeedCost, runIntFeed, runTotalCost, runNetReturn, startBW, endBW;
    // Expected; nothing: Null.
    double intFeed, totalCost, netReturn, brkEven;
    FieldValue feedCostPerGain, totalCostPerGain, saleBrkEven, purchaseBrkEven;
    bool fedCostKnown = true;
};

RecordEconomics RecordOf(const EconomicsCase &c)
{
    // The fixed values are chosen to be told apart in a result. 40 is the run's breakeven and
    // comes back while the net return keeps its sign; 7 and 8 in the costs per gain show that the
    // update left those fields alone.
    RecordEconomics e;
    e.DOF = 150;
    e.pFeedCost = c.pFeedCost;
    e.cFeedCost = c.cFeedCost;
    e.RunIntFeed = c.runIntFeed;
    e.RunTotalCost = c.runTotalCost;
    e.RunNetReturn = c.runNetReturn;
    e.RunBrkEven = 40;
    // What an earlier pass may have left: never the starting point.
    e.IntFeed = 1;
    // The stored values are wrong on purpose by 7. An update that started from them instead of the
    // run's copies would miss every expected total.
    e.TotalCost = c.runTotalCost + 7;
    e.NetReturn = c.runNetReturn - 7;
    e.BrkEven = 99999;
    e.StartBW = c.startBW;
    e.EndBW = c.endBW;
    e.PurchaseCost = 80;
    e.grosssale = 170;
    e.FeedCostperGain = 7;
    e.TotalCostperGain = 8;
    return e;
}

void ExpectNear(const FieldValue &actual, const FieldValue &expected, const char *field)
{
    // Must be fatal: when one side is Null, going on would read a value that is not there. It
    // leaves this helper, and the other fields of the case are still compared.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << field;
    if (expected) {
        EXPECT_NEAR(*actual, *expected, 1e-5) << field;   // the cases write 6 decimals
    }
}

} // namespace

TEST(AllocationEconomics, MovedFromTheRunsEconomicsToTheFedFeedCost)
{
    using K = ResultRecordKind;
    // The change in cost is the fed cost less the predicted cost, plus the new interest less the
    // run's. First case: 20 + (4.068493 - 3.70) = 20.368493, which is added to 900 and taken from
    // 100. The same change goes into the feed cost per gain. BrkEven becomes 99999 when the net
    // return passes from one side of zero to the other, as in 120 - 150 = -30. A Projection
    // accepts a negative gain, while a Period needs a positive one.
    const EconomicsCase cases[] = {
        // 220 x 150 x 9 % / 730 of interest, 0.368493 more than the run's, and 20 more feed cost.
        {"interest on the fed cost at 9 %", K::Projection, 9, 200, 220, 3.70, 900, 100, 30, 60,
         4.068493, 920.368493, 79.631507, 40, (200 + 20.368493) / 30, (920.368493 - 80) / 30, 920.368493 * 100 / 60,
         (170 - (920.368493 - 80)) * 100 / 30},
        {"a fed cost of 210", K::Projection, 9, 200, 210, 3.70, 900, 100, 30, 60,
         3.883562, 910.183562, 89.816438, 40, (200 + 10.183562) / 30, (910.183562 - 80) / 30, 910.183562 * 100 / 60,
         (170 - (910.183562 - 80)) * 100 / 30},
        {"r = 0: the feed cost change less the run's interest", K::Period, 0, 200, 220, 3.70, 900, 100, 30, 60,
         0, 916.3, 83.7, 40, (200 + 16.3) / 30, (916.3 - 80) / 30, 916.3 * 100 / 60, (170 - 836.3) * 100 / 30},
        {"breakeven prices", K::Projection, 0, 200, 220, 0, 130, 50, 30, 60,
         0, 150, 30, 40, 220.0 / 30, 70.0 / 30, 250, (170 - 70) * 100.0 / 30},
        {"net return 120 -> -30 changes sign", K::Projection, 0, 100, 250, 0, 130, 120, 30, 60,
         0, 280, -30, 99999, 250.0 / 30, 200.0 / 30, 280 * 100.0 / 60, (170 - 200) * 100.0 / 30},
        {"net return -10 -> 5 changes sign", K::Period, 0, 100, 85, 0, 130, -10, 30, 60,
         0, 115, 5, 99999, 85.0 / 30, 35.0 / 30, 115 * 100.0 / 60, (170 - 35) * 100.0 / 30},
        {"net return 0 -> -10 is no change of sign", K::Projection, 0, 100, 110, 0, 130, 0, 30, 60,
         0, 140, -10, 40, 110.0 / 30, 60.0 / 30, 140 * 100.0 / 60, (170 - 60) * 100.0 / 30},
        {"net return 50 -> 10 keeps its sign", K::Projection, 0, 100, 140, 0, 130, 50, 30, 60,
         0, 170, 10, 40, 140.0 / 30, 90.0 / 30, 170 * 100.0 / 60, (170 - 90) * 100.0 / 30},
        {"a Projection losing weight: negative costs per gain", K::Projection, 0, 200, 220, 0, 900, 100, 60, 30,
         0, 920, 80, 40, 220.0 / -30, 840.0 / -30, 920 * 100.0 / 30, (170 - 840) * 100.0 / 60},
        {"a Period losing weight keeps its own costs per gain", K::Period, 0, 200, 220, 0, 900, 100, 60, 30,
         0, 920, 80, 40, 7, 8, 920 * 100.0 / 30, (170 - 840) * 100.0 / 60},
        {"no gain: costs per gain kept, breakeven prices recomputed", K::Projection, 0, 200, 220, 0, 900, 100, 45, 45,
         0, 920, 80, 40, 7, 8, 920 * 100.0 / 45, (170 - 840) * 100.0 / 45},
        {"a pen without feeding records keeps the run's economics", K::Projection, 9, 200, 0, 3.70, 900, 100, 30, 60,
         3.70, 900, 100, 40, 200.0 / 30, 820.0 / 30, 900 * 100.0 / 60, (170 - 820) * 100.0 / 30, false},
        {"a start weight of 0 leaves its breakeven price empty", K::Projection, 0, 200, 220, 0, 900, 100, 0, 60,
         0, 920, 80, 40, 220.0 / 60, 840.0 / 60, 920 * 100.0 / 60, std::nullopt},
    };
    for (const EconomicsCase &c : cases) {
        SCOPED_TRACE(c.name);
        RecordEconomics e = RecordOf(c);
        // With fedCostKnown false the fed cost of 0 is not used. Otherwise the unfed case would
        // gain 200 of feed cost and 3.70 of interest that nobody saved; instead it keeps 900 and
        // 100, and the prices are worked out from those.
        const EconomicsOutcome outcome = AllocationEconomicsUpdate(e, c.r, c.kind, c.fedCostKnown);
        ExpectNear(e.IntFeed, c.intFeed, "IntFeed");
        ExpectNear(e.TotalCost, c.totalCost, "TotalCost");
        ExpectNear(e.NetReturn, c.netReturn, "NetReturn");
        ExpectNear(e.BrkEven, c.brkEven, "BrkEven");
        ExpectNear(e.FeedCostperGain, c.feedCostPerGain, "FeedCostperGain");
        ExpectNear(e.TotalCostperGain, c.totalCostPerGain, "TotalCostperGain");
        ExpectNear(e.SaleBrkEven, c.saleBrkEven, "SaleBrkEven");
        ExpectNear(e.PurchaseBrkEven, c.purchaseBrkEven, "PurchaseBrkEven");
        // The outcome tells the caller that a weight of 0 left at least one breakeven price Null,
        // which is how the log can name the animal.
        EXPECT_EQ(outcome.breakEvenPricesLeftEmpty, !c.saleBrkEven || !c.purchaseBrkEven);
        // The run's own values are never moved; a second update gives the same record.
        EXPECT_EQ(e.RunTotalCost, c.runTotalCost);
        // The second update works on the result of the first. It gives the same figures because it
        // begins with the run's copies; starting from TotalCost, the first case would climb from
        // 920.37 to 940.74.
        RecordEconomics again = e;
        AllocationEconomicsUpdate(again, c.r, c.kind, c.fedCostKnown);
        EXPECT_EQ(again.TotalCost, e.TotalCost);
        EXPECT_EQ(again.NetReturn, e.NetReturn);
        EXPECT_EQ(again.BrkEven, e.BrkEven);
        EXPECT_EQ(again.FeedCostperGain, e.FeedCostperGain);
    }
}

TEST(AllocationEconomics, NullsAndRecordsWithoutTheRunsCopy)
{
    // The zeros and empty values at the end are expected results that this test does not read;
    // base serves just to fill RecordOf.
    EconomicsCase base{"", ResultRecordKind::Projection, 9, 200, 220, 3.70, 900, 100, 30, 60, 0, 0, 0, 0, {}, {}, {}, {}};
    // A record that holds no copy of the run's economics takes its stored values as the run's and keeps them.
    RecordEconomics e = RecordOf(base);
    // With the copies Null, the update first takes the stored values as the run's and then moves
    // the stored ones. Later passes therefore have a fixed starting point: RunTotalCost stays 900
    // while TotalCost becomes 920.37.
    e.RunIntFeed = e.RunTotalCost = e.RunNetReturn = e.RunBrkEven = std::nullopt;
    e.IntFeed = 3.70;
    e.TotalCost = 900;
    e.NetReturn = 100;
    e.BrkEven = 12;
    AllocationEconomicsUpdate(e, 9, ResultRecordKind::Projection);
    EXPECT_EQ(e.RunTotalCost, 900);
    EXPECT_EQ(e.RunIntFeed, 3.70);
    EXPECT_EQ(e.RunNetReturn, 100);
    EXPECT_EQ(e.RunBrkEven, 12);
    EXPECT_NEAR(*e.TotalCost, 920.368493, 1e-6);
    // The net return goes from 100 to 79.63 and keeps its sign, so the stored breakeven of 12
    // comes through unchanged.
    EXPECT_EQ(e.BrkEven, 12);

    // A Null total cost or weight gives Null wherever it is used.
    e = RecordOf(base);
    // Both have to be Null, since a Null copy alone would be filled from the stored total. The net
    // return and the feed cost per gain do not use the total cost and still get values.
    e.RunTotalCost = std::nullopt;
    e.TotalCost = std::nullopt;
    AllocationEconomicsUpdate(e, 9, ResultRecordKind::Projection);
    EXPECT_FALSE(e.TotalCost || e.TotalCostperGain || e.SaleBrkEven || e.PurchaseBrkEven);
    EXPECT_TRUE(e.NetReturn && e.FeedCostperGain);
    e = RecordOf(base);
    e.EndBW = std::nullopt;
    AllocationEconomicsUpdate(e, 9, ResultRecordKind::Projection);
    EXPECT_EQ(e.FeedCostperGain, 7);   // a Null gain passes no gain test
    EXPECT_FALSE(e.SaleBrkEven);

    // What cannot be computed with raises "Invalid use of Null".
    for (FieldValue RecordEconomics::*field : {&RecordEconomics::DOF, &RecordEconomics::pFeedCost}) {
        // Starts from a full record each time, so that exactly one field is Null and the error can
        // be put down to it.
        e = RecordOf(base);
        e.*field = std::nullopt;
        try {
            AllocationEconomicsUpdate(e, 9, ResultRecordKind::Period);
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError &error) {
            EXPECT_EQ(error.number(), 94);
        }
    }
}

// ----- the step on a database

TEST_F(ResultsStepTest, GainProjectionSharesThePensFeedAndLogsItAndASecondPassChangesNothing)
{
    const QString path = PathOf("Gain.MDB");
    qlonglong records[3];
    {
        auto c = NewDatabase(path);
        Herd h(*c);
        h.Pen(7, 1000, 242);
        // These add up to 950 predicted against 1000 fed, and the costs below to 200 against 242.
        // Intake and cost are shared separately: the first record gets 0.31579 of the one and 0.3
        // of the other.
        const double intakes[] = {300, 200, 450};
        const double costs[] = {60, 40, 100};
        for (int i = 0; i < 3; ++i)
            records[i] = h.Result("Projection", h.Animal(7), 7, true, intakes[i], costs[i]);
    }
    // With this on, the pass asks once for the log to be shown. The second pass runs with it off
    // and the count stays at 1, though its log text is still appended.
    shown.background = true;
    Step(path, GainProjection);
    // Fatal because the next line reads the first entry.
    ASSERT_EQ(shown.logs.size(), 1);
    EXPECT_EQ(shown.logs[0], Block("\nAmount of feed <P>rojected and <R>equired ...\n"
                                   "<P> Pen #         :  7\n"
                                   "    Total <F>ed   : 1000.000 kg\n"
                                   "    Total <P>red. : 950.000 kg\n"
                                   "    Ratio P/F     : 0.95\n"
                                   "    Bias,%        : -5.00\n\n"
                                   "Overal DMI Summary: \n"
                                   "    Total <F>ed   : 1000.000 kg\n"
                                   "    Total <P>red. : 950.000 kg\n"
                                   "    Ratio P/F     : 0.95\n"
                                   "    Bias,%        : -5.00\n\n"));
    EXPECT_EQ(shown.statuses, QStringList{QStringLiteral("Formatting...")});
    // The fraction is the pens done over all pens, so a single pen reports 1.0 at once.
    EXPECT_EQ(shown.progress, std::vector<double>{1.0});
    EXPECT_EQ(shown.logShown, 1);

    auto c = Connect(path);
    // 300 of 950: 0.31579 of the intake, 315.79 kg of the 1000 fed; 60 of 200: 0.3 of $242.
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Projection", records[0], "pPercentDMI"), 0.31579);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Projection", records[0], "cTotalDMI"), 315.79);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Projection", records[0], "pPercentFeedCost"), 0.3);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Projection", records[0], "cFeedCost"), 72.6);
    // Economics from the fed cost: 72.6 - 60 more feed cost, interest 72.6 x 150 x 9 % / 730 against 3.70.
    const double change = 12.6 + (72.6 * 150 * 0.09 / 730 - 3.70);
    // 12.6 + 1.342603 - 3.70 = 10.242603, so the total cost becomes 910.242603 and the net return
    // 89.757397. The interest is not rounded, hence the narrow tolerance.
    EXPECT_NEAR(NumberOf(*c, "Projection", records[0], "TotalCost"), 900 + change, 1e-9);
    EXPECT_NEAR(NumberOf(*c, "Projection", records[0], "NetReturn"), 100 - change, 1e-9);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Projection", records[0], "RunTotalCost"), 900);
    // The work table holds one row for each of the three result records. It is rebuilt by each
    // pass, and the comparison below shows that the same content comes out.
    EXPECT_EQ(CountOf(*c, QStringLiteral("SELECT COUNT(*) FROM ResultTemp")), 3);

    // "Results" again: the same records, a second log text, the log shown again.
    const Snapshot once = TakeSnapshot(*c);
    c.reset();
    shown.background = false;
    Step(path, GainProjection);
    EXPECT_TRUE(Changes(once, SnapshotOf(path)).empty());
    EXPECT_EQ(shown.logs.size(), 2);
    EXPECT_EQ(shown.logs[1], shown.logs[0]);
    EXPECT_EQ(shown.logShown, 1);

    // A changed fed cost is taken from the run's values again.
    c = Connect(path);
    // The Feed record still adds up to 242. The gain projection takes the total stored in the
    // diet, so the 200 written here is what gets shared out.
    Herd(*c).Run(QStringLiteral("UPDATE Diet SET FeedFedCost = 200"));
    c.reset();
    Step(path, GainProjection);
    c = Connect(path);
    const double fed = 60.0;   // 0.3 of $200
    // The fed cost now equals the predicted 60, so the interest alone moves the total: 900 +
    // 1.109589 - 3.70 = 897.409589. Working on from the previous pass's 910.24 would give another
    // figure.
    EXPECT_NEAR(NumberOf(*c, "Projection", records[0], "TotalCost"), 900 + (fed - 60) + (fed * 150 * 0.09 / 730 - 3.70), 1e-9);
}

TEST_F(ResultsStepTest, UnitsOfAMixedPenAndAPenWithoutRecords)
{
    const QString path = PathOf("Mixed.MDB");
    qlonglong metric, english;
    {
        auto c = NewDatabase(path);
        Herd h(*c);
        h.Pen(1, 1000, 50);   // 1000 kg fed
        h.Pen(2, 500, 10, false);   // no result records: no block, nothing in the summary
        h.Pen(3, 2204.6, 100, false);
        // Inserted before the metric record on purpose, because the pen's first record decides the
        // unit of its log block although the diet is metric.
        english = h.Result("Projection", h.Animal(1, false), 1, false, 2000, 10);
        metric = h.Result("Projection", h.Animal(1, true), 1, true, 907.2, 10);
        h.Result("Projection", h.Animal(3, false), 3, false, 2000, 10);
    }
    Step(path, GainProjection, false);
    auto c = Connect(path);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Projection", metric, "pPercentDMI"), 0.5);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Projection", metric, "cTotalDMI"), 500);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Projection", english, "pPercentDMI"), 0.5);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Projection", english, "cTotalDMI"), 1102.29);
    // Without the economics update the economics stay the run's.
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Projection", english, "TotalCost"), 900);
    // The first record (English) names the unit: the pen's totals shown in lb. Pen 3's English fed total
    // (2204.6 lb = 999.99 kg) comes back in lb.
    ASSERT_EQ(shown.logs.size(), 1);
    // 1000 kg fed / 0.4536 = 2204.586 lb. The predictions are 2000 lb and 907.2 kg, which is
    // another 2000 lb, together 4000.
    EXPECT_TRUE(shown.logs[0].contains(Block("<P> Pen #         :  1\n"
                                             "    Total <F>ed   : 2204.586 Lb\n"
                                             "    Total <P>red. : 4000.000 Lb\n")));
    EXPECT_FALSE(shown.logs[0].contains(QStringLiteral("Pen #         :  2")));
    EXPECT_TRUE(shown.logs[0].contains(Block("<P> Pen #         :  3\n"
                                             "    Total <F>ed   : 2204.600 Lb\n"
                                             "    Total <P>red. : 2000.000 Lb\n")));
    // The sums of pens 1 and 3: 2204.586 + 2204.600 fed and 4000 + 2000 predicted. The 500 lb fed
    // to pen 2 would show here if a pen without result records were counted.
    EXPECT_TRUE(shown.logs[0].contains(Block("Overal DMI Summary: \n"
                                             "    Total <F>ed   : 4409.186 Lb\n"
                                             "    Total <P>red. : 6000.000 Lb\n")));
}

TEST_F(ResultsStepTest, FeedRequirementRunsTheFeedFedQueriesForEveryPen)
{
    const QString path = PathOf("Requirement.MDB");
    qlonglong unpredicted, unfed;
    {
        auto c = NewDatabase(path);
        Herd h(*c);
        for (int pen = 1; pen <= 4; ++pen) {
            h.Pen(pen, 100.0 * pen, 20.0 * pen);
            h.Result("Period", h.Animal(pen), pen, true, 100, 20);
        }
        // Pen 4's second weighing has no prediction: left as it is.
        unpredicted = h.Result("Period", h.Animal(4), 4, true, std::nullopt, 20);
        // 77 is a mark: a record without a prediction must come out of the pass with its old
        // allocation and not with 0.
        h.Run(QStringLiteral("UPDATE Period SET cTotalDMI = 77 WHERE PeriodRecord = :k"), {{QStringLiteral("k"), unpredicted}});
        // Pen 5 has no feeding records; an earlier allocation had moved its economics.
        h.Pen(5);
        unfed = h.Result("Period", h.Animal(5), 5, true, 100, 20);
        // These stand for what an earlier pass left. The Run copies still hold 900 and 3.70, and
        // the pass has to bring the economics back to them.
        h.Run(QStringLiteral("UPDATE Period SET TotalCost = 950, IntFeed = 5, cTotalDMI = 90 WHERE PeriodRecord = :k"),
              {{QStringLiteral("k"), unfed}});
        // Every run of the three feed-fed queries is counted, in the address of an owner of no animal
        // (stored SQL may change only the program's tables).
        h.Run(QStringLiteral("INSERT INTO Owner (OwnerName, Address) VALUES ('Query runs', '')"));
        // Adds a second statement to each stored query that appends the query's own name and a
        // comma to the owner's address. The name is put in while this update runs, so each query
        // reports itself, and the doubled quotes become single ones in the stored text.
        h.Run(QStringLiteral("UPDATE StoredQuery SET SqlText = SqlText || '; UPDATE Owner SET Address = Address || ''' || "
                             "Name || ','' WHERE OwnerName = ''Query runs''' "
                             "WHERE Name IN ('UpdateFeedFedAndCost', 'UpdateFeedFedCost', 'UpdateFeedFed')"));
    }
    Step(path, FeedRequirement);
    auto c = Connect(path);
    const QStringList runs = c->Select(QStringLiteral("SELECT Address FROM Owner WHERE OwnerName = 'Query runs'"))
                                 ->At(0).Value(0).toString().split(QLatin1Char(','));
    // Five runs each, one per pen, the unfed pen 5 included. Whole list entries are compared, so
    // UpdateFeedFed does not also count the two longer names that begin with it.
    for (const char *query : {"UpdateFeedFedAndCost", "UpdateFeedFedCost", "UpdateFeedFed"})
        EXPECT_EQ(runs.count(QLatin1String(query)), 5) << query;
    EXPECT_EQ(CountOf(*c, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TEMP'")), 0);
    // The expected values must be widened from float as well: double(0.2f) is not equal to 0.2,
    // and the vectors are compared exactly.
    EXPECT_EQ(shown.progress, (std::vector<double>{double(0.2f), double(0.4f), double(0.6f), double(0.8f), 1.0}));   // single precision
    // Pen 3 fed 300 kg at $60 to its one record.
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Period", 3, "cTotalDMI"), 300);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Period", 3, "cFeedCost"), 60);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Period", unpredicted, "cTotalDMI"), 77);
    EXPECT_TRUE(FieldOf(*c, "Period", unpredicted, "pPercentDMI").isNull());
    // Pen 5: nothing fed is allocated, its economics are the run's again.
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Period", unfed, "cTotalDMI"), 0);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Period", unfed, "TotalCost"), 900);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Period", unfed, "IntFeed"), 3.70);
    // Pen 5 has nothing fed, so its block ends without ratio and bias. Its 100 kg still count in
    // the summary: 5 x 100 predicted against 100 + 200 + 300 + 400 fed. The record without a
    // prediction adds nothing.
    EXPECT_TRUE(shown.logs[0].contains(Block("<R> Pen #         :  5\n"
                                             "    Total <F>ed   : 0.000 kg\n"
                                             "    Total <P>red. : 100.000 kg\n"
                                             "Overal DMI Summary: \n"
                                             "    Total <F>ed   : 1000.000 kg\n"
                                             "    Total <P>red. : 500.000 kg\n"
                                             "    Ratio P/F     : 0.50\n")));

    // A database without the three queries still finishes, with the totals its diets hold.
    Herd(*c).Run(QStringLiteral("DELETE FROM StoredQuery WHERE Name IN ('UpdateFeedFedAndCost', 'UpdateFeedFedCost', 'UpdateFeedFed')"));
    // Differs on purpose from the 300 kg of the Feed record. The 150 found below shows that the
    // diet's own total was used and nothing recalculated it.
    Herd(*c).Run(QStringLiteral("UPDATE Diet SET DMFed = 150 WHERE PenRecord = 3"));
    c.reset();
    Step(path, FeedRequirement);
    c = Connect(path);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Period", 3, "cTotalDMI"), 150);
    // Still the 3 x 5 entries of the first pass. The comma at the end leaves an empty last part,
    // which has to be skipped for the count.
    EXPECT_EQ(c->Select(QStringLiteral("SELECT Address FROM Owner WHERE OwnerName = 'Query runs'"))
                  ->At(0).Value(0).toString().split(QLatin1Char(','), Qt::SkipEmptyParts).size(),
              15);
}

TEST_F(ResultsStepTest, RepeatedPeriodsAreAllocatedOnceAndToldOncePerPen)
{
    const QString path = PathOf("Repeated.MDB");
    {
        auto c = NewDatabase(path);
        Herd h(*c);
        h.Pen(1, 800, 80);
        h.Result("Period", h.Animal(1), 1, true, 300, 30);
        h.Result("Period", h.Animal(1), 1, true, 100, 10);
        // An edited pen query that gives every row twice.
        h.Run(QStringLiteral("UPDATE StoredQuery SET SqlText = 'SELECT * FROM (' || rtrim(SqlText, '; ' || char(10) || char(13)) || "
                             "') UNION ALL SELECT * FROM (' || rtrim(SqlText, '; ' || char(10) || char(13)) || ')' "
                             "WHERE Name = 'SelectDistinctPenAnimalPeriodDiet'"));
    }
    Step(path, FeedRequirement, true, false);
    // One message although both periods of the pen come twice; it names the first animal
    // concerned. The pass goes on afterwards and allocates the records.
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Two or more overlaping periods were found for Animal Record# 1 (ID#  A1)")});
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(ui.prompts[0].buttons, MsgButtons::OKCancel);
    auto c = Connect(path);
    // 300 of 400 predicted gives 0.75 of the 800 kg. If the repeated rows counted, the predicted
    // total would be 800 and this record would get 300.
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Period", 1, "cTotalDMI"), 600);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Period", 2, "cTotalDMI"), 200);
    EXPECT_TRUE(shown.logs[0].contains(QStringLiteral("    Total <P>red. : 400.000 kg")));
}

TEST_F(ResultsStepTest, APenWhoseFedTotalCannotBeReadKeepsItsAllocation)
{
    const QString path = PathOf("Unread.MDB");
    {
        auto c = NewDatabase(path);
        Herd h(*c);
        h.Pen(1, 800, 80);
        h.Result("Projection", h.Animal(1), 1, true, 300, 30);
        // Marks for an earlier allocation, which must survive when the query for the fed totals is
        // missing.
        h.Run(QStringLiteral("UPDATE Projection SET cTotalDMI = 55, cFeedCost = 5"));
        h.Run(QStringLiteral("DELETE FROM StoredQuery WHERE Name = 'DietFedCostSummary'"));
    }
    const Snapshot before = SnapshotOf(path);
    Step(path, GainProjection);
    // The economics belong to what is kept as well: apart from the rebuilt work table no table may
    // differ. The pass does not fail, and the reason goes into the pen's log block.
    EXPECT_EQ(Changes(before, SnapshotOf(path)), std::set<QString>{QStringLiteral("ResultTemp")});
    ASSERT_EQ(shown.logs.size(), 1);
    EXPECT_TRUE(shown.logs[0].contains(
        QStringLiteral("    Total <F>ed   : could not be read, the pen keeps its previous allocation (The database has no "
                       "query DietFedCostSummary.)")));
}

TEST_F(ResultsStepTest, ABodyWeightOf0LeavesThatRecordsBreakevenPricesEmpty)
{
    const QString path = PathOf("Zero.MDB");
    qlonglong zero, other;
    {
        auto c = NewDatabase(path);
        Herd h(*c);
        h.Pen(1, 800, 80);
        RunEconomics e;
        // The sale breakeven divides by the end weight and becomes Null; the purchase breakeven
        // divides by the start weight of 300 and keeps a value. The intake is shared out as usual.
        e.endBW = 0;
        zero = h.Result("Projection", h.Animal(1), 1, true, 300, 30, e);
        other = h.Result("Projection", h.Animal(1), 1, true, 100, 10);
    }
    Step(path, GainProjection);
    auto c = Connect(path);
    EXPECT_TRUE(FieldOf(*c, "Projection", zero, "SaleBrkEven").isNull());
    EXPECT_FALSE(FieldOf(*c, "Projection", zero, "PurchaseBrkEven").isNull());
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Projection", zero, "cTotalDMI"), 600);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Projection", other, "cTotalDMI"), 200);
    // 400 predicted against 800 fed is -50.00 %. The note on the animal belongs to the pen's
    // block, between the bias and the empty line that closes it.
    EXPECT_TRUE(shown.logs[0].contains(Block("    Bias,%        : -50.00\n"
                                             "    Animal Record# 1 (ID# A1): start or end body weight 0, breakeven prices left empty\n\n")));
}

TEST_F(ResultsStepTest, WithoutPensOnlyTheWorkTableIsRebuilt)
{
    const QString path = PathOf("Empty.MDB");
    // The returned connection is dropped at once, so the new file is closed before the snapshot.
    NewDatabase(path);
    const Snapshot before = SnapshotOf(path);
    shown.background = true;
    Step(path, GainProjection);
    EXPECT_EQ(Changes(before, SnapshotOf(path)), std::set<QString>{QStringLiteral("ResultTemp")});
    EXPECT_TRUE(shown.logs.isEmpty());
    EXPECT_TRUE(shown.statuses.isEmpty());
    // Stays 0 even with the background calculation shown, because a pass without pens has no log
    // text.
    EXPECT_EQ(shown.logShown, 0);
}

// ----- a pass is saved whole or not at all

namespace {

// Five pens of two animals each, fed and with projections; a copy of the file is made beside it.
void MakeFivePens(const QString &path)
{
    auto c = NewDatabase(path);
    Herd h(*c);
    for (int pen = 1; pen <= 5; ++pen) {
        h.Pen(pen, 1000.0 + pen, 200.0 + pen);
        // Predictions of 400 and 410 make 810 for each pen, so the first animal's share is 400 /
        // 810 = 0.49383. The slightly different amounts per pen let a mix-up between pens show in
        // a comparison.
        for (int a = 0; a < 2; ++a)
            h.Result("Projection", h.Animal(pen), pen, true, 400.0 + 10 * a, 90.0 + a);
    }
}

void CopyFile(const QString &from, const QString &to) { ASSERT_TRUE(QFile::copy(from, to)); }

} // namespace

TEST_F(ResultsStepTest, AFailureAtThe3rdOf5PensLeavesTheDatabaseAsItWasAndRetryGivesOneCleanPass)
{
    const QString path = PathOf("Failing.MDB"), clean = PathOf("Clean.MDB");
    MakeFivePens(path);
    CopyFile(path, clean);
    Step(clean, GainProjection);
    // Drops the text of the pass on the clean copy, so that the checks below see just the logs of
    // the failing file.
    shown.logs.clear();
    const Snapshot onePass = SnapshotOf(clean);

    // The database engine refuses a record of pen 3.
    Herd(*Connect(path)).Run(QStringLiteral("CREATE TRIGGER Refuse BEFORE UPDATE ON Projection WHEN OLD.PenID = 3 "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Taken after the trigger has been made, so that the trigger itself cannot appear as a change.
    const Snapshot before = SnapshotOf(path);
    try {
        Step(path, GainProjection);
        ADD_FAILURE() << "no error";
    } catch (const rt::RuntimeError &e) {
        EXPECT_EQ(e.description(), "refused");
    }
    // Pens 1 and 2 come before the refused one, and their updates have to be undone too. The log
    // is held back in the same way: a failed pass appends nothing.
    EXPECT_TRUE(Changes(before, SnapshotOf(path)).empty());
    EXPECT_TRUE(shown.logs.isEmpty());
    Herd(*Connect(path)).Run(QStringLiteral("DROP TRIGGER Refuse"));

    // "Results": the step fails at pen 3 once, Retry runs it again from its start.
    GrowState s = StepState(path, GainProjection);
    GrowController controller(s);
    controller.resultsDisplay = shown.Display();
    int failures = 0;
    // 0.6 is the third of five pens, in single precision as the step reports it. The counter is
    // raised just when that fraction comes, so the first pass fails there and the repeated one
    // runs through.
    shown.onProgress = [&](double fraction) {
        if (fraction == double(0.6f) && failures++ == 0)
            throw rt::RuntimeError(3021, "No current record.", "UpdateDataResult");
    };
    // Must be queued before the click, because the prompt is answered while Command10_Click is
    // still running.
    ui.answers.enqueue(MsgResult::Retry);
    controller.Command10_Click();
    EXPECT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(shown.logs.size(), 1);
    // Equal to a single pass on the untouched copy: nothing from the broken attempt was kept or
    // added a second time.
    EXPECT_TRUE(Changes(onePass, SnapshotOf(path)).empty());
}

// Runs in a helper process of the next test: the results step, which kills its own process at pen 3.
TEST(ResultsKillHelper, DiesAtThe3rdPen)
{
    // In a normal run of all tests the variable is missing and the test is skipped; it is set just
    // in the environment of the child process.
    const QString path = qEnvironmentVariable("TARV_RESULTS_KILL_PATH");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as a helper process";
    EnsureCoreApplication();
    GrowState s = StepState(path, GainProjection);
    ResultsStepDisplay display;
    display.setProgress = [](double fraction) {
        // SIGKILL cannot be caught, so no destructor runs and no rollback is made by the program.
        // What remains is the file as the database engine left it in the middle of the pass.
        if (fraction == double(0.6f))
            ::kill(::getpid(), SIGKILL);
    };
    UpdateDataResult(s, display);
    // An ordinary exit, which the parent does not take for a crash, so its check of the exit
    // status fails if pen 3 was never reached.
    _exit(3);   // the pen never came
}

TEST_F(ResultsStepTest, AProcessKilledInTheMiddleLeavesTheDatabaseAsItWas)
{
    const QString path = PathOf("Killed.MDB"), clean = PathOf("Clean.MDB");
    MakeFivePens(path);
    CopyFile(path, clean);
    const Snapshot before = SnapshotOf(path);
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARV_RESULTS_KILL_PATH"), path);
    helper.setProcessEnvironment(env);
    // Starts this same test program again with a filter for the helper alone. The path is
    // available because SetUp has made the application object.
    helper.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ResultsKillHelper.DiesAtThe3rdPen")});
    ASSERT_TRUE(helper.waitForFinished(tarv::test::EventWaitMs));
    // On Unix a process ended by a signal is reported as CrashExit, which shows that the kill took
    // place during the pass.
    EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
    // Opening the file again is part of the test: the engine has to undo the unfinished
    // transaction before the contents can match.
    EXPECT_TRUE(Changes(before, SnapshotOf(path)).empty());

    // The same pass on the file that was interrupted and on its untouched copy; equal results show
    // that the broken attempt left nothing that changes a later one.
    Step(path, GainProjection);
    Step(clean, GainProjection);
    EXPECT_TRUE(Changes(SnapshotOf(clean), SnapshotOf(path)).empty());
    EXPECT_EQ(db::IntegrityCheck(*Connect(path)), QStringLiteral("ok"));
}

TEST_F(ResultsStepTest, AScenarioLoadRefreshesTheResultsAndPassesOverAFailure)
{
    const QString path = PathOf("Loaded.MDB");
    MakeFivePens(path);
    GrowState s = StepState(path, GainProjection);
    GrowController controller(s);
    controller.resultsDisplay = shown.Display();
    int closed = 0;
    // Counted because the status has to be closed after each refresh, also after one that failed.
    controller.closeStatus = [&] { ++closed; };
    controller.RefreshDatabaseResults();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(shown.logs.size(), 1);
    EXPECT_DOUBLE_EQ(NumberOf(*Connect(path), "Projection", 1, "pPercentDMI"), 0.49383);   // 400 of 810

    // The pass needs this view to find the pens, so the next refresh fails. It must add no log,
    // change no data and ask nothing, unlike the Command10_Click path, which prompts for a retry.
    Herd(*Connect(path)).Run(QStringLiteral("DROP VIEW SelectPen"));
    const Snapshot before = SnapshotOf(path);
    controller.RefreshDatabaseResults();
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(shown.logs.size(), 1);
    EXPECT_TRUE(Changes(before, SnapshotOf(path)).empty());
    EXPECT_TRUE(ui.prompts.isEmpty());
}
