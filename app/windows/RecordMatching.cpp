#include "RecordMatching.h"

#include <QSysInfo>

#include <sqlite3.h>

#include <utility>

namespace tarv {
namespace {

// A record that the edits cannot find as it was read: the program's own refusal.
constexpr int RefusalCode = SQLITE_NOTFOUND;
const QString RefusalSource = QStringLiteral("TARV");

const QString GoneText = QStringLiteral("the record is no longer in the database; another program or window "
                                        "has deleted or replaced it. Nothing was saved.");
const QString ChangedText = QStringLiteral("the record has been changed since it was read; another program or "
                                           "window has changed or replaced it. Nothing was saved.");
const QString NotAloneText = QStringLiteral("the table has no key, and another record holds the same values as "
                                            "this one, so the record cannot be changed or deleted alone. Nothing "
                                            "was saved.");
// What lets the user make the edit again: Refresh asks whether to save first, and only No reads again.
const QString RefreshAdvice = QStringLiteral(" To change or delete it, press Refresh, answer No to read the records "
                                             "again without your changes, and make your changes again. Nothing was "
                                             "saved.");
const QString RenumberedText = QStringLiteral(
    "the table has no key, its records have been renumbered, changed or deleted since they were read (another program "
    "may have compacted the database), and more than one record now holds the values of this one, so it cannot be "
    "found alone.") + RefreshAdvice;
const QString ReadAlikeText = QStringLiteral(
    "the table has no key, another record held the same values as this one when they were read, and records have "
    "been renumbered, changed or deleted since (another program may have compacted the database), so it cannot be "
    "found alone.") + RefreshAdvice;

// The storage class of a value read as stored (see db::Connection::SelectAsStored); empty for Null.
QString StorageClassOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return QStringLiteral("integer");
    case QMetaType::Double:
        return QStringLiteral("real");
    case QMetaType::QByteArray:
        return QStringLiteral("blob");
    default:
        return QStringLiteral("text");
    }
}

// Whether a text bound as a parameter reaches the engine as stored in a file of UTF-16: one bound as UTF-8
// is converted, and the conversion turns U+FFFE and U+FFFF into U+FFFD; code units bound as UTF-16 lose a
// leading U+FEFF or U+FFFE as a byte order mark.
bool BindsAsStoredInUtf16(const QVariant &text)
{
    if (IsForeignText(text))
        return false;
    const QString s = text.toString();
    return !s.contains(QChar(0xFFFE)) && !s.contains(QChar(0xFFFF));
}

// A text's bytes as a file stored as UTF-16 in that byte order holds them.
QByteArray StoredUtf16Bytes(const QVariant &text, bool bigEndian)
{
    QByteArray bytes;
    if (IsForeignText(text)) {
        bytes = text.value<db::ForeignText>().bytes;
    } else {
        const QString s = text.toString();
        bytes = QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    }
    if (bigEndian != (QSysInfo::ByteOrder == QSysInfo::BigEndian))
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

} // namespace

QString QuotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool IsForeignText(const QVariant &value) { return value.metaType() == QMetaType::fromType<db::ForeignText>(); }

bool IsRecordRefusal(const db::Error &error) { return error.code == RefusalCode && error.source == RefusalSource; }

RecordWriter::RecordWriter(db::Connection &connection, const QString &table, const QStringList &fields,
                           const RecordIdentity &identity, std::function<int(const QVariantList &values)> readAlike)
    : connection_(connection), table_(table), fields_(fields), identity_(identity), readAlike_(std::move(readAlike)),
      utf16_(identity.encoding.startsWith(QLatin1String("UTF-16")))
{
}

bool RecordWriter::Begin(db::Error *error)
{
    written_.clear();
    renumbered_ = false;
    if (identity_.rowidName.isEmpty())
        return true;
    const auto version = connection_.Select(QStringLiteral("PRAGMA schema_version"), {}, error);
    if (!version)
        return false;
    renumbered_ = version->Empty() || version->At(0).Value(0).toLongLong() != identity_.schemaVersion;
    return true;
}

QString RecordWriter::Term(int field, const QVariant &value, char prefix, db::Params &params, bool sameClass) const
{
    const QString quoted = QuotedName(fields_.value(field));
    const QString storage = StorageClassOf(value);
    if (storage.isEmpty())
        return quoted + QStringLiteral(" IS NULL");
    const QString name = QLatin1Char(prefix) + QString::number(field);
    const bool text = storage == QLatin1String("text");
    const QString sameStorage = QStringLiteral("typeof(") + quoted + QStringLiteral(") = '") + storage + QStringLiteral("' AND ");
    // A text that no parameter gives the engine as stored: its bytes, compared without any conversion.
    if (text && utf16_ && !BindsAsStoredInUtf16(value)) {
        params.emplace_back(name, StoredUtf16Bytes(value, identity_.encoding.endsWith(QLatin1String("be"), Qt::CaseInsensitive)));
        return sameStorage + QStringLiteral("CAST(") + quoted + QStringLiteral(" AS BLOB) = :") + name;
    }
    params.emplace_back(name, value);
    return (sameClass ? sameStorage + quoted + QStringLiteral(" = :") : quoted + QStringLiteral(" IS :")) + name +
           (text ? QStringLiteral(" COLLATE BINARY") : QString());
}

// The record as it was read: every field holding what it held, of the same storage class and, for a text,
// byte for byte, whatever the field's collation (Null included), and under its rowid when one is given. A
// record that another program or window has changed since, or put in its place under the same key, is not
// found; a text stored in another encoding than UTF-8 is.
QString RecordWriter::Condition(const QVariantList &values, const QVariant &rowid, db::Params &params) const
{
    QStringList terms;
    if (rowid.isValid()) {
        terms << identity_.rowidName + QStringLiteral(" = :id");
        params.emplace_back(QStringLiteral("id"), rowid);
    }
    for (int c = 0; c < values.size(); ++c)
        terms << Term(c, values[c], 'r', params);
    return terms.join(QStringLiteral(" AND "));
}

bool RecordWriter::Run(const QString &statement, const db::Params &values, const QVariantList &read,
                       const QVariant &rowid, db::Error *error)
{
    db::Params params = values;
    const QString where = Condition(read, rowid, params);
    return connection_.Execute(statement + QStringLiteral(" WHERE ") + where, params, error);
}

std::optional<std::vector<QVariant>> RecordWriter::HoldingNow(const QVariantList &values, db::Error *error)
{
    db::Params params;
    const QString where = Condition(values, QVariant(), params);
    const bool rowid = !identity_.rowidName.isEmpty();
    const auto found = connection_.Select(QStringLiteral("SELECT ") + (rowid ? identity_.rowidName : QStringLiteral("NULL")) +
                                              QStringLiteral(" FROM ") + QuotedName(table_) + QStringLiteral(" WHERE ") +
                                              where + QStringLiteral(" LIMIT ") + QString::number(written_.size() + 2),
                                          params, error);
    if (!found)
        return std::nullopt;
    std::vector<QVariant> holding;
    for (size_t r = 0; r < found->Count() && holding.size() < 2; ++r) {
        const QVariant id = found->At(r).Value(0);
        if (!rowid || written_.count(id.toLongLong()) == 0)
            holding.push_back(rowid ? id : QVariant());
    }
    return holding;
}

void RecordWriter::NotFound(const RecordAsRead &read, const QString &prefix, db::Error *error)
{
    QStringList terms;
    db::Params params;
    if (read.rowid.isValid()) {
        terms << identity_.rowidName + QStringLiteral(" = :id");
        params.emplace_back(QStringLiteral("id"), read.rowid);
    } else {
        const std::vector<int> key = identity_.keyFields.empty() ? std::vector<int>{0} : identity_.keyFields;
        for (const int c : key)
            terms << Term(c, read.values.value(c), 'k', params, false);
    }
    const auto found = connection_.Select(QStringLiteral("SELECT 1 FROM ") + QuotedName(table_) + QStringLiteral(" WHERE ") +
                                              terms.join(QStringLiteral(" AND ")),
                                          params, error);
    if (found)
        Refuse(found->Empty() ? GoneText : ChangedText, prefix, error);
}

void RecordWriter::Refuse(const QString &text, const QString &prefix, db::Error *error) const
{
    *error = {RefusalCode, prefix + text, RefusalSource};
}

bool RecordWriter::Write(const QString &statement, const db::Params &values, const RecordAsRead &read,
                         const QString &prefix, db::Error *error)
{
    const bool byRowid = read.rowid.isValid();
    // Under its rowid, which names the record read as long as nothing has renumbered the table.
    if (byRowid && !renumbered_) {
        const qlonglong rowid = read.rowid.toLongLong();
        if (written_.count(rowid) == 0) {
            if (!Run(statement, values, read.values, read.rowid, error))
                return false;
            if (connection_.Changes() == 1) {
                written_.insert(rowid);
                return true;
            }
        }
        NotFound(read, prefix, error);
        return false;
    }
    // Under its primary key (a table WITHOUT ROWID), which no other record shares.
    if (!byRowid && !identity_.keyFields.empty()) {
        if (!Run(statement, values, read.values, QVariant(), error))
            return false;
        if (connection_.Changes() == 1)
            return true;
        NotFound(read, prefix, error);
        return false;
    }
    // By its values alone (a compaction has renumbered the table, or it has no rowid to read): the one record
    // that held them when read and the one that holds them now, apart from those written already.
    const int alike = readAlike_(read.values);
    const auto holding = HoldingNow(read.values, error);
    if (!holding)
        return false;
    if (alike == 1 && holding->size() == 1) {
        const QVariant rowid = holding->front();
        if (!Run(statement, values, read.values, rowid, error))
            return false;
        if (connection_.Changes() == 1) {
            if (rowid.isValid())
                written_.insert(rowid.toLongLong());
            return true;
        }
    }
    if (holding->size() > 1)
        Refuse(byRowid ? RenumberedText : NotAloneText, prefix, error);
    else if (alike > 1)
        Refuse(ReadAlikeText, prefix, error);
    else
        NotFound(read, prefix, error);
    return false;
}

} // namespace tarv
