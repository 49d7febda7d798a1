/*
 * Turns run-time error numbers into RuntimeError exceptions with their standard texts, and holds
 * the checked functions that are not inline. One overload of Raise looks the text up in
 * ErrorDescription, the other takes it from the caller. Sqr and Log test their argument before
 * they compute, so a value below their range ends in an exception instead of a NaN or an infinity.
 */
#include "RuntimeError.h"

#include <cmath>

namespace rt {

std::string ErrorDescription(int number)
{
    switch (number) {
    case 3: return "Return without GoSub";
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 10: return "This array is fixed or temporarily locked";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 51: return "Internal error";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 70: return "Permission denied";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 91: return "Object variable or With block variable not set";
    case 429: return "ActiveX component can't create object";
    default: return "Application-defined or object-defined error";
    }
}

// The base class is initialised first and copies the text for what(); only after that is
// description moved into the member.
RuntimeError::RuntimeError(int number, std::string description, std::string source)
    : std::runtime_error(description), number_(number), description_(std::move(description)),
      source_(std::move(source))
{
}

RuntimeError::RuntimeError(int number) : RuntimeError(number, ErrorDescription(number)) {}

void Raise(int number, const std::string &source)
{
    throw RuntimeError(number, ErrorDescription(number), source);
}

void Raise(int number, const std::string &description, const std::string &source)
{
    throw RuntimeError(number, description, source);
}

double Sqr(double value)
{
    if (value < 0.0)
        Raise(ErrInvalidCall);
    return std::sqrt(value);
}

double Log(double value)
{
    // Written as a negation so that NaN, for which every ordering comparison is false, is refused
    // along with 0 and negative values.
    if (!(value > 0.0))
        Raise(ErrInvalidCall);
    return std::log(value);
}

} // namespace rt
