// The splash window: the countdown on an elapsed-time clock, closing early, restarting, version text.

#include "EventWait.h"
#include "windows/frmSplash.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

using namespace tarv;

// The window takes its time in milliseconds from a function passed in, so the slots move a local
// variable and call TimerTick themselves instead of waiting ten seconds. Windows expected to close
// are made with new and watched through a QPointer, which turns null when the window is deleted;
// nothing here deletes them.
class SplashTest : public QObject {
    Q_OBJECT

private slots:
    void versionText_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("text");
        // Major version 0 alone among these rows puts "BETA" in front.
        QTest::newRow("0.x") << 0 << 9 << 12 << "BETA Version 0.9.12";
        QTest::newRow("1.x") << 1 << 0 << 33 << "Version 1.0.33";
        QTest::newRow("2.x") << 2 << 10 << 0 << "Version 2.10.0";
    }
    void versionText()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(QString, text);
        QCOMPARE(SplashVersionText({major, minor, revision}), text);
        frmSplash window({major, minor, revision}, QStringLiteral("Disclaimer"), [] { return qint64(0); });
        QCOMPARE(window.lblVersion->text(), text);
    }

    void countsDownAndClosesAfterTenSeconds()
    {
        // The clock starts late in a day and passes midnight and whole minutes without trouble.
        qint64 now = 86'395'000;
        // The lambda holds `now` by reference, so adding to it moves the window's clock. The start
        // is 5 seconds short of 24 hours, so the tenth half-second tick lands on midnight.
        auto *window = new frmSplash({1, 0, 33}, QStringLiteral("Disclaimer"), [&now] { return now; });
        QPointer<frmSplash> alive(window);
        window->Timer1->stop();   // the test drives the ticks
        window->show();
        QCOMPARE(window->ProgressBar1->value(), 10);
        QList<int> bar;
        for (int tick = 1; tick <= 19; ++tick) {
            now += 500;
            window->TimerTick();
            bar << window->ProgressBar1->value();
        }
        // The bar shows the seconds left, rounded up: 9.5 left after the first tick shows 10, 9.0
        // after the second shows 9, and 0.5 after the last shows 1. It therefore never reads 0
        // while the window is open.
        QCOMPARE(bar, (QList<int>{10, 9, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1}));
        QVERIFY(alive && alive->isVisible());
        now += 500;   // 10 seconds have passed
        window->TimerTick();
        // Waits for the deletion itself, as a window that was merely hidden would leave the
        // pointer set.
        QTRY_VERIFY_WITH_TIMEOUT(!alive, tarv::test::EventWaitMs);
    }

    void clickOnTheBarRestartsTheTenSeconds()
    {
        qint64 now = 0;
        auto *window = new frmSplash({1, 0, 33}, QString(), [&now] { return now; });
        QPointer<frmSplash> alive(window);
        window->Timer1->stop();
        window->show();
        now = 7000;
        window->TimerTick();
        QCOMPARE(window->ProgressBar1->value(), 3);
        // The bar is the one place where a click must not close the window. The ten seconds now
        // count from 7000, so the window survives 16'900 (9.9 seconds) and goes at 17'000.
        QTest::mouseClick(window->ProgressBar1, Qt::LeftButton);
        window->TimerTick();
        QCOMPARE(window->ProgressBar1->value(), 10);
        now = 16'900;
        window->TimerTick();
        QVERIFY(alive);
        now = 17'000;
        window->TimerTick();
        QTRY_VERIFY_WITH_TIMEOUT(!alive, tarv::test::EventWaitMs);
    }

    void keyOrClickClosesAtOnce_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("key") << 0;
        QTest::newRow("picture") << 1;
        QTest::newRow("disclaimer") << 2;
    }
    void keyOrClickClosesAtOnce()
    {
        QFETCH(int, how);
        // The clock stands still at 0, so the countdown can't run out and only the key or click
        // can close the window.
        auto *window = new frmSplash({1, 0, 33}, QStringLiteral("As is."), [] { return qint64(0); });
        QPointer<frmSplash> alive(window);
        window->show();
        if (how == 0)
            QTest::keyClick(window, Qt::Key_A);
        else if (how == 1)
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseClick(window->lblDisclaimer, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!alive, tarv::test::EventWaitMs);
    }

    void startUpShowsItOnceAndCloseSplashIsHarmless()
    {
        frmSplash *first = ShowSplash(QStringLiteral("Disclaimer text"));
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->lblDisclaimer->text(), QStringLiteral("Disclaimer text"));
        QPointer<frmSplash> alive(first);
        CloseSplash();
        QTRY_VERIFY_WITH_TIMEOUT(!alive, tarv::test::EventWaitMs);
        // The window is already gone here, so a second call must do nothing.
        CloseSplash();
        // The splash is not shown again even after it was closed, so another slot that called
        // ShowSplash earlier in this run could make the first call above fail.
        QVERIFY(ShowSplash(QStringLiteral("again")) == nullptr);
    }
};

QTEST_MAIN(SplashTest)
#include "tst_splash.moc"
