// Every kind of modal window on real widgets under a real window manager (Openbox on a display of its own,
// when both are installed; the tests that need them are skipped otherwise): raised while a window stays on
// top of the others (a text window with "Always on top?" ticked, the ME and NE tool), each opens above
// that window, not under it beside the main window, is the window at its own centre in the X server's
// stacking, and takes the pointer's click that answers it. A box stays above the quick summary when the
// program comes back (the main window minimised, the summary clicked, Alt+Tab). A second start's question
// and that instance's boxes open above the first instance's summary, and the first instance's boxes and
// its implant window above the second instance's summary; once the first instance has quit, the second
// one's boxes and implant window stay on top no longer. A box raised under the progress window opens over
// the window the user works in.
//
// What the X server shows is read once the program and the window manager have answered each other (see
// SteadyView): a focus that passes through a window on its way (the clicked summary hands it on to the box,
// the click asks for it back, the summary hands it on again) is no answer.

#include "EventWait.h"
#include "ManagedDisplay.h"
#include "Printer.h"
#include "SingleInstance.h"
#include "UiServices.h"
#include "shell/frmTARV.h"
#include "windows/ImplantStrategyTable.h"
#include "windows/frmFeeds.h"
#include "windows/frmInfo.h"
#include "windows/frmMEandNE.h"
#include "windows/frmPrintGrowth.h"
#include "windows/frmStatus.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QDialogButtonBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <sys/prctl.h>

#include <xcb/xcb.h>

using namespace tarv;

namespace {

bool underWindowManager = false;

// Runs this program as another instance of the program instead of the tests (see RunOtherInstance): the
// first instance, listening under the key that follows, or a second one started beside the tests' own.
const char *const FirstInstanceArgument = "--first-instance";
const char *const SecondInstanceArgument = "--second-instance";
// Runs this program as another program (a window of another class) instead of the tests.
const char *const OtherProgramArgument = "--other-program";

// Runs xdotool with these arguments: the user's pointer and keys through the X server.
void Xdotool(const QStringList &arguments) { QProcess::execute(QStringLiteral("xdotool"), arguments); }

// This program's own connection to the X server (nullptr without the window manager: offscreen).
xcb_connection_t *ProgramConnection()
{
    if (!underWindowManager)
        return nullptr;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t *connection) { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root; }

// The windows that a property of the root window lists (_NET_ACTIVE_WINDOW lists one).
QList<WId> RootWindows(xcb_connection_t *connection, const QByteArray &property)
{
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, property.size(), property.constData()), nullptr);
    QList<WId> windows;
    if (!atom)
        return windows;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, Root(connection), atom->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    std::free(atom);
    if (reply && reply->format == 32) {
        const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
        for (int i = 0, n = xcb_get_property_value_length(reply) / 4; i < n; ++i)
            windows << ids[i];
    }
    std::free(reply);
    return windows;
}

// What the X server shows of the windows.
struct ServerView {
    WId focus = 0;          // the window with the input focus
    WId active = 0;         // the window the window manager names active
    QList<WId> stacking;    // the managed windows, bottom first

    bool operator==(const ServerView &) const = default;
};

ServerView AskView(xcb_connection_t *connection)
{
    ServerView shown;
    if (xcb_get_input_focus_reply_t *focus =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)) {
        shown.focus = focus->focus;
        std::free(focus);
    }
    shown.active = RootWindows(connection, "_NET_ACTIVE_WINDOW").value(0);
    shown.stacking = RootWindows(connection, "_NET_CLIENT_LIST_STACKING");
    return shown;
}

QString Hex(WId window) { return QStringLiteral("0x%1").arg(window, 0, 16); }

QString Describe(const ServerView &shown)
{
    QStringList stacking;
    for (const WId window : shown.stacking)
        stacking << Hex(window);
    return QStringLiteral("active %1, focus on %2, stacking %3")
        .arg(Hex(shown.active), Hex(shown.focus), stacking.join(QLatin1Char(' ')));
}

xcb_atom_t Atom(xcb_connection_t *connection, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Answers to this program through its own connection to the X server, about a window of the test's own: a
// change of one of its properties comes back to the program after every event that the X server had for the
// program before; the window manager's answer to a request of its frame extents, once the window manager has
// handled every request made before on the connection (the program's own included).
class Answers final : public QAbstractNativeEventFilter {
public:
    explicit Answers(xcb_connection_t *connection) : connection_(connection)
    {
        if (!connection_)
            return;
        extents_ = Atom(connection_, "_NET_FRAME_EXTENTS");
        request_ = Atom(connection_, "_NET_REQUEST_FRAME_EXTENTS");
        window_ = xcb_generate_id(connection_);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, Root(connection_), 0, 0, 16, 16, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        qApp->installNativeEventFilter(this);
    }
    ~Answers() override
    {
        if (!connection_)
            return;
        qApp->removeNativeEventFilter(this);
        xcb_destroy_window(connection_, window_);
        xcb_flush(connection_);
    }
    Answers(const Answers &) = delete;
    Answers &operator=(const Answers &) = delete;

    // Returns once the program has handled every event that the X server had given it before the call (a
    // click, a focus), and so sent what it asks for in turn; false when it does not come to that.
    bool ProgramCaughtUp()
    {
        if (!connection_) {
            QCoreApplication::processEvents();
            return true;
        }
        const uint32_t mark = ++marked_;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_CARDINAL, 32, 1,
                            &mark);
        xcb_flush(connection_);
        return QTest::qWaitFor([this] { return marks_ >= marked_; }, tarv::test::EventWaitMs);
    }

    // Returns once the window manager has handled every request that the program made before the call, and
    // the program every event that came before the window manager's answer.
    bool WindowManagerCaughtUp()
    {
        if (!connection_)
            return true;
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window_;
        request.type = request_;
        xcb_send_event(connection_, 0, Root(connection_),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&request));
        xcb_flush(connection_);
        ++requested_;
        return QTest::qWaitFor([this] { return extentsSet_ >= requested_; }, tarv::test::EventWaitMs);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type == "xcb_generic_event_t") {
            const auto *event = static_cast<const xcb_generic_event_t *>(message);
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && change->window == window_) {
                if (change->atom == XCB_ATOM_WM_NAME)
                    ++marks_;
                else if (change->atom == extents_ && change->state == XCB_PROPERTY_NEW_VALUE)
                    ++extentsSet_;
            }
        }
        return false;
    }

private:
    xcb_connection_t *connection_;
    xcb_window_t window_ = 0;
    xcb_atom_t extents_ = XCB_ATOM_NONE, request_ = XCB_ATOM_NONE;
    quint64 marked_ = 0, marks_ = 0, requested_ = 0, extentsSet_ = 0;
};

Answers *answers = nullptr;   // made in main once the application runs

// What the X server shows once the program and the window manager have nothing more to say to each other.
// A round: the window manager handles every request made so far (the program's: a window blocked by a box
// hands the focus it gets on to the box, a clicked window asks for the focus), and the program every event
// that came before; then the same once more, for what these brought (the window manager's own focus events,
// between which it names no window active, and the program's answers to them). Rounds follow each other
// until one leaves the X server's answer as it found it.
ServerView SteadyView()
{
    xcb_connection_t *connection = ProgramConnection();
    if (!connection)
        return {};
    const QDeadlineTimer deadline(tarv::test::EventWaitMs);
    ServerView before = AskView(connection);
    while (!deadline.hasExpired() && answers->WindowManagerCaughtUp() && answers->WindowManagerCaughtUp()) {
        ServerView after = AskView(connection);
        if (after == before)
            break;
        before = std::move(after);
    }
    return before;
}

// Waits until a condition holds of what the X server shows in a steady state (each look is one steady
// reading: none falls on a passing moment). `last` gets what it showed at the last look.
bool HoldsOnceSteady(const std::function<bool(const ServerView &)> &holds, ServerView *last = nullptr)
{
    ServerView shown;
    const bool held = QTest::qWaitFor(
        [&] {
            shown = SteadyView();
            return holds(shown);
        },
        tarv::test::EventWaitMs);
    if (last)
        *last = shown;
    return held;
}

// Under the window manager: the window comes to be active and to have the focus, and stays so.
void CheckActive(WId window, const QString &name)
{
    ServerView shown;
    const bool active = HoldsOnceSteady([window](const ServerView &s) { return s.active == window && s.focus == window; },
                                        &shown);
    QVERIFY2(active, qPrintable(QStringLiteral("%1 (%2) is not active: %3").arg(name, Hex(window), Describe(shown))));
}

// True while the window manager keeps the window minimised.
bool Minimised(QWidget *window)
{
    return tarv::test::ManagedDisplay::Xprop({QStringLiteral("-id"), QString::number(window->winId()),
                                              QStringLiteral("_NET_WM_STATE")})
        .contains("_NET_WM_STATE_HIDDEN");
}

// Clicks with the pointer through the X server at a point of the screen, or at the centre of a widget:
// the click goes to whatever window shows there.
void PointerClick(QPoint at)
{
    // (No --sync: it waits for a motion that never comes when the pointer is there already; the server
    // takes the move and the click in order.)
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}
void PointerClick(QWidget *widget) { PointerClick(widget->mapToGlobal(widget->rect().center())); }

// The box or dialog of that type that shows modal now.
template <class Box>
Box *Shown()
{
    auto *box = qobject_cast<Box *>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

// Runs `user` on the box of that type once it shows.
// Runs `user` on the box of that type once it shows (on nullptr when none shows). A box that still shows
// once a check failed is closed, so that the failure ends the test rather than leave it waiting on the box.
template <class Box>
void WhenShown(std::function<void(Box *)> user)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    const QDeadlineTimer deadline(tarv::test::EventWaitMs);
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, user = std::move(user)] {
        Box *box = Shown<Box>();
        if (!box && !deadline.hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        const QPointer<QWidget> shown = box;
        user(box);
        if (QTest::currentTestFailed() && shown && shown->isVisible()) {
            if (auto *dialog = qobject_cast<QDialog *>(shown.data()))
                dialog->reject();
            else
                shown->close();
        }
    });
    poll->start();
}

// True while the point at the box's centre is the box's (the X server's stacking, under the window
// manager: a window of another program there hides it).
bool AtCentre(QWidget *box)
{
    QWidget *atCentre = QApplication::widgetAt(box->mapToGlobal(box->rect().center()));
    return atCentre && (atCentre == box || box->isAncestorOf(atCentre));
}

// The point at the box's centre comes to be the box's, and stays so.
void CheckAtCentre(QWidget *box)
{
    const bool atCentre = underWindowManager ? HoldsOnceSteady([box](const ServerView &) { return AtCentre(box); })
                                             : QTest::qWaitFor([box] { return AtCentre(box); }, tarv::test::EventWaitMs);
    QVERIFY2(atCentre, qPrintable(box->windowTitle() + QStringLiteral(" is not the window at its centre")));
}

// The box belongs above `raisedFrom`: it is a window of its own, shown, owned by that window and on top
// as the window above which it opens is; and the point at its centre is the box's.
void CheckAbove(QWidget *box, QWidget *raisedFrom)
{
    if (QTest::currentTestFailed())
        return;
    QVERIFY(box);
    QVERIFY(box->isWindow() && box->isVisible());
    QCOMPARE(box->parentWidget(), raisedFrom);
    QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(QTest::qWaitForWindowExposed(box, tarv::test::EventWaitMs));
    CheckAtCentre(box);
}

// Under the window manager: the X server stacks the box above each of these windows (of this program or
// another).
void CheckStackedAbove(WId window, const QString &name, const QList<WId> &others)
{
    if (!underWindowManager || QTest::currentTestFailed())
        return;
    const auto above = [&](const ServerView &shown) {
        const QList<WId> &stacking = shown.stacking;
        return stacking.contains(window) && std::all_of(others.begin(), others.end(), [&](WId other) {
                   return stacking.indexOf(window) > stacking.indexOf(other);
               });
    };
    ServerView shown;
    QVERIFY2(HoldsOnceSteady(above, &shown),
             qPrintable(QStringLiteral("%1 (%2) stays beneath: %3").arg(name, Hex(window), Describe(shown))));
}
void CheckStackedAbove(QWidget *box, const QList<WId> &others)
{
    CheckStackedAbove(box->winId(), box->windowTitle(), others);
}

// The same above every other window of the program that shows, the ones that stay on top included.
void CheckStackedAbove(QWidget *box, const QList<QWidget *> &others)
{
    QList<WId> shown;
    for (QWidget *other : others)
        if (other && other->isVisible())
            shown << other->winId();
    CheckStackedAbove(box, shown);
}

// Starts another instance of the program, or another program (this program, run as one with these
// arguments): the id of its window (an instance's quick summary) once that shows, 0 when it does not (its
// error output says why).
WId StartOtherInstance(QProcess &other, const QStringList &arguments)
{
    other.start(QCoreApplication::applicationFilePath(), arguments);
    if (!QTest::qWaitFor([&] { return other.canReadLine() || other.state() == QProcess::NotRunning; },
                         tarv::test::EventWaitMs))
        return 0;
    return other.readLine().trimmed().toULongLong();
}

// Ends another instance started so.
void EndOtherInstance(QProcess &other)
{
    if (other.state() == QProcess::NotRunning)
        return;
    other.terminate();
    if (!other.waitForFinished(tarv::test::EventWaitMs)) {
        other.kill();
        other.waitForFinished(tarv::test::EventWaitMs);
    }
}

// Clicks a push button at its centre.
void ClickAtCentre(QAbstractButton *button)
{
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

} // namespace

// A kind of modal window: how the program opens it from the main window (returning once it is
// answered), and the button that answers it.
struct ModalKind {
    const char *name;
    std::function<void(QWidget *main)> open;
    std::function<QAbstractButton *(QWidget *modal)> answer;
};

QAbstractButton *BoxButton(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    return buttons ? buttons->button(which) : nullptr;
}

const QList<ModalKind> &Kinds()
{
    static const QList<ModalKind> kinds = {
        {"message box", [](QWidget *) { Ui().Message(QStringLiteral("The run has ended.")); },
         [](QWidget *m) { return static_cast<QAbstractButton *>(qobject_cast<QMessageBox *>(m)->button(QMessageBox::Ok)); }},
        {"input box", [](QWidget *) { Ui().InputBox(QStringLiteral("Name of the pen")); },
         [](QWidget *m) { return BoxButton(m, QDialogButtonBox::Ok); }},
        {"file dialog",
         [](QWidget *) {
             FileDialogRequest request;
             request.title = QStringLiteral("Open");
             request.folder = QDir::tempPath();
             Ui().OpenFileName(request);
         },
         [](QWidget *m) { return BoxButton(m, QDialogButtonBox::Cancel); }},
        {"print setup",
         [](QWidget *) {
             QtPrinter printer([] { return PrintQueue{}; });
             printer.ChoosePrinter();
         },
         [](QWidget *m) { return BoxButton(m, QDialogButtonBox::Cancel); }},
        {"print selection",
         [](QWidget *) {
             frmPrintGrowth &selection = frmPrintGrowth::Instance();
             selection.Prepare({QStringLiteral("DOF"), QStringLiteral("Date"), QStringLiteral("SBW, kg")}, 120);
             selection.ExecModal();
         },
         [](QWidget *m) { return static_cast<QAbstractButton *>(qobject_cast<frmPrintGrowth *>(m)->Command3); }},
        {"feed editor", [](QWidget *main) { EditPeriodFeeds(1, {}, true, main); },
         [](QWidget *m) { return static_cast<QAbstractButton *>(qobject_cast<frmFeeds *>(m)->Command2); }},
        {"text window",
         [](QWidget *) {
             auto *info = new frmInfo;   // closes itself on Return
             info->SetCaption(QStringLiteral("Info"));
             info->ShowModal();
         },
         [](QWidget *m) { return static_cast<QAbstractButton *>(qobject_cast<frmInfo *>(m)->Command1); }},
        {"energy tool", [](QWidget *main) { ShowMEandNEConversion(main); },
         [](QWidget *m) { return static_cast<QAbstractButton *>(qobject_cast<frmMEandNE *>(m)->Command2); }},
    };
    return kinds;
}

// Answers with a click on the button: the pointer's, through the X server, under the window manager.
void Answer(QAbstractButton *button)
{
    QVERIFY(button && button->isVisible());
    if (underWindowManager)
        PointerClick(button);
    else
        ClickAtCentre(button);
}

class BoxesAboveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> main_;

    // The quick summary as a run opens it: wide, "Always on top?" ticked, over the main window's centre;
    // the main window is active again.
    QPointer<frmInfo> OpenSummary()
    {
        QPointer<frmInfo> info = new frmInfo;
        info->setAttribute(Qt::WA_DeleteOnClose);
        info->SetText(QStringLiteral("DOF  Select\n120  1.52\n"));
        info->SetOuterSize(12600, 9000);
        info->SetCheck3(1);
        info->ShowModeless();
        if (!QTest::qWaitForWindowExposed(info, tarv::test::EventWaitMs))
            return nullptr;
        main_->activateWindow();
        if (!QTest::qWaitForWindowActive(main_.get(), tarv::test::EventWaitMs))
            return nullptr;
        return info;
    }

private slots:
    void init()
    {
        // The main window that the boxes took as parent whatever window raised them.
        main_ = std::make_unique<QWidget>();
        main_->setWindowTitle(QStringLiteral("Main window"));
        main_->resize(800, 600);
        // Its centre, where the boxes raised from it open, lies under the text window that stays on top.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            main_->move(screen->geometry().center() - main_->rect().center());
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get(), tarv::test::EventWaitMs));
        SetDialogParent(main_.get());
    }

    void cleanup()
    {
        // A test that failed half-way may leave a window of its own showing (a quick summary that stays on
        // top): closed, so that the next test does not find it active and raise its boxes from it.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window != main_.get() && window->isVisible())
                window->close();
        SetBesideAnotherInstance(false);
        SetDialogParent(nullptr);
        main_.reset();
    }

    // With the quick summary staying on top above the main window's centre, every kind of modal window
    // raised from the main window opens above the summary, is the window at its centre, and the pointer's
    // click on its button answers it.
    void everyKindOfModalWindowOpensAboveTheSummary_data()
    {
        QTest::addColumn<QString>("kind");
        for (const ModalKind &kind : Kinds())
            QTest::newRow(kind.name) << QString::fromLatin1(kind.name);
    }
    void everyKindOfModalWindowOpensAboveTheSummary()
    {
        QFETCH(QString, kind);
        const ModalKind *k = nullptr;
        for (const ModalKind &each : Kinds())
            if (kind == QLatin1String(each.name))
                k = &each;
        QVERIFY(k);
        QPointer<frmInfo> summary = OpenSummary();
        QVERIFY(summary);

        bool checked = false, answered = false;
        WhenShown<QWidget>([&](QWidget *modal) {
            QVERIFY(modal && modal != summary);
            CheckAbove(modal, main_.get());
            CheckStackedAbove(modal, {summary, main_.get()});
            if (QTest::currentTestFailed())
                return;
            checked = true;
            Answer(k->answer(modal));
            answered = QTest::qWaitFor([modal = QPointer<QWidget>(modal)] { return !modal || !modal->isVisible(); },
                                       tarv::test::EventWaitMs);
            if (!answered && modal)
                modal->close();   // the click went elsewhere: end the window rather than the test
        });
        k->open(main_.get());
        QVERIFY(checked);
        QVERIFY2(answered, "the click on its button did not reach the window");
        summary->close();
    }

    // With a box up over the quick summary, the user minimises the main window, clicks the summary and
    // brings the program back with Alt+Tab: the box comes back above the summary, is the window at its
    // centre, and takes the pointer's click that answers it.
    void boxComesBackAboveTheSummary_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("message box") << QStringLiteral("message box");
        QTest::newRow("file dialog") << QStringLiteral("file dialog");
    }
    void boxComesBackAboveTheSummary()
    {
        if (!underWindowManager)
            QSKIP("Minimising and Alt+Tab need the window manager.");
        QFETCH(QString, kind);
        const ModalKind *k = nullptr;
        for (const ModalKind &each : Kinds())
            if (kind == QLatin1String(each.name))
                k = &each;
        QVERIFY(k);
        QPointer<frmInfo> summary = OpenSummary();
        QVERIFY(summary);

        bool back = false, answered = false;
        WhenShown<QWidget>([&](QWidget *modal) {
            QVERIFY(modal && modal != summary);
            CheckStackedAbove(modal, {summary, main_.get()});
            if (QTest::currentTestFailed())
                return;
            Xdotool({QStringLiteral("windowminimize"), QString::number(main_->winId())});
            QVERIFY(QTest::qWaitFor([&] { return Minimised(main_.get()); }, tarv::test::EventWaitMs));
            // A click on the summary where the box does not cover it: the program hands the focus on to
            // the box. (Each step is seen through by the window manager before the program's answer is
            // awaited.)
            PointerClick(summary->mapToGlobal(QPoint(12, 12)));
            QVERIFY(tarv::test::ManagedDisplay::SyncWithWindowManager());
            CheckActive(modal->winId(), QStringLiteral("the box, after the click on the summary,"));
            Xdotool({QStringLiteral("key"), QStringLiteral("alt+Tab")});
            QVERIFY(tarv::test::ManagedDisplay::SyncWithWindowManager());
            CheckActive(modal->winId(), QStringLiteral("the box, after Alt+Tab,"));
            QVERIFY(!Minimised(modal));
            CheckAbove(modal, main_.get());
            CheckStackedAbove(modal, {summary, main_.get()});
            if (QTest::currentTestFailed())
                return;
            back = true;
            Answer(k->answer(modal));
            answered = QTest::qWaitFor([modal = QPointer<QWidget>(modal)] { return !modal || !modal->isVisible(); },
                                       tarv::test::EventWaitMs);
        });
        k->open(main_.get());
        QVERIFY(back);
        QVERIFY2(answered, "the click on its button did not reach the window");
        summary->close();
    }

    // While the first instance's quick summary stays on top over the screen's centre and has the focus, a
    // second start asks whether to open a new instance: the question opens above that summary, is the
    // window at its centre and takes the pointer's click. Started beside the first one, that instance's
    // print setup and its "Exit?" question open above the summary too.
    void secondStartAboveTheFirstInstancesSummary()
    {
        if (!underWindowManager)
            QSKIP("The other instance's window is seen only under the window manager.");
        // Nothing of this program shows yet when it asks.
        main_->hide();
        SetDialogParent(nullptr);
        // (The splash window is no part of this.)
        const auto splash = std::exchange(frmTARV::openers().splash, nullptr);
        const auto restoreSplash = qScopeGuard([&] { frmTARV::openers().splash = splash; });
        const QString key = QStringLiteral("TARVBOXES%1").arg(QCoreApplication::applicationPid());
        QProcess first;
        const auto endFirst = qScopeGuard([&] { EndOtherInstance(first); });
        const WId summary = StartOtherInstance(first, {QLatin1String(FirstInstanceArgument), key});
        QVERIFY2(summary, first.readAllStandardError().constData());
        CheckActive(summary, QStringLiteral("the other instance's summary"));
        SingleInstance instance(key);
        QVERIFY(instance.OtherInstanceRunning());

        // The question, answered No: this start ends; then Yes: it starts beside the first one.
        for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
            frmTARV second;
            bool asked = false;
            WhenShown<QMessageBox>([&](QMessageBox *box) {
                QVERIFY(box);
                QCOMPARE(box->text(), QStringLiteral("An instance of the TARV model is already running. "
                                                     "Do you want to open a new instance"));
                QVERIFY(QTest::qWaitForWindowExposed(box, tarv::test::EventWaitMs));
                CheckStackedAbove(box, QList<WId>{summary});
                if (QTest::currentTestFailed())
                    return;
                CheckAtCentre(box);
                asked = true;
                Answer(box->button(answer));
            });
            const bool started = second.Form_Load({QString(), &instance, ProgramVersion(), true});
            QVERIFY(asked);
            QCOMPARE(started, answer == QMessageBox::Yes);
            if (!started)
                continue;

            QVERIFY(QTest::qWaitForWindowExposed(&second, tarv::test::EventWaitMs));
            const auto checkAboveSummary = [&](QWidget *modal) {
                CheckAbove(modal, &second);
                CheckStackedAbove(modal, QList<WId>{summary});
            };
            bool printSetup = false;
            WhenShown<QPrintDialog>([&](QPrintDialog *dialog) {
                checkAboveSummary(dialog);
                if (QTest::currentTestFailed())
                    return;
                printSetup = true;
                Answer(BoxButton(dialog, QDialogButtonBox::Cancel));
            });
            QtPrinter printer([] { return PrintQueue{}; });
            printer.ChoosePrinter();
            QVERIFY(printSetup);

            bool exitAsked = false;
            WhenShown<QMessageBox>([&](QMessageBox *box) {
                QVERIFY(box);
                QCOMPARE(box->windowTitle(), QStringLiteral("Exit?"));
                checkAboveSummary(box);
                if (QTest::currentTestFailed())
                    return;
                exitAsked = true;
                Answer(box->button(QMessageBox::No));
            });
            second.close();
            QVERIFY(exitAsked);
            QVERIFY(second.isVisible());
        }
        first.terminate();
        QVERIFY(first.waitForFinished(tarv::test::EventWaitMs));
    }

    // While a second instance's quick summary stays on top over the screen's centre and has the focus, the
    // first instance's boxes (its print setup, a file dialog, its "Exit?" question) open above that summary
    // in the X server's stacking, are the window at their centre and take the pointer's click that answers
    // them.
    void firstInstancesBoxesAboveTheSecondInstancesSummary_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("print setup") << QStringLiteral("print setup");
        QTest::newRow("file dialog") << QStringLiteral("file dialog");
        QTest::newRow("Exit?") << QStringLiteral("Exit?");
    }
    void firstInstancesBoxesAboveTheSecondInstancesSummary()
    {
        if (!underWindowManager)
            QSKIP("The other instance's window is seen only under the window manager.");
        QFETCH(QString, box);
        main_->hide();
        SetDialogParent(nullptr);
        const auto splash = std::exchange(frmTARV::openers().splash, nullptr);
        const auto restoreSplash = qScopeGuard([&] { frmTARV::openers().splash = splash; });
        // The first instance, listening as the running one.
        SingleInstance instance(QStringLiteral("TARVFIRST%1").arg(QCoreApplication::applicationPid()));
        frmTARV first;
        QVERIFY(first.Form_Load({QString(), &instance, ProgramVersion(), true}));
        QVERIFY(instance.IsListening());
        QVERIFY(QTest::qWaitForWindowExposed(&first, tarv::test::EventWaitMs));
        // The second one, with its quick summary up.
        QProcess second;
        const auto endSecond = qScopeGuard([&] { EndOtherInstance(second); });
        const WId summary = StartOtherInstance(second, {QLatin1String(SecondInstanceArgument)});
        QVERIFY2(summary, second.readAllStandardError().constData());
        CheckActive(summary, QStringLiteral("the other instance's summary"));

        bool answered = false;
        WhenShown<QWidget>([&](QWidget *modal) {
            QVERIFY(modal);
            QVERIFY(QTest::qWaitForWindowExposed(modal, tarv::test::EventWaitMs));
            CheckAbove(modal, &first);
            CheckStackedAbove(modal, QList<WId>{summary});
            if (QTest::currentTestFailed())
                return;
            auto *question = qobject_cast<QMessageBox *>(modal);
            if (box == QLatin1String("Exit?")) {
                QVERIFY(question);
                QCOMPARE(question->windowTitle(), QStringLiteral("Exit?"));
            }
            Answer(question ? question->button(QMessageBox::No) : BoxButton(modal, QDialogButtonBox::Cancel));
            answered = QTest::qWaitFor([modal = QPointer<QWidget>(modal)] { return !modal || !modal->isVisible(); },
                                       tarv::test::EventWaitMs);
            if (!answered && modal)
                modal->close();   // the click went elsewhere: end the window rather than the test
        });
        if (box == QLatin1String("print setup")) {
            QtPrinter printer([] { return PrintQueue{}; });
            printer.ChoosePrinter();
        } else if (box == QLatin1String("file dialog")) {
            FileDialogRequest request;
            request.title = QStringLiteral("Open");
            request.folder = QDir::tempPath();
            Ui().OpenFileName(request);
        } else {
            first.close();
            QVERIFY(first.isVisible());   // answered No
        }
        QVERIFY2(answered, "the click on its button did not reach the window");
    }

    // Beside a second instance whose quick summary stays on top, the implant window (modal) is held on top
    // above that summary: its "Always on top?" box shows ticked, and the pointer's click does not clear it.
    void implantWindowBesideAnotherInstanceSaysItIsHeldOnTop()
    {
        if (!underWindowManager)
            QSKIP("The other instance's window is seen only under the window manager.");
        QProcess second;
        const auto endSecond = qScopeGuard([&] { EndOtherInstance(second); });
        const WId summary = StartOtherInstance(second, {QLatin1String(SecondInstanceArgument)});
        QVERIFY2(summary, second.readAllStandardError().constData());
        CheckActive(summary, QStringLiteral("the other instance's summary"));

        bool checked = false, answered = false;
        WhenShown<frmInfo>([&](frmInfo *table) {
            QVERIFY(table);
            QVERIFY(QTest::qWaitForWindowExposed(table, tarv::test::EventWaitMs));
            QVERIFY2(table->windowFlags().testFlag(Qt::WindowStaysOnTopHint), "not held on top");
            QVERIFY2(table->Check3->isChecked(), "held on top, its box shows unticked");
            CheckStackedAbove(table, QList<WId>{summary});
            CheckAtCentre(table);
            PointerClick(table->Check3->mapToGlobal(QPoint(6, table->Check3->height() / 2)));
            QVERIFY(tarv::test::ManagedDisplay::SyncWithWindowManager());
            QVERIFY(answers->ProgramCaughtUp());   // the click has come
            QVERIFY2(table->Check3->isChecked(), "its box was cleared");
            QVERIFY(table->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            CheckStackedAbove(table, QList<WId>{summary});
            if (QTest::currentTestFailed())
                return;
            checked = true;
            // Return asks whether to save the table, above it; No closes it.
            WhenShown<QMessageBox>([&](QMessageBox *box) {
                QVERIFY(box);
                CheckAbove(box, table);
                CheckStackedAbove(box, QList<WId>{summary, table->winId()});
                if (QTest::currentTestFailed())
                    return;
                Answer(box->button(QMessageBox::No));
            });
            Answer(table->Command1);
            answered = QTest::qWaitFor([table = QPointer<QWidget>(table)] { return !table || !table->isVisible(); },
                                       tarv::test::EventWaitMs);
            if (!answered && table)
                table->close();
        });
        ShowImplantStrategyTable();
        QVERIFY(checked);
        QVERIFY2(answered, "the clicks on Return and No did not close the window");
    }

    // An instance started beside the first one, once the first has quit: its boxes ("Exit?") and its
    // implant window open as those of an instance alone. They do not stay on top (the X server names them
    // in no layer above, and stacks another program's window above them once that window is activated), and
    // the implant window's "Always on top?" shows as the user set it (not ticked), and can be changed.
    void aloneOnceTheFirstInstanceHasQuit_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("Exit?") << QStringLiteral("Exit?");
        QTest::newRow("implant window") << QStringLiteral("implant window");
    }
    void aloneOnceTheFirstInstanceHasQuit()
    {
        if (!underWindowManager)
            QSKIP("The other instance's window is seen only under the window manager.");
        QFETCH(QString, window);
        main_->hide();
        SetDialogParent(nullptr);
        const auto splash = std::exchange(frmTARV::openers().splash, nullptr);
        const auto restoreSplash = qScopeGuard([&] { frmTARV::openers().splash = splash; });
        const QString key = QStringLiteral("TARVALONE%1").arg(QCoreApplication::applicationPid());
        QProcess first, other;
        const auto endBoth = qScopeGuard([&] {
            EndOtherInstance(first);
            EndOtherInstance(other);
        });
        const WId summary = StartOtherInstance(first, {QLatin1String(FirstInstanceArgument), key});
        QVERIFY2(summary, first.readAllStandardError().constData());
        const WId otherProgram = StartOtherInstance(other, {QLatin1String(OtherProgramArgument)});
        QVERIFY2(otherProgram, other.readAllStandardError().constData());

        // Started beside the first instance.
        SingleInstance instance(key);
        QVERIFY(instance.OtherInstanceRunning());
        frmTARV second;
        bool asked = false;
        WhenShown<QMessageBox>([&](QMessageBox *question) {
            QVERIFY(question);
            CheckAtCentre(question);
            if (QTest::currentTestFailed())
                return;
            asked = true;
            Answer(question->button(QMessageBox::Yes));
        });
        QVERIFY(second.Form_Load({QString(), &instance, ProgramVersion(), true}));
        QVERIFY(asked);
        QVERIFY(QTest::qWaitForWindowExposed(&second, tarv::test::EventWaitMs));

        // The first instance quits: the window manager lists its summary no longer.
        EndOtherInstance(first);
        QVERIFY2(HoldsOnceSteady([summary](const ServerView &shown) { return !shown.stacking.contains(summary); }),
                 "the first instance's summary stays listed");

        bool checked = false, answered = false;
        WhenShown<QWidget>([&](QWidget *modal) {
            QVERIFY(modal);
            QVERIFY(QTest::qWaitForWindowExposed(modal, tarv::test::EventWaitMs));
            QVERIFY2(!modal->windowFlags().testFlag(Qt::WindowStaysOnTopHint), "held on top");
            const QByteArray state = tarv::test::ManagedDisplay::Xprop(
                {QStringLiteral("-id"), QString::number(modal->winId()), QStringLiteral("_NET_WM_STATE")});
            QVERIFY2(!state.contains("_NET_WM_STATE_ABOVE"), state.constData());
            auto *table = qobject_cast<frmInfo *>(modal);
            if (window == QLatin1String("implant window")) {
                QVERIFY(table);
                QVERIFY2(!table->Check3->isChecked(), "\"Always on top?\" shows ticked");
                QVERIFY2(table->Check3->isEnabled(), "\"Always on top?\" cannot be changed");
            }
            // Another program's window, activated once the window has come to be active, comes above it.
            CheckActive(modal->winId(), modal->windowTitle());
            if (QTest::currentTestFailed())
                return;
            Xdotool({QStringLiteral("windowactivate"), QString::number(otherProgram)});
            QVERIFY(tarv::test::ManagedDisplay::SyncWithWindowManager());
            CheckStackedAbove(otherProgram, QStringLiteral("Another program's window"), {modal->winId()});
            if (QTest::currentTestFailed())
                return;
            checked = true;
            if (table)
                table->close();
            else
                Answer(qobject_cast<QMessageBox *>(modal)->button(QMessageBox::No));
            answered = QTest::qWaitFor([modal = QPointer<QWidget>(modal)] { return !modal || !modal->isVisible(); },
                                       tarv::test::EventWaitMs);
        });
        if (window == QLatin1String("implant window")) {
            ShowImplantStrategyTable();
        } else {
            second.close();
            QVERIFY(second.isVisible());   // answered No
        }
        QVERIFY(checked);
        QVERIFY(answered);
    }

    // Under the progress window of a Calculate (always on top, in the screen's corner, modal while the
    // work can be cancelled), a box opens centred over the window the user works in, not over the
    // progress window, and takes its click.
    void boxUnderTheProgressWindowOpensOverTheMainWindow()
    {
        frmStatus &status = frmStatus::Touch(true);
        const auto unload = qScopeGuard([] { frmStatus::Unload(); });   // (a modal window left would block the next tests)
        QVERIFY(QTest::qWaitForWindowExposed(&status, tarv::test::EventWaitMs));
        bool checked = false, answered = false;
        QPoint offCentre;
        QString placed;
        WhenShown<QMessageBox>([&](QMessageBox *box) {
            QVERIFY(box);
            CheckAbove(box, main_.get());
            CheckStackedAbove(box, {main_.get()});
            if (QTest::currentTestFailed())
                return;
            // (The windows' own areas: the frame Qt reckons for a window just framed can be wrong.)
            offCentre = box->geometry().center() - main_->geometry().center();
            const auto rect = [](const QRect &r) {
                return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
            };
            placed = QStringLiteral("box %1, main %2").arg(rect(box->geometry()), rect(main_->geometry()));
            checked = true;
            Answer(box->button(QMessageBox::Ok));
            answered = QTest::qWaitFor([box = QPointer<QWidget>(box)] { return !box || !box->isVisible(); },
                                       tarv::test::EventWaitMs);
            if (!answered && box)
                box->close();
        });
        QCOMPARE(Ui().Message(QStringLiteral("The database is busy.")), MsgResult::OK);
        QVERIFY(checked);
        QVERIFY(answered);
        QVERIFY2(offCentre.manhattanLength() <= 40,
                 qPrintable(QStringLiteral("%1, %2: %3").arg(offCentre.x()).arg(offCentre.y()).arg(placed)));
    }

    // The text window stays on top; its Return question and then its Save dialog open above it, and
    // the clicks and the typed name go to them: the text is saved and the window closes.
    void returnQuestionAndSaveDialogOfATopmostTextWindow()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("summary.txt"));
        QPointer<frmInfo> info = new frmInfo;
        info->setAttribute(Qt::WA_DeleteOnClose);
        info->SetCaption(QStringLiteral("Quick summary"));
        info->SetText(QStringLiteral("Select 120 days"));
        info->SetCheck3(1);
        info->ShowModeless();
        QVERIFY(QTest::qWaitForWindowActive(info, tarv::test::EventWaitMs));
        QVERIFY(info->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        bool asked = false, named = false;
        WhenShown<QMessageBox>([&](QMessageBox *box) {
            QVERIFY(box);
            CheckAbove(box, info);
            QCOMPARE(box->text(), QStringLiteral("Do you want to save the information?"));
            asked = true;
            WhenShown<QFileDialog>([&](QFileDialog *dialog) {
                QVERIFY(dialog);
                CheckAbove(dialog, info);
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(file);
                named = true;
                QTest::keyClick(name, Qt::Key_Return);
            });
            ClickAtCentre(box->button(QMessageBox::Yes));
        });
        ClickAtCentre(info->Command1);
        QTRY_VERIFY_WITH_TIMEOUT(!info, tarv::test::EventWaitMs);
        QVERIFY(asked);
        QVERIFY(named);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("Select 120 days"));
    }

    // The ME and NE tool is modal and stays on top; its "too large" message opens above it and its OK
    // answers it.
    void tooLargeMessageOfTheMEandNETool()
    {
        bool answered = false;
        WhenShown<frmMEandNE>([&](frmMEandNE *tool) {
            QVERIFY(tool);
            QVERIFY(tool->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            WhenShown<QMessageBox>([&](QMessageBox *box) {
                QVERIFY(box);
                CheckAbove(box, tool);
                QCOMPARE(box->text(), QStringLiteral("The NE value is too large: no ME can be found for it."));
                ClickAtCentre(box->button(QMessageBox::Ok));
                answered = true;
            });
            tool->Text1->setText(QStringLiteral("1e307"));
            QVERIFY(answered);
            QVERIFY(!Shown<QMessageBox>());
            ClickAtCentre(tool->Command2);
        });
        ShowMEandNEConversion(main_.get());
        QVERIFY(answered);
    }

    // Raised from the main window while a text window stays on top, a box opens above the main window
    // and stays on top as well, so that the text window does not hide it.
    void fromTheMainWindowWhileAnotherStaysOnTop()
    {
        QPointer<frmInfo> info = new frmInfo;
        info->setAttribute(Qt::WA_DeleteOnClose);
        info->SetCheck3(1);
        info->ShowModeless();
        QVERIFY(QTest::qWaitForWindowExposed(info, tarv::test::EventWaitMs));
        main_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main_.get(), tarv::test::EventWaitMs));

        bool shown = false;
        WhenShown<QMessageBox>([&](QMessageBox *box) {
            QVERIFY(box);
            CheckAbove(box, main_.get());
            shown = true;
            ClickAtCentre(box->button(QMessageBox::Ok));
        });
        QCOMPARE(Ui().Message(QStringLiteral("The run has ended.")), MsgResult::OK);
        QVERIFY(shown);
        info->close();
    }
};

// Another instance of the program for the tests of two instances, a process of its own on the test's
// display: the first instance listens as the running instance under the key given (a second one, with
// no key, does not), shows its quick summary with "Always on top?" ticked over the screen's centre,
// writes the summary's window id once it shows and runs until it is ended (with the test at the latest).
int RunOtherInstance(int argc, char **argv, const QString &key)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QApplication app(argc, argv);
    std::optional<SingleInstance> instance;
    if (!key.isEmpty() && !instance.emplace(key).Listen()) {
        std::fprintf(stderr, "The first instance cannot listen as %s.\n", qPrintable(key));
        return 1;
    }
    frmInfo summary;
    summary.SetCaption(QStringLiteral("Quick summary"));
    summary.SetText(QStringLiteral("DOF  Select\n120  1.52\n"));
    summary.SetOuterSize(12600, 9000);
    summary.SetCheck3(1);
    summary.ShowModeless();
    if (!QTest::qWaitForWindowExposed(&summary, tarv::test::EventWaitMs)) {
        std::fprintf(stderr, "The other instance's summary does not show.\n");
        return 1;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(summary.winId()));
    std::fflush(stdout);
    return QApplication::exec();
}

// Another program for the tests of an instance alone: a window of its own class (not the program's) in the
// screen's top left corner, away from the boxes at the centre. Writes the window's id once it shows and runs
// until it is ended (with the test at the latest).
int RunOtherProgram(int argc, char **argv)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication::setApplicationName(QStringLiteral("anotherprogram"));
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Another program"));
    window.resize(240, 160);
    window.move(0, 0);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, tarv::test::EventWaitMs)) {
        std::fprintf(stderr, "The other program's window does not show.\n");
        return 1;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    return QApplication::exec();
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], FirstInstanceArgument) == 0)
        return RunOtherInstance(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc == 2 && qstrcmp(argv[1], SecondInstanceArgument) == 0)
        return RunOtherInstance(argc, argv, QString());
    if (argc == 2 && qstrcmp(argv[1], OtherProgramArgument) == 0)
        return RunOtherProgram(argc, argv);
    // The display is made before the application connects to one.
    tarv::test::ManagedDisplay display;
    underWindowManager = display.Start();
    qputenv("QT_QPA_PLATFORM", underWindowManager ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    Answers programAnswers(ProgramConnection());
    answers = &programAnswers;
    BoxesAboveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boxesabove.moc"
