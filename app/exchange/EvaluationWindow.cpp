/*
 * Drives the evaluation window: the click handlers keep the chosen variable, program and boxes in
 * the state s, and Command1_Click turns that state into a run. Execute settles the program's path,
 * writes the data file through a read-only connection, tests the number of points and starts the
 * program in the user files folder. The stored indexes are later cast to enums or used as array
 * positions, so the handlers ignore those out of range.
 */
#include "EvaluationWindow.h"

#include "EvaluationPrograms.h"
#include "SettingsStore.h"
#include "UiServices.h"
#include "common/TARVModule.h"
#include "windows/WindowSupport.h"

namespace tarv {
namespace {

// Runs a step on every way out of a scope.
template <typename F>
class AtExit {
public:
    explicit AtExit(F f) : f_(std::move(f)) {}
    ~AtExit() { f_(); }
    // A copy would run the step a second time when it is destroyed.
    AtExit(const AtExit &) = delete;
    AtExit &operator=(const AtExit &) = delete;

private:
    F f_;
};

} // namespace

QString WillEvaluateMessage(int dataPoints)
{
    // A number of 0 or more gets an extra blank where a minus sign would stand.
    return QStringLiteral("Model Evaluation software will evaluate ") + (dataPoints < 0 ? QString() : QStringLiteral(" ")) +
           QString::number(dataPoints) + QStringLiteral(" data points");
}

void EvaluateController::Load(const EvaluationOpening &opening)
{
    s = EvaluateState{};
    Reopen(opening);
}

void EvaluateController::Reopen(const EvaluationOpening &opening)
{
    // Replaces just what comes from the opening; the chosen options and boxes stay, unlike in
    // Load, which resets them first.
    s.Label3 = opening.databasePath;
    s.shrinkFactor = opening.shrinkFactor;
    s.observedAdgIsShrunk = opening.observedAdgIsShrunk;
    s.poundsToKilograms = opening.poundsToKilograms;
}

void EvaluateController::Unload()
{
    if (restoreMainWindow)
        restoreMainWindow();
}

void EvaluateController::Option1_Click(int index)
{
    if (index < 0 || index > int(EvaluationVariable::FeedEfficiency))
        return;
    s.Option1 = index;
    // Only the two ratios use a gain beside the intake. The box keeps its tick while disabled,
    // which does no harm: for the other variables the data file code does not look at it.
    s.AlwaysUsePredictedAdgEnabled =
        index == int(EvaluationVariable::FeedConversion) || index == int(EvaluationVariable::FeedEfficiency);
}

void EvaluateController::Option2_Click(int index)
{
    if (index == int(EvaluationProgram::Perclar) || index == int(EvaluationProgram::Qor))
        s.Option2 = index;
}

void EvaluateController::Check1_Click(int index, int value)
{
    // The value is kept as given; the readers below count 1 alone as ticked.
    if (index >= 0 && index < EvaluateCheck::Count)
        s.Check1[size_t(index)] = value;
}

EvaluationRequest EvaluateController::Request(const QString &folder) const
{
    EvaluationRequest r;
    r.variable = EvaluationVariable(s.Option1);
    r.program = EvaluationProgram(s.Option2);
    r.saveFiles = s.Check1[EvaluateCheck::SaveFiles] == 1;
    r.alwaysPredictedAdg = s.Check1[EvaluateCheck::AlwaysUsePredictedAdg] == 1;
    r.shrinkFactor = s.shrinkFactor;
    r.observedAdgIsShrunk = s.observedAdgIsShrunk;
    r.poundsToKilograms = s.poundsToKilograms;
    r.folder = folder;
    return r;
}

QString EvaluateController::SettleProgramPath()
{
    const auto program = EvaluationProgram(s.Option2);
    const QString section = EvaluationSettingsSection(program);
    // The stored path is tested on each run, since the program may have been moved or removed; a
    // stale one falls through to the search path.
    const QString stored = GetSetting(EvaluationSettingsApp(), section, EvaluationSettingsValue());
    if (IsStartableProgram(stored))
        return stored;
    const QString found = DefaultEvaluationProgramPath(program);
    if (!found.isEmpty()) {
        // Saved so that the next run finds it without searching.
        SaveSetting(EvaluationSettingsApp(), section, EvaluationSettingsValue(), found);
        return found;
    }
    FileDialogRequest dialog;
    dialog.title = QStringLiteral("Model Evaluation Program");
    dialog.folder = QStringLiteral("/opt");
    dialog.filter = QStringLiteral("All Files (*)");
    // Only a file that may be run is kept: anything else is asked for again, until a cancel.
    QString chosen;
    do {
        // The message comes before each dialog, so a choice that cannot be run brings it up again.
        // A cancel returns an empty path and leaves the setting unchanged.
        Ui().Message(ProgramNotFoundMessage(), MsgButtons::OK, MsgIcon::Critical);
        chosen = Ui().OpenFileName(dialog);
        if (chosen.isEmpty())
            return {};
    } while (!IsStartableProgram(chosen));
    SaveSetting(EvaluationSettingsApp(), section, EvaluationSettingsValue(), chosen);
    return chosen;
}

void EvaluateController::Command1_Click()
{
    // Message boxes let events run: a second press while it runs is not taken.
    if (!s.ExecuteEnabled)
        return;
    s.ExecuteEnabled = false;
    if (changed)
        changed();
    // Tied to the scope because Execute has many early returns; without it one of them, or an
    // exception, would leave the button disabled.
    AtExit enable([this] {
        s.ExecuteEnabled = true;
        if (changed)
            changed();
    });
    Execute();
}

void EvaluateController::Execute()
{
    // Comes first so that a cancelled file dialog ends the run before a data file is written.
    const QString program = SettleProgramPath();
    if (program.isEmpty())
        return;

    WaitCursor wait;
    const QString folder = UserFilesFolder();
    EvaluationDataResult result;
    {
        // The block ends the connection's scope before the result messages and the program start;
        // result is declared outside to outlast it.
        db::Error error;
        const auto database = db::Connection::Open(s.Label3, &error, db::Connection::Access::ReadOnly);
        if (!database) {
            Ui().Message(QStringLiteral("The database '") + s.Label3 + QStringLiteral("' could not be opened: ") +
                             error.description,
                         MsgButtons::OK, MsgIcon::Critical);
            return;
        }
        result = WriteEvaluationData(*database, Request(folder));
    }
    switch (result.outcome) {
    case EvaluationDataResult::Outcome::Failed:
        Ui().Message(result.failure, MsgButtons::OK, MsgIcon::Critical);
        return;
    case EvaluationDataResult::Outcome::TooFewRecords:
        Ui().Message(NotEnoughDataPointsMessage(), MsgButtons::OK, MsgIcon::Critical);
        return;
    case EvaluationDataResult::Outcome::Written:
        break;
    }
    // The earlier test counted records, this one counts usable pairs: 6 records with 3 usable pass
    // there and stop here, with the data file already written.
    if (result.dataPoints < MinimumEvaluationPoints) {
        Ui().Message(NotEnoughDataPointsMessage(), MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    Ui().Message(WillEvaluateMessage(result.dataPoints), MsgButtons::OK, MsgIcon::Information);

    std::array<bool, EvaluationSwitchCount> ticked{};
    // The first boxes of Check1 are taken as the switches by position, so their order must match
    // the switch list in EvaluationArguments.
    for (int i = 0; i < EvaluationSwitchCount; ++i)
        ticked[size_t(i)] = s.Check1[size_t(i)] == 1;
    // The same folder serves as output folder and, below, as working folder; its closing "/" is
    // what the /L argument expects.
    const QStringList arguments = EvaluationArguments(EvaluationProgram(s.Option2), result.path, folder, ticked);
    QString error;
    if (!StartEvaluationProgram(program, arguments, folder, &error)) {
        Ui().Message(QStringLiteral("The program '") + program + QStringLiteral("' could not be started: ") + error +
                         QStringLiteral("\nThe data file '") + result.path + QStringLiteral("' was kept."),
                     MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    Ui().ProcessEvents();
}

} // namespace tarv
