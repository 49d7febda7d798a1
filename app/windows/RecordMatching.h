#pragma once
// How the table editor finds again a record that it read, to change or delete that record and no other,
// always holding every value read, compared as stored (storage class and bytes, in the file's own encoding):
// - while the file's structure is as it was read, under its rowid;
// - once the structure has changed (a compaction may renumber the rowids of a table without an integer key;
//   any CREATE or DROP changes the structure too), by its primary key, which names one record whatever
//   happened to the rowids; without a key, under its rowid only when no other record held its values when
//   read and no other holds them now. Anything else cannot be found with certainty, and is refused;
// - in a table WITHOUT ROWID, by its primary key;
// - in a table whose own fields bear every name of the rowid, by its values alone: the one record that
//   held them when read and the one that holds them now.
// Records that the same write has already changed or deleted are never counted or taken. Otherwise nothing
// is written, and the refusal says what is known of the record.

#include "Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarv {

// How the edits find a record of the table again, apart from any other that holds the same values.
struct RecordIdentity {
    // The record's rowid, read after the table's fields under this name; empty when the schema makes the
    // table WITHOUT ROWID or a field of its own bears every name of it.
    QString rowidName;
    // The fields of the primary key, when the table has one (with a rowid too: after a compaction the key
    // still names the record it named).
    std::vector<int> keyFields;
    // The file's text encoding ("UTF-8", "UTF-16le" or "UTF-16be") and its schema version when the
    // records were read. A compaction gives the schema a new version, as does any other change of the
    // file's structure, so an unchanged one tells that every rowid still names the record it named.
    QString encoding;
    qlonglong schemaVersion = -1;
};

// A record as it was read: its fields as stored, and its rowid (invalid when it is not read).
struct RecordAsRead {
    QVariantList values;
    QVariant rowid;
};

// Whether two values read as stored are alike: the same storage class and the same content (a text byte
// for byte in the file's encoding; Null alike only to Null), as the condition that finds a record compares.
bool SameAsStored(const QVariant &a, const QVariant &b);

// The records as they were read, counted by their values: how many held exactly the values of one.
class RecordsReadAlike {
public:
    // each calls its argument with the values of every record read; it is called once, when the first
    // record is counted.
    using EachRecord = std::function<void(const std::function<void(const QVariantList &values)> &)>;
    explicit RecordsReadAlike(EachRecord each) : each_(std::move(each)) {}
    // How many records read held exactly these values (the record itself included).
    int Count(const QVariantList &values);

private:
    EachRecord each_;
    bool counted_ = false;
    std::unordered_multimap<size_t, QVariantList> byValues_;
};

// A table's or field's name quoted for a statement.
QString QuotedName(const QString &name);
// Whether a value read as stored is a text in another encoding than the file's (db::ForeignText).
bool IsForeignText(const QVariant &value);

// Whether a failed write is the refusal of a record that could not be found as read (its description is
// then the whole sentence to show, after the row it names).
bool IsRecordRefusal(const db::Error &error);

// The records of one write of the edits, inside the connection's open transaction.
class RecordWriter {
public:
    // readRecords gives the values of every record read.
    RecordWriter(db::Connection &connection, const QString &table, const QStringList &fields,
                 const RecordIdentity &identity, RecordsReadAlike::EachRecord readRecords);

    // Reads whether the file's structure is still the one read; false and *error when it cannot be read.
    bool Begin(db::Error *error);

    // Runs the UPDATE or DELETE statement (up to its WHERE, with the values of its parameters) on exactly
    // the record as read. False and *error (prefix first) when that record cannot be found alone as read
    // or the statement fails.
    bool Write(const QString &statement, const db::Params &values, const RecordAsRead &read, const QString &prefix,
               db::Error *error);

private:
    // The condition that holds for a field holding exactly the value as stored; with sameClass false, a
    // value of any storage class equal to it (a key looked up). Its parameter is named prefix and the field's
    // position.
    QString Term(int field, const QVariant &value, char prefix, db::Params &params, bool sameClass = true) const;
    // Every field holding the values read, and, when given, the rowid.
    QString Condition(const QVariantList &values, const QVariant &rowid, db::Params &params) const;
    bool Run(const QString &statement, const db::Params &values, const QVariantList &read, const QVariant &rowid,
             db::Error *error);
    // The records holding the values read now, apart from those this write has changed or deleted: their
    // rowids (or, without a rowid, as many invalid values), at most two.
    std::optional<std::vector<QVariant>> HoldingNow(const QVariantList &values, db::Error *error);
    // Whether the record read has a primary key that names it alone (no field of the key Null).
    bool HasKey(const QVariantList &values) const;
    // A record that is not where it was read: gone when its rowid (or its key) names none, else changed.
    void NotFound(const RecordAsRead &read, const QString &prefix, db::Error *error);
    void Refuse(const QString &text, const QString &prefix, db::Error *error) const;

    db::Connection &connection_;
    QString table_;
    QStringList fields_;
    RecordIdentity identity_;
    RecordsReadAlike readAlike_;
    bool utf16_ = false;
    bool restructured_ = false;     // the structure has changed since the read: a rowid may name another record
    std::set<qlonglong> written_;   // the rowids of the records changed or deleted so far
};

} // namespace tarv
