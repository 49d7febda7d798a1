#include "DatabaseFiles.h"

#include "DatabaseStrings.h"
#include "LeftoverFiles.h"
#include "RuntimeError.h"
#include "UiServices.h"
#include "WaitCursor.h"
#include "common/TARVModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

namespace tarv {
namespace {

const QString Crlf = QStringLiteral("\r\n");
const QString ProgramSource = QStringLiteral("TARV");
const QString DatabaseFilter = QStringLiteral("All Files (*.*);;Access Files (*.MDB *.mdb)");

// The tables that every working database holds.
const char *const ProgramTables[] = {"Pen", "Owner", "Diet", "Feed", "Animal", "Period", "Projection", "Marbling",
                                     "StoredQuery", "DatabaseInfo"};

// The fields of each of those tables, in their order, as the template's schema (kept inside the program)
// makes them.
const std::vector<std::pair<QString, QStringList>> &TemplateFields()
{
    static const std::vector<std::pair<QString, QStringList>> fields = [] {
        std::vector<std::pair<QString, QStringList>> tables;
        QFile schema(QStringLiteral(":/individual_db/schema.sql"));
        const QByteArray sql = schema.open(QIODevice::ReadOnly) ? schema.readAll() : QByteArray();
        // Without the schema (which the build puts in) only the tables' names are checked.
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) == SQLITE_OK)
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        for (const char *table : ProgramTables) {
            sqlite3_stmt *stmt = nullptr;
            QStringList names;
            if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &stmt, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
                while (sqlite3_step(stmt) == SQLITE_ROW)
                    names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            }
            sqlite3_finalize(stmt);
            tables.emplace_back(QString::fromLatin1(table), names);
        }
        sqlite3_close(db);
        return tables;
    }();
    return fields;
}

QString NumberText(int n) { return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n); }

QString DialogFolder() { return DocumentsFolder() + QStringLiteral("/DELV/TARV Files"); }

// A name in the folder, after base, that no file has: base, then base with 1, 2, ... before its suffix.
QString UnusedName(const QString &folder, const QString &base)
{
    const QFileInfo b(base);
    QString name = base;
    for (int n = 1; QFileInfo::exists(QDir(folder).filePath(name)); ++n)
        name = b.completeBaseName() + QString::number(n) + QLatin1Char('.') + b.suffix();
    return QDir(folder).filePath(name);
}

// Removes what a New of target that was killed while it wrote left beside it: its work file (".NAME.new",
// or with a number before ".new") and the engine's side files of that name, each work file when its
// lock can be taken. Nothing else is touched.
void RemoveNewLeftovers(const QString &target)
{
    const QFileInfo t(target);
    const QDir folder = t.absoluteDir();
    const QRegularExpression leftover(QStringLiteral("^(") + QRegularExpression::escape(QLatin1Char('.') + t.fileName()) +
                                      QStringLiteral("[0-9]*\\.new)(-journal|-wal|-shm)?$"));
    std::map<QString, std::vector<std::filesystem::path>> works;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = leftover.match(name);
        if (!match.hasMatch())
            continue;
        auto &sideFiles = works[match.captured(1)];
        if (match.capturedLength(2) > 0)
            sideFiles.push_back(QFile::encodeName(folder.filePath(name)).toStdString());
    }
    for (const auto &[work, sideFiles] : works)
        rt::RemoveLeftover(QFile::encodeName(folder.filePath(work)).toStdString(), sideFiles);
}

// Makes New's work file beside target, locked while New writes it: ".NAME.new", or with a number before
// ".new" when that name is taken; empty when it cannot be made.
rt::LockedFile MakeNewWorkFile(const QFileInfo &target, QString *work)
{
    for (int tries = 0; tries < 100; ++tries) {
        *work = UnusedName(target.absolutePath(), QLatin1Char('.') + target.fileName() + QStringLiteral(".new"));
        rt::LockedFile file = rt::LockedFile::Create(QFile::encodeName(*work).toStdString(), 0644);
        if (file || errno != EEXIST)
            return file;
    }
    return {};
}

// Copies the template into the open work file.
bool CopyTemplate(const QString &source, int fd)
{
    QFile from(source);
    QFile to;
    if (!from.open(QIODevice::ReadOnly) || !to.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return false;
    while (!from.atEnd()) {
        const QByteArray chunk = from.read(1 << 20);
        if (chunk.isEmpty() || to.write(chunk) != chunk.size())
            return false;
    }
    return to.flush();
}

// The work file that earlier versions of the program compacted the database at path into, beside it:
// "CompactedDB." and the database's file name.
QString CompactionWorkName(const QString &path)
{
    const QFileInfo info(path);
    return info.absoluteDir().filePath(QStringLiteral("CompactedDB.") + info.fileName());
}

// Removes what a compaction of the same database by an earlier version of the program (which wrote a
// compacted copy beside the database) left when it was killed: its work file and the engine's side
// files of that name. Nothing else is touched.
bool RemoveCompactionLeftovers(const QString &work, db::Error *error)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString file = work + QLatin1String(suffix);
        const QFileInfo info(file);
        if (!info.exists() && !info.isSymLink())
            continue;
        if (!QFile::remove(file)) {
            if (error)
                *error = {rt::ErrPermissionDenied,
                          QStringLiteral("The work file '") + file +
                              QStringLiteral("' of an earlier compaction could not be removed."),
                          ProgramSource};
            return false;
        }
    }
    return true;
}

// Whether the file begins with the header of an SQLite database.
bool IsSqliteFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArrayLiteral("SQLite format 3\0");
}

bool Fail(db::Error *error, int code, const QString &description, const QString &source = ProgramSource)
{
    if (error)
        *error = {code, description, source};
    return false;
}

bool HasMark(db::Connection &c)
{
    const auto rows = c.Select(QStringLiteral("SELECT 1 FROM DatabaseInfo WHERE Name = 'Template'"));
    return rows && !rows->Empty();
}

bool Rename(const QString &from, const QString &to, db::Error *error)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    if (ec)
        return Fail(error, rt::ErrPermissionDenied,
                    QStringLiteral("The file '") + to + QStringLiteral("' could not be replaced: ") +
                        QString::fromStdString(ec.message()));
    db::SyncFolder(QFileInfo(to).absolutePath());
    return true;
}

void CallHook(const StepHook &hook, const char *step)
{
    if (hook)
        hook(step);
}

} // namespace

QString TemplateFolder()
{
    const QByteArray folder = qgetenv("TARV_PROGRAM_FOLDER");
    if (!folder.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(folder));
    return QCoreApplication::applicationDirPath();
}

QString TemplatePath() { return TemplateFolder() + QStringLiteral("/Default.MDB"); }

bool HasTemplateName(const QString &path) { return path.toUpper().contains(QLatin1String("DEFAULT.MDB")); }

bool IsTemplatePath(const QString &path)
{
    const QFileInfo chosen(path);
    const QFileInfo templ(TemplatePath());
    return chosen.exists() && templ.exists() && chosen.canonicalFilePath() == templ.canonicalFilePath();
}

bool IsTemplateFile(const QString &path, bool *held)
{
    if (held)
        *held = false;
    if (IsTemplatePath(path))
        return true;
    if (!QFileInfo(path).isFile())
        return false;
    db::Error e;
    const auto c = db::Connection::Open(path, &e, db::Connection::Access::ReadOnly);
    if (!c)
        return false;
    const auto rows = c->Select(QStringLiteral("SELECT 1 FROM DatabaseInfo WHERE Name = 'Template'"), {}, &e);
    if (!rows && held)
        *held = db::IsBusy(e);
    return rows && !rows->Empty();
}

namespace {

// What the examination of a file found.
struct Examination {
    DatabaseVerdict verdict = DatabaseVerdict::Refused;
    QString why;             // of a refusal, or db::BusyMessage()
    QString indexDamage;     // (full check) the first fault of an index that does not match its table
};

// Whether a line of the engine's integrity check speaks only of an index that does not hold its table's
// rows as they are, which rebuilding the indexes mends.
bool IsIndexFault(const QString &line)
{
    return (line.startsWith(QLatin1String("row ")) && line.contains(QLatin1String(" missing from index "))) ||
           line.startsWith(QLatin1String("wrong # of entries in index "));
}

// The examination of IsWorkingDatabase; with full, the whole integrity check in place of the quick one,
// and faults that only an index has are told apart (indexDamage) from a refusal.
Examination Examine(const QString &path, bool full)
{
    Examination out;
    auto refuse = [&out](const QString &reason) {
        out.verdict = DatabaseVerdict::Refused;
        out.why = reason;
        return out;
    };
    // Another program or window that holds the file longer than the wait leaves nothing to judge.
    auto busy = [&out] {
        out.verdict = DatabaseVerdict::Busy;
        out.why = db::BusyMessage();
        return out;
    };
    // A read that failed: busy, or the file's own fault.
    db::Error e;
    auto unread = [&] {
        if (db::IsBusy(e))
            return busy();
        const int code = e.code & 0xff;
        return refuse(code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? QStringLiteral("the database is damaged")
                      : e.description.isEmpty()                      ? QStringLiteral("the file cannot be read")
                                                                      : e.description);
    };
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return refuse(QStringLiteral("file not found"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("the file cannot be read"));
    const QByteArray header = file.read(100);
    file.close();
    // An SQLite database begins with its header; an empty file or any other file is no database.
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return refuse(QStringLiteral("not an SQLite file"));
    if (IsTemplatePath(path))
        return refuse(QStringLiteral("the template database"));
    // A change that was cut off (the program killed while it wrote) left its journal beside the file:
    // a connection that may write undoes the change at its first read, as the engine does whenever it
    // finds such a journal. A read-only connection cannot, and the file would not read. (The journal of
    // another program's change that is still under way is no such journal; that program's lock makes
    // the read wait.) The checks read on the same connection, so that the examination waits once.
    const bool journal = QFileInfo::exists(path + QStringLiteral("-journal"));
    const auto c = db::Connection::Open(path, &e, journal ? db::Connection::Access::ReadWrite : db::Connection::Access::ReadOnly);
    auto cutOff = [&] {
        return refuse(QStringLiteral("a change to it was cut off and cannot be undone (") + e.description + QLatin1Char(')'));
    };
    if (!c)
        return db::IsBusy(e) ? busy() : journal ? cutOff() : refuse(e.description);
    // Every check reads one state of the file: a commit of another program waits until they are done.
    if (!c->BeginRead(&e))
        return journal && !db::IsBusy(e) ? cutOff() : unread();
    // A file cut short is smaller than its pages.
    const auto size = c->Select(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()"), {}, &e);
    if (!size || size->Empty()) {
        return unread();
    }
    if (size->At(0).Value(0).toLongLong() > QFileInfo(path).size())
        return refuse(QStringLiteral("the file is cut short"));
    const auto check = c->Select(full ? QStringLiteral("PRAGMA integrity_check") : QStringLiteral("PRAGMA quick_check"), {}, &e);
    if (!check && db::IsBusy(e))
        return busy();
    if (!check || check->Empty())
        return refuse(QStringLiteral("the database is damaged"));
    const QString first = check->At(0).Value(0).toString();
    if (first != QLatin1String("ok")) {
        bool indexesOnly = full;
        for (size_t i = 0; indexesOnly && i < check->Count(); ++i)
            indexesOnly = IsIndexFault(check->At(i).Value(0).toString());
        if (!indexesOnly)
            return refuse(QStringLiteral("the database is damaged"));
        out.indexDamage = first;
    }
    for (const auto &[table, fields] : TemplateFields()) {
        const auto isTable = c->Select(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = :name"),
                                       {{QStringLiteral("name"), table}}, &e);
        if (!isTable && db::IsBusy(e))
            return busy();
        if (!isTable || isTable->Empty())
            return refuse(QStringLiteral("the database has no table ") + table);
        const auto found = c->Select(QStringLiteral("SELECT name FROM pragma_table_info(:name)"), {{QStringLiteral("name"), table}}, &e);
        if (!found && db::IsBusy(e))
            return busy();
        QStringList present;
        for (size_t i = 0; found && i < found->Count(); ++i)
            present << found->At(i).Value(0).toString();
        for (const QString &field : fields)
            if (!present.contains(field, Qt::CaseInsensitive))
                return refuse(QStringLiteral("the table ") + table + QStringLiteral(" has no field ") + field);
    }
    if (HasMark(*c))
        return refuse(QStringLiteral("a copy of the template database"));
    out.verdict = DatabaseVerdict::Working;
    out.why.clear();
    return out;
}

} // namespace

DatabaseVerdict ExamineDatabase(const QString &path, QString *why)
{
    RemoveNewLeftovers(path);
    const Examination found = Examine(path, false);
    if (why)
        *why = found.why;
    return found.verdict;
}

bool IsWorkingDatabase(const QString &path, QString *why)
{
    return ExamineDatabase(path, why) == DatabaseVerdict::Working;
}

QString UncheckedDatabaseMessage()
{
    return QStringLiteral("The database is in use by another program or window and could not be checked. "
                          "Try again in a moment.");
}

QString InvalidDatabaseMessage(const QString &path, const QString &why)
{
    return ResourceString(InvalidFileString) + QLatin1Char('\n') + path + QStringLiteral(": ") + why;
}

bool CreateDatabaseFromTemplate(const QString &target, db::Error *error, const StepHook &hook)
{
    WaitCursor wait;
    const QString source = TemplatePath();
    if (!QFileInfo(source).isFile())
        return Fail(error, rt::ErrFileNotFound, QStringLiteral("The DEFAULT.MDB file was not found in '") + TemplateFolder() +
                                                    QStringLiteral("'."));
    const QFileInfo t(target);
    if (!t.absoluteDir().exists())
        return Fail(error, rt::ErrPathNotFound, QStringLiteral("The folder '") + t.absolutePath() + QStringLiteral("' does not exist."));
    QString refusal;
    if (t.exists() && !db::ReleaseConnections(target, &refusal))
        return Fail(error, rt::ErrPermissionDenied, refusal);

    // What a New that was killed left goes first; this one's work file is locked until it is done, so
    // that another program's New or Open leaves it alone. (The work file's connections below are closed
    // before the lock: they are declared after it.)
    CallHook(hook, "copy");
    RemoveNewLeftovers(target);
    QString work;
    const rt::LockedFile workLock = MakeNewWorkFile(t, &work);
    const db::Error uncopied{rt::ErrPermissionDenied,
                             QStringLiteral("The template could not be copied to '") + t.absolutePath() + QStringLiteral("'."),
                             ProgramSource};
    if (!workLock)
        return Fail(error, uncopied.code, uncopied.description);
    auto abandon = [&work](db::Error *e, const db::Error &why) {
        QFile::remove(work);
        if (e)
            *e = why;
        return false;
    };
    if (!CopyTemplate(source, workLock.Fd()))
        return abandon(error, uncopied);
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    CallHook(hook, "unmark");
    {
        db::Error e;
        auto c = db::Connection::Open(work, &e);
        if (!c || !c->Execute(QStringLiteral("DELETE FROM DatabaseInfo WHERE Name = 'Template'"), {}, &e))
            return abandon(error, e);
        if (db::IntegrityCheck(*c) != QLatin1String("ok"))
            return abandon(error, {SQLITE_CORRUPT, QStringLiteral("The copy of the template is damaged."), ProgramSource});
    }
    CallHook(hook, "sync");
    db::SyncFile(work);
    CallHook(hook, "replace");
    db::Error e;
    // An existing database may be open in another program: its content is replaced in place under the
    // engine's lock, never by a file renamed over it, which that program would go on working on unseen.
    // A file that takes no database content (no SQLite file, damaged, read-only) is replaced.
    if (t.exists() && IsSqliteFile(target)) {
        auto into = db::Connection::Open(target, &e);
        auto from = into ? db::Connection::Open(work, &e, db::Connection::Access::ReadOnly) : nullptr;
        if (from && into->ReplaceContent(*from, &e)) {
            from.reset();
            into.reset();
            QFile::remove(work);
            CallHook(hook, "done");
            return true;
        }
        if (db::IsBusy(e)) {
            from.reset();
            into.reset();
            e.description = db::BusyMessage();
            return abandon(error, e);
        }
    }
    if (!Rename(work, target, &e))
        return abandon(error, e);
    CallHook(hook, "done");
    return true;
}

bool CompactDatabaseFile(const QString &path, bool showMessages, bool quiet, const StepHook &hook)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (showMessages)
            Ui().Message(QStringLiteral("Database not found"), MsgButtons::OK, MsgIcon::Critical);
        return true;
    }
    WaitCursor wait;
    Ui().ProcessEvents();
    enum Step { ExamineStep, CompactStep, CheckStep, Done };
    const char *const stepNames[] = {"examine", "compact", "check"};
    // The first fault of indexes that did not hold their tables' rows; they are rebuilt before compaction.
    QString indexDamage;
    auto run = [&](Step step, db::Error &e) -> bool {
        switch (step) {
        case ExamineStep: {
            // Only the program's own databases are compacted, and only whole ones: the compaction would
            // carry a damaged index over as it is. Anything else is left as it is.
            const Examination found = Examine(path, true);
            if (found.verdict == DatabaseVerdict::Working) {
                indexDamage = found.indexDamage;
                return true;
            }
            e = found.verdict == DatabaseVerdict::Busy ? db::Error{SQLITE_BUSY, found.why, ProgramSource}
                                                       : db::Error{SQLITE_NOTADB, path + QStringLiteral(": ") + found.why, ProgramSource};
            return false;
        }
        case CompactStep: {
            // The file is compacted where it is, under the engine's locking: every other connection to
            // it, in this program or another, keeps working on the same file, waits while the
            // compaction holds it and then sees the compacted file. A work file that a compaction of an
            // earlier version was killed with goes first.
            if (!RemoveCompactionLeftovers(CompactionWorkName(path), &e))
                return false;
            const auto c = db::Connection::Open(path, &e);
            if (!c)
                return false;
            if (!indexDamage.isEmpty() && !c->Execute(QStringLiteral("REINDEX"), {}, &e)) {
                if (db::IsBusy(e))
                    e.description = db::BusyMessage();
                else
                    e = {SQLITE_CORRUPT, path + QStringLiteral(": the database is damaged (") + indexDamage + QLatin1Char(')'), ProgramSource};
                return false;
            }
            if (db::Vacuum(*c, &e))
                return true;
            if (db::IsBusy(e))
                e.description = db::BusyMessage();
            return false;
        }
        case CheckStep: {
            const auto c = db::Connection::Open(path, &e, db::Connection::Access::ReadOnly);
            if (!c)
                return false;
            // The whole check came before; the quick one tells that the compaction wrote a whole file.
            const auto check = c->Select(QStringLiteral("PRAGMA quick_check"), {}, &e);
            if (!check && db::IsBusy(e)) {
                e.description = db::BusyMessage();
                return false;
            }
            if (!check || check->Empty() || check->At(0).Value(0).toString() != QLatin1String("ok")) {
                e = {SQLITE_CORRUPT, QStringLiteral("The compacted database is not whole."), ProgramSource};
                return false;
            }
            return true;
        }
        case Done:
            break;
        }
        return true;
    };
    for (int step = ExamineStep; step < Done;) {
        CallHook(hook, stepNames[step]);
        db::Error e;
        if (run(Step(step), e)) {
            ++step;
            continue;
        }
        if (!showMessages)
            return false;
        const MsgResult answer =
            Ui().Message(QStringLiteral("There was an error in the compactation") + Crlf + QStringLiteral("   Code: ") +
                             NumberText(e.code) + Crlf + QStringLiteral("   Description: ") + e.description + Crlf +
                             QStringLiteral("   Source: ") + e.source,
                         MsgButtons::AbortRetryIgnore, MsgIcon::None);
        if (answer == MsgResult::Retry)
            continue;
        // Abort or Ignore: the database stays as it was, not compacted.
        return answer != MsgResult::Abort;
    }
    CallHook(hook, "done");
    if (!quiet)
        Ui().Message(QStringLiteral("Database compacted successfully") +
                         (indexDamage.isEmpty() ? QString()
                                                : Crlf + QStringLiteral("The file's indexes did not match its records (") +
                                                      indexDamage + QStringLiteral("); they were rebuilt.")),
                     MsgButtons::OK, MsgIcon::Information);
    return true;
}

void CompactDatabaseOnClosing(const QString &path, const std::function<void(const QString &, double)> &status,
                              const std::function<void()> &closeStatus)
{
    const QString text = QStringLiteral("Compacting database ...");
    auto show = [&](double progress) {
        if (status)
            status(text, progress);
    };
    show(0);
    // Compaction never replaces the file: table editors that other windows keep open on it stay.
    show(0.3);
    show(0.6);
    CompactDatabaseFile(path, false, true);
    show(1.0);
    if (closeStatus)
        closeStatus();
}

void RecreateDatabaseFile()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Re-Create Individual Management Database");
    request.folder = DialogFolder();
    request.filter = DatabaseFilter;
    request.selectedFilter = 1;
    const QString path = Ui().SaveFileName(request);
    if (path.isEmpty())
        return;
    bool held = false;
    if (HasTemplateName(path) || IsTemplateFile(path, &held)) {
        Ui().Message(QStringLiteral("Default database cannot be re-created"), MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    if (held) {
        Ui().Message(db::BusyMessage(), MsgButtons::OK, MsgIcon::None);
        return;
    }
    if (QFileInfo::exists(path) &&
        Ui().Message(QStringLiteral("All data will be lost!") + Crlf + QStringLiteral("Do you want to overwrite the file '") +
                         path + QStringLiteral("' ?"),
                     MsgButtons::YesNo, MsgIcon::Critical, ProgramTitle(), 2) != MsgResult::Yes)
        return;
    QString templ = TemplatePath();
    if (!FileExistsOrLocate(templ, false)) {
        Ui().Message(QStringLiteral("The DEFAULT.MDB file was not found in '") + TemplateFolder() +
                         QStringLiteral("'. The database re-creation will be aborted."),
                     MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    db::Error e;
    if (!CreateDatabaseFromTemplate(path, &e)) {
        Ui().Message(e.description, MsgButtons::OK, MsgIcon::None);
        return;
    }
    Ui().Message(QStringLiteral("Database was re-created successfully"), MsgButtons::OK, MsgIcon::Information);
}

void CompactChosenDatabaseFile()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Compact & Repair Database File");
    request.folder = DialogFolder();
    request.filter = QStringLiteral("MS Access File (*.MDB *.mdb)");
    WaitCursor wait;
    QString path = Ui().OpenFileName(request);
    try {
        if (FileExistsOrLocate(path, false))
            CompactDatabaseFile(path, true, false);
    } catch (const rt::RuntimeError &e) {
        Ui().Message(QStringLiteral("There was an error in the Compact & Repair task") + Crlf + QStringLiteral("   Code: ") +
                         NumberText(e.number()) + Crlf + QStringLiteral("   Description: ") +
                         QString::fromStdString(e.description()) + Crlf + QStringLiteral("   Source: ") +
                         QString::fromStdString(e.source()),
                     MsgButtons::OK, MsgIcon::Critical);
    }
}

} // namespace tarv
