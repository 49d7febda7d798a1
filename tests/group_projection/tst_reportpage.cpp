// The "Report" page after "Calculate" and the quick summary in the shared text window.
// With TARV_SCREENSHOT set to a file name, the Report page is saved there after a 365-day run of the
// library's model with every report ticked.

#include "EventWait.h"
#include "RecordingGrowthModel.h"
#include "ScriptedUi.h"
#include "SteerWindow.h"

#include "windows/QuickSummary.h"
#include "windows/frmInfo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

using namespace tarv;
using tarv::test::RecordingGrowthModel;
using tarv::test::ScriptedUi;

namespace {

// A new window with a steer of 300 kg on two periods of the given days, sold as a background lot on
// day 10, with every report and the quick summary ticked.
void Prepare(frmGrow &w, int days1, int days2)
{
    tarv::test::LoadSteer(w, days1, days2, {.profitPriceInterval = 0.05});
    GrowController &c = w.controller;
    c.SetInputText(9, QStringLiteral("0012"));
    c.SetCheck(QStringLiteral("Check7(3)"), 1);
    for (int k = 3; k <= 5; ++k)
        c.SetCheck(QStringLiteral("Check6(%1)").arg(k), 1);
    c.SetCheck(QStringLiteral("Check27"), 1);
    w.Refresh();
}

void Calculate(frmGrow &w) { tarv::test::Click(w, "Calculate"); }

void CloseSharedTextWindow()
{
    if (frmInfo *info = frmInfo::DefaultIfOpen())
        delete info;
}

} // namespace

class ReportPageTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CloseSharedTextWindow(); }

    void reportPageShowsTheReports()
    {
        ScriptedUi ui;
        RecordingGrowthModel model;
        frmGrow w;
        w.growthModel = &model;
        Prepare(w, 5, 10);
        w.controller.SetCheck(QStringLiteral("Check27"), 0);   // the run then shows the Report page
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));
        Calculate(w);

        QCOMPARE(w.SSTab2->currentIndex(), 2);
        auto *report = qobject_cast<QPlainTextEdit *>(w.Widget(QStringLiteral("ResultReport")));
        QVERIFY(report);
        const QString text = w.state.Control(QStringLiteral("ResultReport")).text;
        QCOMPARE(report->toPlainText(), text);
        const qsizetype growth = text.indexOf(QStringLiteral("-*-*- GROWTH REPORT -*-*-"));
        const qsizetype efficiency = text.indexOf(QStringLiteral("-*-*- ADJUSTED FEED EFFICIENCY REPORT -*-*-"));
        const qsizetype summary = text.indexOf(QStringLiteral("-*-*- SUMMARY REPORT -*-*-"));
        QVERIFY(growth >= 0 && growth < efficiency && efficiency < summary);
        // Columns line up only in a fixed-pitch font and without wrapping.
        QVERIFY(QFontInfo(report->font()).fixedPitch());
        QCOMPARE(report->lineWrapMode(), QPlainTextEdit::NoWrap);

        // A second run replaces the text: each report once.
        Calculate(w);
        const QString again = w.state.Control(QStringLiteral("ResultReport")).text;
        QCOMPARE(again.count(QStringLiteral("-*-*- GROWTH REPORT -*-*-")), 1);
        QCOMPARE(again.count(QStringLiteral("-*-*- SUMMARY REPORT -*-*-")), 1);
    }

    // "Calculate" stands over the inner pages' bottom right corner: it covers no scroll bar (the report
    // box's arrows among them) and no button of any of them.
    void calculateCoversNoScrollBarOrButton()
    {
        ScriptedUi ui;
        RecordingGrowthModel model;
        frmGrow w;
        w.growthModel = &model;
        Prepare(w, 5, 10);
        w.controller.SetCheck(QStringLiteral("Check27"), 0);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));
        Calculate(w);
        auto *calculate = qobject_cast<QWidget *>(w.Widget(QStringLiteral("Calculate")));
        QVERIFY(calculate && calculate->isVisible());
        for (int page = 0; page < w.SSTab2->count(); ++page) {
            w.SSTab2->setCurrentIndex(page);
            QCoreApplication::processEvents();
            const QRect covered(calculate->mapToGlobal(QPoint(0, 0)), calculate->size());
            int scrollBars = 0;
            for (QWidget *part : w.SSTab2->currentWidget()->findChildren<QWidget *>()) {
                if (!part->isVisible() || part == calculate ||
                    !(qobject_cast<QScrollBar *>(part) || qobject_cast<QAbstractButton *>(part)))
                    continue;
                scrollBars += qobject_cast<QScrollBar *>(part) ? 1 : 0;
                const QRect place(part->mapToGlobal(QPoint(0, 0)), part->size());
                QVERIFY2(!place.intersects(covered),
                         qPrintable(QStringLiteral("page %1: %2 %3").arg(page).arg(QString::fromLatin1(part->metaObject()->className()), part->objectName())));
            }
            if (page == 2)
                QVERIFY(scrollBars >= 2);   // the report box's two
        }
    }

    void quickSummaryCollectsInTheSharedTextWindow()
    {
        ScriptedUi ui;
        RecordingGrowthModel model;
        frmGrow w;
        w.growthModel = &model;
        Prepare(w, 5, 10);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));
        QVERIFY(!frmInfo::DefaultIfOpen());

        Calculate(w);
        frmInfo *info = frmInfo::DefaultIfOpen();
        QVERIFY(info);
        const QStringList first = QuickSummaryText().split(QLatin1Char('\n'));
        QCOMPARE(first.size(), 6);   // three header lines, an empty one, the data line, and the end
        QVERIFY(first[0].startsWith(QStringLiteral("ID#---------- -iBW- -Age- -AFBW- ----BkGrd Days--- ")));
        QVERIFY(first[4].startsWith(QStringLiteral("0012          300.0   12   550.0    10 ")));
        QCOMPARE(first[4].size(), 33 + 18);
        QVERIFY(info->isVisible());
        // 12600 twips wide, or as wide as a narrower screen leaves room for with the frame.
        const QRect area = info->screen()->availableGeometry();
        QVERIFY2(info->state().width == 12600 || info->frameGeometry().width() + 8 >= area.width(),
                 qPrintable(QString::number(info->state().width)));
        QVERIFY(area.contains(info->frameGeometry()));
        if (const QString folder = qEnvironmentVariable("TARV_SCREENSHOT_DIR"); !folder.isEmpty()) {
            // The whole screen: where the quick summary stands beside the scenario window.
            QTest::qWait(300);
            QVERIFY(info->screen()->grabWindow(0).save(folder + QStringLiteral("/quick-summary.png")));
        }
        QCOMPARE(info->state().check2, 1);
        QCOMPARE(info->state().check3, 1);

        // The next run adds its line under the same header; the window is left as the user put it.
        info->hide();
        Calculate(w);
        QCOMPARE(QuickSummaryText(), first.join(QLatin1Char('\n')) + first[4] + QLatin1Char('\n'));
        QVERIFY(!info->isVisible());

        // After "Clean" the next run writes the header again and shows the window.
        ui.answers << MsgResult::Yes;
        info->Command5->click();
        QVERIFY(QuickSummaryText().isEmpty());
        Calculate(w);
        QCOMPARE(QuickSummaryText(), first.join(QLatin1Char('\n')));
        QVERIFY(info->isVisible());
    }

    void quickSummaryFollowsOtherTextWithoutHeader()
    {
        ScriptedUi ui;
        RecordingGrowthModel model;
        frmGrow w;
        w.growthModel = &model;
        Prepare(w, 5, 10);
        SetQuickSummaryText(QStringLiteral("Ration group 1: finisher\n"));
        frmInfo *info = frmInfo::DefaultIfOpen();
        const int width = info->state().width;
        Calculate(w);
        const QStringList lines = QuickSummaryText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Ration group 1: finisher"));
        QVERIFY(lines[1].startsWith(QStringLiteral("0012 ")));
        QVERIFY(!info->isVisible());
        QCOMPARE(info->state().width, width);
    }

    void screenshot()
    {
        const QString path = qEnvironmentVariable("TARV_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("TARV_SCREENSHOT names no file");
        ScriptedUi ui;
        frmGrow w;   // the library's model
        Prepare(w, 30, 335);
        w.controller.SetInputText(1, QStringLiteral("350"));
        w.controller.SetInputText(2, QStringLiteral("580"));
        for (int k = 0; k < 5; ++k)
            w.controller.SetCheck(QStringLiteral("Check7(%1)").arg(k), k == 2 ? 0 : 1);
        w.controller.SetCheck(QStringLiteral("Check27"), 0);
        w.controller.SelectOption(QStringLiteral("Option4"), 1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));
        ui.answers << MsgResult::Yes;   // an end point the periods do not reach: go on
        Calculate(w);
        QCOMPARE(w.SSTab2->currentIndex(), 2);
        auto *report = qobject_cast<QPlainTextEdit *>(w.Widget(QStringLiteral("ResultReport")));
        const qsizetype summary = report->toPlainText().indexOf(QStringLiteral("-*-*- SUMMARY REPORT"));
        QTextCursor cursor = report->textCursor();
        cursor.setPosition(int(summary));
        report->setTextCursor(cursor);
        report->verticalScrollBar()->setValue(report->document()->findBlock(int(summary)).blockNumber());
        QTest::qWait(200);
        QVERIFY(w.grab().save(path));
    }
};

QTEST_MAIN(ReportPageTest)
#include "tst_reportpage.moc"
