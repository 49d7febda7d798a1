// The run with the growth library itself: for the fixture's metric steer the arrays the run hands the
// model are the ones worked out here by hand from its records, its daily results are those of a direct
// call of the library on them, and the steer gains like a finishing steer.

#include "HerdWindow.h"
#include "RecordingGrowthModel.h"
#include "RunRows.h"
#include "ScriptedUi.h"
#include "support_RunDatabase.h"

#include "common/MEFromNE.h"
#include "individual_db/EconomicSummary.h"
#include "individual_run/IndividualRun.h"
#include "scenario/DatabaseTabInputs.h"
#include "scenario/GrowController.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace tarv;
using namespace tarv::test;

namespace {

constexpr int Days = 200;        // the steer's two diets: 60 + 140 days
constexpr int SecondDiet = 60;   // 2024-03-10

TEST(RunWithTheGrowthLibrary, SteerProjectedOverItsWholeSpan)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Steer.MDB"));
    MakeRunDatabase(path);
    ChangeDatabase(path, QStringLiteral("DELETE FROM Animal WHERE AnimalRecord <> 1"));
    ScriptedUi ui;
    GrowState state = DesignState();
    GrowController controller(state);
    state.InputCell(40).text = path;
    state.ModelSettings = InstalledSettings();
    controller.SelectOption(QStringLiteral("Option10"), 2);   // AFSBW: 600 kg full x 0.96
    controller.SelectOption(QStringLiteral("Option1"), 0);    // gain projection, whole span (Check8 ticked)
    controller.SetCheck(QStringLiteral("Check28"), 0);
    state.Control(QStringLiteral("Text3")).text = QStringLiteral("0");
    RecordingGrowthModel model(ProcessGrowthModel());
    IndividualRun run(IndividualRunWindowOf(controller), model);
    run.updateDataResult = {};
    run.CalculateIndividualManagement();
    ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    ASSERT_EQ(model.calls.size(), 1u);
    // The steer does not reach low Choice within its 200 days: the one word of the run says so.
    EXPECT_EQ(ui.messages(), QStringList{NoProjectionMessage()});
    EXPECT_EQ(ui.prompts.size(), 1);
    const RecordingGrowthModel::Call &call = model.calls[0];

    // By hand: an implanted beef steer of 10 months, 300 kg full, no ionophore in its first diet.
    const ModelSettingsArray s = InstalledSettings();
    rt::DoubleArray InVar(0, 15);
    const double items[] = {Days, 10, s[6], s[9], s[5], 0, 0, 0, s[10], 600 * 0.96, s[3], 0, s[11], s[12], 0, 0};
    for (int i = 0; i <= 15; ++i)
        InVar(i) = items[i];
    rt::BoolArray blnSettings(0, 10);
    blnSettings(0) = true;   // beef
    blnSettings(3) = true;   // "Use bias adjustment for initial EBF ?"
    // Day by day: the grower to day 59, then the finisher with its ionophore; diet costs from the feeds.
    rt::DoubleArray DataInArray(0, 16, 0, Days);
    for (int d = 0; d <= Days; ++d) {
        const bool finisher = d >= SecondDiet;
        const double me = finisher ? 3.0 : 2.6;
        DataInArray(1, d) = 5;                                      // BCS
        DataInArray(7, d) = me;
        DataInArray(8, d) = NEmFromME(me) * (finisher ? s[0] : s[1]);
        DataInArray(9, d) = NEgFromME(me);
        DataInArray(10, d) = 100;                                   // "Relative DMI, %"
        DataInArray(13, d) = 1;                                     // hide code
        DataInArray(14, d) = 1;                                     // activity
        DataInArray(15, d) = finisher ? 1225.0 / 4750 : 520.0 / 2600;   // $ per kg DM
    }

    for (int i = 0; i <= 15; ++i)
        EXPECT_DOUBLE_EQ(call.InVar(i), InVar(i)) << "InVar " << i;
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(call.blnSettings(i), blnSettings(i)) << "blnSettings " << i;
    ASSERT_EQ(call.DataInArray.UBound(2), Days);
    for (int d = 0; d <= Days; ++d)
        for (int c = 0; c <= 16; ++c)
            EXPECT_NEAR(call.DataInArray(c, d), DataInArray(c, d), 1e-12) << "column " << c << " day " << d;
    EXPECT_EQ(call.initialSBW, 300 * 0.96);

    // The library called directly on the arrays made by hand.
    rt::DoubleArray OutVar(0, 7), DataOutArray(0, 34, 0, Days), BWMatrix;
    DataOutArray(1, 0) = 300 * 0.96;
    std::string MSG;
    ProcessGrowthModel().QuendalModel(InVar, DataInArray, blnSettings, OutVar, DataOutArray, BWMatrix, MSG);
    const DailyResultArrays &r = run.State().run.DailyResults;
    const struct {
        int column;
        const rt::DoubleArray &array;
    } results[] = {{1, r.DailySBW}, {2, r.DailyEqSBW}, {3, r.DailyBFAF}, {4, r.DailyEqCW}, {11, r.DailyDMI},
                   {22, r.DailyFFM}, {25, r.DailySWG}, {26, r.DailyCWP},  {27, r.DailyCW},   {28, r.DailyEWG},
                   {31, r.DailyEBF}, {32, r.DailyYG}};
    for (const auto &result : results)
        for (int d = 0; d <= Days; ++d)
            ASSERT_NEAR(result.array(d), DataOutArray(result.column, d), 1e-9) << "column " << result.column << " day " << d;

    const PassValues &pass = run.State().pass;
    EXPECT_DOUBLE_EQ(pass.predictedAdg, OutVar(1));
    EXPECT_GE(pass.predictedAdg, 1.0);
    EXPECT_LE(pass.predictedAdg, 2.0);
    EXPECT_GT(pass.predictedDmi, 6.0);
    EXPECT_LT(pass.predictedDmi, 12.0);
}

TEST(RunWithTheGrowthLibrary, GainProjectionWritesOneRecordPerProjectedAnimal)
{
    HerdWindow window;
    const QString &path = window.path;
    GrowState &state = window.state;
    GrowController &controller = window.controller;
    controller.SelectOption(QStringLiteral("Option1"), 0);    // gain projection, whole span
    controller.SelectOption(QStringLiteral("Option11"), 3);   // to the background days
    state.InputCell(7).text = QStringLiteral("120");
    GrowthModel &model = ProcessGrowthModel();
    IndividualRun run(IndividualRunWindowOf(controller), model);
    run.updateDataResult = {};
    run.CalculateIndividualManagement();
    ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);

    // The earlier projection is gone; each animal with a cAFSBW has one record, ended on day 120.
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM Animal WHERE cAFSBW IS NOT NULL")).toInt(), 2);
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM Projection")).toInt(), 2);
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM Projection p INNER JOIN Animal a "
                                           "ON a.AnimalRecord = p.AnimalRecord AND a.PenID = p.PenID "
                                           "AND a.Sex = p.Sex AND a.Metric = p.Metric "
                                           "WHERE a.cAFSBW IS NOT NULL AND p.EndBW > p.StartBW AND p.DOF = 120"))
                  .toInt(),
              2);
}

TEST(RunWithTheGrowthLibrary, FeedRequirementByBothMethods)
{
    HerdWindow window;
    const QString &path = window.path;
    GrowState &state = window.state;
    GrowController &controller = window.controller;
    RecordingGrowthModel model(ProcessGrowthModel());
    IndividualRun run(IndividualRunWindowOf(controller), model);
    run.updateDataResult = {};

    // Each weighing's observed shrunk gain from its weight, kg/d, in the order the run takes them.
    const double steer = 300 * 0.96, heifer = 600 * 0.4536 * 0.96;
    const struct {
        int animal;
        const char *date;
        double observedAdg;
        bool metric;
    } weighings[] = {{1, "2024-03-10", (380 * 0.96 - steer) / 60, true},
                     {1, "2024-05-09", (460 * 0.96 - steer) / 120, true},
                     {4, "2024-03-15", (700 * 0.4536 * 0.96 - heifer) / 60, false},
                     {4, "2024-05-14", (800 * 0.4536 * 0.96 - heifer) / 120, false}};
    auto inKg = [](const QVariant &value, bool metric) { return metric ? value.toDouble() : value.toDouble() * 0.4536; };
    auto field = [&](const char *name, const auto &weighing) {
        return ValueOf(path, QStringLiteral("SELECT \"%1\" FROM Period WHERE AnimalRecord = %2 AND PerDate = '%3'")
                                 .arg(QString::fromLatin1(name))
                                 .arg(weighing.animal)
                                 .arg(QString::fromLatin1(weighing.date)));
    };

    // By mean body weight: one call per weighing, which takes the observed gain; its feed cost is the model's.
    run.CalculateIndividualManagement();
    ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    ASSERT_EQ(model.calls.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(weighings[i].date);
        EXPECT_NEAR(model.calls[i].InVar(7), weighings[i].observedAdg, 1e-9);
        EXPECT_NEAR(inKg(field("pADG", weighings[i]), weighings[i].metric), weighings[i].observedAdg, 1e-9);
        EXPECT_DOUBLE_EQ(field("pFeedCost", weighings[i]).toDouble(), model.calls[i].OutVar(6));
        EXPECT_GT(model.calls[i].OutVar(6), 0);
        const double dmi = inKg(field("pDMI", weighings[i]), weighings[i].metric);
        EXPECT_GT(dmi, 4);
        EXPECT_LT(dmi, 14);
    }

    // By converging the day-by-day model: every weighing's gain within the tolerance of the observed one.
    model.calls.clear();
    controller.SelectOption(QStringLiteral("Option2"), 1);
    state.Control(QStringLiteral("Text1")).text = QStringLiteral("0.01");
    run.CalculateIndividualManagement();
    ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    EXPECT_GT(model.calls.size(), 4u);
    EXPECT_TRUE(run.State().log.text.isEmpty()) << run.State().log.text.toStdString();
    for (const auto &weighing : weighings) {
        SCOPED_TRACE(weighing.date);
        EXPECT_NEAR(inKg(field("pADG", weighing), weighing.metric), weighing.observedAdg, 0.01);
        EXPECT_GT(field("DOF", weighing).toInt(), 0);
    }
}

// The Economic Summary table of one pass, as its window shows it, read back by the columns of its
// heading line.
struct EconomicSummaryTable {
    QStringList lines;
    std::map<QString, std::pair<qsizetype, qsizetype>> columns;   // heading: first character, width

    explicit EconomicSummaryTable(const QString &text) : lines(text.split(QStringLiteral("\r\n")))
    {
        const QString &heading = lines.value(0);
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\\S+")).globalMatch(heading);
        QString name;
        qsizetype start = 0;
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (!name.isEmpty())
                columns[name] = {start, m.capturedStart() - start};
            name = m.captured();
            start = m.capturedStart();
        }
        columns[name] = {start, heading.size() - start};
    }
    // The text of a column on day d (line d).
    QString Text(const char *heading, int day) const
    {
        const auto [start, width] = columns.at(QString::fromLatin1(heading));
        return lines.value(day).mid(start, width).trimmed();
    }
    double Value(const char *heading, int day) const { return Text(heading, day).toDouble(); }
};

// A feed-requirement pass by mean body weight over the steer's first 60 days. The model gives every day of
// the span the same intake, day 0 included; the days fed are days 1 to 60, so the running totals of the
// Economic Summary and the costs of the Period record count 60 days' feed, as the model's own total does.
TEST(RunWithTheGrowthLibrary, MeanBodyWeightRequirementCountsEachDayFedOnce)
{
    HerdWindow window;
    const QString &path = window.path;
    // The steer alone, its economics shown; the diet of its first 60 days lasts past the weighing, so that
    // every day of the pass costs the same.
    ChangeDatabase(path, QStringLiteral("DELETE FROM Animal WHERE AnimalRecord <> 1; UPDATE Animal SET Flag1 = 1; "
                                        "DELETE FROM Period WHERE PerDate <> '2024-03-10'; "
                                        "UPDATE Diet SET iDate = '2024-03-20', Days = 130 WHERE DietRecord = 2; "
                                        "UPDATE Diet SET Days = 70 WHERE DietRecord = 1"));
    RecordingGrowthModel model(ProcessGrowthModel());
    IndividualRun run(IndividualRunWindowOf(window.controller), model);
    run.updateDataResult = {};
    std::vector<std::pair<int, QString>> summaries;
    run.showEconomics = [&](const QString &, int dayCount, const rt::DoubleArray &dietCost, const rt::DoubleArray &dmi,
                            const CumulativeResults &economics) {
        summaries.emplace_back(dayCount, EconomicSummaryText(dayCount, dietCost, dmi, economics));
    };
    run.CalculateIndividualManagement();
    ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished) << window.ui.messages().join(u'|').toStdString();
    ASSERT_EQ(model.calls.size(), 1u);
    ASSERT_EQ(summaries.size(), 1u);
    ASSERT_EQ(summaries[0].first, 60);
    const EconomicSummaryTable table(summaries[0].second);
    auto period = [&](const char *field) {
        return ValueOf(path, QStringLiteral("SELECT \"%1\" FROM Period WHERE AnimalRecord = 1").arg(QString::fromLatin1(field)))
            .toDouble();
    };

    // The model: 60 days of the same intake, at one diet cost.
    const RecordingGrowthModel::Call &call = model.calls[0];
    const double dmi = call.OutVar(4), adg = call.OutVar(1), cost = call.OutVar(3);
    EXPECT_DOUBLE_EQ(call.OutVar(5), 60 * dmi);
    EXPECT_NEAR(call.OutVar(6), 60 * dmi * cost, 1e-9);
    for (int d : {0, 1, 60})
        EXPECT_DOUBLE_EQ(run.State().run.DailyResults.DailyDMI(d), dmi) << "day " << d;

    // The window: the first day's total is that day's intake, and its conversion is intake over gain.
    const auto fixed = [](double value) { return QString::number(value, 'f', 2); };
    EXPECT_EQ(table.Text("DMI", 1), fixed(dmi));
    EXPECT_EQ(table.Text("Ac.DMI", 1), fixed(dmi));
    EXPECT_EQ(table.Text("Ac.Feed$", 1), fixed(dmi * cost));
    EXPECT_EQ(table.Text("FER", 1), fixed(dmi / adg));
    EXPECT_EQ(table.Text("Ac.DMI", 60), fixed(60 * dmi));
    EXPECT_EQ(table.Text("Ac.Feed$", 60), fixed(60 * dmi * cost));
    EXPECT_EQ(table.Text("FER", 60), fixed(dmi / adg));

    // The Period record of the same 60 days: its intake and feed cost, and the feed in its total cost,
    // are those of the window's day 60.
    EXPECT_EQ(period("DOF"), 60);
    EXPECT_EQ(fixed(period("pTotalDMI")), table.Text("Ac.DMI", 60));
    EXPECT_EQ(fixed(period("pFeedCost")), table.Text("Ac.Feed$", 60));
    EXPECT_EQ(fixed(period("TotalCost")), table.Text("Total$", 60));
    EXPECT_EQ(fixed(period("IntFeed")), table.Text("IntFeed$", 60));
    const double feedRate = DecimalValue(run.State().run.ProjectionInputs.FeedInterestRate) / 100;
    EXPECT_NEAR(period("IntFeed"), 60 * period("pFeedCost") * feedRate / 730, 1e-9);
    const double otherCosts = period("PurchaseCost") + period("VetMedProcCost") + period("OtherCost") +
                              period("FreightSaleCost") + period("YardageCost") + period("IntAnimal") +
                              period("IntFeed") + table.Value("DthLoss$", 60);
    EXPECT_NEAR(period("TotalCost") - otherCosts, period("pFeedCost"), 0.01);
}

} // namespace

// Animals that do not reach the chosen end point within the days simulated get no Projection record: with
// none written the results grid would show its headings alone, so the run says why. More days let them
// reach it, and then nothing is said.
TEST(RunWithTheGrowthLibrary, GainProjectionSaysWhyNoAnimalHasAResult)
{
    const QString noResults = QStringLiteral(
        "No animal reached the chosen end point within the days simulated, so this calculation wrote no results."
        "\n\nRaise \"Minimum simulation days\" or choose another end point under \"Project to which end point?\".");
    const struct {
        const char *minimumDays;
        int records;
    } cases[] = {{"0", 0}, {"1000", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minimumDays);
        HerdWindow window;
        window.controller.SelectOption(QStringLiteral("Option1"), 0);    // gain projection, whole span
        window.controller.SelectOption(QStringLiteral("Option11"), 1);   // to low Choice
        window.state.Control(QStringLiteral("Text3")).text = QString::fromLatin1(c.minimumDays);
        IndividualRun run(IndividualRunWindowOf(window.controller), ProcessGrowthModel());
        int resultsSteps = 0;
        run.updateDataResult = [&resultsSteps] { ++resultsSteps; };
        run.CalculateIndividualManagement();
        ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
        EXPECT_EQ(resultsSteps, 1);
        EXPECT_EQ(ValueOf(window.path, QStringLiteral("SELECT COUNT(*) FROM Projection")).toInt(), c.records);
        EXPECT_EQ(window.ui.messages().contains(noResults), c.records == 0) << window.ui.messages().join(u'|').toStdString();
    }
}

// "Use observed DOF as background days" makes each animal's observed days on feed its end point: an animal
// without them ends on day 0, which no projection reaches, and neither more days nor another end point
// (the option selects "Bkgnd d" again) changes that. When no animal reached its end point the run names
// those without observed days on feed, each once and the first five at most; animals that came short for
// another reason, and runs with the option cleared, get the general advice. The run itself is the same.
TEST(RunWithTheGrowthLibrary, ObservedDaysOnFeedAsEndPointNamesTheAnimalsWithoutThem)
{
    const QString general = QStringLiteral(
        "No animal reached the chosen end point within the days simulated, so this calculation wrote no results."
        "\n\nRaise \"Minimum simulation days\" or choose another end point under \"Project to which end point?\".");
    const auto naming = [](const char *animals, bool one) {
        return QStringLiteral("No animal reached the chosen end point within the days simulated, so this calculation "
                              "wrote no results.\n\n\"Use observed DOF as background days\" is ticked, so each "
                              "animal's end point is its own observed days on feed (oDOF). ") +
               QString::fromLatin1(animals) +
               QStringLiteral(" (oDOF empty or less than one day).\n\nGive %1 observed days on feed in the database and "
                              "the run reaches %2, or clear \"Use observed DOF as background days\" and choose an end "
                              "point under \"Project to which end point?\".")
                   .arg(one ? QStringLiteral("it") : QStringLiteral("them"),
                        one ? QStringLiteral("its end point") : QStringLiteral("their end points"));
    };
    // The fixture's A1 (1) and B1 (4) are projected; A2 and A3 have observed days on feed but no cAFSBW.
    const QString none = QStringLiteral("UPDATE Animal SET oDOF = NULL");
    // Seven more heifers like B1 in pen 2 (5 to 11, B2 to B8).
    const QString herd = QStringLiteral(
        "; INSERT INTO Animal (AnimalRecord, AnimalID, PenID, Sex, Metric, iDate, iBW, IsiBWShrunk, Age, Beef, "
        "Implants, Holstein, Purchase, VetMed, Other, FreightSale, Flag1, oDOF, FinalBW, IsFinalBWShrunk) "
        "SELECT AnimalRecord + n, 'B' || (1 + n), PenID, Sex, Metric, iDate, iBW, IsiBWShrunk, Age, Beef, Implants, "
        "Holstein, Purchase, VetMed, Other, FreightSale, Flag1, oDOF, FinalBW, IsFinalBWShrunk FROM Animal, "
        "(WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 7) SELECT n FROM k) "
        "WHERE AnimalRecord = 4");
    const QString bothNamed = naming("The animals 1 (A1) and 4 (B1) have none", false);
    const struct {
        const char *name;
        bool ticked;
        bool perWeighing;   // one pass per weighing, else the whole span
        bool growthDays;    // a per-weighing record ends at its weighing, whatever the end point
        QString sql;
        int records;
        QString message;    // empty: none
    } cases[] = {
        {"none has observed days on feed", true, false, false, none, 0, bothNamed},
        {"0.4 days and 0 days", true, false, false,
         QStringLiteral("UPDATE Animal SET oDOF = 0.4 WHERE AnimalRecord = 1; UPDATE Animal SET oDOF = 0 WHERE AnimalRecord = 4"),
         0, bothNamed},
        {"each animal once over its weighings", true, true, false, none, 0, bothNamed},
        {"those with observed days on feed are not named", true, false, false,
         QStringLiteral("DELETE FROM Animal WHERE AnimalRecord = 1"), 0, naming("The animal 4 (B1) has none", true)},
        {"the first five of many", true, false, false, none + herd, 0,
         naming("The animals 1 (A1), 4 (B1), 5 (B2), 6 (B3), 7 (B4) and 4 others have none", false)},
        {"one reaches its observed days on feed", true, false, false, QString(), 1, QString()},
        {"weighed on its first day, with growth days", true, true, true,
         none + QStringLiteral("; UPDATE Period SET PerDate = (SELECT iDate FROM Animal "
                               "WHERE Animal.AnimalRecord = Period.AnimalRecord)"),
         0, general},
        {"option cleared", false, false, false, none, 0, general},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HerdWindow window;
        if (!c.sql.isEmpty())
            ChangeDatabase(window.path, c.sql);
        window.controller.SelectOption(QStringLiteral("Option1"), 0);   // gain projection
        window.controller.SetCheck(QStringLiteral("Check8"), c.perWeighing ? 0 : 1);
        window.controller.SetCheck(QStringLiteral("Check22"), c.growthDays ? 1 : 0);
        window.controller.SelectOption(QStringLiteral("Option11"), 3);   // "Bkgnd d", 0 days
        window.state.InputCell(7).text = QStringLiteral("0");
        window.controller.SetCheck(QStringLiteral("Check35"), c.ticked ? 1 : 0);
        IndividualRun run(IndividualRunWindowOf(window.controller), ProcessGrowthModel());
        run.updateDataResult = {};
        run.CalculateIndividualManagement();
        ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished) << window.ui.messages().join(u'|').toStdString();
        EXPECT_EQ(ValueOf(window.path, QStringLiteral("SELECT COUNT(*) FROM Projection")).toInt(), c.records);
        const QStringList said = window.ui.messages().filter(QStringLiteral("No animal reached"));
        EXPECT_EQ(said, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}
