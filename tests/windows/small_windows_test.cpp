// The calendar and simulation-selection windows' logic: centring, topmost, the option buttons, Ok and
// Cancel.

#include "windows/SmallWindows.h"

#include <gtest/gtest.h>

using namespace tarv;

// Half of what the window leaves free, in whole twips: (15361 - 4830) / 2 = 5265.5 gives 5265, and
// (11521 - 2340) / 2 = 4590.5 gives 4590.
TEST(SmallWindows, CentringDropsTheHalfTwipAndWorksOnAScreenSmallerThanTheWindow)
{
    struct Case {
        int screenWidth, screenHeight, width, height, left, top;
    };
    // A window larger than the screen gets a negative place, not one held at 0: (3000 - 3630) / 2
    // = -315. Both negative differences are even, so these rows do not settle which way a negative
    // half rounds.
    const Case cases[] = {
        {19200, 14400, 3630, 2610, 7785, 5895},   // 1280 x 960 pixels
        {15361, 11521, 4830, 2340, 5265, 4590},   // odd differences: the half twip is dropped
        {3000, 2000, 3630, 2610, -315, -305},     // smaller than the window
        {3631, 2611, 3630, 2610, 0, 0},
    };
    for (const Case &c : cases) {
        const WindowPlace p = CentredPlace(c.screenWidth, c.screenHeight, c.width, c.height);
        EXPECT_EQ(p.left, c.left) << c.screenWidth;
        EXPECT_EQ(p.top, c.top) << c.screenHeight;
    }
}

TEST(SmallWindows, TheCalendarLoadsCentredAndTopmostAndHides)
{
    // The controller works on the state handed to it, so the test reads the results from there.
    CalendarState s;
    CalendarController c(s);
    c.Load(19200, 14400);
    EXPECT_TRUE(s.topmost);
    EXPECT_EQ(s.place.left, (19200 - 3630) / 2);
    EXPECT_EQ(s.place.top, (14400 - 2610) / 2);
    c.ShowCalendar();
    EXPECT_TRUE(s.visible);
    c.HideCalendar();
    EXPECT_FALSE(s.visible);
}

TEST(SmallWindows, TheSimulationChoiceTakesOnlyTheEnabledTypesAndOkAndCancelClose)
{
    // Each way of closing gets a fresh state, since the first pass leaves its window closed and
    // another type chosen.
    for (bool ok : {true, false}) {
        SimulationState s;
        SimulationController c(s);
        c.Load(19200, 14400);
        EXPECT_TRUE(s.open);
        EXPECT_EQ(s.place.left, (19200 - 4830) / 2);
        EXPECT_EQ(s.chosen, GrowingFinishing);
        c.OptionClicked(LactatingDairyCow);
        c.OptionClicked(BeefCowCalf);
        EXPECT_EQ(s.chosen, GrowingFinishing);   // disabled: no change
        c.OptionClicked(ReplacementHeifer);
        EXPECT_EQ(s.chosen, ReplacementHeifer);
        // A number that is not accepted keeps the last choice; it does not go back to the one set
        // by Load.
        c.OptionClicked(7);
        EXPECT_EQ(s.chosen, ReplacementHeifer);
        ok ? c.OkClicked() : c.CancelClicked();
        EXPECT_FALSE(s.open);
    }
}
