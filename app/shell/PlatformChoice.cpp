#include "shell/PlatformChoice.h"

#include <cstring>

namespace tarv {
namespace {

// Qt reorders the pointers of the arguments it is given, never the characters they point to; these last as
// long as the program, as Qt needs.
char PlatformOption[] = "-platform";
char XFirst[] = "xcb;wayland";

bool Set(const char *value)
{
    return value != nullptr && *value != '\0';
}

// Whether the arguments name a platform as Qt reads them: "-platform" or "--platform" followed by a name.
bool PlatformArgument(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

} // namespace

std::vector<char *> ApplicationArguments(int argc, char *argv[], const char *display, const char *platformVariable)
{
    std::vector<char *> arguments(argv, argv + argc);
    if (argc > 0 && Set(display) && !Set(platformVariable) && !PlatformArgument(argc, argv))
        arguments.insert(arguments.begin() + 1, {PlatformOption, XFirst});
    arguments.push_back(nullptr);
    return arguments;
}

} // namespace tarv
