// GrowController: the window's Load, Save and As buttons, and a scenario file read into the window.

#include "GrowController.h"
#include "DatabaseTab.h"
#include "GrowControls.h"
#include "ScenarioFile.h"

#include "RuntimeError.h"
#include "SeqFile.h"
#include "UiServices.h"
#include "common/AppVersion.h"
#include "common/TARVModule.h"
#include "windows/WindowSupport.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace tarv {

namespace {

const QString FileFilter = QStringLiteral("All Files (*.*);;TRH Files (*.TRH *.trh)");
constexpr int CaptionPathLength = 50;

FileVersion OwnVersion()
{
    const AppVersion v = ProgramVersion();
    return {v.major, v.minor, v.revision};
}

// "Code:" with a blank before a number that is not negative, as error messages show it.
QString ErrorLines(const rt::RuntimeError &e)
{
    return QStringLiteral("   Code: ") + (e.number() >= 0 ? QStringLiteral(" ") : QString()) +
           QString::number(e.number()) + QStringLiteral("\n   Description: ") + QString::fromStdString(e.description()) +
           QStringLiteral("\n   Source: ") + QString::fromStdString(e.source().empty() ? "TARV" : e.source());
}

void ShowReadFailure(const QString &path, const rt::RuntimeError &e)
{
    Ui().Message(QStringLiteral("The file '") + path + QStringLiteral("' is not a TARV file or is a wrong version.\n\n") +
                     ErrorLines(e),
                 MsgButtons::OK, MsgIcon::Critical);
}

// The window's caption for its scenario file: long paths shortened (the path itself is kept as it is).
QString FileCaption(const QString &prefix, const QString &path)
{
    QString copy = path;
    return prefix + QStringLiteral("(") +
           (path.size() > CaptionPathLength ? ShortenPath(copy, CaptionPathLength) : path) + QLatin1Char(')');
}

std::pair<QString, int> OptionMember(const QString &name)
{
    const qsizetype open = name.indexOf(QLatin1Char('('));
    return {name.left(open), name.mid(open + 1).chopped(1).toInt()};
}

} // namespace

void GrowController::Load_Click()
{
    // A pending file is read by the window's load (LoadPendingFile); the button always asks.
    if (!s.ScenarioFileName.isEmpty() &&
        Ui().Message(QStringLiteral("Do you want to save this file?"), MsgButtons::YesNo) == MsgResult::Yes)
        SaveAs_Click();
    FileDialogRequest request;
    request.title = QStringLiteral("Open TARV File");
    request.folder = UserFilesFolder().chopped(1);
    request.filter = FileFilter;
    request.selectedFilter = 1;
    const QString path = Ui().OpenFileName(request);
    if (path.isEmpty())
        return;
    ReadScenario(path);
}

bool GrowController::ReadScenario(const QString &path)
{
    WaitCursor wait;
    std::optional<ScenarioContents> file;
    try {
        file = ReadScenarioFile(path);
    } catch (const rt::RuntimeError &e) {
        ShowReadFailure(path, e);
        return false;
    }
    if (!file) {
        Ui().Message(QStringLiteral("The file you are trying to load is not for Growing/Finishing Cattle."),
                     MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    if (file->version != OwnVersion())
        Ui().Message(QStringLiteral("This file is being converted from version ") + VersionText(file->version) +
                         QStringLiteral(" to current version. Please check all the inputs after conversion is done "
                                        "and save the file."),
                     MsgButtons::OK, MsgIcon::Information);

    // Whatever a handler does wrong on the way, the window goes back to what it was.
    const GrowState before = s;
    s.IsLoading = true;
    try {
        ApplyScenario(*file);
    } catch (const rt::RuntimeError &e) {
        s = before;
        ShowReadFailure(path, e);
        return false;
    } catch (const std::exception &e) {
        s = before;
        ShowReadFailure(path, rt::RuntimeError(51, e.what(), "TARV"));
        return false;
    }
    s.IsLoading = before.IsLoading;
    s.ScenarioFileName = path;
    s.Caption = FileCaption(path.size() > CaptionPathLength ? QStringLiteral("Growing/Finishing Cattle ")
                                                             : QStringLiteral("TARV - Growing/Finishing Cattle "),
                            path);
    if (fileUsed)
        fileUsed(path);
    QString database = s.InputCell(Input::DatabasePath).text;
    if (FileExistsOrLocate(database, false))
        RefreshDatabaseResults();
    return true;
}

void GrowController::RefreshDatabaseResults()
{
    // A failure is passed over: the database stays as it was and the scenario is loaded all the same.
    try {
        UpdateDataResult(s, resultsDisplay);
    } catch (const rt::RuntimeError &) {
    }
    if (closeStatus)
        closeStatus();
}

void GrowController::ClickOption(const QString &group, int index)
{
    if (s.Selected(group) == index)
        s.Control(group, index).value = 0;   // so that selecting it again runs its click
    SelectOption(group, index);
}

void GrowController::ClickCheck(const QString &name, int value)
{
    s.Control(name).value = value == 0 ? 1 : 0;   // so that setting the value runs its click
    SetCheck(name, value);
}

void GrowController::ApplyScenario(const ScenarioContents &file)
{
    // The ration-group list that the scenario names, where it is or under the user files folder.
    QString ration = file.rationFile;
    if (FileExistsOrLocate(ration, true)) {
        s.RationFileName = ration;
        LoadRationGroupList(ration, false);
    }

    const auto items = ScenarioItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (!file.items[i])
            continue;
        const ScenarioItem &item = items[i];
        const StagedItem &value = *file.items[i];
        const QString target = item.target ? QString::fromLatin1(item.target) : QString();
        const auto setText = [&] {
            if (target.startsWith(QLatin1String("InputCell(")))
                SetInputText(OptionMember(target).second, value.text);
            else
                SetText(target, value.text);
        };
        switch (item.kind) {
        case ItemKind::Text:
        case ItemKind::PeriodCount: setText(); break;
        case ItemKind::TextThenLeave:
            setText();
            LeaveControl(target);
            break;
        case ItemKind::EnvironmentFile: {
            setText();
            LeaveControl(target);
            // Without a file to read, the table and its unit option stay as they were.
            QString environment = s.Control(target).text;
            if (FileExistsOrLocate(environment, false))
                OpenEnvironmentFile(environment);
            break;
        }
        case ItemKind::Tick: SetCheck(target, value.number); break;
        case ItemKind::TickThenClick:
        case ItemKind::CheckFlag: ClickCheck(target, value.number); break;
        case ItemKind::Option: {
            const auto [group, index] = OptionMember(target);
            if (value.number)
                SelectOption(group, index);
            else
                s.Control(target).value = 0;
            break;
        }
        case ItemKind::OptionClick:
            if (value.number) {
                const auto [group, index] = OptionMember(target);
                ClickOption(group, index);
            }
            break;
        case ItemKind::UnitFlag:
            s.IsMetric = value.number != 0;
            SelectOption(target, value.number ? 0 : 1);
            break;
        case ItemKind::AnimalTypeFlag:
            s.IsBeef = value.number != 0;
            SelectOption(target, value.number ? 0 : 1);
            break;
        case ItemKind::Gender: SelectOption(target, value.number); break;
        case ItemKind::FeedCount: break;
        case ItemKind::PeriodBlocks: {
            const size_t feedSlots = size_t(file.feedCount) + 1;
            s.PeriodFeeds.assign(16, std::vector<std::vector<QString>>(4, std::vector<QString>(feedSlots)));
            // At least as many periods as the grid shows, which the count's own handling may have
            // raised to 1.
            const size_t n = size_t(std::max(file.periodCount, std::min(PeriodCount(), MaxPeriods))) + 1;
            s.PeriodDays.resize(n, 0);
            s.PeriodAnimals.resize(n, 0);
            for (auto *a : {&s.PeriodCost, &s.PeriodRDMI, &s.PeriodME, &s.PeriodNEm, &s.PeriodNEg, &s.PeriodBCS,
                            &s.PeriodActivity, &s.PeriodHideCode})
                a->resize(n, 0.0);
            for (const StagedPeriod &p : file.periods) {
                const size_t at = size_t(p.number);
                s.PeriodDays[at] = p.days;
                s.PeriodME[at] = p.me;
                s.PeriodCost[at] = p.cost;
                s.PeriodAnimals[at] = p.animals;
                s.PeriodRDMI[at] = p.rdmi;
                s.PeriodBCS[at] = p.bcs;
                s.PeriodActivity[at] = p.activity;
                s.PeriodHideCode[at] = p.hideCode;
                for (size_t k = 0; k < p.feeds.size(); ++k)
                    for (size_t a = 0; a < 3; ++a)
                        s.PeriodFeeds[at][a + 1][k + 1] = p.feeds[k][a];
            }
            SetAnimalDietGrid(true);
            break;
        }
        }
    }
}

void GrowController::Save_Click()
{
    QString path = s.ScenarioFileName;
    const bool named = !path.isEmpty();
    if (!named) {
        FileDialogRequest request;
        request.title = QStringLiteral("Save TARV File");
        request.filter = FileFilter;
        request.selectedFilter = 1;
        path = Ui().SaveFileName(request);
        if (path.isEmpty())
            return;
        if (QFileInfo::exists(path) &&
            Ui().Message(QStringLiteral("The file '") + path +
                             QStringLiteral("' already exists!\nDo you want to overwrite it?"),
                         MsgButtons::YesNo, MsgIcon::Question, ProgramTitle(), 2) != MsgResult::Yes)
            return;
    }

    // Everything is gathered and checked before the file is touched; the old file stays until the new
    // one is written whole.
    CommitOpenEditors();
    GetAnimalDietInfo();
    rt::SeqWriter out(std::filesystem::path(QFile::encodeName(path).toStdString()));
    const QString problem = WriteScenario(s, OwnVersion(), out);
    if (!problem.isEmpty()) {
        Ui().Message(problem, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    try {
        out.Commit();
    } catch (const rt::RuntimeError &e) {
        Ui().Message(QStringLiteral("The file '") + path + QStringLiteral("' could not be saved: ") +
                         QString::fromStdString(e.description()) + QLatin1Char('.'),
                     MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    if (!named) {
        s.ScenarioFileName = path;
        s.Caption = FileCaption(QStringLiteral("TARV - Growing/Finishing Cattle "), path);
    }
    if (fileUsed)
        fileUsed(path);
    Ui().Message(QStringLiteral("File '") + path + QStringLiteral("' has been saved successfully"), MsgButtons::OK,
                 MsgIcon::Information);
}

void GrowController::SaveAs_Click()
{
    // Save asks for a name when the window has none; a cancelled question keeps the old name.
    const QString kept = s.ScenarioFileName;
    s.ScenarioFileName.clear();
    Save_Click();
    if (s.ScenarioFileName.isEmpty())
        s.ScenarioFileName = kept;
}

} // namespace tarv
