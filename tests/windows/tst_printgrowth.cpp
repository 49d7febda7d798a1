// The result print selection: quick selections, "&Cancel" and what the opener reads back.

#include "windows/frmPrintGrowth.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tarv;

namespace {

// Makes headings without an empty one among them, so a position in the list is also the column
// number.
QStringList Headings(int count)
{
    QStringList headings;
    for (int i = 0; i < count; ++i)
        headings << QStringLiteral("Column %1").arg(i);
    return headings;
}

// Gives the positions of the ticked items within state.items, in ascending order, so lists can be
// compared directly.
QList<int> Ticked(const PrintGrowthState &state)
{
    QList<int> ticked;
    for (int i = 0; i < state.items.size(); ++i)
        if (state.items[i].checked)
            ticked << i;
    return ticked;
}

} // namespace

// The first three tests drive the controller on a plain state; the last one goes through the
// shared window and its modal loop.
class PrintGrowthTest : public QObject {
    Q_OBJECT

private slots:
    // Default adds ticks and removes none: after Select All, all 14 stay ticked. Positions beyond
    // the list are skipped, so with 8 items 9 and 11 drop out of the set.
    void defaultTicksTheDefaultSetThatExists_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("allFirst");
        QTest::addColumn<QList<int>>("ticked");
        QTest::newRow("after none, 14 items") << 14 << false << QList<int>{0, 1, 2, 5, 6, 9, 11};
        QTest::newRow("after none, 8 items") << 8 << false << QList<int>{0, 1, 2, 5, 6};
        QTest::newRow("after all, 14 items") << 14 << true << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    }
    void defaultTicksTheDefaultSetThatExists()
    {
        QFETCH(int, items);
        QFETCH(bool, allFirst);
        QFETCH(QList<int>, ticked);
        PrintGrowthState state;
        PrintGrowthController selection(state);
        selection.Prepare(Headings(items), 120);
        // Prepare leaves ticks of its own, so the starting point is set explicitly before Default
        // runs.
        if (allFirst)
            selection.SelectAll();
        else
            selection.SelectNone();
        selection.Default();
        QCOMPARE(Ticked(state), ticked);
    }

    // The empty second heading gets no item, so SBW, third in the input, becomes item 1.
    void prepareSkipsEmptyHeadingsAndResetsLastDay()
    {
        PrintGrowthState state;
        PrintGrowthController selection(state);
        selection.Prepare({"Day", "", "SBW", "ADG"}, 150);
        QCOMPARE(state.items.size(), 3);
        QCOMPARE(state.items[1].text, QStringLiteral("SBW"));
        QCOMPARE(Ticked(state), (QList<int>{0, 1, 2}));
        // Prepare writes the last day with a leading space, and Selection must still read it as
        // 150.
        QCOMPARE(state.inputCell[1], QStringLiteral(" 150"));
        QCOMPARE(state.inputCell[0], QStringLiteral("0"));
        const PrintGrowthSelection s = selection.Selection();
        QVERIFY(s.print);
        QCOMPARE(s.firstDay, 1L);   // day 0 counts as day 1
        QCOMPARE(s.lastDay, 150L);
    }

    // Both days are included, so 30 to 30 prints one day. A finishing day that is 0, empty or
    // before the starting day prints nothing.
    void dayRangeDecidesWhetherAnythingPrints_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("print");
        QTest::newRow("whole run") << "0" << " 150" << true;
        QTest::newRow("one day") << "30" << "30" << true;
        QTest::newRow("finishing 0") << "0" << "0" << false;
        QTest::newRow("finishing before starting") << "40" << "30" << false;
        QTest::newRow("finishing empty") << "0" << "" << false;
    }
    void dayRangeDecidesWhetherAnythingPrints()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, print);
        PrintGrowthState state;
        // The days are set without Prepare, so print is shown to depend on the range and not on
        // ticked columns.
        state.inputCell = {first, last};
        QCOMPARE(PrintGrowthController(state).Selection().print, print);
    }

    void cancelPrintsNothingAndStartingDayStaysForNextPrint()
    {
        frmPrintGrowth &window = frmPrintGrowth::Instance();
        QCOMPARE(window.windowTitle(), QStringLiteral("Growth print selection"));
        window.Prepare(Headings(12), 200);
        QCOMPARE(window.InputCell[1]->text(), QStringLiteral(" 200"));
        QCOMPARE(window.List1->count(), 12);
        QCOMPARE(window.List1->item(9)->checkState(), Qt::Checked);
        QCOMPARE(window.List1->item(10)->checkState(), Qt::Unchecked);

        // The user types a range and cancels.
        QTimer::singleShot(0, &window, [&window] {
            QTest::keyClicks(window.InputCell[0], QStringLiteral("5"));
            // Cleared first, or the typed 90 would join the 200 already there.
            window.InputCell[1]->clear();
            QTest::keyClicks(window.InputCell[1], QStringLiteral("90"));
            window.Command5->click();
        });
        // Blocks until the window closes; the zero timer was queued beforehand because it can only
        // fire inside this loop.
        window.ExecModal();
        QVERIFY(!window.isVisible());
        // Cancel is passed on as a finishing day of 0, which Selection turns into print being
        // false.
        QCOMPARE(window.InputCell[1]->text(), QStringLiteral("0"));
        QVERIFY(!window.Selection().print);

        // The next print offers the starting day again; the finishing day is the run's last.
        frmPrintGrowth &again = frmPrintGrowth::Instance();
        QCOMPARE(&again, &window);
        // Prepare replaces the finishing day but leaves the 5 typed before Cancel, which the
        // selection below reads back.
        again.Prepare(Headings(12), 180);
        QTimer::singleShot(0, &again, [&again] {
            // Clears the ticks set by Prepare, so that column 3 is the only one selected.
            again.Command2->click();   // Select None
            again.List1->item(3)->setCheckState(Qt::Checked);
            again.Command3->click();   // Ok
        });
        again.ExecModal();
        const PrintGrowthSelection s = again.Selection();
        QVERIFY(s.print);
        QCOMPARE(s.firstDay, 5L);
        QCOMPARE(s.lastDay, 180L);
        QCOMPARE(s.columns, QList<int>{3});
        // The window is shared and remembers its starting day, so it is unloaded once the checks
        // are done.
        frmPrintGrowth::Unload();
    }
};

QTEST_MAIN(PrintGrowthTest)
#include "tst_printgrowth.moc"
