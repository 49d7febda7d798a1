#include "RecordMatching.h"

#include <QHashFunctions>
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
// A record that no key names, once the file's structure has changed: its rowid may name another record.
const QString RestructuredText = QStringLiteral(
    "the file's structure has changed since the records were read (a compaction, by another program or by this "
    "one, renumbers the records of a table without a key), so this record cannot be found with certainty.") +
    RefreshAdvice;
// No record holds the values read any more, and no rowid tells which record it was.
const QString ChangedOrGoneText = QStringLiteral("the record has been changed or deleted since it was read; another "
                                                 "program or window has changed, deleted or replaced it. Nothing was "
                                                 "saved.");
// A table whose rowid cannot be read: its values alone tell its records apart.
const QString ReadAlikeText = QStringLiteral(
    "the table has no key, another record held the same values as this one when they were read, and records have "
    "been changed or deleted since, so it cannot be found alone.") + RefreshAdvice;

// A hash of values that SameAsStored finds alike.
size_t HashOfValues(const QVariantList &values)
{
    size_t hash = 0;
    for (const QVariant &v : values) {
        size_t one = 0;
        if (v.isValid()) {
            switch (v.typeId()) {
            case QMetaType::LongLong:
                one = qHash(v.toLongLong());
                break;
            case QMetaType::Double:
                one = qHash(v.toDouble());
                break;
            case QMetaType::QByteArray:
                one = qHash(v.toByteArray());
                break;
            default:
                one = IsForeignText(v) ? qHash(v.value<db::ForeignText>().bytes) : qHash(v.toString());
            }
        }
        hash = hash * 31 + one + size_t(v.typeId());
    }
    return hash;
}

bool SameValues(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype c = 0; c < a.size(); ++c)
        if (!SameAsStored(a[c], b[c]))
            return false;
    return true;
}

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

bool SameAsStored(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.typeId() == b.typeId() && a == b;
}

int RecordsReadAlike::Count(const QVariantList &values)
{
    if (!counted_) {
        counted_ = true;
        if (each_)
            each_([this](const QVariantList &read) { byValues_.emplace(HashOfValues(read), read); });
    }
    int alike = 0;
    const auto [first, last] = byValues_.equal_range(HashOfValues(values));
    for (auto it = first; it != last; ++it)
        alike += SameValues(it->second, values);
    return alike;
}

QString QuotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool IsForeignText(const QVariant &value) { return value.metaType() == QMetaType::fromType<db::ForeignText>(); }

bool IsRecordRefusal(const db::Error &error) { return error.code == RefusalCode && error.source == RefusalSource; }

RecordWriter::RecordWriter(db::Connection &connection, const QString &table, const QStringList &fields,
                           const RecordIdentity &identity, RecordsReadAlike::EachRecord readRecords)
    : connection_(connection), table_(table), fields_(fields), identity_(identity), readAlike_(std::move(readRecords)),
      utf16_(identity.encoding.startsWith(QLatin1String("UTF-16")))
{
}

bool RecordWriter::Begin(db::Error *error)
{
    written_.clear();
    restructured_ = false;
    if (identity_.rowidName.isEmpty())
        return true;
    const auto version = connection_.Select(QStringLiteral("PRAGMA schema_version"), {}, error);
    if (!version)
        return false;
    restructured_ = version->Empty() || version->At(0).Value(0).toLongLong() != identity_.schemaVersion;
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

bool RecordWriter::HasKey(const QVariantList &values) const
{
    if (identity_.keyFields.empty())
        return false;
    // A key field of a table with a rowid may hold Null, in as many records as like.
    for (const int c : identity_.keyFields)
        if (!values.value(c).isValid())
            return false;
    return true;
}

void RecordWriter::NotFound(const RecordAsRead &read, const QString &prefix, db::Error *error)
{
    QStringList terms;
    db::Params params;
    if (read.rowid.isValid() && !restructured_) {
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
    const qlonglong rowid = read.rowid.toLongLong();
    // Under its rowid, which names the record read as long as the file's structure is as it was read.
    if (byRowid && !restructured_) {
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
    // Under its primary key, which no other record shares. In a table WITHOUT ROWID the statement's own
    // condition finds it; with a rowid, the one record holding the values read gives the rowid to write under.
    if (HasKey(read.values)) {
        if (!byRowid) {
            if (!Run(statement, values, read.values, QVariant(), error))
                return false;
            if (connection_.Changes() == 1)
                return true;
            NotFound(read, prefix, error);
            return false;
        }
        const auto holding = HoldingNow(read.values, error);
        if (!holding)
            return false;
        if (holding->size() == 1) {
            if (!Run(statement, values, read.values, holding->front(), error))
                return false;
            if (connection_.Changes() == 1) {
                written_.insert(holding->front().toLongLong());
                return true;
            }
        }
        // More than one record under one key: the table is no longer the one read.
        if (holding->size() > 1)
            Refuse(RestructuredText, prefix, error);
        else
            NotFound(read, prefix, error);
        return false;
    }
    const int alike = readAlike_.Count(read.values);
    const auto holding = HoldingNow(read.values, error);
    if (!holding)
        return false;
    // Without a key, after a change of the structure: under its rowid, only when no other record held the
    // values read and no other holds them now. Where none holds them, the rowid cannot tell whether the
    // record was changed or deleted.
    if (byRowid) {
        if (alike == 1 && holding->size() == 1 && holding->front().toLongLong() == rowid) {
            if (!Run(statement, values, read.values, read.rowid, error))
                return false;
            if (connection_.Changes() == 1) {
                written_.insert(rowid);
                return true;
            }
        }
        Refuse(holding->empty() ? ChangedOrGoneText : RestructuredText, prefix, error);
        return false;
    }
    // A table whose rowid cannot be read: the one record that held the values read and holds them now.
    if (alike == 1 && holding->size() == 1) {
        if (!Run(statement, values, read.values, QVariant(), error))
            return false;
        if (connection_.Changes() == 1)
            return true;
    }
    if (holding->size() > 1)
        Refuse(NotAloneText, prefix, error);
    else if (alike > 1)
        Refuse(ReadAlikeText, prefix, error);
    else
        NotFound(read, prefix, error);
    return false;
}

} // namespace tarv
