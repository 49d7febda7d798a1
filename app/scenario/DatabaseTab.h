#pragma once
// The scenario window's "Individual Management" tab: the database file commands Open, New, "Compact DB"
// and the check of a path typed into the database box (InputCell(40)) when it loses the focus; the
// database controls, usable only while a database is chosen; the results binding and the results step as
// the window sees them; "Compute" and "Results".

#include "individual_db/AfsbwComputation.h"
#include "individual_db/DatabaseTabCommands.h"
#include "windows/DatabaseTableEditor.h"
#include "individual_db/ResultQueryBinding.h"
#include "individual_db/UpdateDataResult.h"

#include <QString>

#include <functional>
#include <optional>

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

// The table of a table button ("Command4" Pen, "Command9" Owner, "Command6" Diet, "Command15" Feed,
// "Command3" Animal, "Command8" Period, "Command2" Marbling); none for any other name.
std::optional<EditorTable> EditorTableOfButton(const QString &button);

// The "Compute" button (Command21): computes AFSBW on the database of InputCell(40). Without a method it
// says so and shows the page "Options" (SSTab4 = 2); failed steps are told in one message at the end; a
// database held by another connection longer than the wait gets db::BusyMessage() and is left as it was.
AfsbwOutcome Command21_Click(GrowState &s);
// The same inside the transaction of "Calculate" on its database.
AfsbwOutcome Command21_Click(GrowState &s, db::Connection &database);

// ResultQueryBinding: binds the grid to the database in InputCell(40) and the query of the options (the
// record source stays when none is chosen); with no "Sort by ?" box ticked, "Animal" is ticked first as a
// click would. Reads every record, fits the columns when "Auto resize columns to fit field size" is ticked
// (BindResultQuery), enables the grid and shows the "Simulation Result" page.
// It follows a results step that was saved: a read given up on a database another program holds says
// ResultsSavedNotShownBusyMessage().
void ResultQueryBinding(GrowState &s, const RunOptions &options, const TextWidth &textWidth = {});

// What the user reads when the saved results cannot be read back to be shown.
inline QString ResultsSavedNotShownBusyMessage()
{
    return QStringLiteral("The database is in use by another program or window; the results were saved, but they "
                          "cannot be shown now. Press \"Results\" in a moment to show them.");
}

// The results step on the database of the window (RunResultsStep), then, when the database holds pens,
// the binding of the results grid to the stored result query of the run options.
void UpdateDataResult(GrowState &s, const ResultsStepDisplay &display = {});

// "Results" (Command10): refused while CalculationPending is set; otherwise runs the results step
// (updateDataResult), whose failures offer Abort, Retry and Ignore, then disables "Compact DB". The
// progress window is closed (closeStatus) on every way out after the refusal.
void RefreshResults(GrowState &s, const std::function<void(GrowState &)> &updateDataResult,
                    const std::function<void()> &closeStatus = {});

} // namespace tarv
