#include "windows/frmMEandNE.h"
#include "windows/WindowSupport.h"

#include "ScriptedUi.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

using tarv::frmMEandNE;

class TestMEandNE : public QObject {
    Q_OBJECT
private slots:
    void startsEmpty();
    void meToNeBothUnits();
    void neToMe_data();
    void neToMe();
    void ignoredInput();
    void extremeNe_data();
    void extremeNe();
};

void TestMEandNE::startsEmpty()
{
    frmMEandNE w;
    QCOMPARE(w.windowTitle(), QStringLiteral("ME and NE Conversion"));
    QVERIFY(w.Option1[0]->isChecked());
    QVERIFY(w.Option1[3]->isChecked());
    QVERIFY(!w.Check1->isChecked());
    QVERIFY(w.Text1->text().isEmpty());
    QVERIFY(w.Label3->text().isEmpty());
    QCOMPARE(w.size(), tarv::FixedInnerSize(6000, 2385, 5920, 2320));
}

void TestMEandNE::meToNeBothUnits()
{
    frmMEandNE w;
    w.Text2->setText(QStringLiteral("2.8"));
    QCOMPARE(w.Label6->text(), QStringLiteral("1.865"));
    QCOMPARE(w.Label8->text(), QStringLiteral("1.230"));
    w.Check1->click();
    QCOMPARE(w.Label6->text(), QStringLiteral("2.088"));
    QCOMPARE(w.Label8->text(), QStringLiteral("1.230"));
    w.Check1->click();

    w.Option1[1]->click();   // Mcal/lb
    QCOMPARE(w.Text2->text(), QStringLiteral("1.270"));
    QCOMPARE(w.Label6->text(), QStringLiteral("0.846"));
    QCOMPARE(w.Label8->text(), QStringLiteral("0.558"));
    w.Option1[0]->click();   // back to Mcal/kg
    QCOMPARE(w.Text2->text(), QStringLiteral("2.800"));
    QCOMPARE(w.Label6->text(), QStringLiteral("1.865"));
}

void TestMEandNE::neToMe_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ionophore");
    QTest::addColumn<QString>("me");
    QTest::newRow("maintenance") << 3 << false << QStringLiteral("1.841");
    QTest::newRow("growth") << 2 << false << QStringLiteral("2.496");
    QTest::newRow("maintenance, ionophore") << 3 << true << QStringLiteral("1.731");
    QTest::newRow("growth, ionophore") << 2 << true << QStringLiteral("2.496");
}

void TestMEandNE::neToMe()
{
    QFETCH(int, type);
    QFETCH(bool, ionophore);
    QFETCH(QString, me);
    frmMEandNE w;
    w.Option1[type]->click();
    if (ionophore)
        w.Check1->click();
    w.Text1->setText(QStringLiteral("1.0"));
    QCOMPARE(w.Label3->text(), me);
}

void TestMEandNE::ignoredInput()
{
    frmMEandNE w;
    w.Option1[1]->click();   // both boxes empty: nothing changes
    QVERIFY(w.Text1->text().isEmpty());
    QVERIFY(w.Text2->text().isEmpty());
    w.Option1[0]->click();

    w.Text2->setText(QStringLiteral("2.8"));
    for (const QString &text : {QString(), QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("-1")}) {
        w.Text2->setText(text);
        QCOMPARE(w.Label6->text(), QStringLiteral("1.865"));
        QCOMPARE(w.Label8->text(), QStringLiteral("1.230"));
    }
    // A box that is not a number keeps its text when the unit changes.
    w.Text2->setText(QStringLiteral("abc"));
    w.Option1[1]->click();
    QCOMPARE(w.Text2->text(), QStringLiteral("abc"));
}

void TestMEandNE::extremeNe_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("ne");
    QTest::addColumn<bool>("refused");
    QTest::newRow("maintenance 1e307") << 3 << 0 << QStringLiteral("1e307") << true;
    QTest::newRow("growth 1e308") << 2 << 0 << QStringLiteral("1e308") << true;
    QTest::newRow("maintenance largest") << 3 << 0 << QStringLiteral("1.7976931348623157e308") << true;
    QTest::newRow("growth largest per lb") << 2 << 1 << QStringLiteral("1.7976931348623157e308") << true;
    QTest::newRow("maintenance subnormal") << 3 << 0 << QStringLiteral("4.9e-324") << false;
    QTest::newRow("growth 1e300") << 2 << 0 << QStringLiteral("1e300") << false;
}

void TestMEandNE::extremeNe()
{
    QFETCH(int, type);
    QFETCH(int, unit);
    QFETCH(QString, ne);
    QFETCH(bool, refused);
    tarv::test::ScriptedUi ui;
    frmMEandNE w;
    w.Option1[type]->click();
    w.Option1[unit]->click();
    w.Text1->setText(QStringLiteral("1.0"));
    const QString before = w.Label3->text();
    w.Text1->setText(ne);
    if (refused) {
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("The NE value is too large: no ME can be found for it.")});
        QCOMPARE(w.Label3->text(), before);
    } else {
        QVERIFY(ui.prompts.isEmpty());
        QVERIFY(w.Label3->text() != before);
    }
    // The window goes on working.
    w.Text1->setText(QStringLiteral("1.0"));
    QCOMPARE(w.Label3->text(), before);
}

QTEST_MAIN(TestMEandNE)
#include "tst_meandne.moc"
