/*
 * Reads and writes a scenario as a flat sequence of items whose order is set by the Items table.
 * Reading never touches the program's state: ReadContents stages every value in a
 * ScenarioContents, so a damaged file raises an error before anything has been applied.
 * WriteScenario walks the same table over a GrowState, which keeps the two directions in step.
 * Since items carry no names in the file, one item too many or too few shifts the meaning of all
 * that follow; the version thresholds and the quote checks exist to prevent that.
 */
#include "ScenarioFile.h"

#include "RuntimeError.h"
#include "SeqFile.h"
#include "VbText.h"

#include <QFileInfo>

#include <cmath>

namespace tarv {

namespace {

// Each constant is the last version whose files lack the items marked with it. The comparison is
// strict: an item marked 0.0.71 is absent from a 0.0.71 file and is read from 0.0.72 on.
constexpr FileVersion V0_0_69{0, 0, 69};
constexpr FileVersion V0_0_70{0, 0, 70};
constexpr FileVersion V0_0_71{0, 0, 71};
constexpr FileVersion V0_0_79{0, 0, 79};
constexpr FileVersion V0_0_83{0, 0, 83};
constexpr FileVersion V1_0_8{1, 0, 8};
constexpr FileVersion V1_0_12{1, 0, 12};
constexpr FileVersion V1_0_31{1, 0, 31};

using K = ItemKind;

// clang-format off
constexpr ScenarioItem Items[] = {
    // The animal.
    {K::UnitFlag,       "Unit",          EveryFile, nullptr},
    {K::AnimalTypeFlag, "Option6",       EveryFile, nullptr},
    {K::Gender,         "Option13",      V0_0_71,   nullptr},
    {K::Text,           "InputCell(9)",  V0_0_71,   "animal ID"},
    {K::Text,           "InputCell(0)",  EveryFile, "first simulation date"},
    {K::Text,           "InputCell(48)", EveryFile, "age"},
    {K::Text,           "InputCell(1)",  EveryFile, "initial body weight"},
    {K::PeriodCount,    "InputCell(5)",  EveryFile, "number of growth periods"},
    {K::CheckFlag,      "Check5(0)",     EveryFile, nullptr},
    {K::CheckFlag,      "Check5(1)",     EveryFile, nullptr},
    {K::Tick,           "Check5(2)",     EveryFile, nullptr},
    {K::Tick,           "Check5(3)",     V0_0_71,   nullptr},
    {K::Text,           "InputCell(2)",  EveryFile, "adjusted final body weight"},
    {K::Tick,           "Check5(4)",     V0_0_71,   nullptr},
    {K::Text,           "InputCell(3)",  EveryFile, "minimum carcass weight"},
    {K::Text,           "InputCell(4)",  EveryFile, "maximum carcass weight"},
    {K::Text,           "InputCell(51)", EveryFile, "minimum shrunk body weight"},
    {K::Text,           "InputCell(52)", EveryFile, "maximum shrunk body weight"},
    {K::Text,           "InputCell(10)", V0_0_71,   "hip height"},
    {K::FeedCount,      nullptr,         EveryFile, nullptr},
    {K::PeriodBlocks,   nullptr,         EveryFile, nullptr},
    // Quick summary and environment.
    {K::Tick,           "Check27",       V0_0_71,   nullptr},
    {K::Option,         "Option14(0)",   V0_0_71,   nullptr},
    {K::Option,         "Option14(1)",   V0_0_71,   nullptr},
    {K::Tick,           "Check13",       EveryFile, nullptr},
    {K::EnvironmentFile,"InputCell(21)", EveryFile, "monthly environment file"},
    {K::Tick,           "Check12",       EveryFile, nullptr},
    {K::Text,           "InputCell(13)", EveryFile, "weather data file"},
    {K::Tick,           "Check9",        EveryFile, nullptr},
    {K::Tick,           "Check25",       V0_0_70,   nullptr},
    {K::Tick,           "Check10",       EveryFile, nullptr},
    {K::Tick,           "Check28",       V0_0_71,   nullptr},
    // Economics.
    {K::Tick,           "Check6(0)",     EveryFile, nullptr},
    {K::Tick,           "Check6(2)",     EveryFile, nullptr},
    {K::Tick,           "Check6(1)",     EveryFile, nullptr},
    {K::Option,         "Option7(0)",    EveryFile, nullptr},
    {K::Option,         "Option7(1)",    EveryFile, nullptr},
    {K::Option,         "Option7(2)",    EveryFile, nullptr},
    {K::Tick,           "Check6(3)",     EveryFile, nullptr},
    {K::Tick,           "Check6(4)",     EveryFile, nullptr},
    {K::Tick,           "Check6(5)",     EveryFile, nullptr},
    {K::Text,           "InputCell(22)", EveryFile, "purchase price"},
    {K::Text,           "InputCell(23)", EveryFile, "in trucking cost"},
    {K::Text,           "InputCell(24)", EveryFile, "in processing cost"},
    {K::Text,           "InputCell(25)", EveryFile, "interest rate on cattle"},
    {K::Text,           "InputCell(26)", EveryFile, "interest rate on feed"},
    {K::Text,           "InputCell(27)", EveryFile, "daily yardage charge"},
    {K::Text,           "InputCell(28)", EveryFile, "sale cost"},
    {K::Text,           "InputCell(29)", EveryFile, "expected death loss"},
    {K::Text,           "InputCell(33)", EveryFile, "days to estimate death loss"},
    {K::Tick,           "Check7(0)",     EveryFile, nullptr},
    {K::Text,           "InputCell(30)", EveryFile, "Select price"},
    {K::Tick,           "Check7(1)",     EveryFile, nullptr},
    {K::Text,           "InputCell(36)", EveryFile, "Low Choice price"},
    {K::Tick,           "Check7(2)",     EveryFile, nullptr},
    {K::Text,           "InputCell(60)", EveryFile, "yield grade price"},
    {K::Tick,           "Check7(3)",     EveryFile, nullptr},
    {K::Text,           "InputCell(37)", EveryFile, "background lot price"},
    {K::Tick,           "Check7(4)",     EveryFile, nullptr},
    {K::Text,           "InputCell(57)", EveryFile, "sale body weight price"},
    {K::Tick,           "Check14(0)",    EveryFile, nullptr},
    {K::Tick,           "Check14(1)",    EveryFile, nullptr},
    {K::Text,           "InputCell(39)", EveryFile, "desired yield grade"},
    {K::Text,           "InputCell(38)", EveryFile, "desired days on feed"},
    {K::Text,           "InputCell(58)", EveryFile, "desired sale shrunk body weight"},
    {K::Option,         "Option8(0)",    EveryFile, nullptr},
    {K::Text,           "InputCell(49)", EveryFile, "dressing % for Select"},
    {K::Option,         "Option8(1)",    EveryFile, nullptr},
    {K::Text,           "InputCell(50)", EveryFile, "dressing % for Low Choice"},
    {K::Option,         "Option8(2)",    EveryFile, nullptr},
    {K::Text,           "InputCell(59)", EveryFile, "dressing % for sale body weight"},
    {K::Option,         "Option4(0)",    EveryFile, nullptr},
    {K::Option,         "Option4(1)",    EveryFile, nullptr},
    {K::Option,         "Option4(2)",    EveryFile, nullptr},
    {K::Option,         "Option4(3)",    EveryFile, nullptr},
    {K::Option,         "Option4(4)",    EveryFile, nullptr},
    {K::Option,         "Option4(5)",    EveryFile, nullptr},
    {K::Tick,           "Check4",        EveryFile, nullptr},
    {K::Text,           "InputCell(56)", EveryFile, "minimum desired yield grade"},
    {K::Text,           "InputCell(35)", EveryFile, "discount below the minimum yield grade"},
    {K::Text,           "InputCell(55)", EveryFile, "maximum desired yield grade"},
    {K::Text,           "InputCell(34)", EveryFile, "discount above the maximum yield grade"},
    {K::Tick,           "Check3",        EveryFile, nullptr},
    {K::Text,           "InputCell(31)", EveryFile, "carcass underweight discount"},
    {K::Text,           "InputCell(32)", EveryFile, "carcass overweight discount"},
    {K::Tick,           "Check1",        EveryFile, nullptr},
    // Individual management.
    {K::TextThenLeave,  "InputCell(40)", EveryFile, "database file"},
    {K::OptionClick,    "Option1(0)",    EveryFile, nullptr},
    {K::Text,           "Text4",         EveryFile, "relative DMI of the gain projection"},
    {K::Tick,           "Check23",       V0_0_70,   nullptr},
    {K::Tick,           "Check22",       V0_0_70,   nullptr},
    {K::Tick,           "Check24",       V0_0_70,   nullptr},
    {K::OptionClick,    "Option11(0)",   V0_0_69,   nullptr},
    {K::OptionClick,    "Option11(1)",   V0_0_69,   nullptr},
    {K::OptionClick,    "Option11(2)",   V0_0_69,   nullptr},
    {K::OptionClick,    "Option11(3)",   V0_0_69,   nullptr},
    {K::OptionClick,    "Option11(4)",   V0_0_69,   nullptr},
    {K::Text,           "InputCell(6)",  V0_0_69,   "end-point yield grade"},
    {K::Text,           "InputCell(7)",  V0_0_69,   "end-point background days"},
    {K::Text,           "InputCell(8)",  V0_0_69,   "end-point live body weight"},
    {K::OptionClick,    "Option1(1)",    EveryFile, nullptr},
    {K::OptionClick,    "Option2(0)",    EveryFile, nullptr},
    {K::OptionClick,    "Option2(1)",    EveryFile, nullptr},
    {K::Text,           "Text1",         EveryFile, "error of the convergence"},
    {K::Text,           "Text2",         EveryFile, "maximum iterations"},
    {K::Option,         "Option3(0)",    EveryFile, nullptr},
    {K::Option,         "Option3(1)",    EveryFile, nullptr},
    {K::Option,         "Option3(2)",    EveryFile, nullptr},
    {K::Option,         "Option3(3)",    EveryFile, nullptr},
    {K::Option,         "Option3(4)",    EveryFile, nullptr},
    {K::Tick,           "Check19",       EveryFile, nullptr},
    {K::Tick,           "Check15(0)",    EveryFile, nullptr},
    {K::Tick,           "Check15(1)",    EveryFile, nullptr},
    {K::Tick,           "Check15(2)",    EveryFile, nullptr},
    {K::Tick,           "Check15(3)",    EveryFile, nullptr},
    {K::Tick,           "Check15(4)",    V0_0_71,   nullptr},
    {K::TickThenClick,  "Check18",       EveryFile, nullptr},
    {K::Text,           "Text5",         EveryFile, "first maturity degree"},
    {K::Text,           "Text6",         EveryFile, "last maturity degree"},
    {K::Tick,           "Check20",       EveryFile, nullptr},
    {K::Text,           "Text7",         V0_0_69,   "maximum % to assume equal weights"},
    {K::Tick,           "Check16(0)",    EveryFile, nullptr},
    {K::Tick,           "Check16(1)",    EveryFile, nullptr},
    {K::Tick,           "Check16(2)",    EveryFile, nullptr},
    {K::Tick,           "Check16(3)",    EveryFile, nullptr},
    {K::Option,         "Option9(0)",    EveryFile, nullptr},
    {K::Option,         "Option9(1)",    EveryFile, nullptr},
    {K::Tick,           "Check29",       V0_0_83,   nullptr},
    {K::Option,         "Option10(0)",   EveryFile, nullptr},
    {K::Option,         "Option10(1)",   EveryFile, nullptr},
    {K::Option,         "Option10(2)",   EveryFile, nullptr},
    {K::Option,         "Option10(3)",   V1_0_12,   nullptr},
    {K::Option,         "Option10(4)",   V1_0_12,   nullptr},
    {K::Text,           "Text8",         V0_0_79,   "AFSBW factor"},
    {K::Tick,           "Check2",        EveryFile, nullptr},
    {K::Tick,           "Check8",        EveryFile, nullptr},
    {K::Tick,           "Check11",       EveryFile, nullptr},
    {K::Text,           "Text3",         EveryFile, "minimum simulation days"},
    {K::Tick,           "Check17",       V0_0_69,   nullptr},
    {K::Tick,           "Check30",       V0_0_83,   nullptr},
    {K::Tick,           "Check31",       V1_0_8,    nullptr},
    {K::Tick,           "Check33",       V1_0_8,    nullptr},
    {K::Tick,           "Check34",       V1_0_12,   nullptr},
    {K::Tick,           "Check35",       V1_0_31,   nullptr},
    {K::TickThenClick,  "Check21",       V0_0_69,   nullptr},
    {K::Option,         "Option12(0)",   V0_0_69,   nullptr},
    {K::Option,         "Option12(1)",   V0_0_69,   nullptr},
};
// clang-format on

const std::string Source = "TARV";

// Raises an error that carries its own description. Callers rely on it not returning: the code
// after a failed range check uses the value as an index or a size.
[[noreturn]] void Fail(int number, const QString &description)
{
    rt::Raise(number, description.toStdString(), Source);
}

// ---- reading ----

bool IsPresent(const ScenarioItem &item, const FileVersion &file)
{
    // EveryFile is tested before any comparison, so those items are read whatever the file's
    // version, unversioned files included.
    return item.after == EveryFile || IsLaterVersion(file, item.after);
}

// A text item that held a double quote when it was written leaves text behind its closing quote, or
// a quote inside a bare item; reading on would take the rest of the text as the following items.
void RefuseSplitText(const rt::SeqItem &item)
{
    // A properly quoted item is judged by what follows its closing quote; in any other kind of
    // item a quote anywhere in the text is refused.
    if (item.textAfterQuote ||
        (item.kind != rt::SeqItem::Kind::String && item.text.find('"') != std::string::npos))
        Fail(rt::ErrTypeMismatch, QStringLiteral("A text of the file holds a double quote"));
}

// Every item of the file is fetched through here, so none escapes the quote check.
rt::SeqItem Next(rt::SeqReader &in)
{
    rt::SeqItem item = in.Input();
    RefuseSplitText(item);
    return item;
}

// Numbers and dates keep the text they had in the file, so a text box gets back what was stored
// and not a reformatted value. A Boolean has to be spelled out, and Null gives an empty text.
QString ItemText(const rt::SeqItem &item)
{
    switch (item.kind) {
    case rt::SeqItem::Kind::Boolean: return item.flag ? QStringLiteral("True") : QStringLiteral("False");
    case rt::SeqItem::Kind::Null: return {};
    default: return QString::fromStdString(item.text);
    }
}

// An empty item and a blank quoted text both count as 0. A quoted text may hold a number, but a
// bare word is a type mismatch, as is Null. ItemFlag is more lenient with bare words.
double ItemNumber(const rt::SeqItem &item)
{
    switch (item.kind) {
    case rt::SeqItem::Kind::Number:
    case rt::SeqItem::Kind::Boolean:
    case rt::SeqItem::Kind::Date: return item.number;
    case rt::SeqItem::Kind::Empty: return 0.0;
    case rt::SeqItem::Kind::String:
        if (rt::Trim(item.text).empty())
            return 0.0;
        if (auto n = rt::ParseNumber(item.text))
            return *n;
        // A quoted text that is not a number leaves the switch and ends in the type mismatch
        // below.
        break;
    default: break;
    }
    rt::Raise(rt::ErrTypeMismatch, Source);
}

int ItemWhole(const rt::SeqItem &item)
{
    try {
        // The conversion can fail for a number that does not fit, and that error is given this
        // file's source before it goes on to the caller.
        return rt::CLng(ItemNumber(item));
    } catch (rt::RuntimeError &e) {
        e.setSource(Source);
        throw;
    }
}

// Any number other than 0 is true, and an empty item is false. Texts, quoted or bare, may read
// TRUE or FALSE in any case, or be a number: "false" gives false and "-1" gives true. Dates, Null
// and other words are a type mismatch.
bool ItemFlag(const rt::SeqItem &item)
{
    switch (item.kind) {
    case rt::SeqItem::Kind::Boolean: return item.flag;
    case rt::SeqItem::Kind::Number: return item.number != 0.0;
    case rt::SeqItem::Kind::Empty: return false;
    case rt::SeqItem::Kind::String:
    case rt::SeqItem::Kind::Text: {
        const std::string u = rt::UCase(rt::Trim(item.text));
        if (u == "TRUE")
            return true;
        if (u == "FALSE")
            return false;
        if (auto n = rt::ParseNumber(item.text))
            return *n != 0.0;
        break;
    }
    default: break;
    }
    rt::Raise(rt::ErrTypeMismatch, Source);
}

// A numeric version item: a number, or a text that reads as one.
std::optional<double> VersionNumber(const rt::SeqItem &item)
{
    // No value means that the item is not a version, which is how ReadContents recognises an
    // unversioned file. A bare word is therefore never tried as a number.
    if (item.kind == rt::SeqItem::Kind::Number)
        return item.number;
    if (item.kind == rt::SeqItem::Kind::String)
        return rt::ParseNumber(item.text);
    return std::nullopt;
}

// Reads one period block. The field order must match the one WriteScenario uses, because nothing
// in the file labels the fields. The block carries its own number, so blocks may come in any
// order.
StagedPeriod ReadPeriod(rt::SeqReader &in, int periods, int feeds, std::vector<bool> &seen)
{
    StagedPeriod p;
    p.number = ItemWhole(Next(in));
    if (p.number < 1 || p.number > periods)
        Fail(rt::ErrSubscript,
             QStringLiteral("Period number %1 is outside 1 to %2").arg(p.number).arg(periods));
    // The range check above must come first, since the number is used as an index here. Unique
    // numbers from 1 to periods, over exactly that many blocks, mean that every period is given
    // once: with three periods, 2, 1, 3 is accepted and 2, 2 is refused.
    if (seen[size_t(p.number)])
        Fail(rt::ErrSubscript, QStringLiteral("Period %1 is given twice").arg(p.number));
    seen[size_t(p.number)] = true;
    p.days = ItemWhole(Next(in));
    p.me = ItemNumber(Next(in));
    p.cost = ItemNumber(Next(in));
    p.animals = ItemWhole(Next(in));
    p.rdmi = ItemNumber(Next(in));
    p.bcs = ItemNumber(Next(in));
    p.activity = ItemNumber(Next(in));
    p.hideCode = ItemNumber(Next(in));
    // The feed count was limited when it was read, so a damaged file cannot ask for a negative or
    // huge size here.
    p.feeds.resize(size_t(feeds));
    for (auto &feed : p.feeds)
        for (QString &attribute : feed)
            attribute = ItemText(Next(in));
    return p;
}

// Returns no value when the first item shows that this is not a scenario at all; a scenario that
// is damaged further on raises an error instead. Callers can thus tell a wrong file from a broken
// one.
std::optional<ScenarioContents> ReadContents(rt::SeqReader &in)
{
    if (!IsScenarioFirstItem(ItemText(Next(in))))
        return std::nullopt;
    ScenarioContents f;
    const rt::SeqItem second = Next(in);
    // The second item decides the layout. If it reads as a number, it is the major version, and
    // minor, revision and the ration file follow. Otherwise the file has no version, and the item
    // already read is itself the ration file, so it must not be fetched again.
    if (const auto major = VersionNumber(second)) {
        f.version.major = rt::CLng(*major);
        f.version.minor = ItemWhole(Next(in));
        f.version.revision = ItemWhole(Next(in));
        f.rationFile = ItemText(Next(in));
    } else {
        f.version = UnversionedFile;
        f.rationFile = ItemText(second);
    }

    const auto items = ScenarioItems();
    // The staged items run parallel to the table: f.items[i] belongs to items[i]. An item the
    // file's version lacks keeps its default value, so whoever applies the contents has to check
    // the version too.
    f.items.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const ScenarioItem &item = items[i];
        // Skipping takes nothing from the reader, so the next present item gets the next value in
        // the file.
        if (!IsPresent(item, f.version))
            continue;
        StagedItem value;
        switch (item.kind) {
        case K::Text:
        case K::TextThenLeave:
        case K::EnvironmentFile: value.text = ItemText(Next(in)); break;
        case K::PeriodCount: {
            value.text = ItemText(Next(in));
            // The text is staged as it stands, while the count derived from it decides how many
            // blocks are read. The table must keep the period and feed counts ahead of the period
            // blocks, which use both.
            const auto n = PeriodBlockCount(value.text);
            if (!n)
                Fail(rt::ErrSubscript, QStringLiteral("The number of growth periods \"%1\" is not a whole number "
                                                      "from 0 to %2").arg(value.text).arg(MaxPeriods));
            f.periodCount = *n;
            break;
        }
        case K::Tick:
        // Ticks are stored as numbers, and any value other than 0 becomes 1, so a stored 2 reads
        // back as a plain tick.
        case K::TickThenClick: value.number = ItemNumber(Next(in)) != 0.0 ? 1 : 0; break;
        case K::CheckFlag:
        case K::Option:
        case K::OptionClick:
        case K::UnitFlag:
        // For UnitFlag and AnimalTypeFlag a 1 means that option 0 of the group is selected, as
        // WriteScenario stores it; it is not an option index.
        case K::AnimalTypeFlag: value.number = ItemFlag(Next(in)) ? 1 : 0; break;
        case K::Gender:
            value.number = ItemWhole(Next(in));
            if (value.number < 0 || value.number > 2)
                Fail(rt::ErrSubscript, QStringLiteral("Sex code %1 is outside 0 to 2").arg(value.number));
            break;
        case K::FeedCount:
            value.number = ItemWhole(Next(in));
            // The limit is applied before the count sizes the feeds of each period.
            if (value.number < 0 || value.number > MaxFeedsPerPeriod)
                Fail(rt::ErrSubscript, QStringLiteral("The number of feeds per period, %1, is outside 0 to %2")
                                           .arg(value.number)
                                           .arg(MaxFeedsPerPeriod));
            f.feedCount = value.number;
            break;
        case K::PeriodBlocks: {
            // One slot more than the periods lets the period number be the index; slot 0 stays
            // unused.
            std::vector<bool> seen(size_t(f.periodCount) + 1, false);
            for (int b = 0; b < f.periodCount; ++b)
                f.periods.push_back(ReadPeriod(in, f.periodCount, f.feedCount, seen));
            break;
        }
        }
        f.items[i] = value;
    }
    return f;
}

// ---- writing ----

const ControlState &ControlOf(const GrowState &s, const QString &name)
{
    // The shared default stands in for a control without an entry, so such a control is written as
    // an empty text or its default value. Being static, it stays valid after the return.
    static const ControlState none;
    const auto it = s.controls.find(name);
    return it == s.controls.end() ? none : it->second;
}

// Why a text cannot go into the file, or "".
QString TextProblem(const QString &text, const QString &field)
{
    // Checks the two things that would not survive a save and a load: a double quote, which the
    // reader refuses, and a character without a place in code page 1252. The result names the
    // first problem found, for use in the message.
    QString what;
    if (text.contains(QLatin1Char('"'))) {
        what = QStringLiteral("a double quote (\")");
    } else {
        const std::string utf8 = text.toStdString();
        // The whole text is converted to the code page and back; if it returns unchanged, it can
        // be stored. For example, "é" survives and a Cyrillic letter does not. The loop below runs
        // only after a failure, to find the character to name.
        if (rt::Utf8FromCp1252(rt::Cp1252FromUtf8(utf8)) != utf8) {
            for (const QChar c : text)
                if (c != QLatin1Char('?') &&
                    rt::Utf8FromCp1252(rt::Cp1252FromUtf8(QString(c).toStdString())) != QString(c).toStdString()) {
                    what = QStringLiteral("the character \"%1\"").arg(c);
                    break;
                }
            // A character made of two QChars may not show up when they are tried one by one, so
            // the wording falls back to a general one.
            if (what.isEmpty())
                what = QStringLiteral("a character");
        }
    }
    if (what.isEmpty())
        return {};
    return QStringLiteral("The %1 holds %2, which a scenario file cannot store. Please change it and save again.")
        .arg(field, what);
}

// Writes the items one by one, each text checked first.
class ItemWriter {
public:
    explicit ItemWriter(rt::SeqWriter &out) : out_(out) {}

    // On failure nothing is written and problem holds the message to show; on success problem is
    // emptied. The field is the name the user sees in that message.
    bool Text(const QString &text, const QString &field)
    {
        problem = TextProblem(text, field);
        if (!problem.isEmpty())
            return false;
        out_.String(text.toStdString());
        return true;
    }
    void Number(double value) { out_.Number(value); }
    void Flag(bool value) { out_.Bool(value); }
    void EndLine() { out_.EndRecord(); }

    QString problem;

private:
    // Borrowed, not owned: the SeqWriter has to outlive this object.
    rt::SeqWriter &out_;
};

// An index outside the vector, negative ones included, gives a zero value, so a period whose
// numbers were never filled in is written as zeros.
template <class T>
T At(const std::vector<T> &values, int index)
{
    return index >= 0 && size_t(index) < values.size() ? values[size_t(index)] : T{};
}

} // namespace

// Compares major, then minor, then revision, each only when the ones before are equal: 0.1.0 is
// later than 0.0.83. Equal versions are not later, and the thresholds of the table depend on that.
bool IsLaterVersion(const FileVersion &a, const FileVersion &b)
{
    if (a.major != b.major)
        return a.major > b.major;
    if (a.minor != b.minor)
        return a.minor > b.minor;
    return a.revision > b.revision;
}

QString VersionText(const FileVersion &v)
{
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision);
}

// The table's order is the file's layout for reading and writing alike. A new item needs, as its
// threshold, the last version written without it; otherwise older files would be read one item out
// of step from there on.
std::span<const ScenarioItem> ScenarioItems() { return Items; }

// Case is ignored, so the "Growing" that WriteScenario puts first is accepted in any spelling of
// capitals.
bool IsScenarioFirstItem(const QString &item) { return item.toUpper() == QLatin1String("GROWING"); }

std::optional<int> PeriodBlockCount(const QString &text)
{
    // The leading 0 makes a blank box count as 0 and leaves plain numbers alone: "" becomes "0"
    // and "12" becomes "012", still 12. "2.5" becomes "02.5" and is refused because it is not
    // whole. The range is checked before the conversion to int.
    const auto n = rt::ParseNumber((QStringLiteral("0") + text.trimmed()).toStdString());
    if (!n || *n != std::floor(*n) || *n < 0 || *n > MaxPeriods)
        return std::nullopt;
    return int(*n);
}

std::optional<ScenarioContents> ReadScenarioBytes(std::string bytes)
{
    rt::SeqReader in = rt::SeqReader::FromBytes(std::move(bytes));
    try {
        return ReadContents(in);
    } catch (rt::RuntimeError &e) {
        // Only an error without a source gets this one; a source already set further down is kept.
        if (e.source().empty())
            e.setSource(Source);
        throw;
    }
}

std::optional<ScenarioContents> ReadScenarioFile(const QString &path)
{
    // Only a regular file is read: a device or a pipe named like a scenario could block or never end.
    const QFileInfo info(path);
    // A missing file and a path that is not a regular file raise different errors, so existence
    // has to be tested first.
    if (!info.exists())
        rt::Raise(rt::ErrFileNotFound, Source);
    if (!info.isFile())
        rt::Raise(75, Source);
    try {
        // The reader is created inside the try, so a failure to open the file gets a source in the
        // same way as a failure to read it.
        rt::SeqReader in(std::filesystem::path(path.toStdString()));
        return ReadContents(in);
    } catch (rt::RuntimeError &e) {
        if (e.source().empty())
            e.setSource(Source);
        throw;
    }
}

// Returns an empty text on success and otherwise a message for the user. The period and feed
// tables are checked before the first item is written, but texts are checked one at a time as they
// go out. After a message, out may therefore hold the beginning of a scenario, and the caller must
// discard it.
QString WriteScenario(const GrowState &s, const FileVersion &version, rt::SeqWriter &out)
{
    ItemWriter w(out);
    const auto periods = PeriodBlockCount(ControlOf(s, QStringLiteral("InputCell(5)")).text);
    if (!periods)
        return QStringLiteral("The number of growth periods must be a whole number from 1 to %1.").arg(MaxPeriods);
    // Every period holds the same feed slots 0..F.
    if (s.PeriodFeeds.size() != 16 || s.PeriodFeeds[0].size() != 4 || s.PeriodFeeds[0][0].empty())
        return QStringLiteral("The feeds of the growth periods cannot be saved.");
    // This count includes the unused slot 0, so 5 slots mean 4 feeds. Every period and attribute
    // must have the same number of slots, because the file stores one feed count for all periods
    // and the loops below index every table with it.
    const size_t feedSlots = s.PeriodFeeds[0][0].size();
    for (const auto &period : s.PeriodFeeds)
        for (const auto &attribute : period)
            if (period.size() != 4 || attribute.size() != feedSlots)
                return QStringLiteral("The feeds of the growth periods cannot be saved.");
    const int feeds = int(feedSlots) - 1;
    if (feeds > MaxFeedsPerPeriod)
        return QStringLiteral("A growth period holds more than %1 feeds, which a scenario file cannot store.")
            .arg(MaxFeedsPerPeriod);

    w.Text(QStringLiteral("Growing"), {});
    w.EndLine();
    // The table is written in full whatever this version is, so it has to be later than every
    // threshold in the table, the highest being 1.0.31. With an older one, the reader would skip
    // items that are in the file.
    for (const int n : {version.major, version.minor, version.revision}) {
        w.Number(n);
        w.EndLine();
    }
    if (!w.Text(s.RationFileName, QStringLiteral("ration file")))
        return w.problem;
    w.EndLine();

    for (const ScenarioItem &item : ScenarioItems()) {
        // The feed count and the period blocks have no target; they get the default control and do
        // not use it.
        const QString target = item.target ? QString::fromLatin1(item.target) : QString();
        const ControlState &control = ControlOf(s, target);
        switch (item.kind) {
        case K::Text:
        case K::PeriodCount:
        case K::TextThenLeave:
        case K::EnvironmentFile:
            if (!w.Text(control.text, QString::fromLatin1(item.field)))
                return w.problem;
            break;
        case K::Tick:
        case K::TickThenClick: w.Number(control.value); break;
        case K::CheckFlag:
        case K::Option:
        case K::OptionClick: w.Flag(control.value == 1); break;
        case K::UnitFlag:
        case K::AnimalTypeFlag: w.Flag(s.Selected(target) == 0); break;
        // A negative selection, meaning none, is stored as 0, since the reader accepts only codes
        // 0 to 2.
        case K::Gender: w.Number(std::max(0, s.Selected(target))); break;
        // The count comes from the feed table itself, so it always matches the number of feed
        // lines written for each period.
        case K::FeedCount: w.Number(feeds); break;
        case K::PeriodBlocks:
            // Slot 0 is not a period and is left out. The number is written with each block
            // because the reader files the block by it.
            for (int j = 1; j <= *periods; ++j) {
                w.Number(j);
                w.EndLine();
                w.Number(At(s.PeriodDays, j));
                w.Number(At(s.PeriodME, j));
                w.Number(At(s.PeriodCost, j));
                w.Number(At(s.PeriodAnimals, j));
                w.Number(At(s.PeriodRDMI, j));
                w.EndLine();
                w.Number(At(s.PeriodBCS, j));
                w.Number(At(s.PeriodActivity, j));
                w.Number(At(s.PeriodHideCode, j));
                w.EndLine();
                for (int k = 1; k <= feeds; ++k) {
                    // Only used in messages, to tell the user which feed of which period to
                    // change.
                    const QString where = QStringLiteral(" of period %1, feed %2").arg(j).arg(k);
                    const auto &feed = s.PeriodFeeds[size_t(j)];
                    if (!w.Text(feed[1][size_t(k)], QStringLiteral("feed name") + where) ||
                        !w.Text(feed[2][size_t(k)], QStringLiteral("% of dry matter") + where) ||
                        !w.Text(feed[3][size_t(k)], QStringLiteral("price") + where))
                        return w.problem;
                    w.EndLine();
                }
            }
            continue;   // the blocks end their own lines
        }
        w.EndLine();
    }
    // The empty text tells the caller that the whole scenario has been written.
    return {};
}

} // namespace tarv
