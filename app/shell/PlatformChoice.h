#pragma once
// The platform the windows open on, chosen once at start-up and handed to the application object as its
// own arguments, so that the environment stays the user's exactly (for this program and for the programs it
// starts: the opener, an update's installer).

#include <vector>

namespace tarv {

// The arguments that the application object is made with: argv as the program received it, and where
// DISPLAY names an X server while the user chose no platform, "-platform xcb;wayland" after the program's
// name. The windows then open on that X server, on a Wayland desktop too (through its X server, where
// another instance's windows are seen), and on the Wayland compositor only when the server does not
// answer; Qt alone would take the compositor first on such a desktop. The user chose a platform with a
// QT_QPA_PLATFORM that is not empty (Qt takes an empty one for none) or with "-platform name" or
// "--platform name" among the arguments (Qt's forms; a "-platform" without a name is dropped by Qt and
// chooses nothing). Qt takes its own options out of the arguments before the program reads them
// (QCoreApplication::arguments()), so the program sees the same arguments either way.
//
// display and platformVariable are the values of DISPLAY and QT_QPA_PLATFORM, null when unset. The result
// holds argc pointers and a null pointer after them; it points into argv and into storage that lasts as
// long as the program.
std::vector<char *> ApplicationArguments(int argc, char *argv[], const char *display, const char *platformVariable);

} // namespace tarv
