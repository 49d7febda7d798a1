// The model evaluation window opened by the database tab's "Evaluation" button inside a main window:
// what the button hands over, one window however often it is pressed, the minimised main window and its
// return, and the widgets following the window's state.
// With TARV_SCREENSHOT_DIR set, a picture of the window is saved there.

#include "ScriptedUi.h"
#include "SettingsStore.h"
#include "exchange/frmEvaluate.h"
#include "individual_db/DatabaseFiles.h"
#include "scenario/frmGrow.h"
#include "feeding/UnitConversion.h"
#include "common/ShellState.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace tarv;

// Drives a real frmGrow inside an MDI main window, presses its Command22 button and inspects the
// one frmEvaluate reached through frmEvaluate::Loaded(). The two databases are created once and
// shared, while the main window and the tab are built in init() and deleted in cleanup() for each
// test. The shared ScriptedUi records prompts, and init() empties that record last, so a test
// counts just its own. Deletion of a closed window is deferred, so those events are flushed before
// Loaded() is expected to be null.
class EvaluationWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Paths shared by the tests, so a test must leave both databases usable for the next one. The
    // second is for switching databases while the window is open.
    QString herd, other;
    test::ScriptedUi ui;
    // Owned by the fixture. The tab is a child of the MDI subwindow, so deleting the main window
    // deletes it too and grow must not be deleted separately.
    QMainWindow *main = nullptr;
    frmGrow *grow = nullptr;

    // The cast is unchecked, so Command22 has to be a button. A click on a disabled button does
    // nothing, which is why the first test checks isEnabled() beforehand.
    void PressEvaluation() { static_cast<QAbstractButton *>(grow->Widget(QStringLiteral("Command22")))->click(); }

private slots:
    void initTestCase()
    {
        herd = dir.filePath(QStringLiteral("herd.mdb"));
        other = dir.filePath(QStringLiteral("other herd.mdb"));
        for (const QString &path : {herd, other}) {
            db::Error error;
            QVERIFY2(CreateDatabaseFromTemplate(path, &error), qPrintable(error.description));
        }
    }

    void init()
    {
        // Shell state outlives the windows of a test, so it is emptied before the tab is built.
        Shell().PendingFileName.clear();
        Shell().CommandLine.clear();
        main = new QMainWindow;
        auto *area = new QMdiArea;
        main->setCentralWidget(area);
        main->resize(1000, 740);
        grow = new frmGrow;
        QMdiSubWindow *sub = area->addSubWindow(grow);
        grow->Form_Load();
        sub->show();
        main->show();
        grow->state.InputCell(40).text = herd;
        // The line above puts the text straight into the state; this call stands in for the user
        // leaving the box.
        grow->controller.LeaveControl(QStringLiteral("InputCell(40)"));
        // Values that can be recognised on the other side: they must arrive as shrinkFactor and
        // poundsToKilograms. 0.45 is not the exact conversion of 0.45359237, so a built-in factor
        // would show up.
        grow->state.ModelSettings[SettingsItem::FullToShrunk] = 0.95;
        grow->state.ModelSettings[SettingsItem::PoundsToKilograms] = 0.45;
        grow->Refresh();
        ui.prompts.clear();
    }

    void cleanup()
    {
        // Closing the evaluation window restores the main window, so it has to happen while the
        // main window still exists.
        if (frmEvaluate *w = frmEvaluate::Loaded())
            w->close();
        delete main;
        main = nullptr;
        grow = nullptr;
        // Deferred deletes are not carried out by themselves outside the event loop; without this
        // flush the window could survive into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmEvaluate::Loaded());
    }

    void evaluationOpensOneWindowOnTheDatabaseAndReturnRestoresTheMainWindow()
    {
        QVERIFY(grow->Widget(QStringLiteral("Command22"))->isEnabled());
        // Ticked before the press, because the evaluation window takes its observedAdgIsShrunk
        // from this box when the button is pressed.
        grow->controller.ClickCheck(QStringLiteral("Check33"), 1);
        PressEvaluation();
        frmEvaluate *w = frmEvaluate::Loaded();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Model Evaluation"));
        QCOMPARE(w->Label3->text(), herd);
        QCOMPARE(w->state.shrinkFactor, 0.95);
        QCOMPARE(w->state.poundsToKilograms, 0.45);
        QVERIFY(w->state.observedAdgIsShrunk);
        QVERIFY(main->windowState() & Qt::WindowMinimized);
        // Centred on the screen.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // geometry() leaves out the frame: with a title bar of 30 pixels and the frame centred,
        // the client area would sit 15 pixels low. The vertical tolerance has room for that.
        QVERIFY(qAbs(w->geometry().center().x() - screen.center().x()) <= 8);
        QVERIFY(qAbs(w->geometry().center().y() - screen.center().y()) <= 20);

        // The controls as at the start; FC and FE make the predicted-ADG box usable, its tick stays.
        QVERIFY(w->Option1[0]->isChecked());
        QVERIFY(w->Option2[0]->isChecked());
        // Relies on the order of the EvaluateCheck values: boxes before SaveResultsInTextFile
        // start clear, that one and those after it start ticked. ShowPlots is in the first group,
        // so its single click below gives 1; AlwaysUsePredictedAdg is in the second, so it is
        // still ticked without a click.
        for (int i = 0; i < EvaluateCheck::Count; ++i)
            QCOMPARE(w->Check1[size_t(i)]->isChecked(), i >= EvaluateCheck::SaveResultsInTextFile);
        QCheckBox *predictedAdg = w->Check1[EvaluateCheck::AlwaysUsePredictedAdg];
        QVERIFY(!predictedAdg->isEnabled());
        w->Option1[3]->click();
        QVERIFY(predictedAdg->isEnabled());
        // Index 2 stays selected on purpose: it differs from the starting index 0, so the second
        // press can show that the choice was kept and the reopened window that it was reset.
        w->Option1[2]->click();
        QVERIFY(!predictedAdg->isEnabled());
        QVERIFY(predictedAdg->isChecked());
        w->Check1[EvaluateCheck::ShowPlots]->click();
        QCOMPARE(w->state.Check1[EvaluateCheck::ShowPlots], 1);
        w->Option2[1]->click();
        QCOMPARE(w->state.Option2, 1);
        QVERIFY(w->Command1->isEnabled());

        // Pressed again on another database: the same window, the choices kept, the new database shown.
        grow->state.InputCell(40).text = other;
        // The box goes from 1 to 0 and the path changes without LeaveControl, so the press has to
        // pick up both current values.
        grow->controller.ClickCheck(QStringLiteral("Check33"), 0);
        PressEvaluation();
        // The same pointer means the open window was reused, not replaced by an equal one.
        QCOMPARE(frmEvaluate::Loaded(), w);
        QCOMPARE(w->Label3->text(), other);
        QVERIFY(!w->state.observedAdgIsShrunk);
        QVERIFY(w->Option1[2]->isChecked());
        QVERIFY(w->Option2[1]->isChecked());

        static_cast<QAbstractButton *>(w->Command2)->click();
        QCOMPARE(main->windowState(), Qt::WindowNoState);
        // The window must really be gone before the next press, or that press would reuse it and
        // keep the old choices.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmEvaluate::Loaded());

        // Loaded anew, the window starts over.
        PressEvaluation();
        QVERIFY(frmEvaluate::Loaded());
        QVERIFY(frmEvaluate::Loaded()->Option1[0]->isChecked());
        QVERIFY(frmEvaluate::Loaded()->Option2[0]->isChecked());
        // The close box restores the main window as "&Return" does.
        frmEvaluate::Loaded()->close();
        QCOMPARE(main->windowState(), Qt::WindowNoState);
    }

    void executeRunsTheCommandAndIsUsableAgainAfterwards()
    {
        // No program anywhere: the user is asked, and cancels.
        const QByteArray path = qgetenv("PATH");
        // PATH now names a folder that holds just the test databases, so no program can be found
        // through it.
        qputenv("PATH", dir.path().toLocal8Bit());
        SaveSetting(QStringLiteral("TARV"), QStringLiteral("Perclar"), QStringLiteral("Path"), QString());
        PressEvaluation();
        frmEvaluate *w = frmEvaluate::Loaded();
        QVERIFY(w);
        w->Command1->click();
        // Restored before the checks, since a failing check returns from the test at once and
        // would leave the altered PATH to later tests.
        qputenv("PATH", path);
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("Could not find the program Model Evaluation. Please, select "
                                                           "the folder in which it is installed")});
        // One message but two prompts: the folder question is recorded as a prompt and not as a
        // message. No answer was queued for it, which counts as cancelling.
        QCOMPARE(ui.prompts.size(), 2);
        QCOMPARE(ui.prompts[1].title, QStringLiteral("Model Evaluation Program"));
        QVERIFY(w->Command1->isEnabled());
    }

    void aDatabaseThatIsNotThereOpensNothing()
    {
        // Just the text changes, with no leaving of the box, so it is the press that meets the
        // missing file.
        grow->state.InputCell(40).text = dir.filePath(QStringLiteral("gone.mdb"));
        PressEvaluation();
        QVERIFY(!frmEvaluate::Loaded());
        QVERIFY(ui.prompts.isEmpty());
        QVERIFY(!(main->windowState() & Qt::WindowMinimized));
    }

    void screenshot()
    {
        const QString folder = qEnvironmentVariable("TARV_SCREENSHOT_DIR");
        // QSKIP returns from the test, so nothing is opened or written without a folder.
        if (folder.isEmpty())
            QSKIP("TARV_SCREENSHOT_DIR is not set");
        QDir().mkpath(folder);
        PressEvaluation();
        frmEvaluate *w = frmEvaluate::Loaded();
        QVERIFY(w);
        w->Option1[3]->click();
        // Runs the event loop briefly so that the window is laid out and painted before it is
        // grabbed.
        QTest::qWait(100);
        QVERIFY(w->grab().save(folder + QStringLiteral("/model-evaluation.png")));
    }
};

QTEST_MAIN(EvaluationWindowTest)
#include "tst_evaluation_window.moc"
