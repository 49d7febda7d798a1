// The two windows that the database tab hands the database to ("Imp/Exp" and "Evaluation") have a fixed
// border and a title bar with a close box only: opened by their buttons inside a main window, the native
// window they show asks the window manager for no minimise and no maximise button, and its size cannot
// change.

#include "ScriptedUi.h"
#include "individual_db/DatabaseFiles.h"
#include "scenario/frmGrow.h"
#include "common/ShellState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace tarv;

namespace {

// The shown top-level window with this caption, or nullptr.
QWidget *ShownWindow(const QString &caption)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == caption)
            return w;
    return nullptr;
}

} // namespace

class WindowButtonsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString herd;
    test::ScriptedUi ui;

private slots:
    void initTestCase()
    {
        herd = dir.filePath(QStringLiteral("herd.mdb"));
        db::Error error;
        QVERIFY2(CreateDatabaseFromTemplate(herd, &error), qPrintable(error.description));
    }

    void openedWindowHasACloseBoxOnly_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Imp/Exp") << QStringLiteral("Command7") << QStringLiteral("TARV Import/Export");
        QTest::newRow("Evaluation") << QStringLiteral("Command22") << QStringLiteral("Model Evaluation");
    }

    void openedWindowHasACloseBoxOnly()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        Shell().PendingFileName.clear();
        QMainWindow main;
        auto *area = new QMdiArea;
        main.setCentralWidget(area);
        main.resize(1000, 740);
        auto *grow = new frmGrow;
        QMdiSubWindow *sub = area->addSubWindow(grow);
        grow->Form_Load();
        sub->show();
        main.show();
        grow->state.InputCell(40).text = herd;
        grow->controller.LeaveControl(QStringLiteral("InputCell(40)"));
        grow->Refresh();

        auto *opener = qobject_cast<QAbstractButton *>(grow->Widget(button));
        QVERIFY(opener && opener->isEnabled());
        opener->click();
        QWidget *w = ShownWindow(caption);
        QVERIFY2(w, qPrintable(caption + QStringLiteral(" is not showing")));
        QVERIFY(ui.prompts.isEmpty());

        // What the window manager is given: the native window's flags after showing.
        QWindow *native = w->windowHandle();
        QVERIFY(native);
        const Qt::WindowFlags flags = native->flags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
        // Without the customise hint the platform puts every standard title-bar button back.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        // A fixed border: nothing to maximise to.
        QVERIFY(!w->size().isEmpty());
        QCOMPARE(native->minimumSize(), w->size());
        QCOMPARE(native->maximumSize(), w->size());
        QCOMPARE(w->windowState(), Qt::WindowNoState);

        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ShownWindow(caption));
    }
};

QTEST_MAIN(WindowButtonsTest)
#include "tst_window_buttons.moc"
