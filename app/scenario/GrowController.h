#pragma once
// The scenario window's logic: its load, its closing question and the handlers of its controls,
// working on the window's state. The widgets only show the state and forward the user's actions.

#include "GrowState.h"
#include "UnitConversion.h"

#include <functional>
#include <memory>

namespace tarv {

class TableEditor;
enum class EditorTable;

class GrowController {
public:
    explicit GrowController(GrowState &state) : s(state) {}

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
    // Reads a monthly environment file into the environment table (its unit option follows the file,
    // values are not converted); shows its own message and returns false when it cannot.
    bool OpenEnvironmentFile(const QString &path);
    // Reads a ration-group list file and lists its groups; with askToReplace, a list already holding groups
    // is replaced only after the user agrees. Shows its own message and returns false when it cannot.
    bool LoadRationGroupList(const QString &path, bool askToReplace);

    // Hooks of the parts of the window that other subsystems build. Each is empty until its
    // subsystem sets it; the window then skips that step.
    struct Hooks {
        // Reads a scenario file into the window (the scenario reader); false when reading failed.
        std::function<bool(GrowController &, const QString &path)> readScenario;
        // Reads a ration-group list file: groups and feeds counted; false on failure.
        std::function<bool(GrowState &, const QString &path, int &groups, int &feeds)> readKVESTInfo;
        // Reads the model settings file into ModelSettings and the settings grid.
        std::function<void(GrowState &)> readSettings;
        // Writes the result grid's heading row.
        std::function<void(GrowState &)> setResultGridLabels;
    };
    static Hooks &hooks();

    // The database tab: Open, New, "Compact DB", "Compute" (AFSBW), and the focus loss of an input box.
    void BrowseDataBaseFile_Click();
    void NewDatabase_Click();
    void Compact_Click();
    void Command21_Click();
    void InputCell_LostFocus(int index);
    // The database tab's table buttons ("Pen" to "Period", "Marbling TB"), "DB Summary" (Command16),
    // "DB Query" (Command23), "Results" (Command10) and "Calculation" (Command17).
    void TableButton_Click(EditorTable table);
    void Command16_Click();
    void Command23_Click();
    void Command10_Click();
    void Command17_Click();
    // Set by the window: shows an opened table editor as a child of the main window; shows the window's
    // calculation log.
    std::function<void(std::unique_ptr<TableEditor>)> showTableEditor;
    std::function<void()> showCalculationLog;

    // Set by the window: shows it and lets it paint; reports a scenario file loaded or saved.
    std::function<void()> showWindow;
    std::function<void(const QString &path)> fileUsed;
    // Set by the window: the progress window of the closing compaction (text and progress 0 to 1) and
    // its closing.
    std::function<void(const QString &text, double progress)> showStatus;
    std::function<void()> closeStatus;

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
};

} // namespace tarv
