// The recent-file list against the per-user settings store, and the hand-off message forms.

#include "SettingsStore.h"
#include "SingleInstance.h"
#include "shell/RecentFiles.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using tarv::RecentFiles;

namespace {

// Points the per-user INI settings at a temporary folder, so that the tests neither read nor
// change the real list. GoogleTest makes a new fixture for each test, so each starts with an empty
// store.
class RecentFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Has to come before the test uses the store, because setPath does not affect QSettings
        // objects that already exist.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }
    // Reads the store directly, past the RecentFiles object. Stored names count from 1 while
    // Entries() counts from 0, so entry k belongs to Stored(k + 1).
    static QString Stored(int number)
    {
        return tarv::GetSetting(RecentFiles::App(), RecentFiles::Section(), QStringLiteral("RecentFile%1").arg(number));
    }
    static QString Path(int i) { return QStringLiteral("/data/scenario%1.TRH").arg(i); }
    QTemporaryDir dir;
};

// With room for ten, the eleventh file pushes out the oldest: entry 0 holds path 11, entry 9 holds
// path 2, and path 1 is gone.
TEST_F(RecentFilesTest, ElevenFilesLeaveTheTenNewestNewestFirst)
{
    RecentFiles recent;
    for (int i = 1; i <= 11; ++i)
        recent.UpdateFileMenu(Path(i));
    for (int k = 0; k < RecentFiles::Count; ++k) {
        EXPECT_EQ(recent.Entries()[size_t(k)].caption, Path(11 - k)) << k;
        EXPECT_TRUE(recent.Entries()[size_t(k)].visible) << k;
        EXPECT_EQ(Stored(k + 1), Path(11 - k)) << k;
    }
    EXPECT_TRUE(Stored(11).isEmpty());

    // A new session reads the same list, "RecentFile10" last.
    RecentFiles later;
    later.GetRecentFiles();
    // Sorted as text, "RecentFile10" would come right after "RecentFile1" and this entry would
    // hold another path.
    EXPECT_EQ(later.Entries()[9].caption, Path(2));
    EXPECT_EQ(later.Entries()[0].caption, Path(11));
}

// Opening a listed file again does not move it to the top: after 1, 2, 3 and then 1 again the
// order is still 3, 2, 1, and no fourth entry is stored.
TEST_F(RecentFilesTest, AListedPathKeepsItsPlaceAndTheStoreStaysAsItWas)
{
    RecentFiles recent;
    for (int i = 1; i <= 3; ++i)
        recent.UpdateFileMenu(Path(i));
    recent.UpdateFileMenu(Path(1));
    EXPECT_EQ(recent.Entries()[0].caption, Path(3));
    EXPECT_EQ(recent.Entries()[2].caption, Path(1));
    EXPECT_EQ(Stored(3), Path(1));
    EXPECT_TRUE(Stored(4).isEmpty());

    // Letter case makes a different path.
    recent.UpdateFileMenu(Path(1).toLower());
    EXPECT_EQ(recent.Entries()[0].caption, Path(1).toLower());
    // The lower-case path was put on top as a new file, which moved path 1 from index 2 to 3.
    EXPECT_EQ(recent.Entries()[3].caption, Path(1));
}

// An empty list still shows one entry without a caption. That placeholder exists only in the menu,
// never in the store.
TEST_F(RecentFilesTest, ClearLeavesOneEmptyEntryAndTheNextFileIsTheOnlyOne)
{
    RecentFiles recent;
    for (int i = 1; i <= 4; ++i)
        recent.UpdateFileMenu(Path(i));
    recent.ClearRecent();
    EXPECT_TRUE(recent.Entries()[0].visible);
    EXPECT_TRUE(recent.Entries()[0].caption.isEmpty());
    for (int k = 1; k < RecentFiles::Count; ++k) {
        EXPECT_FALSE(recent.Entries()[size_t(k)].visible);
        EXPECT_TRUE(recent.Entries()[size_t(k)].caption.isEmpty());
    }
    EXPECT_TRUE(tarv::GetAllSettings(RecentFiles::App(), RecentFiles::Section()).isEmpty());
    recent.ClearRecent();   // clearing an empty list is no error

    // The new file must take the placeholder's place and not push it down as a second, blank
    // entry.
    recent.UpdateFileMenu(Path(9));
    EXPECT_EQ(recent.Entries()[0].caption, Path(9));
    EXPECT_FALSE(recent.Entries()[1].visible);
    EXPECT_EQ(tarv::GetAllSettings(RecentFiles::App(), RecentFiles::Section()).size(), 1);
}

// A path has to survive the message unchanged, including blanks, an ampersand, a comma and a
// letter outside ASCII, which is why it travels percent-encoded. Anything that departs from the
// two known requests must come back as Invalid.
TEST(HandOffMessage, OnlyTheFixedFormsAreAccepted)
{
    using R = tarv::SingleInstance::Request;
    const QString path = QStringLiteral("/home/u/TARV Files/Steers & heifers, 2026 \u00e9.TRH");
    QString decoded;
    EXPECT_EQ(tarv::SingleInstance::ParseMessage(tarv::SingleInstance::OpenMessage(path), &decoded), R::Open);
    EXPECT_EQ(decoded, path);
    // An activation carries no path, so no place to put one is given.
    EXPECT_EQ(tarv::SingleInstance::ParseMessage(tarv::SingleInstance::ActivateMessage(), nullptr), R::Activate);

    const QByteArray refused[] = {
        "",
        "TARV/1 OPEN %2Ftmp%2Fa.TRH",               // no line end
        "TARV/2 OPEN %2Ftmp%2Fa.TRH\n",             // another form
        "TARV/1 OPEN /tmp/a.TRH\n",                 // not encoded
        "TARV/1 OPEN %2Ftmp%2Fa b.TRH\n",           // a raw blank
        "TARV/1 OPEN %2Ftmp%00%2Fa.TRH\n",          // an encoded NUL
        "TARV/1 OPEN %2Ftmp%0A%2Fa.TRH\n\n",        // a second line
        "TARV/1 OPEN %FF%FE\n",                     // not UTF-8
        "TARV/1 OPEN \n",                           // no path
        "TARV/1 RUN %2Fbin%2Fsh\n",                 // no such request
        "TARV/1 ACTIVATE now\n",
    };
    for (const QByteArray &message : refused)
        EXPECT_EQ(tarv::SingleInstance::ParseMessage(message, &decoded), R::Invalid) << message.constData();
    // A line of 20013 bytes, 20000 of them path, is refused as well.
    EXPECT_EQ(tarv::SingleInstance::ParseMessage("TARV/1 OPEN " + QByteArray(20000, 'a') + "\n", &decoded), R::Invalid);
}

} // namespace
