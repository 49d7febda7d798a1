// The import/export window's options: defaults, the rules between its boxes, the template preset and
// the closing.

#include "ScriptedUi.h"
#include "TestApplication.h"
#include "exchange/ImpExpWindow.h"
#include "support_Exchange.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::exchange;
using tarv::test::ScriptedUi;

namespace {

// Tests ImpExpController on a plain ImpExpState, with no widgets: a test calls the controller as
// the window would and then reads ticks, enabled flags and format from the state. Window ties the
// two together and supplies the progress object that commands need. Commands that ask for a file
// get their answer from a ScriptedUi, whose queue has to be filled before the command is called.
struct Window {
    ImpExpState state;
    // Holds a reference to the state, so state must be declared, and thus constructed, first.
    ImpExpController controller{state};
    test::RecordingProgress progress;
    // The controller points into this very object, so a copied Window would still use the progress
    // and state of the one it was copied from.
    Window() { controller.progress = &progress; }
    // A database for the commands to open.
    void UseDatabase(const QTemporaryDir &dir)
    {
        // The directory belongs to the caller and has to outlive the commands, as it deletes its
        // files when destroyed.
        state.databasePath = dir.filePath(QStringLiteral("Pens.MDB"));
        test::NewExchangeDatabase(state.databasePath);
    }
};

std::vector<int> Values(const ImpExpState &s)
{
    // Check numbers count from 1, so box n stands at index n - 1 of the result.
    std::vector<int> v;
    for (int n = 1; n <= 8; ++n)
        v.push_back(s.Check(n).value);
    return v;
}

} // namespace

TEST(ImpExpWindow, StartsWithTheDefaults)
{
    ImpExpState s;
    EXPECT_EQ(s.format, FormatWorkbook);
    // Boxes 6 and 7 are the ticked ones, which come out below as autoFormat and greyOutputs.
    EXPECT_EQ(Values(s), (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 0}));
    for (int n = 1; n <= 7; ++n)
        EXPECT_TRUE(s.Check(n).enabled) << "Check" << n;
    EXPECT_FALSE(s.Check(ProjectionResults).enabled);
    const ExchangeOptions o = OptionsOf(s);
    EXPECT_TRUE(o.workbook && o.autoFormat && o.greyOutputs);
    EXPECT_FALSE(o.headersOnly || o.resultsOnly || o.noResults || o.hideOutputs || o.showFile || o.projectionResults);
}

TEST(ImpExpWindow, ResultsOnlyAndNoResultsClearEachOther)
{
    struct Case {
        // The digits are box numbers: 3 is ResultsOnly and 4 is NoResults. The row's box is set to
        // value, and both boxes are compared afterwards.
        int before3, before4, box, value, after3, after4;
    };
    const Case cases[] = {
        {0, 1, ResultsOnly, 1, 1, 0},   // ticking one clears the other
        {1, 0, NoResults, 1, 0, 1},
        {1, 0, ResultsOnly, 0, 0, 0},   // unticking changes nothing else
        {0, 1, NoResults, 0, 0, 0},
        {0, 0, ResultsOnly, 1, 1, 0},
    };
    for (const Case &c : cases) {
        Window w;
        // Written straight into the state, so that the starting ticks do not pass through the rule
        // under test.
        w.state.Check(ResultsOnly).value = c.before3;
        w.state.Check(NoResults).value = c.before4;
        w.controller.SetCheck(c.box, c.value);
        EXPECT_EQ(w.state.Check(ResultsOnly).value, c.after3) << "box " << c.box << " to " << c.value;
        EXPECT_EQ(w.state.Check(NoResults).value, c.after4) << "box " << c.box << " to " << c.value;
    }
}

TEST(ImpExpWindow, TheTextFormatGreysTheWorkbookBoxesAndKeepsTheirTicks)
{
    Window w;
    w.controller.SetCheck(HideOutputColumns, 1);
    w.controller.SetCheck(HeadersOnly, 1);
    // Taken before the format changes and compared after each switch: greying may alter enabled,
    // but no value.
    const auto ticks = Values(w.state);
    w.controller.SelectFormat(FormatText);
    for (int box : {HideOutputColumns, GreyOutputColumns, AutoFormatAndFreeze})
        EXPECT_FALSE(w.state.Check(box).enabled) << box;
    // "Export only the database fields?" applies to the text file too.
    for (int box : {HeadersOnly, ShowFileAfterExport, ResultsOnly, NoResults})
        EXPECT_TRUE(w.state.Check(box).enabled) << box;
    EXPECT_EQ(Values(w.state), ticks);
    EXPECT_TRUE(OptionsOf(w.state).headersOnly);

    w.controller.SelectFormat(FormatWorkbook);
    for (int box : {HideOutputColumns, GreyOutputColumns, AutoFormatAndFreeze})
        EXPECT_TRUE(w.state.Check(box).enabled) << box;
    EXPECT_EQ(Values(w.state), ticks);
}

TEST(ImpExpWindow, TemplatePresetsAnInputWorkbookAndRunsTheExport)
{
    ScriptedUi ui;
    QTemporaryDir dir;
    Window w;
    w.UseDatabase(dir);
    w.controller.SelectFormat(FormatText);
    w.controller.SetCheck(ResultsOnly, 1);
    w.controller.SetCheck(GreyOutputColumns, 0);
    w.controller.SetCheck(ShowFileAfterExport, 1);
    // Box 8 starts disabled, so it is ticked in the state directly. It must come through the
    // preset unchanged.
    w.state.Check(ProjectionResults).value = 1;
    ui.files.enqueue(QString());   // the export's file dialog is cancelled
    w.controller.Template_Click();

    EXPECT_EQ(w.state.format, FormatWorkbook);
    EXPECT_TRUE(w.state.Check(AutoFormatAndFreeze).enabled);
    // Check1 and Check8 as they were; the preset stays.
    EXPECT_EQ(Values(w.state), (std::vector<int>{1, 1, 0, 1, 1, 1, 1, 1}));
    // A cancelled file dialog ends the command without a message, so the save dialog is the single
    // prompt.
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(ui.prompts[0].kind, QStringLiteral("save"));
    EXPECT_EQ(ui.prompts[0].title, QStringLiteral("Export Individual Management Database to Excel File"));
    EXPECT_FALSE(w.state.busy);
}

TEST(ImpExpWindow, ReturnClosesAndTheClosingRestoresTheMainWindow)
{
    Window w;
    QStringList events;
    // Stands in for the window's own closing, which runs Form_Unload. The order of events shows
    // that the button merely asks for the closing and that Form_Unload restores the main window,
    // so every way of closing restores it.
    w.controller.unload = [&] {
        events << QStringLiteral("unload");
        w.controller.Form_Unload();
    };
    w.controller.restoreMainWindow = [&] { events << QStringLiteral("main window normal"); };
    w.controller.Command3_Click();
    EXPECT_EQ(events, (QStringList{QStringLiteral("unload"), QStringLiteral("main window normal")}));
}

TEST(ImpExpWindow, CentresWithTheHalfTwipDropped)
{
    // 5430 x 4200 on screens of even and odd differences.
    EXPECT_EQ(ImpExpController::CentredPlace(19200, 14400, 5430, 4200), QPoint(6885, 5100));
    // 19201 - 5430 = 13771, and half of that is 6885.5, which becomes 6885; 14401 - 4200 = 10201
    // gives 5100.5 and so 5100, the same place as on the even screen.
    EXPECT_EQ(ImpExpController::CentredPlace(19201, 14401, 5430, 4200), QPoint(6885, 5100));
    // A window larger than the screen gets a negative place, -430 / 2 and -200 / 2, and is not
    // clamped to 0.
    EXPECT_EQ(ImpExpController::CentredPlace(5000, 4000, 5430, 4200), QPoint(-215, -100));
}

TEST(ImpExpWindow, ButtonsAreDisabledWhileACommandRuns)
{
    ScriptedUi ui;
    QTemporaryDir dir;
    Window w;
    w.UseDatabase(dir);
    // The button states while the command runs.
    std::vector<bool> busy;
    // Records busy at each notification, so a missing, extra or misplaced notification changes the
    // list.
    w.controller.stateChanged = [&] { busy.push_back(w.state.busy); };
    ui.files.enqueue(QString());
    w.controller.Export_Click();
    // Busy is cleared and announced even though the export was cancelled; otherwise the buttons
    // would stay disabled.
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}
