/*
 * Checks the sequential record files the program writes and reads: items separated by commas,
 * records ended by CR LF, text held as single Windows-1252 bytes. A writer gathers its record in
 * memory and touches the target only in Commit, so the tests look at the raw bytes after it and
 * then hand the same bytes to a reader, which takes item after item and moves on as it goes. The
 * later tests turn to Commit itself: what it does to the old file, to links, to permissions and to
 * temporaries left by killed processes. Fixture tests work in a folder of their own, and its entry
 * count shows whether anything was left behind.
 */
#include "LeftoverFiles.h"
#include "RuntimeError.h"
#include "SeqFile.h"
#include "VbDate.h"
#include "VbText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/ErrorOf.h"

using rt::test::ErrorOf;

namespace fs = std::filesystem;

namespace {


class SeqFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number and a random number together keep test runs that share the temporary
        // folder out of each other's way.
        dir_ = fs::temp_directory_path() / ("tarv-seqfile-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    // Deletes the folder with everything in it; a symbolic link is removed itself and not
    // followed, so looping links do no harm here.
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps CR and LF as they are on disk. A file that cannot be opened reads as an
    // empty string, so a missing file shows up as a failed comparison.
    static std::string ReadBytes(const fs::path &p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const fs::path &p, const std::string &bytes)
    {
        std::ofstream out(p, std::ios::binary);
        out << bytes;
    }
    // Gives the names directly inside the test folder, hidden ones included, so a forgotten
    // temporary raises the count. The order is unspecified, which is why the tests compare only
    // the size.
    std::vector<fs::path> Entries() const
    {
        std::vector<fs::path> out;
        for (const auto &e : fs::directory_iterator(dir_))
            out.push_back(e.path().filename());
        return out;
    }

    fs::path dir_;
};

// A date is a double: whole days, plus the time as a fraction of a day. 14:05:30 is second 50730
// of 86400, so kStamp lies about 0.587 above kDate.
const double kDate = rt::DateSerial(2026, 3, 15);
const double kStamp = rt::DateSerial(2026, 3, 15) + rt::TimeSerial(14, 5, 30);

// Used by both the byte test and the round trip. The order of items here must match the expected
// bytes and the sequence of reads in the round trip, so a change here means changing both.
void WriteSample(rt::SeqWriter &w)
{
    w.String("Growing").Number(1).Number(0).Number(33).EndRecord();
    // The empty string still has to appear as a quoted item, and the comma inside the quotes must
    // not split one. The accented letter, degree sign and euro sign take several bytes in UTF-8
    // but one each in the file: E9, B0 and 80.
    w.String("").String("a, b").String("caf\u00e9 20\u00b0C \u20ac").EndRecord();
    w.Number(-0.5).Number(0.5).Number(-1234.5678).Number(1e16).Number(0).Number(1.0 / 3.0).EndRecord();
    // The single is written as .1, not with the extra digits 0.1f shows when widened to a double.
    // A date without a time part is written as a date alone, and a time without a day as a time
    // alone.
    w.Single(0.1f).Bool(true).Bool(false).Date(kDate).Date(kStamp).Date(rt::TimeSerial(6, 0, 0)).EndRecord();
}

TEST_F(SeqFileTest, WritesTheItemFormatByteForByte)
{
    rt::SeqWriter w(dir_ / "sample.trh");
    WriteSample(w);
    w.Commit();
    // The literal is split after \xB0 because a hex escape takes in every hex digit that follows,
    // and the C of the next word is one.
    EXPECT_EQ(ReadBytes(dir_ / "sample.trh"),
              "\"Growing\",1,0,33\r\n"
              "\"\",\"a, b\",\"caf\xE9 20\xB0" "C \x80\"\r\n"
              "-.5,.5,-1234.5678,1E+16,0,.3333333333333333\r\n"
              ".1,#TRUE#,#FALSE#,#2026-03-15#,#2026-03-15 14:05:30#,#06:00:00#\r\n");
}

TEST_F(SeqFileTest, RoundTripReadsBackWhatWasWritten)
{
    rt::SeqWriter w(dir_ / "sample.trh");
    WriteSample(w);
    w.Commit();

    // The reader is taken by value because the reads use it up; the three calls below each bring a
    // new one standing at the first item.
    auto check = [](rt::SeqReader r) {
        EXPECT_EQ(r.InputString(), "Growing");
        EXPECT_EQ(r.InputLong(), 1);
        EXPECT_EQ(r.InputLong(), 0);
        EXPECT_EQ(r.InputLong(), 33);
        EXPECT_EQ(r.InputString(), "");
        EXPECT_EQ(r.InputString(), "a, b");
        EXPECT_EQ(r.InputString(), "caf\u00e9 20\u00b0C \u20ac");
        EXPECT_EQ(r.InputNumber(), -0.5);
        EXPECT_EQ(r.InputNumber(), 0.5);
        EXPECT_EQ(r.InputNumber(), -1234.5678);
        EXPECT_EQ(r.InputNumber(), 1e16);
        EXPECT_EQ(r.InputNumber(), 0.0);
        EXPECT_EQ(r.InputNumber(), 1.0 / 3.0);   // 16 digits where 15 would not read back
        // The file holds .1, which reads as the double 0.1; only after narrowing does it equal the
        // single that was written.
        EXPECT_EQ(rt::CSng(r.InputNumber()), 0.1f);
        EXPECT_TRUE(r.InputBool());
        EXPECT_FALSE(r.InputBool());
        EXPECT_EQ(r.InputDate(), kDate);
        EXPECT_EQ(rt::FormatDate(r.InputDate(), "yyyy-mm-dd hh:nn:ss"), "2026-03-15 14:05:30");
        EXPECT_EQ(rt::FormatDate(r.InputDate(), "hh:nn:ss"), "06:00:00");
        EXPECT_TRUE(r.Eof());
        EXPECT_EQ(ErrorOf([&] { r.Input(); }), rt::ErrInputPastEnd);
    };
    check(rt::SeqReader(dir_ / "sample.trh"));

    // The same file with LF line ends, and with CR alone, reads the same.
    std::string bytes = ReadBytes(dir_ / "sample.trh");
    // Dropping each CR and then copying or replacing the LF gives both variants in one pass:
    // "33\r\n" becomes "33\n" in one and "33\r" in the other.
    std::string lf;
    std::string cr;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r')
            continue;
        lf.push_back(bytes[i]);
        cr.push_back(bytes[i] == '\n' ? '\r' : bytes[i]);
    }
    check(rt::SeqReader::FromBytes(lf));
    check(rt::SeqReader::FromBytes(cr));
}

TEST_F(SeqFileTest, ItemsAreTakenWhateverTheLineStructure)
{
    // Blanks around items, text after a closing quote, empty items and a line end in mid-sequence
    // all come in one input. A line end separates items just as a comma does, so the reads below
    // never mention lines.
    rt::SeqReader r = rt::SeqReader::FromBytes("  \"a\"  , 12 ,\"x\"junk,\r\n7,,#NULL#,  bare text  ,\"open\r\n");
    rt::SeqItem a = r.Input();
    EXPECT_EQ(a.kind, rt::SeqItem::Kind::String);
    EXPECT_EQ(a.text, "a");
    EXPECT_FALSE(a.textAfterQuote);   // blanks before the comma are no text
    rt::SeqItem n = r.Input();
    EXPECT_EQ(n.kind, rt::SeqItem::Kind::Number);
    EXPECT_EQ(n.number, 12);
    rt::SeqItem x = r.Input();
    EXPECT_EQ(x.text, "x");   // what follows the closing quote is dropped, and marked
    EXPECT_TRUE(x.textAfterQuote);
    EXPECT_EQ(r.Input().kind, rt::SeqItem::Kind::Empty);   // the trailing comma leaves an empty item
    EXPECT_EQ(r.InputNumber(), 7);
    EXPECT_EQ(r.InputNumber(), 0);   // empty item
    EXPECT_EQ(r.Input().kind, rt::SeqItem::Kind::Null);
    rt::SeqItem t = r.Input();
    EXPECT_EQ(t.kind, rt::SeqItem::Kind::Text);
    EXPECT_EQ(t.text, "bare text");
    EXPECT_EQ(r.InputString(), "open\r\n");   // an unclosed quote runs to the end of the file
    EXPECT_TRUE(r.Eof());
}

TEST_F(SeqFileTest, ConversionErrors)
{
    rt::SeqReader r = rt::SeqReader::FromBytes("\"abc\",\"12.5\",\"\",#TRUE#,\"yes\",\"3/15/2026\",5\r\n");
    // The item that fails to convert is still used up: the next read gets "12.5", not "abc" again.
    EXPECT_EQ(ErrorOf([&] { r.InputNumber(); }), rt::ErrTypeMismatch);
    EXPECT_EQ(r.InputNumber(), 12.5);
    EXPECT_EQ(r.InputNumber(), 0.0);
    // True counts as -1 when read as a number; the empty string before it counts as 0.
    EXPECT_EQ(r.InputNumber(), -1.0);
    EXPECT_EQ(ErrorOf([&] { r.InputBool(); }), rt::ErrTypeMismatch);
    EXPECT_EQ(r.InputDate(), kDate);
    EXPECT_EQ(r.InputString(), "5");
    EXPECT_EQ(ErrorOf([&] { r.InputString(); }), rt::ErrInputPastEnd);
}

TEST_F(SeqFileTest, LineInput)
{
    // Whole lines are taken with their quotes and commas untouched. The input ends its lines with
    // CR LF, LF and CR in turn, and the last line has no end at all, yet it is still returned
    // before Eof holds.
    rt::SeqReader r = rt::SeqReader::FromBytes("first, \"line\"\r\n\r\nthird\nfourth\rcaf\xE9\xB0");
    EXPECT_EQ(r.LineInput(), "first, \"line\"");
    EXPECT_EQ(r.LineInput(), "");
    EXPECT_EQ(r.LineInput(), "third");
    EXPECT_EQ(r.LineInput(), "fourth");
    EXPECT_FALSE(r.Eof());
    EXPECT_EQ(r.LineInput(), "caf\u00e9\u00b0");
    EXPECT_TRUE(r.Eof());
    EXPECT_EQ(ErrorOf([&] { r.LineInput(); }), rt::ErrInputPastEnd);
}

TEST_F(SeqFileTest, PrintWritesPlainLines)
{
    rt::SeqWriter w(dir_ / "notes.txt");
    // Printed text gets no quotes and no separators, so the two Print calls join up. The dash has
    // a byte in the code page, 97, while the Chinese character has none and becomes a single
    // question mark.
    w.PrintLine("TARV - InfoNotes (15/Mar/2026 14:05)").PrintLine().Print("20\u00b0 \u2014 \u4e2d").Print("!");
    w.Commit();
    EXPECT_EQ(ReadBytes(dir_ / "notes.txt"), "TARV - InfoNotes (15/Mar/2026 14:05)\r\n\r\n20\xB0 \x97 ?!");
}

TEST_F(SeqFileTest, OpeningErrors)
{
    EXPECT_EQ(ErrorOf([&] { rt::SeqReader r(dir_ / "missing.dat"); }), rt::ErrFileNotFound);
    EXPECT_EQ(ErrorOf([&] { rt::SeqReader r(dir_); }), 75);
    // Neither making the writer nor adding items fails for a missing folder; the error comes out
    // of Commit.
    rt::SeqWriter w(dir_ / "no such folder" / "x.dat");
    w.String("x");
    EXPECT_EQ(ErrorOf([&] { w.Commit(); }), rt::ErrPathNotFound);
}

TEST_F(SeqFileTest, AFailedSaveKeepsThePreviousFile)
{
    const fs::path target = dir_ / "scenario.trh";
    WriteBytes(target, "\"Growing\",1,0,33\r\n");
    {
        // The inner block ends the writer's life before the file is read again.
        rt::SeqWriter w(target);
        w.String("half written");
        // Destroyed without Commit, as when an error ends the save.
    }
    EXPECT_EQ(ReadBytes(target), "\"Growing\",1,0,33\r\n");

    // A target that cannot be replaced (a folder of that name) fails and leaves no work file behind.
    fs::create_directory(dir_ / "folder.trh");
    rt::SeqWriter w(dir_ / "folder.trh");
    w.String("x");
    EXPECT_NE(ErrorOf([&] { w.Commit(); }), 0);
    // The two entries are the old file and the folder; a temporary from the failed Commit would
    // make three.
    EXPECT_EQ(Entries().size(), 2u);

    // A successful save replaces the file and leaves only it.
    rt::SeqWriter ok(target);
    ok.String("Growing").Number(2);
    ok.Commit();
    EXPECT_EQ(ReadBytes(target), "\"Growing\",2\r\n");
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(SeqFileTest, AReadOnlyFileIsNotReplaced)
{
    const fs::path target = dir_ / "locked.trh";
    WriteBytes(target, "\"Growing\",1\r\n");
    // On POSIX systems replacing a file by renaming needs rights on its folder, not on the file,
    // so the refusal expected below has to come from the file's own mode.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    rt::SeqWriter w(target);
    w.String("Growing").Number(2);
    EXPECT_EQ(ErrorOf([&] { w.Commit(); }), rt::ErrPermissionDenied);
    EXPECT_EQ(ReadBytes(target), "\"Growing\",1\r\n");
    EXPECT_EQ(Entries().size(), 1u);

    // A writable file keeps its permissions when it is replaced.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // The same writer commits again: a failed Commit keeps the record, so the caller can clear the
    // obstacle and retry without writing the items anew.
    w.Commit();
    EXPECT_EQ(ReadBytes(target), "\"Growing\",2\r\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
}

// A save through a symbolic link replaces the file the link leads to; the link stays a link, and
// nothing is left behind in either folder.
TEST_F(SeqFileTest, ASaveThroughALinkReplacesTheFileItLeadsTo)
{
    fs::create_directories(dir_ / "real");
    const fs::path real = dir_ / "real" / "scenario.trh";
    // A relative link counts from the folder the link is in, not from the working directory. The
    // last case has no old file, so there the save creates what the link names.
    const struct {
        const char *name;
        std::vector<std::pair<fs::path, fs::path>> links;   // link, what it holds
        fs::path saved;                                     // the path the save is given
        bool realExists;
    } cases[] = {
        {"absolute link", {{dir_ / "link.trh", real}}, dir_ / "link.trh", true},
        {"relative link", {{dir_ / "link.trh", "real/scenario.trh"}}, dir_ / "link.trh", true},
        {"chain of links",
         {{dir_ / "first.trh", "second.trh"}, {dir_ / "second.trh", "real/scenario.trh"}}, dir_ / "first.trh", true},
        {"link to a file not there yet", {{dir_ / "link.trh", "real/scenario.trh"}}, dir_ / "link.trh", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.realExists) {
            WriteBytes(real, "\"Growing\",1\r\n");
            fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
        }
        for (const auto &[link, to] : c.links)
            fs::create_symlink(to, link);
        rt::SeqWriter w(c.saved);
        w.String("Growing").Number(2);
        w.Commit();
        EXPECT_EQ(ReadBytes(real), "\"Growing\",2\r\n");
        for (const auto &[link, to] : c.links) {
            // symlink_status looks at the link itself; fs::status would follow it and report the
            // file behind it.
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
            EXPECT_EQ(fs::read_symlink(link), to);
        }
        if (c.realExists) {
            EXPECT_EQ(fs::status(real).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()), 1);
        EXPECT_EQ(Entries().size(), c.links.size() + 1);   // the links and the folder
        // The cases share link names, and create_symlink fails on a name already taken, so each
        // case clears up after itself.
        for (const auto &[link, to] : c.links)
            fs::remove(link);
        fs::remove(real);
    }

    // A loop of links names no file: the save fails and changes nothing.
    fs::create_symlink("loop-b.trh", dir_ / "loop-a.trh");
    fs::create_symlink("loop-a.trh", dir_ / "loop-b.trh");
    rt::SeqWriter loop(dir_ / "loop-a.trh");
    loop.String("Growing");
    EXPECT_EQ(ErrorOf([&] { loop.Commit(); }), 75);
    EXPECT_EQ(fs::read_symlink(dir_ / "loop-a.trh"), "loop-b.trh");
    EXPECT_EQ(Entries().size(), 3u);
}

// Every number and date the writer writes reads back; what it cannot write so is refused before any of
// it reaches the record.
TEST_F(SeqFileTest, WhatIsWrittenReadsBack)
{
    const double largest = std::numeric_limits<double>::max();
    struct Number { double value; const char *written; };
    // The expected texts have 15 significant digits where those read back exactly and 16 or 17
    // where they do not. The largest double shows why: cut to 15 digits it would round up to
    // 1.79769313486232E+308, which is beyond the range and could not be read at all.
    for (const Number &n : {Number{largest, "1.7976931348623157E+308"}, Number{-largest, "-1.7976931348623157E+308"},
                            Number{1.79769313486231E+308, "1.79769313486231E+308"}, Number{0.1, ".1"},
                            Number{0.1 + 0.2, ".30000000000000004"}, Number{-2.0 / 3.0, "-.6666666666666666"},
                            Number{std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
                            Number{123456789012345678.0, "1.2345678901234568E+17"}}) {
        const fs::path target = dir_ / "numbers.dat";
        rt::SeqWriter w(target);
        w.Number(n.value).EndRecord();
        w.Commit();
        EXPECT_EQ(ReadBytes(target), std::string(n.written) + "\r\n");
        rt::SeqReader r(target);
        EXPECT_EQ(r.InputNumber(), n.value) << n.written;
    }

    const double lastSecond = rt::DateSerial(9999, 12, 31) + rt::TimeSerial(23, 59, 59);
    // Times are rounded to whole seconds. Second 86399.4 becomes 86399, which is 23:59:59 of the
    // same day; 86399.6 becomes 86400, midnight of the next day, and that day is in the year
    // 10000.
    const double roundsToLastSecond = rt::DateSerial(9999, 12, 31) + (86399.4 / 86400.0);
    const double roundsPastIt = rt::DateSerial(9999, 12, 31) + (86399.6 / 86400.0);
    {
        const fs::path target = dir_ / "date.dat";
        rt::SeqWriter w(target);
        w.Date(roundsToLastSecond).EndRecord();
        w.Commit();
        EXPECT_EQ(ReadBytes(target), "#9999-12-31 23:59:59#\r\n");
        EXPECT_EQ(rt::SeqReader(target).InputDate(), lastSecond);
    }

    struct Refused { const char *name; void (*write)(rt::SeqWriter &); int error; };
    const Refused refused[] = {
        {"infinity", [](rt::SeqWriter &w) { w.Number(std::numeric_limits<double>::infinity()); }, rt::ErrOverflow},
        {"not a number", [](rt::SeqWriter &w) { w.Number(std::nan("")); }, rt::ErrOverflow},
        {"a time rounding into the year 10000", [](rt::SeqWriter &w) {
             // The value is spelled out again because only a lambda that captures nothing converts
             // to the plain function pointer in Refused.
             w.Date(rt::DateSerial(9999, 12, 31) + (86399.6 / 86400.0));
         }, rt::ErrInvalidCall},
    };
    for (const Refused &r : refused) {
        rt::SeqWriter w(dir_ / "refused.dat");
        w.Number(1);
        EXPECT_EQ(ErrorOf([&] { r.write(w); }), r.error) << r.name;
        // Not even the comma that would precede the refused item is there, so the record can be
        // continued after the error.
        EXPECT_EQ(w.Bytes(), "1") << r.name;
    }
    EXPECT_EQ(ErrorOf([&] { rt::Year(roundsPastIt); }), rt::ErrInvalidCall);
}

// A writer killed during its Commit leaves its hidden temporary file; the next write of the same file
// removes it, and leaves alone the temporary of a writer that still runs and the files of other targets.
TEST_F(SeqFileTest, KilledWritersTemporariesAreRemovedByTheNextWrite)
{
    const fs::path target = dir_ / "scenario.trh";
    // A process that makes a temporary of `target` as a writer does, says so, and waits to be killed.
    auto writer = [&](pid_t &pid) {
        // The pipe lets the parent wait until the child has its temporary in place and locked.
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid = ::fork();
        if (pid == 0) {
            const fs::path temp = rt::SeqWriter::TemporaryPath(target, ::getpid(), 0);
            const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            // The lock has to be taken before the byte is sent, or the parent could commit while
            // the file still looks abandoned. The descriptor stays open, so the lock lasts as long
            // as the process does.
            rt::LockWorkFile(fd);
            (void)!::write(fd, "\"half", 5);
            (void)!::write(ready[1], "x", 1);
            // The child must never leave this loop, or it would go on to run the rest of the test
            // as a second copy.
            for (;;)
                ::pause();
        }
        char c;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        // The name depends on target, process number and counter alone, so the parent arrives at
        // the same path the child used.
        return rt::SeqWriter::TemporaryPath(target, pid, 0);
    };
    pid_t killed = 0, running = 0;
    const fs::path left = writer(killed);
    const fs::path busy = writer(running);
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    // Carries the dead writer's number and no lock, so only the other target's name in it keeps it
    // from being removed.
    const fs::path otherTarget = rt::SeqWriter::TemporaryPath(dir_ / "other.trh", killed, 0);
    WriteBytes(otherTarget, "other");
    ASSERT_TRUE(fs::exists(left));
    // A writer of another process namespace may have had the number of a process that runs here: its
    // temporary goes all the same, as nothing holds its lock.
    const fs::path numberRuns = rt::SeqWriter::TemporaryPath(target, ::getpid(), 900);
    WriteBytes(numberRuns, "\"half");

    rt::SeqWriter w(target);
    w.String("Growing").Number(1);
    w.Commit();
    EXPECT_EQ(ReadBytes(target), "\"Growing\",1\r\n");
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(fs::exists(numberRuns));
    EXPECT_TRUE(fs::exists(busy));
    EXPECT_TRUE(fs::exists(otherTarget));

    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
}

TEST(Cp1252, ConvertsBothWays)
{
    std::string all;
    // The run includes the five bytes to which Windows-1252 assigns no character (81, 8D, 8F, 90
    // and 9D); they have to survive the trip through UTF-8 as well.
    for (int b = 0x20; b < 0x100; ++b)
        if (b != 0x7F)
            all.push_back(static_cast<char>(b));
    EXPECT_EQ(rt::Cp1252FromUtf8(rt::Utf8FromCp1252(all)), all);
    EXPECT_EQ(rt::Utf8FromCp1252("\x80\x93\x94\xE9"), "\u20ac\u201c\u201d\u00e9");
    EXPECT_EQ(rt::Cp1252FromUtf8("\u4e2d\xC3"), "??");   // not in the code page; a cut sequence
}

} // namespace
