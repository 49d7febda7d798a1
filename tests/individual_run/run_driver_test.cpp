// The individual-management run on a real database file: its checks before anything is touched, the
// environment gate, the preparation inside the run's transaction, the pens and animals it walks and the
// passes of each mode, the calculation error box, the progress it shows and the way each run ends.

#include "HerdWindow.h"
#include "RecordingGrowthModel.h"
#include "RunRows.h"
#include "ScriptedUi.h"
#include "TestApplication.h"
#include "support_RunDatabase.h"

#include "VbDate.h"
#include "individual_db/DatabaseTabCommands.h"
#include "individual_run/IndividualRun.h"
#include "individual_run/RowFields.h"
#include "scenario/DatabaseTabInputs.h"
#include "scenario/GrowController.h"

#include <QFile>
#include <QSqlQueryModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarv;
using namespace tarv::test;

namespace {

const QString NotUsedMessage = QStringLiteral("Environmental model is not being used");
const QString NullAfsbwMessage = QStringLiteral(
    "A null cAFSBW was found. All animals having null cAFSBW will be ignored.\n\nYou may change the method of "
    "calculating AFSBW in the Simulation Setting/Options.");

// Initial shrunk weights of the fixture's two animals that have a final weight, kg.
constexpr double SteerStart = 300 * 0.96;
constexpr double HeiferStart = 600 * 0.4536 * 0.96;

struct RunDriverTest : ::testing::Test, HerdWindow {
    RecordingGrowthModel model;
    IndividualRun run{IndividualRunWindowOf(controller), model};
    QStringList pens;
    std::vector<double> progress;
    int closed = 0;
    int resultsSteps = 0;
    QStringList logs;

    void SetUp() override
    {
        state.CalculationPending = true;
        run.showPen = [this](const QString &text) { pens << text; };
        run.showProgress = [this](double fraction) { progress.push_back(fraction); };
        run.closeStatus = [this] { ++closed; };
        run.showLog = [this](const QString &text) { logs << text; };
        run.updateDataResult = [this] { ++resultsSteps; };
        run.today = [] { return rt::DateSerial(2024, 6, 1); };
    }

    void GainProjection() { controller.SelectOption(QStringLiteral("Option1"), 0); }
    void Run() { run.CalculateIndividualManagement(); }

    // Calls of the model for an animal, told apart by the start weight it was handed.
    std::vector<const RecordingGrowthModel::Call *> CallsOf(double initialSBW) const
    {
        std::vector<const RecordingGrowthModel::Call *> calls;
        for (const auto &call : model.calls)
            if (std::abs(call.initialSBW - initialSBW) < 1e-9)
                calls.push_back(&call);
        return calls;
    }
    std::vector<int> Days(double initialSBW) const
    {
        std::vector<int> days;
        for (const auto *call : CallsOf(initialSBW))
            days.push_back(int(call->InVar(0)));
        return days;
    }
    // The database as a run that changes nothing leaves it: the AFSBW step, which the run keeps when it
    // rolls back its passes, stays.
    QStringList DumpAfterAfsbw()
    {
        auto c = db::Connection::Open(path);
        EXPECT_TRUE(c && c->Begin());
        if (c) {
            run.computeAfsbw(*c);
            EXPECT_TRUE(c->Commit());
        }
        c.reset();
        return DumpDatabase(path);
    }
    // The Projection records without their keys, by animal.
    QStringList ProjectionRows() const
    {
        QStringList lines;
        auto c = db::Connection::Open(path);
        const auto rows = c ? c->Select(QStringLiteral("SELECT * FROM Projection ORDER BY AnimalRecord, 1")) : std::nullopt;
        if (rows)
            for (const QVariantList &row : rows->rows) {
                QStringList values;
                for (qsizetype i = 1; i < row.size(); ++i)
                    values << (row[i].isValid() ? row[i].toString() : QStringLiteral("<null>"));
                lines << values.join(QLatin1Char('|'));
            }
        return lines;
    }
    int ProjectionsOf(int animal) const
    {
        return ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM Projection WHERE AnimalRecord = %1").arg(animal)).toInt();
    }
    static bool IsCallOf(const RecordingGrowthModel::Call &call, double initialSBW)
    {
        return std::abs(call.initialSBW - initialSBW) < 1e-9;
    }
    QByteArray FileBytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(RunDriverTest, GainProjectionOverTheWholeSpanOrPerWeighing)
{
    GainProjection();
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    // Check8 ticked: one pass per animal, over its diets or its observed days on feed (150 for A1).
    EXPECT_EQ(Days(SteerStart), std::vector<int>{200});
    EXPECT_EQ(Days(HeiferStart), std::vector<int>{200});
    EXPECT_EQ(model.calls.size(), 2u);

    model.calls.clear();
    controller.SetCheck(QStringLiteral("Check8"), 0);
    state.Control(QStringLiteral("Text3")).text = QStringLiteral("250");
    Run();
    // One pass per weighing; each at least the minimum span.
    EXPECT_EQ(Days(SteerStart), (std::vector<int>{250, 250}));
    EXPECT_EQ(Days(HeiferStart), (std::vector<int>{250, 250}));
    // The fixed intake stays 0 while "Fixed DMI?" is clear.
    for (const auto &call : model.calls)
        EXPECT_EQ(call.InVar(11), 0);

    // A whole-span animal with a relative intake of its own takes it instead of the window's.
    controller.SetCheck(QStringLiteral("Check8"), 1);
    ChangeDatabase(path, QStringLiteral("UPDATE Animal SET RDMI = 110 WHERE AnimalRecord = 1"));
    model.calls.clear();
    Run();
    EXPECT_EQ(CallsOf(SteerStart).at(0)->DataInArray(10, 0), 110);
    EXPECT_EQ(CallsOf(HeiferStart).at(0)->DataInArray(10, 0), 100);
    controller.SetCheck(QStringLiteral("Check8"), 0);

    // An animal without weighings is projected over its whole span either way.
    ChangeDatabase(path, QStringLiteral("DELETE FROM Period WHERE AnimalRecord = 4"));
    model.calls.clear();
    Run();
    EXPECT_EQ(Days(SteerStart), (std::vector<int>{250, 250}));
    EXPECT_EQ(Days(HeiferStart), std::vector<int>{250});
}

TEST_F(RunDriverTest, RequirementPassPerWeighingUpToIt)
{
    Run();   // the window starts in "Feed requirement"
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    EXPECT_EQ(Days(SteerStart), (std::vector<int>{60, 120}));
    EXPECT_EQ(Days(HeiferStart), (std::vector<int>{60, 120}));
    for (const auto &call : model.calls) {
        EXPECT_TRUE(call.weighingsGiven);
        EXPECT_TRUE(call.blnSettings(6));    // "By mean body weight?"
        EXPECT_FALSE(call.blnSettings(7));   // no spline while Check19 is clear
    }
    // The steer's weighing table: the start at day 1, then each weighing shrunk.
    const rt::DoubleArray &table = run.State().BWMatrix;   // the heifer's, the last animal
    EXPECT_EQ(table(1, 1), 60);
    EXPECT_NEAR(table(2, 1), 700 * 0.4536 * 0.96, 1e-9);

    model.calls.clear();
    controller.SelectOption(QStringLiteral("Option2"), 1);
    controller.SetCheck(QStringLiteral("Check19"), 1);
    Run();
    for (const auto &call : model.calls) {
        EXPECT_FALSE(call.blnSettings(6));
        EXPECT_TRUE(call.blnSettings(7));
    }
}

TEST_F(RunDriverTest, PreparationTakesEffectWithTheRunOnly)
{
    GainProjection();
    const QString dietCost = QStringLiteral("SELECT DietCost FROM Diet WHERE DietRecord = 1");
    const QString projections = QStringLiteral("SELECT COUNT(*) FROM Projection");

    // Abort in the first pass: the diet costs and the earlier projections stay as they were.
    model.failures = 1;
    ui.answers.enqueue(MsgResult::Abort);
    const QStringList before = DumpDatabase(path);
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Aborted);
    EXPECT_EQ(ValueOf(path, dietCost).toDouble(), 0.22);
    EXPECT_EQ(ValueOf(path, projections).toInt(), 1);
    // Only the AFSBW computation, which ran before the run opened the database, stays.
    QStringList after = DumpDatabase(path);
    EXPECT_EQ(after.size(), before.size());
    ChangeDatabase(path, QStringLiteral("UPDATE Animal SET cAFSBW = NULL, EBF = NULL, CF = NULL"));
    EXPECT_EQ(DumpDatabase(path), before);
    EXPECT_TRUE(state.CalculationPending);
    EXPECT_EQ(resultsSteps, 0);
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_EQ(closed, 1);
    const Prompt &box = ui.prompts.last();
    EXPECT_EQ(box.text, QStringLiteral("There was an error in the calculation\r\n   Code:  11\r\n   Description: Division "
                                       "by zero\r\n   Source: Growth.Quendal"));
    EXPECT_EQ(box.buttons, MsgButtons::AbortRetryIgnore);
    EXPECT_EQ(box.icon, MsgIcon::None);
    EXPECT_EQ(box.defaultButton, 1);   // Abort

    // A normal finish: the diet cost from the feeds reached the passes, and the old projection gave way to
    // one record for each of the two animals with a cAFSBW.
    model.calls.clear();
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    EXPECT_NEAR(ValueOf(path, dietCost).toDouble(), 520.0 / 2600, 1e-12);
    EXPECT_EQ(ValueOf(path, projections).toInt(), 2);
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM Projection WHERE AnimalRecord IN (1, 4)")).toInt(), 2);
    ASSERT_FALSE(CallsOf(SteerStart).empty());
    EXPECT_NEAR(CallsOf(SteerStart)[0]->DataInArray(15, 0), 0.2, 1e-12);
    EXPECT_FALSE(state.CalculationPending);
    EXPECT_EQ(resultsSteps, 1);
    EXPECT_EQ(closed, 2);

    // "Delete previous projection calculation" clear and diet costs only where none is given.
    ChangeDatabase(path, QStringLiteral("INSERT INTO Projection (AnimalRecord) VALUES (4); "
                                        "UPDATE Diet SET DietCost = 0.3 WHERE DietRecord = 1; "
                                        "UPDATE Diet SET DietCost = NULL WHERE DietRecord = 2"));
    controller.SetCheck(QStringLiteral("Check15(2)"), 0);
    controller.SetCheck(QStringLiteral("Check2"), 0);
    Run();
    // The earlier records stay beside the new ones.
    EXPECT_EQ(ValueOf(path, projections).toInt(), 5);
    EXPECT_EQ(ValueOf(path, dietCost).toDouble(), 0.3);
    EXPECT_NEAR(ValueOf(path, QStringLiteral("SELECT DietCost FROM Diet WHERE DietRecord = 2")).toDouble(), 1225.0 / 4750,
                1e-12);
    EXPECT_FALSE(ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TEMP'")).toBool());
}

TEST_F(RunDriverTest, RetryAndIgnoreInTheCalculationErrorBox)
{
    GainProjection();
    model.failures = 1;
    ui.answers.enqueue(MsgResult::Retry);
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    // The failed call and its repetition for the steer, then the heifer.
    EXPECT_EQ(Days(SteerStart).size(), 2u);
    EXPECT_EQ(Days(HeiferStart).size(), 1u);

    model.calls.clear();
    model.failures = 1;
    ui.answers.enqueue(MsgResult::Ignore);
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    EXPECT_EQ(Days(SteerStart).size(), 1u);
    EXPECT_EQ(Days(HeiferStart).size(), 1u);
    EXPECT_EQ(resultsSteps, 2);
}

TEST_F(RunDriverTest, AnimalsWithoutAfsbwAreSkippedWithOneMessage)
{
    GainProjection();
    Run();
    EXPECT_EQ(ui.messages(), QStringList{NullAfsbwMessage});
    EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Information);
    EXPECT_EQ(model.calls.size(), 2u);
    // Pen 1 shows its three animals' progress, pen 2 its one; pen 3 has none.
    EXPECT_EQ(pens, (QStringList{"Pen: 1", "Pen: 2", "Pen: 3"}));
    EXPECT_EQ(progress, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0, 1.0}));
}

TEST_F(RunDriverTest, HeadCountOfThePen)
{
    GainProjection();
    Run();
    const auto steer = CallsOf(SteerStart);
    const auto heifer = CallsOf(HeiferStart);
    ASSERT_EQ(steer.size(), 1u);
    ASSERT_EQ(heifer.size(), 1u);
    // The steer's pen feeds at most 25 head; the heifer's diet gives no head count.
    EXPECT_EQ(run.State().run.DailyInputs.DailyAnimals(0), 1);
    ChangeDatabase(path, QStringLiteral("DELETE FROM Animal WHERE PenID = 2"));
    Run();
    EXPECT_EQ(run.State().run.DailyInputs.DailyAnimals(200), 25);
}

TEST_F(RunDriverTest, NoResultGroupingTicksAnimal)
{
    for (int i = 0; i < 4; ++i)
        state.Control(QStringLiteral("Check16"), i).value = 0;
    controller.SetCheck(QStringLiteral("Check18"), 1);
    state.Control(QStringLiteral("Text5")).text = QStringLiteral("0.9");
    state.Control(QStringLiteral("Text6")).text = QStringLiteral("0.9");
    Run();
    EXPECT_EQ(state.Control(QStringLiteral("Check16(0)")).value, 1);
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::MaturityRangeRefused);
}

TEST_F(RunDriverTest, MaturityRangeRefusedBeforeAnythingIsTouched)
{
    controller.SetCheck(QStringLiteral("Check18"), 1);
    const struct {
        const char *from, *to;
        bool accepted;
    } cases[] = {{"0.9", "0.9", false}, {"0", "1", true},    {"", "0.5", true},      {"0.5", "1.2", false},
                 {"-0.1", "0.5", false}, {"0.8", "0.7", false}, {"0.2x", "0.6 kg", true}, {"abc", "0.6", true}};
    for (const auto &c : cases) {
        ui.prompts.clear();
        model.calls.clear();
        closed = 0;
        state.Control(QStringLiteral("Text5")).text = QString::fromLatin1(c.from);
        state.Control(QStringLiteral("Text6")).text = QString::fromLatin1(c.to);
        const QByteArray before = FileBytes();
        Run();
        if (c.accepted) {
            EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished) << c.from << " " << c.to;
            continue;
        }
        EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::MaturityRangeRefused) << c.from << " " << c.to;
        ASSERT_EQ(ui.prompts.size(), 1);
        EXPECT_EQ(ui.prompts[0].text, QStringLiteral("Maturity degree range has to be from 0 up to 1. Request aborted."));
        EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Critical);
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(closed, 0);
    }
}

TEST_F(RunDriverTest, EnvironmentGate)
{
    GainProjection();
    // A stress adjustment with the weather data source: not built; the database is not touched.
    controller.SetCheck(QStringLiteral("Check9"), 1);
    controller.SetCheck(QStringLiteral("Check12"), 1);
    controller.SetCheck(QStringLiteral("Check13"), 0);
    const QByteArray before = FileBytes();
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::EnvironmentRefused);
    EXPECT_EQ(ui.messages(),
              QStringList{QStringLiteral("The Environment option you selected is under construction. Please select 'Use "
                                         "monthly average across year for environment information'")});
    EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Critical);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_TRUE(model.calls.empty());
    EXPECT_EQ(closed, 1);

    // The monthly table without its file.
    ui.prompts.clear();
    controller.SetCheck(QStringLiteral("Check13"), 1);
    state.InputCell(21).text = dir.filePath(QStringLiteral("Missing.Dat"));
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::EnvironmentRefused);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Environment information is not correct")});
    EXPECT_EQ(FileBytes(), before);

    // With its file, each day gets its month's values: 10 month + column.
    ui.prompts.clear();
    const QString file = dir.filePath(QStringLiteral("Monthly.Dat"));
    QFile(file).open(QIODevice::WriteOnly);
    state.InputCell(21).text = file;
    state.Fg2.Resize(13, 9);
    for (int m = 1; m <= 12; ++m)
        for (int c = 1; c <= 8; ++c)
            state.Fg2.Cell(m, c) = QString::number(10 * m + c);
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    const auto steer = CallsOf(SteerStart);
    ASSERT_EQ(steer.size(), 1u);
    EXPECT_EQ(steer[0]->DataInArray(3, 0), 11);      // 10 January, current temperature
    EXPECT_EQ(steer[0]->DataInArray(16, 22), 22);    // 1 February, previous temperature
    EXPECT_EQ(steer[0]->DataInArray(2, 200), 75);    // 28 July, wind
    EXPECT_TRUE(steer[0]->blnSettings(5));

    // No adjustment ticked: the run goes on without the environment, saying so when asked to.
    ui.prompts.clear();
    model.calls.clear();
    controller.SetCheck(QStringLiteral("Check9"), 0);
    controller.SetCheck(QStringLiteral("Check28"), 1);
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    EXPECT_EQ(ui.prompts.first().text, NotUsedMessage);
    EXPECT_EQ(ui.prompts.first().icon, MsgIcon::Information);
    EXPECT_EQ(CallsOf(SteerStart).at(0)->DataInArray(3, 0), 0);
}

TEST_F(RunDriverTest, LogShownAtTheNormalFinishOnly)
{
    GainProjection();
    Run();
    EXPECT_TRUE(logs.isEmpty());   // nothing to report

    // A whole-span animal without a first day starts today, and the log says so.
    ChangeDatabase(path, QStringLiteral("UPDATE Animal SET iDate = NULL WHERE AnimalRecord = 4"));
    model.message = ". Some warning";
    Run();
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0], QStringLiteral("Animal:  1\r\n. Some warning\r\n"
                                      "Animal:  4\r\nNo first day (iDate): the projection starts today, 2024-06-01, and "
                                      "its diets and environment follow that date.\r\n"
                                      "Animal:  4\r\n. Some warning\r\n"));

    // An aborted run shows nothing of its log.
    logs.clear();
    model.failures = 2;
    ui.answers.enqueue(MsgResult::Ignore);
    ui.answers.enqueue(MsgResult::Abort);
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Aborted);
    EXPECT_TRUE(logs.isEmpty());
}

TEST_F(RunDriverTest, TimeElapsedWhenAsked)
{
    controller.SetCheck(QStringLiteral("Check15(4)"), 1);
    Run();
    ASSERT_FALSE(ui.prompts.isEmpty());
    EXPECT_TRUE(ui.prompts.last().text.startsWith(QLatin1String("Time elapsed: "))) << ui.prompts.last().text.toStdString();
    EXPECT_EQ(ui.prompts.last().icon, MsgIcon::None);
    EXPECT_EQ(ElapsedTimeText(3249), QStringLiteral("3.2 s"));
    EXPECT_EQ(ElapsedTimeText(125000), QStringLiteral("2 min 5.0 s"));
    EXPECT_EQ(ElapsedTimeText(3751000), QStringLiteral("1 h 2 min 31.0 s"));
}

TEST_F(RunDriverTest, AnOpenGridDoesNotHoldTheRunUp)
{
    // A data-bound grid of the program on the file, read whole as the program's grids are.
    auto grid = db::Connection::Open(path);
    ASSERT_TRUE(grid);
    QSqlQueryModel model;
    model.setQuery(QStringLiteral("SELECT * FROM Diet"), grid->Database());
    db::FetchAll(model);
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    EXPECT_EQ(ui.messages(), QStringList{NullAfsbwMessage});
    EXPECT_NEAR(ValueOf(path, QStringLiteral("SELECT DietCost FROM Diet WHERE DietRecord = 1")).toDouble(), 0.2, 1e-12);
}

TEST_F(RunDriverTest, AFailureNoStepHandlesIsReportedAfterTheCleanUp)
{
    run.showPen = [](const QString &) { throw std::runtime_error("the progress window is gone"); };
    run.closeStatus = [this] {
        ++closed;
        EXPECT_TRUE(ui.prompts.isEmpty());   // closed before the report
    };
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Failed);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("The calculation stopped because of an unexpected error:\n"
                                                        "the progress window is gone")});
    EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Critical);
    EXPECT_EQ(closed, 1);
    // The run's transaction is rolled back: the diet cost is the one given.
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT DietCost FROM Diet WHERE DietRecord = 1")).toDouble(), 0.22);
    EXPECT_TRUE(state.CalculationPending);
}

TEST_F(RunDriverTest, DatabaseThatCannotBeOpened)
{
    state.InputCell(40).text = dir.filePath(QStringLiteral("Gone.MDB"));
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::PreparationFailed);
    // Its own error once; no later step runs.
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_TRUE(ui.prompts[0].text.startsWith(QLatin1String("Error number: 14\r"))) << ui.prompts[0].text.toStdString();
    EXPECT_GT(ui.prompts[0].text.size(), QStringLiteral("Error number: 14\r").size());
    EXPECT_EQ(ui.prompts[0].buttons, MsgButtons::OK);
    EXPECT_EQ(ui.prompts[0].icon, MsgIcon::None);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Gone.MDB"))));
    EXPECT_TRUE(model.calls.empty());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(state.CalculationPending);
}

TEST_F(RunDriverTest, AbortAndCancelLeaveTheDatabaseAsBeforeTheRun)
{
    GainProjection();
    model.message = ". Some warning";   // the log holds text
    const QStringList before = DumpAfterAfsbw();
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Abort");
        model.calls.clear();
        ui.prompts.clear();
        closed = 0;
        // The steer's record is written before the run ends at the heifer (pen 2).
        if (cancel) {
            model.failsOn = nullptr;
            run.cancelRequested = [this] { return !CallsOf(SteerStart).empty(); };
        } else {
            model.failsOn = [](const RecordingGrowthModel::Call &call) { return IsCallOf(call, HeiferStart); };
            ui.answers.enqueue(MsgResult::Abort);
        }
        Run();
        EXPECT_EQ(run.LastEnding(), cancel ? IndividualRun::Ending::Cancelled : IndividualRun::Ending::Aborted);
        EXPECT_EQ(CallsOf(SteerStart).size(), 1u);
        // Cancel acts at the boundary after the steer: the heifer is not started and nothing is asked;
        // one line says that the run was cancelled and nothing of it kept.
        EXPECT_EQ(CallsOf(HeiferStart).size(), cancel ? 0u : 1u);
        if (cancel) {
            ASSERT_EQ(ui.prompts.size(), 1);
            EXPECT_EQ(ui.prompts[0].text, CancelledRunMessage());
            EXPECT_FALSE(ui.prompts[0].text.contains(QLatin1Char('\n')));
            EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Information);
        }
        EXPECT_EQ(DumpDatabase(path), before);
        EXPECT_TRUE(state.CalculationPending);
        EXPECT_TRUE(logs.isEmpty());
        EXPECT_EQ(resultsSteps, 0);
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(RunDriverTest, AnAbortInTheResultsStepKeepsTheCommittedRun)
{
    GainProjection();
    model.message = ". Some warning";
    run.updateDataResult = [] { rt::Raise(runfields::ErrNoCurrentRecord, "No current record.", "UpdateDataResult"); };
    ui.answers.enqueue(MsgResult::OK);   // the cAFSBW message
    ui.answers.enqueue(MsgResult::Abort);
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Aborted);
    EXPECT_TRUE(ui.prompts.last().text.contains(QStringLiteral("   Code:  3021\r\n")));
    EXPECT_EQ(ProjectionsOf(SteerA1), 1);
    EXPECT_EQ(ProjectionsOf(HeiferB1), 1);
    EXPECT_EQ(logs.size(), 1);
    EXPECT_FALSE(state.CalculationPending);
    EXPECT_EQ(closed, 1);
}

TEST_F(RunDriverTest, CancelIsAskedAtEveryPenAndAnimal)
{
    GainProjection();
    int asked = 0;
    int passesEnded = 0;
    run.cancelRequested = [&] {
        ++asked;
        EXPECT_EQ(passesEnded, 0);
        return false;
    };
    run.passesEnded = [&] { ++passesEnded; };
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    // Three pens, four animals and once after the last pen.
    EXPECT_EQ(asked, 8);
    EXPECT_EQ(passesEnded, 1);
}

TEST_F(RunDriverTest, IgnoreSkipsTheAnimalAndTakesBackWhatItWrote)
{
    GainProjection();
    controller.SetCheck(QStringLiteral("Check8"), 0);   // a record per weighing
    // Every call of the steer after its first weighing fails.
    int steerCalls = 0;
    model.failsOn = [&](const RecordingGrowthModel::Call &call) { return IsCallOf(call, SteerStart) && ++steerCalls >= 2; };
    ui.answers.enqueue(MsgResult::Ignore);
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    EXPECT_EQ(steerCalls, 2);
    // The record of the steer's first weighing went with the rest of the steer; the heifer has hers.
    EXPECT_EQ(ProjectionsOf(SteerA1), 0);
    EXPECT_EQ(ProjectionsOf(HeiferB1), 2);
    EXPECT_EQ(logs, QStringList{QStringLiteral("Animal:  1\r\n. Skipped: Division by zero\r\n")});
    EXPECT_FALSE(state.CalculationPending);
    EXPECT_EQ(resultsSteps, 1);
}

TEST_F(RunDriverTest, IgnoreInTheRequirementPassEmptiesTheSkippedAnimalsWeighings)
{
    // Results of an earlier run in every weighing.
    ChangeDatabase(path, QStringLiteral("UPDATE Period SET pADG = 9.9, pDMI = 9.9"));
    model.failsOn = [](const RecordingGrowthModel::Call &call) { return IsCallOf(call, SteerStart); };
    ui.answers.enqueue(MsgResult::Ignore);
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM Period WHERE AnimalRecord = 1")).toInt(), 2);
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM Period WHERE AnimalRecord = 1 AND pADG IS NULL "
                                           "AND pDMI IS NULL")).toInt(), 2);
    EXPECT_EQ(CallsOf(HeiferStart).size(), 2u);
    EXPECT_TRUE(logs.join(QString()).contains(QStringLiteral("Animal:  1\r\n. Skipped: Division by zero\r\n")));
}

TEST_F(RunDriverTest, IgnoreOnAPenStepSkipsThePen)
{
    GainProjection();
    // A pen number beyond a whole number's range, after the others.
    ChangeDatabase(path, QStringLiteral("INSERT INTO Pen (PenRecord, PenID, PenName) VALUES (4, 3000000000, 'Odd')"));
    ui.answers.enqueue(MsgResult::OK);   // the cAFSBW message
    ui.answers.enqueue(MsgResult::Ignore);
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    ASSERT_EQ(ui.prompts.size(), 2);
    EXPECT_TRUE(ui.prompts[1].text.contains(QStringLiteral("   Code:  6\r\n"))) << ui.prompts[1].text.toStdString();
    EXPECT_EQ(pens, (QStringList{"Pen: 1", "Pen: 2", "Pen: 3"}));
    EXPECT_EQ(ProjectionsOf(SteerA1), 1);
    EXPECT_EQ(ProjectionsOf(HeiferB1), 1);
}

TEST_F(RunDriverTest, RetryGivesTheRecordsOfACleanRun)
{
    GainProjection();
    controller.SetCheck(QStringLiteral("Check8"), 0);
    model.message = ". Some warning";
    Run();
    ASSERT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    const QStringList clean = ProjectionRows();
    const QString cleanLog = run.State().log.text;
    ASSERT_EQ(clean.size(), 4);

    // The heifer's first call fails once.
    bool failed = false;
    model.failsOn = [&](const RecordingGrowthModel::Call &call) {
        if (failed || !IsCallOf(call, HeiferStart))
            return false;
        failed = true;
        return true;
    };
    ui.answers.enqueue(MsgResult::OK);   // the cAFSBW message
    ui.answers.enqueue(MsgResult::Retry);
    Run();
    EXPECT_TRUE(failed);
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Finished);
    EXPECT_EQ(ProjectionRows(), clean);
    EXPECT_EQ(run.State().log.text, cleanLog);
}

TEST_F(RunDriverTest, APreparationFailureShowsItsOwnErrorOnceAndChangesNothing)
{
    GainProjection();
    // The last step of the preparation fails, after the diet costs were worked out.
    ChangeDatabase(path, QStringLiteral("UPDATE StoredQuery SET SqlText = 'DELETE FROM NoSuchTable' "
                                        "WHERE Name = 'DeleteProjection'"));
    const QStringList before = DumpAfterAfsbw();
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::PreparationFailed);
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_TRUE(ui.prompts[0].text.startsWith(QLatin1String("Error number: 1\r"))) << ui.prompts[0].text.toStdString();
    EXPECT_TRUE(ui.prompts[0].text.contains(QLatin1String("NoSuchTable")));
    EXPECT_EQ(DumpDatabase(path), before);
    EXPECT_TRUE(model.calls.empty());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(state.CalculationPending);

    // A failure of another kind shows its own number and description the same way.
    ui.prompts.clear();
    run.computeAfsbw = [](db::Connection &) { rt::Raise(rt::ErrInvalidCall, "Command21_Click"); };
    Run();
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::PreparationFailed);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Error number: 5\rInvalid procedure call or argument")});
    EXPECT_EQ(DumpDatabase(path), before);
}

TEST(CalculationErrorBox, CodeStandsBehindItsSignPosition)
{
    const struct {
        int code;
        const char *line;
    } cases[] = {{3021, "   Code:  3021"}, {0, "   Code:  0"}, {-5, "   Code: -5"}};
    for (const auto &c : cases)
        EXPECT_EQ(CalculationErrorText(rt::RuntimeError(c.code, "No current record.", "DAO.Recordset")),
                  QStringLiteral("There was an error in the calculation\r\n") + QLatin1String(c.line) +
                      QStringLiteral("\r\n   Description: No current record.\r\n   Source: DAO.Recordset"));
}

} // namespace

namespace {

// A wait for another connection's lock that gives up at once.
struct GiveUpAtOnce : db::LockWait {
    bool Wait(int) override { return false; }
    void Ended() override {}
};

} // namespace

TEST_F(RunDriverTest, ABusyDatabaseAtTheFinalCommitIsNamedInTheErrorBox)
{
    GainProjection();
    GiveUpAtOnce giveUp;
    db::LockWait *previous = db::SetLockWait(&giveUp);
    // Another program starts reading once the heifer is being run, and holds its read lock past the run's
    // commit.
    std::unique_ptr<db::Connection> reader;
    run.cancelRequested = [&] {
        if (!reader && !CallsOf(HeiferStart).empty()) {
            reader = db::Connection::Open(path);
            EXPECT_TRUE(reader && reader->BeginRead());
        }
        return false;
    };
    ui.answers.enqueue(MsgResult::Abort);
    Run();
    db::SetLockWait(previous);
    ASSERT_TRUE(reader);
    EXPECT_EQ(run.LastEnding(), IndividualRun::Ending::Aborted);
    // The fixture's null-AFSBW notice, then the calculation error box of the commit.
    ASSERT_EQ(ui.prompts.size(), 2);
    EXPECT_TRUE(ui.prompts[1].text.startsWith(QStringLiteral("There was an error in the calculation")));
    EXPECT_TRUE(ui.prompts[1].text.contains(QStringLiteral("   Description: ") + AfsbwOnlySavedBusyMessage()))
        << ui.prompts[1].text.toStdString();
    reader->EndRead();
}
