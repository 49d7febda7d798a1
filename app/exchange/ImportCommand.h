#pragma once
// The import: the table sheets of an exchange workbook appended to the database of the window, in one
// transaction. The chosen sheets are read as streams, parents before their children, and each row is
// checked (header row, values by the fields' declared types, record keys, references between the
// tables) and appended as it is read, with every reference translated to the new record key of its
// parent; the first fault refuses the workbook, and a refusal stores nothing.

#include "Database.h"
#include "ExchangeProgress.h"
#include "ExchangeTables.h"
#include "ImpExpWindow.h"
#include "WorkbookReader.h"

#include <QString>

#include <array>

namespace tarv::exchange {

// Rows appended per table, by ExchangeTable (Animal .. Pen).
struct ImportCounts {
    std::array<qint64, InputTableCount> rows{};
    qint64 &operator[](ExchangeTable t) { return rows[size_t(t)]; }
    qint64 operator[](ExchangeTable t) const { return rows[size_t(t)]; }
};

// The sheets to import, by ExchangeTable (Animal .. Pen).
using SheetChoice = std::array<bool, InputTableCount>;

// The "&Import" command: refusal of the text format, file dialog, questions, the import, summary.
void ImportCommand(const ExchangeOptions &options, ExchangeProgress &progress);

// Appends the chosen sheets of the workbook; ExchangeError (with nothing stored) when it refuses.
ImportCounts ImportWorkbook(db::Connection &connection, xlsx::WorkbookFile &workbook, const SheetChoice &chosen,
                            ExchangeProgress &progress);

QString ImportSummary(const QString &file, const ImportCounts &counts);

} // namespace tarv::exchange
