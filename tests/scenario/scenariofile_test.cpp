// Scenario files: what the writer writes, what the reader takes from files of every version, and what
// a damaged file or a failed save leaves behind.

#include "ScenarioWindow.h"
#include "ScriptedUi.h"

#include "scenario/ScenarioFile.h"

#include "common/TARVModule.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using tarv::MsgIcon;
using tarv::MsgResult;
using tarv::test::FileBytes;
using tarv::test::ScenarioData;
using tarv::test::ScenarioWindow;
using tarv::test::ScriptedUi;
using tarv::test::StateDifferences;
using tarv::test::WriteBytes;

namespace {

// The success message in full. Tests compare with it to tell a finished save from a reported
// failure.
QString Saved(const QString &path) { return QStringLiteral("File '") + path + QStringLiteral("' has been saved successfully"); }

// A monthly environment file in English units and a ration-group list of two groups, as the other
// programs write them.
void WriteEnvironmentFile(const QString &path)
{
    // The flag #FALSE# marks English units, as in the ration lists.
    QByteArray bytes = "#FALSE#\r\n";
    // Twelve lines of eight quoted values. The first two rise by 3 a month, so January starts with
    // 33 and 31, and a month put into the wrong row would be noticed.
    for (int month = 1; month <= 12; ++month)
        bytes += QStringLiteral("\"%1\",\"%2\",\"65\",\"9.5\",\"6\",\"0.5\",\"0.4\",\"2\"\r\n")
                     .arg(30 + 3 * month)
                     .arg(28 + 3 * month)
                     .toLatin1();
    WriteBytes(path, bytes);
}

void WriteRationList(const QString &path)
{
    // Two groups and two feeds in English units. After the feed names come the share and price
    // pairs of Receiving (60 and 40) and then those of Finishing (85 and 15).
    WriteBytes(path, "2,2,#FALSE#\r\n"
                     "\"Receiving\",\"R1\",\"28\",\"40\",\".07\",\"95\",\"1.27\",\"5\",\"1.1\",\"2\"\r\n"
                     "\"Finishing\",\"F1\",\"120\",\"40\",\".09\",\"100\",\"1.4\",\"6\",\"1.1\",\"2\"\r\n"
                     "\"Corn\",\"Hay\"\r\n"
                     "\"60\",\".05\",\"40\",\".03\",\"85\",\".05\",\"15\",\".03\"\r\n");
}

// Changes every tab from its defaults, as a user would: English or metric units, a dairy heifer with
// implants, five periods with three feeds each, the monthly environment, economics, end points and the
// database options.
void FillScenario(ScenarioWindow &w, const QString &folder, bool metric)
{
    // The edits go through the controller where it has a method for them, so that its own
    // reactions to a change run as they do for a user. The feeds and the ration file name are put
    // into the state directly.
    tarv::GrowController &c = w.controller;
    tarv::GrowState &s = w.state;
    if (!metric)
        c.SelectOption(QStringLiteral("Unit"), 1);
    c.SelectOption(QStringLiteral("Option6"), 1);
    c.SelectOption(QStringLiteral("Option13"), 2);
    const QString list = folder + QStringLiteral("/Heifers.Lst");
    WriteRationList(list);
    c.LoadRationGroupList(list, false);
    // The name is set here by hand, so that the scenario has a list file to name when it is saved.
    s.RationFileName = list;
    // Index 5, the number of periods, is not in the list and keeps its default of 5. The ID has
    // letters outside ASCII and a comma, and 7,5 has a comma too, so both the code page and the
    // quoting of the writer are put to the test.
    for (const auto &[index, text] : std::initializer_list<std::pair<int, const char *>>{
             {9, "Pen 4, heifers \u00e9t\u00e9"}, {0, "Apr/01/2024"}, {48, "9"}, {1, "550"}, {2, "1150"}, {3, "600"},
             {4, "850"}, {51, "1000"}, {52, "1200"}, {10, "48"}, {13, "/data/Weather 2024.Txt"}, {22, "1.62"},
             {23, "8"}, {24, "25"}, {25, "8.5"}, {26, "7,5"}, {27, "0.45"}, {28, "12"}, {29, "1.5"}, {33, "20"},
             {30, "2.50"}, {36, "2.71"}, {37, "2.05"}, {57, "2.15"}, {39, "3.5"}, {38, "150"}, {58, "560"},
             {49, "61"}, {50, "64"}, {59, "59"}, {56, "3.0"}, {35, "5"}, {55, "4.1"}, {34, "20"}, {31, "18"},
             {32, "30"}, {6, "3.5"}, {7, "120"}, {8, "1300"}})
        c.SetInputText(index, QString::fromUtf8(text));
    for (const char *name : {"Check5(0)", "Check5(2)", "Check5(3)", "Check5(4)", "Check27", "Check9", "Check25",
                             "Check10", "Check6(3)", "Check6(4)", "Check7(3)", "Check7(4)", "Check14(0)",
                             "Check14(1)", "Check1", "Check23", "Check22", "Check24", "Check15(4)", "Check18",
                             "Check20", "Check16(1)", "Check29", "Check11", "Check30", "Check33", "Check34",
                             "Check35", "Check21"})
        c.SetCheck(QString::fromLatin1(name), 1);
    for (const char *name : {"Check28", "Check6(0)", "Check6(2)", "Check6(1)", "Check7(0)", "Check4", "Check3",
                             "Check15(0)", "Check15(2)", "Check2", "Check8", "Check17", "Check31"})
        c.SetCheck(QString::fromLatin1(name), 0);
    for (const auto &[group, index] : std::initializer_list<std::pair<const char *, int>>{
             {"Option14", 1}, {"Option7", 2}, {"Option8", 2}, {"Option4", 2}, {"Option1", 0}, {"Option11", 3},
             {"Option2", 1}, {"Option3", 3}, {"Option9", 1}, {"Option10", 4}, {"Option12", 0}})
        c.SelectOption(QString::fromLatin1(group), index);
    c.SetCheck(QStringLiteral("Check19"), 1);
    for (const auto &[name, text] : std::initializer_list<std::pair<const char *, const char *>>{
             {"Text1", "0.005"}, {"Text2", "250"}, {"Text3", "400"}, {"Text4", "95"}, {"Text5", "0.6"},
             {"Text6", "0.95"}, {"Text7", "2.5"}, {"Text8", "1.05"}})
        c.SetText(QString::fromLatin1(name), QString::fromLatin1(text));

    const QString environment = folder + QStringLiteral("/Monthly.Dat");
    WriteEnvironmentFile(environment);
    c.SetInputText(21, environment);
    // Typing alone does not finish an entry; leaving the box is the step that does it for a user,
    // and it is repeated here.
    c.LeaveControl(QStringLiteral("InputCell(21)"));
    c.OpenEnvironmentFile(environment);
    c.SetInputText(40, folder + QStringLiteral("/Pens.MDB"));
    c.LeaveControl(QStringLiteral("InputCell(40)"));

    // Five periods of three feeds. ME is typed in the metric case only; the English case shows the
    // unit flags and captions.
    s.PeriodFeeds.assign(16, std::vector<std::vector<QString>>(4, std::vector<QString>(4)));
    // Values depend on the period so that swapped blocks show. Period 5 gets 70 days, hide code 5
    // % 3 = 2, RDMI 95 and, in the metric case, ME 3.1.
    for (int p = 1; p <= 5; ++p) {
        const QStringList cells = {QString::number(14 * p), QStringLiteral("40"), QStringLiteral("5.5"),
                                   QStringLiteral("1.2"), QString::number(p % 3), QString::number(90 + p),
                                   metric ? QString::number(2.6 + p / 10.0) : QStringLiteral("0"),
                                   QStringLiteral("0.15")};
        for (int col = 1; col <= 8; ++col)
            c.SetGridCell(s.FG1, p, col, cells[col - 1]);
        const char *names[] = {"Corn, rolled", "Hay", "Supplement"};
        // Feed 1 of period 5 gets the share 10 * 1 + 5 = 15 and the price .3, which the round trip
        // test looks for in the saved bytes.
        for (int k = 1; k <= 3; ++k) {
            s.PeriodFeeds[size_t(p)][1][size_t(k)] = QString::fromLatin1(names[k - 1]);
            s.PeriodFeeds[size_t(p)][2][size_t(k)] = QString::number(10 * k + p);
            s.PeriodFeeds[size_t(p)][3][size_t(k)] = QStringLiteral(".%1").arg(k * 3);
        }
    }
}

TEST(ScenarioFile, ANewWindowSavedAtOnceIsTheHandWrittenFile)
{
    ScriptedUi ui;
    QTemporaryDir dir;
    ScenarioWindow w;
    const QString path = dir.filePath(QStringLiteral("New.TRH"));
    ui.files.enqueue(path);
    w.controller.Save_Click();

    // The first simulation date is the day's own.
    QByteArray expected = FileBytes(ScenarioData(QStringLiteral("new-window.TRH")));
    // Without this check a sample file that cannot be read would make the comparison one with an
    // empty text.
    ASSERT_FALSE(expected.isEmpty());
    // A new window starts with today's date, so the fixed date in the sample is exchanged for the
    // one this window shows. Everything else has to agree byte for byte.
    expected.replace("\"Mar/05/2025\"", '"' + w.state.InputCell(0).text.toLatin1() + '"');
    EXPECT_EQ(FileBytes(path), expected);

    // Exactly the file dialog and the success message: the file is new, so nothing asks about
    // overwriting.
    ASSERT_EQ(ui.prompts.size(), 2);
    EXPECT_EQ(ui.prompts[0].kind, QStringLiteral("save"));
    EXPECT_EQ(ui.prompts[0].title, QStringLiteral("Save TARV File"));
    EXPECT_EQ(ui.prompts[0].selectedFilter, 1);
    EXPECT_EQ(ui.prompts[1].text, Saved(path));
    EXPECT_EQ(ui.prompts[1].icon, MsgIcon::Information);
    EXPECT_EQ(w.state.ScenarioFileName, path);
    // The caption shortens a long path (the temporary folder's may be long).
    EXPECT_EQ(w.state.Caption,
              QStringLiteral("TARV - Growing/Finishing Cattle (") + tarv::ShortenPath(path, 50) + QLatin1Char(')'));
    EXPECT_EQ(w.used, QStringList{path});
}

// Saved, loaded into a new window and saved again: the same bytes, and the same window.
TEST(ScenarioFile, RoundTripKeepsEveryValue)
{
    // English and metric each take the whole way, since the unit changes flags, captions and the
    // ME values typed.
    for (const bool metric : {false, true}) {
        SCOPED_TRACE(metric ? "metric" : "English");
        ScriptedUi ui;
        // The scenario files are named relative to the test's own folder, so that the captions are alike
        // whatever the temporary folder: a path longer than 50 characters is captioned one way when saved
        // and another when loaded.
        tarv::test::CurrentFolder here;
        // The relative file names below depend on the folder change having worked.
        ASSERT_TRUE(here.entered());
        ScenarioWindow first;
        FillScenario(first, here.path(), metric);
        // Emptied so that the message list after the save holds the success message alone.
        ui.prompts.clear();   // the notes that some options show when ticked
        const QString saved = QStringLiteral("Heifers.TRH");
        ui.files.enqueue(saved);
        first.controller.Save_Click();
        ASSERT_EQ(ui.messages(), QStringList{Saved(saved)});

        ScenarioWindow second;
        ui.files.enqueue(saved);
        second.controller.Load_Click();
        EXPECT_EQ(ui.prompts.last().kind, QStringLiteral("open"));   // a new window is not asked to save first
        EXPECT_EQ(ui.prompts.last().title, QStringLiteral("Open TARV File"));
        EXPECT_EQ(ui.messages().size(), 1);                           // no conversion notice
        EXPECT_EQ(second.used, QStringList{saved});
        // NEm and NEg are derived from the grid, as the first window's save did; only a user's edit
        // marks a calculation as pending.
        second.controller.GetAnimalDietInfo();
        // CalculationPending is left out because the first window was edited and the second merely
        // loaded. Any other difference means that a value was lost or changed on the way through
        // the file.
        EXPECT_EQ(StateDifferences(first.state, second.state, {QStringLiteral("CalculationPending")}), QStringList());
        EXPECT_EQ(second.state.Selected(QStringLiteral("Unit")), metric ? 0 : 1);
        EXPECT_TRUE(second.state.IsDairy && second.state.HasImplants && second.state.IsIonophore);

        const QString again = QStringLiteral("Again.TRH");
        ui.files.enqueue(again);
        // Saved under another name, so that the first file remains for the comparison. Equal bytes
        // show that reading and writing again adds no rounding or reformatting.
        second.controller.SaveAs_Click();
        EXPECT_EQ(FileBytes(again), FileBytes(saved));
        EXPECT_EQ(second.state.ScenarioFileName, again);
        const QByteArray bytes = FileBytes(saved);
        // The accented letter takes one byte, E9, in the file. In UTF-8 it would take two, and
        // this search would fail.
        EXPECT_TRUE(bytes.contains("\r\n\"Pen 4, heifers \xe9t\xe9\"\r\n"));   // Windows-1252
        // The block of period 5: its number, then days, ME, cost, animals and RDMI on one line,
        // and BCS, activity and hide code on the next. ME is left out between the two searches
        // because it differs between the passes.
        EXPECT_TRUE(bytes.contains("\r\n5\r\n70,") && bytes.contains(",.15,40,95\r\n5.5,1.2,2\r\n"));
        EXPECT_TRUE(bytes.contains("\"Corn, rolled\",\"15\",\".3\"\r\n"));
        // An option array is written as one flag a member, so Option12 with its first member
        // chosen ends the file with #TRUE# and #FALSE#.
        EXPECT_TRUE(bytes.endsWith("\r\n1\r\n#TRUE#\r\n#FALSE#\r\n"));   // Check21, then Option12
    }
}

// Each file holds the items of its version; for the items it lacks the new window keeps its own values.
TEST(ScenarioFile, OlderFilesGiveTheItemsTheirVersionHolds)
{
    // Ordered from oldest to newest; files, versions and the five expected values of each row are
    // matched by position. The null at the end marks the current version, which gives no
    // conversion notice.
    const char *files[] = {"version-0.0.69.TRH", "version-0.0.83.TRH", "version-1.0.8.TRH", "version-1.0.12.TRH",
                           "version-1.0.33.TRH"};
    const char *versions[] = {"0.0.69", "0.0.83", "1.0.8", "1.0.12", nullptr};
    // What is compared: 't' the text, 'v' the check value, 's' the selected member of an option array,
    // 'e' enabled (1) or not.
    const struct Row {
        char what;
        const char *control;
        // One expected text per file. Where an old file differs from the rest, it often shows the
        // window's own value: Check29 is 0 for the first two files and is read as 1 from the third
        // on.
        std::array<const char *, 5> expected;
    } rows[] = {
        {'s', "Unit",          {"0", "1", "0", "0", "0"}},
        {'s', "Option6",       {"0", "1", "0", "0", "0"}},
        {'s', "Option13",      {"0", "2", "2", "2", "2"}},
        {'t', "InputCell(9)",  {"", "Lot 7", "Lot 7", "Lot 7", "Lot 7"}},
        {'t', "InputCell(1)",  {"550", "550", "550", "550", "550"}},
        {'v', "Check5(0)",     {"1", "1", "1", "1", "1"}},
        {'v', "Check5(3)",     {"0", "1", "1", "1", "1"}},
        {'t', "InputCell(10)", {"", "48", "48", "48", "48"}},
        {'v', "Check27",       {"0", "1", "1", "1", "1"}},
        {'s', "Option14",      {"0", "1", "1", "1", "1"}},
        {'t', "InputCell(21)", {"C:\\TARV\\Weather.Dat", "C:\\TARV\\Weather.Dat", "C:\\TARV\\Weather.Dat",
                                "C:\\TARV\\Weather.Dat", "C:\\TARV\\Weather.Dat"}},
        {'s', "Option5",       {"0", "0", "0", "0", "0"}},   // no environment file read: its unit stays
        {'v', "Check25",       {"0", "1", "1", "1", "1"}},
        {'v', "Check28",       {"1", "0", "0", "0", "0"}},
        {'s', "Option7",       {"2", "2", "2", "2", "2"}},
        {'t', "InputCell(33)", {"20", "20", "20", "20", "20"}},
        {'s', "Option4",       {"2", "2", "2", "2", "2"}},
        {'t', "InputCell(40)", {"C:\\TARV\\Pens.MDB", "C:\\TARV\\Pens.MDB", "C:\\TARV\\Pens.MDB",
                                "C:\\TARV\\Pens.MDB", "C:\\TARV\\Pens.MDB"}},
        {'s', "Option1",       {"0", "0", "0", "0", "0"}},
        {'e', "Frame32",       {"1", "1", "1", "1", "1"}},
        {'v', "Check23",       {"0", "1", "1", "1", "1"}},
        {'s', "Option11",      {"1", "3", "3", "3", "3"}},
        {'t', "InputCell(7)",  {"", "120", "120", "120", "120"}},
        {'e', "InputCell(7)",  {"0", "1", "1", "1", "1"}},
        {'s', "Option2",       {"1", "1", "1", "1", "1"}},
        {'t', "Text1",         {"0.005", "0.005", "0.005", "0.005", "0.005"}},
        {'s', "Option3",       {"3", "3", "3", "3", "3"}},
        {'v', "Check15(4)",    {"0", "1", "1", "1", "1"}},
        {'e', "Text5",         {"1", "1", "1", "1", "1"}},
        {'t', "Text7",         {"1.0", "2.5", "2.5", "2.5", "2.5"}},
        {'s', "Option9",       {"1", "1", "1", "1", "1"}},
        {'v', "Check29",       {"0", "0", "1", "1", "1"}},
        {'s', "Option10",      {"2", "2", "2", "2", "4"}},
        {'t', "Text8",         {"1", "1.05", "1.05", "1.05", "1.05"}},
        {'t', "Text3",         {"400", "400", "400", "400", "400"}},
        {'v', "Check17",       {"1", "0", "0", "0", "0"}},
        {'v', "Check30",       {"0", "0", "1", "1", "1"}},
        {'v', "Check31",       {"1", "1", "1", "0", "0"}},
        {'v', "Check33",       {"0", "0", "0", "1", "1"}},
        {'v', "Check34",       {"0", "0", "0", "0", "1"}},
        {'v', "Check35",       {"0", "0", "0", "0", "1"}},
        {'v', "Check21",       {"0", "1", "1", "1", "1"}},
        {'e', "Frame35",       {"0", "1", "1", "1", "1"}},
        {'s', "Option12",      {"1", "0", "0", "0", "0"}},
    };
    for (int f = 0; f < 5; ++f) {
        SCOPED_TRACE(files[f]);
        ScriptedUi ui;
        ScenarioWindow w;
        const QString path = ScenarioData(QString::fromLatin1(files[f]));
        // ASSERT, because after a failed read every row of the table would fail as well and hide
        // the cause.
        ASSERT_TRUE(w.controller.ReadScenario(path));
        EXPECT_EQ(w.state.ScenarioFileName, path);
        EXPECT_EQ(w.used, QStringList{path});
        if (versions[f]) {
            EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This file is being converted from version ") +
                                                 QString::fromLatin1(versions[f]) +
                                                 QStringLiteral(" to current version. Please check all the inputs "
                                                                "after conversion is done and save the file.")});
            EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Information);
        } else {
            EXPECT_TRUE(ui.prompts.isEmpty());
        }
        // All kinds of values are turned into text, so that one comparison serves the whole table
        // and a failure names the kind and the control.
        for (const Row &r : rows) {
            const QString name = QString::fromLatin1(r.control);
            const QString expected = QString::fromUtf8(r.expected[size_t(f)]);
            QString actual;
            switch (r.what) {
            case 't': actual = w.state.Control(name).text; break;
            case 'v': actual = QString::number(w.state.Control(name).value); break;
            case 's': actual = QString::number(w.state.Selected(name)); break;
            default: actual = QString::number(int(w.state.Control(name).enabled)); break;
            }
            EXPECT_EQ(actual, expected) << r.what << " " << r.control;
        }
        // Two periods with one feed each, stored under their own numbers whatever the order of the blocks.
        EXPECT_TRUE(w.state.IsMetric == (f != 1) && w.state.IsDairy == (f == 1) && w.state.HasImplants);
        // Three entries are the unused 0 and two periods. ASSERT protects the indexing that
        // follows.
        ASSERT_EQ(w.state.PeriodDays.size(), 3u);
        EXPECT_EQ(w.state.PeriodDays[1], 28);
        EXPECT_EQ(w.state.PeriodDays[2], 56);
        EXPECT_DOUBLE_EQ(w.state.PeriodCost[1], 0.15);
        EXPECT_DOUBLE_EQ(w.state.PeriodME[2], 3.05);
        EXPECT_DOUBLE_EQ(w.state.PeriodHideCode[2], 3);
        ASSERT_EQ(w.state.PeriodFeeds[1][1].size(), 2u);
        EXPECT_EQ(w.state.PeriodFeeds[1][1][1], QStringLiteral("Corn, rolled"));
        EXPECT_EQ(w.state.PeriodFeeds[2][3][1], QStringLiteral(".04"));
        // Two periods and the heading row.
        EXPECT_EQ(w.state.FG1.rows, 3);
        EXPECT_EQ(w.state.FG1.Cell(2, 1), QStringLiteral("56"));
        EXPECT_EQ(w.state.FG1.Cell(1, 8), QStringLiteral("0.15"));
        // The ration list that the files name is nowhere to be found: the window keeps its own.
        EXPECT_TRUE(w.state.RationFileName.isEmpty());
        EXPECT_FALSE(w.state.IsLoading);
        EXPECT_FALSE(w.state.CalculationPending);
    }

    // A newer file is read as this version's items, with the notice; what follows them is not read.
    ScriptedUi ui;
    QTemporaryDir dir;
    const QString newer = dir.filePath(QStringLiteral("newer.TRH"));
    // Built from the current sample by raising the last part of its version from 33 to 34 and
    // adding one item at the end, which a reader that stops after its own last item does not
    // reach.
    WriteBytes(newer, FileBytes(ScenarioData(QStringLiteral("version-1.0.33.TRH"))).replace("\r\n33\r\n", "\r\n34\r\n") +
                          "\"an item of a later version\"\r\n");
    ScenarioWindow w;
    ASSERT_TRUE(w.controller.ReadScenario(newer));
    EXPECT_TRUE(ui.messages().value(0).startsWith(QStringLiteral("This file is being converted from version 1.0.34 ")));
    // The last item this version knows is still read correctly, so the extra one has not shifted
    // anything.
    EXPECT_EQ(w.state.Selected(QStringLiteral("Option12")), 0);
}

TEST(ScenarioFile, AFailedOrRefusedSaveLeavesTheFileAsItWas)
{
    ScriptedUi ui;
    QTemporaryDir dir;
    ScenarioWindow w;
    const QString path = dir.filePath(QStringLiteral("Pen 4.TRH"));
    // Eleven bytes that differ from any full scenario, so that even a partly written file would be
    // noticed.
    const QByteArray old = "\"Growing\"\r\n";
    WriteBytes(path, old);

    // Overwriting is asked first, No the default; No writes nothing and the window stays unnamed.
    ui.files.enqueue(path);
    ui.answers.enqueue(MsgResult::No);
    w.controller.Save_Click();
    EXPECT_EQ(ui.prompts.last().text,
              QStringLiteral("The file '") + path + QStringLiteral("' already exists!\nDo you want to overwrite it?"));
    // Button 2 is No: pressing Enter without reading must not destroy a file.
    EXPECT_EQ(ui.prompts.last().defaultButton, 2);
    EXPECT_EQ(ui.prompts.last().icon, MsgIcon::Question);
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_TRUE(w.state.ScenarioFileName.isEmpty());

    // A text that the file cannot hold, a period count that is no whole number up to 15, a file that
    // cannot be written: each is reported, and the old file, the name, the caption stay.
    const QString caption = w.state.Caption;
    // Each case breaks one thing, is saved and then undone, so that the next one fails for its own
    // reason. The count 2.5 is put straight into the state, because SetInputText may correct an
    // entry, as it does with an empty count. In the read-only case the folder stays writable, so
    // the refusal has to come from the permission of the file itself.
    const struct {
        const char *what;
        std::function<void()> change;
        std::function<void()> undo;
        QString message;
        MsgIcon icon;
    } cases[] = {
        {"quote in the ID",
         [&] { w.controller.SetInputText(9, QStringLiteral("5\" steers")); },
         [&] { w.controller.SetInputText(9, {}); },
         QStringLiteral("The animal ID holds a double quote (\"), which a scenario file cannot store. "
                        "Please change it and save again."),
         MsgIcon::Exclamation},
        {"quote in a feed",
         [&] { w.state.PeriodFeeds[3][1][2] = QStringLiteral("Hay 6\""); },
         [&] { w.state.PeriodFeeds[3][1][2].clear(); },
         QStringLiteral("The feed name of period 3, feed 2 holds a double quote (\"), which a scenario file cannot "
                        "store. Please change it and save again."),
         MsgIcon::Exclamation},
        {"character outside the file's code page",
         [&] { w.controller.SetInputText(21, QStringLiteral("/data/\u03a9.Dat")); },
         [&] { w.controller.SetInputText(21, {}); },
         QStringLiteral("The monthly environment file holds the character \"\u03a9\", which a scenario file cannot "
                        "store. Please change it and save again."),
         MsgIcon::Exclamation},
        {"period count",
         [&] { w.state.InputCell(5).text = QStringLiteral("2.5"); },
         [&] { w.state.InputCell(5).text = QStringLiteral("5"); },
         QStringLiteral("The number of growth periods must be a whole number from 1 to 15."),
         MsgIcon::Exclamation},
        {"read-only file",
         [&] { QFile::setPermissions(path, QFile::ReadOwner); },
         [&] { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); },
         QStringLiteral("The file '") + path + QStringLiteral("' could not be saved: Permission denied."),
         MsgIcon::Critical},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ui.prompts.clear();
        ui.files.enqueue(path);
        // Overwriting is agreed to, so that the save gets past the question and the failure comes
        // from the case itself.
        ui.answers.enqueue(MsgResult::Yes);
        w.controller.Save_Click();
        EXPECT_EQ(ui.messages().last(), c.message);
        EXPECT_EQ(ui.prompts.last().icon, c.icon);
        // A third message would be a success reported after a failure or a second report of the
        // same one.
        EXPECT_EQ(ui.messages().size(), 2);   // the overwrite question and the report, no success
        EXPECT_EQ(FileBytes(path), old);
        EXPECT_TRUE(w.state.ScenarioFileName.isEmpty());
        EXPECT_EQ(w.state.Caption, caption);
        EXPECT_TRUE(w.used.isEmpty());
        c.undo();
    }
    // Hidden files are listed too: after all the failed saves no temporary file may be left next
    // to the scenario.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Pen 4.TRH")});

    // Once writable and clean it is saved.
    ui.files.enqueue(path);
    ui.answers.enqueue(MsgResult::Yes);
    w.controller.Save_Click();
    EXPECT_EQ(ui.messages().last(), Saved(path));
    // Skips the opening quote and takes the seven letters of the first item.
    EXPECT_TRUE(tarv::IsScenarioFirstItem(QString::fromLatin1(FileBytes(path).mid(1, 7))));
}

TEST(ScenarioFile, SavingThroughALinkReplacesTheFileItLeadsTo)
{
    ScriptedUi ui;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString real = dir.filePath(QStringLiteral("real/Pen 4.TRH"));
    const QString link = dir.filePath(QStringLiteral("Pen 4.TRH"));
    WriteBytes(real, "\"Growing\"\r\n");
    // The link holds a path relative to its own folder, so the writer has to resolve it from there
    // and not from the current folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/Pen 4.TRH"), link));

    ScenarioWindow w;
    ui.files.enqueue(link);
    ui.answers.enqueue(MsgResult::Yes);   // overwrite
    w.controller.Save_Click();
    EXPECT_EQ(ui.messages().last(), Saved(link));
    // A writer that puts a new file in the place of the chosen name would turn the link into an
    // ordinary file and leave the real one old.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
    // The old content was 11 bytes, so more than 100 shows that the file behind the link was
    // written.
    EXPECT_GT(FileBytes(real).size(), 100);
    EXPECT_TRUE(tarv::IsScenarioFirstItem(QString::fromLatin1(FileBytes(real).mid(1, 7))));
    // The folder of the real file must hold no leftover of the save either.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Pen 4.TRH")});
}

TEST(ScenarioFile, SaveAsAndLongPaths)
{
    ScriptedUi ui;
    QTemporaryDir dir;
    ScenarioWindow w;
    const QString first = dir.filePath(QStringLiteral("First.TRH"));
    ui.files.enqueue(first);
    w.controller.SaveAs_Click();   // a window without a name: As is Save
    ASSERT_EQ(w.state.ScenarioFileName, first);
    const QString caption = w.state.Caption;
    const QByteArray bytes = FileBytes(first);

    // Cancelled: name, caption and file as they were; a named window's Save asks nothing.
    w.controller.SaveAs_Click();
    // No file is queued for the dialog, which counts as cancelled.
    EXPECT_EQ(w.state.ScenarioFileName, first);
    EXPECT_EQ(w.state.Caption, caption);
    EXPECT_EQ(FileBytes(first), bytes);
    ui.prompts.clear();
    w.controller.SetInputText(9, QStringLiteral("Lot 12"));
    w.controller.Save_Click();
    EXPECT_EQ(ui.messages(), QStringList{Saved(first)});
    // The success message is the one prompt: a window with a name saves to it without a dialog and
    // without asking about overwriting.
    EXPECT_EQ(ui.prompts.size(), 1);
    EXPECT_TRUE(FileBytes(first).contains("\r\n\"Lot 12\"\r\n"));

    // A path longer than 50 characters, whatever the folder's length: the caption shows it shortened,
    // everything else keeps it as chosen.
    const QString longPath = dir.filePath(QString(56, QLatin1Char('x')) + QStringLiteral(".TRH"));
    ASSERT_GT(longPath.size(), 50);
    ui.files.enqueue(longPath);
    w.controller.SaveAs_Click();
    const QString shown = longPath;   // in its own case
    // Three characters, three dots and the last 44 make exactly the 50 that the caption allows.
    EXPECT_EQ(w.state.Caption, QStringLiteral("TARV - Growing/Finishing Cattle (") + shown.left(3) +
                                   QStringLiteral("...") + shown.right(44) + QLatin1Char(')'));
    EXPECT_EQ(w.state.ScenarioFileName, longPath);
    // One entry for each successful save, the repeated one included; the cancelled dialog has
    // added none.
    EXPECT_EQ(w.used, (QStringList{first, first, longPath}));
    EXPECT_EQ(ui.messages().last(), Saved(longPath));
    EXPECT_EQ(FileBytes(longPath), FileBytes(first));
}

TEST(ScenarioFile, AnEmptiedPeriodCountIsSavedAsOnePeriod)
{
    ScriptedUi ui;
    QTemporaryDir dir;
    ScenarioWindow w;
    // The controller turns the emptied box into 1 at once, so the writer does not meet an empty
    // count, which its range of 1 to 15 would refuse.
    w.controller.SetInputText(5, QString());
    EXPECT_EQ(w.state.InputCell(5).text, QStringLiteral("1"));
    const QString path = dir.filePath(QStringLiteral("Empty.TRH"));
    ui.files.enqueue(path);
    w.controller.Save_Click();

    ScenarioWindow other;
    ASSERT_TRUE(other.controller.ReadScenario(path));
    EXPECT_EQ(other.state.InputCell(5).text, QStringLiteral("1"));
    // The heading and one period.
    EXPECT_EQ(other.state.FG1.rows, 2);
    // The unused slot 0 and two blank ones: a file without feeds still leaves the window its usual
    // two places to fill in.
    EXPECT_EQ(other.state.PeriodFeeds[1][1].size(), 3u);
}

TEST(ScenarioFile, LoadButtonAsksToSaveANamedScenarioFirst)
{
    ScriptedUi ui;
    QTemporaryDir dir;
    ScenarioWindow w;
    const QString named = dir.filePath(QStringLiteral("Named.TRH"));
    ASSERT_TRUE(w.controller.ReadScenario(ScenarioData(QStringLiteral("version-1.0.33.TRH"))));
    // A full copy of the state, needed because the window goes on changing while the test
    // compares.
    const tarv::GrowState loaded = w.state;

    // Yes saves under a new name (As); a cancelled open dialog then changes nothing else.
    ui.answers.enqueue(MsgResult::Yes);
    ui.files.enqueue(named);
    w.controller.Load_Click();
    // The question, the save dialog and the open dialog at least; the success message of the save
    // comes between the last two, which is why the end is looked at through last().
    ASSERT_GE(ui.prompts.size(), 3);
    EXPECT_EQ(ui.prompts[0].text, QStringLiteral("Do you want to save this file?"));
    EXPECT_EQ(ui.prompts[0].buttons, tarv::MsgButtons::YesNo);
    EXPECT_EQ(ui.prompts[0].icon, MsgIcon::None);
    EXPECT_EQ(ui.prompts[1].kind, QStringLiteral("save"));
    EXPECT_EQ(ui.prompts.last().kind, QStringLiteral("open"));
    EXPECT_EQ(ui.prompts.last().selectedFilter, 1);
    // The dialog is given the folder without its closing slash, while UserFilesFolder ends with
    // one.
    EXPECT_EQ(ui.prompts.last().text + QLatin1Char('/'), tarv::UserFilesFolder());
    EXPECT_EQ(w.state.ScenarioFileName, named);
    // Saving sets the new name and caption and works out NEm and NEg from the grid, so these four
    // may differ. Nothing else may, since no file was chosen to load.
    EXPECT_EQ(StateDifferences(loaded, w.state, {QStringLiteral("ScenarioFileName"), QStringLiteral("Caption"),
                                                 QStringLiteral("PeriodNEm"), QStringLiteral("PeriodNEg")}),
              QStringList());

    // No: straight to the dialog; the chosen file replaces the scenario.
    ui.prompts.clear();
    ui.answers.enqueue(MsgResult::No);
    ui.files.enqueue(ScenarioData(QStringLiteral("new-window.TRH")));
    w.controller.Load_Click();
    // The question and the open dialog. A third prompt would be a conversion notice, which a file
    // of the current version must not give.
    EXPECT_EQ(ui.prompts.size(), 2);
    EXPECT_EQ(w.state.ScenarioFileName, ScenarioData(QStringLiteral("new-window.TRH")));
    EXPECT_EQ(w.state.InputCell(9).text, QString());
    EXPECT_EQ(w.state.InputCell(0).text, QStringLiteral("Mar/05/2025"));
}

// The files that a scenario names are looked for under the user files folder when they are not where
// the scenario says.
TEST(ScenarioFile, FilesNamedInsideAreFoundUnderTheUserFilesFolder)
{
    ScriptedUi ui;
    const QString list = tarv::UserFilesFolder() + QStringLiteral("Heifers.Lst");
    const QString environment = tarv::UserFilesFolder() + QStringLiteral("Weather.Dat");
    // Both files go into the real user files folder under the names that the sample scenario uses,
    // and have to be written before it is read.
    WriteRationList(list);
    WriteEnvironmentFile(environment);
    ScenarioWindow w;
    ASSERT_TRUE(w.controller.ReadScenario(ScenarioData(QStringLiteral("version-1.0.33.TRH"))));
    EXPECT_EQ(w.state.RationFileName, list);

    // Reading the two files themselves is the ration-group and environment code's own.
    ScenarioWindow probe;
    // A separate window tries each file first. If one cannot be read at all, the checks that
    // depend on its content are skipped, and a failure here then points to the scenario reader.
    if (probe.controller.LoadRationGroupList(list, false)) {
        EXPECT_EQ(w.state.KVESTList, (QStringList{QStringLiteral("Receiving"), QStringLiteral("Finishing")}));
    }
    if (probe.controller.OpenEnvironmentFile(environment)) {
        EXPECT_EQ(w.state.InputCell(21).text, environment);
        // January's first value, 30 + 3 * 1, and below it the English unit that the file's #FALSE#
        // stands for.
        EXPECT_EQ(w.state.Fg2.Cell(1, 1), QStringLiteral("33"));
        EXPECT_EQ(w.state.Selected(QStringLiteral("Option5")), 1);
    }
    // The folder is shared with the other tests. Left there, the list would be found by the test
    // of the older files, which expects the ration file name to stay empty.
    QFile::remove(list);
    QFile::remove(environment);
}

QString ReadFailure(const QString &path, int code, const QString &description)
{
    // A code that is not negative has a blank in the place of its sign, so 62 appears after two
    // blanks in all. The text has to match the message exactly, line breaks included.
    return QStringLiteral("The file '") + path + QStringLiteral("' is not a TARV file or is a wrong version.\n\n   Code: ") +
           (code >= 0 ? QStringLiteral(" ") : QString()) + QString::number(code) + QStringLiteral("\n   Description: ") +
           description + QStringLiteral("\n   Source: TARV");
}

// A damaged file read over a loaded scenario: its one message, and the window as it was.
TEST(ScenarioFile, ADamagedFileChangesNothing)
{
    QTemporaryDir dir;
    const QByteArray good = FileBytes(ScenarioData(QStringLiteral("version-0.0.83.TRH")));
    ASSERT_FALSE(good.isEmpty());
    const QString path = dir.filePath(QStringLiteral("Damaged.TRH"));
    auto lineStart = [&](int line) {
        qsizetype at = 0;
        for (int i = 1; i < line; ++i)
            at = good.indexOf('\n', at) + 1;
        return at;
    };
    // Works on a copy and replaces up to the carriage return, so the line end stays and the other
    // lines keep their numbers.
    auto replaceLine = [&](int line, const QByteArray &text) {
        QByteArray bytes = good;
        const qsizetype at = lineStart(line);
        return bytes.replace(at, bytes.indexOf('\r', at) - at, text);
    };
    const struct {
        const char *what;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"cut inside a feed line", good.left(good.indexOf("Corn, rol") + 9),
         ReadFailure(path, 62, QStringLiteral("Input past end of file"))},
        {"first item", QByteArray(good).replace("\"Growing\"", "\"Finishing\""),
         QStringLiteral("The file you are trying to load is not for Growing/Finishing Cattle.")},
        {"a block numbered 16", replaceLine(26, "16"),
         ReadFailure(path, 9, QStringLiteral("Period number 16 is outside 1 to 2"))},
        {"period 2 twice", replaceLine(30, "2"), ReadFailure(path, 9, QStringLiteral("Period 2 is given twice"))},
        {"16 periods", replaceLine(13, "\"16\""),
         ReadFailure(path, 9, QStringLiteral("The number of growth periods \"16\" is not a whole number from 0 to 15"))},
        {"501 feeds", replaceLine(25, "501"),
         ReadFailure(path, 9, QStringLiteral("The number of feeds per period, 501, is outside 0 to 500"))},
        {"sex code 3", replaceLine(8, "3"), ReadFailure(path, 9, QStringLiteral("Sex code 3 is outside 0 to 2"))},
        {"an ID with a quote, written the old way", replaceLine(9, "\"5\" steers, pen 4\""),
         ReadFailure(path, 13, QStringLiteral("A text of the file holds a double quote"))},
        {"empty", QByteArray(), ReadFailure(path, 62, QStringLiteral("Input past end of file"))},
    };
    ScriptedUi ui;
    ScenarioWindow w;
    // The window first holds a scenario of another version, so that any value taken from the
    // damaged file would stand out.
    ASSERT_TRUE(w.controller.ReadScenario(ScenarioData(QStringLiteral("version-1.0.33.TRH"))));
    const tarv::GrowState loaded = w.state;
    const QStringList used = w.used;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        ui.prompts.clear();
        EXPECT_FALSE(w.controller.ReadScenario(path));
        EXPECT_EQ(ui.messages(), QStringList{c.message});
        // A file meant for something else is merely information, whereas a file that cannot be
        // read is critical. The two are told apart by how the message begins.
        EXPECT_EQ(ui.prompts.last().icon, c.message.startsWith(QLatin1String("The file '")) ? MsgIcon::Critical
                                                                                            : MsgIcon::Information);
        // This includes the name and the caption, so a failed load must not take over the path
        // either. An item is often read long before the damage is found, so the reader cannot
        // write into the window as it goes.
        EXPECT_EQ(StateDifferences(loaded, w.state), QStringList());
        EXPECT_EQ(w.used, used);
    }
    ui.prompts.clear();
    // A file that does not exist is reported in the same form, with code 53, and leaves the window
    // alone too.
    EXPECT_FALSE(w.controller.ReadScenario(dir.filePath(QStringLiteral("missing.TRH"))));
    EXPECT_EQ(ui.messages(), QStringList{ReadFailure(dir.filePath(QStringLiteral("missing.TRH")), 53,
                                                     QStringLiteral("File not found"))});
    EXPECT_EQ(StateDifferences(loaded, w.state), QStringList());
}

// Cut short or with one byte changed anywhere, a file either loads or gives a read failure and leaves
// the window as it was.
TEST(ScenarioFile, DamageAnywhereLoadsOrChangesNothing)
{
    QTemporaryDir dir;
    const QByteArray good = FileBytes(ScenarioData(QStringLiteral("version-1.0.33.TRH")));
    const QString path = dir.filePath(QStringLiteral("Mutant.TRH"));
    std::vector<QByteArray> mutants;
    // Starts with an empty file and cuts at every 13th byte, which reaches places inside lines,
    // quotes and numbers without trying every length.
    for (qsizetype cut = 0; cut < good.size(); cut += 13)
        mutants.push_back(good.left(cut));
    // The fixed seed gives the same damage on each run with a given standard library, so a failure
    // can be repeated by its index.
    std::mt19937 random(20240401);
    // Characters that mean something to the reader, such as quotes, separators, line ends, signs
    // and digits, along with a null byte and FF. This is an array and not a string, so sizeof
    // counts the 14 entries with no terminator.
    const char bytes[] = {'"', ',', '\r', '\n', '#', '9', '-', 'x', '.', 'E', '\0', '\xff', ' ', '0'};
    for (int i = 0; i < 300; ++i) {
        QByteArray m = good;
        m[std::uniform_int_distribution<qsizetype>(0, m.size() - 1)(random)] =
            bytes[std::uniform_int_distribution<size_t>(0, sizeof bytes - 1)(random)];
        mutants.push_back(m);
    }
    ScriptedUi ui;
    ScenarioWindow w;
    ASSERT_TRUE(w.controller.ReadScenario(ScenarioData(QStringLiteral("version-0.0.83.TRH"))));
    int loaded = 0, refused = 0;
    for (size_t i = 0; i < mutants.size(); ++i) {
        WriteBytes(path, mutants[i]);
        // Taken anew for each file, because one that loaded has replaced the scenario, and the
        // next failure must keep that one.
        const tarv::GrowState before = w.state;
        const qsizetype usedBefore = w.used.size();
        ui.prompts.clear();
        if (w.controller.ReadScenario(path)) {
            ++loaded;
            EXPECT_EQ(w.used.size(), usedBefore + 1);
            continue;
        }
        ++refused;
        // One message for each refusal: neither a silent failure nor a conversion notice for a
        // file that is then given up.
        ASSERT_EQ(ui.messages().size(), 1) << i;
        const QString message = ui.messages()[0];
        EXPECT_TRUE(message.startsWith(QStringLiteral("The file '") + path +
                                       QStringLiteral("' is not a TARV file or is a wrong version.")) ||
                    message == QStringLiteral("The file you are trying to load is not for Growing/Finishing Cattle."))
            << i << " " << message.toStdString();
        EXPECT_EQ(StateDifferences(before, w.state), QStringList()) << i;
        EXPECT_EQ(w.used.size(), usedBefore);
    }
    // Both outcomes happen: the damage is not all of one kind.
    EXPECT_GT(loaded, 0);
    // If every damaged file loaded, the checks for an unchanged window would not have run once.
    EXPECT_GT(refused, 0);
}

} // namespace
