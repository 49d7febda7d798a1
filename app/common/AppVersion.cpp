/*
 * Packs three build constants into the struct that callers read.
 */
#include "AppVersion.h"

namespace tarv {

AppVersion ProgramVersion()
{
    return {TARV_VERSION_MAJOR, TARV_VERSION_MINOR, TARV_VERSION_REVISION};
}

} // namespace tarv
