// The import/export window on the screen: the database tab's "Imp/Exp" opens it on its database and
// minimises the main window; its boxes follow the rules; "&Return" closes it and the main window comes
// back. With TARV_SCREENSHOT_DIR set, a picture of the window is saved there as impexp.png.

#include "ScriptedUi.h"
#include "exchange/frmImpExp.h"
#include "individual_db/DatabaseFiles.h"
#include "scenario/frmGrow.h"
#include "common/ShellState.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tarv;

class ImpExpWindowTest : public QObject {
    Q_OBJECT

private slots:
    void impExpOpensTheWindowOnTheTabsDatabaseAndReturnBringsTheMainWindowBack()
    {
        test::ScriptedUi ui;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("herd.mdb"));
        QVERIFY(CreateDatabaseFromTemplate(path));
        Shell().PendingFileName.clear();
        QMainWindow main;
        auto *area = new QMdiArea;
        main.setCentralWidget(area);
        auto *grow = new frmGrow;
        area->addSubWindow(grow)->show();
        grow->Form_Load();
        main.showMaximized();
        grow->state.InputCell(40).text = path;
        grow->controller.LeaveControl(QStringLiteral("InputCell(40)"));
        grow->controller.SelectOption(QStringLiteral("Option1"), 0);   // gain projection
        grow->Refresh();

        auto *impExp = qobject_cast<QAbstractButton *>(grow->Widget(QStringLiteral("Command7")));
        QVERIFY(impExp && impExp->isEnabled());
        impExp->click();
        QVERIFY(frmImpExp::Loaded());
        frmImpExp &w = frmImpExp::Touch();
        QCOMPARE(w.windowTitle(), QStringLiteral("TARV Import/Export"));
        QCOMPARE(w.Label2->text(), path);
        QVERIFY(w.Check[8]->isChecked());
        QVERIFY(!w.Check[8]->isEnabled());
        QVERIFY(main.isMinimized());

        // Defaults on the screen, then the rules through the widgets.
        QVERIFY(w.TypeImpExp[0]->isChecked());
        QVERIFY(w.Check[6]->isChecked() && w.Check[7]->isChecked());
        QVERIFY(!w.Check[2]->isChecked() && !w.Check[5]->isChecked());
        w.Check[5]->click();
        w.TypeImpExp[1]->click();
        QVERIFY(!w.Check[5]->isEnabled() && !w.Check[6]->isEnabled() && !w.Check[7]->isEnabled());
        QVERIFY(w.Check[5]->isChecked() && w.Check[2]->isEnabled());
        w.Check[3]->click();
        w.Check[4]->click();
        QVERIFY(!w.Check[3]->isChecked() && w.Check[4]->isChecked());

        w.Command3->click();
        QVERIFY(!frmImpExp::Loaded());
        QVERIFY(!main.isMinimized());
        QVERIFY(ui.prompts.isEmpty());

        // The next use starts from the defaults.
        frmImpExp &again = frmImpExp::Touch();
        QVERIFY(again.TypeImpExp[0]->isChecked() && !again.Check[5]->isChecked() && !again.Check[4]->isChecked());
        again.close();
    }

    void screenshot()
    {
        const QString folder = qEnvironmentVariable("TARV_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("TARV_SCREENSHOT_DIR is not set");
        frmImpExp &w = frmImpExp::Open(QStringLiteral("/home/user/DELV/TARV Files/Pens.MDB"), true, nullptr);
        w.show();
        QTest::qWait(50);
        QVERIFY(w.grab().save(folder + QStringLiteral("/impexp.png")));
        w.close();
    }
};

QTEST_MAIN(ImpExpWindowTest)
#include "tst_frmimpexp.moc"
