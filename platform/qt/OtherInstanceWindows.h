#pragma once
// What the display shows of the windows of other instances of the program.

#include <optional>

namespace tarv {

// Whether another instance of the program shows a window on this display now: a window that the window
// manager lists as a client of its own, not one of this program's, whose class (the second name of its
// WM_CLASS, the application's name for every window the toolkit makes) is the program's. Each of them may
// come to stay on top of the others (its quick summary) at any time. Asked of the X server in two round
// trips (the list, then the classes of all listed windows at once). No answer where the display shows no
// windows of other programs: a window system other than X (offscreen, Wayland), or an X display without a
// window manager that lists its windows.
std::optional<bool> AnotherInstanceShows();

} // namespace tarv
