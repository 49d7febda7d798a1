#include "EventWait.h"
#include "UiServices.h"
#include "windows/ImplantStrategyTable.h"
#include "windows/frmInfo.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QtTest>

using namespace tarv;

class TestImplantTable : public QObject {
    Q_OBJECT
private slots:
    void newWindowEachTime();
    void opensAtItsFirstLineAndColumn();
    void onTopAsItsBoxSays_data();
    void onTopAsItsBoxSays();
};

void TestImplantTable::newWindowEachTime()
{
    QPointer<frmInfo> first = OpenImplantStrategyTable();
    QPointer<frmInfo> second = OpenImplantStrategyTable();
    QVERIFY(first && second && first != second);
    QCOMPARE(first->windowTitle(), QStringLiteral("Info"));
    QCOMPARE(first->state().tag, QStringLiteral("Info"));
    QCOMPARE(first->state().width, 7500);
    QCOMPARE(first->state().height, 6500);
    QCOMPARE(first->Text(), ImplantStrategyTableText());
    QVERIFY(!first->Check1->isChecked());   // editing not allowed
    QVERIFY(first->TxtInfo->isReadOnly());
    delete first;
    delete second;
}

// The table is read from its top left; a log appended to a text window keeps its end in view.
void TestImplantTable::opensAtItsFirstLineAndColumn()
{
    QPointer<frmInfo> table = OpenImplantStrategyTable();
    table->show();
    QVERIFY(QTest::qWaitForWindowExposed(table, tarv::test::EventWaitMs));
    QScrollBar *down = table->TxtInfo->verticalScrollBar();
    QVERIFY(down->maximum() > 0);   // the table is longer than the window
    QCOMPARE(down->value(), 0);
    QCOMPARE(table->TxtInfo->horizontalScrollBar()->value(), 0);
    QCOMPARE(table->TxtInfo->textCursor().position(), 0);

    QPointer<frmInfo> log = new frmInfo;
    log->SetOuterSize(7500, 6500);
    log->show();
    QVERIFY(QTest::qWaitForWindowExposed(log, tarv::test::EventWaitMs));
    for (int line = 1; line <= 60; ++line)
        log->AppendText(QStringLiteral("Day %1 of the run, with a line long enough to pass the right edge of the window\r\n").arg(line));
    QVERIFY(log->TxtInfo->verticalScrollBar()->value() > 0);
    QCOMPARE(log->TxtInfo->textCursor().position(), log->TxtInfo->document()->characterCount() - 1);
    QVERIFY(log->TxtInfo->viewport()->rect().contains(log->TxtInfo->cursorRect()));
    delete table;
    delete log;
}

void TestImplantTable::onTopAsItsBoxSays_data()
{
    QTest::addColumn<bool>("summaryOnTop");
    QTest::addColumn<bool>("besideAnotherInstance");
    QTest::newRow("alone") << false << false;
    QTest::newRow("above the quick summary") << true << false;
    QTest::newRow("beside another instance") << false << true;
}

// The table opens modal; above a window of the program that stays on top (the quick summary), or in an
// instance started beside another one, it is kept on top too, or it would be lost beneath. Its "Always on
// top?" box says whether the window stays on top, and cannot be cleared while the window is held there.
void TestImplantTable::onTopAsItsBoxSays()
{
    QFETCH(bool, summaryOnTop);
    QFETCH(bool, besideAnotherInstance);
    const bool held = summaryOnTop || besideAnotherInstance;
    SetBesideAnotherInstance(besideAnotherInstance);
    const auto alone = qScopeGuard([] { SetBesideAnotherInstance(false); });
    QPointer<frmInfo> summary = new frmInfo;
    if (summaryOnTop) {
        summary->SetCheck3(1);
        summary->ShowModeless();
        QVERIFY(QTest::qWaitForWindowExposed(summary, tarv::test::EventWaitMs));
    }
    struct Seen {
        bool shown = false, onTop = false, ticked = false, clearable = false, onTopAfterClick = false;
    } seen;
    QTimer::singleShot(0, this, [&seen, summary] {
        auto *table = qobject_cast<frmInfo *>(QApplication::activeModalWidget());
        if (!table || table == summary)
            return;
        seen.shown = true;
        seen.onTop = table->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.ticked = table->Check3->isChecked();
        seen.clearable = table->Check3->isEnabled();
        QTest::mouseClick(table->Check3, Qt::LeftButton, {}, QPoint(6, table->Check3->height() / 2));
        seen.onTopAfterClick = table->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        table->close();
    });
    ShowImplantStrategyTable();
    QVERIFY(seen.shown);
    QCOMPARE(seen.onTop, held);
    QCOMPARE(seen.ticked, seen.onTop);
    QCOMPARE(seen.clearable, !held);
    if (held)
        QVERIFY(seen.onTopAfterClick);
    delete summary;
}

QTEST_MAIN(TestImplantTable)
#include "tst_implanttable.moc"
