#pragma once
// Shared routines of the program: fixed-width report text, lenient number reading, path texts, the
// user files folder and the file test with relocation.
// Path routines accept both "\" and "/" as separators, so that paths stored by the Windows program and
// Linux paths both work.

#include "AutoArray.h"

#include <QString>

namespace tarv {

// Alignment codes of FormatFixedNumber and PadText.
enum Alignment : short { AlignLeft = 1, AlignCentre = 2, AlignRight = 3 };

// The number as text of exactly width characters (decimals places, rounded half away from zero), or
// "n/a" padded to width when it does not fit. Alignment 0 is turned into 3 (right) in the caller's
// variable. A text that reads as a number is formatted as that number; other text is padded as it is.
// Error 5 when decimals > 0 and width < decimals + 2 and the value fits the short form.
QString FormatFixedNumber(double value, int width, int decimals, short &alignment);
QString FormatFixedNumber(const QString &value, int width, int decimals, short &alignment);
// The same with an alignment that is not written back.
QString FormatFixedNumber(double value, int width, int decimals, int alignment = AlignRight);
QString FormatFixedNumber(const QString &value, int width, int decimals, int alignment = AlignRight);

// The text padded with blanks to width (1 left, 2 centred, 3 right), or cut to its first width
// characters; an empty text gives an empty result. An alignment outside 1..3 becomes 1 in the caller's
// variable. Left and right alignment drop the text's leading blanks after counting them.
QString PadText(const QString &text, int width, short &alignment);
QString PadText(const QString &text, int width, int alignment = AlignLeft);

// A number typed into a box or a grid cell, or read from a text file: surrounding blanks, a sign, the
// locale's decimal and thousands separators (and "." and "," as in files) and an exponent are accepted;
// empty or invalid text gives 0.
double TextToDouble(const QString &text);
// Strict form: whether the whole text reads as a number in that way.
bool TextIsNumber(const QString &text);
// Whether the text is written as such a number but is larger than the largest number held (about
// 1.8E+308, "1e999"): the readings above take it as no number.
bool TextIsTooLarge(const QString &text);

// A number through a format picture ("#,##0.00", "###.0%").
QString FormatPicture(double value, const char *picture);

// "Yes" or "No": a check-box state or number gives "Yes" unless it is 0; a text gives "Yes" when it is
// a number other than 0 or contains "TRUE" in any case.
QString YesNoText(double value);
QString YesNoText(int value);
QString YesNoText(bool value);
QString YesNoText(const QString &value);

// The larger of the two; equal values give b.
double MaxValue(double a, double b);

// The smallest whole number not below x; error 6 when it does not fit a 32-bit integer.
int RoundUp(double x);

// The first character and every character after "\", "/" or a blank in upper case, all else lower case.
QString CapitalizePath(const QString &text);

// The path in its own case, shortened with "..." when longer than maximum: the first 3 characters, "...",
// then the last maximum - 6 characters (maximum 7 or more) or the file name (below 7).
QString ShortenPath(const QString &path, int maximum);

// The text before the last separator followed by that separator ("\" when the path has none).
QString FolderOfPath(const QString &path);
// The text after the last separator; empty when there is none.
QString FileNameOfPath(const QString &path);

// Splits text at delimiter into parts(1..n) (parts(0) unused) and returns n. Returns 0 and leaves parts
// as they were when the text or the delimiter is empty or the delimiter is not shorter than the text.
int SplitText(const QString &text, const QString &delimiter, rt::AutoArray<QString> &parts);

// The user's documents folder (no closing separator). Overridden by SetDocumentsFolder or, when that
// was not called, by the environment variable TARV_DOCUMENTS_FOLDER.
QString DocumentsFolder();
void SetDocumentsFolder(const QString &folder);   // an empty text goes back to the default
// DocumentsFolder + "/DELV/TARV Files/" (with the closing "/"), created with every missing folder
// above it when it does not exist yet.
QString UserFilesFolder();
// Creates the user files folder; false when it cannot be created.
bool CreateUserFilesFolder();

// True when a normal file (not a folder, not hidden) is at path. Otherwise, with search on, looks for a
// file of the same name under the user files folder (an exact-case name first, then any case) and,
// when one is found, writes its path into the caller's variable and gives True. An empty path gives
// False without searching. On an error, errorText gets its description and the result is False.
bool FileExistsOrLocate(QString &path, bool search, QString &errorText);
bool FileExistsOrLocate(QString &path, bool search);

} // namespace tarv
