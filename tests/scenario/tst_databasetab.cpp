// The database tab of a scenario window inside the main window's area: which buttons can be used, the
// table editors and the calculation log they open, and the captions of the three option pages.
// With TARV_SCREENSHOT_DIR set, pictures of the three option pages and of an editor on Animal are saved
// there (run under a virtual display for the desktop's own look).

#include "ScriptedUi.h"
#include "ProgramLook.h"
#include "individual_db/DatabaseFiles.h"
#include "scenario/frmGrow.h"
#include "common/ShellState.h"
#include "windows/frmDatabase.h"
#include "windows/frmInfo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace tarv;

// Works a scenario window inside an MDI area through its own widgets and reads back what can be
// used, which editors open and what the captions say. The database file is made once, before the
// first test; init() then builds a fresh area and window on that file and cleanup() deletes them,
// so tests share the file and the scripted answers but no window. Tests reach controls by name
// through W() and find opened table editors through Editors(). Where a test needs a certain page,
// it sets the tab numbers in the window's state and calls Refresh() to bring them to the widgets.
class DatabaseTabTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path;
    test::ScriptedUi ui;
    QMdiArea *area = nullptr;
    frmGrow *grow = nullptr;

    // Callers cast the result with static_cast and use it unchecked, so the name must belong to an
    // existing control of that class. Some names carry an index, as in "Check16(0)".
    QWidget *W(const char *name) const { return grow->Widget(QString::fromLatin1(name)); }
    QList<frmDatabase *> Editors() const
    {
        QList<frmDatabase *> editors;
        // The scenario window is a subwindow of the same area; the cast leaves it out. The list is
        // built anew at each call, so it holds the editors open at that moment.
        for (QMdiSubWindow *sub : area->subWindowList())
            if (auto *e = qobject_cast<frmDatabase *>(sub->widget()))
                editors << e;
        return editors;
    }

private slots:
    void initTestCase()
    {
        // The program's look is applied for pictures alone; without the variable the tests run
        // with the default look.
        if (!qEnvironmentVariableIsEmpty("TARV_SCREENSHOT_DIR")) {
            tarv::ApplyProgramLook();
        }
        // dir is a member, so the file stays until the test object is destroyed and init() can
        // open it for each test.
        path = dir.filePath(QStringLiteral("herd.mdb"));
        db::Error error;
        QVERIFY2(CreateDatabaseFromTemplate(path, &error), qPrintable(error.description));
        auto c = db::Connection::Open(path, &error);
        QVERIFY(c);
        // Feed gets no rows here: aTableButtonPressedTwiceOpensTwoEditors counts on an editor of
        // that table showing one row, the new record.
        QVERIFY2(c->Execute(QStringLiteral(R"(
            INSERT INTO Pen (PenID, PenName, Capacity) VALUES (1, 'North', 40);
            INSERT INTO Animal (AnimalID, PenID, OwnerRecord, Sex, Metric, iDate, iBW, Age, HipHeight) VALUES
                ('A1', 1, 1, 'Steer', 1, '2024-01-10', 300, 10, 118), ('A2', 1, 1, 'Heifer', 1, '2024-01-10', 280, 11, 115),
                ('A3', 1, 1, 'Steer', 1, '2024-01-12', 310.5, 10, 120);
        )"), {}, &error),
                 qPrintable(error.description));
    }

    void init()
    {
        // Both are emptied before the window is built and loaded, so a test does not start from
        // what the one before it left in the shell state.
        Shell().PendingFileName.clear();
        Shell().CommandLine.clear();
        area = new QMdiArea;
        area->resize(1000, 740);
        grow = new frmGrow;
        // The area takes ownership of the subwindow and the form in it, which is why cleanup()
        // deletes nothing but the area.
        QMdiSubWindow *sub = area->addSubWindow(grow);
        grow->Form_Load();
        sub->show();
        area->show();
        // The path goes into the state first, then leaving the box makes the window check it, and
        // Refresh() shows the outcome in the widgets. Without the middle step the path would be
        // there but the database buttons would not have been told.
        grow->state.InputCell(40).text = path;
        grow->controller.LeaveControl(QStringLiteral("InputCell(40)"));
        grow->Refresh();
        // ui lives as long as the test object. Prompts from loading or from an earlier test are
        // dropped, so a later check for no prompts covers the test's own actions.
        ui.prompts.clear();
    }

    void cleanup()
    {
        // Takes the scenario window and the editors opened in the area with it. The pointers are
        // cleared because init() makes new objects for the next test.
        delete area;
        area = nullptr;
        grow = nullptr;
    }

    void everyCommandOfAnOpenDatabaseCanBeUsed()
    {
        // The buttons depend on the path given in init(). The name is passed as the message, so a
        // failure tells which button was disabled.
        for (const char *name : {"Command4", "Command9", "Command6", "Command15", "Command3", "Command8", "Command2",
                                 "Command16", "Command23", "Command17", "Command22", "Command10", "Command7",
                                 "Command5"})
            QVERIFY2(W(name)->isEnabled(), name);
    }

    void aTableButtonPressedTwiceOpensTwoEditors()
    {
        // The second click must open another editor and not bring the first one back to the front.
        static_cast<QAbstractButton *>(W("Command15"))->click();
        static_cast<QAbstractButton *>(W("Command15"))->click();
        const QList<frmDatabase *> editors = Editors();
        QCOMPARE(editors.size(), 2);
        for (frmDatabase *e : editors) {
            QCOMPARE(e->windowTitle(), QStringLiteral("Table name: Feed"));
            // The caption keeps the first three characters of the path and the file name:
            // /tmp/x/herd.mdb gives /tm...herd.mdb, and C:/x/herd.mdb gives C:/...herd.mdb.
            QCOMPARE(e->GridCaption->text(), path.left(3) + QStringLiteral("...herd.mdb"));
            // An empty table offers its new record.
            QCOMPARE(e->grdDataGrid->model()->rowCount(), 1);
        }
        QVERIFY(ui.prompts.isEmpty());
    }

    void calculationShowsTheWindowsOneLog()
    {
        static_cast<QAbstractButton *>(W("Command17"))->click();
        frmInfo *log = &grow->CalculationLog();
        QVERIFY(log->isVisible());
        // Hidden, not deleted, so the second click has a log to show again. Comparing addresses
        // proves that it is the same object and not a new one with equal contents.
        log->hide();
        static_cast<QAbstractButton *>(W("Command17"))->click();
        QCOMPARE(&grow->CalculationLog(), log);
        QVERIFY(log->isVisible());
    }

    void theOptionPagesShowTheirCaptionsAndTips()
    {
        auto *sstab4 = static_cast<QTabWidget *>(W("SSTab4"));
        QCOMPARE(sstab4->tabText(0), QStringLiteral("Type"));
        QCOMPARE(sstab4->tabText(1), QStringLiteral("Output"));
        QCOMPARE(sstab4->tabText(2), QStringLiteral("Options"));
        QCOMPARE(sstab4->currentIndex(), 0);
        const struct {
            const char *name;
            const char *text;
        } labels[] = {
            {"Label8", "Relative DMI, %"}, {"Label2", "Error, kg/d"}, {"Label3", "Max iterations"},
            {"Label9", "Range of maturity degree (0 - 1)"}, {"Label10", "to"},
            {"Label11", "Maximum % to assume equal BW or CW"}, {"Label12", "Factor"}, {"Label7", "Minimum simulation days"},
        };
        // QCOMPARE leaves the test at the first difference, so the rows after a wrong one are not
        // checked. It prints both texts, which is enough to find the row.
        for (const auto &l : labels)
            QCOMPARE(static_cast<QLabel *>(W(l.name))->text(), QString::fromLatin1(l.text));
        const struct {
            const char *name;
            const char *title;
        } frames[] = {
            {"Frame34", "Project to which end point?"}, {"Frame7", "Interpolation method"}, {"Frame30", "Sort by ?"},
            {"Frame31", "Show what ?"}, {"Frame33", "Compute Adjusted Final Shrunk Body Weight (AFSBW) from :"},
        };
        for (const auto &f : frames)
            QCOMPARE(static_cast<QGroupBox *>(W(f.name))->title(), QString::fromLatin1(f.title));
        const struct {
            const char *name;
            const char *tip;
        } tips[] = {
            {"Check24", "DMI is known and is to be fixed using the oDMI in the Period table"},
            {"InputCell(6)", "Desired yield grade"},
            {"Text5", "Beginning degree (Default = 0.7)"},
            {"Text6", "Ending degree (Default = 0.9)"},
            {"Text7", "Lower indicate more precise (Default = 1%)"},
            {"Command21", "Compute AFSBW now!"},
            {"Command22", "Execute Perclar to evaluate predicted x observed DMI"},
        };
        // The controls are of several classes, but the tip belongs to QWidget, so no cast is
        // needed here.
        for (const auto &t : tips)
            QCOMPARE(W(t.name)->toolTip(), QString::fromLatin1(t.tip));
        // "EBF && HCW" shows one ampersand.
        QCOMPARE(static_cast<QAbstractButton *>(W("Option10(3)"))->text(), QStringLiteral("EBF && HCW"));
        // Usable before their governing options are ever clicked, as a new window shows them.
        QVERIFY(W("Text5")->isEnabled());
        QVERIFY(W("Check19")->isEnabled());
    }

    void clickingSortByAnimalReachesTheOtherGroupings()
    {
        // Brings the "Output" page to the front, number 1 of SSTab4, before its boxes are used.
        grow->state.SSTab1 = 1;
        grow->state.SSTab3 = 1;
        grow->state.SSTab4 = 1;
        grow->Refresh();
        auto *animal = static_cast<QCheckBox *>(W("Check16(0)"));
        QVERIFY(!W("Check16(1)")->isEnabled());
        // click() toggles the box as a user would, so the window's own handler runs. The first
        // click enables the other grouping and the frame, the second takes the grouping away
        // again.
        animal->click();
        QVERIFY(W("Check16(1)")->isEnabled());
        QVERIFY(W("Frame31")->isEnabled());
        animal->click();
        QVERIFY(!W("Check16(1)")->isEnabled());
        // Choosing a grouping does not ask for a new calculation: the flag is still unset after
        // both clicks.
        QVERIFY(!grow->state.CalculationPending);
    }

    void screenshots()
    {
        const QString folder = qEnvironmentVariable("TARV_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("TARV_SCREENSHOT_DIR is not set");
        QDir().mkpath(folder);
        area->resize(1100, 760);
        // Subwindows are listed in the order of their creation, so first() is the scenario window;
        // no editor has been opened yet.
        area->subWindowList().first()->move(0, 0);
        // The order follows the tab numbers of SSTab4, so i = 0 saves options-type.png and i = 2
        // saves options-options.png.
        const char *pages[] = {"type", "output", "options"};
        for (int i = 0; i < 3; ++i) {
            grow->state.SSTab1 = 1;
            grow->state.SSTab3 = 1;
            grow->state.SSTab4 = i;
            grow->Refresh();
            // Lets the event loop lay out and paint the new page before it is grabbed.
            QTest::qWait(100);
            QVERIFY(grow->grab().save(folder + QStringLiteral("/options-") + QString::fromLatin1(pages[i]) +
                                      QStringLiteral(".png")));
        }
        static_cast<QAbstractButton *>(W("Command3"))->click();
        QCOMPARE(Editors().size(), 1);
        // The editor opened by the click is the active subwindow. It is moved so that the scenario
        // window stays visible behind it, and the whole area is grabbed because the editor is not
        // a child of that window.
        QMdiSubWindow *editor = area->activeSubWindow();
        editor->move(40, 60);
        QTest::qWait(100);
        QVERIFY(area->grab().save(folder + QStringLiteral("/editor-animal.png")));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(DatabaseTabTest)
#include "tst_databasetab.moc"
