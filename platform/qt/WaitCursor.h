#pragma once
// The hourglass pointer for a long operation, without any window: shown while a WaitCursor lives and
// restored on every way out. Where the program has no screen (a plain core application) it does nothing.

#include <QCursor>
#include <QGuiApplication>

namespace tarv {

class WaitCursor {
public:
    WaitCursor()
    {
        active_ = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        if (active_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool active_ = false;
};

} // namespace tarv
