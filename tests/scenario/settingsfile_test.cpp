// The model settings: the installed default, the user's copy, the settings grid, applying and saving.

#include "ScenarioWindow.h"
#include "ScriptedUi.h"

#include "scenario/ModelSettingsFile.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

using tarv::SettingsFiles;
using tarv::test::ScenarioWindow;
using tarv::test::ScriptedUi;
namespace Item = tarv::SettingsItem;

// Returns an empty array when the file cannot be opened, so a missing file and an empty one look
// alike here. No text mode is set, so the CR of each line ending stays visible to the caller.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failed open ends only this helper, not the
// calling test. It creates no folders, so the parent must exist first, and the file is closed on
// return, before anything reads it back.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Sets the default locale for its lifetime.
struct LocaleScope {
    // Initialised before the constructor body runs, so it captures the default locale before
    // setDefault replaces it.
    QLocale previous;
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous); }
};

TEST(ModelSettings, InstalledDefaultFillsTheWindowAndItsGrid)
{
    // Created before the window, because loading the settings can already raise a prompt during
    // construction.
    ScriptedUi ui;
    ScenarioWindow w;
    EXPECT_TRUE(ui.prompts.isEmpty());
    const auto &m = w.state.ModelSettings;
    EXPECT_DOUBLE_EQ(m[Item::PoundsToKilograms], 0.4536);
    EXPECT_DOUBLE_EQ(m[Item::InchesToCentimetres], 2.54);
    EXPECT_DOUBLE_EQ(m[Item::MilesToKilometres], 1.609344);
    for (int item = 0; item < Item::Count; ++item)
        EXPECT_GT(m[size_t(item)], 0.0) << "item " << item;
    const auto &g = w.state.Fg3;
    // The grid rounds to four decimals while the settings keep the full value: 1.609344 in the
    // array shows as 1.6093.
    EXPECT_EQ(g.Cell(11, 1), QStringLiteral("0.4536"));
    EXPECT_EQ(g.Cell(13, 1), QStringLiteral("1.6093"));
    EXPECT_EQ(g.Cell(5, 2), QStringLiteral("1.0000"));   // Holstein OFF
    EXPECT_EQ(g.Cell(6, 1), QStringLiteral("478.0000"));
    // Rows 1 to 5 hold two items each, in columns 1 and 2, and rows 6 to 14 one each, which makes
    // 5 * 2 + 9 = 19. Cell (1, 2) is therefore item 1, (6, 1) item 10 and (12, 1) item 16.
    for (int row = 6; row <= 14; ++row)
        EXPECT_TRUE(g.Cell(row, 2).isEmpty()) << row;
    EXPECT_FALSE(g.enabled);
}

TEST(ModelSettings, TheUsersCopyIsReadFirst)
{
    ScriptedUi ui;
    QTemporaryDir dir;
    // The installed file is present as well, so the zeros expected below also show that it does
    // not fill gaps in the user's copy.
    const SettingsFiles files{dir.filePath(QStringLiteral("TARV/Settings.DAT")),
                              tarv::StandardSettingsFiles().installed};
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("TARV"))));
    // Blanks around a number, an empty line and text read leniently; a short file leaves the rest at 0.
    WriteAll(files.user, " 1.2\r\n  .9 \r\n\r\nabc\n 0,5\r\n");
    ScenarioWindow w(files);
    const auto &m = w.state.ModelSettings;
    EXPECT_DOUBLE_EQ(m[0], 1.2);
    EXPECT_DOUBLE_EQ(m[1], 0.9);
    EXPECT_EQ(m[2], 0.0);
    EXPECT_EQ(m[3], 0.0);
    // A comma in the file is accepted as the decimal separator.
    EXPECT_DOUBLE_EQ(m[4], 0.5);
    EXPECT_EQ(m[Item::PoundsToKilograms], 0.0);
    // A short file still counts as read, so its missing items show as 0.0000. With no file at all
    // the cells stay empty.
    EXPECT_EQ(w.state.Fg3.Cell(14, 1), QStringLiteral("0.0000"));
    EXPECT_TRUE(ui.prompts.isEmpty());
}

TEST(ModelSettings, LinesPastTheNineteenthAreIgnored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.DAT"));
    QByteArray lines;
    for (int line = 1; line <= 25; ++line)
        lines += QByteArray::number(line) + "\r\n";
    WriteAll(path, lines);
    tarv::ModelSettingsArray m{};
    ASSERT_TRUE(tarv::ReadModelSettings(path, m));
    for (int item = 0; item < Item::Count; ++item)
        EXPECT_EQ(m[size_t(item)], item + 1);
    EXPECT_FALSE(tarv::ReadModelSettings(dir.filePath(QStringLiteral("missing.DAT")), m));
    EXPECT_FALSE(tarv::ReadModelSettings(dir.path(), m));   // a folder
    // The two failed reads above left the array as the successful one had filled it.
    EXPECT_EQ(m[18], 19);
}

TEST(ModelSettings, NoFileSaysSoOnceAndLeavesEveryItemZero)
{
    ScriptedUi ui;
    QTemporaryDir dir;
    ScenarioWindow w({dir.filePath(QStringLiteral("a/Settings.DAT")), dir.filePath(QStringLiteral("b/Settings.DAT"))});
    // Comparing the whole list proves there was exactly one message, and the assertion protects
    // the prompts[0] access that follows.
    ASSERT_EQ(ui.messages(), QStringList{QStringLiteral("TARV Settings file was not found. The model will not work properly")});
    EXPECT_EQ(ui.prompts[0].icon, tarv::MsgIcon::Critical);
    for (double item : w.state.ModelSettings)
        EXPECT_EQ(item, 0.0);
    EXPECT_TRUE(w.state.Fg3.Cell(1, 1).isEmpty());
    EXPECT_EQ(w.state.Fg3.Cell(1, 0), QStringLiteral("When using IONOPHORE, Diet NEm multiplier"));
}

TEST(ModelSettings, ApplyingAndSavingTakeTheGrid)
{
    ScriptedUi ui;
    // Must be set before the windows open, since they format their cells with a decimal comma on
    // loading.
    LocaleScope german{QLocale(QLocale::German, QLocale::Germany)};
    QTemporaryDir dir;
    const SettingsFiles files{dir.filePath(QStringLiteral("config/TARV/Settings.DAT")),
                              tarv::StandardSettingsFiles().installed};
    // Opened before anything is saved and left alone, to show at the end that a save does not
    // reach other open windows.
    ScenarioWindow open(files);
    EXPECT_EQ(open.state.Fg3.Cell(11, 1), QStringLiteral("0,4536"));

    ScenarioWindow w(files);
    w.controller.SetGridCell(w.state.Fg3, 6, 1, QStringLiteral("500,5"));
    w.controller.SetGridCell(w.state.Fg3, 1, 2, QStringLiteral("abc"));
    w.controller.SetGridCell(w.state.Fg3, 6, 2, QStringLiteral("7"));   // no item there
    w.controller.SetGridCell(w.state.Fg3, 20, 1, QStringLiteral("7"));
    // Command19 takes the grid into the settings without writing a file. Text that is no number
    // becomes 0, and cells without an item are ignored.
    EXPECT_TRUE(w.controller.ClickButton(QStringLiteral("Command19")));
    EXPECT_DOUBLE_EQ(w.state.ModelSettings[Item::StandardReferenceWeight], 500.5);
    EXPECT_EQ(w.state.ModelSettings[Item::IonophoreNEmOff], 0.0);
    EXPECT_EQ(w.state.Fg3.Cell(6, 1), QStringLiteral("500,5"));   // not reformatted
    EXPECT_FALSE(QFile::exists(files.user));

    w.controller.SetGridCell(w.state.Fg3, 12, 1, QStringLiteral("2,5"));
    // Command18 takes the grid as well as saving: the 2,5 typed just above was never applied
    // separately, yet it reaches the file. The missing config/TARV folders are created on the way.
    EXPECT_TRUE(w.controller.ClickButton(QStringLiteral("Command18")));
    EXPECT_TRUE(ui.prompts.isEmpty());
    const QList<QByteArray> lines = ReadAll(files.user).split('\n');
    // The text after the last line feed counts as an empty twentieth piece.
    ASSERT_EQ(lines.size(), 20);   // 19 lines ended by CR LF
    // The file uses a decimal point whatever the locale, puts a blank before numbers that are not
    // negative and drops the zero before the point, as in .891.
    EXPECT_EQ(lines[0], " 1.12\r");
    EXPECT_EQ(lines[1], " 0\r");
    EXPECT_EQ(lines[10], " 500.5\r");
    EXPECT_EQ(lines[16], " 2.5\r");
    EXPECT_EQ(lines[14], " .891\r");
    // A window opened later reads the saved copy; the open one keeps its own settings.
    ScenarioWindow later(files);
    EXPECT_DOUBLE_EQ(later.state.ModelSettings[Item::InchesToCentimetres], 2.5);
    EXPECT_DOUBLE_EQ(later.state.ModelSettings[Item::StandardReferenceWeight], 500.5);
    EXPECT_DOUBLE_EQ(open.state.ModelSettings[Item::InchesToCentimetres], 2.54);
    EXPECT_DOUBLE_EQ(open.state.ModelSettings[Item::StandardReferenceWeight], 478);
}

TEST(ModelSettings, EverySavedItemReadsBackAsItWas)
{
    // Items that 15 digits cannot carry: the largest double (whose 15-digit text overflows), the
    // smallest subnormal and a 17-digit fraction. Ordinary items keep their short lines.
    ScriptedUi ui;
    QTemporaryDir dir;
    const SettingsFiles files{dir.filePath(QStringLiteral("Settings.DAT")), tarv::StandardSettingsFiles().installed};
    ScenarioWindow w(files);
    w.controller.SetGridCell(w.state.Fg3, 6, 1, QStringLiteral("1.7976931348623157e308"));
    w.controller.SetGridCell(w.state.Fg3, 12, 1, QStringLiteral("-1.7976931348623157e308"));
    w.controller.SetGridCell(w.state.Fg3, 1, 2, QStringLiteral("4.9e-324"));
    w.controller.SetGridCell(w.state.Fg3, 2, 1, QStringLiteral("0.12345678901234567"));
    EXPECT_TRUE(w.controller.ClickButton(QStringLiteral("Command18")));
    EXPECT_TRUE(ui.prompts.isEmpty());
    EXPECT_EQ(w.state.ModelSettings[Item::StandardReferenceWeight], std::numeric_limits<double>::max());

    tarv::ModelSettingsArray read{};
    ASSERT_TRUE(tarv::ReadModelSettings(files.user, read));
    // Compared exactly, because EXPECT_DOUBLE_EQ allows four units in the last place and would
    // accept 0 for the smallest subnormal.
    for (int item = 0; item < Item::Count; ++item)
        EXPECT_EQ(read[size_t(item)], w.state.ModelSettings[size_t(item)]) << "item " << item;
    const QList<QByteArray> lines = ReadAll(files.user).split('\n');
    EXPECT_EQ(lines[10], " 1.7976931348623157E+308\r");
    // The minus sign takes the place of the leading blank.
    EXPECT_EQ(lines[16], "-1.7976931348623157E+308\r");
    EXPECT_EQ(lines[14], " .891\r");
}

TEST(ModelSettings, AFailedSaveNamesTheFileAndKeepsTheOldOne)
{
    ScriptedUi ui;
    QTemporaryDir dir;
    // The user's copy would go under a plain file, which cannot be a folder.
    WriteAll(dir.filePath(QStringLiteral("config")), "not a folder");
    const QString user = dir.filePath(QStringLiteral("config/TARV/Settings.DAT"));
    ScenarioWindow w({user, tarv::StandardSettingsFiles().installed});
    w.controller.ClickButton(QStringLiteral("Command18"));
    // Exactly one message also means that opening the window raised none: the unreadable user path
    // fell back to the installed file.
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("The settings could not be saved to the file '") + user +
                                            QStringLiteral("'")))
        << ui.messages()[0].toStdString();

    // Writing over a folder fails as well; what stood there is untouched.
    const QString folder = dir.filePath(QStringLiteral("Settings.DAT"));
    // The inner folder makes the target non-empty, so its survival shows that the failed write did
    // not clear the path first.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    QString error;
    EXPECT_FALSE(tarv::WriteModelSettings(folder, w.state.ModelSettings, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(folder + QStringLiteral("/inside")).exists());
}

} // namespace
