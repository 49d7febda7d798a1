// The progress window: first touch shows it, "Hide", values while hidden, "Cancel" while work can be
// cancelled, fresh defaults per use.

#include "Twips.h"
#include "windows/frmStatus.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace tarv;

// All slots work on the one window that frmStatus keeps for the whole program: Touch loads it or
// hands back the loaded one, and Unload ends it. Each slot that loads the window finishes with
// Unload, because a window left over would bring its text, progress and cancel state into the next
// slot.
class StatusTest : public QObject {
    Q_OBJECT

private slots:
    void firstTouchShowsTopmostWindow()
    {
        frmStatus &status = frmStatus::Touch();
        QVERIFY(status.isVisible());
        QCOMPARE(status.windowTitle(), QStringLiteral("Task status"));
        QVERIFY(status.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!status.TextInfo->isVisible());
        QVERIFY(!status.PictureInfo->isVisible());
        QCOMPARE(status.ProgressBar->value(), 0);
        frmStatus::Unload();
    }

    void placedInTheLowerRightCorner()
    {
        // The expected corner is (13685, 12850). The function is static and takes the screen size
        // as arguments, so no window is loaded and the real screen plays no part.
        QCOMPARE(frmStatus::PlaceOnScreen(19200, 14400), QPoint(19200 - 5415 - 100, 14400 - 1050 - 500));
    }

    void progressIsAFraction()
    {
        frmStatus &status = frmStatus::Touch();
        status.SetProgress(1);
        QCOMPARE(status.ProgressBar->value(), status.ProgressBar->maximum());
        status.SetProgress(0.3);
        // Multiplying both sides keeps the check in whole numbers and free of the bar's actual
        // range: with a maximum of 100, 30 * 10 equals 100 * 3. The maximum has to divide by 10
        // for this to hold exactly.
        QCOMPARE(status.ProgressBar->value() * 10, status.ProgressBar->maximum() * 3);
        status.SetProgress(0);
        QCOMPARE(status.ProgressBar->value(), 0);
        frmStatus::Unload();
    }

    void hiddenWindowKeepsUpdatesUntilShown()
    {
        frmStatus &status = frmStatus::Touch();
        status.Command1->click();
        QVERIFY(!status.isVisible());
        QVERIFY(frmStatus::Loaded());
        // None of these setters may bring the window back, as the user has chosen to hide it.
        status.SetTextVisible(true);
        status.SetText(QStringLiteral("Compacting database ..."));
        status.SetProgress(0.6);
        QVERIFY(!status.isVisible());
        // Touch returns the same window while it is loaded, so `status` stays valid and shows what
        // was set while hidden.
        frmStatus::Touch().ShowModeless();
        QVERIFY(status.isVisible());
        QCOMPARE(status.TextInfo->text(), QStringLiteral("Compacting database ..."));
        QVERIFY(status.TextInfo->isVisible());
        QCOMPARE(status.state().progress, 0.6);
        frmStatus::Unload();
    }

    void cancellableWorkOffersCancelInAModalWindow()
    {
        frmStatus &status = frmStatus::Touch();
        QVERIFY(!status.CancelButton->isVisible());
        status.SetCancellable(true);
        // Qt applies a new modality only when a window is shown afresh, so this makes sure a
        // visible window is still on the screen after the switch.
        QVERIFY(status.isVisible());
        QVERIFY(status.CancelButton->isVisible());
        QVERIFY(!status.Command1->isVisible());
        QCOMPARE(status.windowModality(), Qt::ApplicationModal);
        QVERIFY(!status.state().cancelRequested);

        status.CancelButton->click();
        QVERIFY(status.state().cancelRequested);
        QVERIFY(status.isVisible());   // the work ends first, then unloads the window
        // Closing the window is a request to cancel too; the window stays for the work to end.
        status.SetCancellable(false);
        // Switching off and on again clears the earlier request; without that, the check after
        // close() would pass on the old one.
        status.SetCancellable(true);
        QVERIFY(!status.state().cancelRequested);
        // close() returns false when the window refuses the close event.
        QVERIFY(!status.close());
        QVERIFY(frmStatus::Loaded());
        QVERIFY(status.state().cancelRequested);

        status.SetCancellable(false);
        QVERIFY(status.Command1->isVisible());
        QVERIFY(!status.CancelButton->isVisible());
        QCOMPARE(status.windowModality(), Qt::NonModal);
        QVERIFY(status.isVisible());
        frmStatus::Unload();
        QVERIFY(!frmStatus::Loaded());

        // Loaded for cancellable work, the window is modal from its first showing; unloading closes it.
        QCOMPARE(frmStatus::Touch(true).windowModality(), Qt::ApplicationModal);
        QVERIFY(frmStatus::Touch().isVisible());
        // Unload has to get through while the window is still cancellable, the state in which
        // close() was refused above.
        frmStatus::Unload();
        QVERIFY(!frmStatus::Loaded());
        // The cancellable setting belongs to the unloaded window and must not reach the next one.
        QVERIFY(!frmStatus::Touch().state().cancellable);
        frmStatus::Unload();
    }

    // With TARV_SCREENSHOT_DIR set: the window of a cancellable run searching an intake.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("TARV_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("TARV_SCREENSHOT_DIR is not set");
        // Saving an image doesn't create missing folders, so the path is made first.
        QDir().mkpath(folder);
        frmStatus &status = frmStatus::Touch(true);
        status.SetText(QStringLiteral("Pen: 12"));
        status.SetTextVisible(true);
        status.SetProgress(0.4);
        status.SetPicture(2);
        status.SetPictureVisible(true);
        // Runs the event loop for a moment so that pending layout and paint work is done before
        // the picture is taken.
        QTest::qWait(100);
        QVERIFY(status.grab().save(folder + QStringLiteral("/status-cancel.png")));
        frmStatus::Unload();
    }

    void eachOperationStartsFromTheDefaults()
    {
        frmStatus &first = frmStatus::Touch();
        first.SetTextVisible(true);
        first.SetText(QStringLiteral("Animal: 12"));
        first.SetPictureVisible(true);
        frmStatus::Unload();
        QVERIFY(!frmStatus::Loaded());
        frmStatus &second = frmStatus::Touch();
        QVERIFY(!second.TextInfo->isVisible());
        // The text is checked as well as its visibility, since an old text would reappear as soon
        // as the next operation showed the line.
        QVERIFY(second.TextInfo->text().isEmpty());
        QVERIFY(!second.PictureInfo->isVisible());
        frmStatus::Unload();
    }
};

QTEST_MAIN(StatusTest)
#include "tst_status.moc"
