/*
 * Puts up the progress window while a database statement waits, and brings back its former content
 * afterwards. The constructor registers the object as the wait handler. Wait gets the time waited
 * so far and returns whether to go on; Ended restores the window, also when the idle timer runs
 * out after the last Wait.
 */
#include "LockWaitWindow.h"

#include "UiServices.h"

namespace tarv {
namespace {
constexpr qint64 EventIntervalMs = 100;
constexpr int IdleMs = 300;
} // namespace

QString LockWaitWindow::WaitingText()
{
    return QStringLiteral("The database is in use by another program or window. Waiting until it is free ...");
}

LockWaitWindow::LockWaitWindow()
{
    idle_.setSingleShot(true);
    idle_.setInterval(IdleMs);
    QObject::connect(&idle_, &QTimer::timeout, [this] { Ended(); });
    previous_ = db::SetLockWait(this);
}

LockWaitWindow::~LockWaitWindow()
{
    // Handlers are put back in a chain, so nested objects must be destroyed in reverse order of
    // creation.
    db::SetLockWait(previous_);
    idle_.stop();
}

bool LockWaitWindow::Wait(int waitedMs)
{
    if (waitedMs < QuietMs)
        return true;
    if (!showing_) {
        // The old state has to be saved before the calls below overwrite it.
        loadedHere_ = !frmStatus::Loaded();
        if (!loadedHere_)
            before_ = frmStatus::Touch().state();
        frmStatus &status = frmStatus::Touch(true);
        status.SetProgressVisible(false);
        status.SetPictureVisible(false);
        status.SetTextVisible(true);
        status.SetText(WaitingText());
        status.ShowModeless();
        showing_ = true;
        sinceEvents_.invalidate();
    }
    idle_.start();
    // An invalid timer makes the first pass process events at once; later passes do so at most
    // every 100 ms.
    if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= EventIntervalMs) {
        Ui().ProcessEvents();
        sinceEvents_.start();
    }
    // Closing the window is a Cancel too.
    return frmStatus::Loaded() && !frmStatus::Touch().state().cancelRequested;
}

void LockWaitWindow::Ended()
{
    idle_.stop();
    if (!showing_)
        return;
    showing_ = false;
    if (loadedHere_ || !frmStatus::Loaded()) {
        frmStatus::Unload();
        return;
    }
    frmStatus &status = frmStatus::Touch(before_.cancellable);
    status.SetText(before_.text);
    status.SetTextVisible(before_.textVisible);
    status.SetPictureVisible(before_.pictureVisible);
    status.SetProgressVisible(before_.progressVisible);
    status.SetProgress(before_.progress);
}

} // namespace tarv
