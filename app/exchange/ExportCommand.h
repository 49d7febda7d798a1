#pragma once
// The export: the database of the window copied into an exchange workbook (.xlsx) or an exchange text
// file. The file is written whole beside the target and takes its place only when complete, so that a
// failure leaves the previous file as it was.

#include "Database.h"
#include "ExchangeProgress.h"
#include "ExchangeTables.h"
#include "ImpExpWindow.h"

#include <QString>

#include <array>

namespace tarv::exchange {

// Records written per member, in the writer order (Animal .. Result).
struct ExportCounts {
    std::array<qint64, ExchangeTableCount> records{};
    qint64 &operator[](ExchangeTable t) { return records[size_t(t)]; }
    qint64 operator[](ExchangeTable t) const { return records[size_t(t)]; }
};

// The "&Export" command: progress window, database, file dialog, questions, the file, summary.
void ExportCommand(const ExchangeOptions &options, ExchangeProgress &progress);

// The summary text of a finished export.
QString ExportSummary(const QString &file, const ExportCounts &counts);

// One state of the database for a whole export: a read transaction from before the first record to after
// the last, so that another program's changes meanwhile wait for its end and no file shows two states.
// Exporting the results of a database that has never had its results step needs the write lock for the
// results' work table, made empty for the read and taken away again, never written to the file. Inside a
// transaction of the caller it does nothing. ExchangeError when the database cannot be read: one that
// another connection holds longer than the wait gets db::BusyMessage().
class ExportReading {
public:
    ExportReading(db::Connection &connection, bool withResults);
    ~ExportReading();
    ExportReading(const ExportReading &) = delete;
    ExportReading &operator=(const ExportReading &) = delete;

private:
    db::Connection &connection_;
    bool open_ = false;
};

// The two writers, on an open database, each in one ExportReading; ExchangeError when they fail (the
// target is then unchanged).
ExportCounts WriteExchangeWorkbook(db::Connection &connection, const ExchangeOptions &options,
                                   const QString &target, ExchangeProgress &progress);
ExportCounts WriteExchangeText(db::Connection &connection, const ExchangeOptions &options, const QString &target,
                               ExchangeProgress &progress);

// The text file's form of one value of a field of the given kind (UTF-8, without the comma).
std::string TextItem(const QVariant &value, db::FieldKind kind);

// The most records a sheet takes below its header row.
inline constexpr qint64 SheetRecordLimit = 1048575;

} // namespace tarv::exchange
