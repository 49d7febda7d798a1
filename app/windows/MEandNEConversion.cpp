#include "MEandNEConversion.h"

#include "common/MEFromNE.h"
#include "common/TARVModule.h"

#include "RuntimeError.h"
#include "UiServices.h"
#include "VbText.h"

#include <cmath>

namespace tarv {

namespace {

QString Fixed3(double value)
{
    return QString::fromStdString(rt::Format(value, "0.000"));
}

void SayTooLarge(const QString &message)
{
    Ui().Message(message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("ME and NE Conversion"));
}

const QString NeTooLarge = QStringLiteral("The NE value is too large: no ME can be found for it.");
const QString MeTooLarge = QStringLiteral("The ME value is too large: no NE can be found for it.");

} // namespace

void MEandNEController::Text1Changed(const QString &text)
{
    s_.text1 = text;
    NEtoME();
}

void MEandNEController::Text2Changed(const QString &text)
{
    s_.text2 = text;
    MEtoNE();
}

void MEandNEController::OptionChosen(int index)
{
    switch (index) {
    case OptionMcalPerKg:
    case OptionMcalPerLb: {
        const bool perLb = index == OptionMcalPerLb;
        if (perLb == s_.perLb)
            return;
        s_.perLb = perLb;
        UnitChange();
        break;
    }
    case OptionGrowth:
    case OptionMaintenance: {
        const bool growth = index == OptionGrowth;
        if (growth == s_.growth)
            return;
        s_.growth = growth;
        NEtoME();
        break;
    }
    default:
        break;
    }
}

void MEandNEController::IonophoreClicked(bool checked)
{
    s_.ionophore = checked;
    NEtoME();
    MEtoNE();
}

void MEandNEController::NEtoME()
{
    // A number past the range reads as none; the ME shown stays as it was.
    if (TextIsTooLarge(s_.text1)) {
        SayTooLarge(NeTooLarge);
        return;
    }
    double ne = TextToDouble(s_.text1);
    if (ne <= 0)
        return;
    if (s_.perLb)
        ne *= kMcalPerLbToPerKg;
    if (s_.ionophore && !s_.growth)
        ne /= kIonophoreNEm;
    double me = 0;
    try {
        me = s_.growth ? MEFromNE(0, ne) : MEFromNE(ne, 0);
    } catch (const rt::RuntimeError &) {
        // Only a value far beyond any diet's gets here; the ME shown stays as it was.
        SayTooLarge(NeTooLarge);
        return;
    }
    s_.label3 = ResultText(s_.perLb ? me / kMcalPerLbToPerKg : me);
}

void MEandNEController::MEtoNE()
{
    // A number past the range reads as none; the NE shown stays as it was.
    if (TextIsTooLarge(s_.text2)) {
        SayTooLarge(MeTooLarge);
        return;
    }
    double me = TextToDouble(s_.text2);
    if (me <= 0)
        return;
    if (s_.perLb)
        me *= kMcalPerLbToPerKg;
    const double nem = NEmFromME(me) * (s_.ionophore ? kIonophoreNEm : 1.0);
    const double neg = NEgFromME(me);
    if (!std::isfinite(nem) || !std::isfinite(neg)) {
        // Only an ME far beyond any diet's gets here (from about 2E+103 Mcal/kg, where the cube passes the number
        // range); the NE shown stays as it was.
        SayTooLarge(MeTooLarge);
        return;
    }
    s_.label6 = ResultText(s_.perLb ? nem / kMcalPerLbToPerKg : nem);
    s_.label8 = ResultText(s_.perLb ? neg / kMcalPerLbToPerKg : neg);
}

QString MEandNEController::ResultText(double value) const
{
    QString text = Fixed3(value);
    if (!std::isfinite(value) || !resultFits || resultFits(text))
        return text;
    // Only values far beyond any diet's come here: fewer decimals, then an exponent with as many
    // significant digits as fit.
    for (const char *picture : {"0.00", "0.0", "0"}) {
        text = QString::fromStdString(rt::Format(value, picture));
        if (resultFits(text))
            return text;
    }
    for (int decimals = 2; decimals >= 0; --decimals) {
        text = QString::number(value, 'E', decimals);
        if (resultFits(text))
            break;
    }
    return text;
}

void MEandNEController::UnitChange()
{
    ConvertBox(s_.text1, &MEandNEController::Text1Changed);
    ConvertBox(s_.text2, &MEandNEController::Text2Changed);
}

void MEandNEController::ConvertBox(QString &text, void (MEandNEController::*changed)(const QString &))
{
    if (text.isEmpty())
        return;
    // Text that is not a number is left as typed.
    if (!TextIsNumber(text))
        return;
    const double value = TextToDouble(text);
    const QString converted = Fixed3(s_.perLb ? value / kMcalPerLbToPerKg : value * kMcalPerLbToPerKg);
    if (converted != text)
        (this->*changed)(converted);
}

} // namespace tarv
