// The calendar and simulation-selection windows on the screen: caption, border, size, centring, the
// option buttons, and Ok, Cancel and Escape closing the selection.

#include "EventWait.h"
#include "windows/WindowSupport.h"
#include "windows/frmCalendar.h"
#include "windows/frmSimulation.h"

#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

using namespace tarv;

namespace {

// The frame's top left that centres an outer size in twips on the primary screen.
QPoint CentreOf(int widthTwips, int heightTwips)
{
    // The margin is worked out in twips and turned into pixels last, since the expected position
    // must match to the pixel and rounding earlier could shift it. At 15 twips a pixel, a
    // 1920-pixel screen and a width of 3630 give (28800 - 3630) / 2 = 12585 twips, or 839 pixels.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The primary screen need not start at (0, 0) on a multi-screen desktop, so its own corner is
    // added.
    return screen.topLeft() + QPoint(TwipsToPixels((PixelsToTwips(screen.width()) - widthTwips) / 2),
                                     TwipsToPixels((PixelsToTwips(screen.height()) - heightTwips) / 2));
}

} // namespace

// Each slot builds its own window on the stack, so no state passes between slots and they can run
// in any order.
class SmallWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void calendar()
    {
        frmCalendar w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Calendar"));
        const Qt::WindowFlags f = w.windowFlags();
        // Window types are multi-bit values that share bits, so the type is masked out and
        // compared whole.
        QCOMPARE(f & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(f.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(f.testFlag(Qt::CustomizeWindowHint) && !f.testFlag(Qt::WindowSystemMenuHint) &&
                !f.testFlag(Qt::WindowCloseButtonHint) && !f.testFlag(Qt::WindowMinMaxButtonsHint));
        QCOMPARE(w.minimumSize(), w.maximumSize());   // fixed
        // QWidget::size() leaves out the frame, so the outer size in twips is first reduced to the
        // inner one; pos() includes the frame, so the centring check below uses the outer size
        // directly.
        QCOMPARE(w.size(), InnerSizeOfOuterTwips(3630, 2610));
        QCOMPARE(w.Calendar1->geometry(), w.rect());
        QCOMPARE(w.pos(), CentreOf(3630, 2610));
        QVERIFY(!w.isVisible());
        w.ShowCalendar();
        QVERIFY(w.isVisible());
        w.HideCalendar();
        QVERIFY(!w.isVisible());
    }

    void simulationLayout()
    {
        frmSimulation w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Simulation selection"));
        QCOMPARE(w.windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QCOMPARE(w.size(), InnerSizeOfOuterTwips(4830, 2340));
        QCOMPARE(w.pos(), CentreOf(4830, 2340));
        QCOMPARE(w.Frame1->title(), QStringLiteral("Select the type of the simulation ... "));
        const QStringList texts = {"Growing/Finishing cattle", "Replacement heifer", "Lactating dairy cow", "Beef Cow-Calf"};
        const bool enabled[] = {true, true, false, false};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(w.Option1[size_t(i)]->text(), texts[i]);
            QCOMPARE(w.Option1[size_t(i)]->isEnabled(), enabled[i]);
            QCOMPARE(w.Option1[size_t(i)]->isChecked(), i == 0);
        }
        QCOMPARE(w.cmdOk->text(), QStringLiteral("&Ok"));
        QVERIFY(w.cmdOk->isDefault());
        QCOMPARE(w.cmdCancel->text(), QStringLiteral("&Cancel"));
        w.show();
        QTest::mouseClick(w.Option1[1], Qt::LeftButton);
        QVERIFY(w.Option1[1]->isChecked() && !w.Option1[0]->isChecked());
        // A disabled button ignores the click, so the choice must stay on option 1.
        QTest::mouseClick(w.Option1[2], Qt::LeftButton);   // disabled
        QVERIFY(w.Option1[1]->isChecked() && !w.Option1[2]->isChecked());
    }

    void simulationCloses_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Ok") << 0;
        QTest::newRow("Cancel") << 1;
        QTest::newRow("Escape") << 2;
        QTest::newRow("Enter") << 3;
    }
    void simulationCloses()
    {
        QFETCH(int, how);
        frmSimulation w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));
        // The keys go to the window itself, not to a button, so the window has to act on them
        // without help from the focus.
        if (how == 0)
            QTest::mouseClick(w.cmdOk, Qt::LeftButton);
        else if (how == 1)
            QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
        else
            QTest::keyClick(&w, how == 2 ? Qt::Key_Escape : Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), tarv::test::EventWaitMs);
        // The state's own flag has to follow the window, not just its visibility.
        QVERIFY(!w.state().open);
    }
};

QTEST_MAIN(SmallWindowsTest)
#include "tst_small_windows.moc"
