// Successive new scenario windows of one process, as the main window opens them: each starts its
// "Individual Management" pages in the same enabled states, and the empty database box keeps those pages
// usable until the user has been in the box.

#include "EventWait.h"
#include "ScriptedUi.h"
#include "common/ShellState.h"
#include "scenario/frmGrow.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace tarv;

namespace {

// The controls of the tab whose start state is not simply enabled, with the state a new window gives them.
struct StartState {
    const char *name;
    bool enabled;
};
constexpr StartState IndividualManagementStart[] = {
    {"SSTab3", true},   // the option pages are usable before any database is chosen
    {"Command4", false}, {"Command9", false}, {"Command6", false}, {"Command15", false}, {"Command3", false},
    {"Command8", false}, {"Command5", false}, {"Command10", false}, {"Command7", false},
    {"Command2", true}, {"Command16", true}, {"Command23", true}, {"Command17", true}, {"Command22", true},
    {"Frame32", false}, {"InputCell(6)", false}, {"InputCell(7)", false}, {"InputCell(8)", false},
    {"Frame5", true}, {"Label2", false}, {"Text1", false}, {"Label3", false}, {"Text2", false},
    {"Frame7", true}, {"Check19", true},
    {"Check18", true}, {"Text5", true}, {"Text6", true}, {"Check20", true}, {"Text7", true},
    {"Check16(0)", true}, {"Check16(1)", false}, {"Check16(2)", false}, {"Check16(3)", false}, {"Frame31", false},
    {"Check34", false}, {"Frame35", false}, {"Check35", true}, {"Text8", true}, {"Command21", true},
};

void Click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

void ClickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(tabs->currentIndex(), index);
}

} // namespace

class NewWindowsTest : public QObject {
    Q_OBJECT

    test::ScriptedUi ui;
    QMdiArea *area = nullptr;

    frmGrow *NewWindow()
    {
        auto *grow = new frmGrow;
        QMdiSubWindow *sub = area->addSubWindow(grow);
        grow->Form_Load();
        sub->show();
        area->setActiveSubWindow(sub);
        return grow;
    }

    static void VerifyStartStates(frmGrow &grow)
    {
        for (const StartState &c : IndividualManagementStart) {
            const QString name = QString::fromLatin1(c.name);
            QVERIFY2(grow.state.Control(name).enabled == c.enabled, c.name);
            QWidget *widget = grow.Widget(name);
            QVERIFY2(widget, c.name);
            QVERIFY2(widget->isEnabledTo(widget->window()) == c.enabled, c.name);
        }
    }

private slots:
    void init()
    {
        Shell().PendingFileName.clear();
        Shell().CommandLine.clear();
        area = new QMdiArea;
        area->resize(1100, 800);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area, tarv::test::EventWaitMs));
        area->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(area, tarv::test::EventWaitMs));
    }
    void cleanup()
    {
        delete area;
        area = nullptr;
    }

    void everyNewWindowStartsItsPagesAsDesigned()
    {
        for (int i = 0; i < 2; ++i) {
            frmGrow *grow = NewWindow();
            VerifyStartStates(*grow);
        }
        QVERIFY(ui.prompts.isEmpty());
    }

    // The user works on the group page, turns to "Individual Management" (the tab control moves the focus
    // into the database box) and then to the option pages: nobody has been in the box, nothing greys out.
    void theEmptyDatabaseBoxLeavesThePagesUsableUntilTheUserLeavesIt()
    {
        for (int i = 0; i < 2; ++i) {
            frmGrow *grow = NewWindow();
            auto *weight = qobject_cast<QLineEdit *>(grow->Widget(QStringLiteral("InputCell(1)")));
            Click(weight);
            QCOMPARE(QApplication::focusWidget(), weight);
            ClickTab(grow->SSTab1, 1);
            ClickTab(grow->SSTab3, 1);
            Click(grow->Widget(QStringLiteral("Check15(4)")));
            QVERIFY2(grow->SSTab3->isEnabled(), qPrintable(QString::number(i)));
            VerifyStartStates(*grow);

            // The user's own visit to the empty box disables the database controls, as leaving it should.
            Click(grow->Widget(QStringLiteral("InputCell(40)")));
            Click(grow->Widget(QStringLiteral("Check15(4)")));
            QVERIFY(!grow->SSTab3->isEnabled());
            QVERIFY(!grow->state.Control(QStringLiteral("SSTab3")).enabled);
        }
        QVERIFY(ui.prompts.isEmpty());
    }
};

QTEST_MAIN(NewWindowsTest)
#include "tst_newwindows.moc"
