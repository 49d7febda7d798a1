// The "Simulation" page after "Calculate": the table shows the run, keeps its fixed columns in view and
// is not rewritten while the user types elsewhere; the model's messages open a text window.
// With TARV_SCREENSHOT set to a file name, the page is saved there after a 365-day run of the library's
// model with "Fix date column?" ticked and the table scrolled to the right.

#include "EventWait.h"
#include "RecordingGrowthModel.h"
#include "ScriptedUi.h"
#include "SteerWindow.h"

#include "group_projection/ResultGridView.h"
#include "windows/frmInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace tarv;
using tarv::test::Click;
using tarv::test::RecordingGrowthModel;
using tarv::test::ScriptedUi;

namespace {

// A new window with the steer on two periods of the given days.
void Prepare(frmGrow &w, int days1, int days2)
{
    tarv::test::LoadSteer(w, days1, days2);
    w.Refresh();
}

QTableWidget *Table(frmGrow &w) { return qobject_cast<QTableWidget *>(w.Widget(QStringLiteral("ResultGrid"))); }

} // namespace

class SimulationPageTest : public QObject {
    Q_OBJECT

private slots:
    void calculateFillsTheTable()
    {
        ScriptedUi ui;
        RecordingGrowthModel model;
        model.message = "Intake was limited on day 3";
        frmGrow w;
        w.growthModel = &model;
        Prepare(w, 5, 10);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));
        QTableWidget *table = Table(w);
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("SBW, kg"));

        Click(w, "Calculate");
        QCOMPARE(model.calls.size(), size_t(1));
        QCOMPARE(table->rowCount(), 17);
        QCOMPARE(table->columnCount(), 47);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("0"));
        QCOMPARE(table->item(16, 1)->text(), QStringLiteral("Mar/17/24"));
        QCOMPARE(table->item(0, 5)->text(), QStringLiteral("288.00"));
        QCOMPARE(table->item(0, 5)->textAlignment(), int(Qt::AlignCenter));
        QVERIFY(table->columnWidth(1) > table->fontMetrics().horizontalAdvance(QStringLiteral("Mar/01/24")));
        auto *endPoints = qobject_cast<QPlainTextEdit *>(w.Widget(QStringLiteral("DTFText")));
        QVERIFY(endPoints->toPlainText().startsWith(QStringLiteral("Select    :0 (Mar/01/24)\nChoice    :")));
        QCOMPARE(w.SSTab2->currentIndex(), 2);

        // The model's messages are in a new text window.
        frmInfo *messages = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *info = qobject_cast<frmInfo *>(top); info && info->isVisible())
                messages = info;
        QVERIFY(messages);
        QCOMPARE(messages->Text(), QStringLiteral("Intake was limited on day 3\n"));
        messages->close();

        // Typing in a box does not rewrite the table's cells.
        const int fills = w.ResultView()->Fills();
        QTableWidgetItem *cell = table->item(10, 20);
        auto *age = qobject_cast<QLineEdit *>(w.Widget(QStringLiteral("InputCell(48)")));
        QTest::keyClicks(age, QStringLiteral("34"));
        QCOMPARE(w.state.InputCell(48).text, QStringLiteral("1234"));
        QCOMPARE(w.ResultView()->Fills(), fills);
        QCOMPARE(table->item(10, 20), cell);
    }

    void fixedColumnsStayInView()
    {
        ScriptedUi ui;
        RecordingGrowthModel model;
        frmGrow w;
        w.growthModel = &model;
        Prepare(w, 30, 60);
        w.SSTab2->setCurrentIndex(1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));
        QTableView *fixed = w.ResultView()->FixedColumns();
        QVERIFY(fixed->isColumnHidden(1));   // the day alone in a new window

        Click(w, "Calculate");
        w.SSTab2->setCurrentIndex(1);
        auto *check1 = qobject_cast<QCheckBox *>(w.Widget(QStringLiteral("Check1")));
        check1->click();
        QCOMPARE(w.state.ResultGrid.fixedCols, 2);
        QTableWidget *table = Table(w);
        QVERIFY(!fixed->isColumnHidden(0) && !fixed->isColumnHidden(1) && fixed->isColumnHidden(2));
        QCOMPARE(fixed->width(), table->columnWidth(0) + table->columnWidth(1));
        QVERIFY(fixed->isVisible());

        // Scrolled to the right and down, the day and date of the rows in view are still shown.
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        QVERIFY(table->horizontalScrollBar()->value() > 0);
        QCOMPARE(fixed->verticalScrollBar()->value(), table->verticalScrollBar()->value());
        QCOMPARE(fixed->x(), table->frameWidth());
        const QModelIndex lastDay = fixed->indexAt(QPoint(2, fixed->viewport()->height() - 2));
        QCOMPARE(lastDay.row(), 91);   // day 91, the last

        check1->click();
        QVERIFY(fixed->isColumnHidden(1));
        QCOMPARE(fixed->width(), table->columnWidth(0));
    }

    // A year of the library's model in English units: past 1,000 lb the weights take seven characters,
    // and every day's text of every column shows whole in its column (the view cuts a text that is
    // wider than its column less the item's margins).
    void englishColumnsFitEveryDay()
    {
        ScriptedUi ui;
        frmGrow w;
        Prepare(w, 30, 335);
        w.controller.SetInputText(1, QStringLiteral("350"));
        w.controller.SetInputText(2, QStringLiteral("580"));
        w.controller.SelectOption(QStringLiteral("Unit"), 1);
        QVERIFY(!w.state.IsMetric);
        w.Refresh();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));
        Click(w, "Calculate");
        QTableWidget *table = Table(w);
        QCOMPARE(table->rowCount(), 367);
        QCOMPARE(table->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("SBW, lb"));
        QVERIFY(table->item(300, 5)->text().size() >= 7);   // day 300: over 1,000 lb

        const QFontMetrics metrics = table->fontMetrics();
        const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        QStringList cut;
        for (int c = 0; c < table->columnCount(); ++c)
            for (int r = 0; r < table->rowCount(); ++r)
                if (const QString text = table->item(r, c) ? table->item(r, c)->text() : QString();
                    metrics.horizontalAdvance(text) + margins > table->columnWidth(c))
                    cut << QStringLiteral("%1 (column %2, row %3, %4 pixels)").arg(text).arg(c).arg(r).arg(table->columnWidth(c));
        QVERIFY2(cut.isEmpty(), qPrintable(QString::number(cut.size()) + QStringLiteral(" cut, first ") + cut.value(0)));
    }

    // Past day 9,999 the day takes five digits: the day column, like the others, shows every day whole
    // rather than cut to "10...".
    void dayColumnFitsFiveDigitDays()
    {
        ScriptedUi ui;
        RecordingGrowthModel model;
        model.gain = 0.01;
        frmGrow w;
        w.growthModel = &model;
        Prepare(w, 5000, 5010);
        w.SSTab2->setCurrentIndex(1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));
        Click(w, "Calculate");
        QTableWidget *table = Table(w);
        QCOMPARE(table->rowCount(), 10012);
        QCOMPARE(table->item(10011, 0)->text(), QStringLiteral("10011"));
        const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        QVERIFY2(table->fontMetrics().horizontalAdvance(QStringLiteral("10011")) + margins <= table->columnWidth(0),
                 qPrintable(QString::number(table->columnWidth(0)) + QStringLiteral(" pixels")));
        QCOMPARE(w.ResultView()->FixedColumns()->width(), table->columnWidth(0));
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
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));
        Click(w, "Calculate");
        w.SSTab2->setCurrentIndex(1);
        qobject_cast<QCheckBox *>(w.Widget(QStringLiteral("Check1")))->click();
        QTableWidget *table = Table(w);
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum() / 2);
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 3);
        QTest::qWait(200);
        QVERIFY(w.grab().save(path));
    }
};

QTEST_MAIN(SimulationPageTest)
#include "tst_simulationpage.moc"
