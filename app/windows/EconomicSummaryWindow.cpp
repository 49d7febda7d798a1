#include "EconomicSummaryWindow.h"

#include "WindowSupport.h"
#include "frmInfo.h"
#include "individual_db/EconomicSummary.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace tarv {

namespace {

// The economic summary window opened last, while it is open.
QPointer<frmInfo> lastSummary;

// Each new window opens a title bar's height below and to the right of the last one still open, so that
// every one shows its title; one that would pass the screen's work area starts again at its top left.
void Cascade(frmInfo *window)
{
    if (!lastSummary || !lastSummary->isVisible())
        return;
    const QRect last = lastSummary->frameGeometry();
    const int step = std::max(lastSummary->geometry().top() - last.top(), TwipsToPixels(FrameHeightTwips - 60));
    QPoint place = last.topLeft() + QPoint(step, step);
    const QScreen *screen = lastSummary->screen() ? lastSummary->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (!area.contains(QRect(place, last.size())))
            place = area.topLeft();
    }
    window->move(place);
}

} // namespace

frmInfo *ShowEconomicsProc(const QString &animalId, int dayCount, const rt::DoubleArray &dietCost,
                           const rt::DoubleArray &dmi, const CumulativeResults &results)
{
    const QString text = EconomicSummaryText(dayCount, dietCost, dmi, results);
    auto *window = new frmInfo();
    window->SetText(text);
    window->SetCaption(EconomicSummaryCaption(animalId));
    Cascade(window);
    window->ShowModeless();
    lastSummary = window;
    return window;
}

} // namespace tarv
