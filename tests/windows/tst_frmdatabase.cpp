// The table editor window on a real database file: a child of the main window's area, its buttons at
// their places, the new record offered and reached by "&Add", the closing question, and the program
// letting go of the file.

#include "EventWait.h"
#include "ScriptedUi.h"
#include "Twips.h"
#include "individual_db/DatabaseFiles.h"
#include "windows/frmDatabase.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

using namespace tarv;

// Each test opens a TableEditor on a freshly made file, hands it to frmDatabase::Show() and works
// the window through its own buttons and model. What was saved is then read from the file with
// Stored(), not from the window. The tests rely on the two pens that init() adds, numbered 1 and
// 2.
class FrmDatabaseTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The same name serves every test, so init() has to remove the file of the test before.
    QString path;
    test::ScriptedUi ui;

    // A failed Open() is only logged and the editor is returned all the same, so the failure shows
    // in the checks of the calling test. The caller passes the ownership on to Show().
    std::unique_ptr<TableEditor> Editor(const QString &table, const QString &key)
    {
        auto editor = std::make_unique<TableEditor>();
        db::Error error;
        if (!editor->Open(path, {table, {key}}, &error))
            qWarning() << error.description;
        return editor;
    }

    // No connection, a failed query and an empty result all give an empty string, so a test should
    // compare with a value that is not empty.
    static QString Stored(const QString &file, const QString &sql)
    {
        auto c = db::Connection::Open(file);
        const auto rows = c ? c->Select(sql) : std::nullopt;
        return rows && !rows->Empty() ? rows->At(0).Value(0).toString() : QString();
    }

private slots:
    // Qt Test calls this before each test function and each of its data rows, so edits made by one
    // test don't reach the next.
    void init()
    {
        path = dir.filePath(QStringLiteral("pens.mdb"));
        QFile::remove(path);
        db::Error error;
        QVERIFY2(CreateDatabaseFromTemplate(path, &error), qPrintable(error.description));
        auto c = db::Connection::Open(path, &error);
        QVERIFY(c);
        // North becomes PenRecord 1 and South 2, so the first record a test adds is number 3.
        // Later queries use these numbers.
        QVERIFY(c->Execute(QStringLiteral("INSERT INTO Pen (PenName) VALUES ('North'), ('South')"), {}, &error));
        // The scripted interface lives as long as the test object; prompts or unused answers left
        // by one test would otherwise count in the next.
        ui.prompts.clear();
        ui.answers.clear();
    }

    void showsAsAChildOfTheMainWindowsAreaWithItsButtonsInPlace()
    {
        QMdiArea area;
        area.resize(900, 700);
        auto *opener = new QWidget;
        area.addSubWindow(opener)->show();
        area.show();
        // The window finds its area through the opener, which sits in one of the area's windows.
        // With a null opener, as in tests below, it opens without an area.
        frmDatabase *window = frmDatabase::Show(Editor(QStringLiteral("Pen"), QStringLiteral("PenRecord")), opener);
        QCOMPARE(area.subWindowList().size(), 2);
        QCOMPARE(area.activeSubWindow()->widget(), window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Table name: Pen"));
        // The caption keeps the first three characters of the path and the file name:
        // /tmp/a/pens.mdb would show as /tm...pens.mdb.
        QCOMPARE(window->GridCaption->text(), path.left(3) + QStringLiteral("...pens.mdb"));
        QCOMPARE(window->datPrimaryRS->text(), QStringLiteral("Record: 1"));
        QCOMPARE(window->grdDataGrid->model()->rowCount(), 2);
        const QPushButton *buttons[] = {window->cmdAdd, window->cmdUpdate, window->cmdDelete, window->cmdRefresh,
                                        window->cmdClose};
        const QString captions[] = {"&Add", "&Update", "&Delete", "&Refresh", "&Close"};
        // Left edges in twips, each 1154 after the last: a button's width of 1095 and a gap of 59.
        const int lefts[] = {59, 1213, 2367, 3521, 4675};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(buttons[i]->text(), captions[i]);
            QCOMPARE(buttons[i]->geometry(), TwipsRect(lefts[i], 0, 1095, 300));
        }
        // The grid takes the height left above the buttons and the data control.
        const QWidget *strip = window->cmdAdd->parentWidget();
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. The
        // strip of buttons ends 330 twips above the window's bottom.
        QCOMPARE(strip->geometry().bottom() + 1, window->height() - TwipsToPixels(330));
        QVERIFY(window->grdDataGrid->geometry().bottom() < strip->geometry().top());
    }

    // Beside a scenario window the area places the editor where it overlaps least; it opens wholly inside
    // the area all the same, with no scroll bars added, and in an area smaller than itself it takes the
    // area's size.
    void opensWhollyInsideTheMainWindowsArea_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QPoint>("scenario");
        QTest::newRow("scenario at the top left") << QSize(784, 560) << QPoint(0, 0);
        QTest::newRow("scenario lower right") << QSize(784, 560) << QPoint(120, 40);
        QTest::newRow("wide area") << QSize(1200, 560) << QPoint(0, 0);
        QTest::newRow("small area") << QSize(500, 300) << QPoint(0, 0);
    }
    void opensWhollyInsideTheMainWindowsArea()
    {
        QFETCH(QSize, area);
        QFETCH(QPoint, scenario);
        QMdiArea main;
        // QMdiArea never shows scroll bars by default. Without these two policies the checks for
        // hidden bars below would pass even with the editor sticking out.
        main.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        main.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        main.resize(area);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main, tarv::test::EventWaitMs));
        // A fixed window of the scenario window's size, as far as the area holds it.
        auto *opener = new QWidget;
        // At 15 twips to a pixel the full size is 649 by 528. In the 784 by 560 area with the
        // scenario at (120, 40), at most 624 by 480 is left after the margin of 40, and that is
        // taken.
        opener->setFixedSize(TwipsToPixels(9735, 7920).boundedTo(area - QSize(scenario.x(), scenario.y()) - QSize(40, 40)));
        QMdiSubWindow *scenarioWindow = main.addSubWindow(opener);
        scenarioWindow->show();
        // The area picks a place for a window as it is shown, so the wanted position is set after
        // show().
        scenarioWindow->move(scenario);

        frmDatabase *window = frmDatabase::Show(Editor(QStringLiteral("Pen"), QStringLiteral("PenRecord")), opener);
        QMdiSubWindow *sub = main.activeSubWindow();
        QVERIFY(sub && sub->widget() == window);
        QCoreApplication::processEvents();
        // Subwindows are children of the viewport, so their geometry is compared with its
        // rectangle and not with that of the whole area.
        const QRect room = main.viewport()->rect();
        QVERIFY2(room.contains(sub->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())));
        QVERIFY(!main.horizontalScrollBar()->isVisible());
        QVERIFY(!main.verticalScrollBar()->isVisible());
        // As large as it is made, or as the area.
        QCOMPARE(sub->size(), TwipsToPixels(9090, 4980).boundedTo(room.size()));
        QVERIFY(window->datPrimaryRS->isVisible());
    }

    void addAndTheDataControlMoveTheCurrentRecord()
    {
        auto *window = frmDatabase::Show(Editor(QStringLiteral("Pen"), QStringLiteral("PenRecord")), nullptr);
        // The window deletes itself after closing; the guard turns null then, which is how the end
        // of the test sees it gone.
        QPointer<frmDatabase> guard(window);
        window->cmdAdd->click();
        // The two pens are rows 0 and 1, so the new record is row 2, while the data control counts
        // from 1 and says 3.
        QCOMPARE(window->grdDataGrid->currentIndex().row(), 2);
        QCOMPARE(window->datPrimaryRS->text(), QStringLiteral("Record: 3"));
        window->MoveFirst->click();
        QCOMPARE(window->grdDataGrid->currentIndex().row(), 0);
        QCOMPARE(window->datPrimaryRS->text(), QStringLiteral("Record: 1"));
        // A value typed into the new record, written by "&Update".
        QAbstractItemModel *model = window->grdDataGrid->model();
        QVERIFY(model->setData(model->index(2, 2), QStringLiteral("East")));
        window->cmdUpdate->click();
        QCOMPARE(Stored(path, QStringLiteral("SELECT PenName FROM Pen WHERE PenRecord = 3")), QStringLiteral("East"));
        QVERIFY(ui.prompts.isEmpty());
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!guard, tarv::test::EventWaitMs);
    }

    void anEmptyTableShowsOneNewRecord()
    {
        auto *window = frmDatabase::Show(Editor(QStringLiteral("Owner"), QStringLiteral("OwnerRecord")), nullptr);
        QPointer<frmDatabase> guard(window);
        window->Activated();
        QCOMPARE(window->grdDataGrid->model()->rowCount(), 1);
        // The one row is not a stored record: the star in its heading marks the place for a new
        // one.
        QCOMPARE(window->grdDataGrid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("*"));
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!guard, tarv::test::EventWaitMs);
        QVERIFY(ui.prompts.isEmpty());
    }

    void closingWithUnsavedEditsAsksFirst()
    {
        QMdiArea area;
        area.show();
        auto *window = frmDatabase::Show(Editor(QStringLiteral("Pen"), QStringLiteral("PenRecord")), area.viewport());
        QPointer<QMdiSubWindow> sub(area.subWindowList().value(0));
        QVERIFY(sub);
        QAbstractItemModel *model = window->grdDataGrid->model();
        QVERIFY(model->setData(model->index(0, 2), QStringLiteral("Changed")));

        // The answer must be queued before the click, since the question is asked and answered
        // while click() runs.
        ui.answers.enqueue(MsgResult::Cancel);
        window->cmdClose->click();
        QCOMPARE(ui.prompts.size(), 1);
        QCOMPARE(ui.prompts[0].buttons, MsgButtons::YesNoCancel);
        QVERIFY(sub && sub->isVisible());

        ui.answers.enqueue(MsgResult::No);
        // Closing the subwindow's frame must ask the same question as "&Close". "No" lets the
        // window go and drops the edit, so the file still has North.
        sub->close();
        QTRY_VERIFY_WITH_TIMEOUT(!sub, tarv::test::EventWaitMs);
        QCOMPARE(Stored(path, QStringLiteral("SELECT PenName FROM Pen WHERE PenRecord = 1")), QStringLiteral("North"));
    }

    void theProgramLettingGoOfTheFileClosesTheWindow()
    {
        auto *window = frmDatabase::Show(Editor(QStringLiteral("Pen"), QStringLiteral("PenRecord")), nullptr);
        QPointer<frmDatabase> guard(window);
        // The connection used in init() is closed by now, so the one counted belongs to the
        // editor.
        QCOMPARE(db::OpenConnectionCount(path), 1);
        QVERIFY(db::ReleaseConnections(path));
        // The window goes in a later turn of the event loop, so the test waits for it. Nothing was
        // edited, so no question may appear.
        QTRY_VERIFY_WITH_TIMEOUT(!guard, tarv::test::EventWaitMs);
        QCOMPARE(db::OpenConnectionCount(path), 0);
        QVERIFY(ui.prompts.isEmpty());
    }
};

QTEST_MAIN(FrmDatabaseTest)
#include "tst_frmdatabase.moc"
