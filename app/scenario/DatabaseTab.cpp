/*
 * Handles the scenario window's database controls: choosing, creating, compacting and checking the
 * database file, computing AFSBW and showing the results. The handlers share the GrowState passed
 * to them, in which the path box says which database is in use and the enabled flags say whether
 * it can be worked with. Open and New finish their checks before they store a path, then bind the
 * result grid to it, enable the controls and, outside scenario loading, mark a calculation as
 * pending. RefreshResults refuses to run while that mark is set.
 */
#include "DatabaseTab.h"

#include "DatabaseTabInputs.h"
#include "GrowControls.h"
#include "GrowState.h"
#include "RunOptionHandlers.h"
#include "RuntimeError.h"
#include "UiServices.h"
#include "common/TARVModule.h"
#include "individual_db/DatabaseFiles.h"
#include "individual_db/DatabaseStrings.h"

#include <QFileInfo>

#include <algorithm>

namespace tarv {
namespace {

// The buttons that are switched on and off with the database. Command2 opens an editor table as
// well (see TableButtons) but is not in this list, so SetDatabaseControlsEnabled leaves it as it
// is.
const char *const DatabaseButtons[] = {"Command4", "Command9", "Command6", "Command15", "Command3",
                                       "Command8", "Command5", "Command10", "Command7"};

struct TableButton {
    const char *button;
    EditorTable table;
};

constexpr TableButton TableButtons[] = {
    {"Command4", EditorTable::Pen},     {"Command9", EditorTable::Owner},   {"Command6", EditorTable::Diet},
    {"Command15", EditorTable::Feed},   {"Command3", EditorTable::Animal},  {"Command8", EditorTable::Period},
    {"Command2", EditorTable::Marbling},
};

// SSTab3 pages.
constexpr int SimulationResultPage = 0;
// SSTab4 pages.
constexpr int OptionsPage = 2;

FileDialogRequest DatabaseDialog(const QString &title)
{
    FileDialogRequest request;
    request.title = title;
    request.folder = DocumentsFolder() + QStringLiteral("/DELV/TARV Files");
    request.filter = QStringLiteral("All Files (*.*);;Access Files (*.MDB *.mdb)");
    request.selectedFilter = 1;
    return request;
}

} // namespace

void SetDatabaseControlsEnabled(GrowState &s, bool enabled)
{
    s.Control(QStringLiteral("SSTab3")).enabled = enabled;
    for (const char *name : DatabaseButtons)
        s.Control(QString::fromLatin1(name)).enabled = enabled;
}

void BindResultsToDatabase(GrowState &s, const QString &path)
{
    s.Adodc1.databasePath = path;
    // The default source is set only when there is none, so a query bound earlier stays in force
    // when the database changes.
    if (s.Adodc1.recordSource.isEmpty())
        s.Adodc1.recordSource = QStringLiteral("ResultPerformance_Individual");
    // Only a busy database is reported here; after any other failed refresh the function returns
    // without a message.
    if (!RefreshResultGrid(s.Adodc1, s.DataResult) && s.DataResult.busy)
        Ui().Message(db::BusyMessage(), MsgButtons::OK, MsgIcon::Exclamation);
}

void OpenDatabase_Click(GrowState &s)
{
    const QString chosen = Ui().OpenFileName(DatabaseDialog(QStringLiteral("Open Individual Management Database")));
    ControlState &box = s.InputCell(Input::DatabasePath);
    if (chosen.isEmpty()) {
        // Cancelling keeps the present path as long as its file is found. The test works on a copy
        // because FileExistsOrLocate can change the text it is given, and the box should not
        // change on a cancel.
        QString current = box.text;
        if (FileExistsOrLocate(current, false))
            return;
        box.text.clear();
        SetDatabaseControlsEnabled(s, false);
        return;
    }
    // The template is what new databases are made from, so working in it would change what each
    // later one starts with.
    if (HasTemplateName(chosen) || IsTemplatePath(chosen)) {
        Ui().Message(QStringLiteral("Default database cannot be openned"), MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    QString why;
    // Nothing in the state has changed up to here, so a busy or refused file leaves the earlier
    // database in use.
    switch (ExamineDatabase(chosen, &why)) {
    case DatabaseVerdict::Working:
        break;
    case DatabaseVerdict::Busy:
        // Sound as far as anyone can tell, but held by another program: the choice stays as it was.
        Ui().Message(UncheckedDatabaseMessage(), MsgButtons::OK, MsgIcon::Exclamation);
        return;
    case DatabaseVerdict::Refused:
        Ui().Message(InvalidDatabaseMessage(chosen, why), MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    // The question comes only when another path would be replaced. Choosing the same file again
    // goes on without asking and binds the results anew.
    if (!box.text.isEmpty() && box.text != chosen &&
        Ui().Message(ResourceString(ReplaceDatabaseString), MsgButtons::YesNo, MsgIcon::None) != MsgResult::Yes)
        return;
    box.text = chosen;
    BindResultsToDatabase(s, chosen);
    SetDatabaseControlsEnabled(s, true);
    if (!s.IsLoading)
        s.CalculationPending = true;
}

void NewDatabase_Click(GrowState &s)
{
    const QString chosen = Ui().SaveFileName(DatabaseDialog(QStringLiteral("Create Individual Management Database")));
    ControlState &box = s.InputCell(Input::DatabasePath);
    // Cancelling here clears the path and disables the controls even when a database was in use,
    // unlike Open, which keeps a path whose file is still found.
    if (chosen.isEmpty()) {
        box.text.clear();
        SetDatabaseControlsEnabled(s, false);
        return;
    }
    bool held = false;
    if (HasTemplateName(chosen) || IsTemplateFile(chosen, &held)) {
        Ui().Message(QStringLiteral("Default database cannot be re-created"), MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    if (held) {
        // The wait for the other program was given up: New gives up with it.
        Ui().Message(db::BusyMessage(), MsgButtons::OK, MsgIcon::None);
        return;
    }
    // This is asked after the template tests, so the user is not offered to overwrite a file they
    // recognise as the template.
    if (QFileInfo::exists(chosen) &&
        Ui().Message(QStringLiteral("Do you want to overwrite the file '") + chosen + QStringLiteral("' ?"),
                     MsgButtons::YesNo, MsgIcon::None, ProgramTitle(), 2) != MsgResult::Yes)
        return;
    QString templ = TemplatePath();
    if (!FileExistsOrLocate(templ, false)) {
        Ui().Message(QStringLiteral("The DEFAULT.MDB file was not found in '") + TemplateFolder() +
                         QStringLiteral("'. The database creation will be aborted."),
                     MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    db::Error error;
    // The box is filled only once the file has been created, so a failure leaves the earlier path
    // and the state of the controls in place.
    if (!CreateDatabaseFromTemplate(chosen, &error)) {
        Ui().Message(error.description, MsgButtons::OK, MsgIcon::None);
        return;
    }
    box.text = chosen;
    Ui().Message(QStringLiteral("Database was created successfully"), MsgButtons::OK, MsgIcon::Information);
    BindResultsToDatabase(s, chosen);
    SetDatabaseControlsEnabled(s, true);
    if (!s.IsLoading)
        s.CalculationPending = true;
}

void CompactDatabase_Click(GrowState &s) { CompactDatabaseFile(s.InputCell(Input::DatabasePath).text, true, false); }

// Checks the path left in the box: it must not be empty, its file must be found, and the file must
// be a working database. The first check that fails disables the controls and ends the handler,
// but does not clear the text.
void DatabasePath_LostFocus(GrowState &s)
{
    ControlState &box = s.InputCell(Input::DatabasePath);
    if (box.text.isEmpty()) {
        SetDatabaseControlsEnabled(s, false);
        return;
    }
    QString found = box.text;
    if (!FileExistsOrLocate(found, true)) {
        SetDatabaseControlsEnabled(s, false);
        return;
    }
    // A changed text means that the file was located somewhere else. The user is told while the
    // box still holds the old path, which the message quotes; the new path is then stored, and it
    // is the one examined below.
    if (found != box.text) {
        Ui().Message(QStringLiteral("The TARV model could not find the file '") + box.text + QStringLiteral("'.") +
                         QStringLiteral("\n\nThe most similar one was found at ") + found.trimmed(),
                     MsgButtons::OK, MsgIcon::Information);
        box.text = found;
    }
    // A file that is no working database leaves the controls unusable; outside scenario loading the
    // user is told.
    QString why;
    const DatabaseVerdict verdict = ExamineDatabase(box.text, &why);
    if (verdict != DatabaseVerdict::Working) {
        // A file held by another program longer than the wait could not be checked: it is not judged,
        // but the controls wait for a check that goes through.
        SetDatabaseControlsEnabled(s, false);
        if (!s.IsLoading)
            Ui().Message(verdict == DatabaseVerdict::Busy ? UncheckedDatabaseMessage() : InvalidDatabaseMessage(box.text, why),
                         MsgButtons::OK, verdict == DatabaseVerdict::Busy ? MsgIcon::Exclamation : MsgIcon::Critical);
        return;
    }
    SetDatabaseControlsEnabled(s, true);
}

// Buttons without an editor table, such as Command5, give nothing.
std::optional<EditorTable> EditorTableOfButton(const QString &button)
{
    for (const TableButton &b : TableButtons)
        if (button == QLatin1String(b.button))
            return b.table;
    return std::nullopt;
}

namespace {

// Shows at most one message, in the order busy, no method, failed steps. A missing method also
// brings the options page forward. The outcome is handed back unchanged, so both Command21_Click
// forms can return it to their caller.
AfsbwOutcome ReportAfsbw(GrowState &s, const AfsbwOutcome &out)
{
    if (out.busy) {
        Ui().Message(db::BusyMessage(), MsgButtons::OK, MsgIcon::Exclamation);
    } else if (out.noMethod) {
        Ui().Message(QStringLiteral("You have to select a method to compute AFSBW"), MsgButtons::OK, MsgIcon::Critical);
        s.SSTab4 = OptionsPage;
    } else if (!out.failures.isEmpty()) {
        Ui().Message(QStringLiteral("Some steps of the AFSBW computation failed and were skipped:\n\n") +
                         out.failures.join(QLatin1Char('\n')),
                     MsgButtons::OK, MsgIcon::Exclamation);
    }
    return out;
}

} // namespace

AfsbwOutcome Command21_Click(GrowState &s) { return ReportAfsbw(s, ComputeAfsbw(DatabasePathOf(s), AfsbwOptionsOf(s))); }

AfsbwOutcome Command21_Click(GrowState &s, db::Connection &database)
{
    return ReportAfsbw(s, ComputeAfsbw(database, AfsbwOptionsOf(s)));
}

void ResultQueryBinding(GrowState &s, const RunOptions &options, const TextWidth &textWidth)
{
    RunOptions chosen = options;
    // At least one grouping must be ticked for the query. With none, the Animal box is ticked and
    // its handler called, and the local copy is changed too, because the options were read before
    // the tick was set.
    if (std::none_of(chosen.sortBy.begin(), chosen.sortBy.end(), [](bool ticked) { return ticked; })) {
        s.Control(GrowState::Member(QStringLiteral("Check16"), int(ResultGrouping::Animal))).value = 1;
        Check16_Click(s);
        chosen.sortBy[size_t(ResultGrouping::Animal)] = true;
    }
    if (!BindResultQuery(s.Adodc1, s.DataResult, DatabasePathOf(s), chosen, textWidth) && s.DataResult.busy)
        Ui().Message(ResultsSavedNotShownBusyMessage(), MsgButtons::OK, MsgIcon::Exclamation);
    // The grid is enabled and its page shown whether or not the binding succeeded.
    s.Control(QStringLiteral("DataResult")).enabled = true;
    s.SSTab3 = SimulationResultPage;
}

void UpdateDataResult(GrowState &s, const ResultsStepDisplay &display)
{
    // The grid is bound again only when the results step reports success; otherwise it keeps what
    // it showed.
    if (RunResultsStep(ResultsStepInputsOf(s), display))
        ResultQueryBinding(s, ReadRunOptions(s), display.textWidth);
}

void RefreshResults(GrowState &s, const std::function<void(GrowState &)> &updateDataResult,
                    const std::function<void()> &closeStatus)
{
    if (s.CalculationPending) {
        Ui().Message(QStringLiteral("You should Calculate before refreshing the results. Request aborted!"),
                     MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    // Used on both ways out after the loop; the refusal above returns without it. The callback may
    // be empty.
    auto finish = [&] {
        if (closeStatus)
            closeStatus();
    };
    // Retry runs the whole update again. Ignore leaves the loop and goes on as after a success,
    // while any other answer closes the status and returns with the Compact control untouched.
    for (;;) {
        try {
            if (updateDataResult)
                updateDataResult(s);
            break;
        } catch (const rt::RuntimeError &e) {
            const MsgResult answer = Ui().Message(CalculationErrorText(e), MsgButtons::AbortRetryIgnore, MsgIcon::None);
            if (answer == MsgResult::Retry)
                continue;
            if (answer != MsgResult::Ignore) {
                finish();
                return;
            }
            break;
        }
    }
    Ui().ProcessEvents();
    s.Control(QStringLiteral("Compact")).enabled = false;
    finish();
}

} // namespace tarv
