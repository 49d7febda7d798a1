/*
 * Shows a run's pen text, progress and picture in the status window, with frequent progress calls
 * held to one paint per 50 ms. ShowPen and SetProgress store their values and leave the drawing to
 * Paint; Close unloads the window and resets the state, so the next ShowPen paints at once.
 */
#include "RunStatusWindow.h"

#include "windows/frmStatus.h"

namespace tarv {

namespace {
constexpr qint64 PaintIntervalMs = 50;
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
    // A skipped paint keeps the stored text and fraction, so the next one that goes through shows
    // the latest values.
    if (!now && sincePaint_.isValid() && sincePaint_.elapsed() < PaintIntervalMs)
        return;
    frmStatus &status = frmStatus::Touch();
    status.SetTextVisible(true);
    status.SetText(text_);
    status.SetProgress(progress_);
    status.ShowModeless();
    shown_ = true;
    sincePaint_.start();
}

void RunStatusWindow::ShowPicture(int image)
{
    if (image == picture_)
        return;
    picture_ = image;
    frmStatus &status = frmStatus::Touch();
    status.SetPicture(image);
    status.SetPictureVisible(true);
}

void RunStatusWindow::Close()
{
    frmStatus::Unload();
    shown_ = false;
    picture_ = 0;
    sincePaint_.invalidate();
}

} // namespace tarv
