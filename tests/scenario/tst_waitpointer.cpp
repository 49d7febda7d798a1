// The hourglass pointer of the database tab's long file and database operations: "Compute" (AFSBW), the
// compaction and the making of a new database show it while they work and give the pointer back on
// every way out.

#include "Database.h"
#include "ScriptedUi.h"
#include "individual_db/AfsbwComputation.h"
#include "individual_db/DatabaseFiles.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarv;
using tarv::test::ScriptedUi;

namespace {

bool Hourglass()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Records the steps it is called at and whether the hourglass showed at every one.
struct Watch {
    QStringList steps;
    bool hourglassThroughout = true;
    void operator()(const QString &step)
    {
        steps << step;
        hourglassThroughout = hourglassThroughout && Hourglass();
    }
};

} // namespace

class WaitPointerTest : public QObject {
    Q_OBJECT

private slots:
    void compactionShowsTheHourglassWhileItWorks()
    {
        ScriptedUi ui;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
        QVERIFY(CreateDatabaseFromTemplate(path));
        QVERIFY(!QGuiApplication::overrideCursor());
        Watch watch;
        QVERIFY(CompactDatabaseFile(path, true, false, [&](const char *step) { watch(QString::fromLatin1(step)); }));
        QCOMPARE(watch.steps, (QStringList{"examine", "compact", "check", "done"}));
        QVERIFY(watch.hourglassThroughout);
        QVERIFY(!QGuiApplication::overrideCursor());

        // Refused and aborted: the pointer is back all the same.
        const QString empty = dir.filePath(QStringLiteral("Empty.MDB"));
        QFile(empty).open(QIODevice::WriteOnly);
        Watch refused;
        ui.answers.enqueue(MsgResult::Abort);
        QVERIFY(!CompactDatabaseFile(empty, true, false, [&](const char *step) { refused(QString::fromLatin1(step)); }));
        QCOMPARE(refused.steps, QStringList{QStringLiteral("examine")});
        QVERIFY(refused.hourglassThroughout);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void newDatabaseShowsTheHourglassWhileItIsMade()
    {
        QTemporaryDir dir;
        Watch watch;
        QVERIFY(CreateDatabaseFromTemplate(dir.filePath(QStringLiteral("Pens.MDB")), nullptr,
                                           [&](const char *step) { watch(QString::fromLatin1(step)); }));
        QCOMPARE(watch.steps, (QStringList{"copy", "unmark", "sync", "replace", "done"}));
        QVERIFY(watch.hourglassThroughout);
        QVERIFY(!QGuiApplication::overrideCursor());
        // A folder that is not there.
        db::Error e;
        QVERIFY(!CreateDatabaseFromTemplate(dir.filePath(QStringLiteral("none/Pens.MDB")), &e));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void computeShowsTheHourglassThroughItsSteps()
    {
        ScriptedUi ui;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
        QVERIFY(CreateDatabaseFromTemplate(path));
        {
            auto c = db::Connection::Open(path);
            QVERIFY(c->Execute(QStringLiteral("INSERT INTO Animal (AnimalID, PenID, Sex, Metric, HCW, BackFat, LMA) "
                                              "VALUES ('A1', 1, 'Steer', 1, 300, 1.2, 80)")));
        }
        Watch watch;
        const AfsbwOutcome out = ComputeAfsbw(path, AfsbwOptions{}, std::ref(watch));
        QVERIFY(out.failures.isEmpty());
        QVERIFY(watch.steps.size() > 10);
        QVERIFY(watch.hourglassThroughout);
        QVERIFY(!QGuiApplication::overrideCursor());
        // A step that fails (a table the queries need is gone) is a way out too.
        {
            auto c = db::Connection::Open(path);
            QVERIFY(c->Execute(QStringLiteral("DROP TABLE Marbling")));
        }
        Watch failing;
        QVERIFY(!ComputeAfsbw(path, AfsbwOptions{}, std::ref(failing)).failures.isEmpty());
        QVERIFY(failing.hourglassThroughout);
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(WaitPointerTest)
#include "tst_waitpointer.moc"
