#include "EventWait.h"
#include "windows/ImplantStrategyTable.h"
#include "windows/frmInfo.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QtTest>

using namespace tarv;

class TestImplantTable : public QObject {
    Q_OBJECT
private slots:
    void newWindowEachTime();
    void opensAtItsFirstLineAndColumn();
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

QTEST_MAIN(TestImplantTable)
#include "tst_implanttable.moc"
