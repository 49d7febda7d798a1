/*
 * Keeps one small topmost window that reports the progress of running work and carries a cancel
 * request back. Touch creates and shows the window when there is none, the setters record values
 * in the state and pass them to the widgets, and Unload closes it. The window stops no work
 * itself: Cancel and the close box set cancelRequested, which the work has to read.
 */
#include "frmStatus.h"

#include "Twips.h"
#include "UiServices.h"
#include "WindowPictures.h"
#include "WindowSupport.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace tarv {
namespace {

QPointer<frmStatus> instance;
constexpr int BarSteps = 1000;   // the bar's 0 to 1 in steps of a thousandth

} // namespace

frmStatus::frmStatus()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Task status"));
    MarkStatusWindow(this);
    setFont(WindowFont());
    // The inner area holds every control; the frame of a tool window comes on top.
    setFixedSize(TwipsToPixels(StatusWidthTwips - 90), TwipsToPixels(1000));

    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, BarSteps);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setGeometry(TwipsRect(120, 480, 4572, 432));

    TextInfo = new QLineEdit(this);
    TextInfo->setReadOnly(true);
    TextInfo->setFrame(false);
    TextInfo->setFocusPolicy(Qt::NoFocus);
    TextInfo->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    TextInfo->setGeometry(TwipsRect(120, 120, 4575, 288));
    TextInfo->hide();

    PictureInfo = new QLabel(this);
    PictureInfo->setPixmap(StatusPicture(QSize(TwipsToPixels(480), TwipsToPixels(480))));
    PictureInfo->setGeometry(TwipsRect(4800, 480, 480, 480));
    PictureInfo->hide();

    Command1 = new QPushButton(QStringLiteral("Hide"), this);
    Command1->setGeometry(TwipsRect(4800, 120, 495, 255));
    connect(Command1, &QPushButton::clicked, this, &frmStatus::HideWindow);

    // Both buttons end at 5295 twips, 4800 + 495 and 4710 + 585. As they overlap, SetCancellable
    // shows one and hides the other.
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // Where "Hide" stands, widened to the left for its longer caption.
    CancelButton->setGeometry(TwipsRect(4710, 120, 585, 255));
    CancelButton->hide();
    connect(CancelButton, &QPushButton::clicked, this, &frmStatus::Cancel_Click);
}

QPoint frmStatus::PlaceOnScreen(int screenWidthTwips, int screenHeightTwips)
{
    // Leaves 100 twips free at the right and 500 at the bottom: on a screen 12000 twips wide the
    // left edge is at 11900 less the window's width.
    return {screenWidthTwips - StatusWidthTwips - 100, screenHeightTwips - StatusHeightTwips - 500};
}

void frmStatus::Load()
{
    QSize screen(800, 600);
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        screen = primary->geometry().size();
    const QPoint place = PlaceOnScreen(PixelsToTwips(screen.width()), PixelsToTwips(screen.height()));
    move(TwipsToPixels(place.x()), TwipsToPixels(place.y()));
    show();
    // Lets the window paint before the caller's work keeps the thread busy.
    Ui().ProcessEvents();
}

frmStatus &frmStatus::Touch()
{
    if (!instance) {
        // The pointer is set before Load, because the events handled there may call Touch again,
        // which must find this window instead of making a second.
        instance = new frmStatus();
        instance->Load();
    }
    return *instance;
}

frmStatus &frmStatus::Touch(bool cancellable)
{
    if (instance) {
        instance->SetCancellable(cancellable);
        return *instance;
    }
    instance = new frmStatus();
    // On a visible window this would have to hide and show it again to change its modality.
    instance->SetCancellable(cancellable);   // before it is shown
    instance->Load();
    return *instance;
}

bool frmStatus::Loaded() { return !instance.isNull(); }

void frmStatus::Unload()
{
    if (instance) {
        frmStatus *window = instance;
        // Delete-on-close removes the window only later, from the event loop. Clearing the pointer
        // first makes Loaded false at once and lets the next Touch build a new window.
        instance = nullptr;
        // Without this mark closeEvent would turn the close of a cancellable window into a cancel
        // request.
        window->unloading_ = true;
        window->close();
    }
}

void frmStatus::SetProgress(double fraction)
{
    // Values outside 0 to 1 are clamped, then rounded to the nearest step: 0.3337 becomes 334 of
    // 1000.
    state_.progress = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
    ProgressBar->setValue(static_cast<int>(std::lround(state_.progress * BarSteps)));
    // Draws at once, since work that holds the thread gives the event loop no chance to paint.
    ProgressBar->repaint();
}

void frmStatus::SetProgressVisible(bool visible)
{
    state_.progressVisible = visible;
    ProgressBar->setVisible(visible);
}

void frmStatus::SetText(const QString &text)
{
    state_.text = text;
    TextInfo->setText(text);
    TextInfo->repaint();
}

void frmStatus::SetTextVisible(bool visible)
{
    state_.textVisible = visible;
    TextInfo->setVisible(visible);
}

void frmStatus::SetPictureVisible(bool visible)
{
    state_.pictureVisible = visible;
    PictureInfo->setVisible(visible);
}

void frmStatus::SetPicture(int image)
{
    // Changes the image only; whether it shows is up to SetPictureVisible.
    PictureInfo->setPixmap(StatusPicture(QSize(TwipsToPixels(480), TwipsToPixels(480)), image));
}

void frmStatus::ShowModeless()
{
    if (!isVisible())
        show();
}

// The window stays loaded, and Touch without an argument does not show it again; ShowModeless
// does.
void frmStatus::HideWindow() { hide(); }

void frmStatus::SetCancellable(bool cancellable)
{
    // Repeating the current setting must not clear a cancel request that is still waiting to be
    // read.
    if (state_.cancellable == cancellable)
        return;
    state_.cancellable = cancellable;
    state_.cancelRequested = false;
    CancelButton->setVisible(cancellable);
    Command1->setVisible(!cancellable);
    // The modality of a shown window takes effect when it is shown again.
    const bool shown = isVisible();
    if (shown)
        hide();
    // Application modality blocks the program's other windows while the work can be cancelled. A
    // window that was hidden stays hidden.
    setWindowModality(cancellable ? Qt::ApplicationModal : Qt::NonModal);
    if (shown)
        show();
}

void frmStatus::Cancel_Click() { state_.cancelRequested = true; }

void frmStatus::closeEvent(QCloseEvent *event)
{
    // While work can be cancelled, closing the window asks to cancel it; the work unloads the window.
    if (state_.cancellable && !unloading_) {
        event->ignore();
        state_.cancelRequested = true;
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace tarv
