#pragma once
// Identities of the Growth library's type library, classes and interfaces, fixed once and shared
// by the library, its registration and the program.

namespace growth::ids {

inline constexpr const char *TypeLibrary = "{6C1B7E2A-3F4D-4A8B-9E21-5D7C0A4F1B30}";
inline constexpr int TypeLibraryMajor = 30;
inline constexpr int TypeLibraryMinor = 1;

inline constexpr const char *ClassQuendal = "{6C1B7E2A-3F4D-4A8B-9E21-5D7C0A4F1B31}";
inline constexpr const char *ClassOltjen = "{6C1B7E2A-3F4D-4A8B-9E21-5D7C0A4F1B32}";
inline constexpr const char *ClassWilliams = "{6C1B7E2A-3F4D-4A8B-9E21-5D7C0A4F1B33}";

inline constexpr const char *InterfaceQuendal = "{6C1B7E2A-3F4D-4A8B-9E21-5D7C0A4F1B41}";
inline constexpr const char *InterfaceQuendalEarlier = "{6C1B7E2A-3F4D-4A8B-9E21-5D7C0A4F1B40}";
inline constexpr const char *InterfaceOltjen = "{6C1B7E2A-3F4D-4A8B-9E21-5D7C0A4F1B42}";
inline constexpr const char *InterfaceWilliams = "{6C1B7E2A-3F4D-4A8B-9E21-5D7C0A4F1B43}";

inline constexpr const char *ClassNumericMethods = "{6C1B7E2A-3F4D-4A8B-9E21-5D7C0A4F1B50}";
inline constexpr const char *InterfaceNumericMethods = "{6C1B7E2A-3F4D-4A8B-9E21-5D7C0A4F1B51}";

} // namespace growth::ids
