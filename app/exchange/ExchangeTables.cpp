/*
 * Holds the fixed description of the exchange tables and the small lookups built on it. The member
 * list drives the rest: Member() picks a table's entry, from which the export's SELECT, the
 * computed columns and the sheet names are derived. The references and the parents-first order
 * describe the same tables for the import and have to agree with each other.
 */
#include "ExchangeTables.h"

namespace tarv::exchange {

const std::array<TableMember, ExchangeTableCount> &ExportMembers()
{
    // The entries must stand in the order of the ExchangeTable enumerators, because Member() uses
    // the enumerator's value as the index.
    static const std::array<TableMember, ExchangeTableCount> members = {{
        {ExchangeTable::Animal, "Animal", "AnimalRecord", "AnimalRecord", -1, 4, true, true, "Animals: "},
        {ExchangeTable::Period, "Period", "PeriodRecord", "PeriodRecord", 7, 2, false, false, "Periods: "},
        {ExchangeTable::Feed, "Feed", "FeedRecord", "DietRecord, FeedRecord", 6, 2, true, true, "Feeds: "},
        {ExchangeTable::Diet, "Diet", "DietRecord", "DietRecord", 11, 2, true, true, "Diets: "},
        {ExchangeTable::Owner, "Owner", "OwnerRecord", "OwnerRecord", -1, 2, true, true, "Owners: "},
        {ExchangeTable::Pen, "Pen", "PenRecord", "PenRecord", 5, 2, false, false, "Pens: "},
        {ExchangeTable::Result, "Result", nullptr, nullptr, -1, 5, true, false, "Results: "},
    }};
    return members;
}

const TableMember &Member(ExchangeTable table) { return ExportMembers()[size_t(table)]; }

bool IsOutputColumn(ExchangeTable table, int position)
{
    // The computed columns of Animal are scattered: 29, 32 and 33 lie between them and are not
    // computed, so one first position cannot describe them.
    if (table == ExchangeTable::Animal)
        return position == 28 || position == 30 || position == 31 || (position >= 34 && position <= 38);
    // Period's 7 makes position 6 an input and 7 and later computed; -1 means that no column is.
    const int first = Member(table).firstOutput;
    return first >= 0 && position >= first;
}

QString TableSelect(ExchangeTable table)
{
    const TableMember &m = Member(table);
    return QStringLiteral("SELECT * FROM ") + QLatin1String(m.name) + QStringLiteral(" ORDER BY ") +
           QLatin1String(m.orderBy);
}

QString ResultQueryName(bool projection)
{
    return projection ? QStringLiteral("ResultProjection_Individual") : QStringLiteral("ResultPerformance_Individual");
}

const std::array<TableReference, 4> &TableReferences()
{
    static const std::array<TableReference, 4> references = {{
        {ExchangeTable::Diet, "PenRecord", ExchangeTable::Pen},
        {ExchangeTable::Feed, "DietRecord", ExchangeTable::Diet},
        {ExchangeTable::Period, "AnimalRecord", ExchangeTable::Animal},
        {ExchangeTable::Animal, "OwnerRecord", ExchangeTable::Owner},
    }};
    return references;
}

std::optional<TableReference> ReferenceOf(ExchangeTable child, const QString &field)
{
    for (const TableReference &r : TableReferences())
        if (r.child == child && field.compare(QLatin1String(r.field), Qt::CaseInsensitive) == 0)
            return r;
    return std::nullopt;
}

const std::array<ExchangeTable, InputTableCount> &ParentsFirst()
{
    static const std::array<ExchangeTable, InputTableCount> order = {
        ExchangeTable::Owner, ExchangeTable::Pen,    ExchangeTable::Diet,
        ExchangeTable::Feed,  ExchangeTable::Animal, ExchangeTable::Period,
    };
    return order;
}

bool IsExchangeSheetName(const QString &name)
{
    for (const TableMember &m : ExportMembers())
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ColumnLetters(int column)
{
    QString letters;
    // The letters come from the last to the first, and there is no zero digit, hence the n - 1.
    // Column 27 starts with n = 28: 27 % 26 = 1 gives "B", then n = 27 / 26 = 1 gives "A", so
    // "AB". Column 25 gives "Z" and ends there.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

} // namespace tarv::exchange
