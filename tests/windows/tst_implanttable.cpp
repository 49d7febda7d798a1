#include "common/ImplantStrategyTable.h"
#include "windows/frmInfo.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

using namespace tarv;

class TestImplantTable : public QObject {
    Q_OBJECT
private slots:
    void newWindowEachTime();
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

QTEST_MAIN(TestImplantTable)
#include "tst_implanttable.moc"
