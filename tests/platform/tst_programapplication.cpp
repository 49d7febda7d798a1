// The program's application object: an error that no event handler caught is reported in the program's
// words, and the program runs on.

#include "EventWait.h"
#include "ScriptedUi.h"

#include "Database.h"
#include "ProgramApplication.h"
#include "RuntimeError.h"

#include <QPushButton>
#include <QTest>

#include <functional>
#include <stdexcept>

using tarv::MsgIcon;
using tarv::test::ScriptedUi;

namespace {

// Runs its handler on every event of the user type.
class Handler : public QObject {
public:
    // Must be set before a user event arrives, since event() calls it without a check and an empty
    // std::function throws std::bad_function_call.
    std::function<void()> handle;
    int handled = 0;

protected:
    bool event(QEvent *e) override
    {
        // Other event types keep QObject's own handling, so they neither run the handler nor
        // change the count.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // Counted before the call, because handle() may throw: two faulty events still leave the
        // count at 2.
        ++handled;
        handle();
        return true;
    }
};

} // namespace

class ProgramApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void anErrorNoHandlerCaughtIsReported_data()
    {
        // The column types must match those named in QFETCH exactly, or the fetch aborts the test.
        QTest::addColumn<std::function<void()>>("fault");
        QTest::addColumn<QString>("description");
        QTest::newRow("run-time error") << std::function<void()>([] { rt::Raise(rt::ErrOverflow); })
                                        << QStringLiteral("Overflow");
        QTest::newRow("database error")
            << std::function<void()>([] { throw tarv::db::Error{1, QStringLiteral("no such table: Pen"), {}}; })
            << QStringLiteral("no such table: Pen");
        QTest::newRow("out of range") << std::function<void()>([] { throw std::out_of_range("vector::at"); })
                                      << QStringLiteral("vector::at");
        // An int is no std::exception and has no what() text, so the fixed description is
        // expected.
        QTest::newRow("anything else") << std::function<void()>([] { throw 16; })
                                       << QStringLiteral("Unknown failure.");
    }
    void anErrorNoHandlerCaughtIsReported()
    {
        QFETCH(std::function<void()>, fault);
        QFETCH(QString, description);
        const QString message = QStringLiteral("The action stopped because of an unexpected error:\n") + description;
        ScriptedUi ui;
        Handler handler;
        handler.handle = fault;

        // Sent and posted events alike.
        QEvent sent(QEvent::User);
        // Handler::event() would return true, but the throw leaves it early, and the application
        // then answers false for the event.
        QVERIFY(!QCoreApplication::sendEvent(&handler, &sent));
        // A posted event belongs to Qt's queue, which deletes it after delivery, so it comes from
        // the heap, unlike the sent one on the stack.
        QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
        // Delivers the queued event inside this call, so the test needs no running event loop.
        QCoreApplication::sendPostedEvents(&handler, QEvent::User);
        QCOMPARE(handler.handled, 2);
        QCOMPARE(ui.messages(), QStringList({message, message}));
        QCOMPARE(ui.prompts[0].icon, MsgIcon::Critical);

        // The handler works again once its fault is gone.
        handler.handle = [] {};
        QVERIFY(QCoreApplication::sendEvent(&handler, &sent));
        QCOMPARE(ui.messages().size(), 2);
    }

    void aButtonWhoseHandlerThrowsLeavesTheProgramRunning()
    {
        ScriptedUi ui;
        QPushButton button(QStringLiteral("&Calculate"));
        int clicks = 0;
        // Throws on the first click and returns normally on the second, so a second count shows
        // that the button still works after the error.
        connect(&button, &QPushButton::clicked, &button, [&clicks] {
            if (++clicks == 1)
                throw std::length_error("vector::_M_default_append");
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button, tarv::test::EventWaitMs));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("The action stopped because of an unexpected error:\n"
                                                           "vector::_M_default_append")});
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(ui.messages().size(), 1);
    }
};

int main(int argc, char *argv[])
{
    // The test needs its own main because the object under test is the application itself;
    // QTEST_MAIN would create a stock Qt one.
    tarv::ProgramApplication app(argc, argv);
    ProgramApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programapplication.moc"
