#pragma once
// The program's wait for a database that another program or window holds (a long "Calculate", a
// compaction, an export): instead of giving up after a fixed time, a statement waits quietly for a
// moment, then the progress window says what it waits for and offers Cancel, and the wait goes on until
// the database is free or Cancel is pressed. A cancelled wait fails the statement as busy, and its
// command says so in db::BusyMessage() with nothing changed.
//
// Whatever the progress window showed before (an export's progress) comes back when the wait ends.

#include "Database.h"

#include "windows/frmStatus.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

namespace tarv {

class LockWaitWindow final : public db::LockWait {
public:
    // The quiet part of the wait, before the progress window shows it (ms).
    static constexpr int QuietMs = 1000;
    // What the progress window says while the program waits.
    static QString WaitingText();

    // Installs itself as the program's wait; the destructor takes it away again.
    LockWaitWindow();
    ~LockWaitWindow() override;
    LockWaitWindow(const LockWaitWindow &) = delete;
    LockWaitWindow &operator=(const LockWaitWindow &) = delete;

    bool Wait(int waitedMs) override;
    void Ended() override;

    bool Showing() const { return showing_; }

private:
    db::LockWait *previous_ = nullptr;
    bool showing_ = false;
    bool loadedHere_ = false;   // the progress window was not loaded before the wait
    StatusState before_;        // what it showed before
    QElapsedTimer sinceEvents_;
    // Ends a wait whose statement ran on past the program's own database calls (a data-bound model)
    // once the program is idle again.
    QTimer idle_;
};

} // namespace tarv
