#include "GrowController.h"

#include "UiServices.h"
#include "VbDate.h"
#include "common/TARVModule.h"
#include "individual_db/AfsbwComputation.h"
#include "individual_db/DatabaseFiles.h"
#include "individual_db/DatabaseTab.h"
#include "individual_db/DatabaseTabCommands.h"
#include "individual_db/RunOptions.h"
#include "individual_db/UpdateDataResult.h"
#include "shell/ShellState.h"

#include <QFileInfo>

#include <algorithm>

namespace tarv {

GrowController::Hooks &GrowController::hooks()
{
    static Hooks h;
    return h;
}

int GrowController::PeriodCount() const
{
    bool ok = false;
    const double n = (QStringLiteral("0") + s.controls[GrowState::Member(QStringLiteral("InputCell"), 5)].text.trimmed()).toDouble(&ok);
    if (!ok || n < 1)
        return 1;
    return int(n);
}

void GrowController::Form_Load()
{
    // 1. Per-period arrays for five periods and the period feeds.
    const size_t n = 6;
    s.PeriodDays.assign(n, 0);
    s.PeriodAnimals.assign(n, 0);
    for (auto *a : {&s.PeriodCost, &s.PeriodRDMI, &s.PeriodME, &s.PeriodNEm, &s.PeriodNEg, &s.PeriodBCS,
                    &s.PeriodActivity, &s.PeriodHideCode})
        a->assign(n, 0.0);
    s.PeriodFeeds.assign(16, std::vector<std::vector<QString>>(4, std::vector<QString>(3)));
    // 2. First tab of every tab control.
    s.SSTab1 = s.SSTab2 = s.SSTab3 = s.SSTab4 = 0;
    // 3.
    s.IsLoading = false;
    // 4. The flags of a new scenario; they belong to this window only.
    s.IsMetric = true;
    s.IsBeef = true;
    s.IsDairy = false;
    s.HasImplants = false;
    s.IsHolstein = false;
    s.IsIonophore = false;
    // 5. Today as the first simulation date.
    s.InputCell(0).text = QString::fromStdString(rt::FormatDate(rt::Today(), "mmm/dd/yyyy"));
    // 6. Period defaults, in the arrays only.
    for (size_t p = 1; p <= 5; ++p) {
        s.PeriodBCS[p] = 5;
        s.PeriodActivity[p] = 1.1;
        s.PeriodHideCode[p] = 2;
        s.PeriodRDMI[p] = 100;
    }
    // 7.
    s.KVESTList = {QStringLiteral("Not available")};
    s.Control(QStringLiteral("KVESTList")).enabled = false;
    // 8. A ration-group list file named on the command line.
    const QString &commandLine = Shell().CommandLine;
    if (!commandLine.isEmpty()) {
        const QString ration = GetKVESTFileNameFromCommand(commandLine);
        if (!ration.isEmpty() && hooks().readKVESTInfo) {
            s.RationFileName = ration;
            int groups = 0, feeds = 0;
            if (hooks().readKVESTInfo(s, s.RationFileName, groups, feeds)) {
                s.Control(QStringLiteral("KVESTList")).enabled = true;
                s.KVESTList.clear();
                for (int g = 1; g <= groups && g < s.RationGroupNames.size(); ++g)
                    s.KVESTList.append(s.RationGroupNames.at(g));
            } else {
                Ui().Message(QStringLiteral("Could not load KVEST information from file '") + s.RationFileName +
                                 QStringLiteral("'"),
                             MsgButtons::OK, MsgIcon::Critical);
            }
        }
    }
    // 9.-11. Grid layouts and the model settings.
    SetAnimalDietGrid(false);
    SetResultGrid();
    SetEnvironmentGrid();
    SetSettingsGrid();
    if (hooks().readSettings)
        hooks().readSettings(s);
    // 12.
    SelectOption(QStringLiteral("Unit"), 0);
    ApplyStartRulesOfRunOptions(s);
    // 13. The scenario file that the main window left to open.
    if (!Shell().PendingFileName.isEmpty()) {
        if (showWindow)
            showWindow();
        Ui().ProcessEvents();
        const QString &pending = Shell().PendingFileName;
        s.Caption = pending.size() <= 50
                        ? QStringLiteral("TARV - Growing/Finishing Cattle (") + pending + QLatin1Char(')')
                        : QStringLiteral("TARV - Growing/Finishing Cattle (...") + pending.right(50) + QLatin1Char(')');
        LoadPendingFile();
    }
}

QString GrowController::GetKVESTFileNameFromCommand(const QString &text)
{
    if (text.isEmpty())
        return {};
    const qsizetype at = text.indexOf(QStringLiteral("/F'"));
    if (at < 0)
        return {};
    const qsizetype start = at + 3;
    const qsizetype quote = text.indexOf(QLatin1Char('\''), start);
    return quote < 0 ? text.mid(start) : text.mid(start, quote - start);
}

void GrowController::LoadPendingFile()
{
    s.ScenarioFileName = Shell().PendingFileName;
    if (s.ScenarioFileName.size() > 50) {
        QString path = s.ScenarioFileName;
        s.Caption = QStringLiteral("Growing/Finishing Cattle (") + ShortenPath(path, 50) + QLatin1Char(')');
    }
    Shell().PendingFileName.clear();
    const QString path = s.ScenarioFileName;
    bool read = true;
    if (hooks().readScenario) {
        s.IsLoading = true;
        read = hooks().readScenario(*this, path);
        s.IsLoading = false;
    }
    if (read && fileUsed)
        fileUsed(path);
}

bool GrowController::QueryUnload(UnloadMode)
{
    if (Ui().Message(QStringLiteral("Do you want to quit this simulation?"), MsgButtons::YesNo, MsgIcon::Question,
                     QStringLiteral("Exit?")) != MsgResult::Yes)
        return false;
    const QString database = s.InputCell(40).text;
    if (s.Control(QStringLiteral("Check15(1)")).value == 1 && !database.isEmpty() && QFileInfo(database).isFile()) {
        // A failed compaction does not keep the window open; the database file stays as it was.
        s.Control(QStringLiteral("DataResult")).enabled = false;
        s.Control(QStringLiteral("DataResult")).visible = false;
        CompactDatabaseOnClosing(database, showStatus, closeStatus);
    }
    return true;
}

void GrowController::BrowseDataBaseFile_Click() { OpenDatabase_Click(s); }
void GrowController::NewDatabase_Click() { tarv::NewDatabase_Click(s); }
void GrowController::Compact_Click() { CompactDatabase_Click(s); }
void GrowController::Command21_Click() { tarv::Command21_Click(s); }

void GrowController::InputCell_LostFocus(int index)
{
    if (index == 40)
        DatabasePath_LostFocus(s);
}

void GrowController::TableButton_Click(EditorTable table)
{
    auto editor = OpenTableEditor(s, table);
    if (editor && showTableEditor)
        showTableEditor(std::move(editor));
}

void GrowController::Command16_Click() { ShowDatabaseSummary(s); }
void GrowController::Command23_Click() { RunTypedQuery(s); }
void GrowController::Command10_Click() { RefreshResults(s, UpdateDataResult, closeStatus); }

void GrowController::Command17_Click()
{
    if (showCalculationLog)
        showCalculationLog();
}

void GrowController::SetAnimalDietGrid(bool fill)
{
    const int periods = std::min(PeriodCount(), 15);
    GridState &g = s.FG1;
    g.Resize(periods + 1, 9);
    const QStringList heads = {QStringLiteral("Period"), QStringLiteral("Days"), QStringLiteral("Animals"),
                               QStringLiteral("BCS"), QStringLiteral("Activity"), QStringLiteral("Hide code"),
                               QStringLiteral("RDMI"),
                               s.IsMetric ? QStringLiteral("ME, Mcal/kg") : QStringLiteral("ME, Mcal/Lb"),
                               s.IsMetric ? QStringLiteral("$/kg DM") : QStringLiteral("$/Lb DM")};
    for (int c = 0; c < 9; ++c)
        g.Cell(0, c) = heads.at(c);
    for (int r = 1; r <= periods; ++r) {
        g.Cell(r, 0) = QString::number(r);
        if (!fill || size_t(r) >= s.PeriodDays.size())
            continue;
        const size_t p = size_t(r);
        g.Cell(r, 1) = QString::number(s.PeriodDays[p]);
        g.Cell(r, 2) = QString::number(s.PeriodAnimals[p]);
        g.Cell(r, 3) = QString::number(s.PeriodBCS[p]);
        g.Cell(r, 4) = QString::number(s.PeriodActivity[p]);
        g.Cell(r, 5) = QString::number(s.PeriodHideCode[p]);
        g.Cell(r, 6) = QString::number(s.PeriodRDMI[p]);
        g.Cell(r, 7) = QString::number(s.PeriodME[p]);
        g.Cell(r, 8) = QString::number(s.PeriodCost[p]);
    }
}

void GrowController::SetEnvironmentGrid()
{
    GridState &g = s.Fg2;
    if (g.rows != 13 || g.cols != 9)
        g.Resize(13, 9);
    const bool metric = s.Control(QStringLiteral("Option5(0)")).value == 1;
    const QStringList heads =
        metric ? QStringList{"Month", "Tc, oC", "Tp, oC", "RH, %", "HRS, h", "Wind, kph", "Mud, cm", "Hair Depth, cm",
                             "Hair Coat code"}
               : QStringList{"Month", "Tc, oF", "Tp, oF", "RH, %", "HRS, h", "Wind, mph", "Mud, in", "Hair Depth, in",
                             "Hair Coat code"};
    for (int c = 0; c < 9; ++c) {
        g.Cell(0, c) = heads.at(c);
        g.colWidth[size_t(c)] = 950;
        g.colAlign[size_t(c)] = 0;
    }
    const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int r = 1; r <= 12; ++r)
        g.Cell(r, 0) = months.at(r - 1);
    s.Control(QStringLiteral("TxtEdit")).text.clear();
}

void GrowController::SetSettingsGrid()
{
    GridState &g = s.Fg3;
    g.cells.clear();
    g.Resize(25, 3);
    g.Cell(0, 0) = QStringLiteral("Settings");
    g.Cell(0, 1) = QStringLiteral("ON Value");
    g.Cell(0, 2) = QStringLiteral("OFF Value");
    const QStringList labels = {
        "When using IONOPHORE, Diet NEm multiplier",
        "When using IONOPHORE & calculating ADG, Diet NEm multiplier",
        "When using IONOPHORE, DMI multiplier",
        "When using IMPLANTS, DMI multiplier",
        "When HOLSTEIN, DMI multiplier",
        "Standard Reference Weight, kg",
        "Efficiency for fat deposition in gain",
        "Efficiency for protein deposition in gain",
        "Factor: Full BW to Shrunk BW",
        "Factor: Shrunk BW to Empty BW",
        "Unit: pounds (lb) to kilograms (kg)",
        "Unit: inches (in) to centimeters (cm)",
        "Unit: miles (mi) to kilometers (km)",
        "Price interval for profit analysis ($/kg)",
    };
    for (int r = 1; r <= labels.size(); ++r)
        g.Cell(r, 0) = labels.at(r - 1);
    g.colWidth = {5000, 1000, 1000};
    g.colAlign = {0, 1, 1};
    g.enabled = s.Control(QStringLiteral("Check26")).value == 1;
}

void GrowController::SetResultGrid()
{
    // The daily results: 47 columns; the run writes the heading row.
    s.ResultGrid.Resize(2, 47);
    if (hooks().setResultGridLabels)
        hooks().setResultGridLabels(s);
}

void GrowController::SetInputText(int index, const QString &text)
{
    ControlState &c = s.InputCell(index);
    if (c.text == text)
        return;
    c.text = text;
    InputCell_Change(index);
}

void GrowController::SetText(const QString &name, const QString &text) { s.Control(name).text = text; }

void GrowController::SetCheck(const QString &name, int value)
{
    ControlState &c = s.Control(name);
    if (c.value == value)
        return;
    c.value = value;
    if (name.startsWith(QLatin1String("Check5(")))
        Check5_Click(name.mid(7).chopped(1).toInt());
    else if (name == QLatin1String("Check9"))
        Check9_Click();
    else if (name == QLatin1String("Check12"))
        Check12_Click();
    else if (name == QLatin1String("Check13"))
        Check13_Click();
    else if (name == QLatin1String("Check26")) {
        if (value == 1 &&
            Ui().Message(QStringLiteral("Changing the contents of the Settings may change the performance of the TARV "
                                        "model. Do you want to proceed?"),
                         MsgButtons::YesNo, MsgIcon::Critical) != MsgResult::Yes) {
            SetCheck(name, 0);
            return;
        }
        s.Fg3.enabled = s.Control(name).value == 1;
    } else if (IsRunOptionCheck(name)) {
        RunOptionCheck_Click(*this, name);
    }
}

void GrowController::SelectOption(const QString &group, int index)
{
    if (!s.Select(group, index))
        return;
    if (group == QLatin1String("Option1"))
        Option1_Click(index);
    else if (group == QLatin1String("Option2"))
        Option2_Click(index);
    else if (group == QLatin1String("Option11"))
        Option11_Click(index);
    else if (group == QLatin1String("Option8"))
        Option8_Click(index);
    else if (group == QLatin1String("Unit"))
        Unit_Click(index);
    else if (group == QLatin1String("Option6"))
        Option6_Click(index);
}

void GrowController::SetGridCell(GridState &grid, int row, int col, const QString &text)
{
    if (row >= 0 && row < grid.rows && col >= 0 && col < grid.cols)
        grid.Cell(row, col) = text;
}

void GrowController::LeaveControl(const QString &name)
{
    Q_UNUSED(name);
}

void GrowController::GetAnimalDietInfo()
{
    const int periods = std::min(PeriodCount(), 15);
    const size_t n = size_t(periods) + 1;
    s.PeriodDays.resize(n, 0);
    s.PeriodAnimals.resize(n, 0);
    for (auto *a : {&s.PeriodCost, &s.PeriodRDMI, &s.PeriodME, &s.PeriodNEm, &s.PeriodNEg, &s.PeriodBCS,
                    &s.PeriodActivity, &s.PeriodHideCode})
        a->resize(n, 0.0);
    const double nemFactor = s.ModelSettings[size_t(
        s.Control(QStringLiteral("Check5(2)")).value == 1 ? SettingsItem::IonophoreNEmOn : SettingsItem::IonophoreNEmOff)];
    for (int r = 1; r <= periods && r < s.FG1.rows; ++r) {
        const size_t p = size_t(r);
        auto cell = [&](int c) { return c < s.FG1.cols ? TextToDouble(s.FG1.Cell(r, c)) : 0.0; };
        s.PeriodDays[p] = int(cell(1));
        s.PeriodAnimals[p] = int(cell(2));
        s.PeriodBCS[p] = cell(3);
        s.PeriodActivity[p] = cell(4);
        s.PeriodHideCode[p] = cell(5);
        s.PeriodRDMI[p] = cell(6);
        s.PeriodME[p] = s.IsMetric ? cell(7) : UnitConv(cell(7), UnitCode::KilogramsToPounds);
        s.PeriodCost[p] = cell(8);
        const double me = s.PeriodME[p];
        if (me > 0) {
            s.PeriodNEm[p] = (1.37 * me - 0.138 * me * me + 0.0105 * me * me * me - 1.12) * nemFactor;
            s.PeriodNEg[p] = 1.42 * me - 0.174 * me * me + 0.0122 * me * me * me - 1.65;
        } else {
            s.PeriodNEm[p] = 0;
            s.PeriodNEg[p] = 0;
        }
    }
}

void GrowController::CommitOpenEditors() {}

bool GrowController::OpenEnvironmentFile(const QString &path)
{
    Q_UNUSED(path);
    return false;
}

bool GrowController::LoadRationGroupList(const QString &path, bool askToReplace)
{
    Q_UNUSED(path);
    Q_UNUSED(askToReplace);
    return false;
}

void GrowController::Option1_Click(int index)
{
    s.Control(QStringLiteral("Frame32")).enabled = index == 0;
    s.Control(QStringLiteral("Frame5")).enabled = index == 1;
    if (!s.IsLoading)
        s.CalculationPending = true;
}

void GrowController::Option2_Click(int index)
{
    const bool converging = index == 1;
    for (const char *name : {"Text1", "Text2", "Label2", "Label3", "Frame7"})
        s.Control(QString::fromLatin1(name)).enabled = converging;
    if (!converging)
        SetCheck(QStringLiteral("Check19"), 0);
    s.Control(QStringLiteral("Check19")).enabled = converging;
    if (!s.IsLoading)
        s.CalculationPending = true;
}

void GrowController::Option11_Click(int index)
{
    s.InputCell(6).enabled = index == 2;
    s.InputCell(7).enabled = index == 3;
    s.InputCell(8).enabled = index == 4;
}

void GrowController::Option8_Click(int index)
{
    s.InputCell(49).enabled = index == 0;
    s.InputCell(50).enabled = index == 1;
    s.InputCell(59).enabled = index == 2;
}

void GrowController::Unit_Click(int index)
{
    // Unit conversion of the inputs and their unit captions come with the units handling.
    s.IsMetric = index == 0;
    SetAnimalDietGrid(false);
}

void GrowController::Option6_Click(int index)
{
    s.IsBeef = index == 0;
    s.IsDairy = index == 1;
}

void GrowController::Check5_Click(int index)
{
    const bool ticked = s.Control(QStringLiteral("Check5"), index).value == 1;
    if (index == 0)
        s.HasImplants = ticked;
    else if (index == 1)
        s.IsHolstein = ticked;
    else if (index == 2)
        s.IsIonophore = ticked;
}

void GrowController::Check9_Click()
{
    const bool ticked = s.Control(QStringLiteral("Check9")).value == 1;
    s.Control(QStringLiteral("Check25")).enabled = ticked;
    if (!ticked)
        SetCheck(QStringLiteral("Check25"), 0);
}

void GrowController::Check12_Click()
{
    const bool ticked = s.Control(QStringLiteral("Check12")).value == 1;
    s.InputCell(13).enabled = ticked;
    s.Control(QStringLiteral("WeatherFileOpen")).enabled = ticked;
    s.Control(QStringLiteral("WeatherFileView")).enabled = ticked;
    if (ticked)
        SetCheck(QStringLiteral("Check13"), 0);
}

void GrowController::Check13_Click()
{
    const bool ticked = s.Control(QStringLiteral("Check13")).value == 1;
    for (const char *name : {"EnvNew", "EnvOpen", "EnvSaveAs", "Fg2", "Command14"})
        s.Control(QString::fromLatin1(name)).enabled = ticked;
    s.InputCell(21).enabled = ticked;
    if (ticked)
        SetCheck(QStringLiteral("Check12"), 0);
}

void GrowController::InputCell_Change(int index)
{
    if (index == 5) {
        bool ok = false;
        const double n = (QStringLiteral("0") + s.InputCell(5).text.trimmed()).toDouble(&ok);
        if (ok && n >= 16) {
            Ui().Message(QStringLiteral("Feed collection cannot be resized for more than 15 periods. Operation cancelled."),
                         MsgButtons::OK, MsgIcon::Critical);
            return;
        }
        SetAnimalDietGrid(false);
    } else if (index == 36) {
        SetInputText(60, s.InputCell(36).text);
    }
}

} // namespace tarv
