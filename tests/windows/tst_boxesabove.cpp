// The desktop services' boxes and file dialogs on real widgets: raised from a window that stays on top of
// the others (a text window with "Always on top?" ticked, the ME and NE tool), each opens above that
// window, not under it beside the main window, and takes the click that answers it.

#include "EventWait.h"
#include "UiServices.h"
#include "windows/frmInfo.h"
#include "windows/frmMEandNE.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <memory>

using namespace tarv;

namespace {

// The box or dialog of that type that shows modal now.
template <class Box>
Box *Shown()
{
    auto *box = qobject_cast<Box *>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

// Runs `user` on the box of that type once it shows.
template <class Box>
void WhenShown(std::function<void(Box *)> user)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, user = std::move(user)] {
        Box *box = Shown<Box>();
        if (!box && ++*tries < 500)
            return;
        poll->stop();
        poll->deleteLater();
        user(box);
    });
    poll->start();
}

// The box belongs above `raisedFrom`: it is a window of its own, shown, in front of that window (its
// transient parent) and on top as that window is; and the point at its centre is the box's.
void CheckAbove(QWidget *box, QWidget *raisedFrom)
{
    QVERIFY(box);
    QVERIFY(box->isWindow() && box->isVisible());
    QVERIFY(box->windowHandle());
    QCOMPARE(box->windowHandle()->transientParent(), raisedFrom->windowHandle());
    QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(QTest::qWaitForWindowExposed(box, tarv::test::EventWaitMs));
    QWidget *atCentre = QApplication::widgetAt(box->mapToGlobal(box->rect().center()));
    QVERIFY(atCentre && (atCentre == box || box->isAncestorOf(atCentre)));
}

// Clicks a push button at its centre.
void ClickAtCentre(QAbstractButton *button)
{
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

} // namespace

class BoxesAboveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> main_;

private slots:
    void init()
    {
        // The main window that the boxes took as parent whatever window raised them.
        main_ = std::make_unique<QWidget>();
        main_->resize(800, 600);
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get(), tarv::test::EventWaitMs));
        SetDialogParent(main_.get());
    }

    void cleanup()
    {
        SetDialogParent(nullptr);
        main_.reset();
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

QTEST_MAIN(BoxesAboveTest)
#include "tst_boxesabove.moc"
