#include "QuickSummary.h"

#include "frmInfo.h"

#include <QApplication>

namespace tarv {

QString QuickSummaryText()
{
    const frmInfo *info = frmInfo::DefaultIfOpen();
    return info ? info->Text() : QString();
}

void SetQuickSummaryText(const QString &text) { frmInfo::Default().SetText(text); }

void AppendQuickSummary(const QuickSummaryLines &lines)
{
    if (!QuickSummaryText().isEmpty()) {
        frmInfo::Default().AppendText(lines.line);
        return;
    }
    QWidget *active = QApplication::activeWindow();
    frmInfo &info = frmInfo::Default();
    info.AppendText(lines.header + lines.line);
    // Save names the file after the window's own caption, "Info", as it does for the ration-group details.
    if (info.state().tag.isEmpty())
        info.SetTag(QStringLiteral("Info"));
    info.SetOuterSize(12600, info.state().height);
    info.SetCheck2(1);
    info.SetCheck3(1);
    info.ShowModeless();
    // The scenario window keeps the focus.
    if (active && active != &info)
        active->activateWindow();
}

} // namespace tarv
