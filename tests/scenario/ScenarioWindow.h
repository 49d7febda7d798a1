#pragma once
// Scenario windows without widgets for the tests, files for them to read, the fixtures' folder, and a
// field-by-field comparison of two window states.

#include "ScriptedUi.h"

#include "scenario/GrowController.h"
#include "scenario/GrowControls.h"
#include "scenario/GrowState.h"
#include "common/ShellState.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>
#include <set>

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace tarv::test {

// Model settings with the unit factors of the installed file and multipliers of 1.
inline ModelSettingsArray UnitFactorSettings()
{
    ModelSettingsArray s{};
    for (int i = 0; i <= SettingsItem::HolsteinDmiOff; ++i)
        s[size_t(i)] = 1.0;
    s[SettingsItem::PoundsToKilograms] = 0.4536;
    s[SettingsItem::InchesToCentimetres] = 2.54;
    s[SettingsItem::MilesToKilometres] = 1.609344;
    return s;
}

// The installed settings file beside the test program, and no user's copy.
inline SettingsFiles InstalledSettingsOnly() { return {QString(), StandardSettingsFiles().installed}; }

// A new window, loaded as the main window loads one (no pending file, no command line), reading its
// model settings from the given files.
struct ScenarioWindow {
    GrowState state = DesignState();
    GrowController controller{state};
    QStringList used;   // files reported to the recent-file list

    explicit ScenarioWindow(const SettingsFiles &files = InstalledSettingsOnly())
    {
        Shell().PendingFileName.clear();
        Shell().CommandLine.clear();
        controller.fileUsed = [this](const QString &p) { used << p; };
        controller.settingsFiles = files;
        controller.Form_Load();
    }

    QString &Cell(int row, int col) { return state.FG1.Cell(row, col); }
    QString &Input(int index) { return state.InputCell(index).text; }
    // Types a row of the periods grid: days, animals, BCS, activity, hide code, RDMI, ME, cost.
    void TypePeriod(int row, const QStringList &texts)
    {
        for (int c = 0; c < texts.size(); ++c)
            controller.SetGridCell(state.FG1, row, c + 1, texts.at(c));
    }
};

// A new window loaded with every message answered by default (a settings file it does not find included).
struct QuietWindow {
    GrowState state = DesignState();
    GrowController controller{state};
    QuietWindow()
    {
        ScriptedUi quiet;
        controller.Form_Load();
    }
};

inline QString ScenarioData(const QString &name)
{
    return QStringLiteral(TARV_TEST_DATA_DIR "/scenario/") + name;
}

inline QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Files written into a folder of their own.
struct TemporaryFiles {
    QTemporaryDir dir;
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        WriteBytes(path, bytes);
        return path;
    }
};

// A folder of the test's own as the current folder while the object lives: paths relative to it have the
// lengths the test gives them, however long the temporary folder's own path is.
class CurrentFolder {
public:
    CurrentFolder() : before_(QDir::currentPath()) { entered_ = dir_.isValid() && QDir::setCurrent(dir_.path()); }
    ~CurrentFolder() { QDir::setCurrent(before_); }
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;

    bool entered() const { return entered_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString before_;
    bool entered_ = false;
};

// The fields in which two window states differ ("InputCell(9).text", "FG1", "PeriodDays"), leaving out
// the names given.
inline QStringList StateDifferences(const GrowState &a, const GrowState &b, const QStringList &ignored = {})
{
    QStringList out;
    auto note = [&](const QString &field, bool same) {
        if (!same && !ignored.contains(field))
            out << field;
    };
    std::set<QString> names;
    for (const auto &[name, c] : a.controls)
        names.insert(name);
    for (const auto &[name, c] : b.controls)
        names.insert(name);
    static const ControlState none;
    for (const QString &name : names) {
        const auto ia = a.controls.find(name), ib = b.controls.find(name);
        const ControlState &ca = ia == a.controls.end() ? none : ia->second;
        const ControlState &cb = ib == b.controls.end() ? none : ib->second;
        note(name + QStringLiteral(".text"), ca.text == cb.text);
        note(name + QStringLiteral(".value"), ca.value == cb.value);
        note(name + QStringLiteral(".enabled"), ca.enabled == cb.enabled);
        note(name + QStringLiteral(".visible"), ca.visible == cb.visible);
    }
    auto sameGrid = [](const GridState &x, const GridState &y) {
        return x.rows == y.rows && x.cols == y.cols && x.cells == y.cells && x.colWidth == y.colWidth &&
               x.colAlign == y.colAlign && x.enabled == y.enabled && x.row == y.row && x.col == y.col;
    };
#define TARV_SAME(field) note(QStringLiteral(#field), a.field == b.field)
    note(QStringLiteral("FG1"), sameGrid(a.FG1, b.FG1));
    note(QStringLiteral("ResultGrid"), sameGrid(a.ResultGrid, b.ResultGrid));
    note(QStringLiteral("Fg2"), sameGrid(a.Fg2, b.Fg2));
    note(QStringLiteral("Fg3"), sameGrid(a.Fg3, b.Fg3));
    TARV_SAME(Caption);
    TARV_SAME(SSTab1);
    TARV_SAME(SSTab2);
    TARV_SAME(SSTab3);
    TARV_SAME(SSTab4);
    TARV_SAME(KVESTList);
    TARV_SAME(ScenarioFileName);
    TARV_SAME(IsLoading);
    TARV_SAME(IsRelabelOnly);
    TARV_SAME(CalculationPending);
    TARV_SAME(RationFileName);
    TARV_SAME(IsRationMetric);
    TARV_SAME(RationGroupNames);
    TARV_SAME(ModelSettings);
    TARV_SAME(IsMetric);
    TARV_SAME(IsBeef);
    TARV_SAME(IsDairy);
    TARV_SAME(HasImplants);
    TARV_SAME(IsHolstein);
    TARV_SAME(IsIonophore);
    TARV_SAME(PeriodDays);
    TARV_SAME(PeriodAnimals);
    TARV_SAME(PeriodCost);
    TARV_SAME(PeriodRDMI);
    TARV_SAME(PeriodME);
    TARV_SAME(PeriodNEm);
    TARV_SAME(PeriodNEg);
    TARV_SAME(PeriodBCS);
    TARV_SAME(PeriodActivity);
    TARV_SAME(PeriodHideCode);
    TARV_SAME(PeriodFeeds);
#undef TARV_SAME
    return out;
}

} // namespace tarv::test
