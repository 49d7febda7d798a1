/*
 * Passes progress updates to the shared frmStatus window while limiting how often it is painted.
 * SetValue and SetText store the newest value and mark it pending; Flush hands over what is
 * pending and restarts the clock. Values that arrive between two flushes replace one another, so
 * the window skips steps but never falls behind by a queue.
 */
#include "ExchangeProgress.h"

#include "UiServices.h"
#include "windows/frmStatus.h"

#include <QElapsedTimer>

namespace tarv::exchange {
namespace {

class StatusWindow final : public ExchangeProgress {
public:
    void Show() override
    {
        frmStatus &status = frmStatus::Touch();
        status.SetPictureVisible(false);
        status.ShowModeless();
        Flush();
    }
    void SetValue(double fraction) override
    {
        value_ = fraction;
        pendingValue_ = true;
        // The ends of a table are always shown.
        if (fraction <= 0 || fraction >= 1 || Due())
            Flush();
    }
    void SetText(const QString &text) override
    {
        text_ = text;
        pendingText_ = true;
        if (Due())
            Flush();
    }
    void SetTextVisible(bool visible) override
    {
        // The pending text goes out first, so that the line never appears with an outdated text.
        Flush();
        frmStatus::Touch().SetTextVisible(visible);
    }
    void ProcessEvents() override
    {
        if (clock_.isValid() && clock_.elapsed() < 50)
            return;
        Flush();
        Ui().ProcessEvents();
    }
    void Unload() override
    {
        // Pending values are dropped so that they cannot turn up at the next showing, and the
        // invalid clock makes Due() true, so the next update is drawn at once.
        pendingText_ = pendingValue_ = false;
        clock_.invalidate();
        frmStatus::Unload();
    }

private:
    bool Due() const { return !clock_.isValid() || clock_.elapsed() >= 50; }
    void Flush()
    {
        frmStatus &status = frmStatus::Touch();
        if (pendingText_)
            status.SetText(text_);
        if (pendingValue_)
            status.SetProgress(value_);
        pendingText_ = pendingValue_ = false;
        clock_.start();
    }

    QString text_;
    double value_ = 0;
    bool pendingText_ = false;
    bool pendingValue_ = false;
    QElapsedTimer clock_;
};

} // namespace

ExchangeProgress &StatusWindowProgress()
{
    static StatusWindow window;
    return window;
}

} // namespace tarv::exchange
