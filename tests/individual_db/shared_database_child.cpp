// A second program on the same database file, for the tests of two programs sharing one database: it
// runs one command of the program on the file and reports on its standard output, line by line:
//   ready          it holds what the test waits for (an open table editor, a write transaction)
//   committing     (hold) it is about to commit
//   message: ...   every message box the command showed, line breaks as "|"
//   ending: ...    how the command ended
// Where it says ready it waits for a line "go" on its standard input.
//
//   shared_database_child calculate|results|editor|hold|exclusive|read|later|compact <database> [text]
//
// editor: changes AnimalID of the first Animal record to text and saves; hold: runs the SQL text in a
// transaction and commits it after "go"; exclusive: the same in a transaction that holds every other
// connection off, readers too; read: holds a read transaction until "go"; later: opens the file, and
// after "go" runs the SQL text in a transaction and commits it. TARV_LOCK_WAIT_MS gives the wait for a
// lock (else the program's default).

#include "PenDatabaseGenerator.h"
#include "ScriptedUi.h"
#include "SharedRunWindow.h"
#include "ShortLockWait.h"

#include "Database.h"
#include "group_projection/GrowthModel.h"
#include "individual_db/DatabaseFiles.h"
#include "individual_db/DatabaseTabCommands.h"
#include "windows/DatabaseTableEditor.h"
#include "individual_run/IndividualRun.h"
#include "scenario/DatabaseTab.h"
#include "scenario/DatabaseTabInputs.h"
#include "scenario/GrowController.h"
#include "scenario/GrowState.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

using namespace tarv;

namespace {

void Say(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

void WaitForGo()
{
    Say(QStringLiteral("ready"));
    std::string line;
    while (std::getline(std::cin, line) && line != "go") {
    }
}

QString EndingName(IndividualRun::Ending ending)
{
    switch (ending) {
    case IndividualRun::Ending::Finished: return QStringLiteral("finished");
    case IndividualRun::Ending::PreparationFailed: return QStringLiteral("preparation failed");
    case IndividualRun::Ending::Aborted: return QStringLiteral("aborted");
    default: return QStringLiteral("other %1").arg(int(ending));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: shared_database_child calculate|results|editor|hold|exclusive|read|later|compact <database> [text]\n");
        return 2;
    }
    const QString operation = args[1], path = args[2], text = args.value(3);
    std::optional<test::ShortLockWait> wait;
    if (qEnvironmentVariableIsSet("TARV_LOCK_WAIT_MS"))
        wait.emplace(qEnvironmentVariableIntValue("TARV_LOCK_WAIT_MS"));
    test::ScriptedUi ui;
    QString ending;

    if (operation == QLatin1String("calculate")) {
        test::RunWindow window(path);
        IndividualRun run(IndividualRunWindowOf(window.c), ProcessGrowthModel());
        run.CalculateIndividualManagement();
        ending = EndingName(run.LastEnding());
    } else if (operation == QLatin1String("results")) {
        test::RunWindow window(path);
        RefreshResults(window.s, [&](GrowState &s) { UpdateDataResult(s, window.c.resultsDisplay); }, {});
        ending = QStringLiteral("done");
    } else if (operation == QLatin1String("editor")) {
        auto editor = OpenTableEditor(path, EditorTable::Animal);
        if (editor) {
            WaitForGo();
            const int column = editor->Model().Columns().IndexOf(QStringLiteral("AnimalID"));
            editor->Model().SetText(0, column, text);
            ending = editor->Update() ? QStringLiteral("saved") : QStringLiteral("not saved");
        } else {
            ending = QStringLiteral("not opened");
        }
    } else if (operation == QLatin1String("hold")) {
        db::Error error;
        auto c = db::Connection::Open(path, &error);
        if (!c || !c->Begin(&error) || !c->Execute(text, {}, &error)) {
            ending = QStringLiteral("failed: ") + error.description;
        } else {
            WaitForGo();
            Say(QStringLiteral("committing"));
            if (c->Commit(&error)) {
                ending = QStringLiteral("committed");
            } else {
                c->Rollback();
                ending = db::IsBusy(error) ? QStringLiteral("busy") : QStringLiteral("failed: ") + error.description;
            }
        }
    } else if (operation == QLatin1String("exclusive")) {
        db::Error error;
        auto c = db::Connection::Open(path, &error);
        if (!c || !c->Execute(QStringLiteral("BEGIN EXCLUSIVE"), {}, &error) || !c->Execute(text, {}, &error)) {
            ending = QStringLiteral("failed: ") + error.description;
        } else {
            WaitForGo();
            ending = c->Commit(&error) ? QStringLiteral("committed") : QStringLiteral("failed: ") + error.description;
        }
    } else if (operation == QLatin1String("read")) {
        db::Error error;
        auto c = db::Connection::Open(path, &error, db::Connection::Access::ReadOnly);
        if (!c || !c->BeginRead(&error)) {
            ending = QStringLiteral("failed: ") + error.description;
        } else {
            WaitForGo();
            c->EndRead();
            ending = QStringLiteral("read");
        }
    } else if (operation == QLatin1String("later")) {
        db::Error error;
        auto c = db::Connection::Open(path, &error);
        if (!c) {
            ending = QStringLiteral("failed: ") + error.description;
        } else {
            WaitForGo();
            if (c->Begin(&error) && c->Execute(text, {}, &error) && c->Commit(&error)) {
                ending = QStringLiteral("committed");
            } else {
                c->Rollback();
                ending = QStringLiteral("failed: ") + error.description;
            }
        }
    } else if (operation == QLatin1String("compact")) {
        ending = CompactDatabaseFile(path, true, false) ? QStringLiteral("true") : QStringLiteral("false");
    } else {
        std::fprintf(stderr, "unknown operation\n");
        return 2;
    }
    for (QString message : ui.messages())
        Say(QStringLiteral("message: ") + message.replace(QLatin1String("\r\n"), QLatin1String("|")).replace(QLatin1Char('\n'), QLatin1Char('|')).replace(QLatin1Char('\r'), QLatin1Char('|')));
    Say(QStringLiteral("ending: ") + ending);
    return 0;
}
