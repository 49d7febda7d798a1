/*
 * Runs a child program that holds a file's lock and follows it by its standard output. Hold
 * succeeds once the child has said "locked"; Kill or the destructor ends it.
 */
#include "LockHolder.h"

#include "EventWait.h"
#include "TestApplication.h"

namespace tarv::test {

LockHolder::~LockHolder()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(EventWaitMs))
            Kill();
    }
}

bool LockHolder::Hold(const QString &path)
{
    EnsureCoreApplication();
    process_.setProgram(QStringLiteral(LEFTOVER_LOCK_CHILD));
    process_.setArguments({path});
    process_.start();
    if (!process_.waitForStarted(EventWaitMs))
        return false;
    QByteArray said;
    // The word may come in pieces, so the output is gathered and searched as a whole.
    while (!said.contains("locked") && process_.state() == QProcess::Running && process_.waitForReadyRead(EventWaitMs))
        said += process_.readAllStandardOutput();
    return said.contains("locked");
}

void LockHolder::Kill()
{
    process_.kill();
    process_.waitForFinished(EventWaitMs);
}

} // namespace tarv::test
