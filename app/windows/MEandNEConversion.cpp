#include "MEandNEConversion.h"

#include "common/MEFromNE.h"
#include "common/TARVModule.h"

#include "RuntimeError.h"
#include "UiServices.h"
#include "VbText.h"

namespace tarv {

namespace {

QString Fixed3(double value)
{
    return QString::fromStdString(rt::Format(value, "0.000"));
}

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
        Ui().Message(QStringLiteral("The NE value is too large: no ME can be found for it."), MsgButtons::OK,
                     MsgIcon::Exclamation, QStringLiteral("ME and NE Conversion"));
        return;
    }
    s_.label3 = Fixed3(s_.perLb ? me / kMcalPerLbToPerKg : me);
}

void MEandNEController::MEtoNE()
{
    double me = TextToDouble(s_.text2);
    if (me <= 0)
        return;
    if (s_.perLb)
        me *= kMcalPerLbToPerKg;
    const double nem = NEmFromME(me) * (s_.ionophore ? kIonophoreNEm : 1.0);
    const double neg = NEgFromME(me);
    s_.label6 = Fixed3(s_.perLb ? nem / kMcalPerLbToPerKg : nem);
    s_.label8 = Fixed3(s_.perLb ? neg / kMcalPerLbToPerKg : neg);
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
