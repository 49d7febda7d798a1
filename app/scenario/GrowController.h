#pragma once
// The scenario window's logic: its load, its closing question and the handlers of its controls,
// working on the window's state. The widgets only show the state and forward the user's actions.

#include "GrowState.h"
#include "RationGroupList.h"
#include "UnitConversion.h"
#include "windows/frmFeeds.h"

#include <functional>

namespace tarv {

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
    void SetResultGrid();
    // The number of growth periods that InputCell(5) asks for, 1 at least.
    int PeriodCount() const;

    // The user's actions (and code setting a control's value, which runs the same handling).
    void SetInputText(int index, const QString &text);
    void SetText(const QString &name, const QString &text);
    void SetCheck(const QString &name, int value);
    void SelectOption(const QString &group, int index);
    void SetGridCell(GridState &grid, int row, int col, const QString &text);
    // A control losing the focus ("Text1", "FG1", "InputCell(21)", "InputCell(40)", ...): the one entry
    // point of the window's focus-leave handling.
    void LeaveControl(const QString &name);

    // The value converted by the window's own model settings (see UnitConv).
    double UnitConv(const QString &value, int code) const { return tarv::UnitConv(s.ModelSettings, value, code); }
    double UnitConv(double value, int code) const { return tarv::UnitConv(s.ModelSettings, value, code); }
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

    // Hooks of the parts of the window that other subsystems build. Each is empty until its
    // subsystem sets it; the window then skips that step.
    struct Hooks {
        // Reads a scenario file into the window (the scenario reader); false when reading failed.
        std::function<bool(GrowController &, const QString &path)> readScenario;
        // Reads the model settings file into ModelSettings and the settings grid.
        std::function<void(GrowState &)> readSettings;
        // Writes the result grid's heading row.
        std::function<void(GrowState &)> setResultGridLabels;
        // Compacts the window's database before it closes.
        std::function<void(const QString &databasePath)> compactDatabase;
    };
    static Hooks &hooks();

    // Set by the window: shows it and lets it paint; reports a scenario file loaded or saved.
    std::function<void()> showWindow;
    std::function<void(const QString &path)> fileUsed;

    GrowState &s;

private:
    void Option1_Click(int index);
    void Option2_Click(int index);
    void Option11_Click(int index);
    void Option8_Click(int index);
    void Unit_Click(int index);
    void Option6_Click(int index);
    void Option5_Click(int index);
    void Check5_Click(int index);
    void Check9_Click();
    void Check12_Click();
    void Check13_Click();
    void InputCell_Change(int index);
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
