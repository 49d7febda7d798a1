// The scenario window's load, closing question and handlers, on its state alone.

#include "ScriptedUi.h"
#include "TestApplication.h"

#include "RuntimeError.h"

#include "individual_db/DatabaseFiles.h"
#include "ScenarioWindow.h"

#include "common/TARVModule.h"
#include "scenario/GrowController.h"
#include "common/ShellState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using tarv::GrowController;
using tarv::GrowState;
using tarv::MsgResult;
using tarv::test::ScriptedUi;

namespace {

// Drives GrowController without a real window: a test calls a handler and then reads the GrowState
// that it changed. Window ties the two together, with the state declared first because the
// controller is constructed on it and works on that same object. ScriptedUi supplies the answers
// to questions and records the prompts, so an answer has to be queued before the call that asks.
// Form_Load runs before the other handlers, and the Shell() values it reads are shared by the
// whole process. The fileUsed callback captures this, so a Window must not be copied or moved.
struct Window {
    GrowState state = tarv::DesignState();
    GrowController controller{state};
    QStringList used;
    Window()
    {
        controller.fileUsed = [this](const QString &p) { used << p; };
    }
};

// The path runs from behind the marker /F' to the next quote, or to the end of the text when no
// quote follows. The marker is case-sensitive and the first of two wins. Without a marker, or with
// nothing between the quotes, the result is empty.
TEST(GrowController, RationFileFromTheCommandLine)
{
    const struct { const char *text; const char *path; } cases[] = {
        {"", ""},
        {"/home/u/Steers.TRH", ""},
        {"/home/u/Steers.TRH /F'/home/u/Rations list.Lst'", "/home/u/Rations list.Lst"},
        {"/F''", ""},
        {"x /F'/home/u/open.Lst", "/home/u/open.Lst"},
        {"/f'/lower.Lst'", ""},
        {"/F'a.Lst' /F'b.Lst'", "a.Lst"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GrowController::GetKVESTFileNameFromCommand(QString::fromUtf8(c.text)), QString::fromUtf8(c.path)) << c.text;
}

TEST(GrowController, LoadMakesANewScenario)
{
    ScriptedUi ui;
    // Shell() outlives a single test, so a file name left there by another one would make
    // Form_Load read that file instead of starting a new scenario.
    tarv::Shell().PendingFileName.clear();
    tarv::Shell().CommandLine.clear();
    Window w;
    // False and tab 3 differ from what the load must set, so the checks below fail if Form_Load
    // merely keeps what it finds.
    w.state.IsMetric = false;
    w.state.SSTab1 = 3;
    w.controller.Form_Load();
    EXPECT_TRUE(w.state.IsMetric && w.state.IsBeef && !w.state.IsDairy && !w.state.HasImplants);
    EXPECT_EQ(w.state.SSTab1, 0);
    // The arrays are indexed by period number from 1: five periods need six elements, and element
    // 0 stays at 0.
    ASSERT_EQ(w.state.PeriodBCS.size(), 6u);
    EXPECT_EQ(w.state.PeriodBCS[5], 5);
    EXPECT_DOUBLE_EQ(w.state.PeriodActivity[1], 1.1);
    EXPECT_EQ(w.state.PeriodRDMI[3], 100);
    EXPECT_EQ(w.state.PeriodBCS[0], 0);
    // The feeds are sized for the limit of 15 periods from the start, 15 + 1 = 16, and not for the
    // five periods in use.
    EXPECT_EQ(w.state.PeriodFeeds.size(), 16u);
    EXPECT_EQ(w.state.PeriodFeeds[15][3].size(), 3u);
    // One heading row and five period rows.
    EXPECT_EQ(w.state.FG1.rows, 6);
    EXPECT_TRUE(w.state.FG1.Cell(1, 6).isEmpty());   // the defaults stay in the arrays
    EXPECT_EQ(w.state.Fg3.Cell(14, 0), QStringLiteral("Price interval for profit analysis ($/kg)"));
    EXPECT_EQ(w.state.Fg3.colWidth[0], 5000);
    EXPECT_EQ(w.state.KVESTList, QStringList{QStringLiteral("Not available")});
    EXPECT_EQ(w.state.Caption, QStringLiteral("Growing/Finishing Cattle"));
    EXPECT_TRUE(w.used.isEmpty());
    EXPECT_TRUE(ui.prompts.isEmpty());
}

TEST(GrowController, PendingFileIsTakenAndCaptioned)
{
    ScriptedUi ui;
    // The path of 50 characters is relative to the test's own folder, whatever the temporary folder's length;
    // the longer one is longer than 50 characters with any folder.
    tarv::test::CurrentFolder here;
    ASSERT_TRUE(here.entered());
    const QString base = here.path() + QLatin1Char('/');
    const QString fifty = QString(46, QLatin1Char('a')) + QStringLiteral(".TRH");
    ASSERT_EQ(fifty.size(), 50);
    const QString longer = base + QString(60, QLatin1Char('b')) + QStringLiteral(".TRH");
    // QFile::copy returns false when the target exists, and it resolves the relative name against
    // the current folder, which is why entering that folder is asserted first.
    for (const QString &path : {fifty, longer})
        ASSERT_TRUE(QFile::copy(tarv::test::ScenarioData(QStringLiteral("new-window.TRH")), path));
    {
        tarv::Shell().PendingFileName = fifty;
        Window w;
        w.controller.Form_Load();
        EXPECT_EQ(w.state.Caption, QStringLiteral("TARV - Growing/Finishing Cattle (") + fifty + QLatin1Char(')'));
        EXPECT_EQ(w.state.ScenarioFileName, fifty);
        EXPECT_EQ(w.used, QStringList{fifty});
        // Form_Load takes the name out of the shared state. If it stayed there, the next window
        // would load the same file again.
        EXPECT_TRUE(tarv::Shell().PendingFileName.isEmpty());
    }
    {
        // A long path is shortened in the caption only: the window keeps the path as it was given.
        tarv::Shell().PendingFileName = longer;
        Window w;
        w.controller.Form_Load();
        const QString shown = longer;   // in its own case
        // 3 characters, three dots and the last 44 make 50, the length of the path that is shown
        // whole above. The shortened form also goes without the "TARV - " in front.
        EXPECT_EQ(w.state.Caption, QStringLiteral("Growing/Finishing Cattle (") + shown.left(3) + QStringLiteral("...") +
                                       shown.right(44) + QLatin1Char(')'));
        EXPECT_EQ(w.state.ScenarioFileName, longer);
        EXPECT_EQ(w.used, QStringList{longer});
    }
    {
        // A pending file that cannot be read leaves the window without a file name.
        tarv::Shell().PendingFileName = base + QStringLiteral("missing.TRH");
        Window w;
        w.controller.Form_Load();
        EXPECT_TRUE(w.state.ScenarioFileName.isEmpty());
        EXPECT_TRUE(w.used.isEmpty());
        // A failed load uses the pending name up as well, so the message does not come back with
        // the next window.
        EXPECT_TRUE(tarv::Shell().PendingFileName.isEmpty());
        EXPECT_TRUE(ui.messages().last().startsWith(QStringLiteral("The file '") + base + QStringLiteral("missing.TRH' is not a TARV file")));
    }
    // The prompts of all three windows end up in the same ui, so a count of 1 also shows that the
    // two readable files were loaded without a message.
    EXPECT_EQ(ui.messages().size(), 1);
}

TEST(GrowController, PeriodCountLaysTheGridOutUpToFifteen)
{
    ScriptedUi ui;
    Window w;
    w.controller.Form_Load();
    // A typed cell that must survive the new layout, since period 2 still exists when the count
    // falls to 3.
    w.controller.SetGridCell(w.state.FG1, 2, 1, QStringLiteral("30"));
    w.controller.SetInputText(5, QStringLiteral("3"));
    EXPECT_EQ(w.state.FG1.rows, 4);
    EXPECT_EQ(w.state.FG1.Cell(2, 1), QStringLiteral("30"));
    EXPECT_EQ(w.state.FG1.Cell(3, 0), QStringLiteral(" 3"));
    // 16 is over the limit: the grid keeps the 4 rows of the last accepted count and one message
    // is shown.
    w.controller.SetInputText(5, QStringLiteral("16"));
    EXPECT_EQ(w.state.FG1.rows, 4);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0],
              QStringLiteral("Feed collection cannot be resized for more than 15 periods. Operation cancelled."));
    // An empty count box is laid out as one period, which gives 2 rows with the heading.
    w.controller.SetInputText(5, QString());
    EXPECT_EQ(w.state.FG1.rows, 2);
    w.controller.SetInputText(5, QStringLiteral("15"));
    EXPECT_EQ(w.state.FG1.rows, 16);
}

TEST(GrowController, HandlersKeepDependentControlsInStep)
{
    ScriptedUi ui;
    Window w;
    w.controller.Form_Load();
    auto &s = w.state;
    // Box 60 mirrors box 36: text set in one appears in the other.
    w.controller.SetInputText(36, QStringLiteral("2.80"));
    EXPECT_EQ(s.InputCell(60).text, QStringLiteral("2.80"));

    w.controller.SelectOption(QStringLiteral("Option2"), 1);
    EXPECT_TRUE(s.Control(QStringLiteral("Text1")).enabled && s.Control(QStringLiteral("Label3")).enabled);
    // Check19 is ticked first so that the next choice has something to clear. Option2(0) must
    // untick it as well as disable it, or a greyed box would keep a value that no longer applies.
    w.controller.SetCheck(QStringLiteral("Check19"), 1);
    w.controller.SelectOption(QStringLiteral("Option2"), 0);
    EXPECT_FALSE(s.Control(QStringLiteral("Text2")).enabled);
    EXPECT_EQ(s.Control(QStringLiteral("Check19")).value, 0);
    EXPECT_FALSE(s.Control(QStringLiteral("Check19")).enabled);
    EXPECT_TRUE(s.CalculationPending);

    w.controller.SelectOption(QStringLiteral("Option1"), 0);
    EXPECT_TRUE(s.Control(QStringLiteral("Frame32")).enabled);
    EXPECT_FALSE(s.Control(QStringLiteral("Frame5")).enabled);
    // Of the boxes 6, 7 and 8 just the one belonging to the choice may be enabled; choice 3
    // belongs to box 7.
    w.controller.SelectOption(QStringLiteral("Option11"), 3);
    EXPECT_TRUE(s.InputCell(7).enabled);
    EXPECT_FALSE(s.InputCell(6).enabled || s.InputCell(8).enabled);
    w.controller.SelectOption(QStringLiteral("Option8"), 2);
    EXPECT_TRUE(s.InputCell(59).enabled);
    EXPECT_FALSE(s.InputCell(50).enabled);

    // The two environment sources exclude each other.
    w.controller.SetCheck(QStringLiteral("Check12"), 1);
    EXPECT_EQ(s.Control(QStringLiteral("Check13")).value, 0);
    EXPECT_FALSE(s.InputCell(21).enabled);
    EXPECT_TRUE(s.InputCell(13).enabled);
    // Check25 depends on Check9, so clearing Check9 has to clear Check25 too.
    w.controller.SetCheck(QStringLiteral("Check9"), 1);
    w.controller.SetCheck(QStringLiteral("Check25"), 1);
    w.controller.SetCheck(QStringLiteral("Check9"), 0);
    EXPECT_EQ(s.Control(QStringLiteral("Check25")).value, 0);

    // Settings editing only after the warning is answered Yes.
    ui.answers.enqueue(MsgResult::No);
    w.controller.SetCheck(QStringLiteral("Check26"), 1);
    EXPECT_EQ(s.Control(QStringLiteral("Check26")).value, 0);
    EXPECT_FALSE(s.Fg3.enabled);
    ui.answers.enqueue(MsgResult::Yes);
    w.controller.SetCheck(QStringLiteral("Check26"), 1);
    EXPECT_TRUE(s.Fg3.enabled);
}

TEST(GrowController, ClosingAsksAndCompactsAnExistingDatabase)
{
    tarv::test::EnsureCoreApplication();
    ScriptedUi ui;
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Pens.MDB"));
    ASSERT_TRUE(tarv::CreateDatabaseFromTemplate(database));
    // The callbacks below capture these recorders by reference, so they are declared before the
    // window and outlive it.
    QList<std::pair<QString, double>> shown;
    int closed = 0;
    Window w;
    w.controller.showStatus = [&](const QString &text, double progress) { shown.append({text, progress}); };
    w.controller.closeStatus = [&] { ++closed; };
    w.controller.Form_Load();
    // QueryUnload takes the path of the database to compact from this box.
    w.state.InputCell(40).text = database;

    // No makes QueryUnload return false, which keeps the window open, and compacting must not have
    // started by then.
    ui.answers.enqueue(MsgResult::No);
    EXPECT_FALSE(w.controller.QueryUnload(GrowController::UnloadMode::ControlMenu));
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Do you want to quit this simulation?"));
    EXPECT_EQ(ui.prompts.last().title, QStringLiteral("Exit?"));
    EXPECT_TRUE(shown.isEmpty());

    ui.answers.enqueue(MsgResult::Yes);
    EXPECT_TRUE(w.controller.QueryUnload(GrowController::UnloadMode::MainWindow));
    // The list is compared in full, so a missing, extra or reordered progress step fails, and
    // closeStatus must follow exactly once.
    const QList<std::pair<QString, double>> stages = {{QStringLiteral("Compacting database ..."), 0.0},
                                                      {QStringLiteral("Compacting database ..."), 0.3},
                                                      {QStringLiteral("Compacting database ..."), 0.6},
                                                      {QStringLiteral("Compacting database ..."), 1.0}};
    EXPECT_EQ(shown, stages);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(w.state.Control(QStringLiteral("DataResult")).visible);
    EXPECT_TRUE(tarv::IsWorkingDatabase(database));
    // A single file in the folder shows that compacting leaves no temporary or backup copy beside
    // the database.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Pens.MDB")});

    // With Check15(1) cleared the window closes without compacting, so the count of closeStatus
    // calls stays at 1.
    w.state.Control(QStringLiteral("Check15(1)")).value = 0;
    ui.answers.enqueue(MsgResult::Yes);
    EXPECT_TRUE(w.controller.QueryUnload(GrowController::UnloadMode::ControlMenu));
    EXPECT_EQ(closed, 1);

    // A file that cannot be compacted does not keep the window open and stays as it was.
    w.state.Control(QStringLiteral("Check15(1)")).value = 1;
    QFile text(database);
    // WriteOnly truncates the file, so nothing of the database remains in front of the text. It is
    // closed again before QueryUnload so that the text is written out and the file is free.
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a database");
    text.close();
    ui.answers.enqueue(MsgResult::Yes);
    EXPECT_TRUE(w.controller.QueryUnload(GrowController::UnloadMode::MainWindow));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("not a database"));
    // The failed attempt must clean up after itself as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Pens.MDB")});
}

} // namespace
