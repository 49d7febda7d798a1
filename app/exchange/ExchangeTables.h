#pragma once
// The tables that the exchange files carry: the six input tables of the individual-management
// database and the result query, in the order the export writes them; their computed (output) columns;
// the references between the tables, which the import translates to the new record keys.

#include <QString>

#include <array>
#include <optional>

namespace tarv::exchange {

enum class ExchangeTable { Animal, Period, Feed, Diet, Owner, Pen, Result };
inline constexpr int ExchangeTableCount = 7;
inline constexpr int InputTableCount = 6;

struct TableMember {
    ExchangeTable table;
    const char *name;          // sheet, section and table name
    const char *key;           // the record key (field 0); nullptr for Result
    const char *orderBy;       // the export's row order
    int firstOutput;           // first computed field position, -1 when none (Animal lists its own)
    int freezeColumn;          // frozen panes at row 2 and this column (0-based): E2 4, C2 2, F2 5
    bool workbookPreparesProgress;
    bool textPreparesProgress;
    const char *countLabel;    // summary line of the export and import
};

// Writer order of the export: Animal, Period, Feed, Diet, Owner, Pen, Result.
const std::array<TableMember, ExchangeTableCount> &ExportMembers();
const TableMember &Member(ExchangeTable table);

// Whether the field at 0-based position p of the table is computed by the model runs.
bool IsOutputColumn(ExchangeTable table, int position);

// "SELECT * FROM Animal ORDER BY AnimalRecord", ...; Result has none.
QString TableSelect(ExchangeTable table);

// The result query the export writes: the gain-projection results or the feed-requirement results.
QString ResultQueryName(bool projection);

// A field of a child table that holds the record key of a parent table.
struct TableReference {
    ExchangeTable child;
    const char *field;
    ExchangeTable parent;
};
// Diet.PenRecord -> Pen, Feed.DietRecord -> Diet, Period.AnimalRecord -> Animal,
// Animal.OwnerRecord -> Owner. Animal.PenID is the user's pen number, not a record key.
const std::array<TableReference, 4> &TableReferences();
std::optional<TableReference> ReferenceOf(ExchangeTable child, const QString &field);

// The order in which the import writes the tables: every parent before its children.
const std::array<ExchangeTable, InputTableCount> &ParentsFirst();

// The names of the seven sheets of an exchange workbook.
bool IsExchangeSheetName(const QString &name);

// The column letters of a 0-based column: 0 "A", 27 "AB".
QString ColumnLetters(int column);

} // namespace tarv::exchange
