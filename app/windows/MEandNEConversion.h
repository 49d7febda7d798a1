#pragma once
// The ME and NE conversion tool's logic: net energy to metabolizable energy and back, in Mcal/kg or
// Mcal/lb, with or without the ionophore effect on NEm. The window only shows this state and forwards
// its events here.

#include <QString>

#include <functional>

namespace tarv {

// Mcal/kg per Mcal/lb: a value per lb times this is the value per kg.
inline constexpr double kMcalPerLbToPerKg = 2.204623;
// Ionophore multiplier on NEm.
inline constexpr double kIonophoreNEm = 1.12;

// Indexes of the option button array.
enum MEandNEOption : int { OptionMcalPerKg = 0, OptionMcalPerLb = 1, OptionGrowth = 2, OptionMaintenance = 3 };

struct MEandNEState {
    QString text1;    // NE value?
    QString label3;   // ME value:
    QString text2;    // ME value?
    QString label6;   // NEm value:
    QString label8;   // NEg value:
    bool perLb = false;         // unit: Mcal/lb, else Mcal/kg
    bool growth = false;        // NE type: Growth, else Maintenance
    bool ionophore = false;     // Ionophore?
};

// Whether a result's text fits whole in the box that shows it.
using ResultFits = std::function<bool(const QString &text)>;

class MEandNEController {
public:
    explicit MEandNEController(MEandNEState &state) : s_(state) {}

    // The boxes of the results: a result is shown with three decimals where that fits, else with as many
    // decimals as fit, else with an exponent and as many significant digits (three at most) as fit.
    // Without a window: 8 characters.
    ResultFits resultFits = [](const QString &text) { return text.size() <= 8; };

    // Event handling: a changed input box, a chosen option button (0 to 3), the ionophore box.
    void Text1Changed(const QString &text);
    void Text2Changed(const QString &text);
    void OptionChosen(int index);
    void IonophoreClicked(bool checked);

    // The conversions, run by the events above.
    void NEtoME();
    void MEtoNE();

private:
    void UnitChange();
    // Replaces an input box's text in the new unit; a changed text runs that box's change handling.
    void ConvertBox(QString &text, void (MEandNEController::*changed)(const QString &));
    QString ResultText(double value) const;

    MEandNEState &s_;
};

} // namespace tarv
