#pragma once
// The records an exchange file is made of: one table of the database in the export's order, or the
// chosen result query, read row by row; and the values' forms that both exports share.

#include "Database.h"
#include "ExchangeTables.h"
#include "RuntimeError.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace tarv::exchange {

// A failure of an export or import step, in the program's own words.
struct ExchangeError {
    QString description;
    bool busy = false;   // another program held the database longer than the wait: db::BusyMessage() alone
};

// The refusal of a file that cannot be written (a read-only one among them), in the words of both exports.
ExchangeError FileWriteError(const QString &target, const rt::RuntimeError &e);

class RecordSource {
public:
    // Opens the member's records on the connection: a table in its export order, or the result query
    // (gain projection or feed requirement). A database that has not had its results step yet gives the
    // result query's columns and no records. ExchangeError when the source cannot be opened.
    RecordSource(db::Connection &connection, ExchangeTable table, bool projectionResults);
    ~RecordSource();
    RecordSource(const RecordSource &) = delete;
    RecordSource &operator=(const RecordSource &) = delete;

    const QStringList &Names() const { return names_; }
    // What each column's declared type makes of it (Unknown for an expression).
    const std::vector<db::FieldKind> &Kinds() const { return kinds_; }
    int FieldCount() const { return int(names_.size()); }
    qint64 Total() const { return total_; }
    // The next record's values (Null: an invalid QVariant); false after the last one.
    bool Next(QVariantList &values);

private:
    db::Connection &c_;
    QStringList names_;
    std::vector<db::FieldKind> kinds_;
    qint64 total_ = 0;
    sqlite3_stmt *stmt_ = nullptr;
    std::optional<db::Rows> rows_;
    size_t nextRow_ = 0;
};

// The "Description" of every field of a table, by field name; ExchangeError naming the first field
// that has none.
QStringList FieldDescriptions(db::Connection &connection, ExchangeTable table, const QStringList &fields);

// A date as the database stores it ("yyyy-mm-dd", with " hh:mm:ss" for a time of day) as an
// automation date; nothing for other text.
std::optional<double> StoredDate(const QString &text);
// The stored form of a date: "yyyy-mm-dd", and " hh:mm:ss" when it has a time of day.
QString StoredDateText(double date);

// Whether a double holds the whole number exactly, as it does every one up to 2^53; past that it holds
// only some, and the exports write the number's digits instead.
bool FitsDouble(qint64 number);

// A count as the summaries show it: the digits behind one blank for the sign.
QString CountText(qint64 count);

} // namespace tarv::exchange
