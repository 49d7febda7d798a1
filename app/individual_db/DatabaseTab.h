#pragma once
// The database file commands of the scenario window's "Individual Management" tab: Open, New,
// "Compact DB" and the check of a path typed into the database box (InputCell(40)) when it loses the
// focus; the database controls, usable only while a database is chosen; the results binding.

#include <QString>

namespace tarv {

struct GrowState;

// The nine table and run buttons and the tab control SSTab3, always enabled or disabled together.
void SetDatabaseControlsEnabled(GrowState &s, bool enabled);

// Points the results grid at the database: its source is the file; its record source, when it has none
// yet, "ResultPerformance_Individual"; then reads the grid's records as the results step does.
void BindResultsToDatabase(GrowState &s, const QString &path);

// Open (BrowseDataBaseFile): chooses a working database. A file that is the template, not a database,
// damaged, or without the program's tables is refused; the previous choice stays.
void OpenDatabase_Click(GrowState &s);
// New (NewDatabase): creates a working database from the template under a chosen name.
void NewDatabase_Click(GrowState &s);
// "Compact DB" (Compact): compacts the database of the box in place.
void CompactDatabase_Click(GrowState &s);
// The database box has lost the focus: checks the typed path (relocating a moved file) and enables
// or disables the database controls.
void DatabasePath_LostFocus(GrowState &s);

} // namespace tarv
