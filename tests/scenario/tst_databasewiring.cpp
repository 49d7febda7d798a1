// The scenario window's database tab wiring: the New and Open buttons, the path box losing the focus,
// "Calculate" and its Cancel in the progress window.

#include "EventWait.h"
#include "RecordingGrowthModel.h"
#include "ScriptedUi.h"
#include "individual_db/DatabaseFiles.h"
#include "individual_run/IndividualRun.h"
#include "scenario/frmGrow.h"
#include "windows/frmInfo.h"
#include "windows/frmStatus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tarv;
using tarv::test::ScriptedUi;

// Follows a database through the scenario window: a path is chosen or typed, the buttons open up,
// a run starts, and the tests look at the page, messages and stored rows it leaves. Each test
// builds its own window and scripted answers, and its own temporary file where it needs one. Runs
// over animals use a recording growth model, whose call count shows how far the run got and whose
// callback lets a test act in the middle of it. Input comes through the widgets, or is written to
// window.state, with Refresh() called where the widgets must show it.
class DatabaseWiringTest : public QObject {
    Q_OBJECT

private slots:
    void newAndOpenButtonsChooseTheDatabase()
    {
        // Declared before the window, so the scripted answers and the temporary folder are
        // destroyed after it.
        ScriptedUi ui;
        QTemporaryDir dir;
        frmGrow window;
        window.Form_Load();
        auto *newButton = qobject_cast<QAbstractButton *>(window.Widget(QStringLiteral("NewDatabase")));
        auto *openButton = qobject_cast<QAbstractButton *>(window.Widget(QStringLiteral("BrowseDataBaseFile")));
        // New and Open can be used without a database, since they are the way to get one;
        // Command5, the calculation, has to wait for it.
        QVERIFY(newButton && newButton->isEnabled());
        QVERIFY(openButton && openButton->isEnabled());
        QVERIFY(!window.state.Control(QStringLiteral("Command5")).enabled);

        const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
        // click() runs the handler before it returns, so the answer to the file dialog must be
        // queued beforehand.
        ui.files.enqueue(path);
        newButton->click();
        QVERIFY(IsWorkingDatabase(path));
        auto *box = qobject_cast<QLineEdit *>(window.Widget(QStringLiteral("InputCell(40)")));
        QCOMPARE(box->text(), path);
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("Database was created successfully")});
        // The state and the widget are both checked: the path has opened the database commands
        // without the box losing the focus.
        QVERIFY(window.state.Control(QStringLiteral("Command3")).enabled);
        QVERIFY(window.Widget(QStringLiteral("SSTab3"))->isEnabled());

        // Open cancelled while the file is there: nothing changes.
        openButton->click();
        // The one queued file was used up by New, so this dialog ended without a choice and the
        // path must stand.
        QCOMPARE(box->text(), path);
    }

    void pathBoxLosingTheFocusChecksThePath()
    {
        ScriptedUi ui;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
        QVERIFY(CreateDatabaseFromTemplate(path));
        frmGrow window;
        window.Form_Load();
        auto *box = qobject_cast<QLineEdit *>(window.Widget(QStringLiteral("InputCell(40)")));
        QVERIFY(box);
        // The window is never shown, so the box has no real focus to lose and gets the event
        // directly. sendEvent() delivers it before returning, so the checks can follow at once and
        // the event may live on the stack.
        auto loseFocus = [box] {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &out);
        };
        QTest::keyClicks(box, path);
        loseFocus();
        QVERIFY(window.state.Control(QStringLiteral("Command5")).enabled);
        QVERIFY(window.Widget(QStringLiteral("SSTab3"))->isEnabled());
        QCOMPARE(window.state.InputCell(40).text, path);

        // An emptied box is checked like a filled one: the database commands close again, and the
        // user is not told off with a message.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        loseFocus();
        QVERIFY(!window.state.Control(QStringLiteral("Command5")).enabled);
        QVERIFY(!window.Widget(QStringLiteral("SSTab3"))->isEnabled());
        QVERIFY(ui.prompts.isEmpty());
    }

    void calculateRunsTheIndividualRun()
    {
        ScriptedUi ui;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
        QVERIFY(CreateDatabaseFromTemplate(path));
        frmGrow window;
        window.Form_Load();
        auto *calculate = qobject_cast<QAbstractButton *>(window.Widget(QStringLiteral("Command5")));
        QVERIFY(calculate && !calculate->isEnabled());
        auto *box = qobject_cast<QLineEdit *>(window.Widget(QStringLiteral("InputCell(40)")));
        QTest::keyClicks(box, path);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
        QVERIFY(calculate->isEnabled());

        // A database without pens: the run goes straight to its finish.
        window.state.CalculationPending = true;
        // click() does nothing on a disabled button, so the check above also makes sure that a run
        // really starts here.
        calculate->click();
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("Environmental model is not being used")});
        // The flag was set by hand to show that a run reaching its end clears it; a cancelled run
        // leaves it set, as the last test checks.
        QVERIFY(!window.state.CalculationPending);
    }

    // A database of one pen with two steers and an earlier projection of the first.
    static void MakePenDatabase(const QString &path)
    {
        // Qt Test runs slots without parameters, so this helper is not taken for a test although
        // it stands among them.
        QVERIFY(CreateDatabaseFromTemplate(path));
        auto c = db::Connection::Open(path);
        QVERIFY(c);
        // The two steers give the number of model calls a full run makes. The pADG of 9.99 marks
        // the earlier projection, so that a test can tell whether a run has touched it.
        QVERIFY(c->Execute(QStringLiteral(R"(
            INSERT INTO Pen (PenRecord, PenID, PenName) VALUES (1, 1, 'North');
            INSERT INTO Diet (DietRecord, PenRecord, iDate, Days, Animals, Metric, Me, BCS, Activity, HideCode,
                              Ionophore, RDMI, DietCost) VALUES (1, 1, '2024-01-10', 200, 20, 1, 2.6, 5, 1, 1, 0, 95, 0.22);
            INSERT INTO Animal (AnimalRecord, AnimalID, PenID, Sex, Metric, iDate, iBW, IsiBWShrunk, Age, Beef,
                                FinalBW, IsFinalBWShrunk) VALUES
                (1, 'A1', 1, 'Steer', 1, '2024-01-10', 300, 0, 10, 1, 600, 0),
                (2, 'A2', 1, 'Steer', 1, '2024-01-10', 310, 0, 10, 1, 600, 0);
            INSERT INTO Projection (AnimalRecord, PenID, pADG) VALUES (1, 1, 9.99);
        )")));
    }

    void aRunFromEverySettingsPageBringsTheResultsToTheFront()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
        MakePenDatabase(path);
        // The three turns use the same database file but a new window and model, so the call count
        // starts at zero each time.
        for (int page = 0; page < 3; ++page) {
            ScriptedUi ui;
            frmGrow window;
            window.Form_Load();
            test::RecordingGrowthModel model;
            window.growthModel = &model;
            window.controller.SelectOption(QStringLiteral("Option1"), 0);   // gain projection
            window.controller.SelectOption(QStringLiteral("Option10"), 2);  // AFSBW from the final weight
            window.state.InputCell(40).text = path;
            window.state.SSTab1 = 1;   // "Individual Management"
            window.state.SSTab3 = 1;   // "Simulation Settings"
            window.state.SSTab4 = page;
            window.Refresh();
            window.show();
            // isVisible() is true only when the parents are shown too, so the page checks need a
            // window that is really open.
            QVERIFY(QTest::qWaitForWindowExposed(&window, tarv::test::EventWaitMs));
            auto *tabs = qobject_cast<QTabWidget *>(window.Widget(QStringLiteral("SSTab3")));
            QWidget *results = window.Widget(QStringLiteral("DataResult"));
            // Page 1 holds the settings and page 0 the result grid, so exactly one of the two may
            // be visible.
            QWidget *settings = tabs->widget(1);
            QVERIFY(settings->isVisible() && !results->isVisible());

            window.ButtonClicked(QStringLiteral("Command5"));
            // One call for each of the two steers: the run was complete before the page is looked
            // at.
            QCOMPARE(model.calls.size(), size_t(2));
            QCOMPARE(tabs->currentIndex(), 0);
            // The tab number alone would not show that the grid is visible and the settings are
            // gone. The message names the settings page the run started from.
            QVERIFY2(results->isVisible() && !settings->isVisible(), qPrintable(QString::number(page)));

            // Back on the settings page, a refresh (as after every edit) leaves the grid on its own page.
            tabs->setCurrentIndex(1);
            window.Refresh();
            QVERIFY(settings->isVisible() && !results->isVisible());
            // Changing the tab has put 1 into the state. Had it still held the 0 from the run,
            // Refresh() would have pulled the results to the front again.
            QCOMPARE(window.state.SSTab3, 1);
        }
    }

    void focusLeavingBeforeTheWindowShowsTheResultsKeepsTheirPage()
    {
        // The run's end chose the results page; the focus leaves a box (a log window opened) before the
        // window has shown that page: the results come to the front all the same, and only there.
        ScriptedUi ui;
        frmGrow window;
        window.Form_Load();
        window.state.SSTab1 = 1;
        window.state.SSTab3 = 1;
        window.state.SSTab4 = 2;
        window.Refresh();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, tarv::test::EventWaitMs));
        // Set without a Refresh(), so the state says page 0 while the tab widget still shows page
        // 1. The focus handler must follow the state and not write the shown page back over it.
        window.state.SSTab3 = 0;
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(window.Widget(QStringLiteral("InputCell(40)")), &out);
        auto *tabs = qobject_cast<QTabWidget *>(window.Widget(QStringLiteral("SSTab3")));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(window.Widget(QStringLiteral("DataResult"))->isVisible());
        QVERIFY(!tabs->widget(1)->isVisible());

        // A tab the user clicks stays chosen though the box on the page left behind loses the focus.
        QLineEdit *box = qobject_cast<QLineEdit *>(window.Widget(QStringLiteral("InputCell(40)")));
        // The box asks for the focus so that it can lose it when the next step hides its page.
        // Getting the focus must leave the chosen results page alone.
        box->setFocus();
        QCOMPARE(window.state.SSTab3, 0);
        // Changing the tab bar's index sends the same change signal as a click on the tab. The
        // handler of the box may run during the switch, so both the state and the widget are
        // checked for the new tab 2.
        qobject_cast<QTabWidget *>(window.Widget(QStringLiteral("SSTab1")))->tabBar()->setCurrentIndex(2);
        QCOMPARE(window.state.SSTab1, 2);
        QCOMPARE(qobject_cast<QTabWidget *>(window.Widget(QStringLiteral("SSTab1")))->currentIndex(), 2);
    }

    void cancelInTheProgressWindowEndsTheRunAtTheNextAnimal()
    {
        ScriptedUi ui;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
        MakePenDatabase(path);
        frmGrow window;
        window.Form_Load();
        test::RecordingGrowthModel model;
        window.growthModel = &model;
        window.controller.SelectOption(QStringLiteral("Option1"), 0);   // gain projection
        window.controller.SelectOption(QStringLiteral("Option10"), 2);  // AFSBW from the final weight
        window.state.InputCell(40).text = path;
        window.state.CalculationPending = true;
        // Gives the run a warning to report; the loop over the top-level windows below checks that
        // no log is left showing after the cancel.
        model.message = ". Some warning";
        // The user presses Cancel while the first animal is calculated.
        bool cancellable = false;
        // The model calls this from inside its calculation, when the call is already counted: the
        // size is 1 for the first animal. A second call would see 2 and return, leaving the call
        // count to show that the run went on.
        model.fill = [&](rt::DoubleArray &, int) {
            if (model.calls.size() != 1)
                return;
            QVERIFY(frmStatus::Loaded());
            frmStatus &status = frmStatus::Touch();
            // Noted here and checked after the run, because the progress window is gone by then.
            // It must block the whole application and offer Cancel in place of Command1.
            cancellable = status.isVisible() && status.windowModality() == Qt::ApplicationModal &&
                          status.CancelButton->isVisible() && !status.Command1->isVisible();
            // The click arrives in the middle of a calculation. The first animal's call still
            // returns normally, and the run stops before the second, hence the one call expected
            // below.
            status.CancelButton->click();
        };
        window.ButtonClicked(QStringLiteral("Command5"));

        QVERIFY(cancellable);
        QCOMPARE(ui.messages().last(), CancelledRunMessage());
        // The message comes last and once, so no other part of the run reports the cancel again or
        // adds a message after it.
        QCOMPARE(ui.messages().count(CancelledRunMessage()), 1);
        QCOMPARE(model.calls.size(), size_t(1));
        QVERIFY(!frmStatus::Loaded());
        // A null pointer means that no override cursor is left, so the waiting cursor does not
        // outlast the run.
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(window.state.CalculationPending);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<frmInfo *>(w) || !w->isVisible());
        // A new connection reads what is stored in the file. The single old row with 9.99 shows
        // that the cancelled run neither removed the earlier projection nor stored the animal it
        // had calculated.
        auto c = db::Connection::Open(path);
        const auto rows = c->Select(QStringLiteral("SELECT AnimalRecord, pADG FROM Projection"));
        QVERIFY(rows);
        QCOMPARE(rows->Count(), size_t(1));
        QCOMPARE(rows->At(0).Value(1).toDouble(), 9.99);
    }
};

// Defines main() for this source file, so it has to be built as a program of its own, apart from
// the other tests.
QTEST_MAIN(DatabaseWiringTest)
#include "tst_databasewiring.moc"
