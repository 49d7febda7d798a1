/*
 * Reads the records of one exchange member and converts dates and counts to and from text.
 * RecordSource has two ways of reading behind one Next(): an input table is stepped through a
 * prepared statement, record by record, while the result query is loaded into memory by the
 * constructor. Names, kinds and the total are known before the first Next(). The source keeps a
 * reference to the connection, which must therefore outlive it.
 */
#include "ExchangeSource.h"

#include "VbDate.h"
#include "RuntimeError.h"

#include <sqlite3.h>

#include <QRegularExpression>

namespace tarv::exchange {
namespace {

bool HasTable(db::Connection &c, const QString &name)
{
    const auto rows = c.Select(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = :n COLLATE NOCASE"),
                               {{QStringLiteral("n"), name}});
    return rows && !rows->Empty();
}


} // namespace

RecordSource::RecordSource(db::Connection &connection, ExchangeTable table, bool projectionResults) : c_(connection)
{
    if (table != ExchangeTable::Result) {
        const QString name = QLatin1String(Member(table).name);
        db::Error error;
        // The count and the select are two statements, so the total matches the records read as
        // long as both run in one transaction, such as the one ExportReading holds.
        const auto count = c_.Select(QStringLiteral("SELECT COUNT(*) FROM ") + name, {}, &error);
        if (!count)
            throw ExchangeError{QStringLiteral("The table ") + name + QStringLiteral(" cannot be read: ") + error.description};
        total_ = count->At(0).Value(0).toLongLong();
        const QByteArray sql = TableSelect(table).toUtf8();
        if (sqlite3_prepare_v2(c_.Handle(), sql.constData(), -1, &stmt_, nullptr) != SQLITE_OK) {
            const QString description = QString::fromUtf8(sqlite3_errmsg(c_.Handle()));
            // A constructor that throws gets no destructor call, so the statement is finalized
            // here.
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw ExchangeError{QStringLiteral("The table ") + name + QStringLiteral(" cannot be read: ") + description};
        }
        const int n = sqlite3_column_count(stmt_);
        for (int i = 0; i < n; ++i) {
            names_ << QString::fromUtf8(sqlite3_column_name(stmt_, i));
            const char *type = sqlite3_column_decltype(stmt_, i);
            kinds_.push_back(type ? db::KindOfDeclaredType(QString::fromUtf8(type)) : db::FieldKind::Unknown);
        }
        return;
    }

    const QString query = ResultQueryName(projectionResults);
    db::Error error;
    if (HasTable(c_, QStringLiteral("ResultTemp"))) {
        rows_ = c_.SelectStored(query, {}, &error);
    } else {
        // No results step has run: the query's work table is made empty for this read and taken away.
        const QString savepoint = QStringLiteral("tarv_export_results");
        // If the savepoint cannot be set, rows_ stays empty and the check below throws with the
        // savepoint's error.
        if (c_.Savepoint(savepoint, &error)) {
            const auto make = c_.FindStored(projectionResults ? QStringLiteral("CreateProjectionResultTemp")
                                                               : QStringLiteral("CreatePerformanceResultTemp"));
            if (make && c_.ExecuteStored(*make))
                c_.Execute(QStringLiteral("DELETE FROM ResultTemp"));
            // The query has to run before the rollback, which removes the work table again; the
            // rows stay usable afterwards because rows_ holds them in memory.
            rows_ = c_.SelectStored(query, {}, &error);
            c_.RollbackTo(savepoint);
        }
    }
    if (!rows_)
        throw ExchangeError{QStringLiteral("The result query ") + query + QStringLiteral(" cannot be read: ") + error.description};
    names_ = rows_->columns->names;
    for (const QString &type : rows_->columns->declaredTypes)
        kinds_.push_back(db::KindOfDeclaredType(type));
    total_ = qint64(rows_->Count());
}

RecordSource::~RecordSource()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

bool RecordSource::Next(QVariantList &values)
{
    values.clear();
    if (rows_) {
        if (nextRow_ >= rows_->Count())
            return false;
        values = rows_->rows[nextRow_++];
        return true;
    }
    // Stop at the first false: SQLite starts a finished statement over when it is stepped again. A
    // failed step throws instead of returning false, so that a broken read is not taken for the
    // end of the table.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        throw ExchangeError{QStringLiteral("A record cannot be read: ") + QString::fromUtf8(sqlite3_errmsg(c_.Handle()))};
    const int n = sqlite3_column_count(stmt_);
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values << db::ColumnValue(stmt_, i);
    return true;
}

QStringList FieldDescriptions(db::Connection &connection, ExchangeTable table, const QStringList &fields)
{
    const QString name = QLatin1String(Member(table).name);
    db::Error error;
    const auto rows = connection.Select(
        QStringLiteral("SELECT FieldName, Description FROM FieldDescription WHERE TableName = :t COLLATE NOCASE"),
        {{QStringLiteral("t"), name}}, &error);
    if (!rows)
        throw ExchangeError{QStringLiteral("The field descriptions cannot be read: ") + error.description};
    QStringList descriptions;
    for (const QString &field : fields) {
        bool found = false;
        // The result has one description per field, in the order of the fields given. The first
        // row with a matching name and a description that is not Null wins; an empty description
        // counts as found.
        for (size_t i = 0; i < rows->Count() && !found; ++i) {
            if (rows->rows[i].value(0).toString().compare(field, Qt::CaseInsensitive) == 0 &&
                !rows->rows[i].value(1).isNull()) {
                descriptions << rows->rows[i].value(1).toString();
                found = true;
            }
        }
        if (!found)
            throw ExchangeError{QStringLiteral("The field ") + field + QStringLiteral(" of the table ") + name +
                                QStringLiteral(" has no description.")};
    }
    return descriptions;
}

std::optional<double> StoredDate(const QString &text)
{
    // The time is optional, and so are its seconds. Groups that did not take part are captured as
    // empty text, which toInt() turns into 0: "2024-03-05 07:30" gives hour 7, minute 30, second
    // 0, and "2024-03-05" gives midnight.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    rt::DateParts p;
    p.year = m.captured(1).toInt();
    p.month = m.captured(2).toInt();
    p.day = m.captured(3).toInt();
    p.hour = m.captured(4).toInt();
    p.minute = m.captured(5).toInt();
    p.second = m.captured(6).toInt();
    if (p.year < 100 || p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31 || p.hour > 23 || p.minute > 59 ||
        p.second > 59)
        return std::nullopt;
    try {
        const double date = rt::MakeDate(p);
        // A day that the month does not have (2024-02-30) is not a date.
        if (rt::Day(date) != p.day)
            return std::nullopt;
        return date;
    } catch (const rt::RuntimeError &) {
        return std::nullopt;
    }
}

QString StoredDateText(double date)
{
    // The zero padding yields the form that StoredDate reads back: 5 March 2024 at 7:05 becomes
    // "2024-03-05 07:05:00", and at midnight just "2024-03-05".
    const rt::DateParts p = rt::SplitDate(date);
    QString text = QStringLiteral("%1-%2-%3")
                       .arg(p.year, 4, 10, QLatin1Char('0'))
                       .arg(p.month, 2, 10, QLatin1Char('0'))
                       .arg(p.day, 2, 10, QLatin1Char('0'));
    if (p.hour || p.minute || p.second)
        text += QStringLiteral(" %1:%2:%3")
                    .arg(p.hour, 2, 10, QLatin1Char('0'))
                    .arg(p.minute, 2, 10, QLatin1Char('0'))
                    .arg(p.second, 2, 10, QLatin1Char('0'));
    return text;
}

bool FitsDouble(qint64 number)
{
    // 2^53 is 9007199254740992. The next whole number, 9007199254740993, has no double of its own,
    // so the range ends here on both sides of zero.
    constexpr qint64 exact = qint64(1) << 53;
    return number >= -exact && number <= exact;
}

QString CountText(qint64 count)
{
    // A negative count has its minus sign in the place of the blank: 12 gives " 12" and -3 gives
    // "-3".
    return (count < 0 ? QString() : QStringLiteral(" ")) + QString::number(count);
}

} // namespace tarv::exchange
