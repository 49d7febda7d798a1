#pragma once
// A wait for another connection's lock that gives up soon, for tests that make a database busy on
// purpose; installed while it lives. `waiting` is called at every look at the lock (with the time
// waited), so that a test can let the other side go on meanwhile.

#include "Database.h"

#include <functional>

namespace tarv::test {

class ShortLockWait final : public db::LockWait {
public:
    explicit ShortLockWait(int giveUpAfterMs = 300) : giveUpAfterMs_(giveUpAfterMs) { previous_ = db::SetLockWait(this); }
    ~ShortLockWait() override { db::SetLockWait(previous_); }
    ShortLockWait(const ShortLockWait &) = delete;
    ShortLockWait &operator=(const ShortLockWait &) = delete;

    bool Wait(int waitedMs) override
    {
        ++looks;
        if (waiting)
            waiting(waitedMs);
        return waitedMs < giveUpAfterMs_;
    }
    void Ended() override { ++ended; }

    std::function<void(int waitedMs)> waiting;
    int looks = 0;
    int ended = 0;

private:
    int giveUpAfterMs_;
    db::LockWait *previous_ = nullptr;
};

} // namespace tarv::test
