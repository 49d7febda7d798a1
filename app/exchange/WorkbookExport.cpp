// The exchange workbook: one sheet per table and one for the result query, in the tab order Result,
// Pen, Owner, Diet, Feed, Period, Animal (the reverse of the writing order), each with the field names
// in row 1 (with the field's description as the cell's comment on the table sheets) and a row per
// record. Null leaves its cell empty; text is always a string cell (never a formula); numbers,
// yes/no values and dates keep their types, dates as serial numbers with a date format; a whole number
// that a double does not hold exactly is written as its digits, in a text cell.
//
// "AutoFormat and freeze panes?": the panes are frozen at the sheet's freeze cell and the sheet takes
// the program's table format, close to the classic one: a thin border above and below the header row
// and every column as wide as its widest value. The output columns' grey is RGB 969696.

#include "ExchangeSource.h"
#include "ExportCommand.h"

#include "Database.h"
#include "RuntimeError.h"
#include "SeqFile.h"
#include "VbDate.h"
#include "WorkbookMerge.h"
#include "WorkbookMergeReadBack.h"
#include "WorkbookReader.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <unistd.h>

namespace tarv::exchange {
namespace {

constexpr double SheetShare = 0.14;
constexpr lxw_color_t OutputGrey = 0x969696;
constexpr double WidestColumn = 80;

enum class CellLook { Plain, Header, Date, DateTime };

class Formats {
public:
    Formats(lxw_workbook *book, bool bordered) : book_(book), bordered_(bordered) {}
    lxw_format *Get(CellLook look, bool grey)
    {
        const int key = int(look) * 2 + (grey ? 1 : 0);
        auto it = formats_.find(key);
        if (it != formats_.end())
            return it->second;
        if (look == CellLook::Plain && !grey)
            return formats_[key] = nullptr;
        lxw_format *f = workbook_add_format(book_);
        if (grey)
            format_set_font_color(f, OutputGrey);
        if (look == CellLook::Header && bordered_) {
            format_set_top(f, LXW_BORDER_THIN);
            format_set_bottom(f, LXW_BORDER_THIN);
        }
        if (look == CellLook::Date)
            format_set_num_format(f, "yyyy-mm-dd");
        if (look == CellLook::DateTime)
            format_set_num_format(f, "yyyy-mm-dd hh:mm:ss");
        return formats_[key] = f;
    }
    // The index of the look's cell format in the package (0: the default).
    int Style(CellLook look, bool grey)
    {
        lxw_format *f = Get(look, grey);
        return f ? int(lxw_format_get_xf_index(f)) : 0;
    }

private:
    lxw_workbook *book_;
    bool bordered_;
    std::map<int, lxw_format *> formats_;
};

// The workbook being written into its temporary file, without the sheets' cells (they are written into
// their own files as the tables are read); freed without a file when it is not closed.
class WorkbookFile {
public:
    explicit WorkbookFile(const std::string &path)
    {
        lxw_workbook_options options = {};
        options.constant_memory = LXW_FALSE;
        book = workbook_new_opt(path.c_str(), &options);
        if (!book)
            throw ExchangeError{QStringLiteral("The workbook cannot be made.")};
    }
    ~WorkbookFile()
    {
        if (book)
            lxw_workbook_free(book);
    }
    WorkbookFile(const WorkbookFile &) = delete;
    WorkbookFile &operator=(const WorkbookFile &) = delete;
    void Close()
    {
        lxw_workbook *b = book;
        book = nullptr;
        const lxw_error error = workbook_close(b);
        if (error != LXW_NO_ERROR)
            throw ExchangeError{QStringLiteral("The workbook cannot be written: ") + QString::fromUtf8(lxw_strerror(error))};
    }
    lxw_workbook *book = nullptr;
};

[[noreturn]] void CellFault(const TableMember &m, qint64 row, int column, const QString &field, const QString &fault)
{
    throw ExchangeError{QStringLiteral("The sheet ") + QLatin1String(m.name) + QStringLiteral(", cell ") +
                        ColumnLetters(column) + QString::number(row + 1) + QStringLiteral(" (") + field +
                        QStringLiteral("): ") + fault + QLatin1Char('.')};
}

void Check(lxw_error error, const TableMember &m, qint64 row, int column, const QString &field)
{
    if (error != LXW_NO_ERROR)
        CellFault(m, row, column, field, QString::fromUtf8(lxw_strerror(error)));
}

// A text cell; the text too long for a cell is refused by name.
void WriteText(xlsx::CellFile &rows, const TableMember &m, qint64 row, int column, const QString &field,
               const QString &text, int style)
{
    if (!rows.Text(quint32(row), quint32(column), text.toUtf8(), style))
        CellFault(m, row, column, field, QStringLiteral("the text is longer than a cell takes (32,767 characters)"));
}

// The width a value takes in a column, in characters.
int ShownWidth(const QVariant &value, db::FieldKind kind)
{
    if (kind == db::FieldKind::Date && value.typeId() == QMetaType::QString)
        return int(value.toString().size());
    if (value.typeId() == QMetaType::QString) {
        int widest = 0;
        for (const QString &line : value.toString().split(QLatin1Char('\n')))
            widest = std::max(widest, int(line.size()));
        return widest;
    }
    if (kind == db::FieldKind::YesNo)
        return 5;
    return int(QString::number(value.toDouble(), 'g', 11).size());
}

// An automation date as a workbook serial (the workbook's day 60 is a 29 February 1900 that never was);
// nothing before 1900.
std::optional<double> SerialOfDate(double date)
{
    if (date >= 61)
        return date;
    if (date >= 2)
        return date - 1;
    return std::nullopt;
}

// The 1904 date system's serial of a day is the 1900 system's less this.
constexpr double Serial1904Shift = 1462;

struct SheetWriter {
    xlsx::CellFile &rows;
    const TableMember &m;
    Formats &formats;
    const ExchangeOptions &o;
    bool date1904;   // the workbook counts its dates from 1904-01-01
    std::vector<int> widths;
    xlsx::WrittenSheet &written;   // the header and first record, for the read-back

    bool Grey(int column) const { return o.greyOutputs && IsOutputColumn(m.table, column); }

    void WriteValue(qint64 row, int column, const QVariant &value, db::FieldKind kind, const QString &field)
    {
        if (!value.isValid() || value.isNull())
            return;
        const bool grey = Grey(column);
        const auto r = quint32(row);
        const auto c = quint32(column);
        const int type = value.typeId();
        const bool number = type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double;
        std::optional<double> date;
        if (kind == db::FieldKind::Date && type == QMetaType::QString)
            date = StoredDate(value.toString());
        if (date && SerialOfDate(*date)) {
            const bool withTime = rt::TimePart(*date) != 0;
            double serial = *SerialOfDate(*date);
            if (date1904) {
                // Exact: the serial and the shift are whole multiples of the serial's last digit.
                serial -= Serial1904Shift;
                if (serial < 0)
                    CellFault(m, row, column, field,
                              QStringLiteral("the date lies before 1904-01-01, where the dates of this workbook begin"));
            }
            rows.Number(r, c, serial, formats.Style(withTime ? CellLook::DateTime : CellLook::Date, grey));
            written.Date(row, column, *date);
        } else if (kind == db::FieldKind::YesNo && number) {
            rows.Boolean(r, c, value.toDouble() != 0, formats.Style(CellLook::Plain, grey));
            written.Boolean(row, column, value.toDouble() != 0);
        } else if (type == QMetaType::LongLong && !FitsDouble(value.toLongLong())) {
            // Its digits as text, which the import reads back exactly.
            const QString digits = QString::number(value.toLongLong());
            WriteText(rows, m, row, column, field, digits, formats.Style(CellLook::Plain, grey));
            written.Text(row, column, digits);
        } else if (number) {
            const double v = value.toDouble();
            if (!std::isfinite(v))
                throw ExchangeError{QStringLiteral("The sheet ") + QLatin1String(m.name) + QStringLiteral(", cell ") +
                                    ColumnLetters(column) + QString::number(row + 1) + QStringLiteral(" (") + field +
                                    QStringLiteral("): the value is not a finite number.")};
            rows.Number(r, c, v, formats.Style(CellLook::Plain, grey));
            written.Number(row, column, v);
        } else {
            // Text stays text: a leading "=", "+", "-" or "@" makes no formula.
            const QString text = type == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray().toHex())
                                                               : value.toString();
            WriteText(rows, m, row, column, field, text, formats.Style(CellLook::Plain, grey));
            written.Text(row, column, text);
        }
        if (o.autoFormat)
            widths[size_t(column)] = std::max(widths[size_t(column)], ShownWidth(value, kind));
    }
};

void WriteSheet(lxw_worksheet *sheet, xlsx::CellFile &rows, db::Connection &connection, const TableMember &m,
                int index, const ExchangeOptions &o, bool date1904, Formats &formats, ExchangeProgress &progress,
                ExportCounts &counts, xlsx::WrittenSheet &top)
{
    RecordSource source(connection, m.table, o.projectionResults);
    const int fields = source.FieldCount();
    SheetWriter w{rows, m, formats, o, date1904, std::vector<int>(size_t(fields), 0), top};
    const QStringList descriptions =
        m.table == ExchangeTable::Result ? QStringList() : FieldDescriptions(connection, m.table, source.Names());
    for (int p = 0; p < fields; ++p) {
        const QString &name = source.Names()[p];
        WriteText(rows, m, 0, p, name, name, formats.Style(CellLook::Header, w.Grey(p)));
        top.Text(0, p, name);
        if (!descriptions.isEmpty())
            Check(worksheet_write_comment(sheet, 0, lxw_col_t(p), xlsx::CellFile::StoredText(descriptions[p].toStdString()).c_str()),
                  m, 0, p, name);
        w.widths[size_t(p)] = int(name.size());
    }

    qint64 written = 0;
    if (!o.headersOnly && source.Total() > 0) {
        const qint64 total = source.Total();
        if (total > SheetRecordLimit)
            throw ExchangeError{QStringLiteral("The table ") + QLatin1String(m.name) + QStringLiteral(" holds ") +
                                QString::number(total) + QStringLiteral(" records; a sheet takes at most ") +
                                QString::number(SheetRecordLimit) + QLatin1Char('.')};
        if (m.workbookPreparesProgress) {
            progress.SetTextVisible(true);
            progress.Show();
        }
        QVariantList values;
        while (source.Next(values)) {
            if (written >= SheetRecordLimit)
                throw ExchangeError{QStringLiteral("The sheet ") + QLatin1String(m.name) +
                                    QStringLiteral(" would hold more records than a sheet takes (") +
                                    QString::number(SheetRecordLimit) + QStringLiteral(").")};
            if (m.workbookPreparesProgress)
                progress.ProcessEvents();
            const qint64 row = written + 1;
            for (int p = 0; p < fields; ++p)
                w.WriteValue(row, p, values.value(p), source.Kinds()[size_t(p)], source.Names()[p]);
            ++written;
            progress.SetValue(double(written) / double(std::max(total, written)));
            progress.SetText(QLatin1String(m.name) + QStringLiteral(": ") + CountText(written));
            progress.ProcessEvents();
        }
        counts[m.table] = written;
    }
    if (written == 0)
        progress.SetValue(m.table == ExchangeTable::Result ? 1.0 : SheetShare * (index + 1));

    // Output columns grey and/or hidden; widths from the content under the table format.
    for (int p = 0; p < fields; ++p) {
        const bool output = IsOutputColumn(m.table, p);
        const bool hidden = output && o.hideOutputs;
        const bool grey = output && o.greyOutputs;
        if (!hidden && !grey && !o.autoFormat)
            continue;
        const double width = o.autoFormat ? std::min(WidestColumn, w.widths[size_t(p)] + 2.0) : LXW_DEF_COL_WIDTH;
        lxw_row_col_options options = {};
        options.hidden = hidden ? 1 : 0;
        Check(worksheet_set_column_opt(sheet, lxw_col_t(p), lxw_col_t(p), width,
                                       grey ? formats.Get(CellLook::Plain, true) : nullptr, &options),
              m, 0, p, source.Names()[p]);
    }
    if (o.autoFormat)
        worksheet_freeze_panes(sheet, 1, lxw_col_t(m.freezeColumn));
}

// Why the workbook at path does not read back with the export's sheets: the reader finds the parts of
// the package by its own rules, reads its shared strings and styles whole, and each sheet's header row
// and first record as they were written (the other rows are written alike); nothing when it does.
std::optional<QString> ReadBackFault(const QString &path, const ExchangeOptions &o, const ExportCounts &counts,
                                     const std::map<ExchangeTable, xlsx::WrittenSheet> &written)
{
    QString fault;
    const auto book = xlsx::WorkbookFile::Open(path, &fault);
    if (!book)
        return fault;
    for (const TableMember &m : ExportMembers()) {
        const bool skipped = m.table == ExchangeTable::Result ? o.noResults : o.resultsOnly;
        if (skipped)
            continue;
        if (const auto differs = xlsx::SheetReadBackFault(*book, QLatin1String(m.name), written.at(m.table), counts[m.table]))
            return differs;
    }
    return std::nullopt;
}

} // namespace

ExportCounts WriteExchangeWorkbook(db::Connection &connection, const ExchangeOptions &options, const QString &target,
                                   ExchangeProgress &progress)
{
    namespace fs = std::filesystem;
    // A link stays a link: the workbook replaces the file it leads to.
    fs::path targetPath;
    try {
        targetPath = rt::SeqWriter::ReplacedFile(QFile::encodeName(target).toStdString());
    } catch (const rt::RuntimeError &e) {
        throw ExchangeError{QStringLiteral("The workbook cannot take the place of ") + target + QStringLiteral(": ") +
                            QString::fromStdString(e.description())};
    }
    // A read-only workbook is left as it is; a replaced one keeps its permissions.
    try {
        rt::SeqWriter::CheckReplaceable(targetPath);
    } catch (const rt::RuntimeError &e) {
        throw FileWriteError(target, e);
    }
    std::error_code unknown;
    const fs::file_status previous = fs::status(targetPath, unknown);
    const QString folder = QFileInfo(QFile::decodeName(targetPath.c_str())).absolutePath();
    // What exports to this workbook that were killed left beside it goes first.
    rt::SeqWriter::RemoveAbandonedFiles(targetPath);
    xlsx::CellFile::RemoveLeftovers(folder);
    // The sheets are written as a package of their own first, then finished (into the existing
    // workbook, when there is one) as its companion, which takes the target's place. The lock of the
    // sheets' package keeps both (and the zip library's work files) from a cleanup of another program
    // until the end.
    fs::path sheetsFile;
    rt::LockedFile workLock;
    try {
        workLock = rt::SeqWriter::CreateTemporary(targetPath, &sheetsFile);
    } catch (const rt::RuntimeError &) {
        throw ExchangeError{QStringLiteral("The workbook cannot be written: no work file can be made in ") + folder +
                            QLatin1Char('.')};
    }
    const fs::path temp = rt::SeqWriter::CompanionPath(sheetsFile);
    ExportCounts counts;
    try {
        xlsx::PackageWrite write;
        WorkbookFile file(sheetsFile.string());
        Formats formats(file.book, options.autoFormat);
        std::map<ExchangeTable, std::unique_ptr<xlsx::CellFile>> rows;
        std::map<ExchangeTable, xlsx::WrittenSheet> written;
        // The dates are written in the date system of the workbook they go into.
        write.date1904 = QFileInfo::exists(target) && xlsx::WorkbookDate1904(target);
        {
            // One state of the database: the tables are read in one transaction, which ends with their
            // last record; the packaging and compression come after it.
            const ExportReading reading(connection, !options.noResults);

            // The sheets in their tab order, the reverse of the writing order.
            std::map<ExchangeTable, lxw_worksheet *> sheets;
            const auto &members = ExportMembers();
            for (auto it = members.rbegin(); it != members.rend(); ++it) {
                const bool skipped = it->table == ExchangeTable::Result ? options.noResults : options.resultsOnly;
                if (skipped)
                    continue;
                lxw_worksheet *sheet = workbook_add_worksheet(file.book, it->name);
                if (!sheet)
                    throw ExchangeError{QStringLiteral("The sheet ") + QLatin1String(it->name) + QStringLiteral(" cannot be added.")};
                sheets[it->table] = sheet;
            }
            int index = 0;
            for (const TableMember &m : members) {
                if (sheets.count(m.table)) {
                    auto &sheetRows = rows[m.table] = std::make_unique<xlsx::CellFile>();
                    if (!sheetRows->Open(folder))
                        throw ExchangeError{QStringLiteral("The workbook cannot be written: no work file can be made in ") +
                                            folder + QLatin1Char('.')};
                    WriteSheet(sheets[m.table], *sheetRows, connection, m, index, options, write.date1904, formats,
                               progress, counts, written[m.table]);
                    if (!sheetRows->Finish())
                        throw ExchangeError{QStringLiteral("The workbook cannot be written to the disk.")};
                    write.rows[QLatin1String(m.name)] = sheetRows.get();
                }
                ++index;
            }
        }
        progress.SetValue(1);
        progress.ProcessEvents();
        file.Close();
        write.fresh = QString::fromStdString(sheetsFile.string());
        if (QFileInfo::exists(target)) {
            write.existing = target;
            for (const TableMember &m : ExportMembers())
                write.replaced << QLatin1String(m.name);
        }
        write.output = QString::fromStdString(temp.string());
        write.progress = [&progress] { progress.ProcessEvents(); };
        QString fault;
        if (!xlsx::WriteWorkbookPackage(write, &fault))
            throw ExchangeError{write.existing.isEmpty()
                                    ? QStringLiteral("The workbook cannot be written: ") + fault + QLatin1Char('.')
                                    : QStringLiteral("The workbook '") + target + QStringLiteral("' cannot take the export's sheets: ") +
                                          fault + QStringLiteral(". It was left as it is.")};
        if (!write.existing.isEmpty()) {
            // The merged workbook takes the old one's place only when the program reads its sheets back.
            if (const auto unread = ReadBackFault(write.output, options, counts, written))
                throw ExchangeError{QStringLiteral("The workbook '") + target +
                                    QStringLiteral("' cannot take the export's sheets: the workbook made of them "
                                                   "cannot be read back (") +
                                    *unread + QStringLiteral("). It was left as it is.")};
        }
        if (fs::exists(previous))
            fs::permissions(temp, previous.permissions() & fs::perms::mask, unknown);
        if (!db::SyncFile(QString::fromStdString(temp.string())))
            throw ExchangeError{QStringLiteral("The workbook cannot be written to the disk.")};
        std::error_code ec;
        fs::rename(temp, targetPath, ec);
        if (ec)
            throw ExchangeError{QStringLiteral("The workbook cannot take the place of ") + target + QStringLiteral(": ") +
                                QString::fromStdString(ec.message())};
        db::SyncFolder(QFileInfo(QFile::decodeName(targetPath.c_str())).absolutePath());
        fs::remove(sheetsFile, ec);
    } catch (...) {
        std::error_code ec;
        fs::remove(temp, ec);
        fs::remove(sheetsFile, ec);
        throw;
    }
    return counts;
}

} // namespace tarv::exchange
