#pragma once
// Number <-> text rules of the desktop runtime: Str, Format pictures, Val, IsNumeric, the whole-number
// conversions with halves to even, Round and 32-bit float narrowing. Text is UTF-8; the decimal point
// is always "." (the program's files and reports are written that way whatever the locale).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// Str(x): a leading blank for a non-negative number, "-" for a negative one; up to 15 significant
// digits; no zero before the point (" .5", "-.5"); exponent form outside 1E-5 .. 1E+15 (" 1E+16").
std::string Str(double value);

// Str of a 32-bit float (a Single): the same form with up to 7 significant digits (" .1" for 0.1f).
std::string StrSingle(float value);

// Str without the leading blank of a non-negative number: ".5", "-.5", "3", "1E+16". This is how the
// sequential file writer writes numbers.
std::string NumberText(double value);

// Str for a data file: Str's text when it reads back (ParseNumber) to the same value, as every value
// of up to 15 significant digits does; otherwise the fewest digits, 16 or 17, that read back
// (1.7976931348623157E+308, whose 15-digit form overflows; .3333333333333333). A value that is not
// finite has no text that reads back: error 6.
std::string FileStr(double value);

// The text a number has when it is joined to a string (CStr): 15 significant digits with a zero before
// the point ("0.5", "-0.5", "1E+16").
std::string CStr(double value);

// Format(x, picture): number pictures with "0" (digit always shown), "#" (digit shown only when
// significant), "." (decimal point), "," (thousands separator between digit placeholders; directly
// left of the point or at the end of the digits it divides by 1000), "%" (multiplies by 100, shown),
// "\c" and "..." literals, any other character as itself, and up to three sections "pos;neg;zero".
// The value is rounded half away from zero at the picture's decimals (on its 15-digit decimal form).
// An empty picture gives CStr(x). A value that rounds to zero shows no minus sign. A date picture
// (see VbDate.h) formats the value as an automation date. A text picture ("@" a character or a blank,
// "&" a character or nothing, filled from the right: "@@@@@@@" right-aligns in 7 characters) places
// CStr(x) as text. Exponent pictures ("0.00E+00") and the named
// formats ("Fixed", "Standard", ...) are not supported.
std::string Format(double value, std::string_view picture);

// Format of a text: a text picture places the text as it is; otherwise a text that reads as a number
// (IsNumeric) is formatted as that number; with a date picture, a text that reads as a date is formatted
// as that date; any other text comes back as it is.
std::string Format(std::string_view text, std::string_view picture);

// Reads a number written in the invariant form: blanks around, a sign, digits, thousands separators
// (group) between integer digits, one decimal point (decimal), an exponent (E or D), or &H / &O whole
// numbers. The whole text must be the number. Nothing for anything else, or when it overflows.
std::optional<double> ParseNumber(std::string_view text, char decimal = '.', char group = ',');

// IsNumeric(text): ParseNumber succeeds.
bool IsNumeric(std::string_view text);

// Lenient conversion: the number the text holds, 0 for empty or invalid text.
double ToNumberOrZero(std::string_view text);

// Val(text): the number at the start of the text; blanks, tabs and line feeds are skipped anywhere;
// reading stops at the first character that cannot continue the number; "." is the decimal point;
// &H and &O prefixes read hexadecimal and octal. Empty or no number gives 0.
double Val(std::string_view text);

// Whole-number conversions with halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2); error 6 "Overflow"
// when the result does not fit (or the value is not finite).
std::int32_t CLng(double value);
std::int16_t CInt(double value);
// Conversion of text as the runtime does it: the text must be numeric (else error 13 "Type mismatch").
std::int32_t CLng(std::string_view text);
double CDbl(std::string_view text);

// Round(x, digits): halves to even on the scaled value (Round(2.5) = 2, Round(0.125, 2) = 0.12);
// error 5 for negative digits.
double Round(double value, int digits = 0);

// Int(x): largest whole number not above x; Fix(x): x without its fraction.
double Int(double value);
double Fix(double value);

// CSng(x): narrowed to a 32-bit float; error 6 when out of its range.
float CSng(double value);

// Sgn(x): -1, 0 or 1.
int Sgn(double value);

// Blank-trimming helpers of the runtime (spaces only, as LTrim/RTrim/Trim do).
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);
std::string Trim(std::string_view text);
std::string UCase(std::string_view text);   // ASCII letters only
std::string LCase(std::string_view text);   // ASCII letters only

} // namespace rt
