// The scenario window's database tab wiring: the New and Open buttons, the path box losing the focus.

#include "ScriptedUi.h"
#include "individual_db/DatabaseFiles.h"
#include "scenario/frmGrow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace tarv;
using tarv::test::ScriptedUi;

class DatabaseWiringTest : public QObject {
    Q_OBJECT

private slots:
    void newAndOpenButtonsChooseTheDatabase()
    {
        ScriptedUi ui;
        QTemporaryDir dir;
        frmGrow window;
        window.Form_Load();
        auto *newButton = qobject_cast<QAbstractButton *>(window.Widget(QStringLiteral("NewDatabase")));
        auto *openButton = qobject_cast<QAbstractButton *>(window.Widget(QStringLiteral("BrowseDataBaseFile")));
        QVERIFY(newButton && newButton->isEnabled());
        QVERIFY(openButton && openButton->isEnabled());
        QVERIFY(!window.state.Control(QStringLiteral("Command5")).enabled);

        const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
        ui.files.enqueue(path);
        newButton->click();
        QVERIFY(IsWorkingDatabase(path));
        auto *box = qobject_cast<QLineEdit *>(window.Widget(QStringLiteral("InputCell(40)")));
        QCOMPARE(box->text(), path);
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("Database was created successfully")});
        QVERIFY(window.state.Control(QStringLiteral("Command3")).enabled);
        QVERIFY(window.Widget(QStringLiteral("SSTab3"))->isEnabled());

        // Open cancelled while the file is there: nothing changes.
        openButton->click();
        QCOMPARE(box->text(), path);
    }

    void pathBoxLosingTheFocusChecksThePath()
    {
        ScriptedUi ui;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
        QVERIFY(CreateDatabaseFromTemplate(path));
        frmGrow window;
        window.Form_Load();
        auto *box = qobject_cast<QLineEdit *>(window.Widget(QStringLiteral("InputCell(40)")));
        QVERIFY(box);
        auto loseFocus = [box] {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &out);
        };
        QTest::keyClicks(box, path);
        loseFocus();
        QVERIFY(window.state.Control(QStringLiteral("Command5")).enabled);
        QVERIFY(window.Widget(QStringLiteral("SSTab3"))->isEnabled());
        QCOMPARE(window.state.InputCell(40).text, path);

        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        loseFocus();
        QVERIFY(!window.state.Control(QStringLiteral("Command5")).enabled);
        QVERIFY(!window.Widget(QStringLiteral("SSTab3"))->isEnabled());
        QVERIFY(ui.prompts.isEmpty());
    }

    void calculateRunsTheIndividualRun()
    {
        ScriptedUi ui;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
        QVERIFY(CreateDatabaseFromTemplate(path));
        frmGrow window;
        window.Form_Load();
        auto *calculate = qobject_cast<QAbstractButton *>(window.Widget(QStringLiteral("Command5")));
        QVERIFY(calculate && !calculate->isEnabled());
        auto *box = qobject_cast<QLineEdit *>(window.Widget(QStringLiteral("InputCell(40)")));
        QTest::keyClicks(box, path);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
        QVERIFY(calculate->isEnabled());

        // A database without pens: the run goes straight to its finish.
        window.state.CalculationPending = true;
        calculate->click();
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("Environmental model is not being used")});
        QVERIFY(!window.state.CalculationPending);
    }
};

QTEST_MAIN(DatabaseWiringTest)
#include "tst_databasewiring.moc"
