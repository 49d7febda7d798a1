// The scenario window's widgets forward presses, focus leaving and Enter to its controller.

#include "EventWait.h"
#include "ScriptedUi.h"

#include "scenario/GrowControls.h"
#include "scenario/frmGrow.h"
#include "windows/QuickSummary.h"
#include "windows/frmInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace tarv;
using tarv::test::ScriptedUi;

namespace {

// Laid out and shown, so that presses land on the controls.
void Show(frmGrow &grow)
{
    grow.show();
    // Mouse events need a laid-out window that is really on screen, so the wait comes before the
    // first press.
    QVERIFY(QTest::qWaitForWindowExposed(&grow, tarv::test::EventWaitMs));
}

// Sends the widget a focus-out event directly, without moving the real focus, so it works even
// when the window is not the active one. sendEvent is synchronous: the window's reaction is
// complete when this returns, and a test can check the outcome on the next line.
void LeaveFocus(QWidget *widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &out);
}

} // namespace

// Each test builds its own window in a fixed order: ScriptedUi first, so that it is destroyed
// after the window and can take the prompts meanwhile, then Form_Load, then Show. Checks look at
// both sides of the window, the widgets found by name and the values in grow.state.
class FrmGrowTest : public QObject {
    Q_OBJECT

private slots:
    // Contrasts the two ways of choosing a unit: the right button changes the unit and the labels
    // but leaves typed numbers alone, while the left button converts them too.
    void rightPressOnAUnitOptionOnlyRelabels()
    {
        ScriptedUi ui;
        frmGrow grow;
        grow.Form_Load();
        Show(grow);
        auto *weight = qobject_cast<QLineEdit *>(grow.Widget(QStringLiteral("InputCell(1)")));
        QTest::keyClicks(weight, QStringLiteral("300"));
        auto *english = qobject_cast<QRadioButton *>(grow.Widget(QStringLiteral("Unit(1)")));
        // Qt's own buttons react to the left button only, so the checked state below must come
        // from the window's handling of the right press.
        QTest::mousePress(english, Qt::RightButton);
        QTest::mouseRelease(english, Qt::RightButton);
        QVERIFY(english->isChecked());
        QVERIFY(!grow.state.IsMetric);
        QCOMPARE(weight->text(), QStringLiteral("300"));
        QCOMPARE(qobject_cast<QLabel *>(grow.Widget(QStringLiteral("LabelCell(0)")))->text(), QStringLiteral("iBW, lb"));
        // A left click on "Metric" converts.
        QTest::mouseClick(grow.Widget(QStringLiteral("Unit(0)")), Qt::LeftButton);
        QVERIFY(grow.state.IsMetric);
        // 300 lb times the default factor 0.4536 gives 136.08 kg.
        QCOMPARE(weight->text(), QStringLiteral("136.08"));
        QVERIFY(ui.prompts.isEmpty());
    }

    // The notes depend on Check27. Before it is ticked, a click on a unit option is quiet;
    // afterwards even a click on the option already selected brings the note.
    void quickSummaryTextBringsTheHeaderNotes()
    {
        ScriptedUi ui;
        frmGrow grow;
        grow.Form_Load();
        Show(grow);
        SetQuickSummaryText(QStringLiteral("Summary line"));
        QCOMPARE(QuickSummaryText(), QStringLiteral("Summary line"));
        QTest::mouseClick(grow.Widget(QStringLiteral("Unit(0)")), Qt::LeftButton);   // summary not shown: quiet
        QVERIFY(ui.prompts.isEmpty());
        QTest::mouseClick(grow.Widget(QStringLiteral("Check27")), Qt::LeftButton);
        QTest::mouseClick(grow.Widget(QStringLiteral("Unit(0)")), Qt::LeftButton);   // already selected
        QCOMPARE(ui.messages(), QStringList{QStringLiteral(
                                    "The units in the Info header won't be changed. We suggest saving current Info "
                                    "text and clearing its content.")});
        QVERIFY(grow.state.IsMetric);
        QTest::mouseClick(grow.Widget(QStringLiteral("Option14(1)")), Qt::LeftButton);
        QCOMPARE(ui.messages().last(), QStringLiteral("The Info header won't be changed. We suggest saving current "
                                                      "Info text and clearing its content."));
        QCOMPARE(ui.prompts.last().icon, MsgIcon::Information);
        // The summary text lives in the default frmInfo window, which is not part of grow.
        // Deleting it clears the text and leaves no such window to the tests that follow.
        delete frmInfo::DefaultIfOpen();
        QVERIFY(QuickSummaryText().isEmpty());
    }

    void periodCountAppliesOnLeavingOrEnter()
    {
        ScriptedUi ui;
        frmGrow grow;
        grow.Form_Load();
        Show(grow);
        auto *count = qobject_cast<QLineEdit *>(grow.Widget(QStringLiteral("InputCell(5)")));
        auto *periods = qobject_cast<QTableWidget *>(grow.Widget(QStringLiteral("FG1")));
        // Selecting everything first makes the typed digits replace the old count instead of
        // adding to it.
        count->selectAll();
        QTest::keyClick(count, Qt::Key_Backspace);
        QTest::keyClicks(count, QStringLiteral("10"));
        // Row 0 is the heading, so 6 rows mean 5 periods. Typing 10 has changed nothing yet; the
        // count applies only when the box is left, giving 11 rows.
        QCOMPARE(periods->rowCount(), 6);
        LeaveFocus(count);
        QCOMPARE(periods->rowCount(), 11);
        QCOMPARE(periods->item(10, 0)->text(), QStringLiteral(" 10"));
        count->selectAll();
        QTest::keyClicks(count, QStringLiteral("3"));
        // Enter applies the count without the focus leaving: 3 periods and the heading make 4
        // rows.
        QTest::keyClick(count, Qt::Key_Return);
        QCOMPARE(periods->rowCount(), 4);
        QCOMPARE(periods->currentRow(), 0);
    }

    void leavingThePeriodsGridReadsIt()
    {
        ScriptedUi ui;
        frmGrow grow;
        grow.Form_Load();
        Show(grow);
        auto *periods = qobject_cast<QTableWidget *>(grow.Widget(QStringLiteral("FG1")));
        // The cell is set from code, with no editor open, so leaving the grid is the event that
        // must carry the value into the state. Grid rows and PeriodDays share the same index, the
        // heading being row 0.
        periods->item(2, PeriodColumn::Days)->setText(QStringLiteral("45"));
        LeaveFocus(periods);
        QCOMPARE(grow.state.PeriodDays[2], 45);
    }

    void settingsButtonsAndFrameScoreButtonAct()
    {
        ScriptedUi ui;
        frmGrow grow;
        grow.Form_Load();
        Show(grow);
        for (const char *name : {"Command18", "Command19", "Command20"})
            QVERIFY2(grow.Widget(QString::fromLatin1(name))->isEnabled(), name);
        auto *grid = qobject_cast<QTableWidget *>(grow.Widget(QStringLiteral("Fg3")));
        // Row 11 of the settings grid holds the pounds-to-kilograms factor, the one that the unit
        // conversion uses.
        QCOMPARE(grid->item(11, 1)->text(), QStringLiteral("0.4536"));
        grid->item(11, 1)->setText(QStringLiteral("0.5"));
        // Editing the cell alone is not what is tested: the button reads the grid into
        // ModelSettings.
        QTest::mouseClick(grow.Widget(QStringLiteral("Command19")), Qt::LeftButton);
        QCOMPARE(grow.state.ModelSettings[SettingsItem::PoundsToKilograms], 0.5);

        QTest::keyClicks(grow.Widget(QStringLiteral("InputCell(10)")), QStringLiteral("121.92"));
        // The label follows the typing; no focus change or Enter is sent before this check.
        QCOMPARE(qobject_cast<QLabel *>(grow.Widget(QStringLiteral("LabelCell(8)")))->text(), QStringLiteral("4"));
        QTest::mouseClick(grow.Widget(QStringLiteral("Check5(4)")), Qt::LeftButton);
        QTest::mouseClick(grow.Widget(QStringLiteral("Command20")), Qt::LeftButton);
        QCOMPARE(qobject_cast<QLineEdit *>(grow.Widget(QStringLiteral("InputCell(2)")))->text(), QStringLiteral("516.6"));
    }

    void implantTableOpensThroughTheWindowsOpener()
    {
        ScriptedUi ui;
        frmGrow grow;
        grow.Form_Load();
        Show(grow);
        int shown = 0;
        // Replacing the opener with a counter keeps a real implant window from opening and shows
        // how often the controller asks for it.
        grow.controller.showImplantTable = [&] { ++shown; };
        auto *implants = grow.Widget(QStringLiteral("Check5(0)"));
        QTest::mouseClick(implants, Qt::LeftButton);
        QTest::mouseClick(implants, Qt::LeftButton);
        QTest::mouseClick(implants, Qt::LeftButton);
        // Three clicks must lead to one request only, with the implants still switched on after
        // the last.
        QCOMPARE(shown, 1);
        QVERIFY(grow.state.HasImplants);
    }

    void leavingAPageByItsTabKeepsTheNewTab()
    {
        ScriptedUi ui;
        frmGrow grow;
        grow.Form_Load();
        Show(grow);
        grow.activateWindow();
        // Real focus is needed here, unlike in the tests that send a focus-out event: setFocus
        // takes effect only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&grow, tarv::test::EventWaitMs));
        QTabBar *bar = grow.SSTab1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        QWidget *carcassBasis = grow.Widget(QStringLiteral("Check6(0)"));
        carcassBasis->setFocus();
        QCOMPARE(QApplication::focusWidget(), carcassBasis);
        // The page with the focused box goes away: its box loses the focus while the tab changes.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
        QCOMPARE(grow.SSTab1->currentIndex(), 4);
        // The widget and the state must agree on the tab. If the handler for the lost focus wrote
        // the old tab back, one of these checks would fail.
        QCOMPARE(grow.state.SSTab1, 4);
        QCOMPARE(grow.SSTab1->currentWidget()->objectName(), QStringLiteral("Frame36"));
    }

    void enterRunsCalculateWhileTheQuickSummaryIsWanted()
    {
        ScriptedUi ui;
        frmGrow grow;
        grow.Form_Load();
        Show(grow);
        auto *count = qobject_cast<QLineEdit *>(grow.Widget(QStringLiteral("InputCell(5)")));
        grow.activateWindow();
        count->setFocus();
        auto *calculate = qobject_cast<QPushButton *>(grow.Widget(QStringLiteral("Calculate")));
        QVERIFY(!calculate->isDefault());
        QTest::mouseClick(grow.Widget(QStringLiteral("Check27")), Qt::LeftButton);
        // Ticking Check27 makes Calculate the default button, which is what lets Enter in a text
        // box start the run.
        QVERIFY(calculate->isDefault());
        QVERIFY(grow.Widget(QStringLiteral("Frame38"))->isEnabled());
        // The click on the check box can take the focus, so it is put back before typing.
        count->setFocus();
        count->selectAll();
        QTest::keyClicks(count, QStringLiteral("7"));
        QTest::keyClick(count, Qt::Key_Return);
        // The typed count applies first; the run then checks the empty scenario and says what is missing.
        QCOMPARE(grow.state.FG1.rows - 1, 7);
        // Exactly one message: the run stops at its first complaint, and applying the count adds
        // none.
        QCOMPARE(ui.messages().size(), 1);
        QTest::mouseClick(grow.Widget(QStringLiteral("Check27")), Qt::LeftButton);
        QVERIFY(!calculate->isDefault());
        QVERIFY(!grow.Widget(QStringLiteral("Frame38"))->isEnabled());
    }
};

// Supplies main with a QApplication and runs the private slots in order of declaration. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(FrmGrowTest)
#include "tst_frmgrow.moc"
