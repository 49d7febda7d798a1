#include "EconomicSummaryWindow.h"

#include "frmInfo.h"
#include "individual_db/EconomicSummary.h"

namespace tarv {

frmInfo *ShowEconomicsProc(const QString &animalId, int dayCount, const rt::DoubleArray &dietCost,
                           const rt::DoubleArray &dmi, const CumulativeResults &results)
{
    const QString text = EconomicSummaryText(dayCount, dietCost, dmi, results);
    auto *window = new frmInfo();
    window->SetText(text);
    window->SetCaption(EconomicSummaryCaption(animalId));
    window->ShowModeless();
    return window;
}

} // namespace tarv
