/*
 * Opens SQLite files through Qt's driver, then does its own work on the raw engine handle that the
 * driver holds. SQL passes through Connection::Run or a prepared Statement: parameters are bound
 * by name or position, the statement is stepped, and RowValues turns result rows into Rows. SQL
 * that is kept in the database runs under an authorizer, which Confine switches on around
 * preparing and stepping and back to Trusted afterwards. Open connections are listed per file in
 * one process-wide register, which lets ReleaseConnections ask their holders to let go of a file.
 * Lock waits pass through OnBusy, and WaitOver closes a spell of waiting.
 */
#include "Database.h"

#include "SqlFunctions.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <map>

namespace tarv::db {
namespace {

// Marks an error as the engine's: IsBusy reads a code as an SQLite code when the source matches
// this text.
const QString EngineSource = QStringLiteral("SQLite");
// How long the engine sleeps between two looks at another connection's lock.
constexpr int LockPollMs = 20;

// Returns the pointer by reference so that SetLockWait can replace it in place. While it is null,
// OnBusy falls back to its fixed time limit.
LockWait *&ProgramLockWait()
{
    static LockWait *wait = nullptr;
    return wait;
}

// Counts from the first call, so a single reading means nothing and only the difference of two is
// useful. A change of the system's date or time does not disturb a running wait.
qint64 MonotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

// Keyed by FileKey, so that different spellings of a path meet in one entry. The pointers are not
// owned: Open adds a connection and its destructor takes it out, removing the entry with the last
// one.
std::map<QString, std::vector<Connection *>> &Register()
{
    static std::map<QString, std::vector<Connection *>> connections;
    return connections;
}

// Text after a statement that holds nothing but blanks and comments.
bool NothingMore(const char *tail)
{
    // A semicolon counts as nothing, so "; -- done" gives true while "; SELECT 1" gives false at
    // the S. Run decides by this whether a text holds several statements, and Prepare whether it
    // holds just one.
    const char *p = tail;
    while (*p) {
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ';') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            // Stops on the line feed itself, which the blank branch then skips, or on the end of
            // the text.
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char *close = std::strstr(p + 2, "*/");
            if (!close)
                return true;
            // Goes on behind the closing mark, as a statement may still follow the comment.
            p = close + 2;
        } else {
            return false;
        }
    }
    return true;
}

// The engine reports a name with its prefix, so ":name" becomes "name" here; a numbered "?1" keeps
// its question mark.
QString PlainParameterName(const QString &name)
{
    if (name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1Char('@')) || name.startsWith(QLatin1Char('$')))
        return name.mid(1);
    return name;
}

// Expects the second name without prefix, as PlainParameterName gives it, while the caller's name
// may have one or not. ":Pen", "@pen" and "PEN" all match "pen".
bool SameParameter(const QString &given, const QString &plain)
{
    const bool prefixed =
        given.startsWith(QLatin1Char(':')) || given.startsWith(QLatin1Char('@')) || given.startsWith(QLatin1Char('$'));
    return QStringView(given).mid(prefixed ? 1 : 0).compare(plain, Qt::CaseInsensitive) == 0;
}

// The value given for the parameter (its name without prefix); the one at `hint` is tried first, as
// callers mostly give the values in the statement's order.
const QVariant *FindParam(const Params &params, const QString &plain, size_t hint = 0)
{
    // The hint is a position in the caller's list and may lie beyond its end. The pointer returned
    // leads into that list and lasts no longer than the list does.
    if (hint < params.size() && SameParameter(params[hint].first, plain))
        return &params[hint].second;
    // Without a match at the hint, the first entry of that name wins when a name was given twice.
    for (const auto &p : params)
        if (SameParameter(p.first, plain))
            return &p.second;
    return nullptr;
}

int Bind(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    // Comes before the type is looked at, so a null that still carries a type is bound as NULL and
    // not as an empty text or a zero.
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    // Written as yyyy-MM-dd, whose order as text is the order of the dates. SQLITE_TRANSIENT makes
    // the engine copy the bytes, which is needed here and below because the local array is gone
    // after the return.
    case QMetaType::QDate: {
        const QByteArray text = value.toDate().toString(Qt::ISODate).toUtf8();
        return sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime: {
        // Whole seconds only: the fraction of a second is dropped.
        const QByteArray text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        return sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        // The id of this type is given out at run time and cannot be a case label, hence the test
        // inside the default branch. The bytes go back in the encoding they were read in, without
        // passing through a QString.
        if (value.metaType() == QMetaType::fromType<ForeignText>()) {
            const ForeignText text = value.value<ForeignText>();
            if (text.utf16)
                return sqlite3_bind_text16(stmt, index, text.bytes.constData(), int(text.bytes.size()), SQLITE_TRANSIENT);
            return sqlite3_bind_text(stmt, index, text.bytes.constData(), int(text.bytes.size()), SQLITE_TRANSIENT);
        }
        // A type without a branch of its own is stored as its text form, which is empty when
        // QVariant cannot convert it to a string.
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// The statement's parameter names without their prefix, in order; empty for a nameless one.
std::vector<QString> ParameterNames(sqlite3_stmt *stmt)
{
    // Entry i belongs to the engine's parameter i + 1. The engine's count is the highest parameter
    // number, so a statement that uses only "?3" yields three entries.
    std::vector<QString> names;
    for (int i = 1, count = sqlite3_bind_parameter_count(stmt); i <= count; ++i) {
        const char *name = sqlite3_bind_parameter_name(stmt, i);
        names.push_back(name ? PlainParameterName(QString::fromUtf8(name)) : QString());
    }
    return names;
}

// Binds every parameter by its name; false with the failure's code and description.
bool BindParameters(sqlite3 *handle, sqlite3_stmt *stmt, const std::vector<QString> &names, const Params &params,
                    int &code, QString &description)
{
    // Goes by the statement's names, not by the caller's list: values that the statement does not
    // mention are ignored. Run depends on this, as it passes one list to several statements in
    // turn.
    for (size_t i = 0; i < names.size(); ++i) {
        // A missing value is an error here, whereas the engine by itself would run the statement
        // with NULL in that place. A nameless parameter cannot be looked up and fails the same
        // way.
        const QVariant *value = names[i].isEmpty() ? nullptr : FindParam(params, names[i], i);
        if (!value) {
            code = SQLITE_RANGE;
            description = QStringLiteral("No value given for the parameter ") +
                          (names[i].isEmpty() ? QStringLiteral("?") : names[i]) + QLatin1Char('.');
            return false;
        }
        if (Bind(stmt, int(i) + 1, *value) != SQLITE_OK) {
            code = sqlite3_errcode(handle);
            description = QString::fromUtf8(sqlite3_errmsg(handle));
            return false;
        }
    }
    return true;
}

// The names and declared types of the statement's result columns.
std::shared_ptr<Columns> ColumnsOf(sqlite3_stmt *stmt)
{
    // Shared by pointer, so that a prepared statement can hand the same description to each result
    // without building it again.
    auto columns = std::make_shared<Columns>();
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        columns->names << QString::fromUtf8(sqlite3_column_name(stmt, i));
        // Null for a column that is an expression, such as COUNT(*). The empty text stored for it
        // makes KindOfDeclaredType answer Unknown.
        const char *type = sqlite3_column_decltype(stmt, i);
        columns->declaredTypes << (type ? QString::fromUtf8(type) : QString());
    }
    return columns;
}



// The tables of the program's databases that stored SQL may read, and of them those that an action
// query may change (the work tables TEMP and ResultTemp it may also make).
const char *const ReadableTables[] = {"Pen",       "Owner",       "Diet",         "Feed",
                                      "Animal",    "Period",      "Projection",   "Marbling",
                                      "TEMP",      "ResultTemp",  "StoredQuery",  "DatabaseInfo",
                                      "FieldDescription"};
// Covers the names from "Pen" to "ResultTemp"; the three behind them can be read but not changed.
// A further changeable table must be placed before "StoredQuery" and this count raised with it.
constexpr int ChangeableTableCount = 10;   // the first ones of the list
const char *const WorkTables[] = {"TEMP", "ResultTemp"};

// Looks at the first `count` entries only, which is how one list serves both for reading and for
// changing. Upper and lower case of ASCII letters are equal, as in the engine's own table names.
bool InList(const char *name, const char *const *list, int count)
{
    if (!name)
        return false;
    for (int i = 0; i < count; ++i)
        if (sqlite3_stricmp(name, list[i]) == 0)
            return true;
    return false;
}

// A null name counts as the main database; "temp" and the names of attached databases do not.
bool IsMainDatabase(const char *database) { return !database || std::strcmp(database, "main") == 0; }

QString RefusalText(StoredSql kind)
{
    return kind == StoredSql::Change
               ? QStringLiteral("not authorized: a stored action query may change only the tables of the program")
               : QStringLiteral("not authorized: a stored query may only read the tables and views of the program");
}

// Makes any name usable as an identifier by doubling the quotes in it: a"b becomes "a""b".
QString QuotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// The state that Confine, the authorizer callback, Admitted and the failure texts share. The
// engine holds a bare pointer to it as the callback's context, so it must stay at its address for
// as long as the authorizer is set.
struct StoredSqlRules {
    StoredSql kind = StoredSql::Trusted;
    // Without a value the views were not asked for yet; an empty list means that the file has
    // none.
    std::optional<std::vector<QByteArray>> views;   // the file's views, learnt on first use
    bool changes = false;        // the statement being prepared changes or makes a table it may
    bool makesTable = false;     // ... and makes one of the work tables
    bool denied = false;         // something of the statement was refused

    bool IsView(const char *name) const
    {
        if (!name || !views)
            return false;
        for (const QByteArray &view : *views)
            if (sqlite3_stricmp(name, view.constData()) == 0)
                return true;
        return false;
    }
};

namespace {

// The connection's authorizer: the program's own SQL goes through untouched (extension loading apart);
// stored SQL only as its kind allows.
int Decide(StoredSqlRules &rules, int action, const char *arg1, const char *arg2, const char *database)
{
    // For a function the engine passes its name as the second argument. This test stands before
    // the one for Trusted, so load_extension is refused to the program's own SQL as well; other
    // functions are open to stored SQL too.
    if (action == SQLITE_FUNCTION)
        return arg2 && sqlite3_stricmp(arg2, "load_extension") == 0 ? SQLITE_DENY : SQLITE_OK;
    if (rules.kind == StoredSql::Trusted)
        return SQLITE_OK;
    const bool change = rules.kind == StoredSql::Change;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        // Stored SQL reads the main file only, not temporary or attached databases.
        if (!IsMainDatabase(database))
            return SQLITE_DENY;
        if (InList(arg1, ReadableTables, int(std::size(ReadableTables))) || rules.IsView(arg1))
            return SQLITE_OK;
        // Making a work table reads the schema table's row numbers.
        return change && rules.makesTable && sqlite3_stricmp(arg1, "sqlite_master") == 0 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // Refuses the three changing actions outright to a stored select, whatever the table.
        if (!change || !IsMainDatabase(database))
            return SQLITE_DENY;
        if (InList(arg1, ReadableTables, ChangeableTableCount)) {
            // Admitted looks for this mark: an action query that never sets it is turned down
            // after it was prepared.
            rules.changes = true;
            return SQLITE_OK;
        }
        // The schema table's row of a work table being made (the engine asks before the table's name).
        if (sqlite3_stricmp(arg1, "sqlite_master") == 0 && (action == SQLITE_INSERT || rules.makesTable))
            return SQLITE_OK;
        return SQLITE_DENY;
    case SQLITE_CREATE_TABLE:
        if (!change || !IsMainDatabase(database) || !InList(arg1, WorkTables, int(std::size(WorkTables))))
            return SQLITE_DENY;
        // From here on, further questions about the same statement may read, update and delete in
        // the schema table, which the engine does while it makes a table.
        rules.changes = rules.makesTable = true;
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

int Authorize(void *context, int action, const char *arg1, const char *arg2, const char *database, const char *)
{
    auto &rules = *static_cast<StoredSqlRules *>(context);
    const int decision = Decide(rules, action, arg1, arg2, database);
    // Remembered because the engine's own message does not say which rule was broken; FailureCode
    // and FailureText use the mark to answer with the refusal text.
    if (decision != SQLITE_OK)
        rules.denied = true;
    return decision;
}

} // namespace

// Answers from the same list that the authorizer uses, so a check made beforehand and the engine's
// decision agree on the tables. Views are not considered here.
bool StoredSqlMayRead(const QString &table)
{
    const QByteArray name = table.toUtf8();
    return InList(name.constData(), ReadableTables, int(std::size(ReadableTables)));
}

bool StoredSqlMayChange(const QString &table)
{
    const QByteArray name = table.toUtf8();
    return InList(name.constData(), ReadableTables, ChangeableTableCount);
}

namespace {

// AsQString decodes without checking. The other two name the file's encoding and keep what a
// QString could not give back.
enum class TextsOf { AsQString, StoredUtf8, StoredUtf16 };

// A text of a file stored as UTF-8, as stored: most texts are ASCII; of the others, one that a QString
// does not give back (bytes that are not UTF-8, or a byte order mark first, which the conversion drops)
// is kept as its bytes.
QVariant StoredUtf8Text(const char *text, qsizetype size)
{
    // The proof is a round trip. A lone byte E9 decodes to the replacement character, which
    // encodes as EF BF BD; that differs from the stored byte, so the text is kept as its bytes.
    QString decoded = QString::fromUtf8(text, size);
    if (std::all_of(text, text + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; }) ||
        decoded.toUtf8() == QByteArrayView(text, size))
        return decoded;
    return QVariant::fromValue(ForeignText{QByteArray(text, size), false});
}

// A text of a file stored as UTF-16, read as its code units (in this machine's byte order, which the
// engine swaps to without decoding): a QString holds any valid UTF-16 and gives it back, but a lone
// surrogate would not survive the UTF-8 it is bound as.
QVariant StoredUtf16Text(const void *text, qsizetype bytes)
{
    // The engine counts in bytes and a view in code units of two bytes, hence the halving.
    const QStringView units(static_cast<const char16_t *>(text), bytes / 2);
    if (units.isValidUtf16())
        return units.toString();
    return QVariant::fromValue(ForeignText{QByteArray(static_cast<const char *>(text), bytes), true});
}

// The value of the column; a text read as stored that a QString would not give back is a ForeignText.
QVariant ValueOfColumn(sqlite3_stmt *stmt, int i, TextsOf texts)
{
    // The type is asked before any value is read, because a conversion made by a reading leaves
    // the engine's answer about the type undefined.
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        // The first reading of a text decides its form: the engine converts the value it holds in place.
        if (texts == TextsOf::StoredUtf16) {
            // The text is read before its size, since this call may convert the value and so
            // change its length. The byte count must come from the matching 16-bit function.
            const void *text = sqlite3_column_text16(stmt, i);
            return StoredUtf16Text(text, sqlite3_column_bytes16(stmt, i));
        }
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        // Taking the size from the engine keeps a text whole that holds a zero character.
        const qsizetype size = sqlite3_column_bytes(stmt, i);
        if (texts == TextsOf::StoredUtf8)
            return StoredUtf8Text(text, size);
        return QVariant(QString::fromUtf8(text, size));
    }
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i)));
    // NULL becomes an invalid QVariant, which Bind turns back into NULL.
    default:
        return QVariant();
    }
}

// The values of the statement's current row (see ValueOfColumn).
QVariantList RowValues(sqlite3_stmt *stmt, TextsOf texts = TextsOf::AsQString)
{
    const int n = sqlite3_column_count(stmt);
    QVariantList values;
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values << ValueOfColumn(stmt, i, texts);
    return values;
}

} // namespace

QString ForeignText::Decoded() const
{
    if (!utf16)
        return QString::fromUtf8(bytes);
    // The size is in bytes, so it is halved to get the number of UTF-16 units.
    QString shown(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
    // A valid pair is stepped over as a whole, and a half without its partner becomes U+FFFD. D83D
    // DE00 stays as it is, while D83D 0041 turns into FFFD 0041.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i].isHighSurrogate() && i + 1 < shown.size() && shown[i + 1].isLowSurrogate())
            ++i;
        else if (shown[i].isSurrogate())
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

QVariant ColumnValue(sqlite3_stmt *stmt, int i) { return ValueOfColumn(stmt, i, TextsOf::AsQString); }

FieldKind KindOfDeclaredType(const QString &declaredType)
{
    // The order of the tests decides where a type holds several of the words. "VARCHAR(20)" gives
    // Text, "datetime" gives Date, "INTEGER" gives Number, as does any other word not listed.
    const QString t = declaredType.trimmed().toUpper();
    if (t.isEmpty())
        return FieldKind::Unknown;
    if (t.contains(QLatin1String("BOOL")) || t == QLatin1String("YESNO"))
        return FieldKind::YesNo;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return FieldKind::Date;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("MEMO")) || t.contains(QLatin1String("BLOB")))
        return FieldKind::Text;
    return FieldKind::Number;
}

int Columns::IndexOf(const QString &name) const
{
    // When a join gives two columns the same name, the first one is found.
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Record::Value(const QString &name) const
{
    // A column that does not exist and one that holds NULL look alike to the caller: both give an
    // invalid value. A record without column names finds nothing by name.
    const int i = columns ? columns->IndexOf(name) : -1;
    return i < 0 ? QVariant() : values.value(i);
}

// The canonical path resolves symbolic links and "..", so that two ways to one file give one key.
// It is empty for a file that does not exist, and the absolute path then takes its place.
QString FileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

std::unique_ptr<Connection> Connection::Open(const QString &path, Error *error, Access access)
{
    const QFileInfo info(path);
    // Checked beforehand so that a missing file or a folder gets a message with its path.
    if (path.isEmpty() || !info.isFile()) {
        if (error)
            *error = {SQLITE_CANTOPEN, QStringLiteral("The file '") + path + QStringLiteral("' was not found."), EngineSource};
        return nullptr;
    }
    // Qt finds connections by name within the whole process, so the number goes up with each
    // attempt and a name is not used twice.
    static int serial = 0;
    std::unique_ptr<Connection> c(new Connection);
    c->path_ = path;
    c->key_ = FileKey(path);
    c->name_ = QStringLiteral("tarv-db-%1").arg(++serial);
    {
        // This copy lives in a block of its own. Should the handle be missing, the destructor of
        // `c` removes the named connection, and Qt wants no copy of it alive by then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c->name_);
        // A URI with its mode: "rw" and "ro" open an existing file only.
        const QString uri = QStringLiteral("file:") +
                            QString::fromLatin1(QUrl::toPercentEncoding(info.absoluteFilePath(), "/")) +
                            (access == Access::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
        db.setDatabaseName(uri);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        if (!db.open()) {
            if (error)
                *error = {db.lastError().nativeErrorCode().toInt(), db.lastError().databaseText(), EngineSource};
            // The local copy is emptied first, as Qt requires before a named connection is
            // removed. Clearing the name then keeps the destructor from removing it a second time.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(c->name_);
            c->name_.clear();
            return nullptr;
        }
        const QVariant handle = db.driver()->handle();
        // The type name is tested before the cast, because the variant holds a plain pointer. The
        // handle stays the driver's property and is closed by closing the QSqlDatabase.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            c->handle_ = *static_cast<sqlite3 *const *>(handle.constData());
    }
    if (!c->handle_) {
        if (error)
            *error = {SQLITE_ERROR, QStringLiteral("The database driver gave no connection."), EngineSource};
        return nullptr;
    }
    // Takes the place of the driver's own busy timeout, so waits on this handle go through OnBusy.
    sqlite3_busy_handler(c->handle_, &Connection::OnBusy, c.get());
    // Turns off the engine's C interface for loading extensions; the SQL function of that purpose
    // is refused in Decide.
    sqlite3_db_config(c->handle_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    c->rules_ = std::make_unique<StoredSqlRules>();
    sqlite3_set_authorizer(c->handle_, Authorize, c->rules_.get());
    RegisterSqlFunctions(c->handle_);
    // Entered before the journal mode is set, so that a failure there leaves through the
    // destructor, which takes the entry out again.
    Register()[c->key_].push_back(c.get());
    if (access == Access::ReadWrite) {
        // A file that another program left in write-ahead mode goes back to the rollback journal. A file
        // that is not a database fails here already. The mode is set without a wait: a file that another
        // connection holds stays as it is, and the command's own first statement waits for it, so that
        // opening never adds a wait of its own to the command's.
        sqlite3_busy_handler(c->handle_, nullptr, nullptr);
        // With the busy handler taken away, a locked file answers with SQLITE_BUSY at once. The
        // handler must be back before the result is looked at, as later statements depend on it.
        Error e;
        const bool set = c->Execute(QStringLiteral("PRAGMA journal_mode=DELETE"), {}, &e);
        sqlite3_busy_handler(c->handle_, &Connection::OnBusy, c.get());
        // The low byte is the primary code, so the extended forms of "busy" are tolerated as well.
        // Any other failure closes the connection again.
        if (!set && (e.code & 0xff) != SQLITE_BUSY) {
            if (error)
                *error = e;
            return nullptr;
        }
    }
    return c;
}

Connection::~Connection()
{
    WaitOver();
    // Statements still held by their users are finalized before the connection closes.
    for (Statement *statement : statements_) {
        // Clearing both pointers afterwards makes a Statement that outlives its connection
        // harmless: its runs report a closed database, and its destructor finds nothing to
        // finalize and no list to leave.
        sqlite3_finalize(statement->stmt_);
        statement->stmt_ = nullptr;
        statement->connection_ = nullptr;
    }
    statements_.clear();
    if (!key_.isEmpty()) {
        // The brackets make an empty entry if there was none, as after an open that failed early;
        // it is erased again just below.
        auto &list = Register()[key_];
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (list.empty())
            Register().erase(key_);
    }
    if (!name_.isEmpty()) {
        {
            // The false keeps Qt from opening the connection anew. The inner block ends this copy
            // before the name is removed.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
}

QSqlDatabase Connection::Database() const { return QSqlDatabase::database(name_, false); }

// Returns false in every case, so a caller can report and leave in one statement.
bool Connection::Fail(Error *error, int code, const QString &description) const
{
    if (error)
        *error = {code, description, EngineSource};
    return false;
}

bool Connection::Run(const QString &sql, const Params &params, Rows *rows, Error *error, StoredSql kind, bool asStored)
{
    // Texts read as stored come in the file's own encoding, asked of the engine first.
    TextsOf texts = TextsOf::AsQString;
    if (asStored) {
        Rows encoding;
        // This inner call does not ask for texts as stored, so it does not ask for the encoding
        // again. The engine answers "UTF-8", "UTF-16le" or "UTF-16be".
        if (!Run(QStringLiteral("PRAGMA encoding"), {}, &encoding, error))
            return false;
        texts = !encoding.Empty() && encoding.At(0).Value(0).toString().startsWith(QLatin1String("UTF-16"))
                    ? TextsOf::StoredUtf16
                    : TextsOf::StoredUtf8;
    }
    // Must live through the whole loop: `tail` and `next` point into these bytes.
    const QByteArray text = sql.toUtf8();
    const char *tail = text.constData();
    bool several = false;
    bool outermost = false;   // the statements' savepoint is the transaction: releasing it commits
    bool first = true;
    bool ok = true;
    // A failure of the engine; a refusal of the rules of stored SQL says so.
    auto engineFailure = [&] { return Fail(error, FailureCode(kind), FailureText(kind)); };
    while (ok && !NothingMore(tail)) {
        sqlite3_stmt *stmt = nullptr;
        const char *next = nullptr;
        // Each statement starts with fresh marks, so what an earlier one was allowed or refused
        // does not count for the next.
        Confine(kind);
        int rc = sqlite3_prepare_v2(handle_, tail, -1, &stmt, &next);
        // Back to Trusted at once, because the savepoint statements below would be refused under
        // the rules for stored SQL. The marks stay as they are, and Admitted and the failure texts
        // still read them.
        Confine(StoredSql::Trusted);
        if (rc != SQLITE_OK) {
            ok = engineFailure();
            break;
        }
        // A piece of blanks or a comment prepares without error but gives no statement.
        if (!stmt) {
            tail = next;
            continue;
        }
        if (!Admitted(stmt, kind, error)) {
            sqlite3_finalize(stmt);
            ok = false;
            break;
        }
        if (first) {
            // One statement takes effect whole or not at all by itself; only several need a
            // savepoint around them.
            several = !NothingMore(next);
            // Asked before the savepoint is set, since a savepoint outside a transaction opens one
            // and ends autocommit.
            outermost = several && sqlite3_get_autocommit(handle_);
            if (several && sqlite3_exec(handle_, "SAVEPOINT tarv_statements", nullptr, nullptr, nullptr) != SQLITE_OK) {
                sqlite3_finalize(stmt);
                return Fail(error, sqlite3_errcode(handle_), QString::fromUtf8(sqlite3_errmsg(handle_)));
            }
        }
        int code = 0;
        QString description;
        if (ok && !BindParameters(handle_, stmt, ParameterNames(stmt), params, code, description))
            ok = Fail(error, code, description);
        // Rows come from the first statement only; those of later ones are stepped through and
        // dropped.
        const bool wanted = rows && first;
        if (ok && wanted) {
            rows->columns = ColumnsOf(stmt);
            rows->rows.clear();
        }
        // Stepping can prepare the statement again after a change of the schema, and the engine
        // then asks the authorizer once more.
        Confine(kind);
        while (ok) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                if (wanted)
                    rows->rows.push_back(RowValues(stmt, texts));
            } else if (rc == SQLITE_DONE) {
                break;
            } else {
                ok = engineFailure();
            }
        }
        Confine(StoredSql::Trusted);
        sqlite3_finalize(stmt);
        tail = next;
        first = false;
    }
    // ROLLBACK TO undoes the changes but leaves the savepoint standing, so the release is needed
    // after a failure too.
    if (several) {
        if (!ok)
            sqlite3_exec(handle_, "ROLLBACK TO tarv_statements", nullptr, nullptr, nullptr);
        // Outside a transaction the release commits, which waits for the other connections' readings
        // and may give up: then none of the statements takes effect, and the failure says so.
        if (sqlite3_exec(handle_, "RELEASE tarv_statements", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // An earlier failure is the cause and keeps its place in `error`.
            if (ok)
                ok = Fail(error, sqlite3_extended_errcode(handle_), QString::fromUtf8(sqlite3_errmsg(handle_)));
            // Done only when the savepoint itself had opened the transaction. A transaction begun
            // by the caller is left open for the caller to end.
            if (outermost)
                sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    WaitOver();
    return ok;
}

bool Connection::Execute(const QString &sql, const Params &params, Error *error)
{
    return Run(sql, params, nullptr, error);
}

// No value means failure; a select that finds nothing gives Rows without rows.
std::optional<Rows> Connection::Select(const QString &sql, const Params &params, Error *error)
{
    Rows rows;
    if (!Run(sql, params, &rows, error))
        return std::nullopt;
    return rows;
}

std::optional<Rows> Connection::SelectAsStored(const QString &sql, const Params &params, Error *error)
{
    Rows rows;
    if (!Run(sql, params, &rows, error, StoredSql::Trusted, true))
        return std::nullopt;
    return rows;
}

int Connection::Changes() const { return sqlite3_changes(handle_); }

// True when the file on disk was renamed or deleted since it was opened. When the engine cannot
// tell, the answer is false.
bool Connection::FileMoved() const
{
    int moved = 0;
    return sqlite3_file_control(handle_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

// IMMEDIATE takes the write lock at the start, so a wait for another writer happens here and not
// in the middle of the changes.
bool Connection::Begin(Error *error)
{
    kept_ = false;
    return Execute(QStringLiteral("BEGIN IMMEDIATE"), {}, error);
}

bool Connection::Commit(Error *error)
{
    // A commit that fails leaves `kept_` as it was, so a following Rollback can still save the
    // part that was kept.
    if (!Execute(QStringLiteral("COMMIT"), {}, error))
        return false;
    kept_ = false;
    return true;
}

void Connection::Rollback()
{
    // Autocommit means that no transaction is open and there is nothing to undo. With one open and
    // a kept mark: changes A, KeepSoFar, changes B, Rollback commits A and drops B.
    if (!sqlite3_get_autocommit(handle_)) {
        // What was kept is committed; should that fail, nothing of the transaction stays.
        if (!kept_ || sqlite3_exec(handle_, "ROLLBACK TO tarv_kept", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    kept_ = false;
    WaitOver();
}

// Unlike Rollback, this also throws away what KeepSoFar had marked.
void Connection::RollbackWhole()
{
    if (!sqlite3_get_autocommit(handle_))
        sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
    kept_ = false;
    WaitOver();
}

// Copies from `source` into this file. The engine reports failures of the backup on the receiving
// connection, so errors are read from `handle_`.
bool Connection::ReplaceContent(Connection &source, Error *error)
{
    sqlite3_backup *backup = sqlite3_backup_init(handle_, "main", source.handle_, "main");
    if (!backup)
        return Fail(error, sqlite3_extended_errcode(handle_), QString::fromUtf8(sqlite3_errmsg(handle_)));
    // Every page in one step: one transaction of this file, which the engine's busy wait lets wait for
    // the other connections' locks.
    const int step = sqlite3_backup_step(backup, -1);
    // Must follow a failed step as well, as it frees the backup and ends its hold on both
    // connections.
    const int finish = sqlite3_backup_finish(backup);
    // Either connection may have waited for a lock during the copy, so both spells are ended.
    source.WaitOver();
    WaitOver();
    if (step == SQLITE_DONE && finish == SQLITE_OK)
        return true;
    // The step's code is the more direct cause and goes first; the code of the finish counts when
    // the step was done.
    const int code = step != SQLITE_DONE ? step : finish;
    return Fail(error, code, QString::fromUtf8(sqlite3_errstr(code)));
}

// Moves the mark up to which Rollback preserves the work. Nothing is committed yet: the
// surrounding transaction stays open.
bool Connection::KeepSoFar(Error *error)
{
    if (sqlite3_get_autocommit(handle_))
        return Fail(error, SQLITE_MISUSE, QStringLiteral("No transaction is open."));
    // The old mark is released first, so that one savepoint of this name exists at a time. Its
    // changes pass to the transaction and stay part of it.
    if (kept_ && !Execute(QStringLiteral("RELEASE tarv_kept"), {}, error))
        return false;
    // Should the new savepoint fail, no mark is left and a later Rollback drops the whole
    // transaction.
    kept_ = Execute(QStringLiteral("SAVEPOINT tarv_kept"), {}, error);
    return kept_;
}

bool Connection::BeginRead(Error *error)
{
    // The first read takes the read lock; until then a deferred transaction holds none.
    if (!Execute(QStringLiteral("BEGIN DEFERRED"), {}, error))
        return false;
    // The result is not used; reading is the purpose. Afterwards the reads of this transaction see
    // one state of the file until EndRead.
    if (!Select(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), {}, error)) {
        Rollback();
        return false;
    }
    return true;
}

void Connection::EndRead() { Rollback(); }

// Called by the engine each time it meets a lock. Returning 1 makes it try again, 0 makes it give
// up with SQLITE_BUSY.
int Connection::OnBusy(void *connection, int count)
{
    auto *c = static_cast<Connection *>(connection);
    const qint64 now = MonotonicMs();
    // A count of zero is a new lock met. The second test covers a start that WaitOver has cleared
    // in the meantime.
    if (count == 0 || c->waitStarted_ < 0)
        c->waitStarted_ = now;
    // Capped before the narrowing to int, so that a very long wait does not wrap to a negative
    // number.
    const int waited = int(std::min<qint64>(now - c->waitStarted_, INT_MAX));
    LockWait *wait = ProgramLockWait();
    // With a LockWait set, its answer alone decides how long to go on, and the default limit does
    // not apply.
    const bool goOn = wait ? wait->Wait(waited) : waited < DefaultLockWaitMs;
    if (!goOn)
        return 0;
    sqlite3_sleep(LockPollMs);
    return 1;
}

void Connection::WaitOver()
{
    // LockWait::Ended is thus called only after a lock was really met, and once per spell however
    // often this runs.
    if (waitStarted_ < 0)
        return;
    waitStarted_ = -1;
    if (LockWait *wait = ProgramLockWait())
        wait->Ended();
}
// The name is put into the SQL as it stands, here and in the two methods below, so it must be a
// plain identifier.
bool Connection::Savepoint(const QString &name, Error *error)
{
    return Execute(QStringLiteral("SAVEPOINT ") + name, {}, error);
}
bool Connection::Release(const QString &name, Error *error)
{
    return Execute(QStringLiteral("RELEASE ") + name, {}, error);
}
// Undoes and then releases, because ROLLBACK TO alone leaves the savepoint on the stack. Failures
// are not reported.
void Connection::RollbackTo(const QString &name)
{
    Execute(QStringLiteral("ROLLBACK TO ") + name);
    Execute(QStringLiteral("RELEASE ") + name);
}

std::optional<StoredQuery> Connection::FindStored(const QString &name, Error *error)
{
    // Collected apart from the caller's error: a query that does not exist returns no value and
    // leaves `error` untouched. Callers tell the two cases apart by a code of 0.
    Error e;
    const auto rows = Select(QStringLiteral("SELECT Name, Kind, Parameters, SqlText FROM StoredQuery "
                                            "WHERE Name = :name COLLATE NOCASE"),
                             {{QStringLiteral("name"), name}}, &e);
    if (!rows) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    if (rows->Empty())
        return std::nullopt;
    const Record r = rows->At(0);
    StoredQuery q;
    q.name = r.Value(0).toString();
    q.kind = r.Value(1).toString();
    // Keeps the first word of each entry: "pen Text, day DateTime" is split at the comma and gives
    // "pen" and "day".
    for (const QString &p : r.Value(2).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        q.parameters << p.trimmed().section(QLatin1Char(' '), 0, 0);
    q.sql = r.Value(3).toString();
    return q;
}

bool Connection::ExecuteStored(const StoredQuery &query, const Params &params, Error *error)
{
    if (query.IsView() || query.kind != QLatin1String("action"))
        return Fail(error, SQLITE_MISUSE, QStringLiteral("The stored query ") + query.name + QStringLiteral(" is not an action query."));
    // Whole or nothing, also when it holds one statement only.
    if (!Savepoint(QStringLiteral("tarv_stored"), error))
        return false;
    // Run's own savepoint nests inside this one when the query holds several statements.
    if (!Run(query.sql, params, nullptr, error, StoredSql::Change)) {
        RollbackTo(QStringLiteral("tarv_stored"));
        return false;
    }
    // Outside a transaction this release is the commit.
    return Release(QStringLiteral("tarv_stored"), error);
}

std::optional<Rows> Connection::SelectStored(const QString &name, const Params &params, Error *error)
{
    Error e;
    const auto query = FindStored(name, &e);
    if (!query) {
        // A code other than 0 means the lookup itself failed; with 0 the query simply is not
        // there.
        if (error)
            *error = e.code ? e : Error{SQLITE_ERROR, QStringLiteral("The database has no query ") + name + QLatin1Char('.'), EngineSource};
        return std::nullopt;
    }
    if (query->kind == QLatin1String("action")) {
        Fail(error, SQLITE_MISUSE, QStringLiteral("The stored query ") + query->name + QStringLiteral(" is an action query."));
        return std::nullopt;
    }
    Rows rows;
    // A view is read by its quoted name. Other queries run from their stored text, and both run
    // under the rules for reading.
    const QString sql = query->IsView() ? QStringLiteral("SELECT * FROM ") + QuotedName(query->name) : query->sql;
    if (!Run(sql, params, &rows, error, StoredSql::Read))
        return std::nullopt;
    return rows;
}

std::unique_ptr<Statement> Connection::Prepare(const QString &sql, Error *error)
{
    return Prepare(sql, error, StoredSql::Trusted);
}

std::unique_ptr<Statement> Connection::Prepare(const QString &sql, Error *error, StoredSql kind)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    Confine(kind);
    // The length includes the closing zero, which spares the engine a copy of the text. The flag
    // tells it that the statement will be kept and used many times.
    const int rc = sqlite3_prepare_v3(handle_, text.constData(), int(text.size()) + 1, SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    Confine(StoredSql::Trusted);
    WaitOver();
    if (rc != SQLITE_OK) {
        Fail(error, FailureCode(kind), FailureText(kind));
        return nullptr;
    }
    // A text of blanks or comments gives no statement, and finalizing null does nothing.
    if (!stmt || !NothingMore(tail)) {
        sqlite3_finalize(stmt);
        Fail(error, SQLITE_MISUSE, QStringLiteral("One statement was expected: ") + sql);
        return nullptr;
    }
    // Must come before any other Confine for stored SQL, which would clear the marks that are
    // tested here.
    if (!Admitted(stmt, kind, error)) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    std::unique_ptr<Statement> statement(new Statement);
    statement->connection_ = this;
    statement->stmt_ = stmt;
    statement->kind_ = kind;
    statement->columns_ = ColumnsOf(stmt);
    statement->parameterNames_ = ParameterNames(stmt);
    // The caller owns the statement and the connection only notes it, so that whichever of the two
    // goes first can detach from the other.
    statements_.push_back(statement.get());
    return statement;
}

std::unique_ptr<Statement> Connection::PrepareStored(const QString &name, Error *error)
{
    Error e;
    const auto query = FindStored(name, &e);
    if (!query) {
        if (error)
            *error = e.code ? e : Error{SQLITE_ERROR, QStringLiteral("The database has no query ") + name + QLatin1Char('.'), EngineSource};
        return nullptr;
    }
    if (query->kind == QLatin1String("action")) {
        Fail(error, SQLITE_MISUSE, QStringLiteral("The stored query ") + query->name + QStringLiteral(" is an action query."));
        return nullptr;
    }
    // The rule is stored with the statement, so its later runs are confined to reading as well.
    return Prepare(query->IsView() ? QStringLiteral("SELECT * FROM ") + QuotedName(query->name) : query->sql, error,
                   StoredSql::Read);
}

// Sets the rule for what follows. Switching to Trusted leaves the marks of the last statement in
// place, and Admitted, FailureCode and FailureText rely on that.
void Connection::Confine(StoredSql kind)
{
    rules_->kind = kind;
    if (kind == StoredSql::Trusted)
        return;
    rules_->changes = rules_->makesTable = rules_->denied = false;
    if (rules_->views)
        return;
    // Learnt before the rules are in force: the schema table is the program's own reading.
    rules_->views.emplace();
    // The schema table is not among the readable ones, so this lookup would be refused under the
    // new rule.
    rules_->kind = StoredSql::Trusted;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle_, "SELECT name FROM sqlite_master WHERE type = 'view'", -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rules_->views->push_back(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    // The rule asked for comes into force only now, after the views are known.
    rules_->kind = kind;
}

bool Connection::Admitted(sqlite3_stmt *stmt, StoredSql kind, Error *error) const
{
    // What the engine asks the authorizer about does not cover every statement (VACUUM asks nothing
    // while it is prepared): a stored select must give rows and change nothing, an action query must
    // change a table it may; neither may only explain itself.
    bool admitted = true;
    if (kind == StoredSql::Read)
        admitted = sqlite3_column_count(stmt) > 0 && sqlite3_stmt_readonly(stmt) && !sqlite3_stmt_isexplain(stmt);
    else if (kind == StoredSql::Change)
        admitted = rules_->changes && !sqlite3_stmt_isexplain(stmt);
    return admitted || Fail(error, SQLITE_AUTH, RefusalText(kind));
}

int Connection::FailureCode(StoredSql kind) const
{
    // The mark of a refusal outranks the engine's code, and the program's own SQL always gets the
    // engine's.
    return kind != StoredSql::Trusted && rules_->denied ? SQLITE_AUTH : sqlite3_errcode(handle_);
}

QString Connection::FailureText(StoredSql kind) const
{
    return kind != StoredSql::Trusted && rules_->denied ? RefusalText(kind) : QString::fromUtf8(sqlite3_errmsg(handle_));
}

// The engine has one authorizer per connection, so a given one replaces Decide entirely until a
// call with null brings it back.
void Connection::SetAuthorizer(Authorizer authorizer, void *context)
{
    if (authorizer)
        sqlite3_set_authorizer(handle_, authorizer, context);
    else
        sqlite3_set_authorizer(handle_, Authorize, rules_.get());
}

Statement::~Statement()
{
    // Null when the connection went first; its destructor has then finalized the statement
    // already.
    if (connection_) {
        auto &list = connection_->statements_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    sqlite3_finalize(stmt_);
}

bool Statement::Fail(int code, const QString &description, Error *error)
{
    if (error)
        *error = {code, description, EngineSource};
    // Makes the statement ready for another try. The caller has taken its code and description
    // before, as a reset may change the connection's last error.
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    return false;
}

bool Statement::Run(const Params &params, Rows *rows, Error *error)
{
    auto fail = [&](int code, const QString &description) { return Fail(code, description, error); };
    if (!stmt_ || !connection_)
        return fail(SQLITE_MISUSE, QStringLiteral("The statement's database is closed."));
    sqlite3 *handle = connection_->handle_;
    int code = 0;
    QString description;
    // A failure after some values were bound goes through Fail, which drops those bindings.
    if (!BindParameters(handle, stmt_, parameterNames_, params, code, description))
        return fail(code, description);
    if (rows) {
        rows->columns = columns_;
        rows->rows.clear();
    }
    // A statement that the engine prepares again (after a change of the schema) is checked again.
    connection_->Confine(kind_);
    for (;;) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            connection_->Confine(StoredSql::Trusted);
            connection_->WaitOver();
            // The rule is Trusted again by now, yet the mark of a refusal is still that of this
            // run.
            return fail(connection_->FailureCode(kind_), connection_->FailureText(kind_));
        }
        if (rows)
            rows->rows.push_back(RowValues(stmt_));
    }
    connection_->Confine(StoredSql::Trusted);
    connection_->WaitOver();
    // A statement must be reset before it can be bound again. Clearing the bindings also frees the
    // copies of texts and blobs.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return true;
}

std::optional<Rows> Statement::Select(const Params &params, Error *error)
{
    Rows rows;
    if (!Run(params, &rows, error))
        return std::nullopt;
    return rows;
}

bool Statement::Execute(const Params &params, Error *error) { return Run(params, nullptr, error); }

void Statement::BindNull(int position)
{
    // Positions count from 1. In these binding methods the first failure is kept and later ones
    // are ignored; ExecuteBound reports it, so a caller can bind a whole row without checking each
    // call.
    const int rc = stmt_ ? sqlite3_bind_null(stmt_, position) : SQLITE_MISUSE;
    if (rc != SQLITE_OK && !bindFailure_)
        bindFailure_ = rc;
}

void Statement::BindNumber(int position, double value)
{
    const int rc = stmt_ ? sqlite3_bind_double(stmt_, position, value) : SQLITE_MISUSE;
    if (rc != SQLITE_OK && !bindFailure_)
        bindFailure_ = rc;
}

void Statement::BindWhole(int position, qlonglong value)
{
    const int rc = stmt_ ? sqlite3_bind_int64(stmt_, position, value) : SQLITE_MISUSE;
    if (rc != SQLITE_OK && !bindFailure_)
        bindFailure_ = rc;
}

void Statement::BindValue(int position, const QVariant &value)
{
    // Uses the same conversion as binding by name, so dates and texts are stored alike either way.
    const int rc = stmt_ ? Bind(stmt_, position, value) : SQLITE_MISUSE;
    if (rc != SQLITE_OK && !bindFailure_)
        bindFailure_ = rc;
}

int Statement::ParameterCount() const { return stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0; }

bool Statement::ExecuteBound(Error *error)
{
    auto fail = [&](int code, const QString &description) {
        // Forgets the failure, so that the next row starts without it.
        bindFailure_ = 0;
        return Fail(code, description, error);
    };
    if (!stmt_ || !connection_)
        return fail(SQLITE_MISUSE, QStringLiteral("The statement's database is closed."));
    // A row with a value that did not bind is not run at all.
    if (bindFailure_)
        return fail(bindFailure_, QStringLiteral("A value could not be bound: ") + QString::fromUtf8(sqlite3_errstr(bindFailure_)));
    connection_->Confine(kind_);
    int rc = SQLITE_ROW;
    // Rows that the statement may give are stepped over and dropped.
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt_);
    connection_->Confine(StoredSql::Trusted);
    if (rc != SQLITE_DONE)
        return fail(connection_->FailureCode(kind_), connection_->FailureText(kind_));
    sqlite3_reset(stmt_);
    // Values do not carry over to the next run: a position that is not bound again holds NULL.
    sqlite3_clear_bindings(stmt_);
    return true;
}

// `release` must destroy this connection, as ReleaseConnections counts afterwards. A connection
// without a holder cannot be released from outside and blocks the request.
void Connection::SetHolder(std::function<bool()> hasUnsavedEdits, std::function<void()> release)
{
    hasUnsavedEdits_ = std::move(hasUnsavedEdits);
    release_ = std::move(release);
}

int OpenConnectionCount(const QString &path)
{
    const auto it = Register().find(FileKey(path));
    return it == Register().end() ? 0 : int(it->second.size());
}

bool ReleaseConnections(const QString &path, QString *refusal)
{
    const QString key = FileKey(path);
    auto it = Register().find(key);
    if (it == Register().end())
        return true;
    // A copy, because the releases below change the register's own list while the loop runs.
    const std::vector<Connection *> open = it->second;
    // First pass, which only asks: one refusal leaves all the connections open.
    for (Connection *c : open) {
        if (!c->release_) {
            if (refusal)
                *refusal = QStringLiteral("The database is in use by another operation of the program.");
            return false;
        }
        if (c->hasUnsavedEdits_ && c->hasUnsavedEdits_()) {
            if (refusal)
                *refusal = QStringLiteral("A table of the database has changes that are not saved yet. "
                                          "Save or close the table editor first.");
            return false;
        }
    }
    for (Connection *c : open) {
        // A holder destroys its connection; a second holder of the same window may have gone with it.
        auto now = Register().find(key);
        // The pointer is looked up, not followed, until the register proves that it still exists.
        if (now != Register().end() && std::find(now->second.begin(), now->second.end(), c) != now->second.end()) {
            // Copied out first, since the call destroys the connection that holds the function.
            auto release = c->release_;
            release();
        }
    }
    // Counted anew, because a holder may not have let go or a connection may have been opened
    // meanwhile.
    if (OpenConnectionCount(path) > 0) {
        if (refusal)
            *refusal = QStringLiteral("The database is still in use by the program.");
        return false;
    }
    return true;
}

void FetchAll(QSqlQueryModel &model)
{
    // The model loads a large result in portions, so its row count is complete only after this
    // loop.
    while (model.canFetchMore())
        model.fetchMore();
}

// Writes a compacted copy to a new file. The engine refuses a target that already has content and
// a call inside an open transaction.
bool VacuumInto(Connection &connection, const QString &target, Error *error)
{
    return connection.Execute(QStringLiteral("VACUUM INTO :target"), {{QStringLiteral("target"), target}}, error);
}

bool Vacuum(Connection &connection, Error *error) { return connection.Execute(QStringLiteral("VACUUM"), {}, error); }

static bool IsBusyCode(int code)
{
    // The low byte holds the primary code: SQLITE_BUSY_SNAPSHOT is 517 = 2 * 256 + 5, and 5 is
    // SQLITE_BUSY.
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool IsBusy(const Error &error) { return error.source == EngineSource && IsBusyCode(error.code); }

QString BusyMessage()
{
    return QStringLiteral("The database is in use by another program or window; nothing was saved. Try again in a moment.");
}

// Returns the former one so that the caller can put it back. The object is not owned and must live
// as long as it is set.
LockWait *SetLockWait(LockWait *wait)
{
    LockWait *previous = ProgramLockWait();
    ProgramLockWait() = wait;
    return previous;
}

// The engine answers "ok" for a sound file and otherwise lists its findings, of which the first is
// returned. A check that could not run gives the error's text.
QString IntegrityCheck(Connection &connection)
{
    Error e;
    const auto rows = connection.Select(QStringLiteral("PRAGMA integrity_check"), {}, &e);
    if (!rows)
        return e.description;
    if (rows->Empty())
        return QStringLiteral("no answer");
    return rows->At(0).Value(0).toString();
}

static bool SyncDescriptor(const QString &path, int flags)
{
    // Opened just for the sync; fsync works on the file behind the descriptor, including data
    // written through others.
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool SyncFile(const QString &path) { return SyncDescriptor(path, O_RDONLY); }
// Syncing the folder makes a new or renamed entry in it lasting, which syncing the file alone does
// not ensure. O_DIRECTORY makes the call fail on anything that is not a folder.
bool SyncFolder(const QString &folder) { return SyncDescriptor(folder, O_RDONLY | O_DIRECTORY); }

} // namespace tarv::db
