#include "windows/frmInterpolation.h"

#include "EventWait.h"
#include "ScriptedUi.h"
#include "windows/WindowSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include <initializer_list>
#include <string_view>

using namespace tarv;

namespace {

void SetPoints(frmInterpolation &w, const QList<QPair<QString, QString>> &points)
{
    int row = 1;
    for (const auto &p : points) {
        w.state().grids[0].Cell(row, 1) = p.first;
        w.state().grids[0].Cell(row, 2) = p.second;
        ++row;
    }
}

// Keys as the user types them, each to the widget that has the focus: "Tab" and "Shift+Tab" are those
// keys, anything else is typed character by character.
void Type(std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        QVERIFY2(QApplication::focusWidget(), key);
        if (qstrcmp(key, "Tab") == 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else if (qstrcmp(key, "Shift+Tab") == 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        else
            for (const char c : std::string_view(key))
                QTest::keyClicks(QApplication::focusWidget(), QString(QChar::fromLatin1(c)));
    }
}

// A grid's cells, row by row, the row numbers first.
QString Rows(const QTableWidget *grid)
{
    QStringList rows;
    for (int r = 1; r < grid->rowCount(); ++r)
        rows << QStringLiteral("%1 %2 %3").arg(grid->item(r, 0)->text(), grid->item(r, 1)->text(),
                                               grid->item(r, 2)->text());
    return rows.join(QLatin1String(" | "));
}

} // namespace

class TestInterpolation : public QObject {
    Q_OBJECT
private slots:
    void loadsEmpty();
    void methods_data();
    void methods();
    void tooFewPoints();
    void rowsAndPointsAsTyped();
    void applyRowCount();
    void floatingEditor();
    void tab();
    void oneProgramWideWindow();
};

void TestInterpolation::loadsEmpty()
{
    frmInterpolation w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Interpolation"));
    QCOMPARE(w.FG1->rowCount(), 6);
    QCOMPARE(w.FG2->columnCount(), 3);
    QCOMPARE(w.FG1->item(0, 1)->text(), QStringLiteral("X"));
    QCOMPARE(w.FG2->item(0, 2)->text(), QStringLiteral("Y"));
    QCOMPARE(w.FG1->item(5, 0)->text(), QStringLiteral(" 5"));
    QCOMPARE(w.Text1->text(), QStringLiteral("5"));
    QVERIFY(w.Option1[0]->isChecked());
    QCOMPARE(w.size(), FixedInnerSize(7065, 7770, 6880, 7632));
}

void TestInterpolation::methods_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("xs");
    QTest::addColumn<QStringList>("ys");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("estimate");
    const QStringList square = {"1", "2", "3"};
    const QStringList squares = {"1", "4", "9"};
    QTest::newRow("Lagrange x^2") << 0 << square << squares << "4" << "16";
    QTest::newRow("barycentric x^2") << 1 << square << squares << "2.5" << "6.25";
    QTest::newRow("Newton x^3") << 2 << QStringList{"0", "1", "2", "3"} << QStringList{"0", "1", "8", "27"}
                                << "1.5" << "3.38";   // 3.375 to 2 decimals
    QTest::newRow("cubic spline line") << 3 << QStringList{"1", "2", "4", "5"}
                                       << QStringList{"-1", "1", "5", "7"} << "3" << "3";
    QTest::newRow("regression") << 4 << square << QStringList{"2", "4", "6"} << "5" << "10";
    QTest::newRow("regression, scattered") << 4 << QStringList{"0", "1", "2", "3"}
                                           << QStringList{"1", "2", "5", "6"} << "-1" << "-1";
}

void TestInterpolation::methods()
{
    QFETCH(int, method);
    QFETCH(QStringList, xs);
    QFETCH(QStringList, ys);
    QFETCH(QString, x);
    QFETCH(QString, estimate);
    test::ScriptedUi ui;
    frmInterpolation w;
    w.Option1[method]->click();
    QList<QPair<QString, QString>> points;
    for (int i = 0; i < xs.size(); ++i)
        points.append({xs[i], ys[i]});
    SetPoints(w, points);
    w.state().grids[1].Cell(1, 1) = x;
    w.Refresh();
    w.Command1->click();
    QVERIFY2(ui.prompts.isEmpty(), qPrintable(ui.messages().join('|')));
    QCOMPARE(w.FG2->item(1, 2)->text(), estimate);
}

void TestInterpolation::tooFewPoints()
{
    test::ScriptedUi ui;
    frmInterpolation w;
    SetPoints(w, {{"1", "1"}, {"2", "4"}});
    w.state().grids[1].Cell(1, 1) = QStringLiteral("4");
    w.state().grids[1].Cell(1, 2) = QStringLiteral("old");
    w.Refresh();
    w.Command1->click();
    QCOMPARE(ui.messages(), QStringList{"At least 3 points are required. Computation abandoned."});
    QCOMPARE(ui.prompts.first().icon, MsgIcon::Critical);
    QCOMPARE(ui.prompts.first().title, QStringLiteral("Tarvane"));
    QCOMPARE(w.FG2->item(1, 2)->text(), QStringLiteral("old"));
}

void TestInterpolation::rowsAndPointsAsTyped()
{
    test::ScriptedUi ui;
    frmInterpolation w;
    // An empty Y is 0; a Y without an X is no point; negative numbers stay negative.
    SetPoints(w, {{"-1", "1"}, {"", "99"}, {"0", ""}, {"1", "1"}});
    auto &targets = w.state().grids[1];
    targets.Cell(1, 1) = QStringLiteral("2");
    targets.Cell(2, 2) = QStringLiteral("keep");
    targets.Cell(3, 1) = QStringLiteral("-2");
    w.Refresh();
    w.Command1->click();   // Lagrange through (-1, 1), (0, 0), (1, 1): x^2
    QVERIFY(ui.prompts.isEmpty());
    QCOMPARE(w.FG2->item(1, 2)->text(), QStringLiteral("4"));
    QCOMPARE(w.FG2->item(2, 2)->text(), QStringLiteral("keep"));
    QCOMPARE(w.FG2->item(3, 2)->text(), QStringLiteral("4"));

    // No X to estimate: nothing happens and nothing is said.
    for (int r = 1; r <= 5; ++r)
        targets.Cell(r, 1).clear();
    w.Refresh();
    w.Command1->click();
    QVERIFY(ui.prompts.isEmpty());

    // A point that is not a number is reported.
    w.state().grids[0].Cell(1, 2) = QStringLiteral("abc");
    targets.Cell(1, 1) = QStringLiteral("2");
    w.Refresh();
    w.Command1->click();
    QCOMPARE(ui.prompts.size(), 1);
}

void TestInterpolation::applyRowCount()
{
    frmInterpolation w;
    w.FG1->setCurrentCell(3, 2);
    w.Text1->setText(QStringLiteral("3"));
    emit w.Text1->textEdited(w.Text1->text());
    w.Command9->click();
    QCOMPARE(w.FG1->rowCount(), 6);

    w.Text1->setText(QStringLiteral("10"));
    emit w.Text1->textEdited(w.Text1->text());
    w.Command9->click();
    QCOMPARE(w.FG1->rowCount(), 11);
    QCOMPARE(w.FG1->item(10, 0)->text(), QStringLiteral(" 10"));
    QCOMPARE(w.FG2->rowCount(), 6);
    QCOMPARE(w.FG1->currentRow(), 1);
    QCOMPARE(w.FG1->currentColumn(), 1);
    QCOMPARE(w.FG2->currentRow(), 1);

    w.Text1->setText(QStringLiteral("4.5"));   // 5.5 rows: halves to even
    emit w.Text1->textEdited(w.Text1->text());
    w.Command9->click();
    QCOMPARE(w.FG1->rowCount(), 6);

    w.Text1->setText(QStringLiteral("abc"));
    emit w.Text1->textEdited(w.Text1->text());
    w.Command9->click();
    QCOMPARE(w.FG1->rowCount(), 6);
}

void TestInterpolation::floatingEditor()
{
    test::ScriptedUi ui;
    frmInterpolation w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, tarv::test::EventWaitMs));
    w.FG1->setFocus();
    w.FG1->setCurrentCell(2, 1);

    // A letter replaces the cell's text; Enter writes it back and keeps the cell.
    QTest::keyClick(w.FG1, Qt::Key_A, Qt::NoModifier);
    QVERIFY(w.TxtEdit1->isVisible());
    QCOMPARE(w.TxtEdit1->text(), QStringLiteral("a"));
    QTest::keyClicks(w.TxtEdit1, QStringLiteral("bc"));
    QTest::keyClick(w.TxtEdit1, Qt::Key_Return);
    QVERIFY(!w.TxtEdit1->isVisible());
    QCOMPARE(w.FG1->item(2, 1)->text(), QStringLiteral("abc"));
    QCOMPARE(w.FG1->currentRow(), 2);

    // A space opens the editor on the cell's own text; Escape drops what was typed.
    QTest::keyClick(w.FG1, Qt::Key_Space);
    QCOMPARE(w.TxtEdit1->text(), QStringLiteral("abc"));
    QTest::keyClicks(w.TxtEdit1, QStringLiteral("xyz"));
    QTest::keyClick(w.TxtEdit1, Qt::Key_Escape);
    QCOMPARE(w.FG1->item(2, 1)->text(), QStringLiteral("abc"));

    // Down writes back and moves one row down.
    QTest::keyClick(w.FG1, Qt::Key_7);
    QTest::keyClick(w.TxtEdit1, Qt::Key_Down);
    QCOMPARE(w.FG1->item(2, 1)->text(), QStringLiteral("7"));
    QCOMPARE(w.FG1->currentRow(), 3);
    // Up does not climb into the headings.
    w.FG1->setCurrentCell(1, 1);
    QTest::keyClick(w.FG1, Qt::Key_1);
    QTest::keyClick(w.TxtEdit1, Qt::Key_Up);
    QCOMPARE(w.FG1->item(1, 1)->text(), QStringLiteral("1"));
    QCOMPARE(w.FG1->currentRow(), 1);

    // Text still in an open editor counts for "&Estimate", pressed by the mouse or by its access key.
    SetPoints(w, {{"1", "1"}, {"2", "4"}});
    w.state().grids[1].Cell(1, 1) = QStringLiteral("4");
    w.Refresh();
    w.FG1->setCurrentCell(3, 1);
    QTest::keyClick(w.FG1, Qt::Key_3);
    QTest::keyClick(w.TxtEdit1, Qt::Key_Tab);   // Tab stores the text and moves on to Y
    QCOMPARE(w.FG1->item(3, 1)->text(), QStringLiteral("3"));
    QVERIFY(!w.TxtEdit1->isVisible());
    w.FG1->setFocus();
    w.FG1->setCurrentCell(3, 2);
    QTest::keyClick(w.FG1, Qt::Key_9);
    QVERIFY(w.TxtEdit1->hasFocus());
    w.Command1->click();   // the focus stays in the editor
    QVERIFY(ui.messages().isEmpty());
    QCOMPARE(w.FG2->item(1, 2)->text(), QStringLiteral("16"));   // through (1, 1), (2, 4), (3, 9)
    QVERIFY(!w.TxtEdit1->isVisible());
}

// Tab stores the value in the cell it was typed for and goes from X to Y and from Y to the next row's X,
// never onto the row numbers; Shift+Tab goes back the same way. Past the grid's last cell the focus goes
// on to the next control.
void TestInterpolation::tab()
{
    test::ScriptedUi ui;
    frmInterpolation w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w, tarv::test::EventWaitMs));
    w.FG1->setFocus();
    w.FG1->setCurrentCell(1, 1);
    QCOMPARE(QApplication::focusWidget(), w.FG1);

    Type({"1", "Tab", "1", "Tab", "2", "Tab", "4", "Tab", "3", "Tab"});
    QCOMPARE(Rows(w.FG1), QStringLiteral(" 1 1 1 |  2 2 4 |  3 3  |  4   |  5  "));
    QCOMPARE(w.FG1->currentRow(), 3);   // the highlight is where the next typing goes
    QCOMPARE(w.FG1->currentColumn(), 2);
    Type({"9", "Shift+Tab", "Shift+Tab", "Shift+Tab", "5"});
    QCOMPARE(w.FG1->currentRow(), 2);
    QCOMPARE(w.FG1->currentColumn(), 1);
    Type({"Tab"});
    QCOMPARE(Rows(w.FG1), QStringLiteral(" 1 1 1 |  2 5 4 |  3 3 9 |  4   |  5  "));
    QCOMPARE(w.state().grids[0].row, 2);
    QCOMPARE(w.state().grids[0].col, 2);

    // A key typed on a row number goes into that row's X.
    w.FG1->setCurrentCell(4, 0);
    Type({"6", "Tab", "36"});
    QCOMPARE(Rows(w.FG1), QStringLiteral(" 1 1 1 |  2 5 4 |  3 3 9 |  4 6  |  5  "));
    QVERIFY(w.TxtEdit1->isVisible());
    QCOMPARE(w.TxtEdit1->text(), QStringLiteral("36"));

    // Past the last cell of the known points the focus goes on, to the grid of X values to estimate.
    Type({"Tab", "7", "Tab", "49", "Tab"});
    QCOMPARE(Rows(w.FG1), QStringLiteral(" 1 1 1 |  2 5 4 |  3 3 9 |  4 6 36 |  5 7 49"));
    QCOMPARE(QApplication::focusWidget(), w.FG2);
    QCOMPARE(w.FG1->currentRow(), 5);
    QCOMPARE(w.FG1->currentColumn(), 2);
    w.FG2->setCurrentCell(1, 1);
    Type({"4", "Tab"});
    QCOMPARE(w.FG2->item(1, 1)->text(), QStringLiteral("4"));
    QCOMPARE(w.FG2->currentColumn(), 2);
    QVERIFY(ui.messages().isEmpty());
}

void TestInterpolation::oneProgramWideWindow()
{
    QWidget main;
    ShowInterpolationTool(&main);
    auto windows = main.findChildren<frmInterpolation *>();
    QCOMPARE(windows.size(), 1);
    windows.first()->state().grids[0].Cell(1, 1) = QStringLiteral("7");
    ShowInterpolationTool(&main);   // the same window, with its contents
    windows = main.findChildren<frmInterpolation *>();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first()->state().grids[0].Cell(1, 1), QStringLiteral("7"));
    QVERIFY(windows.first()->isWindow());
    windows.first()->close();
    QTRY_VERIFY_WITH_TIMEOUT(main.findChildren<frmInterpolation *>().isEmpty(), tarv::test::EventWaitMs);
}

QTEST_MAIN(TestInterpolation)
#include "tst_interpolation.moc"
