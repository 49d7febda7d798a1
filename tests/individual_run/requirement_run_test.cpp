// The feed-requirement run on a real database file with a scripted model: the search for the intake
// behind each weighing's observed gain, the Period results it writes, the weighings it passes over, bad
// input in the window and the rows, and the post-processing that every mode shares.

#include "HerdWindow.h"
#include "RecordingGrowthModel.h"
#include "RunRows.h"
#include "ScriptedUi.h"
#include "TestApplication.h"
#include "support_RunDatabase.h"

#include "VbDate.h"
#include "individual_run/IndividualRun.h"
#include "scenario/DatabaseTabInputs.h"
#include "scenario/GrowController.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace tarv;
using namespace tarv::test;

namespace {

const QString Switched = QStringLiteral(". Could not converge DMI to a given ADG: switched to cubic spline automatically");
const QString Failed = QStringLiteral(". Could not converge DMI to a given ADG: convergence failed");

QString Entry(const QString &message) { return QStringLiteral("Animal:  1\r\n") + message + QStringLiteral("\r\n"); }

struct RequirementRunTest : ::testing::Test, HerdWindow {
    RecordingGrowthModel model;
    IndividualRun run{IndividualRunWindowOf(controller), model};
    QStringList logs;
    std::vector<int> pictures;

    void SetUp() override
    {
        // The steer alone, with earlier results in its weighings.
        ChangeDatabase(path, QStringLiteral("DELETE FROM Animal WHERE AnimalRecord <> 1; "
                                            "UPDATE Period SET pADG = 9.99, pTotalDMI = 999, cTotalDMI = 888"));
        run.showLog = [this](const QString &text) { logs << text; };
        run.updateDataResult = {};
        run.showConvergencePicture = [this](int image) { pictures.push_back(image); };
        run.today = [] { return rt::DateSerial(2024, 6, 1); };
    }

    // A model whose gain rises in a straight line with the relative intake of day 0.
    void LinearModel()
    {
        model.outputs = [](const RecordingGrowthModel::Call &call, rt::DoubleArray &OutVar) {
            const double relativeDmi = call.DataInArray(10, 0);
            OutVar(1) = 1.5 * relativeDmi / 100 - 0.3;
            OutVar(4) = 0.08 * relativeDmi;
            OutVar(5) = OutVar(4) * call.InVar(0);
            OutVar(6) = 1.7 * OutVar(5);
            OutVar(7) = 4;
        };
    }
    // Both weighings observed as a shrunk gain of 0.9 kg/d, every diet at the given relative intake.
    void ObservedGain(double dietRelativeDmi)
    {
        ChangeDatabase(path, QStringLiteral("UPDATE Period SET PerBW = NULL, oADG = 0.9, Metric = 1; UPDATE Diet SET RDMI = ") +
                                 QString::number(dietRelativeDmi));
        controller.SetCheck(QStringLiteral("Check33"), 1);
    }
    void Converging(int method, const char *limit = "100")
    {
        controller.SelectOption(QStringLiteral("Option2"), 1);
        controller.SelectOption(QStringLiteral("Option3"), method);
        state.Control(QStringLiteral("Text2")).text = QString::fromLatin1(limit);
    }
    QVariant PeriodValue(const char *field, int period) const
    {
        return ValueOf(path, QStringLiteral("SELECT \"%1\" FROM Period WHERE AnimalRecord = 1 ORDER BY PerDate LIMIT 1 OFFSET %2")
                                 .arg(QString::fromLatin1(field))
                                 .arg(period));
    }
    std::vector<double> RelativeIntakes(int days) const
    {
        std::vector<double> intakes;
        for (const auto &call : model.calls)
            if (int(call.InVar(0)) == days)
                intakes.push_back(call.DataInArray(10, 0));
        return intakes;
    }
};

TEST_F(RequirementRunTest, IntakeSearchOnEachWeighing)
{
    LinearModel();
    const struct {
        const char *name;
        double dietRelativeDmi;
        int method;   // Option3
        const char *limit;
        std::vector<double> intakes;   // relative intake of each call of a weighing
        bool converged;
        QString log;
    } cases[] = {
        {"from 100 %", 100, 0, "100", {100, 75, 80}, true, QString()},
        {"first call at the diet's 90 %", 90, 0, "100", {90, 90 * 0.9 / 1.05, 80}, true, QString()},
        // A first gain of 0 gives nothing to interpolate on.
        {"cubic spline fails at once", 20, 3, "100", {20}, false, Entry(Failed) + Entry(Failed)},
        {"no iterations allowed", 100, 0, "0", {100, 75, 100}, false,
         Entry(Switched) + Entry(Failed) + Entry(Switched) + Entry(Failed)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        model.calls.clear();
        logs.clear();
        pictures.clear();
        ChangeDatabase(path, QStringLiteral("UPDATE Period SET pADG = 9.99, pTotalDMI = 999, cTotalDMI = 888"));
        ObservedGain(c.dietRelativeDmi);
        Converging(c.method, c.limit);
        run.CalculateIndividualManagement();
        ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);

        for (int days : {60, 120}) {
            const std::vector<double> intakes = RelativeIntakes(days);
            ASSERT_EQ(intakes.size(), c.intakes.size()) << days;
            for (size_t i = 0; i < intakes.size(); ++i)
                EXPECT_NEAR(intakes[i], c.intakes[i], 1e-9) << days << " call " << i;
        }
        EXPECT_EQ(logs.value(0), c.log);
        EXPECT_EQ(pictures, (std::vector<int>{2, 1, 2, 1}));
        for (int period : {0, 1}) {
            if (c.converged) {
                // The search's last call sets every day's intake and the results.
                const auto &last = model.calls.back();
                for (int d = 0; d <= int(last.InVar(0)); ++d)
                    ASSERT_NEAR(last.DataInArray(10, d), 80, 1e-9);
                EXPECT_NEAR(PeriodValue("pADG", period).toDouble(), 0.9, 0.01);
                EXPECT_NEAR(PeriodValue("pDMI", period).toDouble(), 6.4, 0.1);
            } else {
                // A failed search is no result: the weighing's fields are emptied.
                EXPECT_FALSE(PeriodValue("pADG", period).isValid());
                EXPECT_FALSE(PeriodValue("pTotalDMI", period).isValid());
                EXPECT_FALSE(PeriodValue("cTotalDMI", period).isValid());
            }
        }
    }
}

TEST_F(RequirementRunTest, MeanBodyWeightTakesTheModelsFeedCost)
{
    // The model's own feed cost, not the run's, whatever the diet costs give.
    model.outputs = [](const RecordingGrowthModel::Call &call, rt::DoubleArray &OutVar) {
        OutVar(1) = call.InVar(7);
        OutVar(4) = 8;
        OutVar(5) = 8 * call.InVar(0);
        OutVar(6) = 123.25;
    };
    run.CalculateIndividualManagement();
    ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    // The weighings' gains from the weights: 380 and 460 kg full from 300.
    const double observed[] = {(380 - 300) * 0.96 / 60, (460 - 300) * 0.96 / 120};
    for (int period : {0, 1}) {
        EXPECT_TRUE(model.calls[size_t(period)].blnSettings(6));
        EXPECT_NEAR(model.calls[size_t(period)].InVar(7), observed[period], 1e-12);
        EXPECT_NEAR(PeriodValue("pADG", period).toDouble(), observed[period], 1e-12);
        EXPECT_EQ(PeriodValue("pFeedCost", period).toDouble(), 123.25);
        EXPECT_EQ(PeriodValue("DOF", period).toInt(), 60 * (period + 1));
    }
    EXPECT_TRUE(pictures == (std::vector<int>{1, 1}));
    // "Desired days on feed" (100) bounded by the weighing's day: the background end point of the last pass.
    EXPECT_EQ(run.State().run.EndPointDays[EndPoint::BackgroundLot], 100);
    state.InputCell(38).text = QStringLiteral("150");
    run.CalculateIndividualManagement();
    EXPECT_EQ(run.State().run.EndPointDays[EndPoint::BackgroundLot], 120);

    // The observed carcass weight is the one sold, without discounts here.
    ChangeDatabase(path, QStringLiteral("UPDATE Animal SET HCW = 350"));
    controller.SetCheck(QStringLiteral("Check3"), 0);
    controller.SetCheck(QStringLiteral("Check4"), 0);
    run.CalculateIndividualManagement();
    ASSERT_GT(run.State().animal.salePrice, 0);
    for (int period : {0, 1})
        EXPECT_NEAR(PeriodValue("grosssale", period).toDouble(), 350 * run.State().animal.salePrice, 1e-9);
}

TEST_F(RequirementRunTest, WeighingsThePassCannotComputeAreEmptied)
{
    // A weighing on the first day, and an animal without a cAFSBW that has a weighing.
    ChangeDatabase(path, QStringLiteral(
                             "INSERT INTO Period (AnimalRecord, PerDate, PerBW, IspBWShrunk, Metric, pADG, cTotalDMI) "
                             "VALUES (1, '2024-01-10', 300, 0, 1, 5, 6); "
                             "INSERT INTO Animal (AnimalRecord, AnimalID, PenID, Sex, Metric, iDate, iBW, IsiBWShrunk, Age, "
                             "Beef) VALUES (2, 'A2', 1, 'Heifer', 1, '2024-01-10', 280, 0, 10, 1); "
                             "INSERT INTO Period (AnimalRecord, PerDate, PerBW, IspBWShrunk, Metric, pADG, cTotalDMI) "
                             "VALUES (2, '2024-03-10', 330, 0, 1, 7, 8)"));
    run.CalculateIndividualManagement();
    ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    // No call for day 0; the other two weighings are computed.
    ASSERT_EQ(model.calls.size(), 2u);
    EXPECT_EQ(logs.value(0), Entry(QStringLiteral(". Weighed on its first day: no intake computed for this weighing")));
    const QString emptied = QStringLiteral("SELECT COUNT(*) FROM Period WHERE pADG IS NULL AND cTotalDMI IS NULL AND "
                                           "DOF IS NULL AND AnimalRecord = %1");
    EXPECT_EQ(ValueOf(path, emptied.arg(1)).toInt(), 1);
    EXPECT_EQ(ValueOf(path, emptied.arg(2)).toInt(), 1);
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM Period WHERE DOF IN (60, 120)")).toInt(), 2);
}

TEST_F(RequirementRunTest, BadInputIsAnErrorOfThePass)
{
    LinearModel();
    const struct {
        const char *name;
        const char *sql;
        const char *box;   // Text1, Text2 or InputCell(38)
        const char *text;
        const char *description;
    } cases[] = {
        // The weighing table of the growth curve meets it first.
        {"weight without its shrunk flag", "UPDATE Period SET IspBWShrunk = NULL", nullptr, nullptr,
         "Invalid use of Null: weighing 1 of the animal has no IspBWShrunk value"},
        {"tolerance", nullptr, "Text1", "abc", "Type mismatch: the tolerance \"abc\" is no number."},
        {"iteration limit", nullptr, "Text2", "many", "Type mismatch: the iteration limit \"many\" is no number."},
        {"desired days on feed", nullptr, "InputCell(38)", "ten", "Type mismatch: the desired days on feed \"ten\" is no number."},
    };
    Converging(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".MDB"));
        MakeRunDatabase(path);
        ChangeDatabase(path, QStringLiteral("DELETE FROM Animal WHERE AnimalRecord <> 1"));
        if (c.sql)
            ChangeDatabase(path, QString::fromLatin1(c.sql));
        state.InputCell(40).text = path;
        ControlState *box = c.box ? &state.Control(QString::fromLatin1(c.box)) : nullptr;
        const QString before = box ? box->text : QString();
        if (box)
            box->text = QString::fromLatin1(c.text);
        ui.prompts.clear();
        ui.answers.clear();
        for (int i = 0; i < 8; ++i)
            ui.answers.enqueue(MsgResult::Ignore);
        run.CalculateIndividualManagement();
        EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
        // Ignore skips the rest of the animal: one box, however many weighings it has.
        ASSERT_EQ(ui.prompts.size(), 1);
        EXPECT_TRUE(run.State().log.text.contains(QLatin1String(". Skipped: ") + QLatin1String(c.description)));
        EXPECT_TRUE(ui.prompts[0].text.contains(QLatin1String("   Description: ") + QLatin1String(c.description)))
            << ui.prompts[0].text.toStdString();
        for (const Prompt &prompt : ui.prompts) {
            EXPECT_TRUE(prompt.text.startsWith(QLatin1String("There was an error in the calculation\r\n   Code: ")));
            EXPECT_TRUE(prompt.text.contains(QLatin1String("   Description: Invalid use of Null: ")) ||
                        prompt.text.contains(QLatin1String("   Description: Type mismatch: ")))
                << prompt.text.toStdString();
            EXPECT_EQ(prompt.buttons, MsgButtons::AbortRetryIgnore);
        }
        if (box)
            box->text = before;
    }
}

TEST_F(RequirementRunTest, EconomicsWindowAndSameMaturityValues)
{
    struct Shown {
        QString animal;
        int days;
    };
    std::vector<Shown> shown;
    run.showEconomics = [&](const QString &animalId, int dayCount, const rt::DoubleArray &, const rt::DoubleArray &,
                            const CumulativeResults &economics) {
        EXPECT_GE(economics.totalCost.UBound(), dayCount);
        shown.push_back({animalId, dayCount});
    };
    model.outputs = [](const RecordingGrowthModel::Call &call, rt::DoubleArray &OutVar) { OutVar(1) = call.InVar(7); };
    // Daily gain 1.5 kg from 288 kg shrunk; AFSBW 576 kg: 50 % on day 0, 70 % on day 77 (403.2 kg).
    controller.SetCheck(QStringLiteral("Check18"), 1);
    state.Control(QStringLiteral("Text5")).text = QStringLiteral("0.5");
    state.Control(QStringLiteral("Text6")).text = QStringLiteral("0.7");
    controller.SetCheck(QStringLiteral("Check20"), 1);
    run.CalculateIndividualManagement();
    ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    EXPECT_TRUE(shown.empty());   // Flag1 is clear
    // The second weighing (day 120) reaches both degrees; the first (day 60) only the first one.
    EXPECT_NEAR(PeriodValue("SRu Body ADG", 1).toDouble(), 1.5, 1e-9);
    EXPECT_NEAR(PeriodValue("SRu StartBW", 1).toDouble(), 288, 3);
    EXPECT_NEAR(PeriodValue("SRu EndBW", 1).toDouble(), 403.2, 3);
    EXPECT_TRUE(PeriodValue("SRu KR", 0).isValid());

    // Flag1 set: the window for each pass, up to the weighing or over the whole span.
    ChangeDatabase(path, QStringLiteral("UPDATE Animal SET Flag1 = 1"));
    controller.SetCheck(QStringLiteral("Check18"), 0);
    run.CalculateIndividualManagement();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].animal, QStringLiteral("A1"));
    EXPECT_EQ(shown[0].days, 60);
    EXPECT_EQ(shown[1].days, 120);
    // Not asked for: the same-maturity fields are emptied, the Kleiber ratio of the span stays.
    for (const char *field : {"SRu Body ADG", "SRu StartBW", "SRu KR", "B"})
        EXPECT_FALSE(PeriodValue(field, 1).isValid()) << field;
    EXPECT_TRUE(PeriodValue("pKR", 1).isValid());

    shown.clear();
    controller.SelectOption(QStringLiteral("Option1"), 0);   // gain projection over the whole span
    run.CalculateIndividualManagement();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].days, 200);
}

TEST_F(RequirementRunTest, ObservedDaysOnFeedAsBackgroundDays)
{
    controller.SelectOption(QStringLiteral("Option1"), 0);   // gain projection over the whole span
    ChangeDatabase(path, QStringLiteral("UPDATE Animal SET oDOF = 120"));
    controller.SelectOption(QStringLiteral("Option11"), 1);
    state.Control(QStringLiteral("Check35")).value = 1;   // ticked without its click: the run selects "Bkgnd d"
    run.CalculateIndividualManagement();
    ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    EXPECT_EQ(state.Selected(QStringLiteral("Option11")), 3);
    EXPECT_EQ(state.InputCell(7).text, QStringLiteral("120"));
    EXPECT_TRUE(state.InputCell(7).enabled);
    EXPECT_EQ(run.State().run.SimulationDays, 200);
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT DOF FROM Projection")).toInt(), 120);
}

TEST_F(RequirementRunTest, EachDiscountHasItsOwnSwitch)
{
    // 400 kg at 60 % every day: 240 kg of carcass, under the 270 kg minimum; yield grade 4.5, over 3.9.
    model.weight = [](int, double) { return 400.0; };
    model.fill = [](rt::DoubleArray &out, int days) {
        for (int d = 0; d <= days; ++d) {
            out(26, d) = 60;
            out(27, d) = 240;
            out(32, d) = 4.5;
        }
    };
    const struct {
        int carcass, yieldGrade;   // Check3, Check4
        double carcassDiscount, yieldGradeDiscount;
    } cases[] = {{1, 0, 52.8, 0}, {0, 1, 0, 52.8}, {1, 1, 52.8, 52.8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.carcass << c.yieldGrade);
        controller.SetCheck(QStringLiteral("Check3"), c.carcass);
        controller.SetCheck(QStringLiteral("Check4"), c.yieldGrade);
        run.CalculateIndividualManagement();
        ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
        EXPECT_NEAR(PeriodValue("CarcassDisc", 0).toDouble(), c.carcassDiscount, 1e-9);
        EXPECT_NEAR(PeriodValue("YGDisc", 0).toDouble(), c.yieldGradeDiscount, 1e-9);
    }
}

} // namespace
