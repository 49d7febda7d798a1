// Ration groups: reading the list file, opening it in the window, copying a group into a period,
// its details, and editing a period's feeds.

#include "ScenarioWindow.h"
#include "ScriptedUi.h"

#include "scenario/GrowController.h"
#include "scenario/RationGroupList.h"
#include "common/ShellState.h"

#include <gtest/gtest.h>

using tarv::GrowController;
using tarv::GrowState;
using tarv::MsgIcon;
using tarv::MsgResult;
using tarv::test::ScriptedUi;
namespace Feed = tarv::FeedAttribute;

namespace {

// A list of groups named "G1", "G2", ... with feeds "F1", "F2", ...: days 100 + g, animals 50, cost 0.2 + g / 100,
// RDMI 95, ME 2.8, BCS 5, activity 1.1, hide 2; feed f of group g has share g * 10 + f and price 0.1 * f.
QByteArray ListText(const QByteArray &groups, const QByteArray &feeds, const QByteArray &flag, const QByteArray &sep)
{
    // The copy is needed because replace works in place and groups is const. The item written to
    // the file keeps its text as given, so a count such as 2.5 or one in quotes reaches the reader
    // unchanged.
    const double announced = QByteArray(groups).replace('"', "").toDouble();
    // The cast cuts off the fraction, so an announced 2.5 writes two groups, the number the reader
    // is expected to make of it. Zero, negative and unreadable counts write none.
    const int g = announced > 0 ? int(announced) : 0;
    const int f = QByteArray(feeds).replace('"', "").toInt();
    QByteArrayList items = {groups, feeds, flag};
    // Ten fields a group in file order: name, code, days, animals, diet cost, RDMI, ME, BCS,
    // activity, hide code. This order differs from the columns of the period grid, so a copy has
    // to rearrange them.
    for (int i = 1; i <= g; ++i)
        items << "\"G" + QByteArray::number(i) + "\"" << "\"C" + QByteArray::number(i) + "\""
              << QByteArray::number(100 + i) << "50" << QByteArray::number(0.2 + i / 100.0) << "95" << "2.8" << "5"
              << "1.1" << "2";
    // Feed names stand once, ahead of all shares, since every group draws on the same feeds.
    for (int j = 1; j <= f; ++j)
        items << "\"F" + QByteArray::number(j) + "\"";
    // Share and price pairs run group by group with the feeds inside. Two groups of three feeds
    // make 3 + 20 + 3 + 12 = 38 items, and the last pair is "23","0.3".
    for (int i = 1; i <= g; ++i)
        for (int j = 1; j <= f; ++j)
            items << "\"" + QByteArray::number(i * 10 + j) + "\"" << "\"" + QByteArray::number(0.1 * j) + "\"";
    return items.join(sep) + "\r\n";
}

using Files = tarv::test::TemporaryFiles;

struct Window : tarv::test::QuietWindow {
    Window()
    {
        // The unit tests below rest on this factor: ME 2.8 per kg times 0.45359237 is 1.27 per lb,
        // and 2.8 per lb divided by it is 6.173 per kg.
        state.ModelSettings[tarv::SettingsItem::PoundsToKilograms] = 0.45359237;
    }
    QString &Feed(int period, int attribute, int slot)
    {
        // The checked at() makes a slot beyond the table throw instead of reading stray memory.
        // The reference is good until the table is resized, so it should not be kept across a copy
        // or a feed edit.
        return state.PeriodFeeds.at(size_t(period)).at(size_t(attribute)).at(size_t(slot));
    }
    // Feed slots 0 to bound in every period, as the scenario reader makes them.
    void FeedBound(int bound)
    {
        // Slot 0 is an unused place, hence bound + 1 entries. All attributes of a period get the
        // same length, because name, share and price of one feed are found under the same slot.
        for (auto &period : state.PeriodFeeds)
            for (auto &attribute : period)
                attribute.resize(size_t(bound) + 1);
    }
    // Feed::Name still means the attribute here although this struct has a method called Feed: a
    // name before :: is looked up without regard to functions. One is taken off for the unused
    // slot 0.
    int FeedSlots(int period) { return int(state.PeriodFeeds[size_t(period)][Feed::Name].size()) - 1; }
};

// Runs the reader over a table of counts and flags, then compares values between the comma and the
// line layout, and last feeds it fields that are blank or not numeric. The limit shows in the
// pairs around it: 15 groups are read and 16 are refused, with or without feeds.
TEST(RationGroupList, CountsAndLayouts)
{
    Files files;
    // For a refused file the expected group count is what had been read up to the refusal: 16 or
    // -1 when the count itself is out of range, 1 when the flag after it is bad, 0 when the count
    // is no number or the file is empty.
    const struct {
        const char *name;
        QByteArray bytes;
        bool read;
        int groups;   // as read
    } cases[] = {
        {"two groups, three feeds", ListText("2", "3", "#TRUE#", ","), true, 2},
        {"one field a line", ListText("2", "3", "#TRUE#", "\r\n"), true, 2},
        {"no groups", ListText("0", "4", "#TRUE#", ","), true, 0},
        {"16 groups without feeds", ListText("16", "0", "#TRUE#", ","), false, 16},
        {"15 groups without feeds", ListText("15", "0", "#TRUE#", ","), true, 15},
        {"16 groups with one feed", ListText("16", "1", "#TRUE#", ","), false, 16},
        {"2.5 groups round to 2", ListText("2.5", "1", "#FALSE#", ","), true, 2},
        {"quoted counts", ListText("\"2\"", "\"1\"", "#FALSE#", ","), true, 2},
        {"negative groups", "-1,0,#TRUE#\r\n", false, -1},
        {"negative feeds", "0,-2,#TRUE#\r\n", false, 0},
        {"too many feeds", "0,501,#TRUE#\r\n", false, 0},
        {"a count that is no number", "two,1,#TRUE#\r\n", false, 0},
        {"flag that is no flag", "1,1,\"maybe\"\r\n", false, 1},
        {"many groups announced, few there", "100000000,0,#TRUE#,\"G1\",\"C1\"\r\n", false, 100000000},
        {"empty file", "", false, 0},
    };
    for (const auto &c : cases) {
        const QString path = files.Write(QString::fromLatin1(c.name), c.bytes);
        tarv::RationGroupList list;
        int groups = 0, feeds = 0;
        EXPECT_EQ(tarv::ReadKVESTInfo(path, list, groups, feeds), c.read) << c.name;
        EXPECT_EQ(groups, c.groups) << c.name;
        // A refused read makes no promise about the list, so its size is looked at after a
        // successful one. Names start at index 1, which gives one entry more than there are
        // groups.
        if (c.read) {
            EXPECT_EQ(list.names.size(), c.groups + 1) << c.name;
        }
    }
    // Comma and line layouts give the same groups.
    tarv::RationGroupList a, b;
    int g = 0, f = 0;
    // ASSERT stops the test here, since the indexing below would run past the end of a list that
    // was not filled.
    ASSERT_TRUE(tarv::ReadKVESTInfo(files.Write("a", ListText("2", "3", "#FALSE#", ",")), a, g, f));
    ASSERT_TRUE(tarv::ReadKVESTInfo(files.Write("b", ListText("2", "3", "#FALSE#", "\n")), b, g, f));
    EXPECT_EQ(a.names, b.names);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.feeds, b.feeds);
    EXPECT_FALSE(a.metric);
    EXPECT_EQ(a.names, (QStringList{"", "G1", "G2"}));
    EXPECT_EQ(a.codes, (QStringList{"", "C1", "C2"}));
    EXPECT_DOUBLE_EQ(a.values[2][tarv::RationValue::DietCost], 0.22);   // per lb, as read
    EXPECT_DOUBLE_EQ(a.values[1][tarv::RationValue::ME], 2.8);
    EXPECT_EQ(a.values[0], tarv::RationValues{});
    // The feed table has 16 entries whatever the number of groups: the unused 0 and the 15 a list
    // may hold. Group 3 can therefore be indexed below although the list has two, and is blank.
    EXPECT_EQ(a.feeds.size(), 16u);
    EXPECT_EQ(a.feeds[2][Feed::Name][3], QStringLiteral("F3"));
    // Indexed by group, attribute and feed. Feed 3 of group 2 has the share 2 * 10 + 3 = 23.
    EXPECT_EQ(a.feeds[2][Feed::Share][3], QStringLiteral("23"));
    EXPECT_EQ(a.feeds[1][Feed::Price][2], QStringLiteral("0.2"));
    EXPECT_TRUE(a.feeds[3][Feed::Name][1].isEmpty());
    // Numbers read leniently, shares and prices as text.
    tarv::RationGroupList c;
    // The quoted comma belongs to the name and must not split it. Days are an empty quoted text,
    // animals an x and the cost is missing altogether; each of the three becomes 0 and the list is
    // still accepted.
    ASSERT_TRUE(tarv::ReadKVESTInfo(
        files.Write("c", "1,1,#TRUE#\r\n\"Mix, late\",\"M\",\"\",x,,95,2.8,5,1.1,2\r\n\"Corn\"\r\n\"\",\"n/a\"\r\n"), c, g, f));
    EXPECT_EQ(c.names[1], QStringLiteral("Mix, late"));
    EXPECT_EQ(c.values[1][tarv::RationValue::Days], 0);
    EXPECT_EQ(c.values[1][tarv::RationValue::Animals], 0);
    EXPECT_EQ(c.values[1][tarv::RationValue::DietCost], 0);
    EXPECT_TRUE(c.feeds[1][Feed::Share][1].isEmpty());
    EXPECT_EQ(c.feeds[1][Feed::Price][1], QStringLiteral("n/a"));
}

TEST(RationGroupList, OpeningListsTheGroupsAndASecondOpenAsksFirst)
{
    Files files;
    const QString first = files.Write("first.Lst", ListText("2", "3", "#TRUE#", ","));
    const QString second = files.Write("second.Lst", ListText("3", "1", "#FALSE#", ","));
    const QString empty = files.Write("empty.Lst", ListText("0", "0", "#TRUE#", ","));
    // Twelve bytes are exactly the last pair with its line end, "32","0.2" and CR LF. The file
    // then stops after the comma behind feed 1 of group 3, so the reader finds the lack at its
    // very last feed.
    const QString broken = files.Write("broken.Lst", ListText("3", "2", "#TRUE#", ",").chopped(12));
    ScriptedUi ui;
    Window w;
    ui.files.enqueue(first);
    w.controller.Command11_Click();
    EXPECT_EQ(ui.prompts[0].kind, QStringLiteral("open"));
    EXPECT_EQ(ui.prompts[0].title, QStringLiteral("Open KVEST Information File"));
    EXPECT_EQ(ui.prompts[0].selectedFilter, 1);
    EXPECT_TRUE(ui.prompts[0].filter.contains(QStringLiteral("KVEST Info(*.Lst")));
    EXPECT_TRUE(ui.prompts[0].text.endsWith(QStringLiteral("/DELV/TARV Files")));
    EXPECT_TRUE(ui.messages().isEmpty());   // nothing shown yet: no question
    // The list shown is counted from 0 and has no blank entry, unlike RationGroupNames, where G1
    // stands at index 1.
    EXPECT_EQ(w.state.KVESTList, (QStringList{"G1", "G2"}));
    EXPECT_TRUE(w.state.Control(QStringLiteral("KVESTList")).enabled);
    EXPECT_EQ(w.state.RationFileName, first);
    EXPECT_TRUE(w.state.IsRationMetric);

    // Everything taken from the first file is looked at together, so a replacement carried out
    // halfway shows. Feed 3 is a good witness because the second file has a single feed.
    const auto kept = [&] {
        EXPECT_EQ(w.state.KVESTList, (QStringList{"G1", "G2"}));
        EXPECT_EQ(w.state.RationFileName, first);
        EXPECT_EQ(w.state.RationGroupNames, (QStringList{"", "G1", "G2"}));
        EXPECT_TRUE(w.state.IsRationMetric);
        EXPECT_EQ(w.state.RationGroupFeeds[1][Feed::Name][3], QStringLiteral("F3"));
    };
    // No answer is queued for the question, and the test counts on such a question not being taken
    // as Yes.
    ui.files.enqueue(second);   // No keeps everything
    w.controller.Command11_Click();
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Do you want to replace the current KVEST group information?"));
    kept();
    // Again no Yes is queued, yet the load failure is the last message: the file has to be read
    // and refused without the user having agreed to a replacement.
    ui.files.enqueue(broken);   // a file that ends early changes nothing
    w.controller.Command11_Click();
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Could not load KVEST information from file '") + broken + "'");
    EXPECT_EQ(ui.prompts.last().icon, MsgIcon::Critical);
    kept();
    ui.files.enqueue(QString());   // cancelled
    w.controller.Command11_Click();
    kept();

    ui.files.enqueue(second);
    ui.answers.enqueue(MsgResult::Yes);
    w.controller.Command11_Click();
    EXPECT_EQ(w.state.KVESTList, (QStringList{"G1", "G2", "G3"}));
    EXPECT_FALSE(w.state.IsRationMetric);
    EXPECT_EQ(w.state.RationFileName, second);

    ui.files.enqueue(empty);   // no groups: an empty list, enabled
    ui.answers.enqueue(MsgResult::Yes);
    w.controller.Command11_Click();
    EXPECT_TRUE(w.state.KVESTList.isEmpty());
    EXPECT_TRUE(w.state.Control(QStringLiteral("KVESTList")).enabled);
}

// A window with the list loaded and one group selected.
struct Loaded : Window {
    // Kept as a member so that the temporary list file lives as long as the window loaded from it.
    Files files;
    explicit Loaded(const QByteArray &list = ListText("2", "8", "#TRUE#", ","), int selected = 0)
    {
        // A scripted user interface of its own takes whatever the loading shows. It ends with the
        // constructor, and prompts then reach the one the test made before, whose message list
        // starts empty.
        ScriptedUi quiet;
        controller.LoadRationGroupList(files.Write("list.Lst", list), false);
        state.KVESTListIndex = selected;
        // Grid row 0 is the heading, so row 2 is period 2. Tests that need the refusal set the row
        // to 0 afterwards.
        state.FG1.row = 2;
    }
};

// Goes through the refusals in turn (no list, no group, no period), then a copy answered with No
// and one answered with Yes, and last a smaller group over a larger one, which shows that nothing
// of the earlier copy is left.
TEST(RationGroupList, CopyAGroupIntoAPeriod)
{
    {
        ScriptedUi ui;
        Window w;
        w.controller.Command12_Click();
        EXPECT_EQ(ui.messages(), QStringList{"You have to open a KVEST information file"});
    }
    const struct {
        int selected, row;
        const char *message;
    } refusals[] = {
        {-1, 2, "You have to select a KVEST information"},
        {0, 0, "You have to select a period"},
    };
    for (const auto &r : refusals) {
        ScriptedUi ui;
        Loaded w(ListText("2", "8", "#TRUE#", ","), r.selected);
        w.state.FG1.row = r.row;
        w.controller.Command12_Click();
        EXPECT_EQ(ui.messages(), QStringList{QString::fromLatin1(r.message)});
    }
    ScriptedUi ui;
    Loaded w(ListText("2", "8", "#TRUE#", ","), 1);
    // The period starts with two slots while the group has eight feeds, so the copy below has to
    // enlarge the tables. Without this start the later count of 8 would prove nothing.
    ASSERT_EQ(w.FeedSlots(2), 2);
    // A marker that a copy would overwrite; it has to survive the No.
    w.Feed(2, Feed::Name, 1) = QStringLiteral("Old");
    w.controller.Command12_Click();   // No
    EXPECT_EQ(ui.messages(), QStringList{"Do you want to copy the KVEST information of 'G2' to Period ' 2' ?"});
    EXPECT_EQ(w.Feed(2, Feed::Name, 1), QStringLiteral("Old"));
    EXPECT_TRUE(w.state.FG1.Cell(2, 1).isEmpty());

    ui.answers.enqueue(MsgResult::Yes);
    w.controller.Command12_Click();
    // Grid order is days, animals, BCS, activity, hide code, RDMI, ME and cost, whereas the file
    // has cost, RDMI and ME ahead of BCS. For G2 the days are 100 + 2 and the cost is 0.2 + 2 /
    // 100.
    const QStringList row = {"102", "50", "5", "1.1", "2", "95", "2.8", "0.22"};
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(w.state.FG1.Cell(2, c), row[c - 1]) << c;
    EXPECT_EQ(w.state.PeriodDays[2], 102);   // the arrays follow the grid
    EXPECT_DOUBLE_EQ(w.state.PeriodME[2], 2.8);
    EXPECT_EQ(w.FeedSlots(2), 8);   // all eight feeds, in every period's table
    EXPECT_EQ(w.FeedSlots(7), 8);
    EXPECT_EQ(w.Feed(2, Feed::Name, 8), QStringLiteral("F8"));
    EXPECT_EQ(w.Feed(2, Feed::Share, 8), QStringLiteral("28"));
    EXPECT_EQ(w.Feed(2, Feed::Price, 5), QStringLiteral("0.5"));

    // A group with fewer feeds clears the period's later slots.
    {
        ScriptedUi again;
        w.controller.LoadRationGroupList(w.files.Write("three.Lst", ListText("1", "3", "#TRUE#", ",")), false);
        // The earlier index 1 would lie past the end of this list of one group.
        w.state.KVESTListIndex = 0;
        again.answers.enqueue(MsgResult::Yes);
        w.controller.Command12_Click();
        EXPECT_EQ(w.Feed(2, Feed::Name, 3), QStringLiteral("F3"));
        // The tables keep their eight slots and the surplus ones are blanked. Were they cut off
        // instead, the checked access in Feed would throw.
        for (int slot = 4; slot <= 8; ++slot)
            for (int a = Feed::Name; a <= Feed::Price; ++a)
                EXPECT_TRUE(w.Feed(2, a, slot).isEmpty()) << slot;
    }
}

TEST(RationGroupList, ACountNoPeriodCanHoldIsRefusedAndChangesNothing)
{
    // Both numbers lie outside a 32-bit int, which ends at 2147483647 and -2147483648: 1E10 above
    // it and -3E9 below it. Converting them unchecked would put a wrong count into the period.
    const struct {
        const char *days, *animals;
        QString message;
    } cases[] = {
        {"1E10", "50",
         QStringLiteral("The KVEST information of 'Big' cannot be copied: its number of days (10000000000) is more than "
                        "a period can hold.")},
        {"120", "-3E9",
         QStringLiteral("The KVEST information of 'Big' cannot be copied: its number of animals (-3000000000) is more "
                        "than a period can hold.")},
    };
    for (const auto &c : cases) {
        ScriptedUi ui;
        Loaded w(QByteArray("1,1,#TRUE#,\"Big\",\"B1\",") + c.days + "," + c.animals +
                 ",.2,95,2.8,5,1.1,2,\"Corn\",\"100\",\".2\"\r\n");
        ASSERT_EQ(w.state.KVESTList, QStringList{"Big"});
        // Copies taken before the click, because a refused copy must leave grid, feeds and day
        // counts alike untouched.
        const tarv::GridState grid = w.state.FG1;
        const auto feeds = w.state.PeriodFeeds;
        const auto days = w.state.PeriodDays;
        // A Yes is ready, but the refusal is expected as the sole message, so the check has to
        // come before the question whether to copy.
        ui.answers.enqueue(MsgResult::Yes);
        w.controller.Command12_Click();
        EXPECT_EQ(ui.messages(), QStringList{c.message});
        EXPECT_EQ(ui.prompts.last().icon, MsgIcon::Critical);
        EXPECT_EQ(w.state.FG1.cells, grid.cells);
        EXPECT_EQ(w.state.PeriodFeeds, feeds);
        EXPECT_EQ(w.state.PeriodDays, days);
    }
}

TEST(RationGroupList, ACopyIsTakenInTheWindowsUnit)
{
    // The group is G1 with ME 2.8, cost 0.21 and a second price of 0.2. Going from per kg to per
    // lb, 0.21 * 0.45359237 is 0.095 and shows as 0.1; from per lb to per kg, 0.21 / 0.45359237
    // gives 0.46. Prices follow the list's flag alone: 0.2 / 0.45359237 = 0.4409 for a per lb list
    // in either window.
    const struct {
        const char *flag;
        int unit;   // 0 metric window, 1 English
        const char *me, *cost, *price2;
    } cases[] = {
        {"#TRUE#", 1, "1.27", "0.1", "0.2"},            // per kg list into per lb periods; prices stay per kg
        {"#FALSE#", 0, "6.173", "0.46", "0.4409"},       // per lb list into metric periods; prices to per kg
        {"#FALSE#", 1, "2.8", "0.21", "0.4409"},
        {"#TRUE#", 0, "2.8", "0.21", "0.2"},
    };
    for (const auto &c : cases) {
        ScriptedUi ui;
        Loaded w(ListText("1", "2", c.flag, ","), 0);
        w.state.Select(QStringLiteral("Unit"), c.unit);
        // The option and the flag are set side by side on the state, so they have to be kept in
        // agreement by hand.
        w.state.IsMetric = c.unit == 0;
        ui.answers.enqueue(MsgResult::Yes);
        w.controller.Command12_Click();
        EXPECT_EQ(w.state.FG1.Cell(2, 7), QString::fromLatin1(c.me)) << c.flag << c.unit;
        EXPECT_EQ(w.state.FG1.Cell(2, 8), QString::fromLatin1(c.cost)) << c.flag << c.unit;
        EXPECT_EQ(w.Feed(2, Feed::Price, 2), QString::fromLatin1(c.price2)) << c.flag << c.unit;
    }
}

TEST(RationGroupList, DetailsOfTheSelectedGroup)
{
    ScriptedUi ui;
    Loaded w(ListText("2", "2", "#FALSE#", ","), 1);
    w.state.RationGroupFeeds[2][Feed::Name][1].clear();   // a slot without a name is left out
    QStringList shown;
    // The hook stands in for the details window and collects its text, so the number of entries
    // also tells how often it was opened.
    w.controller.showRationDetails = [&](const QString &text) { shown << text; };
    w.controller.Command13_Click();
    ASSERT_EQ(shown.size(), 1);
    // Numbers in the upper part have a leading blank and no zero before the point ( .22), while
    // shares and prices are set with two decimals. F2 of G2 has share 2 * 10 + 2 and price 0.1 *
    // 2, hence 22.00 and 0.20.
    EXPECT_EQ(shown[0], QStringLiteral("Animal Information\r\n"
                                       "English unit\r\n"
                                       "Group Name            : G2\r\n"
                                       "Group Code            : C2\r\n"
                                       "Days                  :  102\r\n"
                                       "Animals               :  50\r\n"
                                       "Diet cost, $/lb       :  .22\r\n"
                                       "Relative DMI          :  95\r\n"
                                       "Met. Energy, Mcal/lb  :  2.8\r\n"
                                       "Body Condition Score  :  5\r\n"
                                       "Physical Activity     :  1.1\r\n"
                                       "Hide code             :  2\r\n"
                                       "Diet Information\r\n"
                                       "Feed                % as DM  $/lb\r\n"
                                       "-----------------------------------\r\n"
                                       "F2                    22.00   0.20\r\n"
                                       "-----------------------------------\r\n"));
    w.state.KVESTListIndex = -1;   // nothing selected: nothing shown
    w.controller.Command13_Click();
    w.controller.KVESTList_DblClick();
    EXPECT_EQ(shown.size(), 1);
}

// The feed list as the user leaves it.
struct FeedList {
    QList<tarv::FeedRowText> shown;
    int period = 0;
    bool metric = true;
    // The reply to give. Its feeds are not used on Ok, where Install puts in the rows shown;
    // accepted and dietCost pass through as set.
    tarv::PeriodFeedsResult answer;
    std::function<void(QList<tarv::FeedRowText> &)> edit;
    void Install(GrowController &c)
    {
        // The lambda keeps a pointer to this FeedList, which therefore must stay where it is for
        // as long as the controller may call the hook.
        c.editPeriodFeeds = [this](int p, const QList<tarv::FeedRowText> &feeds, bool isMetric) {
            period = p;
            shown = feeds;
            metric = isMetric;
            tarv::PeriodFeedsResult r = answer;
            if (r.accepted) {
                r.feeds = feeds;
                // Rows without a name at the end are dropped as blank slots; one between named
                // feeds stays. The edit runs after this, so it sees the named rows and may replace
                // the whole list.
                while (!r.feeds.isEmpty() && r.feeds.last().name.isEmpty())
                    r.feeds.removeLast();
                if (edit)
                    edit(r.feeds);
            }
            return r;
        };
    }
};

TEST(RationGroupList, EnglishFeedPricesAreShownPerPoundAndKeptPerKilogram)
{
    ScriptedUi ui;
    Window w;
    w.state.IsMetric = false;
    w.state.FG1.row = 3;
    w.state.FG1.Cell(3, 8) = QStringLiteral("2.50");
    // Stored per kg and shown per lb: 2.205 * 0.45359237 = 1.0002 shows as 1.0, 0.5 gives 0.227
    // and shows as 0.23, and a blank price shows as 0.0.
    const QStringList prices = {"2.205", "0.5", ""};
    w.FeedBound(3);
    for (int j = 1; j <= 3; ++j) {
        w.Feed(3, Feed::Name, j) = QStringLiteral("F") + QString::number(j);
        w.Feed(3, Feed::Share, j) = QStringLiteral("30");
        w.Feed(3, Feed::Price, j) = prices[j - 1];
    }
    FeedList list;
    list.answer = {true, {}, QStringLiteral("2.5")};
    list.Install(w.controller);
    // Ok must not write the rounded display back. Converting 1.0 would store 2.2046 in place of
    // 2.205, and 0.23 would come back as 0.507 instead of 0.5.
    w.controller.Command1_Click();   // Ok without edits
    EXPECT_EQ(list.period, 3);
    EXPECT_FALSE(list.metric);
    ASSERT_EQ(list.shown.size(), 3);
    EXPECT_EQ(list.shown[0].price, QStringLiteral("1.0"));
    EXPECT_EQ(list.shown[1].price, QStringLiteral("0.23"));
    EXPECT_EQ(list.shown[2].price, QStringLiteral("0.0"));
    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(w.Feed(3, Feed::Price, j), prices[j - 1]);
    EXPECT_TRUE(ui.messages().isEmpty());   // 2.50 and 2.5 are the same cost

    // Typing 1 per lb stores 1 / 0.45359237 = 2.2046. The two rounds without an edit would reveal
    // a price that drifts each time it is shown and accepted.
    for (int round = 0; round < 3; ++round) {   // an edited price is kept per kg, and stays put over further Oks
        list.edit = [round](QList<tarv::FeedRowText> &feeds) {
            if (round == 0)
                feeds[1].price = QStringLiteral("1");
        };
        w.controller.Command1_Click();
        EXPECT_EQ(w.Feed(3, Feed::Price, 2), QStringLiteral("2.2046")) << round;
        EXPECT_EQ(w.Feed(3, Feed::Price, 1), QStringLiteral("2.205")) << round;
    }
}

TEST(RationGroupList, FeedListReadBack)
{
    ScriptedUi ui;
    Window w;
    w.state.FG1.row = 1;
    w.state.FG1.Cell(1, 8) = QStringLiteral("0.30");
    for (int j = 1; j <= 2; ++j) {
        w.Feed(1, Feed::Name, j) = QStringLiteral("F") + QString::number(j);
        w.Feed(1, Feed::Share, j) = QStringLiteral("50");
        w.Feed(1, Feed::Price, j) = QStringLiteral("0.3");
    }
    FeedList list;
    list.Install(w.controller);
    list.answer = {false, {}, {}};   // Cancel keeps everything
    w.controller.Command1_Click();
    EXPECT_EQ(w.Feed(1, Feed::Name, 2), QStringLiteral("F2"));

    list.answer = {true, {}, QStringLiteral("0.25")};
    list.edit = [](QList<tarv::FeedRowText> &feeds) {
        // Four feeds where the period has two slots, so reading the list back has to enlarge the
        // table. The differing cost, 0.25 against 0.30, brings up the question.
        feeds = {{"Corn", "60", "0.2"}, {"Hay", "30", "0.1"}, {"Salt", "10", "0.5"}, {"Mineral", "0", "1"}};
    };
    ui.answers.enqueue(MsgResult::Yes);
    w.controller.Command1_Click();
    EXPECT_EQ(ui.messages(), QStringList{"The diet cost entered is different from that computed. Do you want to replace it?"});
    EXPECT_EQ(w.state.FG1.Cell(1, 8), QStringLiteral("0.25"));
    EXPECT_EQ(w.FeedSlots(1), 4);
    EXPECT_EQ(w.Feed(1, Feed::Name, 4), QStringLiteral("Mineral"));
    EXPECT_EQ(w.Feed(1, Feed::Price, 3), QStringLiteral("0.5"));

    // The shorter list is taken over even though the cost question is not answered with Yes; the
    // two decisions are independent. Slots 2 to 4 stay in the table and are blanked.
    list.edit = [](QList<tarv::FeedRowText> &feeds) { feeds = {{"Corn", "100", "0.2"}}; };
    list.answer.dietCost = QStringLiteral("0.20");
    w.controller.Command1_Click();   // No: the cost stays; emptied rows free their slots
    EXPECT_EQ(w.state.FG1.Cell(1, 8), QStringLiteral("0.25"));
    EXPECT_EQ(w.Feed(1, Feed::Name, 1), QStringLiteral("Corn"));
    for (int j = 2; j <= 4; ++j)
        EXPECT_TRUE(w.Feed(1, Feed::Name, j).isEmpty() && w.Feed(1, Feed::Price, j).isEmpty()) << j;

    w.state.FG1.row = 0;
    w.controller.Command1_Click();
    EXPECT_EQ(ui.messages().last(), QStringLiteral("You have to select a period"));
    EXPECT_EQ(ui.prompts.last().icon, MsgIcon::Information);
}

} // namespace

namespace {

TEST(RationGroupList, AListNamedOnTheCommandLineIsLoadedWithTheWindow)
{
    Files files;
    const QString good = files.Write("command.Lst", ListText("2", "1", "#TRUE#", ","));
    // Two groups are announced and the text ends after the name of the first.
    const QString broken = files.Write("broken.Lst", "2,1,#TRUE#,\"G1\"");
    const struct {
        QString path;
        QStringList list;
        QStringList messages;
    } cases[] = {
        {good, {"G1", "G2"}, {}},
        {broken, {"Not available"}, {QStringLiteral("Could not load KVEST information from file '") + broken + "'"}},
        {files.dir.path(), {"Not available"},
         {QStringLiteral("Could not load KVEST information from file '") + files.dir.path() + "'"}},
    };
    for (const auto &c : cases) {
        ScriptedUi ui;
        // Set before Form_Load, which is where the command line is read.
        tarv::Shell().CommandLine = QStringLiteral("/F'") + c.path + QStringLiteral("'");
        GrowState state = tarv::DesignState();
        GrowController controller(state);
        controller.Form_Load();
        // The shell state is shared by the whole program, so a command line left behind would load
        // this list in later tests too.
        tarv::Shell().CommandLine.clear();
        EXPECT_EQ(state.KVESTList, c.list) << c.path.toStdString();
        EXPECT_EQ(ui.messages(), c.messages) << c.path.toStdString();
        // The list can be used exactly in the case that gave no message; the other two show the
        // text Not available and stay disabled.
        EXPECT_EQ(state.Control(QStringLiteral("KVESTList")).enabled, c.messages.isEmpty());
        EXPECT_EQ(state.RationFileName, c.path);   // kept also when the list cannot be read
    }
}

} // namespace
