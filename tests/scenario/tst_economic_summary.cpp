// The economic summary window of one animal's pass: the fixed-width table fed by the real economics
// routine, its caption, and one new text window per call.

#include "EventWait.h"
#include "common/TARVModule.h"
#include "individual_db/EconomicSummary.h"
#include "windows/EconomicSummaryWindow.h"
#include "windows/frmInfo.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace tarv;

namespace {

// Widths of the 22 fields, in order; "Total$", "Sale" and "NetRet" are fields 18 to 20 (from 0).
constexpr int Widths[] = {4, 6, 6, 9, 9, 6, 6, 6, 9, 9, 9, 9, 7, 9, 9, 9, 9, 9, 9, 9, 9, 5};
constexpr int Total = 18, Sale = 19, NetReturn = 20, BreakEven = 21;

QStringList FieldsOf(const QString &line)
{
    QStringList fields;
    int at = 0;
    for (int w : Widths) {
        fields << line.mid(at, w);
        at += w;
    }
    return fields;
}

// One steer's pass of n days: SBW 300 + d kg, 60 % carcass, DMI 8 kg at 0.2 $/kg DM on every day, day 0
// included (as the mean-body-weight model gives it; the days fed are 1 to n), bought at 2 $/kg, yardage
// 0.4 $/d, interest 9 % on cattle and on feed, processing 30, vet 10, other 5, freight and sale 20 $/head,
// sold at 3.5 $/kg carcass.
struct Pass {
    rt::DoubleArray carcassPercent, sbw, dmi, dietCost, carcassWeight, yieldGrade;
    rt::LongArray heads;
    CumulativeResults results;

    explicit Pass(int n)
        : carcassPercent(0, n), sbw(0, n), dmi(0, n), dietCost(0, n), carcassWeight(0, n), yieldGrade(0, n),
          heads(0, n)
    {
        for (int d = 0; d <= n; ++d) {
            carcassPercent(d) = 60;
            sbw(d) = 300 + d;
            dmi(d) = 8;
            dietCost(d) = 0.2;
            carcassWeight(d) = 0.6 * sbw(d);
            yieldGrade(d) = 3;
            heads(d) = 1;
        }
        EconomicInputs e;
        e.purchasePrice = 2;
        e.yardage = 0.4;
        e.cattleInterestRate = 9;
        e.feedInterestRate = 9;
        e.processing = 30;
        e.veterinary = 10;
        e.other = 5;
        e.saleCost = 20;
        e.salePrice = 3.5;
        e.carcassBasis = true;
        ComputeCumulativeResults(n, {carcassPercent, sbw, heads, dmi, dietCost, carcassWeight, yieldGrade}, e, results);
    }
    QString Text(int dayCount) const { return EconomicSummaryText(dayCount, dietCost, dmi, results); }
};

QStringList LinesOf(const QString &text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int OpenSummaryWindows()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<frmInfo *>(w) && w->isVisible())
            ++count;
    return count;
}

} // namespace

class EconomicSummaryTest : public QObject {
    Q_OBJECT

    QTemporaryDir documents;

private slots:
    void initTestCase()
    {
        QVERIFY(documents.isValid());
        SetDocumentsFolder(documents.path());
    }
    void cleanupTestCase() { SetDocumentsFolder(QString()); }

    void twoDayPassReadsTheEconomicsOfEachDay()
    {
        const Pass pass(2);
        const QString text = pass.Text(2);
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        const QStringList lines = LinesOf(text);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("d   Feed$ DMI   Ac.DMI   Ac.Feed$ FER   ADG   ADCG  Fd$Death Y$Death  "
                                          "IntFd$DthPurchase$Yd$    IntAn$   IntFeed$ DthLoss$ Carcass$ YG$      "
                                          "Total$   Sale     NetRet   BrkEn"));
        for (const QString &line : lines)
            QCOMPARE(line.size(), EconomicSummaryLineWidth);
        const QStringList day2 = FieldsOf(lines[2]);
        QCOMPARE(day2[0], QStringLiteral("2   "));
        QCOMPARE(day2[1], QStringLiteral("0.20  "));
        QCOMPARE(day2[2], QStringLiteral("8.00  "));
        QCOMPARE(day2[3], QStringLiteral("16.00    "));   // the intake of days 1 and 2
        QCOMPARE(day2[4], QStringLiteral("3.20     "));
        QCOMPARE(day2[11], QStringLiteral("600.00   "));   // purchase, the same every day
        QCOMPARE(day2[Total], QStringLiteral("669.30   "));
        QCOMPARE(day2[Sale], QStringLiteral("634.20   "));
        QCOMPARE(day2[NetReturn], QStringLiteral("-35.10   "));
        const QStringList day1 = FieldsOf(lines[1]);
        QCOMPARE(day1[0], QStringLiteral("1   "));
        QCOMPARE(day1[3], QStringLiteral("8.00     "));   // one day's intake
        QCOMPARE(day1[5], QStringLiteral("8.00  "));      // 8 kg over 1 kg of gain
    }

    void noDaysShowTheHeadingOnly()
    {
        const Pass pass(2);
        const QStringList lines = LinesOf(pass.Text(0));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith(QStringLiteral("d   Feed$")));
    }

    void breakEvenDayIsAWholeDayInItsFiveCharacters_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("field");
        QTest::newRow("45") << 45 << QStringLiteral("45   ");
        QTest::newRow("130") << 130 << QStringLiteral("130  ");
        QTest::newRow("never") << 0 << QStringLiteral("     ");
    }
    void breakEvenDayIsAWholeDayInItsFiveCharacters()
    {
        QFETCH(int, day);
        QFETCH(QString, field);
        Pass pass(3);
        pass.results.breakEvenDay = day;
        const QStringList lines = LinesOf(pass.Text(3));
        for (int i = 1; i < lines.size(); ++i) {
            QCOMPARE(lines[i].size(), EconomicSummaryLineWidth);
            QCOMPARE(FieldsOf(lines[i])[BreakEven], field);
        }
    }

    void eachCallOpensAWindowOfItsOwn()
    {
        const Pass pass(120);
        const int before = OpenSummaryWindows();
        QPointer<frmInfo> first = ShowEconomicsProc(QStringLiteral("1042"), 120, pass.dietCost, pass.dmi, pass.results);
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QStringLiteral("Economic Summary for Animal ID# 1042"));
        const QStringList lines = LinesOf(first->Text());
        QCOMPARE(lines.size(), 121);
        for (const QString &line : lines)
            QCOMPARE(line.size(), EconomicSummaryLineWidth);
        QCOMPARE(FieldsOf(lines.last())[0], QStringLiteral("120 "));

        QPointer<frmInfo> second = ShowEconomicsProc(QStringLiteral("1043"), 60, pass.dietCost, pass.dmi, pass.results);
        QVERIFY(second && second != first);
        QCOMPARE(OpenSummaryWindows(), before + 2);
        QCOMPARE(first->windowTitle(), QStringLiteral("Economic Summary for Animal ID# 1042"));
        QCOMPARE(LinesOf(second->Text()).size(), 61);
        delete first;
        delete second;
    }

    // Windows of several animals cascade: each opens below and to the right of the last, which keeps its
    // title bar in view; all stay inside the screen's work area.
    void windowsCascade()
    {
        const Pass pass(30);
        QList<QPointer<frmInfo>> windows;
        for (int i = 0; i < 3; ++i) {
            windows << ShowEconomicsProc(QString::number(1042 + i), 30, pass.dietCost, pass.dmi, pass.results);
            QVERIFY(QTest::qWaitForWindowExposed(windows.last(), tarv::test::EventWaitMs));
        }
        const QRect area = windows[0]->screen()->availableGeometry();
        for (int i = 1; i < windows.size(); ++i) {
            const QRect earlier = windows[i - 1]->frameGeometry(), later = windows[i]->frameGeometry();
            QVERIFY2(later.left() > earlier.left() && later.top() > earlier.top(),
                     qPrintable(QStringLiteral("window %1 at %2,%3").arg(i).arg(later.left()).arg(later.top())));
            // The earlier window's title bar shows above the later window.
            QVERIFY(later.top() - earlier.top() >= windows[i - 1]->geometry().top() - earlier.top());
            QVERIFY(later.top() - earlier.top() >= 20);
            QVERIFY(area.contains(later));
        }
        for (const QPointer<frmInfo> &window : windows)
            delete window;

        // The last one closed, the next opens where a first one does.
        QPointer<frmInfo> alone = ShowEconomicsProc(QStringLiteral("2001"), 30, pass.dietCost, pass.dmi, pass.results);
        QPointer<frmInfo> reference = new frmInfo;
        reference->ShowModeless();
        QCOMPARE(alone->pos(), reference->pos());
        delete alone;
        delete reference;
    }

    void daysBeyondThePassOpenNoWindow()
    {
        const Pass pass(10);
        const int before = OpenSummaryWindows();
        try {
            ShowEconomicsProc(QStringLiteral("7"), 11, pass.dietCost, pass.dmi, pass.results);
            QFAIL("no error");
        } catch (const rt::RuntimeError &e) {
            QCOMPARE(e.number(), int(rt::ErrSubscript));
        }
        QCOMPARE(OpenSummaryWindows(), before);
    }
};

QTEST_MAIN(EconomicSummaryTest)
#include "tst_economic_summary.moc"
