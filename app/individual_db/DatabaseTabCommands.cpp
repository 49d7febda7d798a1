/*
 * Serves the commands that act on a chosen database file: counting six tables for one message,
 * running one SQL statement typed by the user, and wording the calculation error box. A typed
 * statement passes its checks in a fixed order: first word, preparation under an authorizer,
 * nothing after it, and not read-only. Then a transaction or savepoint is opened around its
 * execution. A check that fails fills *error and returns false, and RunTypedQuery turns that into
 * one message. Both commands open their own connection and let it go before a message box is
 * shown.
 */
#include "DatabaseTabCommands.h"

#include "DatabaseStrings.h"
#include "RuntimeError.h"
#include "UiServices.h"
#include "VbText.h"
#include "WaitCursor.h"
#include "common/TARVModule.h"

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <optional>

namespace tarv {
namespace {

QString Str(double value) { return QString::fromStdString(rt::Str(value)); }

// ----- typed SQL

constexpr int RefusedCode = SQLITE_AUTH;

// The text from the first word on, past blanks and comments.
const char *SkipBlanksAndComments(const char *p)
{
    // Blanks and comments may alternate, so the loop starts over after each comment. A line
    // comment, a block comment and then UPDATE take three passes, the last of which stops at the
    // U.
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char *close = std::strstr(p + 2, "*/");
            p = close ? close + 2 : p + std::strlen(p);
        } else {
            return p;
        }
    }
}

QString FirstWord(const QByteArray &text)
{
    const char *p = SkipBlanksAndComments(text.constData());
    const char *start = p;
    // Letters of the ASCII range alone make up the word: "update t" gives "UPDATE", and text that
    // starts with a digit, a quote or a bracket gives an empty word, which RunTypedStatement
    // refuses.
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))
        ++p;
    return QString::fromLatin1(start, int(p - start)).toUpper();
}

bool NothingMoreThan(const char *tail)
{
    const char *p = tail;
    for (;;) {
        // Semicolons, blanks and comments may follow in any number: "; -- done" passes, while ";
        // DELETE FROM Pen" stops at the D and fails.
        p = SkipBlanksAndComments(p);
        if (*p != ';')
            return *p == '\0';
        ++p;
    }
}

// Denies, while a typed statement is prepared, what would reach beyond the open database; *denied
// (a bool) tells the caller.
int ConfineToThisDatabase(void *denied, int action, const char *, const char *arg2, const char *database, const char *)
{
    bool deny = false;
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        deny = true;
        break;
    // For a function call the engine passes the function's name as the second argument. SQL
    // function names ignore letter case, so the comparison does too.
    case SQLITE_FUNCTION:
        deny = arg2 && sqlite3_stricmp(arg2, "load_extension") == 0;
        break;
    default:
        // Tables of this database (and of its own temporary store) only.
        deny = database && std::strcmp(database, "main") != 0 && std::strcmp(database, "temp") != 0;
        break;
    }
    // The engine calls this several times for one statement. The flag is set and never cleared
    // here, so a single denial is still visible to the caller after later calls that were allowed.
    if (deny)
        *static_cast<bool *>(denied) = true;
    return deny ? SQLITE_DENY : SQLITE_OK;
}

bool Refuse(db::Error *error, const QString &description)
{
    // Returning false lets a check refuse and leave in one statement; the description is dropped
    // when the caller passed no error object.
    if (error)
        *error = {RefusedCode, description, QStringLiteral("DB Query")};
    return false;
}

// The engine's primary result code and its description.
bool EngineFailure(sqlite3 *handle, db::Error *error)
{
    // An extended result code keeps its primary code in the low byte, as 517 & 0xff = 5
    // (SQLITE_BUSY). Code and text belong to the handle's latest call, so they must be read before
    // the handle is used again.
    if (error)
        *error = {sqlite3_errcode(handle) & 0xff, QString::fromUtf8(sqlite3_errmsg(handle)), QStringLiteral("SQLite")};
    return false;
}

void ShowQueryError(const db::Error &error)
{
    if (db::IsBusy(error)) {
        Ui().Message(db::BusyMessage(), MsgButtons::OK, MsgIcon::None, QStringLiteral("DB Query"));
        return;
    }
    Ui().Message(QStringLiteral("Found an error !\n\nError #") + Str(error.code) + QLatin1Char('\n') + error.description,
                 MsgButtons::OK, MsgIcon::Critical, QStringLiteral("DB Query"));
}

} // namespace

void ShowDatabaseSummary(const QString &databasePath)
{
    QString path = databasePath;
    if (!FileExistsOrLocate(path, false))
        return;
    // Counted in this order, shown in another.
    const char *const tables[] = {"Animal", "Period", "Diet", "Feed", "Owner", "Pen"};
    // Keyed by table name, so that the message can pick the counts in its own order.
    std::map<QString, QString> counts;
    bool busy = false;
    {
        // This scope ends before the message box, which gives back the normal cursor and lets go
        // of the connection while the user reads.
        WaitCursor wait;
        auto connection = db::Connection::Open(path, nullptr, db::Connection::Access::ReadOnly);
        // The counts of one state of the database.
        db::Error error;
        const bool reading = connection && connection->BeginRead(&error);
        busy = connection && !reading && db::IsBusy(error);
        for (const char *table : tables) {
            const QString name = QString::fromLatin1(table);
            std::optional<db::Rows> rows;
            // Once the database has proved busy the other tables are not tried, as each attempt
            // could wait for the lock again. Without a connection the loop still runs and fills in
            // "n/a".
            if (connection && !busy)
                rows = connection->Select(QStringLiteral("SELECT COUNT(*) FROM \"") + name + QLatin1Char('"'), {}, &error);
            busy = busy || (!rows && db::IsBusy(error));
            counts[name] = rows && !rows->Empty() ? Str(double(rows->At(0).Value(0).toLongLong())) : QStringLiteral("n/a");
        }
        if (reading)
            connection->EndRead();
    }
    // One busy table is enough to drop the counts already made: the user gets the busy message
    // instead of a partly filled summary.
    if (busy) {
        Ui().Message(db::BusyMessage(), MsgButtons::OK, MsgIcon::None);
        return;
    }
    Ui().Message(QStringLiteral("The following database contains:\n") + path + QStringLiteral("\n\n") +
                     QStringLiteral("Animals: ") + counts[QStringLiteral("Animal")] + QLatin1Char('\n') +
                     QStringLiteral("Periods: ") + counts[QStringLiteral("Period")] + QLatin1Char('\n') +
                     QStringLiteral("Feeds: ") + counts[QStringLiteral("Feed")] + QLatin1Char('\n') +
                     QStringLiteral("Diets: ") + counts[QStringLiteral("Diet")] + QLatin1Char('\n') +
                     QStringLiteral("Owners: ") + counts[QStringLiteral("Owner")] + QLatin1Char('\n') +
                     QStringLiteral("Pens: ") + counts[QStringLiteral("Pen")],
                 MsgButtons::OK, MsgIcon::Information);
}

bool RunTypedStatement(db::Connection &connection, const QString &sql, db::Error *error)
{
    // Must stay alive until the checks are done, because tail points into this buffer after
    // preparation.
    const QByteArray text = sql.toUtf8();
    const QString word = FirstWord(text);
    // WITH is listed although it can also introduce a SELECT: the first word cannot tell the two
    // apart, so the read-only test on the prepared statement decides.
    static const QStringList changing = {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                         QStringLiteral("REPLACE"), QStringLiteral("CREATE"), QStringLiteral("DROP"),
                                         QStringLiteral("ALTER"),   QStringLiteral("WITH")};
    static const QStringList reading = {QStringLiteral("SELECT"), QStringLiteral("VALUES"), QStringLiteral("EXPLAIN")};
    if (reading.contains(word))
        return Refuse(error, QStringLiteral("A SELECT query only shows records and cannot be run here. Type an INSERT, "
                                            "UPDATE, DELETE or table statement."));
    if (!changing.contains(word))
        return Refuse(error, (word.isEmpty() ? QStringLiteral("This text") : QLatin1Char('\'') + word + QStringLiteral("' statements")) +
                                 QStringLiteral(" cannot be run here. Type one INSERT, UPDATE, DELETE or table statement "
                                                "on this database."));

    sqlite3 *handle = connection.Handle();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    bool denied = false;
    // The authorizer covers the preparation alone. Left in place, it would deny the transaction
    // and savepoint statements that follow, and it would keep a pointer to the local variable
    // denied.
    connection.SetAuthorizer(ConfineToThisDatabase, &denied);
    const int prepared = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, &tail);
    connection.SetAuthorizer(nullptr, nullptr);
    // A failed preparation leaves stmt null, so nothing has to be finalized here. The denied flag
    // is looked at first, to give a clearer text than the engine's own authorization error.
    if (prepared != SQLITE_OK) {
        if (denied)
            return Refuse(error, QStringLiteral("The statement reaches beyond this database and cannot be run here."));
        return EngineFailure(handle, error);
    }
    if (!stmt)
        return Refuse(error, QStringLiteral("There is no statement to run."));
    // Preparation compiles the first statement and sets tail behind it. For "DELETE FROM Pen;
    // DELETE FROM Diet" the second DELETE is still in tail, and the whole text is refused before
    // anything has run.
    if (!NothingMoreThan(tail)) {
        sqlite3_finalize(stmt);
        return Refuse(error, QStringLiteral("Only one statement can be run at a time; nothing was run."));
    }
    // Catches what the first word let through, such as WITH x AS (...) SELECT.
    if (sqlite3_stmt_readonly(stmt)) {
        sqlite3_finalize(stmt);
        return Refuse(error, QStringLiteral("A SELECT query only shows records and cannot be run here. Type an INSERT, "
                                            "UPDATE, DELETE or table statement."));
    }
    // On its own the statement takes the write lock before it reads anything, so that it waits for
    // another program's change instead of failing halfway; inside a caller's transaction it is a
    // savepoint of it.
    const bool own = sqlite3_get_autocommit(handle) != 0;
    db::Error begun;
    // The error goes into a local first, so that its code can be cut to the primary one before it
    // reaches the caller.
    if (own ? !connection.Begin(&begun) : !connection.Savepoint(QStringLiteral("tarv_typed"), &begun)) {
        sqlite3_finalize(stmt);
        if (error)
            *error = {begun.code & 0xff, begun.description, begun.source};
        return false;
    }
    // Starting from SQLITE_ROW enters the loop. Rows that a RETURNING clause produces are stepped
    // over and dropped; what ends the loop is SQLITE_DONE or an error.
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    bool ok = rc == SQLITE_DONE;
    // Read before the finalize and the rollback, which could replace the handle's error.
    if (!ok)
        EngineFailure(handle, error);
    sqlite3_finalize(stmt);
    if (own) {
        db::Error e;
        // A commit can still fail after the statement succeeded. It then counts as a failure and
        // reaches the same rollback as a failed step.
        if (ok && !connection.Commit(&e)) {
            ok = false;
            if (error)
                *error = {e.code & 0xff, e.description, e.source};
        }
        if (!ok)
            connection.Rollback();
        return ok;
    }
    // ROLLBACK TO undoes the changes but keeps the savepoint on the stack, so the RELEASE below is
    // needed in both cases. The caller's transaction stays open.
    if (!ok)
        sqlite3_exec(handle, "ROLLBACK TO tarv_typed", nullptr, nullptr, nullptr);
    // The test of ok comes last so that RELEASE runs after a failure too, without its own error
    // replacing the first one.
    if (sqlite3_exec(handle, "RELEASE tarv_typed", nullptr, nullptr, nullptr) != SQLITE_OK && ok) {
        ok = EngineFailure(handle, error);
        sqlite3_exec(handle, "ROLLBACK TO tarv_typed", nullptr, nullptr, nullptr);
        sqlite3_exec(handle, "RELEASE tarv_typed", nullptr, nullptr, nullptr);
    }
    return ok;
}

void RunTypedQuery(const QString &path)
{
    const QString sql = Ui().InputBox(QStringLiteral("What is the DB Query?"), QStringLiteral("DB Query"),
                                      QStringLiteral("UPDATE "), true);
    // Cancelling and blank text end here. The proposed "UPDATE " accepted unchanged is not blank,
    // so it goes on and comes back as a syntax error from the engine.
    if (sql.trimmed().isEmpty())
        return;
    db::Error error;
    bool ok = false;
    {
        WaitCursor wait;
        // Opening never creates a file.
        auto connection = db::Connection::Open(path, &error);
        ok = connection && RunTypedStatement(*connection, sql, &error);
    }
    if (!ok)
        ShowQueryError(error);
}

QString CalculationErrorText(const rt::RuntimeError &error)
{
    // The number text brings its own blank for the sign, so a code of 11 stands two blanks behind
    // the colon.
    return QStringLiteral("There was an error in the calculation\r\n   Code: ") + Str(error.number()) +
           QStringLiteral("\r\n   Description: ") + QString::fromStdString(error.description()) +
           QStringLiteral("\r\n   Source: ") + QString::fromStdString(error.source());
}

} // namespace tarv
