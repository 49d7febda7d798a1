#pragma once
// Another process that holds the writer's lock of a work file (the file made when missing) until it
// is killed or let go; the lock is its own, as a writer's in another program would be.

#include <QProcess>
#include <QString>

namespace tarv::test {

class LockHolder {
public:
    LockHolder() = default;
    ~LockHolder();
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    // Starts the holder on path; true once its lock holds.
    bool Hold(const QString &path);
    // Ends the holder as a kill would end a writer; its lock goes with it.
    void Kill();
    // The holder's process number.
    qint64 Pid() const { return process_.processId(); }

private:
    QProcess process_;
};

} // namespace tarv::test
