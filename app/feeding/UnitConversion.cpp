/*
 * Converts one value by a code that selects both the factor and the direction; the text form
 * checks and parses its input, then hands it to the numeric form.
 */
#include "UnitConversion.h"

#include "common/TARVModule.h"

namespace tarv {

double UnitConv(const ModelSettingsArray &s, double v, int code)
{
    auto factor = [&](int item) { return s[size_t(item)]; };
    switch (code) {
    case UnitCode::PoundsToKilograms:
        // The test also fails for a NaN factor, which then gives 0. With a factor of 0.45, 100 lb
        // becomes 45 kg.
        return factor(SettingsItem::PoundsToKilograms) > 0 ? v * factor(SettingsItem::PoundsToKilograms) : 0.0;
    case UnitCode::KilogramsToPounds:
        return factor(SettingsItem::PoundsToKilograms) > 0 ? v / factor(SettingsItem::PoundsToKilograms) : 0.0;
    case UnitCode::CentimetresToInches:
        return factor(SettingsItem::InchesToCentimetres) > 0 ? v / factor(SettingsItem::InchesToCentimetres) : 0.0;
    case UnitCode::InchesToCentimetres:
        return factor(SettingsItem::InchesToCentimetres) > 0 ? v * factor(SettingsItem::InchesToCentimetres) : 0.0;
    case UnitCode::KilometresToMiles:
        return factor(SettingsItem::MilesToKilometres) > 0 ? v / factor(SettingsItem::MilesToKilometres) : 0.0;
    case UnitCode::MilesToKilometres:
        return factor(SettingsItem::MilesToKilometres) > 0 ? v * factor(SettingsItem::MilesToKilometres) : 0.0;
    case UnitCode::FahrenheitToCelsius:
        // Uses no setting; v is a double, so the division keeps its fraction: 50 °F gives 18 * 5 /
        // 9 = 10 °C.
        return (v - 32) * 5 / 9;
    case UnitCode::CelsiusToFahrenheit:
        return v * 9 / 5 + 32;
    default:
        return 0.0;
    }
}

double UnitConv(const ModelSettingsArray &s, const QString &value, int code)
{
    if (!TextIsNumber(value))
        return 0.0;
    return UnitConv(s, TextToDouble(value), code);
}

} // namespace tarv
