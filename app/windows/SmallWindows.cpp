/*
 * Keeps the state of two small windows by changing structures that the controllers hold by
 * reference, so each structure must outlive its controller. Both Load methods share the centring.
 */
#include "SmallWindows.h"

namespace tarv {

// A screen 15360 wide and a window 3630 wide give left 5865; a larger window gives a negative
// place.
WindowPlace CentredPlace(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
{
    // Whole-number division that drops the remainder (towards 0 for a window larger than the screen).
    return {(screenWidth - windowWidth) / 2, (screenHeight - windowHeight) / 2};
}

void CalendarController::Load(int screenWidth, int screenHeight)
{
    s_.place = CentredPlace(screenWidth, screenHeight, CalendarWidthTwips, CalendarHeightTwips);
    s_.topmost = true;
}

void CalendarController::ShowCalendar() { s_.visible = true; }

void CalendarController::HideCalendar() { s_.visible = false; }

void SimulationController::Load(int screenWidth, int screenHeight)
{
    s_.place = CentredPlace(screenWidth, screenHeight, SimulationWidthTwips, SimulationHeightTwips);
    s_.open = true;
}

void SimulationController::OptionClicked(int index)
{
    // The range test comes first, so -1 never indexes the array.
    if (index >= 0 && index < SimulationTypeCount && s_.enabled[size_t(index)])
        s_.chosen = index;
}

void SimulationController::OkClicked() { s_.open = false; }

void SimulationController::CancelClicked() { s_.open = false; }

} // namespace tarv
