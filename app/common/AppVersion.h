#pragma once
// The program's own version: major.minor.revision.

namespace tarv {

struct AppVersion {
    int major;
    int minor;
    int revision;
};

// The version this build was made as.
AppVersion ProgramVersion();

} // namespace tarv
