// The arguments the application object is made with: the platform list added where the program chooses,
// the user's choice and the program's own arguments left as they are.

#include "shell/PlatformChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Runs ApplicationArguments on a C-style argument list and gives the result back as strings that
// can be compared. The list is taken by value because argv needs writable characters, and it must
// not change size while argv points into it.
Strings Arguments(Strings given, const char *display, const char *platformVariable)
{
    std::vector<char *> argv;
    for (std::string &a : given)
        argv.push_back(a.data());
    const std::vector<char *> result =
        tarv::ApplicationArguments(static_cast<int>(argv.size()), argv.data(), display, platformVariable);
    EXPECT_FALSE(result.empty());
    EXPECT_EQ(result.back(), nullptr) << "the arguments end with a null pointer";
    Strings strings;
    // Stops before the closing null pointer, from which no string may be built. The texts are
    // copied here, while the strings they may point into still exist.
    for (std::size_t i = 0; i + 1 < result.size(); ++i)
        strings.emplace_back(result[i]);
    return strings;
}

// The platform list goes in directly after the program name, so the user's own arguments keep
// their order behind it. It is added only when DISPLAY is set and not empty and neither
// QT_QPA_PLATFORM nor a -platform followed by a name makes a choice. In every other case the
// arguments must come back unchanged.
TEST(PlatformChoiceTest, AddsXFirstOnlyWhereDisplayIsSetAndTheUserChoseNone)
{
    const Strings file = {"TARV", "Steers.TRH", "/F'groups.Lst'"};
    const Strings xFirst = {"TARV", "-platform", "xcb;wayland", "Steers.TRH", "/F'groups.Lst'"};
    struct Case {
        const char *what;
        Strings given;
        const char *display, *platformVariable;
        Strings expected;
    } cases[] = {
        {"DISPLAY, no choice", file, ":0", nullptr, xFirst},
        {"an empty QT_QPA_PLATFORM is none", file, ":0", "", xFirst},
        {"no arguments", {"TARV"}, ":0", nullptr, {"TARV", "-platform", "xcb;wayland"}},
        {"-platform without a name is none", {"TARV", "-platform"}, ":0", nullptr,
         {"TARV", "-platform", "xcb;wayland", "-platform"}},
        {"-platform=name is not Qt's form", {"TARV", "-platform=wayland"}, ":0", nullptr,
         {"TARV", "-platform", "xcb;wayland", "-platform=wayland"}},
        {"QT_QPA_PLATFORM chosen", file, ":0", "wayland", file},
        {"-platform chosen", {"TARV", "Steers.TRH", "-platform", "wayland"}, ":0", nullptr,
         {"TARV", "Steers.TRH", "-platform", "wayland"}},
        {"--platform chosen", {"TARV", "--platform", "offscreen", "Steers.TRH"}, ":0", "",
         {"TARV", "--platform", "offscreen", "Steers.TRH"}},
        {"no DISPLAY", file, nullptr, nullptr, file},
        {"an empty DISPLAY", file, "", nullptr, file},
    };
    // The label is printed with a failure, since the loop's line number is the same for every
    // case.
    for (const Case &c : cases)
        EXPECT_EQ(Arguments(c.given, c.display, c.platformVariable), c.expected) << c.what;
}

} // namespace
