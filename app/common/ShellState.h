#pragma once
// Program-wide state kept by the main window and read by the windows it opens.

#include <QString>

namespace tarv {

struct ShellState {
    // The scenario file that the next opening takes without a dialog and that the next new scenario
    // window loads; emptied again by every opening that does not hand it to a new window.
    QString PendingFileName;
    // The next File/Open takes PendingFileName instead of showing its dialog.
    bool OpenPendingFile = false;
    // The program's command line: its arguments joined by blanks (empty without arguments).
    QString CommandLine;
    // Shown by the splash and about windows.
    QString DisclaimerText;
    // Set while the Report menu prints two tabs as one printer document.
    bool BatchPrinting = false;
    // Set while the update check shows the download window, which then starts at once.
    bool AutoStartDownload = false;
};

ShellState &Shell();

// The makers' ownership, licence and warranty disclaimer.
QString DisclaimerTextDefault();

} // namespace tarv
