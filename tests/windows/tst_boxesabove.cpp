// Every kind of modal window on real widgets under a real window manager (Openbox on a display of its own,
// when both are installed; the tests that need them are skipped otherwise): raised while a window stays on
// top of the others (a text window with "Always on top?" ticked, the ME and NE tool), each opens above
// that window, not under it beside the main window, is the window at its own centre in the X server's
// stacking, and takes the pointer's click that answers it. A box stays above the quick summary when the
// program comes back (the main window minimised, the summary clicked, Alt+Tab). A second start's question
// and that instance's boxes open above the first instance's summary, and the first instance's boxes and
// its implant window above the second instance's summary. A box raised under the progress window opens
// over the window the user works in.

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
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <sys/prctl.h>

using namespace tarv;

namespace {

bool underWindowManager = false;

// Runs this program as another instance of the program instead of the tests (see RunOtherInstance): the
// first instance, listening under the key that follows, or a second one started beside the tests' own.
const char *const FirstInstanceArgument = "--first-instance";
const char *const SecondInstanceArgument = "--second-instance";

// The X server's stacking of the managed windows, bottom first.
QList<WId> Stacking()
{
    const QByteArray answer = tarv::test::ManagedDisplay::Xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<WId> windows;
    const qsizetype start = answer.indexOf('#');
    if (start < 0)
        return windows;
    for (const QByteArray &id : answer.mid(start + 1).split(','))
        windows << id.trimmed().toULongLong(nullptr, 16);
    return windows;
}

// Runs xdotool with these arguments: the user's pointer and keys through the X server.
void Xdotool(const QStringList &arguments) { QProcess::execute(QStringLiteral("xdotool"), arguments); }

// The window the window manager names active.
WId ActiveWindow()
{
    const QByteArray answer = tarv::test::ManagedDisplay::Xprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const qsizetype start = answer.indexOf('#');
    return start < 0 ? 0 : answer.mid(start + 1).trimmed().toULongLong(nullptr, 16);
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
    QTRY_VERIFY_WITH_TIMEOUT(AtCentre(box), tarv::test::EventWaitMs);
}

// Under the window manager: the X server stacks the box above each of these windows (of this program or
// another).
void CheckStackedAbove(QWidget *box, const QList<WId> &others)
{
    if (!underWindowManager || QTest::currentTestFailed())
        return;
    const auto above = [&] {
        const QList<WId> stacking = Stacking();
        return stacking.contains(box->winId()) && std::all_of(others.begin(), others.end(), [&](WId other) {
                   return stacking.indexOf(box->winId()) > stacking.indexOf(other);
               });
    };
    QTRY_VERIFY2_WITH_TIMEOUT(above(), qPrintable(box->windowTitle() + QStringLiteral(" stays beneath")),
                              tarv::test::EventWaitMs);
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

// Starts another instance of the program (this program, run as one with these arguments): its quick
// summary's window id once the summary shows, 0 when it does not (its error output says why).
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
            QTRY_VERIFY_WITH_TIMEOUT(Minimised(main_.get()), tarv::test::EventWaitMs);
            // A click on the summary where the box does not cover it: the program hands the focus on to
            // the box. (Each step is seen through by the window manager before the program's answer is
            // awaited.)
            PointerClick(summary->mapToGlobal(QPoint(12, 12)));
            QVERIFY(tarv::test::ManagedDisplay::SyncWithWindowManager());
            QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), modal->winId(), tarv::test::EventWaitMs);
            Xdotool({QStringLiteral("key"), QStringLiteral("alt+Tab")});
            QVERIFY(tarv::test::ManagedDisplay::SyncWithWindowManager());
            QTRY_VERIFY_WITH_TIMEOUT(ActiveWindow() == modal->winId() && !Minimised(modal), tarv::test::EventWaitMs);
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
        QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), summary, tarv::test::EventWaitMs);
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
                QTRY_VERIFY_WITH_TIMEOUT(AtCentre(box), tarv::test::EventWaitMs);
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
        QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), summary, tarv::test::EventWaitMs);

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
        QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), summary, tarv::test::EventWaitMs);

        bool checked = false, answered = false;
        WhenShown<frmInfo>([&](frmInfo *table) {
            QVERIFY(table);
            QVERIFY(QTest::qWaitForWindowExposed(table, tarv::test::EventWaitMs));
            QVERIFY2(table->windowFlags().testFlag(Qt::WindowStaysOnTopHint), "not held on top");
            QVERIFY2(table->Check3->isChecked(), "held on top, its box shows unticked");
            CheckStackedAbove(table, QList<WId>{summary});
            QTRY_VERIFY_WITH_TIMEOUT(AtCentre(table), tarv::test::EventWaitMs);
            PointerClick(table->Check3->mapToGlobal(QPoint(6, table->Check3->height() / 2)));
            QVERIFY(tarv::test::ManagedDisplay::SyncWithWindowManager());
            QCoreApplication::processEvents();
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

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], FirstInstanceArgument) == 0)
        return RunOtherInstance(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc == 2 && qstrcmp(argv[1], SecondInstanceArgument) == 0)
        return RunOtherInstance(argc, argv, QString());
    // The display is made before the application connects to one.
    tarv::test::ManagedDisplay display;
    underWindowManager = display.Start();
    qputenv("QT_QPA_PLATFORM", underWindowManager ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    BoxesAboveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boxesabove.moc"
