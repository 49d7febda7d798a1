/*
 * Passes a run's text and progress to the shared status window and reads its Cancel state back.
 * Values are stored before Paint runs, so a skipped painting loses nothing: the next one draws the
 * latest.
 */
#include "RunStatusWindow.h"

#include "UiServices.h"
#include "frmStatus.h"

namespace tarv {

namespace {
constexpr qint64 PaintIntervalMs = 50;
constexpr qint64 EventIntervalMs = 100;
}

void RunStatusWindow::ShowPen(const QString &text)
{
    text_ = text;
    progress_ = 0;
    Paint(!shown_);
}

void RunStatusWindow::SetProgress(double fraction)
{
    progress_ = fraction;
    Paint(false);
}

void RunStatusWindow::Paint(bool now)
{
    // An invalid timer, as after Close, never delays painting; 30 ms after a painting, an unforced
    // call returns here.
    if (!now && sincePaint_.isValid() && sincePaint_.elapsed() < PaintIntervalMs)
        return;
    frmStatus &status = frmStatus::Touch(offerCancel_);
    status.SetTextVisible(true);
    status.SetText(text_);
    status.SetProgress(progress_);
    status.ShowModeless();
    shown_ = true;
    sincePaint_.start();
}

bool RunStatusWindow::CancelRequested()
{
    // Only while the modal window stands, so that no other window takes input under the run.
    if (!offerCancel_ || !frmStatus::Loaded() || !frmStatus::Touch().state().cancellable)
        return false;
    if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= EventIntervalMs) {
        Ui().ProcessEvents();
        sinceEvents_.start();
    }
    // The events just run may have unloaded the window, so this checks again before reading its
    // state.
    return frmStatus::Loaded() && frmStatus::Touch().state().cancelRequested;
}

void RunStatusWindow::PassesEnded()
{
    offerCancel_ = false;
    if (frmStatus::Loaded())
        frmStatus::Touch(false);
}

void RunStatusWindow::ShowPicture(int image)
{
    if (image == picture_)
        return;
    picture_ = image;
    frmStatus &status = frmStatus::Touch(offerCancel_);
    status.SetPicture(image);
    status.SetPictureVisible(true);
}

void RunStatusWindow::Close()
{
    frmStatus::Unload();
    shown_ = false;
    // Lets a later ShowPicture show the same image again instead of taking it for a repeat.
    picture_ = 0;
    sincePaint_.invalidate();
}

} // namespace tarv
