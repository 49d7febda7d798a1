/*
 * Checks the conversion between ME and NE in both directions, mostly through the real window and,
 * for extreme ME values, through the controller and its state alone. Text in Text1 is an NE that
 * gives an ME in Label3; text in Text2 is an ME that gives NEm in Label6 and NEg in Label8.
 * Results follow each text change, with no button to press. Option1 holds two independent pairs, 0
 * and 1 for the unit, 2 and 3 for growth or maintenance, and Check1 is the ionophore choice. Every
 * test builds its own window or state, so no choice carries over.
 */
#include "windows/frmMEandNE.h"
#include "windows/WindowSupport.h"
#include "common/MEFromNE.h"

#include "ScriptedUi.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include <algorithm>
#include <cmath>

using tarv::frmMEandNE;

// QtTest runs each private slot as a test, except those ending in _data: such a slot fills the
// table of rows for the test of the same name, which then runs once per row.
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
    void extremeMe_data();
    void extremeMe();
    void resultsShownWhole_data();
    void resultsShownWhole();
};

// Pins the starting choices that other tests rely on without clicking: Mcal/kg, maintenance and no
// ionophore.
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

// Follows one ME of 2.8 Mcal/kg through the ionophore choice and the unit change. The ionophore
// raises NEm from 1.865 to 2.088 and leaves NEg at 1.230; clearing it again matters, because the
// values per lb below are those without it.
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

    // A unit change rewrites the typed value as well as the results, so they still describe the
    // same feed: 2.8 per kg becomes 1.270 per lb, and 1.865 becomes 0.846.
    w.Option1[1]->click();   // Mcal/lb
    QCOMPARE(w.Text2->text(), QStringLiteral("1.270"));
    QCOMPARE(w.Label6->text(), QStringLiteral("0.846"));
    QCOMPARE(w.Label8->text(), QStringLiteral("0.558"));
    // The way back must not drift through rounding: the box returns to 2.800, now with three
    // decimals, and NEm to 1.865.
    w.Option1[0]->click();   // back to Mcal/kg
    QCOMPARE(w.Text2->text(), QStringLiteral("2.800"));
    QCOMPARE(w.Label6->text(), QStringLiteral("1.865"));
}

// The type column is an index into Option1. The ionophore lowers the ME needed for maintenance
// from 1.841 to 1.731, while growth stays at 2.496 with or without it.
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
    // The choices are made first, while the box is still empty, so this single change is what
    // produces the result under test.
    w.Text1->setText(QStringLiteral("1.0"));
    QCOMPARE(w.Label3->text(), me);
}

void TestMEandNE::ignoredInput()
{
    frmMEandNE w;
    w.Option1[1]->click();   // both boxes empty: nothing changes
    QVERIFY(w.Text1->text().isEmpty());
    QVERIFY(w.Text2->text().isEmpty());
    // Back to Mcal/kg, since the expected 1.865 and 1.230 hold for 2.8 in that unit.
    w.Option1[0]->click();

    w.Text2->setText(QStringLiteral("2.8"));
    // Empty, non-numeric, zero and negative text all leave the results of the last usable ME
    // standing; they are neither cleared nor recalculated.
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

// The refused rows include values that a double can hold, such as 1e307, and others beyond its
// limit of about 1.8e308, such as 1e999. The last two rows must still convert: the smallest
// positive double and a growth NE of 1e300.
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
    QTest::newRow("growth 1e999, past the number range") << 2 << 0 << QStringLiteral("1e999") << true;
    QTest::newRow("maintenance 1e99999 per lb") << 3 << 1 << QStringLiteral("1e99999") << true;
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
    // The result for NE 1.0 is the reference: a refused value must leave it in place, and an
    // accepted one must replace it.
    const QString before = w.Label3->text();
    w.Text1->setText(ne);
    if (refused) {
        // Comparing the whole list also proves that the message came once, and that the ordinary
        // 1.0 before it raised none.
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

// A value such as 1e120 fits a double easily, yet is refused because its result does not fit. The
// 2.5e103 row sits close to the limit, where NEg overflows first, so testing NEm alone would not
// be enough.
void TestMEandNE::extremeMe_data()
{
    QTest::addColumn<bool>("perLb");
    QTest::addColumn<bool>("ionophore");
    QTest::addColumn<QString>("me");
    QTest::addColumn<bool>("refused");
    QTest::newRow("1e120") << false << false << QStringLiteral("1e120") << true;
    QTest::newRow("1e155") << false << false << QStringLiteral("1e155") << true;
    QTest::newRow("1e308") << false << false << QStringLiteral("1e308") << true;
    QTest::newRow("largest per lb") << true << false << QStringLiteral("1.7976931348623157e308") << true;
    QTest::newRow("2.5e103, NEg alone past the range") << false << false << QStringLiteral("2.5e103") << true;
    QTest::newRow("1e99999, past the number range") << false << false << QStringLiteral("1e99999") << true;
    QTest::newRow("1.8e308 per lb, past the number range") << true << true << QStringLiteral("1.8e308") << true;
    QTest::newRow("1e100") << false << false << QStringLiteral("1e100") << false;
    QTest::newRow("2.8, ionophore") << false << true << QStringLiteral("2.8") << false;
}

// An ME whose NEm or NEg passes the number range is refused as the NE side refuses its own: a message, and
// the results shown stay; the tool goes on working.
void TestMEandNE::extremeMe()
{
    QFETCH(bool, perLb);
    QFETCH(bool, ionophore);
    QFETCH(QString, me);
    QFETCH(bool, refused);
    tarv::test::ScriptedUi ui;
    // No window is needed here: the controller works on this state, and the label texts are read
    // straight from it.
    tarv::MEandNEState state;
    tarv::MEandNEController controller(state);
    if (perLb)
        controller.OptionChosen(tarv::OptionMcalPerLb);
    controller.IonophoreClicked(ionophore);
    controller.Text2Changed(QStringLiteral("1.0"));
    // Both results are kept, because a refusal must leave the pair unchanged and not replace just
    // one of them.
    const QString nem = state.label6, neg = state.label8;
    controller.Text2Changed(me);
    if (refused) {
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("The ME value is too large: no NE can be found for it.")});
        QCOMPARE(state.label6, nem);
        QCOMPARE(state.label8, neg);
    } else {
        QVERIFY(ui.prompts.isEmpty());
        for (const QString &shown : {state.label6, state.label8}) {
            bool number = false;
            QVERIFY2(std::isfinite(shown.toDouble(&number)) && number, qPrintable(shown));
        }
        QVERIFY(state.label6 != nem);
    }
    // The same ordinary value must give the same pair again, whether the extreme one was refused
    // or accepted.
    controller.Text2Changed(QStringLiteral("1.0"));
    QCOMPARE(state.label6, nem);
    QCOMPARE(state.label8, neg);
}

// Each row fills both boxes, usually with an extreme value on one side and an ordinary one on the
// other. All of them must be accepted, since the test allows no prompts.
void TestMEandNE::resultsShownWhole_data()
{
    QTest::addColumn<bool>("perLb");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("ne");
    QTest::addColumn<QString>("me");
    QTest::newRow("NE 1E+30") << false << 3 << QStringLiteral("1E+30") << QStringLiteral("2.8");
    QTest::newRow("NE 1E+30 growth per lb") << true << 2 << QStringLiteral("1E+30") << QStringLiteral("1.2");
    QTest::newRow("NE 1E+300 growth") << false << 2 << QStringLiteral("1E+300") << QStringLiteral("2.8");
    QTest::newRow("NE 12345") << false << 3 << QStringLiteral("12345") << QStringLiteral("2.8");
    QTest::newRow("NE 999") << false << 3 << QStringLiteral("999") << QStringLiteral("2.8");
    QTest::newRow("NE smallest") << false << 3 << QStringLiteral("4.9e-324") << QStringLiteral("2.8");
    QTest::newRow("ME 1E+30") << false << 3 << QStringLiteral("1.0") << QStringLiteral("1E+30");
    QTest::newRow("ME 1E+100") << false << 3 << QStringLiteral("1.0") << QStringLiteral("1E+100");
    QTest::newRow("ME 2E+102 per lb") << true << 3 << QStringLiteral("1.0") << QStringLiteral("2E+102");
    QTest::newRow("ME 99.99") << false << 3 << QStringLiteral("1.0") << QStringLiteral("99.99");
    QTest::newRow("ME 1E-300") << false << 3 << QStringLiteral("1.0") << QStringLiteral("1E-300");
}

// Every result shows whole in its box, and the number it shows is the result (to the digits shown).
void TestMEandNE::resultsShownWhole()
{
    QFETCH(bool, perLb);
    QFETCH(int, type);
    QFETCH(QString, ne);
    QFETCH(QString, me);
    tarv::test::ScriptedUi ui;
    frmMEandNE w;
    w.Option1[perLb ? 1 : 0]->click();
    w.Option1[type]->click();
    w.Text1->setText(ne);
    w.Text2->setText(me);
    QVERIFY(ui.prompts.isEmpty());

    const double unit = perLb ? tarv::kMcalPerLbToPerKg : 1.0;
    // The expected values are calculated per kg and divided by the same factor afterwards, so a
    // per lb row is compared in the unit shown. For per kg rows the factor is 1.
    const double neKg = ne.toDouble() * unit, meKg = me.toDouble() * unit;
    const struct {
        QLabel *label;
        double value;
    } results[] = {
        {w.Label3, (type == 2 ? tarv::MEFromNE(0, neKg) : tarv::MEFromNE(neKg, 0)) / unit},
        {w.Label6, tarv::NEmFromME(meKg) / unit},
        {w.Label8, tarv::NEgFromME(meKg) / unit},
    };
    // QLabel uses a negative indent to mean automatic, so max counts it as 0 instead of letting it
    // shorten the measured text.
    for (const auto &r : results) {
        const QString text = r.label->text();
        // Whole inside the box's line and indent.
        QVERIFY2(r.label->fontMetrics().horizontalAdvance(text) + std::max(r.label->indent(), 0) <=
                     r.label->contentsRect().width(),
                 qPrintable(text + QStringLiteral(" is cut at %1 pixels").arg(r.label->contentsRect().width())));
        QVERIFY2(r.label->sizeHint().width() <= r.label->width(), qPrintable(text));
        // Inside the frame that holds it, clear of its border.
        QVERIFY(r.label->parentWidget()->rect().adjusted(2, 2, -2, -2).contains(r.label->geometry()));
        // The result to the last digit shown: at least its first significant digit.
        bool number = false;
        const double shown = text.toDouble(&number);
        QVERIFY2(number, qPrintable(text));
        // Splits text such as 1.23E+30 into mantissa and exponent; without an E the whole text is
        // the mantissa.
        const qsizetype exponent = text.indexOf(QLatin1Char('E'));
        const QString mantissa = exponent < 0 ? text : text.left(exponent);
        const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
        const int decimals = point < 0 ? 0 : int(mantissa.size() - point - 1);
        // The value of one unit in the last digit shown. For 1.865 there are three decimals and no
        // exponent, giving 0.001; for 1.23E+30 it is 10 to the power 30 - 2, or 1e28.
        const double lastDigit = std::pow(10.0, (exponent < 0 ? 0 : text.mid(exponent + 1).toInt()) - decimals);
        // Correct rounding is off by at most half a unit of the last digit; the small excess over
        // 0.5 allows for floating-point error in an exact tie.
        QVERIFY2(std::fabs(shown - r.value) <= lastDigit * 0.5000001,
                 qPrintable(text + QStringLiteral(" for %1").arg(r.value, 0, 'g', 17)));
        // Results below 1000 in size, negative ones included, must keep three decimals; larger
        // ones may use fewer to fit the box.
        if (std::fabs(r.value) < 1000)
            QCOMPARE(decimals, 3);
    }
    // The result boxes do not cover the "NE type" frame.
    QVERIFY(!w.Label3->geometry().intersects(w.Frame3->geometry()));
}

QTEST_MAIN(TestMEandNE)
#include "tst_meandne.moc"
