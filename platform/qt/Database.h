#pragma once
// The program's database files: SQLite 3 through Qt SQL.
//
// - One connection per operation: a Connection is opened when the operation starts and closed when it
//   ends. Opening never creates a file and keeps the rollback journal (no side files left beside the
//   database).
// - Another connection's lock (of this program or of another program on the same file) is waited for
//   as the program's LockWait says; a statement that gives up fails busy, and the command behind it
//   says BusyMessage() and changes nothing.
// - Statements run with their parameters bound by name; a text of several statements runs whole or not
//   at all. Values are QVariants; Null is an invalid QVariant, apart from 0 and "".
// - Stored queries: parameterless selects are views; every other stored query is named SQL kept in the
//   table StoredQuery of the database, found by its name in any letter case.
// - Every open connection is entered in one register per file, so that the program can let go of its
//   own connections (the data-bound windows) before a file is replaced.
// - SQL that comes from the file itself (stored queries and views) is not trusted: it runs under rules
//   that allow only what its kind needs. A select or result query reads the program's tables and the
//   file's views and nothing else; an action query changes or makes only the program's tables. ATTACH,
//   DETACH, VACUUM, PRAGMA, transactions and anything else are refused like a failed query ("not
//   authorized"). Extensions can never be loaded on any connection.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSqlQueryModel;
struct sqlite3;
struct sqlite3_stmt;

namespace tarv::db {

// The value of a stepped statement's column: integer, double, text, bytes, or Null as an empty QVariant.
QVariant ColumnValue(sqlite3_stmt *stmt, int column);

// Text that the file holds in a form that a QString does not give back: bytes that are not UTF-8 (another
// program wrote them in another encoding) or UTF-8 that begins with a byte order mark, in a file stored
// as UTF-8; code units that are not UTF-16 (a lone surrogate) in a file stored as UTF-16. Read by
// Connection::SelectAsStored, the text comes as it is stored, and bound as a parameter it is that text
// again, byte for byte.
struct ForeignText {
    QByteArray bytes;     // in a UTF-16 file: its code units, in this machine's byte order
    bool utf16 = false;   // the file stores its texts as UTF-16
    // As a QString shows it: every byte that is not UTF-8, and every lone surrogate, a U+FFFD.
    QString Decoded() const;
    friend bool operator==(const ForeignText &a, const ForeignText &b) { return a.utf16 == b.utf16 && a.bytes == b.bytes; }
};

// Parameter values by name, with or without the leading ":"; an invalid QVariant binds Null.
using Params = std::vector<std::pair<QString, QVariant>>;

// A failure: the engine's result code (or the program's own number), its description and where it arose.
struct Error {
    int code = 0;
    QString description;
    QString source;
};

// What SQL that comes from the database file may do: nothing is checked (the program's own SQL), read
// (select and result queries, views), change (action queries).
enum class StoredSql { Trusted, Read, Change };

// Whether stored SQL may read the table (any letter case), and whether an action query may change it.
bool StoredSqlMayRead(const QString &table);
bool StoredSqlMayChange(const QString &table);

// The connection's own rules for what a statement may do while it is prepared or run (see StoredSql).
struct StoredSqlRules;

// What a field's declared type makes of it.
enum class FieldKind { Number, YesNo, Text, Date, Unknown };
FieldKind KindOfDeclaredType(const QString &declaredType);

struct Columns {
    QStringList names;
    QStringList declaredTypes;   // empty for an expression
    // Position of a column by name in any letter case; -1 when there is none.
    int IndexOf(const QString &name) const;
};

// One row of a result: its values with the columns they belong to.
struct Record {
    std::shared_ptr<const Columns> columns;
    QVariantList values;
    bool Has(const QString &name) const { return columns && columns->IndexOf(name) >= 0; }
    // The value of a column (Null when the record lacks it).
    QVariant Value(const QString &name) const;
    QVariant Value(int index) const { return values.value(index); }
};

// Every row of a select, in its order.
struct Rows {
    std::shared_ptr<const Columns> columns = std::make_shared<Columns>();
    std::vector<QVariantList> rows;
    size_t Count() const { return rows.size(); }
    bool Empty() const { return rows.empty(); }
    Record At(size_t row) const { return {columns, rows.at(row)}; }
};

// A stored query as the database's catalogue holds it.
struct StoredQuery {
    QString name;          // as stored
    QString kind;          // "select", "action" or "result"
    QStringList parameters;   // names, in order
    QString sql;           // named SQL; empty for a view
    bool IsView() const { return sql.isEmpty(); }
};

class Connection;

// One statement prepared once and run again and again with new parameter values, for a loop that
// reads or writes many times with the same SQL. It belongs to its connection: when the connection is
// closed first, the statement is finalized with it and every later use fails.
class Statement {
public:
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // The rows of the statement with these parameter values (a select).
    std::optional<Rows> Select(const Params &params = {}, Error *error = nullptr);
    // Runs the statement with these parameter values; its rows are not kept.
    bool Execute(const Params &params = {}, Error *error = nullptr);

    // Binding by position (1 is the first parameter) with plain values, for a loop that writes many
    // records through the statement: no names are looked up and no values are wrapped. A parameter left
    // unbound is Null. ExecuteBound runs the statement once with the values bound so far and clears them;
    // a value that could not be bound fails it.
    void BindNull(int position);
    void BindNumber(int position, double value);
    void BindWhole(int position, qlonglong value);
    void BindValue(int position, const QVariant &value);   // as the parameters bound by name
    bool ExecuteBound(Error *error = nullptr);
    int ParameterCount() const;

private:
    friend class Connection;
    Statement() = default;
    bool Run(const Params &params, Rows *rows, Error *error);
    // Reports a failed run in *error and leaves the statement reset with nothing bound; returns false.
    bool Fail(int code, const QString &description, Error *error);

    Connection *connection_ = nullptr;
    sqlite3_stmt *stmt_ = nullptr;
    StoredSql kind_ = StoredSql::Trusted;   // the rules it runs under
    std::shared_ptr<const Columns> columns_;
    std::vector<QString> parameterNames_;   // without their prefix; empty for a nameless parameter
    int bindFailure_ = 0;                   // the engine's code of the first failed positional binding
};

class Connection {
public:
    enum class Access { ReadWrite, ReadOnly };

    // Opens the database file at path; null and *error when the path names no file or the file cannot
    // be opened. Opening never creates a file.
    static std::unique_ptr<Connection> Open(const QString &path, Error *error = nullptr,
                                            Access access = Access::ReadWrite);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const QString &Path() const { return path_; }
    // The Qt connection, for the data-bound models.
    QSqlDatabase Database() const;
    sqlite3 *Handle() const { return handle_; }

    // Runs every statement of the text; with more than one, all of them take effect or none does.
    bool Execute(const QString &sql, const Params &params = {}, Error *error = nullptr);
    // Rows of the text's one statement (a select).
    std::optional<Rows> Select(const QString &sql, const Params &params = {}, Error *error = nullptr);
    // The same, with every value as the file stores it: a text that a QString would not give back in the
    // file's own encoding comes as ForeignText, so that it can be bound again as it is stored.
    std::optional<Rows> SelectAsStored(const QString &sql, const Params &params = {}, Error *error = nullptr);
    // Rows changed by the last statement.
    int Changes() const;
    // Whether the file at the path is no longer the one this connection has open: another program has
    // renamed, deleted or replaced it since (the connection then only reads the file it opened, and the
    // engine refuses to write to it).
    bool FileMoved() const;

    // A transaction and savepoints inside it (names made by the caller from letters and digits). Begin
    // takes the write lock at once, so that a transaction never fails halfway for want of it.
    bool Begin(Error *error = nullptr);
    bool Commit(Error *error = nullptr);
    void Rollback();
    // Undoes the whole transaction, what KeepSoFar kept included; it never waits for a lock.
    void RollbackWhole();
    // Inside a transaction: what it has done so far is kept even when the rest is rolled back. Rollback
    // then undoes only what came after, commits the rest and so ends the transaction; the write lock is
    // held from Begin to the end.
    bool KeepSoFar(Error *error = nullptr);
    // A read transaction: every select until EndRead sees one state of the file, which other
    // connections cannot change meanwhile (they wait to commit). The read lock is taken at once.
    bool BeginRead(Error *error = nullptr);
    void EndRead();
    bool Savepoint(const QString &name, Error *error = nullptr);
    bool Release(const QString &name, Error *error = nullptr);
    void RollbackTo(const QString &name);

    // Stored queries: found by name in any letter case, run with their parameters bound by name.
    std::optional<StoredQuery> FindStored(const QString &name, Error *error = nullptr);
    // An action query: every statement of it takes effect or none does.
    bool ExecuteStored(const StoredQuery &query, const Params &params = {}, Error *error = nullptr);
    // A select or result query (named SQL or a view), in the order the query states.
    std::optional<Rows> SelectStored(const QString &name, const Params &params = {}, Error *error = nullptr);

    // One statement (no more) prepared for repeated use; null and *error when it does not compile.
    std::unique_ptr<Statement> Prepare(const QString &sql, Error *error = nullptr);
    // Replaces the whole content of this database by that of source, page by page in one transaction of
    // this file under the engine's own lock: other connections to the file, of this program or of
    // another, wait for it as for any writer and then see the new content. Waits for their transactions
    // as any statement does; false and *error (busy when the wait gave up) leave the file as it was.
    bool ReplaceContent(Connection &source, Error *error = nullptr);

    // A stored select or result query prepared for repeated use (a view as a select of all its rows);
    // null and *error when the database has no such query or it is an action query.
    std::unique_ptr<Statement> PrepareStored(const QString &name, Error *error = nullptr);

    // An authorizer of the caller's own in place of the connection's rules for the statements prepared
    // until the next call; null gives the connection's rules back. (The typed SQL of "DB Query".)
    using Authorizer = int (*)(void *context, int action, const char *, const char *, const char *, const char *);
    void SetAuthorizer(Authorizer authorizer, void *context);

    // A connection that lives with a window (a data-bound grid or table editor). Before its file is
    // replaced the program calls release, which must close the window's models and destroy this
    // connection; a window whose edits are not saved yet answers true to hasUnsavedEdits.
    void SetHolder(std::function<bool()> hasUnsavedEdits, std::function<void()> release);
    bool IsHolder() const { return bool(release_); }

private:
    Connection() = default;
    bool Fail(Error *error, int code, const QString &description) const;
    bool Run(const QString &sql, const Params &params, Rows *rows, Error *error, StoredSql kind = StoredSql::Trusted,
             bool asStored = false);
    std::unique_ptr<Statement> Prepare(const QString &sql, Error *error, StoredSql kind);
    // Puts the rules of kind in force (Trusted: none); the views of the file are learnt on first use.
    void Confine(StoredSql kind);
    // Whether a statement prepared under the rules of kind does no more than kind allows; *error when not.
    bool Admitted(sqlite3_stmt *stmt, StoredSql kind, Error *error) const;
    // The code and description of the engine's last failure; a refusal of the rules of kind says so.
    int FailureCode(StoredSql kind) const;
    QString FailureText(StoredSql kind) const;

    QString path_;
    QString key_;
    QString name_;
    sqlite3 *handle_ = nullptr;
    std::function<bool()> hasUnsavedEdits_;
    std::function<void()> release_;
    std::vector<Statement *> statements_;
    std::unique_ptr<StoredSqlRules> rules_;
    bool kept_ = false;          // a KeepSoFar point stands in the transaction
    qint64 waitStarted_ = -1;    // when the statement at hand began to wait for a lock (ms), -1 when it does not

    // The engine's wait for another connection's lock.
    static int OnBusy(void *connection, int count);
    // The statement that waited goes on: the program's wait hears of it.
    void WaitOver();

    friend class Statement;
    friend bool ReleaseConnections(const QString &, QString *);
};

// The key under which the register files a path: the file's canonical path when it exists.
QString FileKey(const QString &path);
// Connections of the program open on the file.
int OpenConnectionCount(const QString &path);
// Lets go of every connection that a window holds on the file. Refuses (false, *refusal says why) and
// releases nothing when a window has unsaved edits or an operation has the file open.
bool ReleaseConnections(const QString &path, QString *refusal = nullptr);

// Whether a failure of the engine is another connection's lock that the wait did not outlast (busy or
// locked); the program's own numbers of the same value are not.
bool IsBusy(const Error &error);
// What every command that gives up on a busy database says; it has changed nothing.
QString BusyMessage();

// The wait for a lock that another connection holds, for the whole program. Without one of the
// program's own a statement waits DefaultLockWaitMs and then gives up.
class LockWait {
public:
    virtual ~LockWait() = default;
    // Called about every 20 ms while a statement waits, with the time it has waited (ms); false gives up.
    virtual bool Wait(int waitedMs) = 0;
    // The statement that waited has its lock, or has given up.
    virtual void Ended() = 0;
};
inline constexpr int DefaultLockWaitMs = 5000;
// Installs the program's wait (null: the default); returns the one it replaces.
LockWait *SetLockWait(LockWait *wait);

// Reads every row into a data-bound model, so that it holds no lock on its file while it is shown.
void FetchAll(QSqlQueryModel &model);

// Copies the database into a new file (VACUUM INTO): a compacted copy; the target must not exist.
bool VacuumInto(Connection &connection, const QString &target, Error *error = nullptr);
// Compacts the database file itself (VACUUM) under the engine's locking: it waits for the other
// connections, of this program and of others, to end their transactions, holds every one of them off
// while it works, and is undone whole when it fails. Connections that stay open see the compacted file.
bool Vacuum(Connection &connection, Error *error = nullptr);

// Integrity of the whole file ("ok" when whole).
QString IntegrityCheck(Connection &connection);

// Writes the file's data to the disk, and the folder's entry for it.
bool SyncFile(const QString &path);
bool SyncFolder(const QString &folder);

} // namespace tarv::db
