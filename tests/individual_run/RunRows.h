#pragma once
// Rows of the run's queries built in memory for the stage tests, and the installed model settings.

#include "Database.h"
#include "ErrorOf.h"
#include "feeding/UnitConversion.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace tarv::test {

// The model settings installed beside the program (item 13 = 0.96, item 15 = 0.4536).
inline ModelSettingsArray InstalledSettings()
{
    return {1.12, 1, 1.12, 1, 0.96, 1, 1, 0.92, 1.08, 1, 478, 0.75, 0.2, 0.96, 0.891, 0.4536, 2.54, 1.609344, 0.05};
}

// One row as field name -> value; an invalid QVariant is Null.
using Fields = std::map<QString, QVariant>;

// Rows with the columns of the first row's fields (every row must name the same fields).
inline db::Rows RowsOf(const std::vector<Fields> &rows)
{
    db::Rows result;
    auto columns = std::make_shared<db::Columns>();
    if (!rows.empty())
        for (const auto &[name, value] : rows.front()) {
            columns->names << name;
            columns->declaredTypes << QString();
        }
    result.columns = columns;
    for (const Fields &row : rows) {
        QVariantList values;
        for (const QString &name : columns->names)
            values << row.at(name);
        result.rows.push_back(values);
    }
    return result;
}

inline db::Record RecordOf(const Fields &fields) { return RowsOf({fields}).At(0); }

inline const QVariant Null = QVariant();

} // namespace tarv::test
