/*
 * Shows a frameless start-up picture and times it by an elapsed-time clock instead of counting
 * ticks, so late timer events do not stretch the ten seconds. The timer calls TimerTick, which
 * gets the bar's value and the moment to close from SplashCountdown. Presses on the bar and the
 * disclaimer are caught by an event filter before they can reach the window's own mouse handler.
 * ShowSplash creates the window once per run and keeps it in a QPointer, which becomes null when
 * the closed window deletes itself.
 */
#include "frmSplash.h"

#include "Twips.h"
#include "UiServices.h"
#include "WindowPictures.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace tarv {

QString SplashVersionText(const AppVersion &version)
{
    const QString numbers = QString::number(version.major) + QLatin1Char('.') + QString::number(version.minor)
                            + QLatin1Char('.') + QString::number(version.revision);
    return version.major >= 1 ? QStringLiteral("Version ") + numbers : QStringLiteral("BETA Version ") + numbers;
}

qint64 SteadyMilliseconds()
{
    // Starts on the first call and then runs on for the whole process. Only differences between
    // readings matter, so the starting point is free.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

SplashCountdown::SplashCountdown(std::function<qint64()> clock) : clock_(std::move(clock)) {}

void SplashCountdown::Start() { start_ = clock_(); }

SplashCountdown::Tick SplashCountdown::OnTimer() const
{
    // Started at 5000, a reading of 7900 gives 2900 / 1000 = 2 seconds gone and a bar at 8. At
    // 15000 ten seconds are gone and the window closes; at 14999 it does not.
    const qint64 elapsed = (clock_() - start_) / 1000;   // whole seconds
    const qint64 left = Seconds - elapsed;
    // A late tick can make the remainder negative, 12 seconds gone giving -2, so the bar's value
    // stops at 0.
    return {left < 0 ? 0 : static_cast<int>(left), elapsed >= Seconds};
}

// ---------------------------------------------------------------------------------------------

namespace {
QPointer<frmSplash> splash;
bool splashShown = false;   // shown once per run of the program

QFont ArialFont(double points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
} // namespace

frmSplash::frmSplash(const AppVersion &version, const QString &disclaimer, std::function<qint64()> clock,
                     QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      countdown_(std::move(clock))
{
    // The window must therefore be created with new, and holders need a pointer that notices its
    // deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // Sized to the picture.
    setFixedSize(TwipsToPixels(SplashWidthTwips), TwipsToPixels(SplashHeightTwips));

    lblCompanyProduct = new QLabel(QStringLiteral("Tarvane"), this);
    lblCompanyProduct->setFont(ArialFont(24, true));
    lblCompanyProduct->setAlignment(Qt::AlignCenter);
    lblCompanyProduct->setWordWrap(true);
    lblCompanyProduct->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    // Sizes the label to its text and font now, because layoutControls centres it by its width.
    lblCompanyProduct->adjustSize();

    lblVersion = new QLabel(SplashVersionText(version), this);
    lblVersion->setFont(ArialFont(12, true));
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setStyleSheet(QStringLiteral("background: transparent;"));
    lblVersion->adjustSize();

    lblDisclaimer = new QLabel(disclaimer, this);
    lblDisclaimer->setFont(ArialFont(6.75, false));
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDisclaimer->setStyleSheet(QStringLiteral("background: transparent;"));
    lblDisclaimer->installEventFilter(this);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, SplashCountdown::Seconds);
    ProgressBar1->setValue(SplashCountdown::Seconds);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedSize(TwipsToPixels(1000), TwipsToPixels(150));
    ProgressBar1->installEventFilter(this);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    countdown_.Start();

    Timer1 = new QTimer(this);
    // The bar moves in whole seconds; two ticks a second keep it at most about half a second
    // behind.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::TimerTick);
    Timer1->start();
    // Must follow the creation of the labels and the bar, all of which it moves.
    layoutControls();
}

void frmSplash::CloseSplash() { close(); }

void frmSplash::TimerTick()
{
    const SplashCountdown::Tick tick = countdown_.OnTimer();
    ProgressBar1->setValue(tick.barValue);
    if (tick.closeNow)
        close();
}

void frmSplash::layoutControls()
{
    const int w = width();
    const int h = height();
    lblCompanyProduct->move((w - lblCompanyProduct->width()) / 2, TwipsToPixels(500));
    lblVersion->move((w - lblVersion->width()) / 2, TwipsToPixels(1650));
    ProgressBar1->move(w - ProgressBar1->width() - TwipsToPixels(240), h - ProgressBar1->height() - TwipsToPixels(240));
    // The height is nine lines of the window's own font, not of the label's 6.75 point font.
    const int lineHeight = QFontMetrics(font()).height();
    const int discHeight = 9 * lineHeight;
    const int discWidth = w - TwipsToPixels(480);
    // At a width of 9000 twips the box is 8520 wide and starts at 9000 - 8520 - 250 = 230. It
    // reaches under the bar, which was created later and so lies on top and receives its own
    // clicks.
    lblDisclaimer->setGeometry(w - discWidth - TwipsToPixels(250), h - discHeight - TwipsToPixels(250), discWidth,
                               discHeight);
}

void frmSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawSplashPicture(painter, QRectF(rect()));
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    close();
}

void frmSplash::mousePressEvent(QMouseEvent *event)
{
    // A click on the picture.
    QWidget::mousePressEvent(event);
    // A QLabel with plain text does not handle a press, so clicks on the product name and version
    // lines arrive here too.
    close();
}

void frmSplash::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == ProgressBar1) {
            // Returning true stops the press here; passed on, it would reach mousePressEvent and
            // close the window instead of restarting the time. The bar itself refills at the next
            // tick.
            countdown_.Start();
            return true;
        }
        if (watched == lblDisclaimer) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

frmSplash *ShowSplash(const QString &disclaimer)
{
    // A repeated call creates nothing: it returns the window while that still exists, and null
    // afterwards.
    if (!splash && !splashShown) {
        splashShown = true;
        splash = new frmSplash(ProgramVersion(), disclaimer);
        splash->show();
        splash->activateWindow();
        splash->setFocus();
        // Handles pending events so the picture is painted before start-up work goes on.
        Ui().ProcessEvents();
    }
    return splash;
}

void CloseSplash()
{
    if (splash)
        splash->CloseSplash();
}

} // namespace tarv
