#pragma once
// Sequential text files of comma-separated items, the one format under every data file of the program:
//   strings in double quotes without escaping ("a, b"), numbers with "." as the decimal point written
//   like Str without the blank of a positive number (3, -.5, 1E+16), Booleans #TRUE# / #FALSE#,
//   dates #yyyy-mm-dd# (#yyyy-mm-dd hh:mm:ss# with a time, #hh:mm:ss# for a time alone), #NULL#,
//   items separated by commas, records ended by CR LF; text in Windows-1252.
// The reader takes the items one by one whatever the line structure, accepts LF and CR line ends, and
// reads whole lines ("line input"). Errors are rt::RuntimeError: 53 "File not found" when opening a
// missing file, 62 "Input past end of file" when reading past the end, 13 "Type mismatch" when an item
// does not convert to the type asked for.
// The writer keeps the text until Commit, which writes a temporary file beside the target, syncs it,
// renames it over the target and syncs the folder; a writer destroyed without Commit leaves the previous
// file as it was. A Commit also removes the temporaries of the same target that writers killed during
// their own Commit left behind (by the lock rule of LeftoverFiles.h). Every number and date it writes reads back.

#include "LeftoverFiles.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace rt {

// Windows-1252 <-> UTF-8. Characters that Windows-1252 cannot hold become "?".
std::string Utf8FromCp1252(std::string_view bytes);
std::string Cp1252FromUtf8(std::string_view text);

struct SeqItem {
    enum class Kind { Empty, String, Number, Boolean, Date, Null, Error, Text };
    Kind kind = Kind::Empty;
    std::string text;       // String: the text between the quotes; others: the item as written (trimmed)
    double number = 0.0;    // Number, Date (automation date), Error (its number)
    bool flag = false;      // Boolean
    // String: characters stood between the closing quote and the separator (they are not part of the
    // item); the mark of a text that held a double quote when it was written.
    bool textAfterQuote = false;
};

class SeqReader {
public:
    // Opens a file for reading; error 53 when it does not exist, 75 when it is a folder, 70 when it cannot
    // be read.
    explicit SeqReader(const std::filesystem::path &path);
    // Reads items from bytes already in memory (the file's Windows-1252 text).
    static SeqReader FromBytes(std::string bytes);

    // EOF: true when every byte has been read.
    bool Eof() const { return pos_ >= data_.size(); }

    // Input #: the next item. A quoted item ends at the next double quote; other items end at a comma or
    // a line end and lose the blanks around them; the comma or line end after an item is taken with it.
    SeqItem Input();
    // The next item as text: strings as they are, numbers and other bare items as written, Booleans as
    // "True"/"False", dates as DateText, #NULL# as "".
    std::string InputString();
    // The next item as a number: numbers, Booleans (-1/0), dates (the automation date); a quoted or bare
    // text that reads as a number (invariant form); an empty item is 0; anything else is error 13.
    double InputNumber();
    // The next item as a whole number (halves to even, error 6 when out of range).
    std::int32_t InputLong();
    // The next item as a Boolean: #TRUE#/#FALSE#, a number (not 0 is True), "True"/"False" text; else 13.
    bool InputBool();
    // The next item as a date: #date#, a number (automation date) or a text that reads as a date; else 13.
    double InputDate();

    // Line Input #: the text up to the next CR LF, LF or CR (not included); error 62 at the end.
    std::string LineInput();

private:
    SeqReader() = default;
    void SkipBlanks();
    void TakeLineEnd();

    std::string data_;
    std::size_t pos_ = 0;
};

class SeqWriter {
public:
    // The target file; nothing is written until Commit.
    explicit SeqWriter(std::filesystem::path path);
    ~SeqWriter() = default;
    SeqWriter(const SeqWriter &) = delete;
    SeqWriter &operator=(const SeqWriter &) = delete;

    // Write # items: each call adds one item to the current record.
    SeqWriter &String(std::string_view text);
    SeqWriter &Number(double value);
    SeqWriter &Single(float value);   // a 32-bit float: up to 7 significant digits
    SeqWriter &Bool(bool value);
    SeqWriter &Date(double date);
    SeqWriter &Null();
    SeqWriter &Empty();   // nothing between the commas
    // Ends the current record with CR LF (an empty record is an empty line).
    SeqWriter &EndRecord();

    // Print #: text as it is (no quotes, no comma), and text followed by CR LF.
    SeqWriter &Print(std::string_view text);
    SeqWriter &PrintLine(std::string_view text = {});

    // The Windows-1252 bytes written so far.
    const std::string &Bytes() const { return data_; }

    // Writes the text to a temporary file in the target's folder and renames it over the target (over
    // the file a symbolic link leads to, see ReplacedFile).
    // Error 76 when the folder does not exist, 70 when it or the target (a read-only file) cannot be
    // written, 57 on a write failure; the target is then unchanged. A replaced file keeps its permissions.
    void Commit();

    // The item forms the writer uses (UTF-8), for callers that build a record themselves. A number is
    // written with 15 significant digits, or with the 16 or 17 it needs where 15 would not read back to
    // the same value (see FileStr); a value that is not a finite number is error 6. A date whose time rounds past 9999-12-31 23:59:59 is error 5.
    static std::string NumberItem(double value);
    static std::string DateItem(double date);

    // The file that a save to `path` replaces: `path` itself, or when it is a symbolic link the file the
    // link leads to (through a chain of links; a relative link is taken from the link's folder), so that
    // the link stays a link. A chain that does not end is error 75.
    static std::filesystem::path ReplacedFile(const std::filesystem::path &path);

    // Error 70 when a save may not replace the existing `target`: a read-only file (no write permission
    // for anyone, whoever saves) or one that this process may not write. Nothing for a missing file.
    static void CheckReplaceable(const std::filesystem::path &target);

    // The hidden temporary file that a writer of `target` in process `pid` writes before the rename.
    static std::filesystem::path TemporaryPath(const std::filesystem::path &target, long pid, unsigned sequence);
    // Makes a hidden temporary of `target` for this process (the first free sequence) with mode (less
    // the umask), under its writer's lock, which the writer keeps until the temporary and its companion
    // (below) are renamed or removed; *made is its name. A failure raises the error of the system's
    // (70 for a folder that cannot be written).
    static LockedFile CreateTemporary(const std::filesystem::path &target, std::filesystem::path *made,
                                      unsigned mode = 0666);
    // A second work file of a temporary's writer, which goes with the temporary.
    static std::filesystem::path CompanionPath(const std::filesystem::path &temporary);
    // Removes what writers of `target` left beside it when they were killed: their temporaries, the
    // companions and the zip library's work files beside either, each group when the lock of its
    // temporary can be taken (see LeftoverFiles.h). Nothing else is touched.
    static void RemoveAbandonedFiles(const std::filesystem::path &target);

private:
    void Separator();

    std::filesystem::path path_;
    std::string data_;
    bool recordOpen_ = false;
};

} // namespace rt
