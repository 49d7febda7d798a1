/*
 * Turns one animal's database row and the texts of the run window into the metric inputs of the
 * projection. The row converts by its own Metric flag and the window's boxes by the window's unit
 * setting, so the two may differ within one call. Where the row has no usable price or age, the
 * window's box stands in. Results go partly to the animal and partly to the shared projection
 * inputs, and an animal without cAFSBW ends the reading early with false.
 */
#include "AnimalInputs.h"

#include "RowFields.h"

#include "RuntimeError.h"
#include "VbText.h"
#include "common/TARVModule.h"
#include "individual_db/RecordRoutines.h"

namespace tarv {

using namespace runfields;

namespace {

// A purchase price above this, $/kg, was entered per 100 kg or per cwt.
constexpr double LargestPricePerKg = 10;

} // namespace

bool ReadAnimalInputs(const db::Record &row, const RunWindowInputs &w, const RunOptions &options, AnimalInputs &animal,
                      ProjectionInputValues &in)
{
    const ModelSettingsArray &settings = w.settings;
    // Record and ID are read first because whose carries them into the messages of later failures.
    animal.record = CheckOn(row, QStringLiteral("AnimalRecord"), 0).toLongLong();
    animal.id = CheckOn(row, QStringLiteral("AnimalID"), QString()).toString();
    const Whose whose = Whose::Animal(animal.record, animal.id);
    // A box of the window in metric units: weights (code 0) and values per weight (code 1).
    auto box = [&](const QString &text, int code) {
        const double value = TextToDouble(text);
        return w.metricWindow ? value : UnitConv(settings, value, code);
    };
    // A field of the row in metric units, Null read as 0.
    auto rowValue = [&](const char *field, int code) {
        const double value = NumberOrNothing(Field(row, field, whose)).value_or(0);
        return animal.metric ? value : UnitConv(settings, value, code);
    };

    // rowValue holds animal by reference and looks at this flag when called, so the flag must be
    // set before its first use below.
    animal.metric = YesNoOrNo(Field(row, "Metric", whose));

    // Initial weight, shrunk. An English row without a weight is refused like a metric one.
    double bodyWeight = Number(row, "iBW", whose);
    // Converted ahead of the shrink step, so ConvertToShrunkBW gets kilograms for both kinds of
    // row.
    if (!animal.metric)
        bodyWeight = UnitConv(settings, bodyWeight, UnitCode::PoundsToKilograms);
    const bool shrunk = YesNo(row, "IsiBWShrunk", whose);
    in.InitialSBW = ConvertToShrunkBW(bodyWeight, 0, shrunk, false, settings);

    // With initialEbfFromEbw set, the row's iEBFo is not read and the observed value stays 0.
    animal.initialObservedEbf =
        options.initialEbfFromEbw ? 0.0 : NumberOrNothing(CheckOn(row, QStringLiteral("iEBFo"), 0)).value_or(0);

    // Tested on the raw field, because rowValue would turn Null into 0 and the animal would no
    // longer be skipped.
    if (IsNull(Field(row, "cAFSBW", whose)))
        return false;
    in.AFSBW = rowValue("cAFSBW", UnitCode::PoundsToKilograms);

    in.MinCW = box(w.minCarcassWeight, UnitCode::PoundsToKilograms);
    in.MaxCW = box(w.maxCarcassWeight, UnitCode::PoundsToKilograms);
    // With its switch off, a discount is 0 whatever its box holds.
    in.UnderweightDiscount = w.carcassDiscounts ? box(w.underweightDiscount, UnitCode::KilogramsToPounds) : 0.0;
    in.OverweightDiscount = w.carcassDiscounts ? box(w.overweightDiscount, UnitCode::KilogramsToPounds) : 0.0;
    in.LowerYGDiscount = w.yieldGradeDiscounts ? box(w.lowerYgDiscount, UnitCode::KilogramsToPounds) : 0.0;
    in.GreaterYGDiscount = w.yieldGradeDiscounts ? box(w.greaterYgDiscount, UnitCode::KilogramsToPounds) : 0.0;

    double purchase = rowValue("Purchase", UnitCode::KilogramsToPounds);
    // Compared after conversion to $/kg: a metric row's 250 becomes 2.5, while 2.5 and exactly 10
    // stay as they are.
    if (purchase > LargestPricePerKg)
        purchase /= 100;
    // Catches both Null and a stored 0. It follows the division, so the window's price is not
    // divided by 100.
    if (purchase == 0)
        purchase = box(w.purchasePrice, UnitCode::KilogramsToPounds);
    in.PurchasePrice = purchase;

    double sale = rowValue("SalePrice", UnitCode::KilogramsToPounds);
    // The leading "0" lets an empty box read as 0 instead of failing, and "2.5" becomes "02.5",
    // still 2.5. Unlike the purchase price, a sale price is not scaled down when large.
    if (sale == 0) {
        // The low Choice box as a currency value on a metric window: a text that is no number fails.
        sale = w.metricWindow ? rt::Round(rt::CDbl((QStringLiteral("0") + w.lowChoicePrice.trimmed()).toStdString()), 4)
                              : UnitConv(settings, TextToDouble(w.lowChoicePrice), UnitCode::KilogramsToPounds);
    }
    animal.salePrice = sale;

    in.DesiredYG = TextToDouble(w.desiredYieldGrade);
    in.DesiredSaleSBW = box(w.desiredLiveWeight, UnitCode::PoundsToKilograms);
    in.MinYG = TextToDouble(w.minDesiredYg);
    in.MaxYG = TextToDouble(w.maxDesiredYg);

    const auto age = NumberOrNothing(Field(row, "Age", whose));
    // A missing, zero or negative age falls back to the window's age.
    in.AgeMonths = age && *age > 0 ? *age : TextToDouble(w.ageMonths);

    animal.beef = YesNo(row, "Beef", whose);
    animal.dairy = !animal.beef;
    in.ImplantDMIMultiplier = IsItTrue(YesNo(row, "Implants", whose), settings[SettingsItem::ImplantDmiOn],
                                       settings[SettingsItem::ImplantDmiOff]);
    in.HolsteinDMIMultiplier = IsItTrue(YesNo(row, "Holstein", whose), settings[SettingsItem::HolsteinDmiOn],
                                        settings[SettingsItem::HolsteinDmiOff]);
    const QVariant sex = Field(row, "Sex", whose);
    if (IsNull(sex))
        Fail(ErrInvalidUseOfNull, QStringLiteral("Invalid use of Null: ") + whose.Text() + QStringLiteral(" has no Sex."));
    // Only the first letter counts, in either case, so "b" and "Bull" both mark a bull; an empty
    // text does not.
    animal.bull = sex.toString().left(1).toUpper() == QLatin1String("B");

    in.UseEBFBias = w.ebfBiasAdjustment;

    // Inbound trucking is always 0 here; the row's FreightSale goes into the sale cost below.
    in.InTruckingCost = 0;
    animal.vetMed = NumberOrNothing(Field(row, "VetMed", whose)).value_or(0);
    animal.otherCost = NumberOrNothing(Field(row, "Other", whose)).value_or(0);
    in.SaleCost = NumberOrNothing(Field(row, "FreightSale", whose)).value_or(0);
    in.InProcessingCost = TextToDouble(w.inProcessingCost);
    in.CattleInterestRate = rt::CSng(TextToDouble(w.cattleInterest));
    in.FeedInterestRate = rt::CSng(TextToDouble(w.feedInterest));
    in.YardageCharge = TextToDouble(w.yardage);
    in.DeathLossPercent = rt::CSng(TextToDouble(w.deathLoss));
    in.DeathLossDays = rt::CLng(TextToDouble(w.deathLossDays));
    return true;
}

} // namespace tarv
