#pragma once
// The state of one scenario window, apart from its widgets: the texts, values, enabled and visible
// states of its controls, its grids, its per-period arrays and its own flags. The window shows this
// state; its handlers and the file and run code change it.

#include "windows/CellEditor.h"

#include "GrowControls.h"
#include "feeding/GridState.h"
#include "feeding/ProjectionRunState.h"
#include "feeding/ReportTables.h"
#include "individual_db/ResultGrid.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <vector>

namespace tarv {

// One control: text box text or caption, check value (0 clear, 1 ticked, 2 greyed) or option
// selection (1 selected), enabled and visible.
struct ControlState {
    QString text;
    int value = 0;
    bool enabled = true;
    bool visible = true;
};

struct GrowState {
    // Controls by name, members of control arrays as "Name(index)": "InputCell(5)", "Check5(0)",
    // "Option1(1)", "LabelCell(14)", "Frame32", "Text1", "Command4", "KVESTList". DesignState() adds
    // every control the window has; nothing adds one later.
    std::map<QString, ControlState> controls;

    // A control of the window. A name the window does not have is a programming error: it stops a debug
    // build and the tests (TARV_STRICT_CONTROLS set), and otherwise writes an internal error to the
    // error output and gives a throw-away control, so that the window goes on as if it had none.
    ControlState &Control(const QString &name);
    const ControlState &Control(const QString &name) const;
    ControlState &Control(const QString &name, int index) { return Control(Member(name, index)); }
    const ControlState &Control(const QString &name, int index) const { return Control(Member(name, index)); }
    ControlState &InputCell(int index) { return Control(QStringLiteral("InputCell"), index); }
    const ControlState &InputCell(int index) const { return Control(QStringLiteral("InputCell"), index); }
    ControlState &LabelCell(int index) { return Control(QStringLiteral("LabelCell"), index); }
    const ControlState &LabelCell(int index) const { return Control(QStringLiteral("LabelCell"), index); }
    bool HasControl(const QString &name) const { return controls.find(name) != controls.end(); }
    // Adds a control of the window's design (or gives the one of that name).
    ControlState &AddControl(const QString &name) { return controls[name]; }
    static QString Member(const QString &name, int index)
    {
        return name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
    }
    // The selected member of an option array (-1 when none is).
    int Selected(const QString &group) const;
    // Selects one member of an option array and clears the others; false when it was selected already.
    bool Select(const QString &group, int index);

    // The window's caption.
    QString Caption = QStringLiteral("Growing/Finishing Cattle");
    // The tab shown by each tab control.
    int SSTab1 = 0, SSTab2 = 0, SSTab3 = 0, SSTab4 = 0;

    // Grids: periods, daily results, monthly environment, model settings.
    GridState FG1, ResultGrid, Fg2, Fg3;
    QStringList KVESTList;   // items of the ration-group list box
    // The floating cell editors of FG1, Fg2 and Fg3.
    CellEditorState TxtEditBox, TxtEdit, TxtEdit2;

    // Per-window state.
    QString ScenarioFileName;
    bool IsLoading = false;
    bool IsRelabelOnly = false;
    bool CalculationPending = false;
    // The gain-projection end point (Option11) selected before "Use observed DOF as background days"
    // was ticked; -1 when not known.
    int EndPointBeforeObservedDof = -1;
    QString RationFileName;
    bool IsRationMetric = false;
    QStringList RationGroupNames;   // slot 0 holds no group
    QStringList RationGroupCodes;   // slot 0 holds no group
    // The eight numbers of each group (RationValue items), slot 0 all 0.
    std::vector<std::array<double, 8>> RationGroups;
    // Feeds of each group: [group 0..15][attribute 0..3][feed 0..F]; 1 name, 2 % of dry matter, 3 price.
    std::vector<std::vector<std::vector<QString>>> RationGroupFeeds;
    int KVESTListIndex = -1;        // the selected entry of KVESTList, -1 for none
    std::array<double, 19> ModelSettings{};

    // The scenario's unit, animal-type, implant, Holstein and ionophore flags: each window has its own.
    bool IsMetric = true, IsBeef = true, IsDairy = false, HasImplants = false, IsHolstein = false,
         IsIonophore = false;

    // Growth periods 1 to N (slot 0 unused).
    std::vector<int> PeriodDays, PeriodAnimals;
    std::vector<double> PeriodCost, PeriodRDMI, PeriodME, PeriodNEm, PeriodNEg, PeriodBCS, PeriodActivity,
        PeriodHideCode;
    // Feeds of each period: [period 0..15][attribute 0..3][feed 0..F]; 1 name, 2 % of dry matter, 3 price.
    std::vector<std::vector<std::vector<QString>>> PeriodFeeds;

    // Period rows that a smaller period count took off the periods grid, by period: their cell texts come
    // back when the count grows again.
    std::map<int, std::vector<QString>> DroppedPeriodRows;
    // The period count was typed and is not applied yet: typing applies when the box is left.
    bool PeriodCountTyped = false;
    // The implant strategy table has been shown by this window's "Implants?" box.
    bool ImplantTableShown = false;
    // "Calculate" is the window's default button (Enter runs it).
    bool CalculateIsDefault = false;
    // What the window's last group-management run left for its grid, reports and printouts.
    ProjectionRunState Run;
    // Where the tables of the report text ("ResultReport") lie, for its printout.
    ReportTables ResultReportTables;
    // The database tab's results grid and the data control that feeds it.
    ResultDataControl Adodc1;
    ResultGridState DataResult;

private:
    ControlState &UnknownControl(const QString &name) const;
    mutable ControlState unknown_;   // what a release build hands out for a name the window lacks
};

// A window's state as the design shows it, before its load runs.
GrowState DesignState();

} // namespace tarv
