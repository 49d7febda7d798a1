/*
 * Reads and writes comma-separated record files held in memory as Windows-1252 bytes, while
 * callers see UTF-8. The reader loads all bytes at once and moves one position through them: Input
 * classifies the next item, the typed readers convert what Input returns, and LineInput works from
 * the same position. The writer appends to a buffer, where a flag for the open record decides
 * whether a comma is due, and Commit puts that buffer in place of the target through a locked
 * temporary file. The names of temporaries tie the writer to the clean-up, which recognises by
 * name what a killed writer left behind.
 */
#include "SeqFile.h"

#include "RuntimeError.h"
#include "VbDate.h"
#include "VbText.h"

#include <atomic>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

// Code points of Windows-1252 bytes 0x80 .. 0x9F (the five unassigned bytes map to the C1 controls).
const char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each range takes one byte more, with six bits in every byte after the first. For example 0x20AC
// lies below 0x10000 and becomes E2 82 AC.
void AppendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// ASCII and 0xA0 to 0xFF have the same value as byte and as code point; the rest is looked up in
// kHigh, where the index gives the byte. 0x20AC stands at index 0 and gives 0x80, while 0x0081 at
// index 1 gives 0x81, so the unassigned bytes survive a round trip.
char ByteOfCodePoint(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return static_cast<char>(0x80 + i);
    return '?';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Callers that clean up first must save errno and pass the saved value, because the clean-up calls
// can change it. The fallback is the error number for causes that have no case of their own.
[[noreturn]] void RaiseErrno(int err, int fallback)
{
    switch (err) {
    case ENOENT: Raise(ErrPathNotFound);
    case ENOTDIR: Raise(ErrPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS: Raise(ErrPermissionDenied);
    case ENOSPC:
    case EDQUOT: Raise(61);
    case EISDIR: Raise(75);
    default: Raise(fallback);
    }
}

std::string ReadAllBytes(const std::filesystem::path &path)
{
    // A stream does not say why it failed to open, so a missing file and a folder are told apart
    // by status beforehand. What then still fails to open is reported as permission denied.
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st))
        Raise(ErrFileNotFound);
    if (std::filesystem::is_directory(st))
        Raise(75);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Raise(ErrPermissionDenied);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        Raise(ErrDeviceIO);
    return data;
}

// The temporary of `target` that the file named `name` belongs to ("." name ".tmp" pid "-" sequence):
// the temporary itself, its companion (".out" after it), or the work file that the zip library writes
// beside either ("." and six letters or digits after it); empty for any other name.
std::string TemporaryOfName(const std::string &name, const std::filesystem::path &target)
{
    // With the target a.txt, the name ".a.txt.tmp12-3.out.Ab12Cd" leaves "12-3.out.Ab12Cd" after
    // the prefix. Dropping ".out" leaves ".Ab12Cd", which passes as a zip work file, so the result
    // is ".a.txt.tmp12-3". The form must stay in step with TemporaryPath and CompanionPath.
    const std::string prefix = "." + target.filename().string() + ".tmp";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return {};
    std::string rest = name.substr(prefix.size());
    const std::size_t dot = rest.find('.');
    if (dot != std::string::npos) {
        std::string after = rest.substr(dot);
        if (after.compare(0, 4, ".out") == 0)
            after.erase(0, 4);
        const bool zipWork =
            after.size() == 7 && after[0] == '.' &&
            after.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 1) == std::string::npos;
        // An empty remainder means the companion itself; any other ending belongs to a foreign
        // file, which must not be put up for removal.
        if (!after.empty() && !zipWork)
            return {};
        rest.resize(dot);
    }
    const std::size_t dash = rest.find('-');
    // Ten digits are enough for any 32-bit number. A second dash also fails this test, since it
    // would stand among the digits of the sequence.
    auto digits = [](const std::string &s) {
        return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dash == std::string::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)))
        return {};
    return prefix + rest;
}

// Removes the temporaries that writers of `target` left behind when they were killed, each with the
// files that go with it, when its lock can be taken. Nothing else is touched; failures are passed over.
void RemoveAbandonedTemporaries(const std::filesystem::path &folder, const std::filesystem::path &target)
{
    namespace fs = std::filesystem;
    // The folder is read to its end before anything is removed, so each group is complete when
    // RemoveLeftover gets it and the listing does not change under the iterator.
    std::map<std::string, std::vector<fs::path>> groups;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string temporary = TemporaryOfName(name, target);
        if (temporary.empty())
            continue;
        // The group is made even when the file is the temporary itself, so a temporary without
        // companions is handled too, with an empty list. One whose companion alone is left gets a
        // group as well.
        auto &members = groups[temporary];
        if (name != temporary)
            members.push_back(it->path());
    }
    for (const auto &[temporary, members] : groups)
        RemoveLeftover(folder / temporary, members);
}

// Makes a rename inside `folder` durable. A folder that cannot be opened or synced where the file system
// does not sync folders is passed over; an input/output failure is error 57.
void SyncFolder(const std::filesystem::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const bool failed = ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != EBADF;
    // Saved before close, which may set errno itself.
    const int err = errno;
    ::close(fd);
    if (failed)
        RaiseErrno(err, ErrDeviceIO);
}

} // namespace

std::string Utf8FromCp1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // char may be signed, in which case bytes from 0x80 up would be negative and pass the
        // ASCII test below; the unsigned value also serves as the index into kHigh.
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out.push_back(ch);
        else if (b < 0xA0)
            AppendUtf8(out, kHigh[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

// Decodes one sequence at a time and writes one byte for it. Malformed input does not raise an
// error: a "?" takes the place of the offending byte and decoding goes on at the next one.
std::string Cp1252FromUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // The high bits of the first byte give the number of continuation bytes. A stray
        // continuation byte or an impossible first byte gives -1.
        int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for one, two or
        // three continuation bytes. For E2 82 AC it leaves 2, then the loop makes 0x82 and 0x20AC,
        // which is written as byte 0x80.
        char32_t cp = b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size()) {
                ok = false;
                break;
            }
            auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // Only the first byte is skipped, so a valid character after a broken sequence is kept: C3
        // 41 gives "?A".
        if (!ok) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(ByteOfCodePoint(cp));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// ---- reader ----

SeqReader::SeqReader(const std::filesystem::path &path) : data_(ReadAllBytes(path)) {}

SeqReader SeqReader::FromBytes(std::string bytes)
{
    SeqReader r;
    r.data_ = std::move(bytes);
    return r;
}

void SeqReader::SkipBlanks()
{
    while (pos_ < data_.size() && IsBlank(data_[pos_]))
        ++pos_;
}

// CR LF counts as one line end, a lone CR or LF as one each. At any other character the position
// stays where it is.
void SeqReader::TakeLineEnd()
{
    if (pos_ < data_.size() && data_[pos_] == '\r') {
        ++pos_;
        if (pos_ < data_.size() && data_[pos_] == '\n')
            ++pos_;
    } else if (pos_ < data_.size() && data_[pos_] == '\n') {
        ++pos_;
    }
}

// The end is tested before blanks are skipped. After "1," at the very end of the data the next
// call therefore raises error 62 and yields no empty item, while an empty line yields one item of
// kind Empty.
SeqItem SeqReader::Input()
{
    if (Eof())
        Raise(ErrInputPastEnd);
    SkipBlanks();
    SeqItem item;
    if (pos_ < data_.size() && data_[pos_] == '"') {
        // The search does not stop at line ends, so a quoted text may span several lines. Without
        // a closing quote the item runs to the end of the data.
        std::size_t end = data_.find('"', pos_ + 1);
        if (end == std::string::npos)
            end = data_.size();
        item.kind = SeqItem::Kind::String;
        item.text = Utf8FromCp1252(std::string_view(data_).substr(pos_ + 1, end - pos_ - 1));
        // With no closing quote, end + 1 would lie one past the size; the minimum keeps the
        // position within the data.
        pos_ = std::min(end + 1, data_.size());
        // Whatever follows the closing quote up to the separator is not part of the item.
        const std::size_t closed = pos_;
        while (pos_ < data_.size() && data_[pos_] != ',' && data_[pos_] != '\r' && data_[pos_] != '\n')
            ++pos_;
        // Blanks after the quote are harmless and do not set the mark. For "a"b",2 the item is a,
        // the characters b" are skipped and the mark is set.
        for (std::size_t i = closed; i < pos_ && !item.textAfterQuote; ++i)
            item.textAfterQuote = !IsBlank(data_[i]);
    } else {
        std::size_t start = pos_;
        while (pos_ < data_.size() && data_[pos_] != ',' && data_[pos_] != '\r' && data_[pos_] != '\n')
            ++pos_;
        std::string raw = Utf8FromCp1252(std::string_view(data_).substr(start, pos_ - start));
        // Blanks before the item were taken by SkipBlanks, so only the trailing ones are left to
        // drop.
        while (!raw.empty() && IsBlank(raw.back()))
            raw.pop_back();
        item.text = raw;
        if (raw.empty()) {
            item.kind = SeqItem::Kind::Empty;
        } else if (raw.size() >= 2 && raw.front() == '#' && raw.back() == '#') {
            // The keywords are compared in upper case, while ParseDate below gets the text as
            // written. The size test above keeps a single "#" from counting as both the opening
            // and the closing mark.
            std::string inner = UCase(Trim(raw.substr(1, raw.size() - 2)));
            if (inner == "TRUE") {
                item.kind = SeqItem::Kind::Boolean;
                item.flag = true;
                // True is -1 as a number, which is what InputNumber hands on; False keeps the
                // defaults of 0 and false.
                item.number = -1.0;
            } else if (inner == "FALSE") {
                item.kind = SeqItem::Kind::Boolean;
            } else if (inner == "NULL") {
                item.kind = SeqItem::Kind::Null;
            } else if (inner.rfind("ERROR", 0) == 0) {
                item.kind = SeqItem::Kind::Error;
                item.number = ToNumberOrZero(inner.substr(5));
            } else if (auto d = ParseDate(raw.substr(1, raw.size() - 2))) {
                item.kind = SeqItem::Kind::Date;
                item.number = *d;
            } else {
                item.kind = SeqItem::Kind::Text;
            }
        } else if (auto n = ParseNumber(raw)) {
            item.kind = SeqItem::Kind::Number;
            item.number = *n;
        } else {
            item.kind = SeqItem::Kind::Text;
        }
    }
    // Both branches stop at a comma, a line end or the end of the data, and exactly one separator
    // is taken. After the last item of a record the reader thus stands at the start of the next
    // line, where LineInput can go on.
    if (pos_ < data_.size()) {
        if (data_[pos_] == ',')
            ++pos_;
        else
            TakeLineEnd();
    }
    return item;
}

std::string SeqReader::InputString()
{
    SeqItem item = Input();
    switch (item.kind) {
    case SeqItem::Kind::Boolean: return item.flag ? "True" : "False";
    case SeqItem::Kind::Date: return DateText(item.number);
    case SeqItem::Kind::Null: return {};
    case SeqItem::Kind::Error: return "Error " + NumberText(item.number);
    default: return item.text;
    }
}

// A bare text that reads as a number already has the kind Number, so only quoted items are parsed
// here, and a quoted blank text counts as 0. The item is consumed even when error 13 is raised, so
// a later read goes on after it.
double SeqReader::InputNumber()
{
    SeqItem item = Input();
    switch (item.kind) {
    case SeqItem::Kind::Number:
    case SeqItem::Kind::Boolean:
    case SeqItem::Kind::Date: return item.number;
    case SeqItem::Kind::Empty: return 0.0;
    case SeqItem::Kind::String:
        if (Trim(item.text).empty())
            return 0.0;
        if (auto n = ParseNumber(item.text))
            return *n;
        break;
    default: break;
    }
    Raise(ErrTypeMismatch);
}

std::int32_t SeqReader::InputLong()
{
    return CLng(InputNumber());
}

// Bare TRUE arrives as Text and quoted "#TRUE#" as String, which is why both spellings are
// compared. Dates, #NULL# and error items raise error 13.
bool SeqReader::InputBool()
{
    SeqItem item = Input();
    switch (item.kind) {
    case SeqItem::Kind::Boolean: return item.flag;
    case SeqItem::Kind::Number: return item.number != 0.0;
    case SeqItem::Kind::Empty: return false;
    case SeqItem::Kind::String:
    case SeqItem::Kind::Text: {
        std::string u = UCase(Trim(item.text));
        if (u == "TRUE" || u == "#TRUE#")
            return true;
        if (u == "FALSE" || u == "#FALSE#")
            return false;
        if (auto n = ParseNumber(item.text))
            return *n != 0.0;
        break;
    }
    default: break;
    }
    Raise(ErrTypeMismatch);
}

// An empty item is error 13 here, not 0 as in InputNumber, and so is a Boolean.
double SeqReader::InputDate()
{
    SeqItem item = Input();
    switch (item.kind) {
    case SeqItem::Kind::Date:
    case SeqItem::Kind::Number: return item.number;
    case SeqItem::Kind::String:
    case SeqItem::Kind::Text:
        if (auto d = ParseDate(item.text))
            return *d;
        break;
    default: break;
    }
    Raise(ErrTypeMismatch);
}

// Starts at the current position, so after an Input in the middle of a record it returns the rest
// of that line. Quotes and commas are plain text here, and an empty line gives an empty string.
std::string SeqReader::LineInput()
{
    if (Eof())
        Raise(ErrInputPastEnd);
    std::size_t start = pos_;
    while (pos_ < data_.size() && data_[pos_] != '\r' && data_[pos_] != '\n')
        ++pos_;
    std::string line = Utf8FromCp1252(std::string_view(data_).substr(start, pos_ - start));
    TakeLineEnd();
    return line;
}

// ---- writer ----

SeqWriter::SeqWriter(std::filesystem::path path) : path_(std::move(path)) {}

// Puts the comma before an item instead of after it, so a record never ends in a comma that stands
// for no item. Every item method must call it exactly once.
void SeqWriter::Separator()
{
    if (recordOpen_)
        data_.push_back(',');
    recordOpen_ = true;
}

// A double quote inside the text is written as it is, and the reader ends the item there: say "hi"
// now reads back as the part before hi, with textAfterQuote set.
SeqWriter &SeqWriter::String(std::string_view text)
{
    Separator();
    data_.push_back('"');
    data_ += Cp1252FromUtf8(text);
    data_.push_back('"');
    return *this;
}

std::string SeqWriter::NumberItem(double value)
{
    // What is written reads back: a value that is not a number is refused (error 6), and one whose
    // 15-digit form would not read back to it is written with the digits it needs.
    std::string text = FileStr(value);
    // A number that is not negative has a blank in the place of the sign, which the file format
    // leaves out: " 3" becomes "3".
    return text[0] == ' ' ? text.substr(1) : text;
}

// Chooses among three forms: #2024-03-05# at midnight, #2024-03-05 14:07:09# with a time, and
// #14:07:09# when the date part is 0. Date part 0 at midnight keeps the day form, as there would
// be no time to write.
std::string SeqWriter::DateItem(double date)
{
    DateParts p = SplitDate(date);
    auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    // Years are filled up to four digits, so 987 becomes 0987.
    std::string day = std::to_string(p.year);
    while (day.size() < 4)
        day.insert(day.begin(), '0');
    day += "-" + two(p.month) + "-" + two(p.day);
    std::string time = two(p.hour) + ":" + two(p.minute) + ":" + two(p.second);
    bool hasTime = p.hour || p.minute || p.second;
    if (DatePart(date) == 0.0 && hasTime)
        return "#" + time + "#";
    return hasTime ? "#" + day + " " + time + "#" : "#" + day + "#";
}

SeqWriter &SeqWriter::Number(double value)
{
    // Formed before Separator because it can raise an error; the buffer is then left without a
    // comma that has no item after it. Date keeps the same order.
    std::string item = NumberItem(value);
    Separator();
    data_ += item;
    return *this;
}

SeqWriter &SeqWriter::Single(float value)
{
    Separator();
    std::string s = StrSingle(value);
    data_ += s[0] == ' ' ? s.substr(1) : s;
    return *this;
}

SeqWriter &SeqWriter::Bool(bool value)
{
    Separator();
    data_ += value ? "#TRUE#" : "#FALSE#";
    return *this;
}

SeqWriter &SeqWriter::Date(double date)
{
    std::string item = DateItem(date);
    Separator();
    data_ += item;
    return *this;
}

SeqWriter &SeqWriter::Null()
{
    Separator();
    data_ += "#NULL#";
    return *this;
}

// Opens the record although it writes no text of its own: Empty followed by Number(2) gives ",2".
SeqWriter &SeqWriter::Empty()
{
    Separator();
    return *this;
}

SeqWriter &SeqWriter::EndRecord()
{
    data_ += "\r\n";
    recordOpen_ = false;
    return *this;
}

// Leaves the record flag alone. Printed text gets no comma, and text printed outside a record gets
// no line end from Commit.
SeqWriter &SeqWriter::Print(std::string_view text)
{
    data_ += Cp1252FromUtf8(text);
    return *this;
}

SeqWriter &SeqWriter::PrintLine(std::string_view text)
{
    data_ += Cp1252FromUtf8(text);
    data_ += "\r\n";
    recordOpen_ = false;
    return *this;
}

// The target is replaced only by the rename, after the data has been written and synced. The
// checks that can refuse the save come before the temporary is made. The buffer is not cleared, so
// a second Commit writes the whole text again, with whatever was added since.
void SeqWriter::Commit()
{
    if (recordOpen_)
        EndRecord();
    namespace fs = std::filesystem;
    if (path_.empty())
        Raise(ErrBadFileName);
    // Resolved first because the temporary must lie in the folder of the real file: a rename does
    // not work across file systems, and renaming over a link would replace the link.
    const fs::path target = ReplacedFile(path_);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        Raise(ErrPathNotFound);
    if (fs::is_directory(target, ec))
        Raise(75);
    // A read-only file is not replaced; a replaced file keeps its permissions.
    const fs::file_status previous = fs::status(target, ec);
    const bool replacing = !ec && fs::exists(previous);
    CheckReplaceable(target);

    RemoveAbandonedTemporaries(folder, target);

    // The temporary is locked while it is written, so that a later writer can tell it from one that a
    // killed writer left behind.
    fs::path temp;
    LockedFile file = CreateTemporary(target, &temp);
    const int fd = file.Fd();
    // Set on the descriptor because the mode given at creation is cut by the umask, which does not
    // apply to fchmod. A new file keeps the creation mode.
    if (replacing)
        ::fchmod(fd, static_cast<mode_t>(previous.permissions() & fs::perms::mask));
    const char *p = data_.data();
    std::size_t left = data_.size();
    // One write may take only part of the data, so the loop goes on from where it stopped; an
    // interrupted call is simply repeated.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Kept because removing the temporary may change errno before it is turned into an
            // error number.
            int err = errno;
            fs::remove(temp, ec);
            RaiseErrno(err, ErrDeviceIO);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file. EINVAL means that syncing is not supported there and is passed
    // over.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        int err = errno;
        fs::remove(temp, ec);
        RaiseErrno(err, ErrDeviceIO);
    }
    // The lock holds until the temporary has its place.
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        Raise(ErrPermissionDenied);
    }
    file.Close();
    SyncFolder(folder);
}

void SeqWriter::CheckReplaceable(const std::filesystem::path &target)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (ec || !fs::exists(status))
        return;
    // A rename needs write permission on the folder only, so it would replace a read-only file
    // without complaint. The permission bits are tested as well as access because access grants
    // root a file of mode 0444.
    constexpr fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((status.permissions() & writable) == fs::perms::none || ::access(target.c_str(), W_OK) != 0)
        Raise(ErrPermissionDenied);
}

LockedFile SeqWriter::CreateTemporary(const std::filesystem::path &target, std::filesystem::path *made, unsigned mode)
{
    // A name may be taken by a writer of another process namespace with the same process number.
    static std::atomic<unsigned> counter{0};
    // The counter is shared by all writers of the process and is atomic, so two threads get
    // different names. Only a name already taken leads to another try; any other failure ends the
    // loop at once. errno has to be read right after Create.
    for (int tries = 0; tries < 1000; ++tries) {
        *made = TemporaryPath(target, ::getpid(), counter++);
        LockedFile file = LockedFile::Create(*made, mode);
        if (file)
            return file;
        if (errno != EEXIST)
            RaiseErrno(errno, ErrPermissionDenied);
    }
    Raise(ErrPermissionDenied);
}

// The suffix is the one that TemporaryOfName strips, so a leftover companion is matched to its
// temporary.
std::filesystem::path SeqWriter::CompanionPath(const std::filesystem::path &temporary)
{
    std::filesystem::path companion = temporary;
    companion += ".out";
    return companion;
}

std::filesystem::path SeqWriter::ReplacedFile(const std::filesystem::path &path)
{
    namespace fs = std::filesystem;
    fs::path file = path;
    // As many links as the system itself follows in one path.
    for (int links = 0; links < 40; ++links) {
        std::error_code ec;
        // A missing file is not a link either and is returned as it is, so saving through a link
        // whose file does not exist yet creates that file.
        if (!fs::is_symlink(fs::symlink_status(file, ec)) || ec)
            return file;
        const fs::path to = fs::read_symlink(file, ec);
        if (ec)
            return file;
        // A relative link in /data that leads to ../real/b.txt gives /data/../real/b.txt; the path
        // is not normalised, and the system resolves the dots.
        file = to.is_absolute() ? to : file.parent_path() / to;
    }
    Raise(75);
}

// Looks beside the target as given and does not follow a link, so callers should pass the path
// that the temporaries were made for, as Commit does with the result of ReplacedFile.
void SeqWriter::RemoveAbandonedFiles(const std::filesystem::path &target)
{
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    RemoveAbandonedTemporaries(folder, target);
}

// For data/a.txt, process 12 and sequence 3 the result is data/.a.txt.tmp12-3. It lies in the
// target's own folder so that the rename stays within one file system, and TemporaryOfName must be
// able to read the name back.
std::filesystem::path SeqWriter::TemporaryPath(const std::filesystem::path &target, long pid, unsigned sequence)
{
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    return folder / ("." + target.filename().string() + ".tmp" + std::to_string(pid) + "-" + std::to_string(sequence));
}

} // namespace rt
