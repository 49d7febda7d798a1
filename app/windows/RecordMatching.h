#pragma once
// How the table editor finds again a record that it read, to change or delete that record and no other:
// under its rowid, or by its primary key in a table WITHOUT ROWID, and always holding every value read,
// compared as stored (storage class and bytes, in the file's own encoding). Where nothing else tells the
// records apart (another program's compaction has renumbered the rowids of a table without an integer key,
// or the table's own fields bear every name of the rowid) a record is found by its values alone, and taken
// only when it is the one record that held them when read and the one that holds them now, apart from those
// that the same write has already changed or deleted. Otherwise nothing is written, and the refusal says
// what happened to the record.

#include "Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace tarv {

// How the edits find a record of the table again, apart from any other that holds the same values.
struct RecordIdentity {
    // The record's rowid, read after the table's fields under this name; empty when the schema makes the
    // table WITHOUT ROWID or a field of its own bears every name of it.
    QString rowidName;
    // Without a rowid: the fields of the primary key, when the table has one.
    std::vector<int> keyFields;
    // The file's text encoding ("UTF-8", "UTF-16le" or "UTF-16be") and its schema version when the
    // records were read. A compaction gives the schema a new version, so an unchanged one tells that
    // every rowid still names the record it named.
    QString encoding;
    qlonglong schemaVersion = -1;
};

// A record as it was read: its fields as stored, and its rowid (invalid when it is not read).
struct RecordAsRead {
    QVariantList values;
    QVariant rowid;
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
    // readAlike gives how many of the records read held exactly these values (the record itself included).
    RecordWriter(db::Connection &connection, const QString &table, const QStringList &fields,
                 const RecordIdentity &identity, std::function<int(const QVariantList &values)> readAlike);

    // Reads whether the file's schema is still the one read; false and *error when it cannot be read.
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
    // A record that is not where it was read: gone when its rowid (or its key) names none, else changed.
    void NotFound(const RecordAsRead &read, const QString &prefix, db::Error *error);
    void Refuse(const QString &text, const QString &prefix, db::Error *error) const;

    db::Connection &connection_;
    QString table_;
    QStringList fields_;
    RecordIdentity identity_;
    std::function<int(const QVariantList &)> readAlike_;
    bool utf16_ = false;
    bool renumbered_ = false;       // the schema has changed since the read: a rowid may name another record
    std::set<qlonglong> written_;   // the rowids of the records changed or deleted so far
};

} // namespace tarv
