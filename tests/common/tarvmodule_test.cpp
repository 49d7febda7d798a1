/*
 * Pins down the shared text, number, path and file routines by worked examples: fixed-width
 * formatting and padding, lenient number reading, splitting, path shortening and the search for a
 * moved file. Two settings reach beyond a single test. The default QLocale decides how numbers are
 * read, so the tests that change it put the former one back, and the documents folder decides
 * where files are sought, so a fixture points it at a temporary directory and resets it
 * afterwards.
 */
#include "common/TARVModule.h"

#include "RuntimeError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include "support/ErrorOf.h"

using rt::test::ErrorOf;

using namespace tarv;

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the global namespace
// beside QString; inside the unnamed namespace below it would not be found, and failures would not
// show the text in quotes.
static void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {


QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

TEST(FormatFixedNumber, ExamplesOfTheRoutine)
{
    // Alignment 1 is left, 2 centred and 3 right. A number too wide gives "n/a", itself cut to the
    // width: 1234 in 2 gives "n/". A value that rounds to 0 without decimals is left blank, as 0
    // and -0.4 show. Width is judged after rounding: 999999.995 becomes 1000000.00, 10 characters,
    // and is refused in 9.
    struct Case {
        double value;
        int width;
        int decimals;
        short alignment;
        QString expected;
    } cases[] = {
        {3.14, 8, 1, 0, Blanks(5) + "3.1"},
        {0, 6, 0, 3, Blanks(6)},
        {0, 6, 2, 3, Blanks(2) + "0.00"},
        {1234, 3, 0, 3, "n/a"},
        {1234, 2, 0, 3, "n/"},
        {1234, 5, 0, 3, " 1234"},
        {0.5, 4, 2, 1, "0.50"},
        {-12.3, 7, 0, 1, "-12" + Blanks(4)},
        // Rounded half away from zero; wider than the probe but fits.
        {2.675, 6, 2, 3, "  2.68"},
        {-2.5, 4, 0, 3, "  -3"},
        {1234.5, 9, 2, 3, "  1234.50"},
        {999999.995, 9, 2, 3, Blanks(6) + "n/a"},
        {-999999.99, 10, 2, 3, "-999999.99"},
        {-999999.99, 9, 2, 3, Blanks(6) + "n/a"},
        {10, 9, 2, 2, "  10.00  "},
        // The final text shows a zero the probe does not: it must fit too.
        {-0.57, 4, 2, 3, " n/a"},
        {0.57, 4, 2, 3, "0.57"},
        {-0.57, 5, 2, 3, "-0.57"},
        {-0.4, 4, 0, 3, Blanks(4)},
        // Width 1 without decimals: the number rounded, not its unrounded text cut or refused.
        {5.4, 1, 0, 3, "5"},
        {0.6, 1, 0, 3, "1"},
        {12, 1, 0, 3, "n"},
    };
    for (const Case &c : cases) {
        // The routine can write to its alignment argument, so it gets a copy that may be changed.
        short alignment = c.alignment;
        EXPECT_EQ(FormatFixedNumber(c.value, c.width, c.decimals, alignment), c.expected)
            << c.value << " width " << c.width << " decimals " << c.decimals;
    }
    // An alignment of 0 is replaced by 3, right, and the caller's variable is changed with it.
    short alignment = 0;
    FormatFixedNumber(3.14, 8, 1, alignment);
    EXPECT_EQ(alignment, 3);
}

// A lone point stands for 0.0, and when too wide it loses characters from the left: ".0" in 2, "0"
// in 1. Other text that is no number is padded as it is, or becomes "n/a" when it does not fit,
// while numeric text is rounded like a number.
TEST(FormatFixedNumber, TextValues)
{
    EXPECT_EQ(FormatFixedNumber(QStringLiteral("."), 5, 0, 3), Blanks(2) + "0.0");
    EXPECT_EQ(FormatFixedNumber(QStringLiteral("."), 2, 0, 3), ".0");
    EXPECT_EQ(FormatFixedNumber(QStringLiteral("."), 1, 0, 3), "0");
    EXPECT_EQ(FormatFixedNumber(QStringLiteral("abc"), 5, 0, 3), Blanks(2) + "abc");
    EXPECT_EQ(FormatFixedNumber(QStringLiteral("abcdef"), 5, 0, 3), "  n/a");
    EXPECT_EQ(FormatFixedNumber(QStringLiteral("12.345"), 7, 2, 3), "  12.35");
    EXPECT_EQ(FormatFixedNumber(QString(), 4, 1, 3), Blanks(4));
    EXPECT_EQ(FormatFixedNumber(7, 5, 1, AlignLeft), "7.0  ");
}

TEST(FormatFixedNumber, WidthTooSmallForTheDecimalsIsAnError)
{
    // 0.50 needs 4 characters: two decimals, the point and a leading zero. In a width of 3 the
    // value 0.5 therefore raises an error, whereas 12.5 merely gives "n/a".
    EXPECT_EQ(ErrorOf([] { FormatFixedNumber(0.5, 3, 2, 3); }), rt::ErrInvalidCall);
    EXPECT_EQ(FormatFixedNumber(12.5, 3, 2, 3), "n/a");   // does not fit the short form either
}

TEST(PadText, ExamplesOfTheRoutine)
{
    // Three blanks are left over; centring puts the odd one on the right.
    EXPECT_EQ(PadText(QStringLiteral("ab"), 5, 2), " ab  ");
    EXPECT_EQ(PadText(QStringLiteral("abcdef"), 3, 1), "abc");
    EXPECT_EQ(PadText(QString(), 5, 3), QString());
    // Leading blanks count towards the length but are then dropped: "  ab" is 4 long, so 2 blanks
    // are added to "ab". The result is 4 wide, not 6, here and in the left-aligned case below.
    EXPECT_EQ(PadText(QStringLiteral("  ab"), 6, 3), "  ab");
    EXPECT_EQ(PadText(QStringLiteral("  ab"), 6, 1), "ab  ");
    EXPECT_EQ(PadText(QStringLiteral("abc"), 6, 2), " abc  ");
    EXPECT_EQ(PadText(QStringLiteral("ab"), 4, 3), "  ab");
    // An unknown alignment becomes 1, left, and is written back; FormatFixedNumber falls back to
    // right instead.
    short alignment = 7;
    EXPECT_EQ(PadText(QStringLiteral("ab"), 4, alignment), "ab  ");
    EXPECT_EQ(alignment, 1);
    // Width counts characters and not UTF-8 bytes: four letters leave two blanks.
    EXPECT_EQ(PadText(QStringLiteral("caf\u00e9"), 6, 3), "  caf\u00e9");
}

TEST(TextToDouble, LenientReading)
{
    // The whole text has to be a number: "12abc" gives 0, not 12. A result of 0 thus does not tell
    // a written zero from unreadable text; TextIsNumber does.
    struct Case {
        const char *text;
        double value;
    } cases[] = {
        {"", 0},       {"   ", 0},      {"abc", 0},     {"12abc", 0},  {"12.5", 12.5}, {" -3 ", -3},
        {"+.5", 0.5},  {"1e3", 1000},   {"1,234.5", 1234.5}, {"1.5E-2", 0.015}, {"-", 0}, {".", 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(TextToDouble(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_TRUE(TextIsNumber(QStringLiteral(" 7 ")));
    EXPECT_FALSE(TextIsNumber(QStringLiteral("7 kg")));
}

// A number written past the largest one held reads as no number; it is told apart from text that is no
// number and from a number too small to hold.
TEST(TextToDouble, NumbersPastTheRange)
{
    // The value decides, not the exponent: 0.001e312 is 1e309 and too large, while 0.001e310 is
    // 1e307 and fits. D serves as an exponent mark like E. A negative number past the range does
    // not count as too large, nor does one followed by a unit.
    const struct {
        QString text;
        bool tooLarge;
    } cases[] = {
        {QStringLiteral("1e999"), true},         {QStringLiteral(" 1E99999 "), true},
        {QStringLiteral("1.8e308"), true},       {QStringLiteral("+2D400"), true},
        {QStringLiteral("0.001e312"), true},     {QStringLiteral("1") + QString(400, QLatin1Char('0')), true},
        {QStringLiteral("1,000e999"), true},     {QStringLiteral("1e308"), false},
        {QStringLiteral("0.001e310"), false},    {QStringLiteral("-1e999"), false},
        {QStringLiteral("1e-99999"), false},     {QStringLiteral("0e99999"), false},
        {QStringLiteral("1e999 kg"), false},     {QStringLiteral("1e"), false},
        {QStringLiteral("abc"), false},          {QString(), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TextIsTooLarge(c.text), c.tooLarge) << c.text.toStdString();
        EXPECT_FALSE(c.tooLarge && TextIsNumber(c.text)) << c.text.toStdString();
    }
    // A default-constructed QLocale is the current default, kept here to be put back. The checks
    // in between are EXPECT and not ASSERT, because an early return would leave the German locale
    // to later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(TextIsTooLarge(QStringLiteral("1,5e999")));
    // 0,000000001 is 1e-9, so this is 1e309, past the largest double of about 1.8e308; with e317
    // it is 1e308 and fits.
    EXPECT_TRUE(TextIsTooLarge(QStringLiteral("0,000000001e318")));
    EXPECT_FALSE(TextIsTooLarge(QStringLiteral("0,000000001e317")));
    QLocale::setDefault(previous);
}

TEST(TextToDouble, FollowsTheLocaleAndStillReadsFileNumbers)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(TextToDouble(QStringLiteral("1,5")), 1.5);
    // The point groups digits in German, yet "1.5" is no valid grouping and is read in the plain
    // form with a decimal point.
    EXPECT_DOUBLE_EQ(TextToDouble(QStringLiteral("1.5")), 1.5);
    EXPECT_DOUBLE_EQ(TextToDouble(QStringLiteral("1.234,5")), 1234.5);
    EXPECT_DOUBLE_EQ(TextToDouble(QStringLiteral("x")), 0.0);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_DOUBLE_EQ(TextToDouble(QStringLiteral("2,25")), 2.25);
    // U+202F, the narrow no-break space, groups digits in French.
    EXPECT_DOUBLE_EQ(TextToDouble(QString::fromUtf8("1\u202f234,5")), 1234.5);
    QLocale::setDefault(previous);
}

TEST(SmallRoutines, YesNoMaxRoundUp)
{
    // Check-box states 0 (clear), 1 (ticked) and 2 (greyed).
    EXPECT_EQ(YesNoText(0), "No");
    EXPECT_EQ(YesNoText(1), "Yes");
    EXPECT_EQ(YesNoText(2), "Yes");
    EXPECT_EQ(YesNoText(1.0), "Yes");
    EXPECT_EQ(YesNoText(0.0), "No");
    EXPECT_EQ(YesNoText(2.0), "Yes");
    EXPECT_EQ(YesNoText(-1.0), "Yes");
    EXPECT_EQ(YesNoText(true), "Yes");
    EXPECT_EQ(YesNoText(false), "No");
    // Text says yes when it holds "true" in any letter case, even among other words, or when it is
    // a number other than 0.
    EXPECT_EQ(YesNoText(QStringLiteral("is tRuE")), "Yes");
    EXPECT_EQ(YesNoText(QStringLiteral("False")), "No");
    EXPECT_EQ(YesNoText(QStringLiteral("0")), "No");
    EXPECT_EQ(YesNoText(QStringLiteral("-1")), "Yes");
    EXPECT_EQ(YesNoText(QString()), "No");

    EXPECT_EQ(MaxValue(2, 2), 2);
    EXPECT_EQ(MaxValue(-1, -3), -1);
    EXPECT_EQ(MaxValue(-3, -1), -1);

    // Rounds towards positive infinity, so -2.5 gives -2. The last case reaches the largest 32-bit
    // integer; half a unit above that would need 2147483648 and overflows.
    struct Case {
        double x;
        int expected;
    } cases[] = {{2.1, 3}, {4, 4}, {-2.5, -2}, {-0.5, 0}, {0, 0}, {2147483646.5, 2147483647}};
    for (const Case &c : cases)
        EXPECT_EQ(RoundUp(c.x), c.expected) << c.x;
    EXPECT_EQ(ErrorOf([] { RoundUp(2147483647.5); }), rt::ErrOverflow);
}

TEST(PathRoutines, ExamplesOfTheRoutines)
{
    // Each word gets a capital and the rest goes to lower case; the point does not start a new
    // word, so the extension stays small.
    EXPECT_EQ(CapitalizePath(QStringLiteral("c:\\MY FILES\\test.trh")), "C:\\My Files\\Test.trh");
    EXPECT_EQ(CapitalizePath(QStringLiteral("/home/ANN/tarv files/x.trh")), "/Home/Ann/Tarv Files/X.trh");

    // Paths are shown in their own case: on a case-sensitive file system another case names another file.
    const QString path = QStringLiteral("c:\\data\\my scenarios\\trial one.trh");
    ASSERT_EQ(path.size(), 34);
    // The first 3 characters and the dots take 6 of the 20, which leaves the last 14, "\trial
    // one.trh".
    const QString shortened = ShortenPath(path, 20);
    EXPECT_EQ(shortened, "c:\\...\\trial one.trh");
    EXPECT_EQ(shortened.size(), 20);

    // The file name is kept whole even when it exceeds the maximum, as with a maximum of 0. A path
    // without a separator has no file name in this sense, so "scenario.trh" shrinks to "sce...",
    // and a path that already fits is unchanged.
    const struct {
        const char *path;
        int maximum;
        const char *shown;
    } cases[] = {
        {"C:\\Data\\Herd.mdb", 0, "C:\\...Herd.mdb"},
        {"/tmp/tarv-walk/pens.MDB", 0, "/tm...pens.MDB"},
        {"scenario.trh", 5, "sce..."},
        {"c:\\a.trh", 8, "c:\\a.trh"},
        {"/home/ann/documents/trial.trh", 3, "/ho...trial.trh"},
        {"/home/ANN/Tarv Files/Steers.TRH", 20, "/ho...les/Steers.TRH"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShortenPath(QString::fromUtf8(c.path), c.maximum), QString::fromUtf8(c.shown)) << c.path;

    EXPECT_EQ(FolderOfPath(QStringLiteral("C:\\a\\b.txt")), "C:\\a\\");
    EXPECT_EQ(FileNameOfPath(QStringLiteral("C:\\a\\b.txt")), "b.txt");
    // Without a separator the text is taken as a folder: the name is empty, and FolderOfPath gives
    // "b.txt\". Callers holding a bare file name must expect this.
    EXPECT_EQ(FileNameOfPath(QStringLiteral("b.txt")), "");
    EXPECT_EQ(FileNameOfPath(QString()), "");
    EXPECT_EQ(FileNameOfPath(QStringLiteral("C:\\a\\")), "");
    EXPECT_EQ(FolderOfPath(QStringLiteral("b.txt")), "b.txt\\");
    EXPECT_EQ(FolderOfPath(QString()), "\\");
    // Linux paths and mixed separators.
    EXPECT_EQ(FolderOfPath(QStringLiteral("/home/ann/b.txt")), "/home/ann/");
    EXPECT_EQ(FileNameOfPath(QStringLiteral("/home/ann/b.txt")), "b.txt");
    // Whichever separator comes last, of either kind, ends the folder.
    EXPECT_EQ(FileNameOfPath(QStringLiteral("C:\\x/y\\z.trh")), "z.trh");
}

TEST(SplitText, ExamplesOfTheRoutine)
{
    // Parts are numbered from 1, and the return value is their count.
    rt::AutoArray<QString> parts;
    EXPECT_EQ(SplitText(QStringLiteral("1.0.33"), QStringLiteral("."), parts), 3);
    EXPECT_EQ(parts.UBound(), 3);
    EXPECT_EQ(parts(1), "1");
    EXPECT_EQ(parts(2), "0");
    EXPECT_EQ(parts(3), "33");

    // A single character without the separator gives 0, while "ab" below gives one part. On 0 the
    // array keeps its earlier contents, so the count has to be checked before the parts are read.
    EXPECT_EQ(SplitText(QStringLiteral("x"), QStringLiteral("."), parts), 0);
    EXPECT_EQ(parts.UBound(), 3);   // unchanged
    EXPECT_EQ(parts(3), "33");
    EXPECT_EQ(SplitText(QString(), QStringLiteral("."), parts), 0);
    EXPECT_EQ(SplitText(QStringLiteral("ab"), QString(), parts), 0);

    EXPECT_EQ(SplitText(QStringLiteral("ab"), QStringLiteral("."), parts), 1);
    EXPECT_EQ(parts.UBound(), 1);
    EXPECT_EQ(parts(1), "ab");

    // Empty pieces are kept: two separators make three parts.
    EXPECT_EQ(SplitText(QStringLiteral(",a,"), QStringLiteral(","), parts), 3);
    EXPECT_EQ(parts(1), "");
    EXPECT_EQ(parts(2), "a");
    EXPECT_EQ(parts(3), "");
    EXPECT_EQ(SplitText(QStringLiteral("TARV,1.0.34x"), QStringLiteral(","), parts), 2);
    EXPECT_EQ(parts(2), "1.0.34x");
}

// Gives each test its own temporary documents folder, so the user's real files are not touched.
// The directory is removed with the fixture object, after TearDown has withdrawn the setting that
// points to it.
class UserFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(docs_.isValid());
        SetDocumentsFolder(docs_.path());
    }
    void TearDown() override { SetDocumentsFolder(QString()); }

    static void Touch(const QString &path)
    {
        // Opening a file for writing does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    QTemporaryDir docs_;
};

TEST_F(UserFilesTest, FolderIsCreatedUnderTheDocumentsFolder)
{
    EXPECT_EQ(DocumentsFolder(), docs_.path());
    const QString folder = UserFilesFolder();
    // Asking for the folder also creates it, and the trailing slash lets the other tests append
    // names directly.
    EXPECT_EQ(folder, docs_.path() + "/DELV/TARV Files/");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(UserFilesTest, FileExistsOrLocate)
{
    const QString files = UserFilesFolder();
    Touch(files + "Trials/2026/trial.trh");
    Touch(files + "rations/FEED.LST");
    Touch(docs_.path() + "/elsewhere.trh");

    // A marker text, so that any message written by the calls below would show.
    QString error = QStringLiteral("unchanged");
    QString path;
    EXPECT_FALSE(FileExistsOrLocate(path, true, error));
    EXPECT_EQ(error, "unchanged");

    // A file present at its path is accepted as it stands, even outside the user files folder and
    // with the search turned off.
    path = docs_.path() + "/elsewhere.trh";
    EXPECT_TRUE(FileExistsOrLocate(path, false, error));
    EXPECT_EQ(path, docs_.path() + "/elsewhere.trh");

    // A folder is not a file.
    path = docs_.path();
    EXPECT_FALSE(FileExistsOrLocate(path, false, error));

    // A moved file is found by its name, also from a Windows path.
    const QString windowsPath = QStringLiteral("C:\\Users\\ann\\Documents\\DELV\\TARV Files\\trial.trh");
    // With the search off the path stays as it was; with it on, the path is replaced by that of
    // the file found in a subfolder.
    path = windowsPath;
    EXPECT_FALSE(FileExistsOrLocate(path, false, error));
    EXPECT_EQ(path, windowsPath);
    EXPECT_TRUE(FileExistsOrLocate(path, true, error));
    EXPECT_EQ(path, files + "Trials/2026/trial.trh");

    // A name in another case is found when no exact one exists.
    path = QStringLiteral("/gone/feed.lst");
    EXPECT_TRUE(FileExistsOrLocate(path, true, error));
    EXPECT_EQ(path, files + "rations/FEED.LST");

    // Not found anywhere, and a path that names no file.
    path = QStringLiteral("/gone/none.trh");
    EXPECT_FALSE(FileExistsOrLocate(path, true, error));
    EXPECT_EQ(path, "/gone/none.trh");
    path = QStringLiteral("/gone/");
    EXPECT_FALSE(FileExistsOrLocate(path, true, error));
    EXPECT_EQ(error, "unchanged");
}

TEST_F(UserFilesTest, ExactNameAndShallowestPathWin)
{
    // The three candidates set the two rules against each other: X.TRH lies highest but differs in
    // case, and a/b/x.trh is exact but deeper. Exact case counts before depth, so c/x.trh wins.
    const QString files = UserFilesFolder();
    Touch(files + "a/b/x.trh");
    Touch(files + "c/x.trh");
    Touch(files + "X.TRH");
    QString path = QStringLiteral("/gone/x.trh");
    EXPECT_TRUE(FileExistsOrLocate(path, true));
    EXPECT_EQ(path, files + "c/x.trh");
}

} // namespace
