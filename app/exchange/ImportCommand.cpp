#include "ImportCommand.h"

#include "ExchangeSource.h"

#include "RuntimeError.h"
#include "UiServices.h"
#include "VbDate.h"
#include "windows/WindowSupport.h"

#include <sqlite3.h>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace tarv::exchange {
namespace {

const QString LineBreak = QStringLiteral("\r\n");
constexpr double SheetShare = 0.16;

// The database refused the import's transaction; one that another program held longer than the wait
// is said in the program's words alone.
ExchangeError WriteFailure(const db::Error &error)
{
    if (db::IsBusy(error))
        return {db::BusyMessage(), true};
    return {QStringLiteral("the database cannot be written (") + error.description + QLatin1Char(')')};
}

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
    case xlsx::Cell::Kind::Uncalculated:
        break;
    }
    return {};
}

// The value a cell gives a field of the type, or the reason it gives none.
struct Converted {
    QVariant value;
    QString refusal;
};

// The number of a cell (a number, or a text that reads as one); nothing otherwise.
std::optional<double> CellNumber(const xlsx::Cell &cell)
{
    if (cell.kind == xlsx::Cell::Kind::Number)
        return cell.number;
    bool ok = false;
    const double v = cell.kind == xlsx::Cell::Kind::Text ? cell.text.trimmed().toDouble(&ok) : 0;
    if (ok && std::isfinite(v))
        return v;
    return std::nullopt;
}

// What a text gives a whole-number field.
enum class WholeKind { Whole, NotWhole, PastRange };
struct WholeReading {
    WholeKind kind;
    qint64 value = 0;
};

// A decimal number written as a sign, digits with a fraction, and an exponent, each but the digits
// optional ("-12", "40.000", "1.0E+15", "125E-1"), read exactly, digit by digit (a double holds some
// 16 digits and would round the others away): whole when every digit that is not 0 stands before the
// point once the exponent has moved it, and then within -2^63 .. 2^63 - 1, the range of a whole-number
// field. Nothing for any other text.
std::optional<WholeReading> ReadWhole(QStringView text)
{
    const QStringView t = text.trimmed();
    const qsizetype size = t.size();
    qsizetype i = 0;
    auto isDigit = [&](qsizetype at) { return at < size && t[at] >= u'0' && t[at] <= u'9'; };
    const bool negative = i < size && t[i] == u'-';
    if (i < size && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    const qsizetype wholeFrom = i;
    while (isDigit(i))
        ++i;
    const qsizetype wholeDigits = i - wholeFrom;
    qsizetype fractionFrom = i, fractionDigits = 0;
    if (i < size && t[i] == u'.') {
        fractionFrom = ++i;
        while (isDigit(i))
            ++i;
        fractionDigits = i - fractionFrom;
    }
    if (wholeDigits + fractionDigits == 0)
        return std::nullopt;
    // The exponent, held at a bound far past any digit count: beyond it the value is past the range or
    // its digits all stand after the point, whatever it is.
    constexpr qint64 ExponentBound = qint64(1) << 40;
    qint64 exponent = 0;
    if (i < size && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        const bool below = i < size && t[i] == u'-';
        if (i < size && (t[i] == u'-' || t[i] == u'+'))
            ++i;
        if (!isDigit(i))
            return std::nullopt;
        for (; isDigit(i); ++i)
            exponent = std::min(exponent * 10 + (t[i].unicode() - u'0'), ExponentBound);
        if (below)
            exponent = -exponent;
    }
    if (i != size)
        return std::nullopt;

    // The digits as one sequence, the point after `point` of them.
    const qsizetype count = wholeDigits + fractionDigits;
    auto digitAt = [&](qsizetype k) {
        return int(t[k < wholeDigits ? wholeFrom + k : fractionFrom + (k - wholeDigits)].unicode() - u'0');
    };
    qsizetype first = 0;
    while (first < count && digitAt(first) == 0)
        ++first;
    if (first == count)
        return WholeReading{WholeKind::Whole, 0};
    qsizetype last = count - 1;
    while (digitAt(last) == 0)
        --last;
    const qint64 point = qint64(wholeDigits) + exponent;
    if (last >= point)
        return WholeReading{WholeKind::NotWhole};
    // first to point: the digits of the whole number, the first of them not 0; 19 digits at most below 2^63.
    if (point - first > 19)
        return WholeReading{WholeKind::PastRange};
    quint64 magnitude = 0;
    for (qint64 k = first; k < point; ++k)
        magnitude = magnitude * 10 + quint64(k < count ? digitAt(qsizetype(k)) : 0);
    constexpr quint64 Top = quint64(1) << 63;
    if (magnitude > (negative ? Top : Top - 1))
        return WholeReading{WholeKind::PastRange};
    return WholeReading{WholeKind::Whole, negative ? qint64(0 - magnitude) : qint64(magnitude)};
}

// How a cell reads as a whole number: a text, or a number as the workbook stores it, read exactly (a
// number whose stored text the reader does not keep is told exactly by its double). Nothing for any
// other cell, and a text that is not a number.
std::optional<WholeReading> CellWhole(const xlsx::Cell &cell)
{
    if (cell.kind == xlsx::Cell::Kind::Number && cell.text.isEmpty()) {
        constexpr double Past = 9223372036854775808.0;   // 2^63
        if (cell.number != std::floor(cell.number))
            return WholeReading{WholeKind::NotWhole};
        if (cell.number < -Past || cell.number >= Past)
            return WholeReading{WholeKind::PastRange};
        return WholeReading{WholeKind::Whole, qint64(cell.number)};
    }
    if (cell.kind != xlsx::Cell::Kind::Text && cell.kind != xlsx::Cell::Kind::Number)
        return std::nullopt;
    return ReadWhole(cell.text);
}

// The whole number of a cell within the range of a whole-number field; nothing otherwise.
std::optional<qint64> WholeNumber(const xlsx::Cell &cell)
{
    const auto reading = CellWhole(cell);
    if (!reading || reading->kind != WholeKind::Whole)
        return std::nullopt;
    return reading->value;
}

Converted Convert(const xlsx::Cell &cell, FieldType type)
{
    using Kind = xlsx::Cell::Kind;
    // A text in quotes; a number as the workbook stores it.
    const QString shown = cell.kind == Kind::Text                            ? QLatin1Char('\'') + cell.text.left(40) + QLatin1Char('\'')
                          : cell.kind == Kind::Number && !cell.text.isEmpty() ? cell.text.left(40)
                                                                              : CellText(cell);
    switch (type) {
    case FieldType::Integer: {
        const auto reading = CellWhole(cell);
        if (reading && reading->kind == WholeKind::Whole)
            return {QVariant(qlonglong(reading->value)), {}};
        return {{}, shown + (reading && reading->kind == WholeKind::PastRange
                                 ? QStringLiteral(" is a whole number past the field's range "
                                                  "(-9223372036854775808 to 9223372036854775807)")
                                 : QStringLiteral(" is not a whole number"))};
    }
    case FieldType::Real: {
        if (const auto v = CellNumber(cell))
            return {QVariant(*v), {}};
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

bool IsBlank(const xlsx::Cell &cell)
{
    return cell.kind == xlsx::Cell::Kind::Empty || (cell.kind == xlsx::Cell::Kind::Text && cell.text.trimmed().isEmpty());
}

// A cell that no field can take: an error value, or a formula saved without its result.
void RefuseUnreadable(const xlsx::Cell &cell, const QString &place)
{
    if (cell.kind == xlsx::Cell::Kind::Error)
        throw ExchangeError{place + QStringLiteral(": the cell holds the error value ") + cell.text};
    if (cell.kind == xlsx::Cell::Kind::Uncalculated)
        throw ExchangeError{place + QStringLiteral(": the cell holds a formula whose result the workbook does not hold; "
                                                   "the workbook must be opened and saved in a spreadsheet program first")};
}

// Where a parent's rows went: the new record key and the sheet row of each record number.
struct NewKey {
    qint64 key;
    int sheetRow;
};
using KeyMap = QHash<qint64, NewKey>;

// What the sheets imported so far leave to the later ones: the new keys of parents whose children are
// still to come, and which parent records the database holds.
struct ImportState {
    std::map<ExchangeTable, KeyMap> newKeys;
    std::map<ExchangeTable, QHash<qint64, bool>> inDatabase;
    SheetChoice chosen{};
};

bool RecordExists(db::Connection &c, ExchangeTable table, qint64 key)
{
    const TableMember &m = Member(table);
    const auto rows = c.Select(QStringLiteral("SELECT 1 FROM ") + QLatin1String(m.name) + QStringLiteral(" WHERE ") +
                                   QLatin1String(m.key) + QStringLiteral(" = :k"),
                               {{QStringLiteral("k"), QVariant(qlonglong(key))}});
    return rows && !rows->Empty();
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

// The order in which the sheets are appended: each parent before its children, and a parent's new keys
// let go once its children are in.
const std::array<ExchangeTable, InputTableCount> &AppendOrder()
{
    static const std::array<ExchangeTable, InputTableCount> order = {
        ExchangeTable::Pen,   ExchangeTable::Diet,   ExchangeTable::Feed,
        ExchangeTable::Owner, ExchangeTable::Animal, ExchangeTable::Period,
    };
    return order;
}

// Appends the rows of one sheet as they are read: row 1 must name the table's fields, then every row
// from row 2 down to the first without column A is checked (values by the fields' declared types,
// record keys, references) and appended, references translated to their parents' new keys. The bar
// moves from `from` to `to` as the sheet's part is read. The number of rows appended.
qint64 ImportSheet(db::Connection &c, xlsx::WorkbookFile &workbook, ExchangeTable table, ImportState &state,
                   ExchangeProgress &progress, double from, double to)
{
    const TableMember &m = Member(table);
    const QString name = QLatin1String(m.name);
    const std::vector<TableField> fields = FieldsOf(c, table);
    QString fault;
    const auto rows = workbook.Rows(name, int(fields.size()), &fault);
    if (!rows)
        throw ExchangeError{fault};
    auto readRow = [&](xlsx::Row &row) {
        if (rows->Next(row))
            return true;
        if (!rows->Fault().isEmpty())
            throw ExchangeError{rows->Fault()};
        return false;
    };

    // Row 1 names the table's fields in their order.
    xlsx::Row row;
    bool pending = readRow(row);
    const xlsx::Row none;
    const xlsx::Row &header = pending && row.number == 1 ? row : none;
    for (int p = 0; p < int(fields.size()); ++p) {
        const xlsx::Cell &cell = header.At(p + 1);
        if (cell.kind == xlsx::Cell::Kind::Uncalculated)
            RefuseUnreadable(cell, Place(name, 1, p));
        const QString text = cell.kind == xlsx::Cell::Kind::Empty ? QString() : CellText(cell).trimmed();
        if (text.compare(fields[size_t(p)].name, Qt::CaseInsensitive) != 0)
            throw ExchangeError{QStringLiteral("the sheet '") + name + QStringLiteral("', column ") + ColumnLetters(p) +
                                QStringLiteral(" of row 1 ") +
                                (text.isEmpty() ? QStringLiteral("is empty")
                                                : QStringLiteral("holds '") + text.left(40) + QLatin1Char('\'')) +
                                QStringLiteral(" where the field ") + fields[size_t(p)].name +
                                QStringLiteral(" belongs: the sheet does not have the table's layout")};
    }
    if (pending && row.number == 1)
        pending = readRow(row);

    if (m.workbookPreparesProgress) {
        progress.SetTextVisible(true);
        progress.Show();
    }
    // A parent's record numbers must be whole and unique; their new keys are kept while a child sheet
    // that is imported may still refer to them.
    const bool parent = IsParent(table);
    KeyMap *keys = parent ? &state.newKeys[table] : nullptr;
    const bool childChosen = std::any_of(TableReferences().begin(), TableReferences().end(), [&](const TableReference &r) {
        return r.parent == table && state.chosen[size_t(r.child)];
    });
    struct Reference {
        int position;
        ExchangeTable parent;
        bool parentImported;
    };
    std::vector<Reference> references;
    for (int p = 1; p < int(fields.size()); ++p)
        if (const auto r = ReferenceOf(table, fields[size_t(p)].name))
            references.push_back({p, r->parent, state.chosen[size_t(r->parent)]});

    Appender appender(c, name, fields);
    QVariantList values;
    qint64 appended = 0;
    double shown = from;
    // Rows 2, 3, ... as long as each stands in the part with something in column A.
    for (int expected = 2; pending && row.number == expected; ++expected, pending = readRow(row)) {
        const xlsx::Cell &a = row.At(1);
        if (a.kind == xlsx::Cell::Kind::Empty || (a.kind == xlsx::Cell::Kind::Text && a.text.isEmpty()))
            break;
        RefuseUnreadable(a, Place(name, row.number, 0, fields[0].name));
        std::optional<qint64> key;
        if (parent) {
            key = WholeNumber(a);
            if (!key)
                throw ExchangeError{Place(name, row.number, 0, fields[0].name) + QStringLiteral(": ") + CellText(a).left(40) +
                                    QStringLiteral(" is not a record number, which the rows of other sheets refer to")};
        }
        values.clear();
        values.resize(qsizetype(fields.size()));
        for (int p = 1; p < int(fields.size()); ++p) {
            const xlsx::Cell &cell = row.At(p + 1);
            if (IsBlank(cell))
                continue;
            RefuseUnreadable(cell, Place(name, row.number, p, fields[size_t(p)].name));
            Converted converted;
            try {
                converted = Convert(cell, fields[size_t(p)].type);
            } catch (const rt::RuntimeError &e) {
                // A value that the date and number routines cannot carry is refused like any other.
                converted.refusal = QStringLiteral("the value cannot be taken (") + QString::fromStdString(e.what()) + QLatin1Char(')');
            }
            if (!converted.value.isValid())
                throw ExchangeError{Place(name, row.number, p, fields[size_t(p)].name) + QStringLiteral(": ") + converted.refusal};
            values[p] = converted.value;
        }
        for (const Reference &r : references) {
            QVariant &v = values[r.position];
            if (!v.isValid())
                continue;
            const qint64 old = v.toLongLong();
            const QString parentName = QLatin1String(Member(r.parent).name);
            bool found = false;
            if (r.parentImported) {
                const KeyMap &parentKeys = state.newKeys[r.parent];
                const auto it = parentKeys.constFind(old);
                if ((found = it != parentKeys.constEnd()))
                    v = QVariant(qlonglong(it->key));
            } else {
                QHash<qint64, bool> &known = state.inDatabase[r.parent];
                const auto it = known.constFind(old);
                found = it != known.constEnd() ? *it : (known[old] = RecordExists(c, r.parent, old));
            }
            if (!found)
                throw ExchangeError{Place(name, row.number, r.position, fields[size_t(r.position)].name) +
                                    QStringLiteral(": no ") + parentName.toLower() + QStringLiteral(" has the record number ") +
                                    QString::number(old) +
                                    (r.parentImported ? QStringLiteral(" in the sheet '") + parentName + QLatin1Char('\'')
                                                      : QStringLiteral(" in the database (its sheet is not imported)"))};
        }
        // A record number that stands twice is refused whether or not other sheets refer to it.
        if (keys) {
            const auto seen = keys->constFind(*key);
            if (seen != keys->constEnd())
                throw ExchangeError{Place(name, row.number, 0, fields[0].name) + QStringLiteral(": the record number ") +
                                    QString::number(*key) + QStringLiteral(" stands in row ") +
                                    QString::number(seen->sheetRow) + QStringLiteral(" as well")};
        }
        const qint64 newKey = appender.Append(values, Place(name, row.number, 0));
        if (keys)
            keys->insert(*key, {newKey, row.number});
        ++appended;
        progress.SetText(name + QStringLiteral(" row: ") + CountText(row.number));
        const double value = from + (to - from) * std::min(rows->Fraction(), 0.99);
        if (value >= shown + 0.005)
            progress.SetValue(shown = value);
        progress.ProcessEvents();
    }
    // New keys that no sheet still to come refers to are let go.
    if (parent && !childChosen)
        state.newKeys.erase(table);
    for (const TableReference &r : TableReferences())
        if (r.child == table)
            state.newKeys.erase(r.parent);
    return appended;
}

} // namespace

ImportCounts ImportWorkbook(db::Connection &connection, xlsx::WorkbookFile &workbook, const SheetChoice &chosen,
                            ExchangeProgress &progress)
{
    // A chosen sheet that the workbook lacks refuses it before anything is read.
    for (int t = 0; t < InputTableCount; ++t) {
        const QString name = QLatin1String(Member(ExchangeTable(t)).name);
        if (chosen[size_t(t)] && !workbook.FindSheet(name))
            throw ExchangeError{QStringLiteral("the workbook has no sheet '") + name + QLatin1Char('\'')};
    }

    db::Error error;
    if (!connection.Begin(&error))
        throw WriteFailure(error);
    ImportCounts counts;
    try {
        ImportState state;
        state.chosen = chosen;
        ConstraintsAside aside(connection);
        int done = 0;
        const int total = int(std::count(chosen.begin(), chosen.end(), true));
        for (ExchangeTable table : AppendOrder()) {
            if (!chosen[size_t(table)])
                continue;
            const double from = SheetShare * done;
            const double to = ++done == total ? 1.0 : SheetShare * done;
            counts[table] = ImportSheet(connection, workbook, table, state, progress, from, to);
            progress.SetValue(to);
            progress.ProcessEvents();
        }
        aside.Restore();
        for (int t = 0; t < InputTableCount; ++t)
            if (counts.rows[size_t(t)] > 0)
                CheckTable(connection, ExchangeTable(t));
        if (!connection.Commit(&error))
            throw WriteFailure(error);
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
        const auto workbook = xlsx::WorkbookFile::Open(file, &fault);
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
        Ui().Message(e.busy ? e.description : refused + e.description + QLatin1Char('.'));
    }
    progress.Unload();
}

} // namespace tarv::exchange
