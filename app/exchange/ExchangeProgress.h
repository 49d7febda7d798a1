#pragma once
// What the export and the import show of their progress: the shared progress window's bar (0 to 1)
// and its text line, through one small interface so that the commands run headless in tests.

#include <QString>

namespace tarv::exchange {

class ExchangeProgress {
public:
    virtual ~ExchangeProgress() = default;
    // Shows the progress window without waiting (loading it with an empty bar and a hidden text line).
    virtual void Show() = 0;
    virtual void SetValue(double fraction) = 0;
    virtual void SetText(const QString &text) = 0;
    virtual void SetTextVisible(bool visible) = 0;
    // Lets pending window messages run once.
    virtual void ProcessEvents() = 0;
    // Closes the progress window (nothing happens when it is closed).
    virtual void Unload() = 0;
};

// The shared progress window frmStatus. Per-record updates reach the screen at most every 50 ms, so
// that a large table is not slowed down by painting.
ExchangeProgress &StatusWindowProgress();

// Shows nothing.
class NoProgress final : public ExchangeProgress {
public:
    void Show() override {}
    void SetValue(double) override {}
    void SetText(const QString &) override {}
    void SetTextVisible(bool) override {}
    void ProcessEvents() override {}
    void Unload() override {}
};

} // namespace tarv::exchange
