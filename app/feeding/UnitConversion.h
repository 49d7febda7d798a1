#pragma once
// Conversion between the scenario window's English and metric units, by the factors of its model settings.

#include <QString>

#include <array>

namespace tarv {

// The 19 model settings of a scenario window (items 0 to 18).
using ModelSettingsArray = std::array<double, 19>;

// Items of the model settings that the program reads by number.
namespace SettingsItem {
constexpr int IonophoreNEmOn = 0, IonophoreNEmOff = 1;
constexpr int IonophoreNEmAdgOn = 2, IonophoreNEmAdgOff = 3;
constexpr int IonophoreDmiOn = 4, IonophoreDmiOff = 5;
constexpr int ImplantDmiOn = 6, ImplantDmiOff = 7;
constexpr int HolsteinDmiOn = 8, HolsteinDmiOff = 9;
constexpr int StandardReferenceWeight = 10;
constexpr int FatEfficiency = 11, ProteinEfficiency = 12;
constexpr int FullToShrunk = 13, ShrunkToEmpty = 14;
constexpr int PoundsToKilograms = 15, InchesToCentimetres = 16, MilesToKilometres = 17;
constexpr int ProfitPriceInterval = 18;
constexpr int Count = 19;
} // namespace SettingsItem

// Conversion codes. A value per unit of weight (a price, an energy content) takes the code of the
// opposite direction: per lb to per kg is KilogramsToPounds.
namespace UnitCode {
constexpr int PoundsToKilograms = 0, KilogramsToPounds = 1;
constexpr int CentimetresToInches = 2, InchesToCentimetres = 3;
constexpr int KilometresToMiles = 4, MilesToKilometres = 5;
constexpr int FahrenheitToCelsius = 6, CelsiusToFahrenheit = 7;
} // namespace UnitCode

// The value converted by its code. A value that is not a number (empty text included), an unknown code
// or a factor of 0 or below gives 0; nothing is ever divided by 0.
double UnitConv(const ModelSettingsArray &settings, const QString &value, int code);
double UnitConv(const ModelSettingsArray &settings, double value, int code);

} // namespace tarv
