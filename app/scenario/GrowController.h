#pragma once
// The scenario window's logic: its load, its closing question and the handlers of its controls,
// working on the window's state. The widgets only show the state and forward the user's actions.

#include "GrowState.h"
#include "ModelSettingsFile.h"
#include "RationGroupList.h"
#include "feeding/UnitConversion.h"
#include "individual_db/UpdateDataResult.h"
#include "windows/frmFeeds.h"

#include <functional>
#include <initializer_list>
#include <memory>

namespace tarv {

struct ScenarioContents;
struct EvaluationOpening;
class TableEditor;
enum class EditorTable;

// A grid of the window as its floating editor sees it.
class GrowGridCells final : public EditorGrid {
public:
    GrowGridCells(GrowState &state, GridState GrowState::*grid, const char *name)
        : s(state), grid(grid), name(QString::fromLatin1(name))
    {
    }
    int Rows() const override { return (s.*grid).rows; }
    int Cols() const override { return (s.*grid).cols; }
    int Row() const override { return (s.*grid).row; }
    int Col() const override { return (s.*grid).col; }
    void SetCurrent(int row, int col) override
    {
        (s.*grid).row = row;
        (s.*grid).col = col;
    }
    QString Text(int row, int col) const override { return (s.*grid).Cell(row, col); }
    void SetText(int row, int col, const QString &text) override { (s.*grid).Cell(row, col) = text; }
    // The grid and its control both enabled.
    bool Enabled() const override;

private:
    GrowState &s;
    GridState GrowState::*grid;
    QString name;
};

class GrowController {
public:
    explicit GrowController(GrowState &state) : s(state) {}
    GrowController(const GrowController &) = delete;
    GrowController &operator=(const GrowController &) = delete;

    // Why the window is being closed.
    enum class UnloadMode { ControlMenu = 0, Code = 1, MainWindow = 4 };

    // The window's load: a new scenario, or the pending scenario file when there is one.
    void Form_Load();
    // The path written as /F'path' in a command line, or "".
    static QString GetKVESTFileNameFromCommand(const QString &text);
    // The Load operation for the pending file: takes PendingFileName as the window's scenario file.
    void LoadPendingFile();
    // The close request: asks "Do you want to quit this simulation?"; false cancels the closing.
    bool QueryUnload(UnloadMode mode);

    // Layouts of the window's grids.
    void SetAnimalDietGrid(bool fill);
    void SetEnvironmentGrid();
    void SetSettingsGrid();
    // Lays out the settings grid and fills ModelSettings and the grid from the settings file (the user's
    // copy, else the installed default); says so when neither reads.
    void SetSettings();
    void SetResultGrid();
    // The number of growth periods: the count in InputCell(5) (rounded, halves to even) when it is 1 to 15
    // and applied, else (a count still being typed, or refused) the number the periods grid is laid out for.
    int PeriodCount() const;

    // The user's actions (and code setting a control's value, which runs the same handling).
    void SetInputText(int index, const QString &text);
    // The user typing into an input box: like SetInputText, except that a typed period count applies only
    // when the box is left.
    void TypeInputText(int index, const QString &text);
    void SetText(const QString &name, const QString &text);
    void SetCheck(const QString &name, int value);
    void SelectOption(const QString &group, int index);
    void SetGridCell(GridState &grid, int row, int col, const QString &text);
    // A mouse press on a unit option: a right press selects it without converting any value (the
    // relabelling governs only the Click of this press).
    void UnitMouseDown(int index, bool rightButton);
    // A control losing the focus ("Text1", "FG1", "InputCell(21)", "InputCell(40)", ...): the one entry
    // point of the window's focus-leave handling.
    void LeaveControl(const QString &name);

    // The value converted by the window's own model settings (see UnitConv).
    double UnitConv(const QString &value, int code) const { return tarv::UnitConv(s.ModelSettings, value, code); }
    double UnitConv(double value, int code) const { return tarv::UnitConv(s.ModelSettings, value, code); }
    // The window's buttons that it handles itself ("Command18", "Command19", "Command20", the database
    // tab's "BrowseDataBaseFile", "NewDatabase", "Compact" and "Command21"); false for others.
    static bool HandlesButton(const QString &name);
    bool ClickButton(const QString &name);
    // The frame score and the adjusted final shrunk body weight from hip height, age and gender, shown in
    // LabelCell(8) and LabelCell(9) ("N/A" when hip height or age is not above 0).
    void ComputeFrame();
    // Copies the computed weight into the adjusted final body weight box (a full weight unless
    // "AFBW Shrunk?" is ticked).
    void Command20_Click();
    // "Apply settings": the settings grid into ModelSettings. "Save settings": applies, then writes the
    // user's copy of the settings file.
    void Command19_Click();
    void Command18_Click();

    // Reads the periods grid into the per-period arrays (metric ME, NEm and NEg derived from it).
    void GetAnimalDietInfo();
    // Commits the text of every open floating cell editor into its cell; save, run and print call it first.
    void CommitOpenEditors();
    // The floating editor of "FG1", "Fg2" or "Fg3" (nullptr for another name).
    CellEditor *Editor(const QString &grid);
    // Reads a monthly environment file into the environment table (its unit option follows the file,
    // values are not converted); shows its own message and returns false when it cannot.
    bool OpenEnvironmentFile(const QString &path);
    // Reads a ration-group list file and lists its groups; with askToReplace, a list already holding groups
    // is replaced only after the user agrees. Shows its own message and returns false when it cannot.
    bool LoadRationGroupList(const QString &path, bool askToReplace);

    // The scenario file buttons: "L&oad" (save question, open dialog), "&Save" (to ScenarioFileName, asking
    // for a name when there is none) and "&As" (always asks for a name).
    void Load_Click();
    void Save_Click();
    void SaveAs_Click();
    // Reads a scenario file into the window; the window changes only when the whole file was read.
    // Reports its own failures and gives false.
    bool ReadScenario(const QString &path);
    // Selects the option and runs its click handling even when it was selected already.
    void ClickOption(const QString &group, int index);
    // Sets the check box and runs its click handling even when its value stays.
    void ClickCheck(const QString &name, int value);
    // Refreshes the individual-management results from the database in InputCell(40) after a load.
    void RefreshDatabaseResults();
    // The monthly environment table's buttons: a new (emptied) table, open, save and view its file.
    void EnvNew_Click();
    void EnvOpen_Click();
    void EnvSaveAs_Click();
    void Command14_Click();
    // The daily weather file: choose it, view it.
    void WeatherFileOpen_Click();
    void WeatherFileView_Click();
    // Ration groups: open a list file, copy the selected group into the current period, show the selected
    // group's details (also a double-click on the list), edit the feeds of the current period.
    void Command11_Click();
    void Command12_Click();
    void Command13_Click();
    void KVESTList_DblClick();
    void Command1_Click();
    // The details of ration group k (1 to G) as the text window shows them.
    QString RationGroupDetails(int group) const;

    // Shows the details of a ration group; when not set, in the shared text window, modal.
    std::function<void(const QString &text)> showRationDetails;
    // Edits the feeds of one period; when not set, in the feed list window, modal.
    std::function<PeriodFeedsResult(int period, const QList<FeedRowText> &feeds, bool isMetric)> editPeriodFeeds;

    // The database tab: Open, New, "Compact DB" and "Compute" (AFSBW).
    void BrowseDataBaseFile_Click();
    void NewDatabase_Click();
    void Compact_Click();
    void Command21_Click();
    // The database tab's table buttons ("Pen" to "Period", "Marbling TB"), "DB Summary" (Command16),
    // "DB Query" (Command23), "Results" (Command10) and "Calculation" (Command17).
    void TableButton_Click(EditorTable table);
    void Command16_Click();
    void Command23_Click();
    void Command10_Click();
    void Command17_Click();
    // "Imp/Exp" (Command7): opens the import/export window on the database of the box, telling it
    // whether the results are those of a gain projection.
    void Command7_Click();
    std::function<void(const QString &databasePath, bool projection)> showImportExport;
    // Set by the window: shows an opened table editor as a child of the main window; shows the window's
    // calculation log.
    std::function<void(std::unique_ptr<TableEditor>)> showTableEditor;
    std::function<void()> showCalculationLog;
    // "Evaluation" (Command22): when the database of the box exists, opens the model evaluation window on
    // it with the full to shrunk and lb to kg factors of the model settings and the state of "Observed ADG
    // is shrunk BW?"; otherwise nothing happens.
    void Command22_Click();
    // Set by the window: opens the model evaluation window.
    std::function<void(const EvaluationOpening &)> openEvaluation;
    // Set by the window: what the results step shows (progress window, calculation log, and whether the
    // main window's "&Show background calculation" is checked).
    ResultsStepDisplay resultsDisplay;

    // Set by the window: shows it and lets it paint; reports a scenario file loaded or saved.
    std::function<void()> showWindow;
    std::function<void(const QString &path)> fileUsed;
    // Set by the window: the progress window of the closing compaction (text and progress 0 to 1) and
    // its closing.
    std::function<void(const QString &text, double progress)> showStatus;
    std::function<void()> closeStatus;
    // Set by the window: shows the implant strategy table (modal). Without it nothing is shown.
    std::function<void()> showImplantTable;
    // Set by the window: the width of a text in the window's font, in twips. Without it a text is taken as
    // 100 twips a character.
    std::function<int(const QString &text)> measureText;
    // Where this window reads and writes the model settings file.
    SettingsFiles settingsFiles = StandardSettingsFiles();

    GrowState &s;

private:
    void Option1_Click(int index);
    void Option2_Click(int index);
    void Option11_Click(int index);
    void Option8_Click(int index);
    void Unit_Click(int index);
    void Option6_Click(int index);
    void Option5_Click(int index);
    // False, after saying so, when a factor that a conversion needs is not above 0.
    bool UnitFactorsSet(std::initializer_list<int> items);
    void ShowGridOverflow();
    void Check5_Click(int index);
    void Check6_Click(int index);
    void Check7_Click();
    void Check27_Click();
    void Option10_Click();
    void Option14_Click();
    void Text1_LostFocus();
    void Check9_Click();
    void Check12_Click();
    void Check13_Click();
    void InputCell_Change(int index);
    void Check18_Click();
    void Check21_Click();
    void ApplyScenario(const ScenarioContents &file);
    void ApplyPeriodCount();
    int TextWidthTwips(const QString &text) const;
    void InputCell_LostFocus(int index);
    bool ConfirmOverwrite(const QString &path);
    QString EnvironmentDialogFolder();
    void TakeRationGroups(const RationGroupList &list, int groups, const QString &path);
    void EnsurePeriodFeedSlots(int bound);

    GrowGridCells periodsCells_{s, &GrowState::FG1, "FG1"};
    GrowGridCells environmentCells_{s, &GrowState::Fg2, "Fg2"};
    GrowGridCells settingsCells_{s, &GrowState::Fg3, "Fg3"};
    CellEditor periodsEditor_{periodsCells_, s.TxtEditBox};
    CellEditor environmentEditor_{environmentCells_, s.TxtEdit};
    CellEditor settingsEditor_{settingsCells_, s.TxtEdit2};
};

} // namespace tarv
