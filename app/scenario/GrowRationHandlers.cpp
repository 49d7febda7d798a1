// The ration groups: the ration-group list file, its groups and their feeds taken into the periods.
#include "GrowController.h"

#include "GrowHandlerSupport.h"
#include "RationGroupList.h"
#include "GrowControls.h"
#include "UiServices.h"
#include "common/TARVModule.h"
#include "windows/SharedText.h"
#include "windows/frmInfo.h"

#include <QFileInfo>

namespace tarv {

// Loads ration groups from a list file, copies a chosen group into a growth period and lets the
// user edit that period's feeds. Groups and feeds are counted from 1 in the stored arrays while
// the visible list counts from 0, so handlers use KVESTListIndex + 1. A copy fills the period's
// grid row first, then its slots in PeriodFeeds. Numeric feed prices are kept there per kg
// whatever unit the window shows, so pound prices are converted on the way in and for the feed
// editor.
bool GrowController::LoadRationGroupList(const QString &path, bool askToReplace)
{
    // The file is read apart from the window, which takes it only once it was read whole (and the
    // user agreed to replace the groups shown).
    RationGroupList list;
    int groups = 0, feeds = 0;
    if (!ReadKVESTInfo(path, list, groups, feeds)) {
        Ui().Message(QStringLiteral("Could not load KVEST information from file '") + path + QStringLiteral("'"),
                     MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    // A list whose first entry is the "Not available" text holds no groups, so it is replaced
    // without a question. Any answer but Yes returns false before the window's state is touched.
    if (askToReplace && s.KVESTList.value(0) != NotAvailableText() &&
        Ui().Message(QStringLiteral("Do you want to replace the current KVEST group information?"),
                     MsgButtons::YesNo) != MsgResult::Yes)
        return false;
    TakeRationGroups(list, groups, path);
    return true;
}

void GrowController::TakeRationGroups(const RationGroupList &list, int groups, const QString &path)
{
    // The unit has to change together with the values: Command12_Click compares it with the
    // window's unit to decide whether to convert.
    s.IsRationMetric = list.metric;
    s.RationGroupNames = list.names;
    s.RationGroupCodes = list.codes;
    s.RationGroups = list.values;
    s.RationGroupFeeds = list.feeds;
    s.RationFileName = path;
    s.Control(QStringLiteral("KVESTList")).enabled = true;
    s.KVESTList.clear();
    // Entry 0 of the names is skipped, so group 1 appears in list row 0 and group 3 in row 2.
    for (int g = 1; g <= groups && g < list.names.size(); ++g)
        s.KVESTList.append(list.names.at(g));
    // No row is selected after a load. Index -1 makes the group number 0, which the handlers
    // refuse until the user picks a row.
    s.KVESTListIndex = -1;
}

void GrowController::Command11_Click()
{
    // LoadRationGroupList reports an unreadable file itself; this catches exceptions thrown on the
    // way, so they end in a message instead of leaving the handler.
    try {
        FileDialogRequest r;
        r.title = QStringLiteral("Open KVEST Information File");
        r.folder = UserFilesDialogFolder();
        r.filter = QStringLiteral("All Files (*.*);;KVEST Info(*.Lst *.lst)");
        r.selectedFilter = 1;
        const QString name = Ui().OpenFileName(r);
        if (!name.isEmpty())
            LoadRationGroupList(name, true);
    } catch (const std::exception &) {
        Ui().Message(QStringLiteral("There was an error loading/reading the KVEST information file. Request aborted."),
                     MsgButtons::OK, MsgIcon::Critical);
    }
}

void GrowController::EnsurePeriodFeedSlots(int bound)
{
    // Sixteen entries let periods 1 to 15 index the array directly, with entry 0 unused.
    if (s.PeriodFeeds.size() < 16)
        s.PeriodFeeds.resize(16);
    // Each attribute gets slots 0 to bound, so a bound of 3 gives four slots. Longer lists are not
    // shortened, and texts already stored stay.
    for (auto &period : s.PeriodFeeds) {
        period.resize(FeedAttribute::Count);
        for (auto &attribute : period)
            if (attribute.size() < size_t(bound) + 1)
                attribute.resize(size_t(bound) + 1);
    }
}

void GrowController::Command12_Click()
{
    if (s.KVESTList.isEmpty() || s.KVESTList.first() == NotAvailableText()) {
        Ui().Message(QStringLiteral("You have to open a KVEST information file"), MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    const QString selected = s.KVESTList.value(s.KVESTListIndex);
    const int group = s.KVESTListIndex + 1;
    // With nothing selected the index is -1 and the text is empty, so this test also keeps group 0
    // from being used below.
    if (selected.isEmpty() || size_t(group) >= s.RationGroups.size()) {
        Ui().Message(QStringLiteral("You have to select a KVEST information"), MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    const int period = s.FG1.row;
    // Row 0 is the heading row, and 15 is the last period that PeriodFeeds has a place for.
    if (period < 1 || period >= s.FG1.rows || period > 15) {
        Ui().Message(QStringLiteral("You have to select a period"), MsgButtons::OK, MsgIcon::Information);
        return;
    }
    // A count that no period can hold is refused before anything changes.
    const std::pair<int, QString> counts[] = {{RationValue::Days, QStringLiteral("days")},
                                              {RationValue::Animals, QStringLiteral("animals")}};
    for (const auto &[item, what] : counts) {
        // The limit is that of a 32-bit whole number: 3000000000 animals would be refused, being
        // above 2147483647.
        const double count = s.RationGroups[size_t(group)][size_t(item)];
        if (!IsPeriodCount(count)) {
            Ui().Message(QStringLiteral("The KVEST information of '") + selected +
                             QStringLiteral("' cannot be copied: its number of ") + what + QStringLiteral(" (") +
                             PlainNumber(count) + QStringLiteral(") is more than a period can hold."),
                         MsgButtons::OK, MsgIcon::Critical);
            return;
        }
    }
    if (Ui().Message(QStringLiteral("Do you want to copy the KVEST information of '") + selected +
                         QStringLiteral("' to Period '") + StrText(period) + QStringLiteral("' ?"),
                     MsgButtons::YesNo) != MsgResult::Yes)
        return;

    const RationValues &v = s.RationGroups[size_t(group)];
    // Copies, because the conversion below must not alter the group itself, which may be copied
    // again into another period.
    double cost = v[RationValue::DietCost];
    double me = v[RationValue::ME];
    if (s.IsRationMetric != s.IsMetric) {
        // Per kg into per lb takes the pounds-to-kilograms factor, and the reverse; rounded as the unit
        // switch rounds the periods.
        const int code = s.IsMetric ? UnitCode::KilogramsToPounds : UnitCode::PoundsToKilograms;
        // For a pound list in a metric window and a factor of 2.205, a cost of 0.10 per lb becomes
        // 0.2205 and is kept as 0.22, and an ME of 1.2 Mcal/lb becomes 2.646 Mcal/kg.
        cost = rt::Round(UnitConv(cost, code), 2);
        me = rt::Round(UnitConv(me, code), 3);
    }
    const std::pair<int, double> row[] = {
        {PeriodColumn::Days, v[RationValue::Days]},         {PeriodColumn::Animals, v[RationValue::Animals]},
        {PeriodColumn::BCS, v[RationValue::BCS]},           {PeriodColumn::Activity, v[RationValue::Activity]},
        {PeriodColumn::HideCode, v[RationValue::HideCode]}, {PeriodColumn::RDMI, v[RationValue::RelativeDMI]},
        {PeriodColumn::ME, me},                             {PeriodColumn::Cost, cost},
    };
    // Goes through SetGridCell, the same handling as a user's entry, instead of writing the cells
    // directly.
    for (const auto &[column, value] : row)
        SetGridCell(s.FG1, period, column, PlainNumber(value));
    // Runs after the whole row is written, so the per-period arrays and the energies derived from
    // them are computed from the new group's values and not from a mix.
    GetAnimalDietInfo();

    // The period's feeds become the group's; prices are kept per kg.
    const auto &groupFeeds = s.RationGroupFeeds.at(size_t(group));
    // Slot 0 is not a feed, so a list of four entries holds feeds 1 to 3.
    const int feeds = int(groupFeeds[FeedAttribute::Name].size()) - 1;
    EnsurePeriodFeedSlots(feeds);
    auto &target = s.PeriodFeeds[size_t(period)];
    // Runs over all the period's slots, not just the group's feeds: if the period held five feeds
    // and the group has three, slots 4 and 5 are emptied rather than left from the old diet.
    for (size_t j = 1; j < target[FeedAttribute::Name].size(); ++j) {
        for (int a = FeedAttribute::Name; a <= FeedAttribute::Price; ++a)
            target[size_t(a)][j] = int(j) <= feeds ? groupFeeds[size_t(a)][j] : QString();
        QString &price = target[FeedAttribute::Price][j];
        // Depends on the list's unit alone, not the window's as the cost above does, since the
        // stored price is per kg either way. With a factor of 2.205, 0.10 per lb is stored as
        // 0.2205; text that is not a number stays as read.
        if (int(j) <= feeds && !s.IsRationMetric && TextIsNumber(price))
            price = PlainNumber(rt::Round(UnitConv(TextToDouble(price), UnitCode::KilogramsToPounds), 4));
    }
}

QString GrowController::RationGroupDetails(int group) const
{
    if (group < 1 || size_t(group) >= s.RationGroups.size())
        return {};
    // The list's own unit labels the figures, which are shown as read, even when the window uses
    // the other unit.
    const bool metric = s.IsRationMetric;
    const RationValues &v = s.RationGroups[size_t(group)];
    auto number = [](double x) { return QString::fromStdString(rt::Str(x)); };
    QStringList lines = {
        QStringLiteral("Animal Information"),
        metric ? QStringLiteral("Metric unit") : QStringLiteral("English unit"),
        QStringLiteral("Group Name            : ") + s.RationGroupNames.value(group),
        QStringLiteral("Group Code            : ") + s.RationGroupCodes.value(group),
        QStringLiteral("Days                  : ") + number(v[RationValue::Days]),
        QStringLiteral("Animals               : ") + number(v[RationValue::Animals]),
        (metric ? QStringLiteral("Diet cost, $/kg       : ") : QStringLiteral("Diet cost, $/lb       : ")) +
            number(v[RationValue::DietCost]),
        QStringLiteral("Relative DMI          : ") + number(v[RationValue::RelativeDMI]),
        (metric ? QStringLiteral("Met. Energy, Mcal/kg  : ") : QStringLiteral("Met. Energy, Mcal/lb  : ")) +
            number(v[RationValue::ME]),
        QStringLiteral("Body Condition Score  : ") + number(v[RationValue::BCS]),
        QStringLiteral("Physical Activity     : ") + number(v[RationValue::Activity]),
        QStringLiteral("Hide code             : ") + number(v[RationValue::HideCode]),
        QStringLiteral("Diet Information"),
        metric ? QStringLiteral("Feed                % as DM  $/kg") : QStringLiteral("Feed                % as DM  $/lb"),
        QString(35, QLatin1Char('-')),
    };
    // The feeds are checked apart from the values, so a group without a feed entry still gets its
    // animal details and an empty feed table.
    if (size_t(group) < s.RationGroupFeeds.size()) {
        const auto &feeds = s.RationGroupFeeds[size_t(group)];
        for (size_t j = 1; j < feeds[FeedAttribute::Name].size(); ++j) {
            const QString &name = feeds[FeedAttribute::Name][j];
            if (name.isEmpty())
                continue;
            lines << PadText(name, 20, AlignLeft) + QStringLiteral("  ") +
                         FormatFixedNumber(feeds[FeedAttribute::Share][j], 5, 2, AlignRight) + QStringLiteral("  ") +
                         FormatFixedNumber(feeds[FeedAttribute::Price][j], 5, 2, AlignRight);
        }
    }
    lines << QString(35, QLatin1Char('-'));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void GrowController::KVESTList_DblClick()
{
    const int group = s.KVESTListIndex + 1;
    if (group < 1 || size_t(group) >= s.RationGroups.size())
        return;
    const QString text = RationGroupDetails(group);
    if (showRationDetails) {
        showRationDetails(text);
        return;
    }
    // The window is a shared one, so text, caption and tag are all set before it is shown,
    // replacing whatever an earlier use left.
    frmInfo &info = frmInfo::Default();
    info.SetText(text);
    info.SetCaption(QStringLiteral("Info"));
    info.SetTag(QStringLiteral("Info"));
    info.ShowModal();
}

void GrowController::Command13_Click()
{
    // An index of -1 gives an empty text, so without a selection the button does nothing.
    if (!s.KVESTList.value(s.KVESTListIndex).isEmpty())
        KVESTList_DblClick();
}

void GrowController::Command1_Click()
{
    const int period = s.FG1.row;
    if (period < 1 || period >= s.FG1.rows || period > 15) {
        Ui().Message(QStringLiteral("You have to select a period"), MsgButtons::OK, MsgIcon::Information);
        return;
    }
    // A bound of 0 adds no feeds; it only makes sure that the period and its attributes exist
    // before they are read.
    EnsurePeriodFeedSlots(0);
    const auto &stored = s.PeriodFeeds[size_t(period)];
    // The feed list has 50 rows; slots beyond them are neither shown nor changed.
    const int shown = std::min(int(stored[FeedAttribute::Name].size()) - 1, FeedsState::Rows - 1);
    QList<FeedRowText> rows;
    for (int j = 1; j <= shown; ++j) {
        const QString &price = stored[FeedAttribute::Price][size_t(j)];
        // In an English window the stored price per kg is shown per lb with at most two decimals,
        // so the shown text can be less exact than the stored one.
        rows.append({stored[FeedAttribute::Name][size_t(j)], stored[FeedAttribute::Share][size_t(j)],
                     s.IsMetric ? price : FormatPicture(TextToDouble(price) / 2.205, "##0.0#")});
    }
    const PeriodFeedsResult result = editPeriodFeeds ? editPeriodFeeds(period, rows, s.IsMetric)
                                                     : EditPeriodFeeds(period, rows, s.IsMetric);
    if (!result.accepted)
        return;

    // The editor may return more feeds than the period had, so the slots are added before any is
    // written.
    EnsurePeriodFeedSlots(int(result.feeds.size()));
    auto &target = s.PeriodFeeds[size_t(period)];
    const auto before = target;
    // Covers both the returned feeds and the rows that were shown: with five shown and three
    // returned, slots 1 to 3 are written and 4 and 5 cleared.
    for (int j = 1; j <= std::max(int(result.feeds.size()), shown); ++j) {
        const size_t slot = size_t(j);
        if (j > result.feeds.size()) {
            // Rows emptied in the feed list: their slots go.
            for (int a = FeedAttribute::Name; a <= FeedAttribute::Price; ++a)
                target[size_t(a)][slot].clear();
            continue;
        }
        const FeedRowText &feed = result.feeds.at(j - 1);
        target[FeedAttribute::Name][slot] = feed.name;
        target[FeedAttribute::Share][slot] = feed.share;
        // An English price left unedited keeps its stored text, because converting the rounded
        // display back would shift it: 0.30 per kg shows as 0.14 per lb, which a factor of 2.205
        // turns into 0.3087. Edited numbers are converted to per kg, and other text is kept as
        // typed.
        if (s.IsMetric)
            target[FeedAttribute::Price][slot] = feed.price;
        else if (j <= shown && feed.price == rows.at(j - 1).price)
            target[FeedAttribute::Price][slot] = before[FeedAttribute::Price][slot];   // not edited: as stored
        else if (TextIsNumber(feed.price))
            target[FeedAttribute::Price][slot] =
                PlainNumber(rt::Round(UnitConv(TextToDouble(feed.price), UnitCode::KilogramsToPounds), 4));
        else
            target[FeedAttribute::Price][slot] = feed.price;
    }

    QString &cost = s.FG1.Cell(period, PeriodColumn::Cost);
    // Compared as numbers, so a mere difference in writing, such as 0.1 against 0.10, raises no
    // question.
    if (TextToDouble(cost) != TextToDouble(result.dietCost) &&
        Ui().Message(QStringLiteral("The diet cost entered is different from that computed. Do you want to replace it?"),
                     MsgButtons::YesNo) == MsgResult::Yes)
        cost = result.dietCost;
}

} // namespace tarv
