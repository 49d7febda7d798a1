// The program's wait for a database that another connection holds: quiet at first, then the progress
// window says so with Cancel; Cancel gives up and the command says the busy message; whatever the
// progress window showed before comes back.

#include "Database.h"
#include "windows/LockWaitWindow.h"
#include "windows/frmStatus.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

using namespace tarv;

// The first two tests pass the elapsed milliseconds to Wait themselves, so no real time goes by.
// True means keep waiting, false means give up, and Ended puts the progress window back as it was.
// The last test lets a real locked database make these calls.
class LockWaitTest : public QObject {
    Q_OBJECT

private slots:
    void quietAtFirstThenTheProgressWindowWithCancel()
    {
        LockWaitWindow wait;
        QVERIFY(wait.Wait(0));
        QVERIFY(wait.Wait(LockWaitWindow::QuietMs - 1));
        QVERIFY(!frmStatus::Loaded());
        // The quiet time ends exactly at QuietMs: one millisecond less still showed nothing.
        QVERIFY(wait.Wait(LockWaitWindow::QuietMs));
        QVERIFY(frmStatus::Loaded());
        const StatusState &shown = frmStatus::Touch().state();
        QCOMPARE(shown.text, LockWaitWindow::WaitingText());
        QVERIFY(shown.textVisible);
        QVERIFY(shown.cancellable);
        QVERIFY(wait.Wait(60000));   // no end of its own
        // The wait opened the progress window itself, so Ended closes it again.
        wait.Ended();
        QVERIFY(!frmStatus::Loaded());
    }

    void cancelGivesUpAndTheProgressShownBeforeComesBack()
    {
        LockWaitWindow wait;
        // Here the progress window is open before the wait begins, so Ended must restore it
        // instead of closing it.
        frmStatus &status = frmStatus::Touch(false);
        status.SetTextVisible(true);
        status.SetText(QStringLiteral("Exporting Animal"));
        status.SetProgress(0.5);
        QVERIFY(wait.Wait(1500));
        QCOMPARE(frmStatus::Touch().TextInfo->text(), LockWaitWindow::WaitingText());
        frmStatus::Touch().CancelButton->click();
        // The click only leaves a request; the next call of Wait finds it and answers false.
        QVERIFY(!wait.Wait(1520));
        wait.Ended();
        QVERIFY(frmStatus::Loaded());
        const StatusState &back = frmStatus::Touch().state();
        QCOMPARE(back.text, QStringLiteral("Exporting Animal"));
        QVERIFY(back.textVisible);
        QCOMPARE(back.progress, 0.5);
        QVERIFY(!back.cancellable);
        // The Cancel was meant for the wait. Left set, it would also look like a request to stop
        // the export whose progress is shown again.
        QVERIFY(!back.cancelRequested);
        // The progress window is shared by the whole program, and the other tests expect none to
        // be loaded.
        frmStatus::Unload();
    }

    void aStatementWaitsUntilCancelAndFailsBusy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Shared.MDB"));
        {
            sqlite3 *db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            sqlite3_exec(db, "CREATE TABLE T (x)", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        LockWaitWindow wait;
        auto holder = db::Connection::Open(path);
        QVERIFY(holder && holder->Begin());
        // The open transaction with its insert holds the write lock that the second connection
        // runs into.
        QVERIFY(holder->Execute(QStringLiteral("INSERT INTO T VALUES (1)")));
        // Still waiting well past the fixed wait of a program without this window: Cancel after 6 s.
        bool cancelled = false;
        // Begin blocks this same thread, so the timer can fire only if the wait keeps handling
        // events. Checking the text first means cancelled turns true only when the waiting message
        // was really up.
        QTimer::singleShot(db::DefaultLockWaitMs + 1000, [&cancelled] {
            if (frmStatus::Loaded() && frmStatus::Touch().state().text == LockWaitWindow::WaitingText()) {
                frmStatus::Touch().CancelButton->click();
                cancelled = true;
            }
        });
        auto other = db::Connection::Open(path);
        db::Error error;
        QVERIFY(!other->Begin(&error));
        QVERIFY(cancelled);
        QVERIFY(db::IsBusy(error));
        QVERIFY(!frmStatus::Loaded());
        holder->Rollback();
        // With the lock gone, the connection that gave up can begin again without being reopened.
        QVERIFY(other->Begin(&error));
        other->Rollback();
    }
};

QTEST_MAIN(LockWaitTest)
#include "tst_lockwait.moc"
