#include "ImportCommand.h"

#include "ExchangeSource.h"

#include "RuntimeError.h"
#include "UiServices.h"
#include "VbDate.h"
#include "windows/WindowSupport.h"

#include <sqlite3.h>

#include <QSet>

#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace tarv::exchange {
namespace {

const QString LineBreak = QStringLiteral("\r\n");
constexpr double SheetShare = 0.16;

enum class FieldType { Integer, Real, YesNo, Date, DateTime, Text, Other };

struct TableField {
    QString name;
    FieldType type;
};

std::vector<TableField> FieldsOf(db::Connection &c, ExchangeTable table)
{
    const QString name = QLatin1String(Member(table).name);
    db::Error error;
    const auto rows = c.Select(QStringLiteral("SELECT name, type FROM pragma_table_info(:t) ORDER BY cid"),
                               {{QStringLiteral("t"), name}}, &error);
    if (!rows || rows->Empty())
        throw ExchangeError{QStringLiteral("the database has no table ") + name +
                            (error.description.isEmpty() ? QString() : QStringLiteral(" (") + error.description + QLatin1Char(')'))};
    std::vector<TableField> fields;
    for (size_t i = 0; i < rows->Count(); ++i) {
        const QString type = rows->rows[i].value(1).toString().trimmed().toUpper();
        FieldType t = FieldType::Other;
        switch (db::KindOfDeclaredType(type)) {
        case db::FieldKind::YesNo: t = FieldType::YesNo; break;
        case db::FieldKind::Date: t = type == QLatin1String("DATE") ? FieldType::Date : FieldType::DateTime; break;
        case db::FieldKind::Text: t = FieldType::Text; break;
        case db::FieldKind::Number: t = type.contains(QLatin1String("INT")) ? FieldType::Integer : FieldType::Real; break;
        case db::FieldKind::Unknown: t = FieldType::Other; break;
        }
        fields.push_back({rows->rows[i].value(0).toString(), t});
    }
    return fields;
}

QString CellText(const xlsx::Cell &cell)
{
    switch (cell.kind) {
    case xlsx::Cell::Kind::Text:
    case xlsx::Cell::Kind::Error:
        return cell.text;
    case xlsx::Cell::Kind::Boolean:
        return cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case xlsx::Cell::Kind::Date:
        return StoredDateText(cell.number);
    case xlsx::Cell::Kind::Number:
        return QString::number(cell.number, 'g', 15);
    case xlsx::Cell::Kind::Empty:
        break;
    }
    return {};
}

// A whole number of a cell (a number, or a text that reads as one); nothing otherwise.
std::optional<qint64> WholeNumber(const xlsx::Cell &cell)
{
    double v = 0;
    if (cell.kind == xlsx::Cell::Kind::Number) {
        v = cell.number;
    } else if (cell.kind == xlsx::Cell::Kind::Text) {
        bool ok = false;
        v = cell.text.trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 9.0e15)
        return std::nullopt;
    return qint64(v);
}

// The value a cell gives a field of the type, or the reason it gives none.
struct Converted {
    QVariant value;
    QString refusal;
};

Converted Convert(const xlsx::Cell &cell, FieldType type)
{
    using Kind = xlsx::Cell::Kind;
    const QString shown = cell.kind == Kind::Text ? QLatin1Char('\'') + cell.text.left(40) + QLatin1Char('\'') : CellText(cell);
    switch (type) {
    case FieldType::Integer:
        if (const auto n = WholeNumber(cell))
            return {QVariant(qlonglong(*n)), {}};
        return {{}, shown + QStringLiteral(" is not a whole number")};
    case FieldType::Real: {
        if (cell.kind == Kind::Number)
            return {QVariant(cell.number), {}};
        bool ok = false;
        const double v = cell.kind == Kind::Text ? cell.text.trimmed().toDouble(&ok) : 0;
        if (ok && std::isfinite(v))
            return {QVariant(v), {}};
        return {{}, shown + QStringLiteral(" is not a number")};
    }
    case FieldType::YesNo: {
        if (cell.kind == Kind::Boolean)
            return {QVariant(qlonglong(cell.number != 0)), {}};
        if (cell.kind == Kind::Number && (cell.number == 0 || cell.number == 1 || cell.number == -1))
            return {QVariant(qlonglong(cell.number != 0)), {}};
        const QString t = cell.kind == Kind::Text ? cell.text.trimmed().toLower() : QString();
        if (t == QLatin1String("true") || t == QLatin1String("yes"))
            return {QVariant(qlonglong(1)), {}};
        if (t == QLatin1String("false") || t == QLatin1String("no"))
            return {QVariant(qlonglong(0)), {}};
        return {{}, shown + QStringLiteral(" is not a yes/no value")};
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        std::optional<double> date;
        if (cell.kind == Kind::Date)
            date = cell.number;
        else if (cell.kind == Kind::Text)
            date = StoredDate(cell.text.trimmed());
        if (!date)
            return {{}, shown + QStringLiteral(" is not a date")};
        if (type == FieldType::Date && rt::TimePart(*date) != 0)
            return {{}, StoredDateText(*date) + QStringLiteral(" has a time of day; the field takes a date alone")};
        try {
            return {QVariant(StoredDateText(*date)), {}};
        } catch (const rt::RuntimeError &) {
            return {{}, shown + QStringLiteral(" is not a date")};
        }
    }
    case FieldType::Text:
        return {QVariant(CellText(cell)), {}};
    case FieldType::Other:
        if (cell.kind == Kind::Number)
            return {QVariant(cell.number), {}};
        if (cell.kind == Kind::Boolean)
            return {QVariant(qlonglong(cell.number != 0)), {}};
        return {QVariant(CellText(cell)), {}};
    }
    return {{}, QStringLiteral("cannot be read")};
}

struct ImportRow {
    int sheetRow = 0;
    std::optional<qint64> key;   // column A as a record number
    QVariantList values;         // by field position; invalid: left to the table's default
};

struct ImportSheet {
    ExchangeTable table;
    std::vector<TableField> fields;
    std::vector<ImportRow> rows;
};

bool IsParent(ExchangeTable table)
{
    for (const TableReference &r : TableReferences())
        if (r.parent == table)
            return true;
    return false;
}

QString Place(const QString &sheet, int row, int column, const QString &field = {})
{
    QString text = QStringLiteral("the sheet '") + sheet + QStringLiteral("', row ") + QString::number(row) +
                   QStringLiteral(", column ") + ColumnLetters(column);
    if (!field.isEmpty())
        text += QStringLiteral(" (") + field + QLatin1Char(')');
    return text;
}

ImportSheet ReadSheet(db::Connection &c, const xlsx::Workbook &workbook, ExchangeTable table, ExchangeProgress &progress)
{
    const TableMember &m = Member(table);
    const QString name = QLatin1String(m.name);
    const xlsx::Sheet *sheet = workbook.Find(name);
    if (!sheet)
        throw ExchangeError{QStringLiteral("the workbook has no sheet '") + name + QLatin1Char('\'')};
    ImportSheet result{table, FieldsOf(c, table), {}};
    const auto &fields = result.fields;

    // Row 1 names the table's fields in their order.
    for (int p = 0; p < int(fields.size()); ++p) {
        const xlsx::Cell &cell = sheet->At(1, p + 1);
        const QString header = cell.kind == xlsx::Cell::Kind::Empty ? QString() : CellText(cell).trimmed();
        if (header.compare(fields[size_t(p)].name, Qt::CaseInsensitive) != 0)
            throw ExchangeError{QStringLiteral("the sheet '") + name + QStringLiteral("', column ") + ColumnLetters(p) +
                                QStringLiteral(" of row 1 ") +
                                (header.isEmpty() ? QStringLiteral("is empty")
                                                  : QStringLiteral("holds '") + header.left(40) + QLatin1Char('\'')) +
                                QStringLiteral(" where the field ") + fields[size_t(p)].name +
                                QStringLiteral(" belongs: the sheet does not have the table's layout")};
    }

    if (m.workbookPreparesProgress) {
        progress.SetTextVisible(true);
        progress.Show();
    }
    const bool parent = IsParent(table);
    QSet<qint64> keys;
    std::map<qint64, int> rowOfKey;
    for (int row = 2; row <= xlsx::MaxRows; ++row) {
        const xlsx::Cell &a = sheet->At(row, 1);
        if (a.kind == xlsx::Cell::Kind::Empty || (a.kind == xlsx::Cell::Kind::Text && a.text.isEmpty()))
            break;
        ImportRow r;
        r.sheetRow = row;
        if (a.kind == xlsx::Cell::Kind::Error)
            throw ExchangeError{Place(name, row, 0, fields[0].name) + QStringLiteral(": the cell holds the error value ") + a.text};
        if (parent) {
            r.key = WholeNumber(a);
            if (!r.key)
                throw ExchangeError{Place(name, row, 0, fields[0].name) + QStringLiteral(": ") + CellText(a).left(40) +
                                    QStringLiteral(" is not a record number, which the rows of other sheets refer to")};
            const auto seen = rowOfKey.find(*r.key);
            if (seen != rowOfKey.end())
                throw ExchangeError{Place(name, row, 0, fields[0].name) + QStringLiteral(": the record number ") +
                                    QString::number(*r.key) + QStringLiteral(" stands in row ") +
                                    QString::number(seen->second) + QStringLiteral(" as well")};
            rowOfKey[*r.key] = row;
        }
        r.values.resize(qsizetype(fields.size()));
        for (int p = 1; p < int(fields.size()); ++p) {
            const xlsx::Cell &cell = sheet->At(row, p + 1);
            if (cell.kind == xlsx::Cell::Kind::Empty || (cell.kind == xlsx::Cell::Kind::Text && cell.text.trimmed().isEmpty()))
                continue;
            if (cell.kind == xlsx::Cell::Kind::Error)
                throw ExchangeError{Place(name, row, p, fields[size_t(p)].name) +
                                    QStringLiteral(": the cell holds the error value ") + cell.text};
            const Converted converted = Convert(cell, fields[size_t(p)].type);
            if (!converted.value.isValid())
                throw ExchangeError{Place(name, row, p, fields[size_t(p)].name) + QStringLiteral(": ") + converted.refusal};
            r.values[p] = converted.value;
        }
        result.rows.push_back(std::move(r));
        progress.SetText(name + QStringLiteral(" row: ") + CountText(row));
    }
    return result;
}

// Statements that append rows with the given fields, kept by the fields they name.
class Appender {
public:
    Appender(db::Connection &c, const QString &table, const std::vector<TableField> &fields)
        : c_(c), table_(table), fields_(fields)
    {
    }
    ~Appender()
    {
        for (auto &entry : statements_)
            sqlite3_finalize(entry.second);
    }
    Appender(const Appender &) = delete;
    Appender &operator=(const Appender &) = delete;

    // Appends the row; its new record key.
    qint64 Append(const QVariantList &values, const QString &where)
    {
        QByteArray mask(qsizetype(fields_.size()), '0');
        for (int p = 1; p < int(fields_.size()); ++p)
            if (values.value(p).isValid())
                mask[p] = '1';
        sqlite3_stmt *&stmt = statements_[mask];
        if (!stmt) {
            QStringList names, marks;
            for (int p = 1; p < int(fields_.size()); ++p) {
                if (mask[p] != '1')
                    continue;
                QString quoted = fields_[size_t(p)].name;
                quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                names << QLatin1Char('"') + quoted + QLatin1Char('"');
                marks << QStringLiteral("?");
            }
            const QString sql = names.isEmpty()
                                    ? QStringLiteral("INSERT INTO ") + table_ + QStringLiteral(" DEFAULT VALUES")
                                    : QStringLiteral("INSERT INTO ") + table_ + QStringLiteral(" (") +
                                          names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                          marks.join(QLatin1Char(',')) + QLatin1Char(')');
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(c_.Handle(), text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
                Fail(where);
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        int index = 1;
        for (int p = 1; p < int(fields_.size()); ++p) {
            const QVariant &v = values.value(p);
            if (!v.isValid())
                continue;
            int rc = SQLITE_OK;
            if (v.typeId() == QMetaType::LongLong)
                rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                rc = sqlite3_bind_double(stmt, index, v.toDouble());
            else {
                const QByteArray bytes = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                Fail(where);
            ++index;
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            Fail(where);
        return qint64(sqlite3_last_insert_rowid(c_.Handle()));
    }

private:
    [[noreturn]] void Fail(const QString &where)
    {
        throw ExchangeError{where + QStringLiteral(": the database refused the record (") +
                            QString::fromUtf8(sqlite3_errmsg(c_.Handle())) + QLatin1Char(')')};
    }

    db::Connection &c_;
    QString table_;
    const std::vector<TableField> &fields_;
    std::map<QByteArray, sqlite3_stmt *> statements_;
};

// The schema's CHECK constraints cost far more per appended row than the append itself when each row
// is a statement of its own. The rows go in with the constraints set aside, and every table written is
// then checked whole against them in the same transaction (the values were converted to their fields'
// types already); a refusal there undoes everything.
class ConstraintsAside {
public:
    explicit ConstraintsAside(db::Connection &c) : c_(c) { c_.Execute(QStringLiteral("PRAGMA ignore_check_constraints = ON")); }
    ~ConstraintsAside() { Restore(); }
    ConstraintsAside(const ConstraintsAside &) = delete;
    ConstraintsAside &operator=(const ConstraintsAside &) = delete;
    void Restore() { c_.Execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF")); }

private:
    db::Connection &c_;
};

void CheckTable(db::Connection &c, ExchangeTable table)
{
    const QString name = QLatin1String(Member(table).name);
    db::Error error;
    const auto rows = c.Select(QStringLiteral("PRAGMA quick_check(") + name + QLatin1Char(')'), {}, &error);
    if (!rows)
        throw ExchangeError{QStringLiteral("the table ") + name + QStringLiteral(" cannot be checked (") + error.description + QLatin1Char(')')};
    for (size_t r = 0; r < rows->Count(); ++r) {
        const QString result = rows->rows[r].value(0).toString();
        if (result != QLatin1String("ok"))
            throw ExchangeError{QStringLiteral("the database refused the rows of the sheet '") + name + QStringLiteral("' (") +
                                result + QLatin1Char(')')};
    }
}

bool RecordExists(db::Connection &c, ExchangeTable table, qint64 key)
{
    const TableMember &m = Member(table);
    const auto rows = c.Select(QStringLiteral("SELECT 1 FROM ") + QLatin1String(m.name) + QStringLiteral(" WHERE ") +
                                   QLatin1String(m.key) + QStringLiteral(" = :k"),
                               {{QStringLiteral("k"), QVariant(qlonglong(key))}});
    return rows && !rows->Empty();
}

// Every reference of the sheets points at a row of its parent's sheet when that sheet is imported,
// else at a record of the database.
void CheckReferences(db::Connection &c, const std::vector<ImportSheet> &sheets)
{
    std::map<ExchangeTable, QSet<qint64>> keys;
    for (const ImportSheet &s : sheets)
        for (const ImportRow &r : s.rows)
            if (r.key)
                keys[s.table].insert(*r.key);
    std::map<std::pair<ExchangeTable, qint64>, bool> inDatabase;
    for (const ImportSheet &s : sheets) {
        for (int p = 1; p < int(s.fields.size()); ++p) {
            const auto reference = ReferenceOf(s.table, s.fields[size_t(p)].name);
            if (!reference)
                continue;
            const bool parentImported = std::any_of(sheets.begin(), sheets.end(),
                                                    [&](const ImportSheet &o) { return o.table == reference->parent; });
            const QString parentName = QLatin1String(Member(reference->parent).name);
            for (const ImportRow &r : s.rows) {
                const QVariant &v = r.values.value(p);
                if (!v.isValid())
                    continue;
                const qint64 key = v.toLongLong();
                bool found = false;
                if (parentImported) {
                    found = keys[reference->parent].contains(key);
                } else {
                    const auto cached = inDatabase.find({reference->parent, key});
                    found = cached != inDatabase.end() ? cached->second
                                                       : (inDatabase[{reference->parent, key}] =
                                                              RecordExists(c, reference->parent, key));
                }
                if (!found)
                    throw ExchangeError{Place(QLatin1String(Member(s.table).name), r.sheetRow, p, s.fields[size_t(p)].name) +
                                        QStringLiteral(": no ") + parentName.toLower() + QStringLiteral(" has the record number ") +
                                        QString::number(key) +
                                        (parentImported ? QStringLiteral(" in the sheet '") + parentName + QLatin1Char('\'')
                                                        : QStringLiteral(" in the database (its sheet is not imported)"))};
            }
        }
    }
}

} // namespace

ImportCounts ImportWorkbook(db::Connection &connection, const xlsx::Workbook &workbook, const SheetChoice &chosen,
                            ExchangeProgress &progress)
{
    std::vector<ImportSheet> sheets;
    for (int t = 0; t < InputTableCount; ++t) {
        if (!chosen[size_t(t)])
            continue;
        const auto table = ExchangeTable(t);
        sheets.push_back(ReadSheet(connection, workbook, table, progress));
        progress.SetValue(table == ExchangeTable::Pen ? 1.0 : SheetShare * (t + 1));
        if (table == ExchangeTable::Period)
            progress.ProcessEvents();
    }

    db::Error error;
    if (!connection.Begin(&error))
        throw ExchangeError{QStringLiteral("the database cannot be written (") + error.description + QLatin1Char(')')};
    ImportCounts counts;
    try {
        CheckReferences(connection, sheets);
        ConstraintsAside aside(connection);
        std::map<ExchangeTable, std::map<qint64, qint64>> newKeys;
        for (ExchangeTable table : ParentsFirst()) {
            const auto sheet = std::find_if(sheets.begin(), sheets.end(), [&](const ImportSheet &s) { return s.table == table; });
            if (sheet == sheets.end())
                continue;
            const QString name = QLatin1String(Member(table).name);
            std::vector<std::pair<int, ExchangeTable>> references;
            for (int p = 1; p < int(sheet->fields.size()); ++p)
                if (const auto r = ReferenceOf(table, sheet->fields[size_t(p)].name))
                    references.push_back({p, r->parent});
            Appender appender(connection, name, sheet->fields);
            for (ImportRow &row : sheet->rows) {
                for (const auto &[p, parent] : references) {
                    QVariant &v = row.values[p];
                    if (!v.isValid())
                        continue;
                    const auto mapped = newKeys.find(parent);
                    if (mapped != newKeys.end())
                        v = QVariant(qlonglong(mapped->second.at(v.toLongLong())));
                }
                const qint64 key = appender.Append(row.values, Place(name, row.sheetRow, 0));
                if (row.key)
                    newKeys[table][*row.key] = key;
            }
            counts[table] = qint64(sheet->rows.size());
        }
        aside.Restore();
        for (const ImportSheet &sheet : sheets)
            if (!sheet.rows.empty())
                CheckTable(connection, sheet.table);
        if (!connection.Commit(&error))
            throw ExchangeError{QStringLiteral("the database cannot be written (") + error.description + QLatin1Char(')')};
    } catch (...) {
        connection.Rollback();
        throw;
    }
    return counts;
}

QString ImportSummary(const QString &file, const ImportCounts &counts)
{
    QStringList lines = {QStringLiteral("The following data have been successfully imported from: "), file, QString()};
    for (int t = 0; t < InputTableCount; ++t)
        lines << QLatin1String(ExportMembers()[size_t(t)].countLabel) + CountText(counts.rows[size_t(t)]);
    return lines.join(LineBreak);
}

void ImportCommand(const ExchangeOptions &options, ExchangeProgress &progress)
{
    if (!options.workbook) {
        Ui().Message(QStringLiteral("Import only from an Excel file"), MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("Import Individual Management Database from Excel File");
    request.filter = QStringLiteral("All Files (*);;Excel Files (*.xlsx)");
    request.selectedFilter = 1;
    const QString file = Ui().OpenFileName(request);
    if (file.isEmpty())
        return;
    if (Ui().Message(QStringLiteral("The information in the spreadsheet will be APPENDED into the current database "
                                    "file. Do you want to proceed ?"),
                     MsgButtons::YesNo, MsgIcon::Exclamation, ProgramTitle(), 1) != MsgResult::Yes)
        return;
    const bool allTables = Ui().Message(QStringLiteral("Do you want to import all tables?"), MsgButtons::YesNo,
                                        MsgIcon::None, ProgramTitle(), 1) == MsgResult::Yes;

    WaitCursor wait;
    const QString refused = QStringLiteral("Nothing was imported from '") + file + QStringLiteral("': ");
    try {
        QString fault;
        const auto workbook = xlsx::ReadWorkbook(file, &fault);
        if (!workbook)
            throw ExchangeError{fault};
        db::Error error;
        const auto connection = db::Connection::Open(options.databasePath, &error);
        if (!connection)
            throw ExchangeError{QStringLiteral("the database '") + options.databasePath +
                                QStringLiteral("' cannot be opened (") +
                                (error.description.isEmpty() ? QStringLiteral("no such file") : error.description) +
                                QLatin1Char(')')};
        SheetChoice chosen{};
        for (int t = 0; t < InputTableCount; ++t) {
            const QString name = QLatin1String(ExportMembers()[size_t(t)].name);
            progress.SetText(QStringLiteral("Importing ") + name + QStringLiteral(" sheet..."));
            progress.ProcessEvents();
            chosen[size_t(t)] = allTables ||
                                Ui().Message(QStringLiteral("Do you want to import '") + name + QStringLiteral("' table?"),
                                             MsgButtons::YesNo, MsgIcon::None, ProgramTitle(), 1) == MsgResult::Yes;
        }
        const ImportCounts counts = ImportWorkbook(*connection, *workbook, chosen, progress);
        Ui().Message(ImportSummary(file, counts), MsgButtons::OK, MsgIcon::Information);
    } catch (const ExchangeError &e) {
        Ui().Message(refused + e.description + QLatin1Char('.'));
    }
    progress.Unload();
}

} // namespace tarv::exchange
