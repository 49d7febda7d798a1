// The one floating cell editor, on the periods grid of the scenario window and on the feed list:
// opening, keys, commits (also when the editor loses the focus and before saving), fixed cells.

#include "EventWait.h"
#include "ScriptedUi.h"

#include "scenario/frmGrow.h"
#include "windows/FloatingCellEditor.h"
#include "windows/frmFeeds.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace tarv;
using tarv::test::ScriptedUi;

namespace {

// One window with a grid and its editor, in the grid's own rows and columns (row 0 the captions).
struct Subject {
    std::unique_ptr<QWidget> window;
    QTableWidget *table = nullptr;
    QLineEdit *editor = nullptr;
    int rowOffset = 0;                       // grid row of the table widget's row 0
    int lastRow = 0, lastCol = 0;
    std::function<QString &(int, int)> cell;
    std::function<std::pair<int, int>()> current;
    QAbstractButton *confirm = nullptr;      // a button that takes what the grid holds
    std::function<QString()> confirmedText;  // what that button saw in cell (1, 1)
    bool canMakeCaptionCurrent = false;

    void Show()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), tarv::test::EventWaitMs));
        table->setFocus();
    }
    void Go(int row, int col) { table->setCurrentCell(row - rowOffset, col); }
    QRect CellRect(int row, int col) { return table->visualItemRect(table->item(row - rowOffset, col)); }
    void DoubleClick(int row, int col)
    {
        const QPoint at = CellRect(row, col).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);   // a double-click starts as a click
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    }
    void Refresh()
    {
        if (auto *grow = qobject_cast<frmGrow *>(window.get()))
            grow->Refresh();
        else
            static_cast<frmFeeds *>(window.get())->SetFeeds({});
    }
};


Subject Periods()
{
    Subject s;
    auto *grow = new frmGrow;
    s.window.reset(grow);
    grow->Form_Load();
    grow->controller.SetInputText(5, QStringLiteral("3"));
    grow->state.SSTab1 = 0;
    grow->Refresh();
    s.table = static_cast<QTableWidget *>(grow->Widget(QStringLiteral("FG1")));
    s.editor = static_cast<QLineEdit *>(grow->Widget(QStringLiteral("TxtEditBox")));
    s.lastRow = 3;
    s.lastCol = 8;
    s.cell = [grow](int r, int c) -> QString & { return grow->state.FG1.Cell(r, c); };
    s.current = [grow] { return std::pair{grow->state.FG1.row, grow->state.FG1.col}; };
    // Save with no name chosen: the open edit is stored before the dialog.
    s.confirm = static_cast<QAbstractButton *>(grow->Widget(QStringLiteral("Save")));
    s.confirmedText = [grow] { return grow->state.FG1.Cell(1, 1); };
    s.canMakeCaptionCurrent = true;
    return s;
}

Subject FeedList()
{
    Subject s;
    auto *feeds = new frmFeeds(true);
    s.window.reset(feeds);
    s.table = feeds->Fg2;
    s.editor = feeds->TxtEdit;
    s.rowOffset = 1;
    s.lastRow = 50;
    s.lastCol = 3;
    s.cell = [feeds](int r, int c) -> QString & { return feeds->state().cells[size_t(r)][size_t(c)]; };
    s.current = [feeds] { return std::pair{feeds->state().row, feeds->state().col}; };
    s.confirm = feeds->Command1;
    s.confirmedText = [feeds] { return feeds->Feeds().value(0).name; };
    return s;
}

using Make = Subject (*)();

} // namespace

class CellEditorTest : public QObject {
    Q_OBJECT
private slots:

    void keys_data()
    {
        QTest::addColumn<int>("subject");   // 0 periods grid, 1 feed list
        QTest::newRow("periods") << 0;
        QTest::newRow("feed list") << 1;
    }
    void keys()
    {
        QFETCH(int, subject);
        ScriptedUi ui;
        Subject s = subject == 0 ? Periods() : FeedList();
        s.cell(1, 1) = QStringLiteral("150");
        s.Refresh();
        s.Show();

        // A typed digit replaces the text; Enter stores it and moves right.
        s.Go(1, 1);
        QTest::keyClick(s.table, Qt::Key_7);
        QVERIFY(s.editor->isVisible());
        QCOMPARE(s.editor->text(), QStringLiteral("7"));
        QCOMPARE(s.editor->cursorPosition(), 1);
        QCOMPARE(s.editor->geometry(), EditorRectOverCell(s.CellRect(1, 1)));
        QCOMPARE(s.editor->width(), s.CellRect(1, 1).width() - 1);   // 8 twips less
        QTest::keyClick(s.editor, Qt::Key_Return);
        QCOMPARE(s.cell(1, 1), QStringLiteral("7"));
        QCOMPARE(s.current(), (std::pair{1, 2}));
        QCOMPARE(s.table->currentColumn(), 2);
        QVERIFY(!s.editor->isVisible());

        // Double-click, Space and Backspace open on the cell's own text, caret at its end, the key not typed.
        s.cell(1, 1) = QStringLiteral("150");
        s.Refresh();
        const std::function<void()> openers[] = {
            [&] { s.DoubleClick(1, 1); },
            [&] { QTest::keyClick(s.table, Qt::Key_Space); },
            [&] { QTest::keyClick(s.table, Qt::Key_Backspace); },
        };
        for (const auto &open : openers) {
            s.Go(1, 1);
            s.table->setFocus();
            open();
            QVERIFY2(s.editor->isVisible(), qPrintable(QString::number(&open - openers)));   // which opener
            QCOMPARE(s.editor->text(), QStringLiteral("150"));
            QCOMPARE(s.editor->cursorPosition(), 3);
            // Esc drops what was typed and leaves the window open.
            QTest::keyClicks(s.editor, QStringLiteral("99"));
            QTest::keyClick(s.editor, Qt::Key_Escape);
            QVERIFY(!s.editor->isVisible());
            QCOMPARE(s.cell(1, 1), QStringLiteral("150"));
            QVERIFY(s.window->isVisible());
            QVERIFY(ui.prompts.isEmpty());
        }

        // Enter in the last column goes to column 1 of the next row; in the last cell it stays.
        s.Go(1, s.lastCol);
        QTest::keyClick(s.table, Qt::Key_A);
        QTest::keyClick(s.editor, Qt::Key_Return);
        QCOMPARE(s.cell(1, s.lastCol), QStringLiteral("a"));
        QCOMPARE(s.current(), (std::pair{2, 1}));
        s.Go(s.lastRow, s.lastCol);
        QTest::keyClick(s.table, Qt::Key_B);
        QTest::keyClick(s.editor, Qt::Key_Return);
        QCOMPARE(s.cell(s.lastRow, s.lastCol), QStringLiteral("b"));
        QCOMPARE(s.current(), (std::pair{s.lastRow, s.lastCol}));
        // Down in the last row and Up in row 1 store and stay.
        QTest::keyClick(s.table, Qt::Key_C);
        QTest::keyClick(s.editor, Qt::Key_Down);
        QCOMPARE(s.cell(s.lastRow, s.lastCol), QStringLiteral("c"));
        QCOMPARE(s.current(), (std::pair{s.lastRow, s.lastCol}));
        s.Go(1, 2);
        QTest::keyClick(s.table, Qt::Key_4);
        QTest::keyClick(s.editor, Qt::Key_Up);
        QCOMPARE(s.cell(1, 2), QStringLiteral("4"));
        QCOMPARE(s.current(), (std::pair{1, 2}));
        QTest::keyClick(s.table, Qt::Key_5);
        QTest::keyClick(s.editor, Qt::Key_Down);
        QCOMPARE(s.cell(1, 2), QStringLiteral("5"));
        QCOMPARE(s.current(), (std::pair{2, 2}));
        // Clicking another cell stores the text in the cell it was typed for.
        QTest::keyClick(s.table, Qt::Key_6);
        QTest::mouseClick(s.table->viewport(), Qt::LeftButton, {}, s.CellRect(1, 3).center());
        QCOMPARE(s.cell(2, 2), QStringLiteral("6"));
        QCOMPARE(s.current(), (std::pair{1, 3}));
        QVERIFY(!s.editor->isVisible());
    }

    void aButtonClickedWithTheEditorOpenSeesTheText_data() { keys_data(); }
    void aButtonClickedWithTheEditorOpenSeesTheText()
    {
        QFETCH(int, subject);
        ScriptedUi ui;
        Subject s = subject == 0 ? Periods() : FeedList();
        if (subject == 1) {   // a list the Ok button accepts
            s.cell(1, 2) = QStringLiteral("100");
            s.Refresh();
        }
        s.Show();
        s.Go(1, 1);
        QTest::keyClicks(s.table, QStringLiteral("C"));
        QTest::keyClicks(s.editor, QStringLiteral("orn"));
        QVERIFY(s.editor->isVisible());
        QTest::mouseClick(s.confirm, Qt::LeftButton);
        QCOMPARE(s.confirmedText(), QStringLiteral("Corn"));
        QCOMPARE(s.cell(1, 1), QStringLiteral("Corn"));
        if (subject == 1)   // the periods grid's Save goes on to ask for a file name
            QVERIFY(ui.prompts.isEmpty());
    }

    void aCaptionCellOpensNothing()
    {
        ScriptedUi ui;
        Subject s = Periods();
        s.Show();
        auto *grow = static_cast<frmGrow *>(s.window.get());
        // After a layout the caption cell of the last column may be current.
        grow->state.FG1.row = 0;
        grow->state.FG1.col = 8;
        grow->Refresh();
        QCOMPARE(s.table->currentRow(), 0);
        QTest::keyClick(s.table, Qt::Key_7);
        QVERIFY(!s.editor->isVisible());
        QCOMPARE(s.cell(0, 8), QStringLiteral("$/kg DM"));
        s.DoubleClick(2, 0);
        QVERIFY(!s.editor->isVisible());
        QCOMPARE(s.cell(2, 0), QStringLiteral(" 2"));
    }

    void savingFromTheMenuStoresTheOpenEdit()
    {
        // The menu's Save takes no focus from the editor: the window stores what it holds first.
        ScriptedUi ui;
        Subject s = Periods();
        s.Show();
        auto *grow = static_cast<frmGrow *>(s.window.get());
        s.Go(1, 1);
        QTest::keyClicks(s.table, QStringLiteral("4"));
        QTest::keyClicks(s.editor, QStringLiteral("5"));
        QVERIFY(s.editor->hasFocus());
        grow->Save_Click();
        QCOMPARE(grow->state.FG1.Cell(1, 1), QStringLiteral("45"));
        QCOMPARE(grow->state.PeriodDays[1], 45);   // and the arrays have it
        QVERIFY(!s.editor->isVisible());
    }

    void theOtherGridsTakeInputOnlyWhileEnabled()
    {
        ScriptedUi ui;
        frmGrow grow;
        grow.Form_Load();
        CellEditor &environment = *grow.controller.Editor(QStringLiteral("Fg2"));
        CellEditor &settings = *grow.controller.Editor(QStringLiteral("Fg3"));
        grow.state.Fg2.row = 1;
        grow.state.Fg2.col = 1;
        QVERIFY(environment.Open(u'2'));
        environment.TextEdited(QStringLiteral("21"), 2);
        grow.controller.SetCheck(QStringLiteral("Check13"), 0);   // the monthly table is off
        grow.controller.CommitOpenEditors();
        QCOMPARE(grow.state.Fg2.Cell(1, 1), QStringLiteral("21"));
        QVERIFY(!environment.Open(u'3'));
        grow.state.Fg3.row = 1;
        grow.state.Fg3.col = 1;
        QVERIFY(!settings.Open(u'1'));   // settings changes not allowed yet
        ui.answers.enqueue(MsgResult::Yes);
        grow.controller.SetCheck(QStringLiteral("Check26"), 1);
        QVERIFY(settings.Open(u'1'));
        grow.controller.CommitOpenEditors();
        QCOMPARE(grow.state.Fg3.Cell(1, 1), QStringLiteral("1"));
    }
};

QTEST_MAIN(CellEditorTest)
#include "tst_cell_editor.moc"
