// "Results" of a scenario window in the main window: the calculation log gets one text per pass and is
// shown at the end while the main window's "&Show background calculation" is checked; the progress window
// is closed again. With TARV_SCREENSHOT set to a file name, the log after two passes is saved there.

#include "ScriptedUi.h"
#include "ProgramLook.h"
#include "individual_db/DatabaseFiles.h"
#include "scenario/frmGrow.h"
#include "common/ShellState.h"
#include "shell/frmTARV.h"
#include "windows/frmInfo.h"
#include "windows/frmStatus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace tarv;

// Drives the main window, a scenario window and the calculation log as a user would, against one
// small database that initTestCase builds once and both tests reuse. Each test creates its own
// main window, calls OpenScenario to bring a scenario window to the state where "Results" is
// enabled, then calls PressResults once per pass and inspects the log's text and visibility. The
// scripted prompts are shared between tests, so init clears them before each one and an empty list
// afterwards means that test raised no message.
class ResultsLogTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path;
    test::ScriptedUi ui;

    // A scenario window of the main window on the database, ready for "Results" in gain projection.
    frmGrow *OpenScenario(frmTARV &main)
    {
        frmGrow *grow = main.mFileNew_Click();
        grow->controller.SelectOption(QStringLiteral("Option1"), 0);
        // The text is set in the state first, and leaving the control then makes the controller
        // act on it.
        grow->state.InputCell(40).text = path;
        grow->controller.LeaveControl(QStringLiteral("InputCell(40)"));
        grow->state.CalculationPending = false;   // as after a run
        grow->Refresh();
        return grow;
    }

    // Returns void because QVERIFY leaves the function with a bare return; a failure here ends
    // this helper, while the calling test runs on.
    void PressResults(frmGrow *grow)
    {
        auto *button = qobject_cast<QAbstractButton *>(grow->Widget(QStringLiteral("Command10")));
        QVERIFY(button && button->isEnabled());
        button->click();
    }

private slots:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsEmpty("TARV_SCREENSHOT")) {
            tarv::ApplyProgramLook();
        }
        path = dir.filePath(QStringLiteral("herd.mdb"));
        db::Error error;
        QVERIFY2(CreateDatabaseFromTemplate(path, &error), qPrintable(error.description));
        auto c = db::Connection::Open(path, &error);
        // The inserts below count on a new database numbering records from 1 in insertion order:
        // pen 7 becomes PenRecord 1 and pen 12 PenRecord 2, and B1, the fourth animal, is
        // AnimalRecord 4.
        QVERIFY(c);
        // Two pens: 7 metric, 12 English; each fed, with the projections of the run.
        QVERIFY2(c->Execute(QStringLiteral(R"(
            INSERT INTO Pen (PenID) VALUES (7), (12);
            INSERT INTO Diet (PenRecord, iDate, Days, Animals, Metric, DMFed, FeedFedCost) VALUES
                (1, '2024-01-01', 150, 3, 1, 1000, 242), (2, '2024-01-01', 150, 2, 0, 2100, 180);
            INSERT INTO Animal (AnimalID, PenID, Metric) VALUES
                ('A1', 7, 1), ('A2', 7, 1), ('A3', 7, 1), ('B1', 12, 0), ('B2', 12, 0);
            INSERT INTO Projection (AnimalRecord, PenID, Metric, pTotalDMI, pFeedCost, DOF, StartBW, EndBW, PurchaseCost,
                                    grosssale, IntFeed, TotalCost, NetReturn, BrkEven, RunIntFeed, RunTotalCost,
                                    RunNetReturn, RunBrkEven) VALUES
                (1, 7, 1, 300, 60, 150, 300, 450, 600, 1000, 1.11, 900, 100, 0, 1.11, 900, 100, 0),
                (2, 7, 1, 200, 40, 150, 290, 420, 580, 950, 0.74, 850, 100, 0, 0.74, 850, 100, 0),
                (3, 7, 1, 450, 100, 150, 310, 470, 620, 1050, 1.85, 950, 100, 0, 1.85, 950, 100, 0),
                (4, 12, 0, 1000, 90, 150, 650, 980, 1300, 2000, 1.66, 1800, 200, 0, 1.66, 1800, 200, 0),
                (5, 12, 0, 1100, 95, 150, 640, 990, 1280, 2050, 1.76, 1850, 200, 0, 1.76, 1850, 200, 0);
        )"), {}, &error),
                 qPrintable(error.description));
    }

    void init()
    {
        // Shell state outlives each test's main window, so a file name or command line left there
        // could reach the next test.
        Shell().PendingFileName.clear();
        Shell().CommandLine.clear();
        ui.prompts.clear();
    }

    void twoPassesFollowEachOtherInTheLogShownWhenTheMenuAsks()
    {
        frmTARV main;
        main.show();
        main.ShowBackCalc->setChecked(true);
        frmGrow *grow = OpenScenario(main);
        PressResults(grow);
        PressResults(grow);
        QVERIFY(ui.prompts.isEmpty());
        frmInfo &log = grow->CalculationLog();
        QVERIFY(log.isVisible());
        // Two presses must give two headings: a count of 1 would mean that the second pass
        // replaced the first.
        QCOMPARE(log.state().text.count(QStringLiteral("Amount of feed <P>rojected and <R>equired ...")), 2);
        QCOMPARE(log.state().text.count(QStringLiteral("<P> Pen #         :  12")), 2);
        QVERIFY(!frmStatus::Loaded());
        // Results disables "Compact DB".
        QVERIFY(!grow->Widget(QStringLiteral("Compact"))->isEnabled());

        const QString picture = qEnvironmentVariable("TARV_SCREENSHOT");
        if (!picture.isEmpty()) {
            log.resize(560, 520);
            log.move(40, 40);
            log.raise();
            log.findChild<QPlainTextEdit *>()->moveCursor(QTextCursor::Start);
            // Runs the event loop so that the resize and scroll are painted before the grab.
            QTest::qWait(200);
            QVERIFY(log.grab().save(picture));
        }
        log.close();
    }

    void withoutTheMenuItemTheLogStaysHidden()
    {
        frmTARV main;
        main.show();
        frmGrow *grow = OpenScenario(main);
        PressResults(grow);
        QVERIFY(ui.prompts.isEmpty());
        QVERIFY(!grow->CalculationLog().isVisible());
        // The pass is logged even while the window stays hidden, once for the single press.
        QCOMPARE(grow->CalculationLog().state().text.count(QStringLiteral("Overal DMI Summary: ")), 1);
    }
};

// Creates the QApplication that the widgets need; the moc include follows because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(ResultsLogTest)
#include "tst_resultslog.moc"
