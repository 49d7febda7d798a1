/*
 * Runs the export command from the choice of the file to the closing message, and holds the
 * database in one state while the records are read. ExportCommand settles the target through the
 * file dialog and its questions, opens the database and passes both to the workbook or the text
 * writer. Failures travel as ExchangeError and end in one message; a cancelled dialog or a refused
 * question ends the command without a summary. ExportReading is the transaction guard for the
 * writers: its constructor picks a read or a write transaction and its destructor ends it.
 */
#include "ExportCommand.h"

#include "ExchangeSource.h"

#include "UiServices.h"
#include "WorkbookMerge.h"
#include "windows/WindowSupport.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace tarv::exchange {
namespace {

const QString LineBreak = QStringLiteral("\r\n");

// The returned connection is never null. An open that fails without a description is reported as a
// missing file.
std::unique_ptr<db::Connection> OpenExchangeDatabase(const QString &path)
{
    db::Error error;
    auto connection = db::Connection::Open(path, &error);
    if (!connection)
        throw ExchangeError{QStringLiteral("The database '") + path + QStringLiteral("' cannot be opened: ") +
                            (error.description.isEmpty() ? QStringLiteral("no such file") : error.description)};
    return connection;
}

// A bare name (no extension, or dots at its end) is a workbook's name without its ".xlsx".
QString WorkbookName(const QString &chosen)
{
    QString name = chosen;
    // Dots are stripped from the file name alone, and its first character always stays.
    // "C:/data/herd.." becomes "C:/data/herd.xlsx", while "C:/data/herd.v2" has an extension and
    // is kept.
    const qsizetype fileStart = name.lastIndexOf(QLatin1Char('/')) + 1;
    while (name.size() > fileStart + 1 && name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (QFileInfo(name).suffix().isEmpty())
        return name + QStringLiteral(".xlsx");
    return name;
}

// The export's sheets may go into an existing workbook unless it is one that cannot be carried over
// faithfully; a message says why not.
bool MayWriteInto(const QString &file)
{
    const QString leftAsItIs = QStringLiteral(" It was left as it is; choose another file name.");
    // A folder also passes the caller's exists() check, so it is turned away here before it is
    // examined as a workbook.
    if (QFileInfo(file).isDir()) {
        Ui().Message(QStringLiteral("'") + file + QStringLiteral("' is a folder, not a workbook.") + leftAsItIs);
        return false;
    }
    QStringList names;
    for (const TableMember &m : ExportMembers())
        names << QLatin1String(m.name);
    const auto fault = xlsx::WorkbookCarryFault(file, names);
    if (!fault)
        return true;
    Ui().Message(QStringLiteral("The file '") + file + QStringLiteral("' is not a workbook that the export can write into (") +
                 *fault + QStringLiteral(").") + leftAsItIs);
    return false;
}

// A new workbook's name must not call it another kind of file: the export writes a plain workbook, which
// spreadsheet programs may refuse (or read as something else) under such a name.
bool MayCreate(const QString &file)
{
    struct OtherKind {
        const char *suffix;
        const char *kind;
        const char *written;
    };
    static const OtherKind others[] = {
        {"xlsm", "a macro-enabled workbook", "a plain one"},
        {"xltm", "a macro-enabled workbook", "a plain one"},
        {"xlam", "a macro-enabled workbook", "a plain one"},
        {"xls", "an older binary workbook", "an .xlsx workbook"},
        {"xlsb", "a binary workbook", "an .xlsx workbook"},
        {"txt", "a text file", "an .xlsx workbook"},
    };
    // Just the part behind the last dot counts, in either case: "herd.XLS" is refused,
    // "herd.xls.xlsx" is accepted. Extensions that are not in the list pass.
    const QString suffix = QFileInfo(file).suffix();
    for (const OtherKind &other : others)
        if (suffix.compare(QLatin1String(other.suffix), Qt::CaseInsensitive) == 0) {
            Ui().Message(QStringLiteral("The file '") + file + QStringLiteral("' cannot be written: its name (.") + suffix +
                         QStringLiteral(") is that of ") + QLatin1String(other.kind) +
                         QStringLiteral(", and the export writes ") + QLatin1String(other.written) +
                         QStringLiteral(". Choose a name ending in .xlsx."));
            return false;
        }
    return true;
}

std::optional<QString> ChooseWorkbook()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Export Individual Management Database to Excel File");
    request.filter = QStringLiteral("All Files (*);;Excel Files (*.xlsx)");
    request.selectedFilter = 1;
    const QString chosen = Ui().SaveFileName(request);
    if (chosen.isEmpty())
        return std::nullopt;
    // The name is completed before the existence check, so that for a typed "herd" the question is
    // about "herd.xlsx", the file that will really be written.
    const QString file = WorkbookName(chosen);
    if (QFileInfo::exists(file)) {
        // The workbook is examined before the question, so that the user is not asked to overwrite
        // a file that would then be refused.
        if (!MayWriteInto(file))
            return std::nullopt;
        const QString question = QStringLiteral("File '") + file +
                                 QStringLiteral("' already exists. Original TARV tables will be overwritten.") +
                                 LineBreak + LineBreak + QStringLiteral("Do you want to proceed?");
        if (Ui().Message(question, MsgButtons::YesNo) != MsgResult::Yes)
            return std::nullopt;
    } else if (!MayCreate(file)) {
        return std::nullopt;
    }
    return file;
}

std::optional<QString> ChooseTextFile()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Export Individual Management Database to Text File");
    request.filter = QStringLiteral("All Files (*);;Text Files (*.TXT *.txt)");
    request.selectedFilter = 1;
    const QString file = Ui().SaveFileName(request);
    if (file.isEmpty())
        return std::nullopt;
    if (QFileInfo::exists(file)) {
        // The old file goes only when the new one has been written whole.
        const QString question = QStringLiteral("File '") + file + QStringLiteral("' already exists. Delete it?");
        if (Ui().Message(question, MsgButtons::YesNo) != MsgResult::Yes)
            return std::nullopt;
    }
    return file;
}

ExchangeError ReadingError(const db::Connection &connection, const db::Error &error)
{
    if (db::IsBusy(error))
        return {db::BusyMessage(), true};
    return {QStringLiteral("The database '") + connection.Path() + QStringLiteral("' cannot be read: ") + error.description};
}

} // namespace

ExportReading::ExportReading(db::Connection &connection, bool withResults) : connection_(connection)
{
    // Autocommit is off inside a transaction. open_ then stays false, so the destructor leaves the
    // caller's transaction alone.
    if (!sqlite3_get_autocommit(connection.Handle()))
        return;
    db::Error error;
    if (!connection.BeginRead(&error))
        throw ReadingError(connection, error);
    open_ = true;
    if (!withResults)
        return;
    const auto made = connection.Select(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                                       "name = 'ResultTemp' COLLATE NOCASE"),
                                        {}, &error);
    if (!made) {
        // The destructor does not run when the constructor throws, so the read transaction is
        // ended here.
        connection.EndRead();
        open_ = false;
        throw ReadingError(connection, error);
    }
    // With ResultTemp in place the results can be read as they are, and the read transaction
    // already open is enough.
    if (!made->Empty())
        return;
    // A read lock is never turned into the write lock while another connection may be waiting for
    // this one's: the reading starts again under the write lock.
    connection.EndRead();
    open_ = false;
    // Between the two transactions another connection may create ResultTemp. That does no harm,
    // because RecordSource looks for the table again before it makes its own.
    if (!connection.Begin(&error))
        throw ReadingError(connection, error);
    open_ = true;
}

ExportReading::~ExportReading()
{
    // This also ends the write transaction from Begin(). RecordSource rolls its work table back to
    // a savepoint itself, so nothing here has to be kept.
    if (open_)
        connection_.EndRead();
}

QString ExportSummary(const QString &file, const ExportCounts &counts)
{
    QString text = QStringLiteral("The following data have been successfully exported to: ") + LineBreak + file +
                   LineBreak + LineBreak;
    QStringList lines;
    // The label ends in a blank and CountText adds one for the sign, so 12 animals read "Animals:
    // 12" with two blanks. Members without records are listed with 0.
    for (const TableMember &m : ExportMembers())
        lines << QLatin1String(m.countLabel) + CountText(counts[m.table]);
    return text + lines.join(LineBreak);
}

void ExportCommand(const ExchangeOptions &options, ExchangeProgress &progress)
{
    progress.Show();
    WaitCursor wait;
    // Declared outside the try block so that the handler can close the database before its message
    // waits for the user.
    std::unique_ptr<db::Connection> connection;
    try {
        std::optional<QString> file;
        ExportCounts counts;
        if (options.workbook) {
            // For a workbook the database is opened before the dialog, so one that cannot be
            // opened is reported before a file is chosen; for a text file the dialog comes first.
            connection = OpenExchangeDatabase(options.databasePath);
            file = ChooseWorkbook();
            if (!file) {
                progress.Unload();
                return;
            }
            counts = WriteExchangeWorkbook(*connection, options, *file, progress);
        } else {
            file = ChooseTextFile();
            if (!file) {
                progress.Unload();
                return;
            }
            connection = OpenExchangeDatabase(options.databasePath);
            counts = WriteExchangeText(*connection, options, *file, progress);
        }
        // The progress window goes before the file is opened and the summary shown, so that it
        // does not stand among them at its last value.
        progress.Unload();
        if (options.showFile)
            OpenWithDefaultProgram(*file);
        // The database is closed before the summary, which may stay open for as long as the user
        // likes.
        connection.reset();
        Ui().Message(ExportSummary(*file, counts), MsgButtons::OK, MsgIcon::Information);
    } catch (const ExchangeError &e) {
        connection.reset();
        progress.Unload();
        Ui().Message(e.description);
    }
    progress.Unload();
}

} // namespace tarv::exchange
