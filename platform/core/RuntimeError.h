#pragma once
// Run-time errors as the program reports them: a number, a description and a source.

#include <cmath>
#include <stdexcept>
#include <string>

namespace rt {

enum ErrorNumber : int {
    ErrInvalidCall = 5,        // "Invalid procedure call or argument"
    ErrOverflow = 6,           // "Overflow"
    ErrOutOfMemory = 7,        // "Out of memory"
    ErrSubscript = 9,          // "Subscript out of range"
    ErrDivisionByZero = 11,    // "Division by zero"
    ErrTypeMismatch = 13,      // "Type mismatch"
    ErrFileNotFound = 53,      // "File not found"
    ErrInputPastEnd = 62,      // "Input past end of file"
    ErrPathNotFound = 76,      // "Path not found"
    ErrBadFileName = 52,       // "Bad file name or number"
    ErrPermissionDenied = 70,  // "Permission denied"
    ErrDeviceIO = 57,          // "Device I/O error"
    ErrInternal = 51,          // "Internal error"
};

// The standard description of a run-time error number ("Application-defined or object-defined error"
// for numbers without one).
std::string ErrorDescription(int number);

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, std::string description, std::string source = {});
    explicit RuntimeError(int number);

    int number() const noexcept { return number_; }
    const std::string &description() const noexcept { return description_; }
    const std::string &source() const noexcept { return source_; }
    void setSource(std::string source) { source_ = std::move(source); }

private:
    int number_;
    std::string description_;
    std::string source_;
};

[[noreturn]] void Raise(int number, const std::string &source = {});
[[noreturn]] void Raise(int number, const std::string &description, const std::string &source);

// Checked arithmetic: the operations that end a call with a run-time error instead of giving inf or NaN.
// The checks are inline (the growth model runs them thousands of times a call); raising stays out of line.
inline double Finite(double value);                  // 6 when value is inf or NaN
inline double Div(double numerator, double denominator);   // 11 when denominator is 0 (6 for 0 / 0)
inline double Pow(double base, double exponent);     // 5 for a negative base with a fractional exponent,
                                                     // 11 for 0 to a negative power, 6 on overflow
// Pow when std::pow(base, exponent) has already been taken (a power used more than once): the same
// checks, in the same order, then the power.
inline double CheckedPower(double base, double exponent, double power);
double Sqr(double value);                            // 5 for a negative value
double Log(double value);                            // 5 for a value of 0 or less
inline double Exp(double value);                     // 6 on overflow

inline double Finite(double value)
{
    if (!std::isfinite(value)) [[unlikely]]
        Raise(ErrOverflow);
    return value;
}

inline double Div(double numerator, double denominator)
{
    // 0 / 0 is an invalid operation, which the runtime reports as an overflow.
    if (denominator == 0.0) [[unlikely]]
        Raise(numerator == 0.0 || std::isnan(numerator) ? ErrOverflow : ErrDivisionByZero);
    return Finite(numerator / denominator);
}

inline double CheckedPower(double base, double exponent, double power)
{
    if (base < 0.0 && exponent != std::floor(exponent)) [[unlikely]]
        Raise(ErrInvalidCall);
    if (base == 0.0 && exponent < 0.0) [[unlikely]]
        Raise(ErrDivisionByZero);
    return Finite(power);
}

inline double Pow(double base, double exponent)
{
    return CheckedPower(base, exponent, std::pow(base, exponent));
}

inline double Exp(double value)
{
    return Finite(std::exp(value));
}

} // namespace rt
