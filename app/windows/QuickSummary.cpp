#include "QuickSummary.h"

#include "frmInfo.h"

namespace tarv {

QString QuickSummaryText()
{
    const frmInfo *info = frmInfo::DefaultIfOpen();
    return info ? info->Text() : QString();
}

void SetQuickSummaryText(const QString &text) { frmInfo::Default().SetText(text); }

} // namespace tarv
