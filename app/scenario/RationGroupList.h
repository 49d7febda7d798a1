#pragma once
// The ration-group list file that the outside ration model exports: the number of groups G and of
// feeds F, the metric flag, ten fields per group (name, code, days, animals, diet cost, relative DMI,
// ME, BCS, activity, hide code), the F feed names, then per group and feed its % of dry matter and
// price. Fields are separated by commas or line ends, however they are spread over the lines.

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace tarv {

// The eight numbers of a ration group, in the file's order.
namespace RationValue {
constexpr int Days = 0, Animals = 1, DietCost = 2, RelativeDMI = 3, ME = 4, BCS = 5, Activity = 6, HideCode = 7;
constexpr int Count = 8;
} // namespace RationValue

// Attributes of a feed slot, in the ration groups' feeds and in the periods' feeds.
namespace FeedAttribute {
constexpr int Name = 1, Share = 2, Price = 3;
constexpr int Count = 4;   // attribute 0 stays empty
} // namespace FeedAttribute

// The groups have fixed slots 0 to 15: a list holds at most 15 groups.
constexpr int MaxRationGroups = 15;
// More feeds than this are not a list the program can show or copy.
constexpr int MaxRationFeeds = 500;

using RationValues = std::array<double, RationValue::Count>;
// Feeds by [group 0..15][attribute 0..3][feed 0..F].
using FeedTable = std::vector<std::vector<std::vector<QString>>>;

struct RationGroupList {
    bool metric = false;                 // costs, prices and energies per kg; per lb when false
    QStringList names{QString()};        // group k at slot k; slot 0 holds no group
    QStringList codes{QString()};
    std::vector<RationValues> values{RationValues{}};
    FeedTable feeds;
};

// Reads a whole list file into list. groups and feeds get the file's counts as soon as they are read.
// False when the file is missing or not a regular file, a count is not a number, negative, above
// MaxRationFeeds feeds, or more than MaxRationGroups groups, or the file ends early; list
// is then incomplete and must not be used. Fields 4.3 to 4.10 read as numbers leniently (0 when empty
// or not a number); shares and prices are kept as text.
bool ReadKVESTInfo(const QString &path, RationGroupList &list, int &groups, int &feeds);

} // namespace tarv
