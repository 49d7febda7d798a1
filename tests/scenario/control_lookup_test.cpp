// Looking up a control the scenario window does not have is a programming error: the tests stop on it,
// and a release build goes on with a throw-away control that never joins the window's controls.

#include "scenario/GrowState.h"

#include <QtGlobal>

#include <gtest/gtest.h>

using namespace tarv;

TEST(ControlLookupDeathTest, AnUnknownNameStopsTheTests)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qputenv("TARV_STRICT_CONTROLS", "1");
    GrowState s = DesignState();
    EXPECT_DEATH(s.Control(QStringLiteral("InputCel(5)")), "scenario window has no control \"InputCel\\(5\\)\"");
    EXPECT_DEATH(s.InputCell(99), "no control \"InputCell\\(99\\)\"");
    const GrowState &view = s;
    EXPECT_DEATH(view.Control(QStringLiteral("Check5"), 9), "no control \"Check5\\(9\\)\"");
}

#ifdef NDEBUG
TEST(ControlLookup, ReleaseBuildGoesOnWithAThrowAwayControl)
{
    const QByteArray strict = qgetenv("TARV_STRICT_CONTROLS");
    qunsetenv("TARV_STRICT_CONTROLS");
    GrowState s = DesignState();
    const size_t count = s.controls.size();
    ControlState &unknown = s.Control(QStringLiteral("Check99"));
    EXPECT_EQ(unknown.value, 0);
    unknown.value = 1;
    unknown.text = QStringLiteral("written");
    // A second lookup starts fresh, and the window's controls are as they were.
    EXPECT_EQ(s.Control(QStringLiteral("Check99")).value, 0);
    EXPECT_TRUE(s.Control(QStringLiteral("Check99")).text.isEmpty());
    EXPECT_EQ(s.controls.size(), count);
    EXPECT_FALSE(s.HasControl(QStringLiteral("Check99")));
    qputenv("TARV_STRICT_CONTROLS", strict);
}
#endif
