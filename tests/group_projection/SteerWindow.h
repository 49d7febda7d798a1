#pragma once
// A scenario window with the steer entered, for the tests of its pages.

#include "SteerScenario.h"

#include "scenario/frmGrow.h"

#include <QAbstractButton>
#include <QTest>

namespace tarv::test {

// Loads `w` as a new scenario and enters the steer on two periods of the given days (not yet shown).
inline void LoadSteer(frmGrow &w, int days1, int days2, TwoPeriodSteer steer = {})
{
    LoadNewScenario(w);
    steer.days = {days1, days2};
    EnterSteer(w.state, w.controller, steer);
}

// Clicks the window's button of that name, which must be there and enabled.
inline void Click(frmGrow &w, const char *name)
{
    auto *button = qobject_cast<QAbstractButton *>(w.Widget(QString::fromLatin1(name)));
    QVERIFY(button && button->isEnabled());
    button->click();
}

} // namespace tarv::test
