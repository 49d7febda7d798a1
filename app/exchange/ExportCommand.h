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

// The two writers, on an open database; ExchangeError when they fail (the target is then unchanged).
ExportCounts WriteExchangeWorkbook(db::Connection &connection, const ExchangeOptions &options,
                                   const QString &target, ExchangeProgress &progress);
ExportCounts WriteExchangeText(db::Connection &connection, const ExchangeOptions &options, const QString &target,
                               ExchangeProgress &progress);

// The text file's form of one value of a field of the given kind (UTF-8, without the comma).
std::string TextItem(const QVariant &value, db::FieldKind kind);

// The most records a sheet takes below its header row.
inline constexpr qint64 SheetRecordLimit = 1048575;

} // namespace tarv::exchange
