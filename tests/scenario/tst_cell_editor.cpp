// The one floating cell editor, on the grids of the scenario window (periods, monthly environment,
// settings) and on the feed list: opening, keys, Tab, commits (also when the editor loses the focus and
// before saving), fixed cells.

#include "EventWait.h"
#include "ScriptedUi.h"

#include "scenario/frmGrow.h"
#include "windows/FloatingCellEditor.h"
#include "windows/frmFeeds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QToolButton>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>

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
    // Shown and active, so that keys go where the focus is, as the user's do.
    void ShowActive()
    {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get(), tarv::test::EventWaitMs));
        table->setFocus();
        QCOMPARE(QApplication::focusWidget(), table);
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

// The scenario window on one of its tabs, with one of its grids.
Subject GrowGrid(int tab, const char *grid, const char *editor, GridState GrowState::*cells)
{
    Subject s;
    auto *grow = new frmGrow;
    s.window.reset(grow);
    grow->Form_Load();
    grow->state.SSTab1 = tab;
    grow->Refresh();
    s.table = static_cast<QTableWidget *>(grow->Widget(QString::fromLatin1(grid)));
    s.editor = static_cast<QLineEdit *>(grow->Widget(QString::fromLatin1(editor)));
    const GridState &g = grow->state.*cells;
    s.lastRow = g.rows - 1;
    s.lastCol = g.cols - 1;
    s.cell = [grow, cells](int r, int c) -> QString & { return (grow->state.*cells).Cell(r, c); };
    s.current = [grow, cells] { return std::pair{(grow->state.*cells).row, (grow->state.*cells).col}; };
    return s;
}

Subject Environment() { return GrowGrid(3, "Fg2", "TxtEdit", &GrowState::Fg2); }

Subject Settings(ScriptedUi &ui)
{
    Subject s = GrowGrid(4, "Fg3", "TxtEdit2", &GrowState::Fg3);
    auto *grow = static_cast<frmGrow *>(s.window.get());
    ui.answers.enqueue(MsgResult::Yes);   // the warning before changes are allowed
    grow->controller.SetCheck(QStringLiteral("Check26"), 1);
    grow->Refresh();
    return s;
}

// Keys as the user types them, each to the widget that has the focus: "Tab" and "Shift+Tab" are those
// keys, anything else is typed character by character.
void Type(std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus, key);
        if (qstrcmp(key, "Tab") == 0)
            QTest::keyClick(focus, Qt::Key_Tab);
        else if (qstrcmp(key, "Shift+Tab") == 0)
            QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);   // as the window system sends it
        else
            for (const char c : std::string_view(key))   // each to where the focus is then
                QTest::keyClicks(QApplication::focusWidget(), QString(QChar::fromLatin1(c)));
    }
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

    // Tab stores the text in the cell it was typed for and moves one cell on, from the last column to the
    // first value column of the next row; Shift+Tab moves back the same way. The highlighted cell is the
    // one the next typing goes to, and no Tab lands on the caption column.
    void tab_data()
    {
        QTest::addColumn<int>("subject");   // 0 periods, 1 monthly environment, 2 settings, 3 feed list
        QTest::newRow("periods") << 0;
        QTest::newRow("monthly environment") << 1;
        QTest::newRow("settings") << 2;
        QTest::newRow("feed list") << 3;
    }
    void tab()
    {
        QFETCH(int, subject);
        ScriptedUi ui;
        Subject s = subject == 0 ? Periods() : subject == 1 ? Environment() : subject == 2 ? Settings(ui) : FeedList();
        s.ShowActive();
        // Where the next typing goes: the grid's current cell, the highlighted cell, the focus.
        const auto place = [&s] {
            const QWidget *focus = QApplication::focusWidget();
            return QStringLiteral("cell %1,%2 highlight %3,%4 focus %5")
                .arg(s.current().first).arg(s.current().second)
                .arg(s.table->currentRow() + s.rowOffset).arg(s.table->currentColumn())
                .arg(focus == s.table ? "grid" : focus == s.editor ? "editor" : "elsewhere");
        };
        const auto at = [](int row, int col, const char *focus = "grid") {
            return QStringLiteral("cell %1,%2 highlight %1,%2 focus %3").arg(row).arg(col).arg(focus);
        };
        const auto row = [&s](int r) {   // the whole row, the caption column first
            QStringList texts;
            for (int c = 0; c <= s.lastCol; ++c)
                texts << s.cell(r, c);
            return texts.join(QLatin1String(" | "));
        };
        const QStringList values = QStringList{"60", "100", "5", "1", "1", "100", "2.8", "0.25"}.mid(0, s.lastCol);

        // One row typed with Tab between the values, and on past its end into the next row.
        s.Go(1, 1);
        const QString caption = s.cell(1, 0);
        QStringList places, expected;
        for (int col = 1; col <= s.lastCol; ++col) {
            Type({qPrintable(values[col - 1]), "Tab"});
            places << place();
            expected << (col < s.lastCol ? at(1, col + 1) : at(2, 1));
        }
        QCOMPARE(row(1), (QStringList{caption} + values).join(QLatin1String(" | ")));
        QCOMPARE(places.join(QLatin1String("; ")), expected.join(QLatin1String("; ")));
        QVERIFY(!s.editor->isVisible());

        // Shift+Tab goes back to the last column of the row above; what follows goes there, and the value
        // just typed stays.
        Type({"7", "Shift+Tab"});
        QCOMPARE(s.cell(2, 1), QStringLiteral("7"));
        QCOMPARE(place(), at(1, s.lastCol));
        Type({"9", "Shift+Tab", "8"});
        QCOMPARE(s.cell(1, s.lastCol), QStringLiteral("9"));
        QVERIFY(s.editor->isVisible());
        QCOMPARE(s.editor->geometry(), EditorRectOverCell(s.CellRect(1, s.lastCol - 1)));
        Type({"Tab"});
        QCOMPARE(s.cell(1, s.lastCol - 1), QStringLiteral("8"));
        QCOMPARE(s.cell(1, s.lastCol), QStringLiteral("9"));
        QCOMPARE(place(), at(1, s.lastCol));
        // Tab and Shift+Tab on the grid itself, with no editor open, move the same way.
        Type({"Tab"});
        QCOMPARE(place(), at(2, 1));
        Type({"Shift+Tab", "Shift+Tab"});
        QCOMPARE(place(), at(1, s.lastCol - 1));

        // At the grid's last cell Tab stores the text and hands the focus on to the next control of the
        // window, at its first cell Shift+Tab to the one before; the grid keeps its cell.
        s.Go(s.lastRow, s.lastCol);
        Type({"4", "Tab"});
        QCOMPARE(s.cell(s.lastRow, s.lastCol), QStringLiteral("4"));
        QCOMPARE(place(), at(s.lastRow, s.lastCol, "elsewhere"));
        QWidget *next = QApplication::focusWidget();
        QVERIFY(next && s.window->isAncestorOf(next));
        s.table->setFocus();
        s.Go(1, 1);
        Type({"3", "Shift+Tab"});
        QCOMPARE(s.cell(1, 1), QStringLiteral("3"));
        QCOMPARE(place(), at(1, 1, "elsewhere"));
        QWidget *previous = QApplication::focusWidget();
        QVERIFY(previous && previous != next && s.window->isAncestorOf(previous));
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

    void aKeyOnACaptionCellGoesToTheCellInLineWithIt()
    {
        ScriptedUi ui;
        Subject s = Periods();
        s.ShowActive();
        auto *grow = static_cast<frmGrow *>(s.window.get());
        // After a layout the caption cell of the last column may be current: what is typed goes into the
        // first period's cell of that column, which the highlight shows.
        grow->state.FG1.row = 0;
        grow->state.FG1.col = 8;
        grow->Refresh();
        QCOMPARE(s.table->currentRow(), 0);
        Type({"7"});
        QVERIFY(s.editor->isVisible());
        QCOMPARE(s.current(), (std::pair{1, 8}));
        QCOMPARE(s.table->currentRow(), 1);
        QCOMPARE(s.table->currentColumn(), 8);
        QCOMPARE(s.editor->geometry(), EditorRectOverCell(s.CellRect(1, 8)));
        QTest::keyClick(s.editor, Qt::Key_Return);
        QCOMPARE(s.cell(0, 8), QStringLiteral("$/kg DM"));
        QCOMPARE(s.cell(1, 8), QStringLiteral("7"));
        // A period number made current by a click takes the key into that period's first column.
        QTest::mouseClick(s.table->viewport(), Qt::LeftButton, {}, s.CellRect(2, 0).center());
        QCOMPARE(s.current(), (std::pair{2, 0}));
        Type({"5", "Tab"});
        QCOMPARE(s.cell(2, 0), QStringLiteral(" 2"));
        QCOMPARE(s.cell(2, 1), QStringLiteral("5"));
        QCOMPARE(s.current(), (std::pair{2, 2}));
        // A double-click on a caption opens nothing.
        s.DoubleClick(3, 0);
        QVERIFY(!s.editor->isVisible());
        QCOMPARE(s.cell(3, 0), QStringLiteral(" 3"));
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
