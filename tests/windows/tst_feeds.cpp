// The period feed list: the checks of "Ok", the diet cost, the cell editor and the opener's reading.

#include "EventWait.h"
#include "ScriptedUi.h"
#include "windows/frmFeeds.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace tarv;
using tarv::test::ScriptedUi;

namespace {

// The checks compare these texts in full with the message shown, so a change of wording in the
// controller must be made here too.
const QString SumMessage = QStringLiteral("The sum of % of DM has to be 100%");
const QString GapMessage = QStringLiteral("You cannot have blank row(s) between feeds. Operation cancelled.");
const QString DuplicateMessage = QStringLiteral("You have duplicate feed name. Operation cancelled.");

// rows: name|share|price, by row number from 1; an empty entry leaves the row empty.
void Fill(FeedsState &state, const QStringList &rows)
{
    // Entry i goes to grid row i + 1 and its first part to column 1, because row 0 holds the
    // headings and column 0 the row numbers. The cells are written past the controller, so label3
    // and label4 keep their old values until the controller sums again.
    for (int i = 0; i < rows.size(); ++i) {
        // An empty entry still splits into one empty part, so it clears column 1 and leaves the
        // other columns as they were. "Corn|50" has two parts and leaves the price alone.
        const QStringList cells = rows[i].split(QLatin1Char('|'));
        for (int c = 0; c < cells.size(); ++c)
            state.cells[i + 1][c + 1] = cells[c];
    }
}

} // namespace

// Most cases drive FeedsController on a plain FeedsState and read the result from that state, with
// no window made. The last two type into a real frmFeeds, to show that its grid and line edit pass
// the keys on in the same way.
class FeedsTest : public QObject {
    Q_OBJECT

private slots:
    void okChecks_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");   // empty: accepted
        QTest::newRow("60 and 40") << QStringList{"Corn|60|0.2", "Hay|40|0.1"} << QString();
        // 60 + 39.99 = 99.99, which is still 99.99 at two decimals and is refused. In the next row
        // 60 + 39.996 = 99.996 becomes 100.00 and is accepted.
        QTest::newRow("0.01 short") << QStringList{"Corn|60|0.2", "Hay|39.99|0.1"} << SumMessage;
        QTest::newRow("rounds to 100") << QStringList{"Corn|60|0.2", "Hay|39.996|0.1"} << QString();
        QTest::newRow("nothing") << QStringList{} << SumMessage;
        // The shares add up to 100, so the sum check passes and the empty row alone causes the
        // refusal.
        QTest::newRow("gap at row 3") << QStringList{"Corn|50", "Hay|25", "", "Salt|25"} << GapMessage;
        // The nameless share counts in the sum: without its 25 the total would be 75 and the sum
        // message would come first. The missing name then makes the row a gap.
        QTest::newRow("share without a name") << QStringList{"Corn|50", "|25", "Salt|25"} << GapMessage;
        QTest::newRow("three then empty rows") << QStringList{"Corn|50", "Hay|25", "Salt|25"} << QString();
        QTest::newRow("same name twice") << QStringList{"Corn|50", "Hay|25", "Corn|25"} << DuplicateMessage;
        QTest::newRow("names differ in case") << QStringList{"Corn|50", "corn|50"} << QString();
        // This list breaks all three rules: the sum is 90, row 2 is empty and Corn stands twice.
        // Just the sum message may appear.
        QTest::newRow("sum checked before gap") << QStringList{"Corn|50", "", "Corn|40"} << SumMessage;
    }
    void okChecks()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        ScriptedUi ui;
        FeedsState state;
        FeedsController feeds(state);
        feeds.Load(true);
        Fill(state, rows);
        // Copied after Fill, so that a refusal can be shown to leave the entries as typed.
        const auto before = state.cells;
        QCOMPARE(feeds.Ok(), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(ui.prompts.isEmpty());
        } else {
            // Comparing with a list of one also proves that the checks stop at the first failure.
            QCOMPARE(ui.messages(), QStringList{message});
            QCOMPARE(ui.prompts[0].icon, MsgIcon::Critical);
            QVERIFY(state.cells == before);
        }
    }

    void dietCostFromSharesAndPrices()
    {
        FeedsState state;
        FeedsController feeds(state);
        feeds.Load(false);
        QCOMPARE(state.label3, QStringLiteral("0.00"));
        QCOMPARE(state.label4, QStringLiteral("0.00"));
        // 50% at 0.20 and 50% at 0.30 give 0.10 + 0.15 = 0.25.
        Fill(state, {"Corn|50|0.20", "Hay|50|0.30"});
        QCOMPARE(feeds.SumDM(), 100.0);
        QCOMPARE(state.label3, QStringLiteral("100.00"));
        QCOMPARE(state.label4, QStringLiteral("0.25"));
        // A price that is no number counts as 0 while its share still counts: 75% of 0.20 is 0.15,
        // and Hay adds nothing.
        Fill(state, {"Corn|75|0.20", "Hay|25|x"});
        feeds.SumDM();
        QCOMPARE(state.label4, QStringLiteral("0.15"));
        QCOMPARE(state.label2, QStringLiteral("Diet cost ($/lb)"));
        QCOMPARE(state.cells[0][3], QStringLiteral("Cost, $/lb"));
        QCOMPARE(state.cells[1][0], QStringLiteral(" 1"));
        QCOMPARE(state.cells[50][0], QStringLiteral(" 50"));
    }

    void editorOpensFromKeysAndWritesBack()
    {
        FeedsState state;
        FeedsController feeds(state);
        feeds.Load(true);
        Fill(state, {"Corn|60|0.2"});
        feeds.MoveTo(1, 2);
        feeds.GridKeyPress(u'7');   // a character replaces the text
        QVERIFY(state.editor.visible);
        QCOMPARE(state.editor.text, QStringLiteral("7"));
        feeds.EditorTextChanged(QStringLiteral("75"));
        // Enter writes the text into the cell, moves from column 2 to 3 and refreshes the sum,
        // with no call of SumDM() here.
        feeds.EditorKeyDown(FeedsController::EditorKey::Enter);
        QCOMPARE(state.cells[1][2], QStringLiteral("75"));
        QCOMPARE(state.col, 3);
        QCOMPARE(state.label3, QStringLiteral("75.00"));

        feeds.GridDoubleClick();   // keeps the text, caret at its end
        QCOMPARE(state.editor.text, QStringLiteral("0.2"));
        QCOMPARE(state.editor.cursor, 3);
        feeds.EditorTextChanged(QStringLiteral("9"));
        feeds.EditorKeyDown(FeedsController::EditorKey::Escape);   // nothing written back
        QCOMPARE(state.cells[1][3], QStringLiteral("0.2"));
        QVERIFY(!state.editor.visible);

        // Escape left the current cell at row 1, column 3, so this Enter starts from the last
        // column.
        feeds.GridKeyPress(u' ');
        feeds.EditorKeyDown(FeedsController::EditorKey::Enter);   // last column: next row, column 1
        QCOMPARE(state.row, 2);
        QCOMPARE(state.col, 1);

        feeds.GridKeyPress(u'H');
        feeds.EditorTextChanged(QStringLiteral("Hay"));
        feeds.MoveTo(3, 1);   // leaving the cell writes into the cell left
        QCOMPARE(state.cells[2][1], QStringLiteral("Hay"));
        QCOMPARE(state.row, 3);

        feeds.EditorKeyDown(FeedsController::EditorKey::Up);
        QCOMPARE(state.row, 2);
        feeds.MoveTo(1, 1);
        feeds.EditorKeyDown(FeedsController::EditorKey::Up);   // first row stays
        QCOMPARE(state.row, 1);
        feeds.MoveTo(50, 3);
        feeds.GridKeyPress(u' ');
        feeds.EditorKeyDown(FeedsController::EditorKey::Enter);   // last cell stays
        QCOMPARE(state.row, 50);
        QCOMPARE(state.col, 3);
    }

    void okCommitsTheOpenEditor()
    {
        ScriptedUi ui;
        FeedsState state;
        FeedsController feeds(state);
        feeds.Load(true);
        Fill(state, {"Corn|60|0.2", "Hay|30|0.1"});
        feeds.MoveTo(2, 2);
        feeds.GridKeyPress(u'4');
        // The cell still holds 30 here, and 60 + 30 would be refused. Ok() can succeed only by
        // writing the editor's 40 into the cell before it sums.
        feeds.EditorTextChanged(QStringLiteral("40"));
        QVERIFY(feeds.Ok());
        QCOMPARE(state.cells[2][2], QStringLiteral("40"));
        QCOMPARE(feeds.Feeds().at(1), (FeedRowText{"Hay", "40", "0.1"}));
    }

    void openerReadsFeedsUpToFirstEmptyName()
    {
        FeedsState state;
        FeedsController feeds(state);
        feeds.Load(true);
        // SetFeeds() brings the cost up to date by itself: 70% of 0.2 plus 30% of 0.1 is 0.14 +
        // 0.03 = 0.17.
        feeds.SetFeeds({{"Corn", "70", "0.2"}, {"Hay", "30", "0.1"}});
        QCOMPARE(feeds.Feeds().size(), 2);
        QCOMPARE(state.label4, QStringLiteral("0.17"));
    }

    void windowTypingAndOk()
    {
        ScriptedUi ui;
        frmFeeds window(true);
        window.SetCaption(QStringLiteral("Feeds for Period  1"));
        // The shares make 90, so "Ok" is accepted further down only if the typed 40 replaces Hay's
        // 30.
        window.SetFeeds({{"Corn", "60", "0.2"}, {"Hay", "30", "0.1"}});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, tarv::test::EventWaitMs));
        QCOMPARE(window.windowTitle(), QStringLiteral("Feeds for Period  1"));
        QCOMPARE(window.Label2->text(), QStringLiteral("Diet cost ($/kg)"));
        QCOMPARE(window.Fg2->horizontalHeaderItem(3)->text(), QStringLiteral("Cost, $/kg"));

        window.Fg2->setFocus();
        // The widget's rows count from 0 without the heading row, while its columns count as in
        // FeedsState: (1, 2) is Hay's share, which the controller calls row 2, column 2.
        window.Fg2->setCurrentCell(1, 2);
        QTest::keyClicks(window.Fg2, QStringLiteral("4"));
        QVERIFY(window.TxtEdit->isVisible());
        QCOMPARE(window.TxtEdit->text(), QStringLiteral("4"));
        // The first key went to the grid and opened the editor with "4"; later keys must go to the
        // editor, which then holds "40".
        QTest::keyClicks(window.TxtEdit, QStringLiteral("0"));
        // "Ok" with the editor still open takes what was typed.
        QSignalSpy accepted(&window, &QDialog::accepted);
        window.Command1->click();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(window.Feeds().at(1).share, QStringLiteral("40"));
        // 60% of 0.2 plus 40% of 0.1 is 0.12 + 0.04 = 0.16.
        QCOMPARE(window.DietCostText(), QStringLiteral("0.16"));
        QVERIFY(ui.prompts.isEmpty());
    }

    void windowEnterMovesRight()
    {
        frmFeeds window(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, tarv::test::EventWaitMs));
        window.Fg2->setFocus();
        window.Fg2->setCurrentCell(0, 1);
        QTest::keyClick(window.Fg2, 'C', Qt::ShiftModifier);
        // The rest of the name is typed into the editor, so the key that opened it must also have
        // moved the focus there.
        QCOMPARE(QApplication::focusWidget(), window.TxtEdit);
        QTest::keyClicks(window.TxtEdit, QStringLiteral("orn"));
        QTest::keyClick(window.TxtEdit, Qt::Key_Return);
        QCOMPARE(window.Fg2->item(0, 1)->text(), QStringLiteral("Corn"));
        QCOMPARE(window.Fg2->currentColumn(), 2);
        QVERIFY(!window.TxtEdit->isVisible());
    }
};

QTEST_MAIN(FeedsTest)
#include "tst_feeds.moc"
