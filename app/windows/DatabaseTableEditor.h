#pragma once
// The seven table buttons of the scenario window's "Individual Management" tab: an editor on one table of
// the chosen database.

#include "TableEditor.h"

#include <QString>

#include <memory>

namespace tarv {

// The tables that an editor opens: a fixed list, never a text.
enum class EditorTable { Pen, Owner, Diet, Feed, Animal, Period, Marbling };

// The table, and the key fields that order its records ("Feed": DietRecord, FeedRecord).
const TableSource &SourceOf(EditorTable table);

// A table button: an editor on the table of the database, opened and ready to be shown. With no path or
// no such file, message 101 and no editor; a file whose table cannot be read gets the data error
// message and no editor.
std::unique_ptr<TableEditor> OpenTableEditor(const QString &databasePath, EditorTable table);

} // namespace tarv
