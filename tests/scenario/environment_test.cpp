// The monthly environment table: its file (save, open, damaged and missing files), its buttons, the
// relocation of a moved file, and the lookups the runs make in it.

#include "ScenarioWindow.h"
#include "ScriptedUi.h"

#include "RuntimeError.h"
#include "VbDate.h"

#include "common/TARVModule.h"
#include "scenario/EnvironmentFile.h"
#include "scenario/EnvironmentLookup.h"
#include "scenario/GrowController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <vector>

using tarv::ControlState;
using tarv::GrowController;
using tarv::GrowState;
using tarv::MsgIcon;
using tarv::MsgResult;
using tarv::test::ScriptedUi;

namespace {

// The factors are set here because tests compare converted numbers exactly: 10 miles an hour must
// come back as 16.09344 and 1 inch as 2.54.
struct Window : tarv::test::QuietWindow {
    Window()
    {
        state.ModelSettings[tarv::SettingsItem::PoundsToKilograms] = 0.45359237;
        state.ModelSettings[tarv::SettingsItem::InchesToCentimetres] = 2.54;
        state.ModelSettings[tarv::SettingsItem::MilesToKilometres] = 1.609344;
    }
    // Returns a reference, so tests also write through it. Months 1 to 12 and columns 1 to 8 hold
    // values; row 0 holds the column headings and column 0 the month names.
    QString &Cell(int month, int col) { return state.Fg2.Cell(month, col); }
    // Index 0 of Option5 means metric and index 1 English, so choosing 1 makes this false.
    bool Metric() { return state.Control(QStringLiteral("Option5(0)")).value == 1; }
    QString Path() { return state.InputCell(tarv::Input::EnvironmentFile).text; }
    // Every value cell, row by row.
    QStringList Values()
    {
        // Item (m - 1) * 8 + (c - 1) is the cell of month m and column c: March, column 1 is item
        // 16. The file lists its values in the same order, so the two can be compared directly.
        QStringList v;
        for (int m = 1; m <= 12; ++m)
            for (int c = 1; c <= 8; ++c)
                v << Cell(m, c);
        return v;
    }
};

QByteArray ReadBytes(const QString &path)
{
    // Opened without text translation, so CR LF pairs stay visible to the byte checks. A file that
    // cannot be opened gives the same empty array as an empty file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A fatal assertion needs a void function and leaves only this helper: the failure is
    // recorded, but the calling test goes on. The file closes when the helper returns, so the
    // bytes are there for the code under test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A table with a value in every cell, an empty one, a blank and a comma inside a text.
void FillSample(Window &w)
{
    // Values run from 11.5 (January, column 1) to 128.5 (December, column 8), each different, so a
    // value in the wrong cell shows.
    for (int m = 1; m <= 12; ++m)
        for (int c = 1; c <= 8; ++c)
            w.Cell(m, c) = QString::number(m * 10 + c) + QStringLiteral(".5");
    // The three special cells must survive a save and an open: an empty text must keep its place,
    // blanks must not be trimmed, and a comma inside quotes must not split the value.
    w.Cell(2, 3).clear();
    w.Cell(4, 5) = QStringLiteral(" 7 ");
    w.Cell(6, 8) = QStringLiteral("1,5");
}

TEST(EnvironmentFile, SavedTableOpensAsSavedAndSavesToTheSameBytes)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("Farm.Dat"));
    const QString second = dir.filePath(QStringLiteral("Again.Dat"));
    ScriptedUi ui;
    Window w;
    FillSample(w);
    w.controller.SelectOption(QStringLiteral("Option5"), 1);   // an English table
    // Filled again after the unit switch, so the bytes checked below rest on these exact texts and
    // not on what the switch does to the cells.
    FillSample(w);
    // The queued path is what the next file dialog returns; the dialog itself is recorded in
    // prompts.
    ui.files.enqueue(first);
    w.controller.EnvSaveAs_Click();
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("File '") + first + QStringLiteral("' has been saved successfully")});
    EXPECT_EQ(ui.prompts.first().kind, QStringLiteral("save"));
    EXPECT_EQ(ui.prompts.first().title, QStringLiteral("Save Environment Data File"));
    EXPECT_EQ(ui.prompts.first().selectedFilter, 1);
    EXPECT_EQ(w.Path(), first);
    const QByteArray bytes = ReadBytes(first);
    // #FALSE# marks an English table. Each month then has its own line of eight quoted values.
    EXPECT_TRUE(bytes.startsWith("#FALSE#\r\n\"11.5\",\"12.5\",\"13.5\",\"14.5\",\"15.5\",\"16.5\",\"17.5\",\"18.5\"\r\n"));
    // The empty cell of February, column 3 is written as a pair of quotes; without it the later
    // values would move one column to the left.
    EXPECT_TRUE(bytes.contains("\"21.5\",\"22.5\",\"\",\"24.5\""));
    EXPECT_TRUE(bytes.endsWith("\"128.5\"\r\n"));
    // One line end after the flag and one after each of the twelve months.
    EXPECT_EQ(bytes.count("\r\n"), 13);

    Window other;
    // The second window starts metric, so finding it English after opening shows that the unit
    // came from the file.
    ASSERT_TRUE(other.Metric());
    ui.files.enqueue(first);
    other.controller.EnvOpen_Click();
    EXPECT_EQ(ui.prompts.last().title, QStringLiteral("Open Environment Data File"));
    EXPECT_EQ(other.Values(), w.Values());
    EXPECT_FALSE(other.Metric());
    EXPECT_EQ(other.Cell(0, 1), QStringLiteral("Tc, oF"));
    EXPECT_EQ(other.Cell(3, 0), QStringLiteral("Mar"));
    EXPECT_EQ(other.Path(), first);
    ui.files.enqueue(second);
    other.controller.EnvSaveAs_Click();
    // Saving what was opened gives the same bytes, so neither the reader nor the writer alters a
    // text on the way.
    EXPECT_EQ(ReadBytes(second), bytes);
}

TEST(EnvironmentFile, OtherLayoutsOfTheSameValuesReadAlike)
{
    QTemporaryDir dir;
    QStringList values;
    // The 96 numbers are all different and stand in file order, so a dropped or shifted item makes
    // the comparison with Values() fail.
    for (int i = 1; i <= 96; ++i)
        values << QString::number(i);
    const QString quoted = QStringLiteral("\"") + values.join(QStringLiteral("\",\"")) + QStringLiteral("\"");
    const struct {
        const char *name;
        QByteArray bytes;
    } layouts[] = {
        {"one quoted line per month", [&] {
             QByteArray b = "#TRUE#\r\n";
             // Each month takes the next eight items: m = 2 starts at item 16 and writes 17 to 24
             // for March.
             for (int m = 0; m < 12; ++m)
                 b += ("\"" + values.mid(m * 8, 8).join(QStringLiteral("\",\"")) + "\"\r\n").toLatin1();
             return b;
         }()},
        {"unquoted numbers", "#TRUE#\r\n" + values.join(QLatin1Char(',')).toLatin1() + "\r\n"},
        {"all on the flag's line", "#TRUE#," + quoted.toLatin1()},
        {"one value a line, LF ends", "#TRUE#\n" + values.join(QLatin1Char('\n')).toLatin1() + "\n"},
        {"blanks around unquoted items", "#TRUE# ,  " + values.join(QStringLiteral(" , ")).toLatin1()},
    };
    for (const auto &layout : layouts) {
        const QString path = dir.filePath(QString::fromLatin1(layout.name));
        WriteBytes(path, layout.bytes);
        ScriptedUi ui;
        Window w;
        // Switched to English first, so that Metric() below can only hold if the #TRUE# flag was
        // applied.
        w.controller.SelectOption(QStringLiteral("Option5"), 1);
        // The path is passed directly and no dialog is involved, which is why prompts must stay
        // empty.
        EXPECT_TRUE(w.controller.OpenEnvironmentFile(path)) << layout.name;
        EXPECT_EQ(w.Values(), values) << layout.name;
        EXPECT_TRUE(w.Metric()) << layout.name;
        EXPECT_TRUE(ui.prompts.isEmpty()) << layout.name;
    }
}

TEST(EnvironmentFile, DamagedOrMissingFileChangesNothing)
{
    QTemporaryDir dir;
    QStringList values;
    // One value short of the 12 * 8 = 96 a table needs, so the reader runs out of items at
    // December, column 8.
    for (int i = 1; i <= 95; ++i)
        values << QString::number(i);
    const QString short95 = dir.filePath(QStringLiteral("Short.Dat"));
    WriteBytes(short95, "#FALSE#\r\n" + values.join(QLatin1Char(',')).toLatin1() + "\r\n");
    const QString badFlag = dir.filePath(QStringLiteral("Flag.Dat"));
    // All 96 values are present here, so the flag is the only thing wrong with this file.
    WriteBytes(badFlag, "\"warm\"\r\n" + values.join(QLatin1Char(',')).toLatin1() + ",96\r\n");
    const QString missing = dir.filePath(QStringLiteral("Gone.Dat"));
    // English values that have no metric value: degrees F and inches past the largest double.
    QStringList huge = values;
    huge << QStringLiteral("96");
    huge[2 * 8 + 0] = QStringLiteral("1E308");   // March, current temperature
    const QString hugeTemperature = dir.filePath(QStringLiteral("Hot.Dat"));
    WriteBytes(hugeTemperature, "#FALSE#\r\n" + huge.join(QLatin1Char(',')).toLatin1() + "\r\n");
    // March gets its ordinary value back, leaving December's mud as the only bad value of the next
    // file.
    huge[2 * 8 + 0] = QStringLiteral("17");
    // Index 11 * 8 + 5 = 93 is month 12, column 6, as the expected message says. The value is
    // about the largest a double holds, so multiplying it by 2.54 overflows.
    huge[11 * 8 + 5] = QStringLiteral("1.7976931348623157E308");   // December, mud
    const QString hugeMud = dir.filePath(QStringLiteral("Mud.Dat"));
    WriteBytes(hugeMud, "#FALSE#\r\n" + huge.join(QLatin1Char(',')).toLatin1() + "\r\n");
    // The last case names a folder, which must be reported as a file not found.
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {short95, QStringLiteral("Input past end of file")},
        {badFlag, QStringLiteral("Type mismatch")},
        {hugeTemperature,
         QStringLiteral("Overflow: the value 1E308 of month 3, column 1 is too large to convert to metric units")},
        {hugeMud, QStringLiteral("Overflow: the value 1.7976931348623157E308 of month 12, column 6 is too large to "
                                 "convert to metric units")},
        {missing, QStringLiteral("File '") + missing + QStringLiteral("' not found!")},
        {dir.path(), QStringLiteral("File '") + dir.path() + QStringLiteral("' not found!")},
    };
    for (const auto &c : cases) {
        ScriptedUi ui;
        Window w;
        // The window gets known values and a known path before the attempt, so a partly applied
        // file would show in the comparisons below.
        FillSample(w);
        w.state.InputCell(tarv::Input::EnvironmentFile).text = QStringLiteral("/kept/Farm.Dat");
        const QStringList before = w.Values();
        ui.files.enqueue(c.path);
        w.controller.EnvOpen_Click();
        EXPECT_EQ(ui.messages(), QStringList{c.message}) << c.path.toStdString();
        EXPECT_EQ(w.Values(), before) << c.path.toStdString();
        EXPECT_TRUE(w.Metric()) << c.path.toStdString();   // not English over metric values
        EXPECT_EQ(w.Cell(0, 1), QStringLiteral("Tc, oC"));
        EXPECT_EQ(w.Path(), QStringLiteral("/kept/Farm.Dat"));
    }
    // An empty path reads nothing and says nothing.
    ScriptedUi ui;
    Window w;
    FillSample(w);
    const QStringList before = w.Values();
    // True here means only that nothing went wrong: with an empty path no table has been read.
    EXPECT_TRUE(w.controller.OpenEnvironmentFile(QString()));
    EXPECT_EQ(w.Values(), before);
    EXPECT_TRUE(w.Metric());
    EXPECT_TRUE(ui.prompts.isEmpty());
}

TEST(EnvironmentFile, ACellWithADoubleQuoteIsNotSaved)
{
    QTemporaryDir dir;
    ScriptedUi ui;
    Window w;
    FillSample(w);
    // Row 5, column 6 is the cell the message names by its month and its column heading. The
    // double quote encloses values in the file, so one inside a text could not be told from the
    // end of the value.
    w.Cell(5, 6) = QStringLiteral("2\"");
    // This path stays unused, because the cells are checked before the file dialog is shown.
    ui.files.enqueue(dir.filePath(QStringLiteral("Quote.Dat")));
    w.controller.EnvSaveAs_Click();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0], QStringLiteral("The value of May, Mud, cm holds a double quote, which an environment "
                                               "file cannot hold. The file was not saved."));
    EXPECT_EQ(ui.prompts.size(), 1);   // no dialog
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Quote.Dat"))));
    EXPECT_TRUE(w.Path().isEmpty());
}

TEST(EnvironmentFile, NewAndSaveAskBeforeReplacingAFile)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("Old.Dat"));
    // Known content, so that any write to the existing file shows in the later byte checks.
    WriteBytes(existing, "old");
    const QString question =
        QStringLiteral("The file '") + existing + QStringLiteral("' already exists!\nDo you want to overwrite it?");
    ScriptedUi ui;
    Window w;
    FillSample(w);
    const QStringList before = w.Values();

    ui.files.enqueue(existing);   // New, answered No
    // No answer is queued for this question, and it counts as No, which is also the default
    // button. Values and path must both stay.
    w.controller.EnvNew_Click();
    EXPECT_EQ(ui.messages(), QStringList{question});
    EXPECT_EQ(ui.prompts.last().defaultButton, 2);
    EXPECT_EQ(ui.prompts.last().icon, MsgIcon::Question);
    EXPECT_EQ(w.Values(), before);
    EXPECT_TRUE(w.Path().isEmpty());

    ui.files.enqueue(existing);   // Save, answered No
    w.controller.EnvSaveAs_Click();
    EXPECT_EQ(ReadBytes(existing), QByteArray("old"));
    EXPECT_TRUE(w.Path().isEmpty());

    ui.files.enqueue(existing);   // New, answered Yes: only the values go, nothing is written
    // Serves this one question only. The path is taken over and the values are cleared, while the
    // month names and headings remain.
    ui.answers.enqueue(MsgResult::Yes);
    w.controller.EnvNew_Click();
    EXPECT_EQ(w.Path(), existing);
    // A list of 96 null strings. QString treats null and empty as equal, so it matches a table of
    // cleared cells.
    EXPECT_EQ(w.Values(), QStringList(96));
    EXPECT_EQ(w.Cell(12, 0), QStringLiteral("Dec"));
    EXPECT_EQ(w.Cell(0, 8), QStringLiteral("Hair Coat code"));
    EXPECT_EQ(ReadBytes(existing), QByteArray("old"));
    // With an existing current file the dialogs start in its folder.
    ui.files.enqueue(QString());
    // The empty queued path stands for a cancelled dialog; the prompt is still recorded, and its
    // text is the folder the dialog started in.
    w.controller.EnvSaveAs_Click();
    EXPECT_EQ(ui.prompts.last().text, tarv::FolderOfPath(existing));
}

TEST(EnvironmentFile, ViewOpensAnExistingFileOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("View me.Dat"));
    WriteBytes(path, "x");
    ScriptedUi ui;
    Window w;
    // Clicked first with an empty path and then with a path to no file; neither click may open
    // anything.
    w.controller.Command14_Click();
    w.state.InputCell(tarv::Input::EnvironmentFile).text = dir.filePath(QStringLiteral("none.Dat"));
    w.controller.Command14_Click();
    EXPECT_TRUE(ui.opened.isEmpty());
    w.state.InputCell(tarv::Input::EnvironmentFile).text = path;
    w.controller.Command14_Click();
    EXPECT_EQ(ui.opened, QStringList{path});
}

TEST(EnvironmentFile, AMovedFileIsFoundUnderTheUserFilesFolder)
{
    // A random name keeps the search from finding some other file in the real user files folder.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".Dat");
    // The file lies in a subfolder, so the search has to look below the top of the user files
    // folder.
    const QString folder = tarv::UserFilesFolder() + QStringLiteral("moved/");
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteBytes(folder + name, "#TRUE#");
    const QString old = QStringLiteral("/nowhere/") + name;
    ScriptedUi ui;
    Window w;
    w.state.InputCell(tarv::Input::EnvironmentFile).text = old;
    // Leaving the path box starts the search: the old path does not exist, so a file of the same
    // name is looked for and its path replaces the text.
    w.controller.LeaveControl(QStringLiteral("InputCell(21)"));
    EXPECT_EQ(w.Path(), QDir::toNativeSeparators(folder + name));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0], QStringLiteral("The TARV model could not find the file '") + old +
                                    QStringLiteral("'.\n\nThe most similar one was found at ") + w.Path());
    EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Information);
    // A path that exists, or names nothing anywhere, stays without a word.
    w.controller.LeaveControl(QStringLiteral("InputCell(21)"));
    w.state.InputCell(tarv::Input::EnvironmentFile).text = QStringLiteral("/nowhere/none-such.Dat");
    w.controller.LeaveControl(QStringLiteral("InputCell(21)"));
    EXPECT_EQ(w.Path(), QStringLiteral("/nowhere/none-such.Dat"));
    EXPECT_EQ(ui.messages().size(), 1);
    // The user files folder is not temporary, so the test removes its own file.
    QFile::remove(folder + name);
}

// ---- lookups ----

struct Table {
    Window w;
    // Bounds 0 to 12 and 0 to 8 let month and column index the array directly, just as they index
    // the cells.
    rt::AutoArray<double> envInfo{0, 12, 0, 8};
    // Built anew on each call, so it reflects the unit chosen at that moment; call it after the
    // cells and the unit are set.
    tarv::EnvironmentTable Lookup() { return {w.state.Fg2, w.Metric(), w.state.ModelSettings}; }
};

// Every cell holds month * 100 + column, so a value names its row and column.
void FillRowNumbers(Window &w)
{
    for (int m = 1; m <= 12; ++m)
        for (int c = 1; c <= 8; ++c)
            w.Cell(m, c) = QString::number(m * 100 + c);
}

TEST(EnvironmentLookup, ADayTakesTheRowOfItsCalendarMonth)
{
    Table t;
    FillRowNumbers(t.w);
    const struct {
        // Month ends, the new year and a leap day: the row depends on the month alone, so 29
        // February 2024 gives 201 in column 1.
        int y, m, d, row;
    } days[] = {{2023, 3, 15, 3}, {2023, 12, 31, 12}, {2024, 1, 1, 1}, {2024, 2, 29, 2}};
    for (const auto &day : days) {
        tarv::EnvironmentDay env;
        QString msg;
        ASSERT_TRUE(tarv::GetEnvironmentInfo(t.Lookup(), rt::DateSerial(day.y, day.m, day.d), env, false, msg));
        EXPECT_EQ(env.Tc, day.row * 100 + 1);
        EXPECT_EQ(env.HairCoat, day.row * 100 + 8);
    }
    // The range lookup below reads envInfo and not the table, so the array has to be filled first.
    tarv::ReadAllEnvironmentInfo(t.Lookup(), t.envInfo);
    rt::AutoArray<double> a[8];
    for (auto &x : a)
        x = rt::AutoArray<double>(0, 3);
    QString msg;
    // Elements 0 to 3 stand for 30 January to 2 February, so the row changes between element 1
    // (101) and element 2 (201). Array a[4] holds column 5, hence 205 on the last day.
    ASSERT_TRUE(tarv::GetAllEnvironmentInfo(rt::DateSerial(2023, 1, 30), 3,
                                            {&a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7]}, t.envInfo,
                                            false, msg));
    EXPECT_EQ(a[0](0), 101);
    EXPECT_EQ(a[0](1), 101);
    EXPECT_EQ(a[0](2), 201);
    EXPECT_EQ(a[4](3), 205);
}

TEST(EnvironmentLookup, AnEnglishTableComesBackMetric)
{
    Table t;
    FillRowNumbers(t.w);
    t.w.state.Select(QStringLiteral("Option5"), 1);
    t.w.Cell(7, 1) = QStringLiteral("68");
    t.w.Cell(7, 2) = QStringLiteral("32");
    t.w.Cell(7, 5) = QStringLiteral("10");
    t.w.Cell(7, 6) = QStringLiteral("1");
    t.w.Cell(7, 7) = QStringLiteral("0.5");
    tarv::EnvironmentDay env;
    QString msg;
    ASSERT_TRUE(tarv::GetEnvironmentInfo(t.Lookup(), rt::DateSerial(2023, 7, 4), env, false, msg));
    // (68 - 32) / 1.8 = 20, and 32 degrees F gives 0 in the next check.
    EXPECT_DOUBLE_EQ(env.Tc, 20);
    EXPECT_DOUBLE_EQ(env.Tp, 0);
    EXPECT_DOUBLE_EQ(env.Wind, 16.09344);
    EXPECT_DOUBLE_EQ(env.Mud, 2.54);
    EXPECT_DOUBLE_EQ(env.HairDepth, 1.27);
    EXPECT_DOUBLE_EQ(env.RH, 703);   // humidity, sunshine and hair coat are taken as they are
    // The whole-table read converts too, so envInfo holds metric values whatever unit the window
    // shows.
    tarv::ReadAllEnvironmentInfo(t.Lookup(), t.envInfo);
    EXPECT_DOUBLE_EQ(t.envInfo(7, 1), 20);
    EXPECT_DOUBLE_EQ(t.envInfo(7, 5), 16.09344);
    EXPECT_DOUBLE_EQ(t.envInfo(7, 3), 703);
}

TEST(EnvironmentLookup, AnEmptyOrUnconvertibleCellFailsBothLookups)
{
    struct Case {
        // The unit is the index of Option5: 0 metric, 1 English.
        int unit, column;
        QString text;
    };
    std::vector<Case> cases;
    for (int unit : {0, 1})
        for (int column : {1, 3, 5, 8})
            cases.push_back({unit, column, QString()});
    // So does an English value that has no metric value.
    for (int column : {1, 2, 5, 6, 7})
        cases.push_back({1, column, QStringLiteral("1.7E308")});
    for (const Case &c : cases) {
        const int unit = c.unit, column = c.column;
        Table t;
        FillRowNumbers(t.w);
        t.w.state.Select(QStringLiteral("Option5"), unit);
        t.w.Cell(5, column) = c.text;
        tarv::EnvironmentDay env;
        // A marker: a failed lookup must leave the caller's day as it was.
        env.Tc = -99;
        QString msg;
        EXPECT_FALSE(tarv::GetEnvironmentInfo(t.Lookup(), rt::DateSerial(2023, 5, 1), env, false, msg));
        EXPECT_EQ(msg, QStringLiteral("Environment information is not correct"));
        EXPECT_EQ(env.Tc, -99);
        // January comes before the faulty May row, so a read that stored values as it went would
        // have replaced this marker with 101. It survives only if nothing is stored until the
        // whole table has passed.
        t.envInfo(1, 1) = -1;
        try {
            // This lookup reports failure by throwing, where the single-day one returns false with
            // a message.
            tarv::ReadAllEnvironmentInfo(t.Lookup(), t.envInfo);
            ADD_FAILURE() << "unit " << unit << " column " << column;
        } catch (const rt::RuntimeError &e) {
            EXPECT_EQ(e.description(), "Environment information is not correct");
        }
        EXPECT_EQ(t.envInfo(1, 1), -1);
        // Without environment the table is not read at all.
        EXPECT_TRUE(tarv::GetEnvironmentInfo(t.Lookup(), rt::DateSerial(2023, 5, 1), env, true, msg));
        EXPECT_EQ(env.Tc, 0);
    }
}

} // namespace

namespace {

TEST(WeatherFile, ChoosingAndViewingTakeOnlyAnExistingFile)
{
    QTemporaryDir dir;
    const QString weather = dir.filePath(QStringLiteral("Daily weather.Txt"));
    WriteBytes(weather, "1,2,3");
    ScriptedUi ui;
    Window w;
    // A reference to the control itself, so the later checks see the text as it is after each
    // click.
    ControlState &box = w.state.InputCell(tarv::Input::WeatherFile);
    w.controller.WeatherFileView_Click();   // empty path: nothing
    // A cancelled dialog, a missing file and a folder; each must leave the box empty without a
    // message.
    for (const QString &chosen : {QString(), dir.filePath(QStringLiteral("none.Txt")), dir.path()})
        ui.files.enqueue(chosen);
    for (int i = 0; i < 3; ++i)
        w.controller.WeatherFileOpen_Click();
    EXPECT_TRUE(box.text.isEmpty());
    ui.files.enqueue(weather);
    w.controller.WeatherFileOpen_Click();
    EXPECT_EQ(box.text, weather);
    const tarv::test::Prompt &dialog = ui.prompts.first();
    EXPECT_EQ(dialog.kind, QStringLiteral("open"));
    EXPECT_EQ(dialog.title, QStringLiteral("Open Weather Data File"));
    EXPECT_EQ(dialog.text, tarv::DocumentsFolder() + QStringLiteral("/DELV/TARV Files"));
    // selectedFilter counts from 0 in the list split at the double semicolons. An index out of
    // range gives an empty string, so the check fails instead of crashing.
    EXPECT_EQ(dialog.filter.split(QStringLiteral(";;")).value(dialog.selectedFilter),
              QStringLiteral("Txt Files(*.Txt *.txt)"));
    w.controller.WeatherFileView_Click();
    EXPECT_EQ(ui.opened, QStringList{weather});
    QFile::remove(weather);   // a file that went is not viewed, and its path stays
    w.controller.WeatherFileView_Click();
    EXPECT_EQ(ui.opened.size(), 1);
    EXPECT_EQ(box.text, weather);
    EXPECT_TRUE(ui.messages().isEmpty());
}

} // namespace

namespace {

// A View button whose file no program takes says so by the file's name, as every other opening does.
TEST(EnvironmentAndWeatherFiles, ViewWithoutAProgramSaysSo)
{
    QTemporaryDir dir;
    const struct {
        const char *button;
        int box;   // its path box, a member of InputCell
        QString path;
        // A member pointer lets both buttons run through the same checks.
        void (GrowController::*view)();
    } cases[] = {
        {"environment", tarv::Input::EnvironmentFile, dir.filePath(QStringLiteral("Monthly climate.Dat")),
         &GrowController::Command14_Click},
        {"weather", tarv::Input::WeatherFile, dir.filePath(QStringLiteral("Daily weather.Txt")),
         &GrowController::WeatherFileView_Click},
    };
    for (const auto &c : cases) {
        WriteBytes(c.path, "x");
        ScriptedUi ui;
        // The attempt to open is still recorded in opened, but reports that no program took the
        // file.
        ui.openWithSucceeds = false;
        Window w;
        w.state.InputCell(c.box).text = c.path;
        (w.controller.*c.view)();
        EXPECT_EQ(ui.opened, QStringList{c.path}) << c.button;
        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("No program could open '") + c.path + QStringLiteral("'.")})
            << c.button;
        EXPECT_EQ(ui.prompts.last().icon, MsgIcon::Exclamation) << c.button;
        EXPECT_EQ(w.state.InputCell(c.box).text, c.path) << c.button;
    }
}

} // namespace
