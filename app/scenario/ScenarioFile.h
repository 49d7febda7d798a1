#pragma once
// The scenario file (.TRH): "Growing", the writing program's version (major, minor, revision), the
// ration-file path, then the items of the window in a fixed order with the growth-period blocks among
// them. Items carry no names: an item is known by its place, and an item that a version added is
// present only in files of a later version. One table of the items drives both the reader and the
// writer.
//
// Reading is staged: the whole file is read and checked into ScenarioContents before the window is
// touched, so a damaged file changes nothing.

#include "GrowControls.h"
#include "GrowState.h"

#include <QString>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rt {
class SeqWriter;
}

namespace tarv {

struct FileVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
    friend bool operator==(const FileVersion &, const FileVersion &) = default;
};

// a is later than b: major numbers first, then minor, then revision.
bool IsLaterVersion(const FileVersion &a, const FileVersion &b);
// "1.0.33"
QString VersionText(const FileVersion &v);

// The version of a file written without version items.
inline constexpr FileVersion UnversionedFile{0, 0, 69};
// The guard of an item present in every file.
inline constexpr FileVersion EveryFile{0, 0, 0};

// The most feeds per period a file may hold (MaxPeriods: growth periods).
inline constexpr int MaxFeedsPerPeriod = 500;

// What an item holds and what it does to its target when read.
enum class ItemKind {
    Text,             // a box's text ("InputCell(9)", "Text4")
    PeriodCount,      // InputCell(5): text; also the number of period blocks
    TextThenLeave,    // text, then the box's focus-leave handling (the database path)
    EnvironmentFile,  // InputCell(21): text, focus-leave, then the monthly environment file is read
    Tick,             // check box: 0 clears it, any other number ticks it
    TickThenClick,    // check box, then its click handling runs even when the value stayed
    CheckFlag,        // #TRUE#/#FALSE# of a check box whose click keeps a scenario flag
    Option,           // option button: #TRUE# selects it, #FALSE# clears it
    OptionClick,      // option button: #TRUE# selects it and runs its click; #FALSE# changes nothing
    UnitFlag,         // #TRUE# metric: option 0 of "Unit", else option 1
    AnimalTypeFlag,   // #TRUE# beef: option 0 of "Option6", else option 1
    Gender,           // the selected member of "Option13" as a whole number (0 bull, 1 steer, 2 heifer)
    FeedCount,        // F, the number of feeds of every period
    PeriodBlocks,     // the N period blocks
};

struct ScenarioItem {
    ItemKind kind;
    const char *target;    // control or option array member; nullptr for FeedCount and PeriodBlocks
    FileVersion after;     // present only in files of a later version (EveryFile: always)
    const char *field;     // how messages name a text item
};

// The items after the ration-file path, in file order.
std::span<const ScenarioItem> ScenarioItems();

// Whether a first item makes a scenario file: "Growing" in any case.
bool IsScenarioFirstItem(const QString &item);

// The number of period blocks that a period-count text gives: the text with "0" put in front read as a
// whole number from 0 to MaxPeriods (an empty text gives 0); nothing for any other text.
std::optional<int> PeriodBlockCount(const QString &text);

// One period block as read.
struct StagedPeriod {
    int number = 0;
    int days = 0;
    double me = 0, cost = 0;
    int animals = 0;
    double rdmi = 0, bcs = 0, activity = 0, hideCode = 0;
    std::vector<std::array<QString, 3>> feeds;   // feed 1..F: name, % of dry matter, price
};

// One item as read: text items keep their text, ticks and flags their number (0 or 1), whole numbers
// theirs.
struct StagedItem {
    QString text;
    int number = 0;
};

// A whole scenario file, read and checked.
struct ScenarioContents {
    FileVersion version;
    QString rationFile;
    std::vector<std::optional<StagedItem>> items;   // one per ScenarioItems() entry; empty when absent
    int feedCount = 0;
    int periodCount = 0;
    std::vector<StagedPeriod> periods;              // in file order
};

// Reads a scenario file whole. Nothing when its first item is not "Growing" (any case); a damaged
// file, one that ends early, a number that does not fit its place, or a file that cannot be opened
// raises rt::RuntimeError.
std::optional<ScenarioContents> ReadScenarioFile(const QString &path);
std::optional<ScenarioContents> ReadScenarioBytes(std::string bytes);

// Writes the window's scenario into the writer (the per-period arrays must hold what the periods grid
// shows). Returns the message for the user when something cannot be stored, having written nothing
// that should be kept.
QString WriteScenario(const GrowState &s, const FileVersion &version, rt::SeqWriter &out);

} // namespace tarv
