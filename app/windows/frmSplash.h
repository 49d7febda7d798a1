#pragma once
// frmSplash: the picture window shown at start-up with the product name, the version and the
// disclaimer, and a bar that counts ten seconds down. Any key, a click on the picture or the
// disclaimer closes it; a click on the bar starts the ten seconds again.
//
// Start-up: ShowSplash(DisclaimerText) shows it without waiting; CloseSplash() closes it when the
// program ends (harmless when it is already closed).

#include "common/AppVersion.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QTimer;

namespace tarv {

// The version line: "Version 1.0.33", or "BETA Version 0.9.12" while the major number is 0.
QString SplashVersionText(const AppVersion &version);

// The countdown, on an elapsed-time clock (milliseconds that only grow).
class SplashCountdown {
public:
    static constexpr int Seconds = 10;
    explicit SplashCountdown(std::function<qint64()> clock);

    void Start();                 // load, and a click on the bar
    // One timer tick: the bar's value; closeNow tells that the time is over.
    struct Tick {
        int barValue;
        bool closeNow;
    };
    Tick OnTimer() const;

private:
    std::function<qint64()> clock_;
    qint64 start_ = 0;
};

// The process's elapsed-time clock in milliseconds.
qint64 SteadyMilliseconds();

class frmSplash : public QWidget {
    Q_OBJECT
public:
    frmSplash(const AppVersion &version, const QString &disclaimer,
              std::function<qint64()> clock = SteadyMilliseconds, QWidget *parent = nullptr);

    // Closes the window.
    void CloseSplash();
    // One tick of the 500 ms timer (tests drive it with their own clock).
    void TimerTick();

    QLabel *lblCompanyProduct = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutControls();

    SplashCountdown countdown_;
};

// Shows the splash window without waiting and lets it paint; returns it (it deletes itself when
// closed).
frmSplash *ShowSplash(const QString &disclaimer);
// Closes the splash window when it is still open.
void CloseSplash();

inline constexpr int SplashWidthTwips = 9000;    // the picture's size
inline constexpr int SplashHeightTwips = 6750;

} // namespace tarv
