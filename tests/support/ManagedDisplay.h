#pragma once
// A display of its own with a window manager (Openbox on Xvfb), for window tests that read the
// stacking of their windows from the X server. Start() runs before the application connects to a
// display and points DISPLAY at it. The display counts as working only once a first window of its own
// was seen managed (framed and listed by the window manager): a window manager that names itself on the
// root window may not manage windows yet, so Start() waits for that window, maps it again and starts
// the window manager again when it stays unmanaged.
//
// Xvfb and Openbox end with the test program however it ends, a kill included: each is told to end
// (SIGTERM) when the program's main thread goes, so no display and no window manager stays behind. Openbox
// keeps its files (its log) in a home of its own in the test program's runtime folder, not in the user's.

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <sys/types.h>

namespace tarv::test {

class ManagedDisplay {
public:
    ManagedDisplay() = default;
    ~ManagedDisplay();
    ManagedDisplay(const ManagedDisplay &) = delete;
    ManagedDisplay &operator=(const ManagedDisplay &) = delete;

    // True once the display and its window manager work; false when Xvfb, Openbox or the X tools the
    // tests use (xprop, xdotool) are missing, or when they could not be brought to work (a message on
    // the error output says which).
    bool Start();
    // xprop's answer for the given arguments on this display.
    static QByteArray Xprop(const QStringList &arguments);
    // Returns once the window manager has handled everything the X server gave it before the call (the
    // keys and clicks that xdotool sent included): a request the window manager answers (the frame
    // extents of a window of our own) comes after them. False when no answer comes.
    static bool SyncWithWindowManager();

private:
    bool StartServer(const QByteArray &xvfb);
    bool StartWindowManager(const QByteArray &openbox);
    bool FirstWindowManaged();
    void End(pid_t &process);

    pid_t server_ = 0, windowManager_ = 0;
    QByteArray display_;
    std::unique_ptr<QTemporaryDir> windowManagerHome_;
};

} // namespace tarv::test
