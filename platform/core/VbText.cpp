/*
 * Turns numbers into text and text into numbers, applies pictures to both, and holds the numeric
 * conversions, rounding and simple string functions. Number output starts from General, which does
 * not depend on the C locale. Format tries a text picture first, then a date picture, which goes
 * to the date functions, and last a number picture, whose sections are split, parsed and filled by
 * FormatSection. ParseNumber is the strict reader behind CDbl, IsNumeric and Format, and accepts
 * only text that is a number as a whole, while Val reads as far as it can.
 */
#include "VbText.h"

#include "RuntimeError.h"
#include "VbDate.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace rt {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// %.<digits>G with the runtime's look (upper-case exponent with a sign and at least two digits), and
// "." as the decimal point whatever the C locale says.
std::string General(double value, int digits)
{
    // Also catches negative zero, which compares equal to 0.0 and would otherwise print with a
    // minus sign.
    if (value == 0.0)
        return "0";
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    char buf[64];
    // The general form changes to an exponent once the number needs more whole digits than asked
    // for: with 15 digits, 1e15 becomes "1E+15".
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    std::string s(buf, r.ptr);
    for (char &c : s)
        if (c == 'e')
            c = 'E';
    return s;
}

std::string General15(double value) { return General(value, 15); }

// Drops the zero before the decimal point: "0.5" -> ".5", "-0.5" -> "-.5".
std::string DropLeadingZero(std::string s)
{
    if (s.size() >= 2 && s[0] == '0' && s[1] == '.')
        s.erase(0, 1);
    else if (s.size() >= 3 && s[0] == '-' && s[1] == '0' && s[2] == '.')
        s.erase(1, 1);
    return s;
}

// The decimal digits of |value| to 15 significant digits: value = 0.digits x 10^point.
void Digits15(double value, std::string &digits, int &point)
{
    value = std::fabs(value);
    if (value == 0.0) {
        digits = "0";
        point = 1;
        return;
    }
    char buf[64];
    // One digit before the point and 14 after it make 15. 1234.5 is written as
    // 1.23450000000000e+03 and ends up as digits "12345" with point 4; 0.05 gives "5" with point
    // -1.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    // d.dddddddddddddde[+-]xx
    std::string s(buf, r.ptr);
    std::size_t e = s.find('e');
    digits.clear();
    for (std::size_t i = 0; i < e; ++i)
        if (IsDigit(s[i]))
            digits.push_back(s[i]);
    // The exponent counts from after the first digit, while point counts from before it, hence the
    // extra one.
    point = std::atoi(s.c_str() + e + 1) + 1;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

// round_half_away(|value| x 10^decimals) as a decimal digit string (no leading zeros, "0" for zero).
std::string ScaledRounded(double value, int decimals)
{
    std::string digits;
    int point = 0;
    Digits15(value, digits, point);
    if (digits == "0")
        return "0";
    int keep = point + decimals;   // digits that form the whole part of value x 10^decimals
    // The first digit lies at least one place below the rounding position, so the value is under a
    // tenth of a unit and cannot round up.
    if (keep < 0)
        return "0";
    // The first digit is itself the rounding digit: 0.5 without decimals gives "1", 0.4 gives "0".
    if (keep == 0)
        return digits[0] >= '5' ? "1" : "0";
    std::string whole = digits.substr(0, std::min<std::size_t>(keep, digits.size()));
    // Trailing zeros were stripped from the digits and are put back up to the unit: 1200 has
    // digits "12" and keep 4.
    if (static_cast<int>(whole.size()) < keep)
        whole.append(keep - whole.size(), '0');
    char next = keep < static_cast<int>(digits.size()) ? digits[keep] : '0';
    if (next >= '5') {
        // Carries through trailing nines. 9.995 with 2 decimals holds "999" and becomes "000", and
        // the 1 put in front makes "1000", that is 10.00.
        int i = static_cast<int>(whole.size()) - 1;
        while (i >= 0 && whole[i] == '9') {
            whole[i] = '0';
            --i;
        }
        if (i < 0)
            whole.insert(whole.begin(), '1');
        else
            ++whole[i];
    }
    std::size_t nz = whole.find_first_not_of('0');
    return nz == std::string::npos ? "0" : whole.substr(nz);
}

// One section of a number picture, parsed.
struct Token {
    // FormatText uses the same type, with Digit standing for an "@" or "&" slot and that character
    // kept in placeholder.
    enum Kind { Digit, Point, Literal } kind;
    char placeholder = 0;   // '0' or '#'
    std::string text;       // literal text
    bool fraction = false;
    explicit Token(Kind k, char ph = 0, std::string t = {}) : kind(k), placeholder(ph), text(std::move(t)) {}
};

// What FormatSection needs to know before it writes anything: tokens in picture order, and counts
// taken over the whole section. For "#,##0.0#" that is four integer placeholders, minInt 1,
// maxFrac 2, minFrac 1 and grouping on.
struct Picture {
    std::vector<Token> tokens;
    int intPlaceholders = 0;
    int minInt = 0;       // integer digits always shown (from the first "0" to the point)
    int maxFrac = 0;
    int minFrac = 0;      // fraction digits always shown (up to the last "0")
    bool grouping = false;
    int thousandScale = 0;
    int percents = 0;
    bool hasDigits = false;
};

// Reads one section from left to right. The meaning of a comma depends on the placeholders after
// it, so commas are only recorded during the scan and judged once the total is known.
Picture ParsePicture(std::string_view pic)
{
    Picture p;
    bool afterPoint = false;
    bool seenFirstZero = false;
    int intCount = 0;
    int zeroIntFrom = -1;
    int fracCount = 0;
    int lastFracZero = 0;
    // Commas: remembered with the number of integer placeholders before them.
    std::vector<int> commaAt;
    for (std::size_t i = 0; i < pic.size(); ++i) {
        char c = pic[i];
        if (c == '0' || c == '#') {
            Token t{Token::Digit};
            t.placeholder = c;
            t.fraction = afterPoint;
            p.tokens.push_back(t);
            p.hasDigits = true;
            if (afterPoint) {
                ++fracCount;
                if (c == '0')
                    lastFracZero = fracCount;
            } else {
                // Only the first "0" counts: every integer place from there to the point is shown,
                // so "0#" always shows two digits.
                if (c == '0' && !seenFirstZero) {
                    seenFirstZero = true;
                    zeroIntFrom = intCount;
                }
                ++intCount;
            }
        } else if (c == '.' && !afterPoint) {
            // Only the first point separates the fraction; a later point or comma becomes literal
            // text.
            afterPoint = true;
            p.tokens.push_back(Token{Token::Point});
        } else if (c == ',' && !afterPoint) {
            commaAt.push_back(intCount);
        } else if (c == '%') {
            // The sign is shown where it stands, and each one also multiplies the value by 100 in
            // FormatSection.
            ++p.percents;
            p.tokens.push_back(Token{Token::Literal, 0, "%"});
        } else if (c == '\\' && i + 1 < pic.size()) {
            p.tokens.push_back(Token{Token::Literal, 0, std::string(1, pic[++i])});
        } else if (c == '"') {
            std::size_t end = pic.find('"', i + 1);
            if (end == std::string_view::npos)
                end = pic.size();
            p.tokens.push_back(Token{Token::Literal, 0, std::string(pic.substr(i + 1, end - i - 1))});
            i = end;
        } else {
            p.tokens.push_back(Token{Token::Literal, 0, std::string(1, c)});
        }
    }
    p.intPlaceholders = intCount;
    p.minInt = zeroIntFrom < 0 ? 0 : intCount - zeroIntFrom;
    p.maxFrac = fracCount;
    p.minFrac = lastFracZero;
    // A run of commas right after the last integer placeholder scales; a comma with placeholders on both
    // sides groups thousands.
    for (int at : commaAt) {
        // In "#,##0" the comma is recorded at 1 of 4 and groups; in "0,," both are recorded at 1
        // of 1 and divide by 1000 twice. A comma before the first placeholder has no effect.
        if (at == intCount && intCount > 0)
            ++p.thousandScale;
        else if (at > 0 && at < intCount)
            p.grouping = true;
    }
    return p;
}

// Semicolons in quotes or after a backslash do not split. There is at least one section, even for
// an empty picture, so callers may use the first without a check. The results are views into the
// picture and must not outlive it.
std::vector<std::string_view> SplitSections(std::string_view pic)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < pic.size(); ++i) {
        char c = pic[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == '\\' && !quoted)
            ++i;
        else if (c == ';' && !quoted) {
            out.push_back(pic.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(pic.substr(start));
    return out;
}

std::string Group(const std::string &digits)
{
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes wherever a multiple of three digits remains: "1234567" gets one with 6 and
        // with 3 left.
        if (i > 0 && (n - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// Rounds first, then distributes digits. 1234.5 in "#,##0.00" is scaled to "123450", split into
// "1234" and "50", grouped to "1,234" and written as "1,234.50". The caller turns showMinus off
// when the section carries its own mark for negative numbers.
std::string FormatSection(double value, std::string_view section, bool showMinus)
{
    Picture p = ParsePicture(section);
    double v = std::fabs(value);
    for (int i = 0; i < p.percents; ++i)
        v *= 100.0;
    for (int i = 0; i < p.thousandScale; ++i)
        v /= 1000.0;
    if (!std::isfinite(v))   // a percentage of a number near the largest Double
        Raise(ErrOverflow);

    std::string intStr;
    std::string fracStr;
    bool zero = true;
    if (p.hasDigits) {
        std::string scaled = ScaledRounded(v, p.maxFrac);
        // Taken after rounding, so -0.001 in "0.00" prints "0.00" without a minus.
        zero = scaled == "0";
        // Makes sure a whole digit exists before the split: 0.05 with two decimals is "5", padded
        // to "005", giving "0" and "05".
        if (static_cast<int>(scaled.size()) <= p.maxFrac)
            scaled.insert(0, p.maxFrac + 1 - scaled.size(), '0');
        intStr = scaled.substr(0, scaled.size() - p.maxFrac);
        fracStr = scaled.substr(scaled.size() - p.maxFrac);
        // The whole part loses its zeros first and gets back only as many as the picture demands,
        // so 0.05 starts with the point in "#.##" but with "0." in "0.00".
        std::size_t nz = intStr.find_first_not_of('0');
        intStr = nz == std::string::npos ? std::string() : intStr.substr(nz);
        if (static_cast<int>(intStr.size()) < p.minInt)
            intStr.insert(0, p.minInt - intStr.size(), '0');
        while (static_cast<int>(fracStr.size()) > p.minFrac && fracStr.back() == '0')
            fracStr.pop_back();
        // Grouping follows the zero padding, so that padded zeros are grouped too: 5 in "0,000"
        // gives "0,005".
        if (p.grouping)
            intStr = Group(intStr);
    } else {
        // Without digit placeholders only literals are written, and the value decides nothing but
        // the minus sign.
        zero = v == 0.0;
    }

    std::string out;
    // The minus goes before the whole section, literals included: -5 in "$0" gives "-$5".
    if (showMinus && value < 0.0 && !zero)
        out.push_back('-');
    // Integer digits fill the placeholders from the right; digits beyond them go at the first one.
    int intLen = static_cast<int>(intStr.size());
    int intSeen = 0;
    int fracSeen = 0;
    for (const Token &t : p.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Point:
            // Without integer placeholders the integer digits (if any) stand before the point.
            if (p.intPlaceholders == 0)
                out += intStr;
            // Written even when no fraction digit follows, so 5 in "#.##" gives "5.".
            out.push_back('.');
            break;
        case Token::Digit:
            if (!t.fraction) {
                int slotsAfter = p.intPlaceholders - intSeen - 1;  // placeholders to the right of this one
                if (p.grouping) {
                    // The separators make the digits longer than the placeholders, so the grouped
                    // text is written in one piece at the first placeholder and the others write
                    // nothing.
                    if (intSeen == 0)
                        out += intStr;
                } else if (intSeen == 0) {
                    // The first placeholder also takes the surplus. In "000-0000" the number
                    // 12345678 has 8 digits and 6 slots to the right, so it takes "12" and the
                    // result is "1234-5678".
                    int take = intLen - slotsAfter;
                    if (take > 0)
                        out += intStr.substr(0, take);
                } else {
                    // Negative when the number has fewer digits than places. Required zeros were
                    // already padded, so such a place shows nothing.
                    int idx = intLen - slotsAfter - 1;
                    if (idx >= 0 && idx < intLen)
                        out.push_back(intStr[idx]);
                }
                ++intSeen;
            } else {
                // Optional trailing zeros were trimmed, so later "#" places may have no digit
                // left.
                if (fracSeen < static_cast<int>(fracStr.size()))
                    out.push_back(fracStr[fracSeen]);
                ++fracSeen;
            }
            break;
        }
    }
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A picture for text: "@" or "&" placeholders outside literals and no digit placeholder.
bool IsTextPicture(std::string_view pic)
{
    bool at = false;
    bool ampersand = false;
    for (std::size_t i = 0; i < pic.size(); ++i) {
        char c = pic[i];
        if (c == '\\') {
            ++i;
        } else if (c == '"') {
            std::size_t end = pic.find('"', i + 1);
            i = end == std::string_view::npos ? pic.size() : end;
        } else if (c == '0' || c == '#') {
            return false;
        } else if (c == '@') {
            at = true;
        } else if (c == '&') {
            ampersand = true;
        } else if (c == ';') {
            break;
        }
    }
    // "&" alone may be a literal of a date picture ("mmm & yyyy").
    return at || (ampersand && !IsDatePicture(pic));
}

// The text placed in a text picture: placeholders are filled from the right, "@" showing a blank and
// "&" nothing where the text has no character left; characters beyond the placeholders stand before
// the first one. Other picture characters are literals.
std::string FormatText(std::string_view text, std::string_view picture)
{
    std::string_view pic = SplitSections(picture)[0];
    std::vector<Token> tokens;
    std::size_t slots = 0;
    for (std::size_t i = 0; i < pic.size(); ++i) {
        char c = pic[i];
        if (c == '@' || c == '&') {
            tokens.emplace_back(Token::Digit, c);
            ++slots;
        } else if (c == '\\' && i + 1 < pic.size()) {
            tokens.emplace_back(Token::Literal, 0, std::string(1, pic[++i]));
        } else if (c == '"') {
            std::size_t end = pic.find('"', i + 1);
            if (end == std::string_view::npos)
                end = pic.size();
            tokens.emplace_back(Token::Literal, 0, std::string(pic.substr(i + 1, end - i - 1)));
            i = end;
        } else {
            tokens.emplace_back(Token::Literal, 0, std::string(1, c));
        }
    }
    // Characters, not bytes: a UTF-8 sequence fills one placeholder.
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        // UTF-8 continuation bytes have the top bits 10 and stay with the byte that starts the
        // character.
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            ++n;
        chars.push_back(text.substr(i, n));
        i += n;
    }
    // At most one of extra and missing is above zero. Slots below missing are handled separately,
    // so the unsigned index extra + slot - missing cannot wrap around.
    const std::size_t extra = chars.size() > slots ? chars.size() - slots : 0;
    const std::size_t missing = slots > chars.size() ? slots - chars.size() : 0;
    std::string out;
    std::size_t slot = 0;
    for (const Token &t : tokens) {
        if (t.kind == Token::Literal) {
            out += t.text;
            continue;
        }
        if (slot == 0)
            for (std::size_t k = 0; k < extra; ++k)
                out += chars[k];
        if (slot < missing) {
            if (t.placeholder == '@')
                out.push_back(' ');
        } else {
            out += chars[extra + slot - missing];
        }
        ++slot;
    }
    return out;
}

} // namespace

// Numbers that are not negative get a blank where the minus would stand, and the zero before the
// point is dropped: 0.5 gives " .5" and -0.5 gives "-.5".
std::string Str(double value)
{
    if (value == 0.0)
        return " 0";
    if (!std::isfinite(value))
        return (value < 0.0 ? "" : " ") + General15(value);
    std::string s = DropLeadingZero(General15(value));
    return value < 0.0 ? s : " " + s;
}

std::string StrSingle(float value)
{
    if (value == 0.0f)
        return " 0";
    // Seven digits suit a float. Widened to a double, 0.1f is 0.100000001490116 to 15 digits, but
    // seven bring back ".1".
    std::string s = DropLeadingZero(General(static_cast<double>(value), 7));
    return value < 0.0f ? s : " " + s;
}

std::string NumberText(double value)
{
    std::string s = Str(value);
    return s[0] == ' ' ? s.substr(1) : s;
}

// Writes a number so that ParseNumber reads back the same Double. The usual 15 digits are kept
// when they suffice; 0.1 + 0.2 needs 17, because with fewer it would come back as 0.3. Values that
// are not finite are refused, since ParseNumber cannot read them.
std::string FileStr(double value)
{
    if (!std::isfinite(value))
        Raise(ErrOverflow);
    const std::string str = Str(value);
    // An empty result compares unequal to a number, so text that cannot be read back also moves on
    // to more digits.
    if (ParseNumber(str) == value)
        return str;
    std::string text;
    for (int digits = 16; digits <= 17; ++digits) {
        text = DropLeadingZero(General(value, digits));
        if (ParseNumber(text) == value)
            break;
    }
    return value < 0.0 ? text : " " + text;
}

// Unlike Str it adds no blank and keeps the zero before the point.
std::string CStr(double value)
{
    if (value == 0.0)
        return "0";
    return General15(value);
}

std::string Format(double value, std::string_view picture)
{
    // Comes first because the section and date formatters raise an error for such values.
    if (!std::isfinite(value))
        return General15(value);
    if (picture.empty())
        return CStr(value);
    if (IsTextPicture(picture))
        return FormatText(CStr(value), picture);
    if (IsDatePicture(picture))
        return FormatDate(value, picture);
    std::vector<std::string_view> sections = SplitSections(picture);
    // The second section gets the size alone, without a minus: -3 in "0.00;(0.00)" gives "(3.00)".
    // An empty section falls back to the first one with the minus.
    if (value < 0.0 && sections.size() >= 2 && !sections[1].empty())
        return FormatSection(value, sections[1], false);
    // Only an exact zero picks the third section; a small value that merely rounds to zero keeps
    // its own.
    if (value == 0.0 && sections.size() >= 3 && !sections[2].empty())
        return FormatSection(value, sections[2], false);
    return FormatSection(value, sections[0], true);
}

// A text picture takes the text as it is. Otherwise a number is tried before a date, so "3.15" is
// formatted as a number and not as March 15. Text that is neither comes back unchanged.
std::string Format(std::string_view text, std::string_view picture)
{
    if (IsTextPicture(picture))
        return FormatText(text, picture);
    if (auto n = ParseNumber(text)) {
        if (IsDatePicture(picture))
            return FormatDate(*n, picture);
        return Format(*n, picture);
    }
    if (IsDatePicture(picture)) {
        if (auto d = ParseDate(text))
            return FormatDate(*d, picture);
    }
    return std::string(text);
}

// Builds a cleaned copy that std::from_chars can read, with "." for the decimal character and no
// group characters. Blanks around the number are ignored, but any other leftover character makes
// the result empty.
std::optional<double> ParseNumber(std::string_view text, char decimal, char group)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    std::string_view s = text.substr(b, e - b);
    if (s.empty())
        return std::nullopt;

    std::size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    // &H / &O whole numbers.
    if (i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h' || s[i + 1] == 'O' || s[i + 1] == 'o')) {
        int base = (s[i + 1] == 'H' || s[i + 1] == 'h') ? 16 : 8;
        std::string_view digits = s.substr(i + 2);
        if (digits.empty())
            return std::nullopt;
        unsigned long long v = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
        // All digits must be used and fit in 64 bits: "&HFF" is 255, while "&HFG" is no number.
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
            return std::nullopt;
        double d = static_cast<double>(v);
        return negative ? -d : d;
    }

    std::string clean;
    // Only a minus is copied, because std::from_chars does not accept a leading plus.
    if (negative)
        clean.push_back('-');
    int intDigits = 0;
    int fracDigits = 0;
    while (i < s.size()) {
        char c = s[i];
        if (IsDigit(c)) {
            clean.push_back(c);
            ++intDigits;
            ++i;
        } else if (c == group && intDigits > 0 && i + 1 < s.size() && IsDigit(s[i + 1])) {
            ++i;
        } else {
            break;
        }
    }
    if (i < s.size() && s[i] == decimal) {
        clean.push_back('.');
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            clean.push_back(s[i]);
            ++fracDigits;
            ++i;
        }
    }
    // Refuses a sign or a decimal point standing alone.
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        // A "D" exponent is written as "e", the form std::from_chars understands. An exponent
        // letter without digits makes the text invalid here, whereas Val ignores it.
        clean.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            clean.push_back(s[i++]);
        int expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) {
            clean.push_back(s[i++]);
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    double v = 0.0;
    auto r = std::from_chars(clean.data(), clean.data() + clean.size(), v);
    if (r.ec != std::errc() || r.ptr != clean.data() + clean.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool IsNumeric(std::string_view text)
{
    return ParseNumber(text).has_value();
}

double ToNumberOrZero(std::string_view text)
{
    return ParseNumber(text).value_or(0.0);
}

// Reads the longest number at the start and gives 0 when there is none. Blanks are removed first,
// even between digits, so "1 2 3abc" is 123; group characters end the number, so "1,234" is 1.
double Val(std::string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            s.push_back(c);
    std::size_t i = 0;
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        unsigned long long v = 0;
        auto r = std::from_chars(s.data() + 2, s.data() + s.size(), v, base);
        // The end position is not checked, so trailing characters are ignored: "&HFFxyz" is 255.
        // No digits, or more than 64 bits, give 0.
        return r.ec == std::errc() ? static_cast<double>(v) : 0.0;
    }
    std::string clean;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        clean.push_back(s[i++]);
    int mantissa = 0;
    while (i < s.size() && IsDigit(s[i])) {
        clean.push_back(s[i++]);
        ++mantissa;
    }
    if (i < s.size() && s[i] == '.') {
        clean.push_back('.');
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            clean.push_back(s[i++]);
            ++mantissa;
        }
    }
    if (mantissa == 0)
        return 0.0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        // Looks ahead without moving on, and takes the exponent only if digits follow. "5 days"
        // has become "5days", whose "d" starts no exponent, and gives 5.
        std::size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exp.push_back(s[j++]);
        std::size_t digitsFrom = j;
        while (j < s.size() && IsDigit(s[j]))
            exp.push_back(s[j++]);
        if (j > digitsFrom)
            clean += exp;
    }
    const char *first = clean.data();
    if (*first == '+')
        ++first;
    double v = 0.0;
    auto r = std::from_chars(first, clean.data() + clean.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        Raise(ErrOverflow);
    return r.ec == std::errc() ? v : 0.0;
}

std::int32_t CLng(double value)
{
    if (!std::isfinite(value))
        Raise(ErrOverflow);
    double r = std::nearbyint(value);
    if (r < -2147483648.0 || r > 2147483647.0)
        Raise(ErrOverflow);
    return static_cast<std::int32_t>(r);
}

std::int16_t CInt(double value)
{
    if (!std::isfinite(value))
        Raise(ErrOverflow);
    double r = std::nearbyint(value);
    if (r < -32768.0 || r > 32767.0)
        Raise(ErrOverflow);
    return static_cast<std::int16_t>(r);
}

double CDbl(std::string_view text)
{
    auto v = ParseNumber(text);
    if (!v)
        Raise(ErrTypeMismatch);
    return *v;
}

// Fails in two ways: ErrTypeMismatch for text that is no number, ErrOverflow for a number too
// large.
std::int32_t CLng(std::string_view text)
{
    return CLng(CDbl(text));
}

// Rounds the binary product with halves to even, unlike the pictures of Format: Round(2.5, 0) is
// 2, while Format(2.5, "0") is "3".
double Round(double value, int digits)
{
    if (digits < 0)
        Raise(ErrInvalidCall);
    if (!std::isfinite(value))
        return value;
    // 10^22 is the largest power of ten a Double holds exactly, so beyond it the value is returned
    // as it is.
    if (digits > 22)
        return value;
    double scale = std::pow(10.0, digits);
    double scaled = value * scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0)   // 2^52: already whole
        return value;
    return std::nearbyint(scaled) / scale;
}

// The two differ only below zero: for -2.5 Int gives -3 and Fix gives -2.
double Int(double value) { return std::floor(value); }
double Fix(double value) { return std::trunc(value); }

float CSng(double value)
{
    // NaN needs its own test, because the comparison below is false for it; infinity is caught
    // there.
    if (std::isnan(value))
        Raise(ErrOverflow);
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        Raise(ErrOverflow);
    return static_cast<float>(value);
}

int Sgn(double value) { return value > 0.0 ? 1 : (value < 0.0 ? -1 : 0); }

// Only the space character is trimmed here and in RTrim; tabs and line ends stay.
std::string LTrim(std::string_view text)
{
    std::size_t b = text.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(text.substr(b));
}

std::string RTrim(std::string_view text)
{
    std::size_t e = text.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

std::string Trim(std::string_view text) { return LTrim(RTrim(text)); }

// Changes ASCII letters alone. The bytes of longer UTF-8 characters lie outside that range, so
// they and the length of the text stay as they are.
std::string UCase(std::string_view text)
{
    std::string s(text);
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string LCase(std::string_view text)
{
    std::string s(text);
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace rt
