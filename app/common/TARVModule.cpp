/*
 * Shared helpers for numbers, fixed-width text, paths and user files. Typed text goes through
 * ReadNumber, on which the conversions, the yes/no texts and the formatting of text values rest.
 * FormatFixed chooses a picture that fills the width and PadText aligns the result. The path
 * helpers accept both kinds of slash, and the file search walks the user files folder below
 * DocumentsFolder. The folder override is the only state kept between calls, so it must be set
 * before the folders are asked for.
 */
#include "TARVModule.h"

#include "RuntimeError.h"
#include "VbText.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>

namespace tarv {

namespace {

bool IsSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

qsizetype LastSeparator(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (IsSeparator(path[i]))
            return i;
    return -1;
}

QString LTrimBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// Replaces a separator that is not plain ASCII by a byte that cannot occur in a number.
std::optional<double> ParseWith(const QString &text, const QString &decimal, const QString &group, bool groups)
{
    QString t = text;
    char dec = '.';
    char grp = groups ? ',' : '\0';
    if (decimal.size() == 1 && decimal[0].unicode() < 0x80) {
        dec = static_cast<char>(decimal[0].unicode());
    } else {
        t.replace(decimal, QStringLiteral("\x01"));
        dec = '\x01';
    }
    if (groups) {
        // A blank used as thousands separator is replaced too, although it is ASCII.
        if (group.size() == 1 && group[0].unicode() < 0x80 && group[0] != QLatin1Char(' ')) {
            grp = static_cast<char>(group[0].unicode());
        } else if (!group.isEmpty()) {
            t.replace(group, QStringLiteral("\x02"));
            grp = '\x02';
        }
    }
    // With a decimal "," and no thousands separator in the locale, both would be ","; the decimal
    // meaning wins and grouping is switched off.
    if (grp == dec)
        grp = '\0';
    return rt::ParseNumber(t.toStdString(), dec, grp);
}

// A way of writing numbers: the decimal separator, and the thousands separator when it is taken.
struct NumberForm {
    QString decimal;
    QString group;
    bool groups = false;
};

// The ways ReadNumber reads a typed number, in its order.
std::array<NumberForm, 4> NumberForms()
{
    // TextIsTooLarge depends on these being the four tries of ReadNumber in the same order; change
    // both together.
    const QLocale locale;   // the default locale: the system's unless the program set another
    return {{{locale.decimalPoint(), locale.groupSeparator(), false},
             {QStringLiteral("."), QString(), false},
             {locale.decimalPoint(), locale.groupSeparator(), true},
             {QStringLiteral("."), QStringLiteral(","), true}}};
}

std::optional<double> ReadNumber(const QString &text)
{
    // Blank text is no number, not 0.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const QLocale locale;   // the default locale: the system's unless the program set another
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // Plain numbers first (the locale's decimal separator, then "." as in files); thousands separators
    // only when the plain forms do not read.
    if (auto v = ParseWith(text, decimal, group, false))
        return v;
    // Because this comes before the grouped forms, "1.234" under a locale with decimal "," reads
    // as 1.234 and not as 1234.
    if (auto v = ParseWith(text, QStringLiteral("."), QString(), false))
        return v;
    if (auto v = ParseWith(text, decimal, group, true))
        return v;
    return ParseWith(text, QStringLiteral("."), QStringLiteral(","), true);
}

// The power of ten of the first significant digit of a number written in the form given (its digits
// before and after the decimal separator, then its exponent after E or D); without a significant digit,
// the lowest power.
qint64 DecimalPower(const QString &text, const QString &decimal)
{
    // Example: "0.0012E5" has its first significant digit at the third decimal, power -3, and with
    // the exponent 5 gives 2, as 0.0012E5 is 120.
    QString whole, fraction;
    qsizetype i = 0;
    bool afterSeparator = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('E') || c == QLatin1Char('e') || c == QLatin1Char('D') || c == QLatin1Char('d'))
            break;
        if (!afterSeparator && !decimal.isEmpty() && QStringView(text).mid(i).startsWith(decimal)) {
            afterSeparator = true;
            // Steps over a separator of several characters; the loop itself takes the last one.
            i += decimal.size() - 1;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            (afterSeparator ? fraction : whole) += c;   // other characters: sign, thousands separators, blanks
        }
    }
    // "1234" gives 3, and ".05" gives -2.
    qint64 power = 0;
    if (const qsizetype first = whole.indexOf(QRegularExpression(QStringLiteral("[1-9]"))); first >= 0)
        power = whole.size() - first - 1;
    else if (const qsizetype first = fraction.indexOf(QRegularExpression(QStringLiteral("[1-9]"))); first >= 0)
        power = -first - 1;
    else
        return std::numeric_limits<qint64>::min();
    qint64 exponent = 0;
    bool negative = false;
    // Starts after the exponent letter; without one, i is already past the end and the exponent
    // stays 0. The cap of 2^40 keeps a long row of digits from overflowing.
    for (++i; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('-'))
            negative = true;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            exponent = std::min<qint64>(exponent * 10 + (c.unicode() - '0'), qint64(1) << 40);
    }
    return power + (negative ? -exponent : exponent);
}

short NormalAlignment(int alignment)
{
    return (alignment >= 1 && alignment <= 3) ? static_cast<short>(alignment) : static_cast<short>(AlignLeft);
}

QString FormatFixed(bool numeric, double number, const QString &text, int width, int decimals, short &alignment)
{
    // 0 stands for right here, whereas PadText alone would take it as left. The choice is written
    // back to the caller.
    if (alignment == 0)
        alignment = AlignRight;
    // A negative count would turn into a huge length when the picture string is built.
    if (decimals < 0)
        rt::Raise(rt::ErrInvalidCall);
    // The probe picture asks for no digit before the point, so it shows the least room the number
    // needs; what is wider becomes "n/a".
    const std::string probePicture = decimals != 0 ? "." + std::string(decimals, '0') : "#";
    const QString probe = numeric ? QString::fromStdString(rt::Format(number, probePicture)) : text;
    if (probe.size() > width)
        return PadText(QStringLiteral("n/a"), width, alignment);
    if (probe == QLatin1String("."))
        return PadText(width >= 3 ? QStringLiteral("0.0") : width == 2 ? QStringLiteral(".0") : QStringLiteral("0"),
                       width, alignment);
    // Handled here because PadText returns an empty string for empty text, which would lose the
    // column's width.
    if (probe.isEmpty())
        return QString(std::max(width, 0), QLatin1Char(' '));
    std::string finalPicture;
    if (decimals != 0) {
        if (width - decimals - 2 < 0)
            rt::Raise(rt::ErrInvalidCall);
        // The picture is as long as the column. Example: width 8 with 2 decimals gives four "#"
        // and "0.00".
        finalPicture = std::string(width - decimals - 2, '#') + "0." + std::string(decimals, '0');
    } else {
        // At least one "#": an empty picture would give the number unrounded.
        finalPicture = std::string(std::max(width - 1, 1), '#');
    }
    // Example: -0.5 with 2 decimals and width 4 probes as "-.50", which fits, but ends as "-0.50",
    // which does not.
    const QString result = numeric ? QString::fromStdString(rt::Format(number, finalPicture)) : text;
    // The final text shows a digit before the point that the probe did not; it must fit as well.
    if (result.size() > width)
        return PadText(QStringLiteral("n/a"), width, alignment);
    return PadText(result, width, alignment);
}

QString &DocumentsOverride()
{
    static QString folder;
    return folder;
}

QString WithoutClosingSeparator(QString folder)
{
    // A lone separator stays, so the root folder "/" does not become empty.
    while (folder.size() > 1 && IsSeparator(folder.back()))
        folder.chop(1);
    return folder;
}

} // namespace

QString FormatFixedNumber(double value, int width, int decimals, short &alignment)
{
    return FormatFixed(true, value, QString(), width, decimals, alignment);
}

QString FormatFixedNumber(const QString &value, int width, int decimals, short &alignment)
{
    // Text that reads as a number is rounded and laid out like one; other text, such as "n/a",
    // keeps its characters and is only fitted to the width.
    if (auto n = ReadNumber(value))
        return FormatFixed(true, *n, QString(), width, decimals, alignment);
    return FormatFixed(false, 0.0, value, width, decimals, alignment);
}

QString FormatFixedNumber(double value, int width, int decimals, int alignment)
{
    // Works on a copy, so the alignment as adjusted is not handed back.
    short a = static_cast<short>(alignment);
    return FormatFixedNumber(value, width, decimals, a);
}

QString FormatFixedNumber(const QString &value, int width, int decimals, int alignment)
{
    short a = static_cast<short>(alignment);
    return FormatFixedNumber(value, width, decimals, a);
}

QString PadText(const QString &text, int width, short &alignment)
{
    if (text.isEmpty())
        return QString();
    // Text that is too long loses its right end, and `alignment` is then left as given. A width
    // below 0 gives an empty string.
    if (text.size() > width)
        return text.left(std::max(width, 0));
    alignment = NormalAlignment(alignment);
    const qsizetype n = width - text.size();
    switch (alignment) {
    case AlignCentre:
        // An odd blank goes to the right: 5 spare places become 2 before and 3 after.
        return QString(n / 2, QLatin1Char(' ')) + text + QString(n - n / 2, QLatin1Char(' '));
    case AlignRight:
        return QString(n, QLatin1Char(' ')) + LTrimBlanks(text);
    default:
        return LTrimBlanks(text) + QString(n, QLatin1Char(' '));
    }
}

QString PadText(const QString &text, int width, int alignment)
{
    short a = static_cast<short>(alignment);
    return PadText(text, width, a);
}

QString FormatPicture(double value, const char *picture)
{
    return QString::fromStdString(rt::Format(value, picture));
}

double TextToDouble(const QString &text)
{
    // Unreadable text gives 0 just as "0" does; TextIsNumber tells them apart.
    return ReadNumber(text).value_or(0.0);
}

bool TextIsNumber(const QString &text)
{
    return ReadNumber(text).has_value();
}

bool TextIsTooLarge(const QString &text)
{
    if (text.trimmed().startsWith(QLatin1Char('-')) || ReadNumber(text))
        return false;
    // Written as a number: it reads with every digit 0. Past the range, it is too large or too small, as
    // the power of its first significant digit tells.
    QString zeros = text;
    // Example: "1E400" becomes "0E000", which reads, and its power of 400 makes it too large.
    // "1E-400" has power -400 and is not.
    for (QChar &c : zeros)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            c = QLatin1Char('0');
    for (const NumberForm &form : NumberForms())
        if (ParseWith(zeros, form.decimal, form.group, form.groups))
            return DecimalPower(text, form.decimal) > 0;
    return false;
}

QString YesNoText(double value)
{
    return value != 0.0 ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString YesNoText(int value)
{
    return YesNoText(static_cast<double>(value));
}

QString YesNoText(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString YesNoText(const QString &value)
{
    // Numeric text is judged by its value, so "0" is No; other text is Yes when it contains "true"
    // in any case.
    if (auto n = ReadNumber(value))
        return YesNoText(*n);
    return YesNoText(value.toUpper().contains(QLatin1String("TRUE")));
}

double MaxValue(double a, double b)
{
    // With a NaN on either side the comparison fails and b is returned.
    return a > b ? a : b;
}

int RoundUp(double x)
{
    if (!std::isfinite(x))
        rt::Raise(rt::ErrOverflow);
    // Rounds towards plus infinity: 2.1 gives 3, -2.1 gives -2, and whole numbers stay.
    double r = std::floor(x) == x ? x : std::floor(x) + 1.0;
    // Tested before the cast, whose result is undefined outside the range of int.
    if (r < -2147483648.0 || r > 2147483647.0)
        rt::Raise(rt::ErrOverflow);
    return static_cast<int>(r);
}

QString CapitalizePath(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Looks at the preceding character, so "my FILES/a.txt" becomes "My Files/A.txt".
        const bool start = i == 0 || IsSeparator(text[i - 1]) || text[i - 1] == QLatin1Char(' ');
        out[i] = start ? text[i].toUpper() : text[i].toLower();
    }
    return out;
}

QString ShortenPath(const QString &path, int maximum)
{
    // File names are case-sensitive here: the path is shown in its own case, so that what the user reads
    // names the file that is meant.
    if (path.size() <= maximum)
        return path;
    // Three leading characters, three dots and the end make exactly `maximum`: for 20, 3 + 3 + 14.
    // Below 7 the whole file name is kept instead, and the result may be longer than `maximum`.
    if (maximum >= 7)
        return path.left(3) + QStringLiteral("...") + path.right(maximum - 6);
    return path.left(3) + QStringLiteral("...") + FileNameOfPath(path);
}

QString FolderOfPath(const QString &path)
{
    const qsizetype at = LastSeparator(path);
    // Text without a separator is taken as a folder name as a whole.
    if (at < 0)
        return path + QLatin1Char('\\');
    return path.left(at + 1);
}

QString FileNameOfPath(const QString &path)
{
    const qsizetype at = LastSeparator(path);
    // A bare name gives an empty string, not the name itself; FileExistsOrLocate then does not
    // search for it.
    if (at < 0)
        return QString();
    return path.mid(at + 1);
}

int SplitText(const QString &text, const QString &delimiter, rt::AutoArray<QString> &parts)
{
    // Here `parts` is left untouched, so callers must go by the count returned.
    if (text.isEmpty() || delimiter.isEmpty() || delimiter.size() >= text.size())
        return 0;
    const QStringList pieces = text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
    const long n = static_cast<long>(pieces.size());
    // The pieces lie in slots 1 to n and slot 0 stays unused. Empty pieces count: "a,,b" split at
    // "," gives 3.
    parts.Dim(0, n);
    for (long i = 0; i < n; ++i)
        parts(i + 1) = pieces[i];
    return static_cast<int>(n);
}

QString DocumentsFolder()
{
    // The order of precedence is the override, the environment variable, the system's documents
    // folder, then the home folder.
    if (!DocumentsOverride().isEmpty())
        return DocumentsOverride();
    const QString env = qEnvironmentVariable("TARV_DOCUMENTS_FOLDER");
    if (!env.isEmpty())
        return WithoutClosingSeparator(env);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return WithoutClosingSeparator(folder);
}

void SetDocumentsFolder(const QString &folder)
{
    // An empty folder removes the override and brings back the other sources.
    DocumentsOverride() = folder.isEmpty() ? QString() : WithoutClosingSeparator(folder);
}

bool CreateUserFilesFolder()
{
    const QString folder = DocumentsFolder() + QStringLiteral("/DELV/TARV Files");
    // Creates missing parent folders as well, and also succeeds when the folder is already there.
    return QDir().mkpath(folder);
}

QString UserFilesFolder()
{
    // The outcome is ignored: the path is returned even when the folder could not be made.
    CreateUserFilesFolder();
    return DocumentsFolder() + QStringLiteral("/DELV/TARV Files/");
}

bool FileExistsOrLocate(QString &path, bool search, QString &errorText)
{
    try {
        if (path.isEmpty())
            return false;
        const QFileInfo info(path);
        // A folder or a hidden file of that name does not count as found.
        if (info.exists() && info.isFile() && !info.isHidden())
            return true;
        if (!search)
            return false;
        const QString name = FileNameOfPath(path);
        if (name.isEmpty())
            return false;
        // Asking for the folder also creates it, so a search can leave a new empty folder behind.
        const QString root = WithoutClosingSeparator(UserFilesFolder());
        QString best;
        int bestRank = 0;   // 2 exact name, 1 same name in another case
        int bestDepth = 0;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString found = it.next();
            const QString foundName = it.fileName();
            int rank = foundName == name ? 2 : foundName.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
            if (rank == 0)
                continue;
            const int depth = static_cast<int>(found.count(QLatin1Char('/')));
            // Exact case beats another case, then the shallower file wins, then the path that
            // sorts first. The choice thus does not depend on the order in which the file system
            // lists the files.
            if (rank > bestRank || (rank == bestRank && (depth < bestDepth || (depth == bestDepth && found < best)))) {
                best = found;
                bestRank = rank;
                bestDepth = depth;
            }
        }
        if (best.isEmpty())
            return false;
        // The caller's path changes only when a file was found.
        path = QDir::toNativeSeparators(best);
        return true;
    } catch (const rt::RuntimeError &e) {
        errorText = QString::fromStdString(e.description());
    } catch (const std::exception &e) {
        errorText = QString::fromLocal8Bit(e.what());
    }
    return false;
}

bool FileExistsOrLocate(QString &path, bool search)
{
    // For callers that need only the outcome; the error text is dropped.
    QString ignored;
    return FileExistsOrLocate(path, search, ignored);
}

} // namespace tarv
