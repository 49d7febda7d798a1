#pragma once
// The logic of two small windows that the program keeps but does not show: the calendar window and
// the simulation-type selection. Their widgets (frmCalendar, frmSimulation) only show this state and
// forward their events here.

#include <QString>

#include <array>

namespace tarv {

// A window's place on the screen, left and top in twips.
struct WindowPlace {
    int left = 0;
    int top = 0;
};

// The place that centres a window of the given outer size (twips) on a screen of the given size
// (twips): (screen - window) \ 2 in each direction, the remainder dropped.
WindowPlace CentredPlace(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

// frmCalendar: outer size in twips.
inline constexpr int CalendarWidthTwips = 3630;
inline constexpr int CalendarHeightTwips = 2610;

struct CalendarState {
    WindowPlace place;
    bool topmost = false;
    bool visible = false;
};

class CalendarController {
public:
    explicit CalendarController(CalendarState &state) : s_(state) {}
    // Load: centred on the screen (twips) and topmost.
    void Load(int screenWidth, int screenHeight);
    // Shows the window; HideCalendar hides it again.
    void ShowCalendar();
    void HideCalendar();

private:
    CalendarState &s_;
};

// frmSimulation: outer size in twips and the simulation types of its option buttons, by index.
inline constexpr int SimulationWidthTwips = 4830;
inline constexpr int SimulationHeightTwips = 2340;
enum SimulationType : int { GrowingFinishing = 0, ReplacementHeifer = 1, LactatingDairyCow = 2, BeefCowCalf = 3 };
inline constexpr int SimulationTypeCount = 4;

struct SimulationState {
    WindowPlace place;
    int chosen = GrowingFinishing;                                   // the selected option button
    std::array<bool, SimulationTypeCount> enabled{true, true, false, false};
    bool open = false;
};

class SimulationController {
public:
    explicit SimulationController(SimulationState &state) : s_(state) {}
    // Load: open and centred on the screen (twips).
    void Load(int screenWidth, int screenHeight);
    // A click on an option button; a disabled one takes no click.
    void OptionClicked(int index);
    // "&Ok" and "&Cancel" both close the window; the choice is not used.
    void OkClicked();
    void CancelClicked();

private:
    SimulationState &s_;
};

} // namespace tarv
