#pragma once
// The run's progress in the shared progress window: the pen's text and the animal's progress are set at
// every pen and animal; the window is painted at most every 50 ms (and at the first pen), so that a
// run of many small pens is not held up by painting. While the passes run the window offers Cancel and
// is application-modal; pending window messages run when the run asks whether to cancel, at most every
// 100 ms.

#include <QElapsedTimer>
#include <QString>

namespace tarv {

class RunStatusWindow {
public:
    // "Pen: 12", progress 0.
    void ShowPen(const QString &text);
    // The animal's progress in its pen, 0 to 1.
    void SetProgress(double fraction);
    // Lets pending window messages run (at most every 100 ms); true once Cancel has been pressed.
    bool CancelRequested();
    // The passes are over: "Hide" again in place of "Cancel".
    void PassesEnded();
    // Shows picture 1 or 2; the picture stays visible for the rest of the run.
    void ShowPicture(int image);
    // Unloads the window.
    void Close();

private:
    void Paint(bool now);

    QString text_;
    double progress_ = 0;
    bool shown_ = false;
    bool offerCancel_ = true;
    int picture_ = 0;   // the picture shown, 0 for none
    QElapsedTimer sincePaint_, sinceEvents_;
};

} // namespace tarv
