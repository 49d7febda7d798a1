#pragma once
// What the report writers share: figures that may be missing ("n/a" in the text), rules, blanks and the
// title's date.

#include "common/TARVModule.h"
#include "feeding/ScenarioSheet.h"
#include "feeding/UnitConversion.h"

#include "VbDate.h"

#include <QString>

#include <cmath>
#include <optional>

namespace tarv::reporttext {

// A figure of a report; missing where it cannot be computed (a division by zero, a day outside the run).
using Figure = std::optional<double>;

// a / b; missing when either is missing, b is 0 or the result is not a finite number.
inline Figure Ratio(Figure a, Figure b)
{
    if (!a || !b || *b == 0)
        return std::nullopt;
    const double r = *a / *b;
    if (!std::isfinite(r))
        return std::nullopt;
    return r;
}

// The figure right-aligned in exactly width characters with the given decimals, or "n/a" padded to width
// when it is missing or does not fit.
inline QString Fixed(Figure value, int width, int decimals)
{
    if (!value || !std::isfinite(*value))
        return FormatFixedNumber(QStringLiteral("n/a"), width, decimals);
    return FormatFixedNumber(*value, width, decimals);
}

inline QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }
inline QString Rule(char c, int n) { return QString(n, QLatin1Char(c)); }

// The date and time of writing as the report titles show it.
inline QString TitleDate(double now) { return QString::fromStdString(rt::FormatDate(now, "mmm/dd/yyyy hh:mm")); }

// Kilograms (or kg/d) as printed: pounds in English units.
inline Figure Weight(Figure kg, bool metric, const ModelSettingsArray &settings)
{
    if (!kg || metric)
        return kg;
    return UnitConv(settings, *kg, UnitCode::KilogramsToPounds);
}

// A price per kg as printed: per lb in English units.
inline Figure PerWeight(Figure perKg, bool metric, const ModelSettingsArray &settings)
{
    if (!perKg || metric)
        return perKg;
    return UnitConv(settings, *perKg, UnitCode::PoundsToKilograms);
}

} // namespace tarv::reporttext
