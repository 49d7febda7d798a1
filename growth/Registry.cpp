/*
 * Registers and unregisters the library in a text file of keys and values. Both entry points take
 * the same path: find the file, read it whole into a Keys map, drop the library's own keys, and
 * write the map back; registering adds fresh keys before the write. Entries of others survive
 * because they pass through the map. Failures travel as exceptions as far as the entry points,
 * which turn them into a result code.
 */
#include "Registry.h"

#include "ClassFactory.h"
#include "Identities.h"
#include "RuntimeError.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace growth::registry {

// A variable that is set but empty counts as unset. An empty result means no location was found;
// both entry points then fail before reading anything.
std::string FilePath()
{
    if (const char *p = std::getenv("TARV_GROWTH_REGISTRY"); p && *p)
        return p;
    if (const char *x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return (fs::path(x) / "Tarvane" / "registry.ini").string();
    if (const char *h = std::getenv("HOME"); h && *h)
        return (fs::path(h) / ".config" / "Tarvane" / "registry.ini").string();
    return {};
}

// Lines without "=" and lines ahead of the first bracketed key are dropped, so they are gone from
// the file after the next Write.
Keys Read(const std::string &path)
{
    Keys keys;
    std::error_code ec;
    if (!fs::exists(path, ec))
        return keys;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        rt::Raise(rt::ErrPermissionDenied);
    std::string line, current;
    while (std::getline(in, line)) {
        // Binary mode keeps the carriage return of a CRLF file; left in place, it would hide the
        // closing bracket from the test below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            // Creates the key even when no values follow, so that an empty key survives being read
            // and written back.
            keys[current];
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos || current.empty())
            continue;
        // The first "=" splits the line, so a value may hold more of them: "a=b=c" gives name "a"
        // and value "b=c". A repeated name keeps its last value.
        keys[current][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

void Write(const std::string &path, const Keys &keys)
{
    const fs::path target(path);
    std::error_code ec;
    // A failure here is not checked, because opening the temporary file below then fails and
    // raises the error.
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    // The temporary file sits beside the target, so the rename stays within one directory and
    // replaces the old file in one step.
    const fs::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            rt::Raise(rt::ErrPathNotFound);
        for (const auto &[key, values] : keys) {
            out << '[' << key << "]\n";
            for (const auto &[name, value] : values)
                out << name << '=' << value << '\n';
            out << '\n';
        }
        // Flushing before the test brings a write error, such as a full disk, to light while the
        // old file is still in place.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            rt::Raise(rt::ErrDeviceIO);
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        rt::Raise(rt::ErrPermissionDenied);
    }
}

void RemoveTree(Keys &keys, const std::string &key)
{
    // The trailing backslash keeps siblings with a longer name: removing "A\B" takes "A\B\C" too,
    // but leaves "A\BC".
    const std::string prefix = key + "\\";
    for (auto it = keys.begin(); it != keys.end();) {
        if (it->first == key || it->first.compare(0, prefix.size(), prefix) == 0)
            it = keys.erase(it);
        else
            ++it;
    }
}

} // namespace growth::registry

namespace {

using namespace growth;

constexpr const char *Root = "Software\\Classes\\";
constexpr const char *AutomationMarshaler = "{00020424-0000-0000-C000-000000000046}";

// Asks the loader which shared object holds DllRegisterServer, which gives the library's own path
// and not that of the program that loaded it. If links cannot be resolved, the loader's name is
// used as it is.
std::string LibraryPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&DllRegisterServer), &info) && info.dli_fname) {
        std::error_code ec;
        const fs::path p = fs::canonical(info.dli_fname, ec);
        return ec ? std::string(info.dli_fname) : p.string();
    }
    return {};
}

std::string Version()
{
    return std::to_string(ids::TypeLibraryMajor) + "." + std::to_string(ids::TypeLibraryMinor);
}

std::string InterfaceName(const ClassInfo &info) { return std::string("_") + info.name; }

// Relies on the current Classes() table, so keys of a class no longer listed there stay. The type
// library goes with all its versions, since the key removed is the one above the version.
void RemoveOurs(registry::Keys &keys)
{
    for (const auto &info : Classes()) {
        registry::RemoveTree(keys, std::string(Root) + "Auxolan." + info.name);
        registry::RemoveTree(keys, std::string(Root) + "CLSID\\" + info.classId);
        for (const char *iid : info.interfaces)
            registry::RemoveTree(keys, std::string(Root) + "Interface\\" + iid);
    }
    registry::RemoveTree(keys, std::string(Root) + "TypeLib\\" + ids::TypeLibrary);
}

} // namespace

extern "C" Result DllRegisterServer()
{
    try {
        const std::string file = registry::FilePath();
        const std::string library = LibraryPath();
        if (file.empty() || library.empty())
            return ResultRegisterClass;
        registry::Keys keys = registry::Read(file);
        // Removing the old keys first means that registering again, perhaps from another path or
        // with another version, leaves no outdated subkeys behind.
        RemoveOurs(keys);
        const std::string version = Version();
        const std::string typeLib = std::string(Root) + "TypeLib\\" + ids::TypeLibrary + "\\" + version;
        keys[typeLib]["@"] = "Cattle growth models";
        keys[typeLib + "\\0\\linux64"]["@"] = library;
        keys[typeLib + "\\FLAGS"]["@"] = "0";
        keys[typeLib + "\\HELPDIR"]["@"] = fs::path(library).parent_path().string();
        for (const auto &info : Classes()) {
            const std::string progId = std::string("Auxolan.") + info.name;
            keys[std::string(Root) + progId]["@"] = info.name;
            keys[std::string(Root) + progId + "\\CLSID"]["@"] = info.classId;
            const std::string cls = std::string(Root) + "CLSID\\" + info.classId;
            keys[cls]["@"] = progId;
            keys[cls + "\\InprocServer32"]["@"] = library;
            keys[cls + "\\InprocServer32"]["ThreadingModel"] = "Apartment";
            keys[cls + "\\ProgID"]["@"] = progId;
            keys[cls + "\\TypeLib"]["@"] = ids::TypeLibrary;
            keys[cls + "\\VERSION"]["@"] = version;
            for (const char *iid : info.interfaces) {
                const std::string itf = std::string(Root) + "Interface\\" + iid;
                keys[itf]["@"] = InterfaceName(info);
                keys[itf + "\\ProxyStubClsid32"]["@"] = AutomationMarshaler;
                keys[itf + "\\TypeLib"]["@"] = ids::TypeLibrary;
                keys[itf + "\\TypeLib"]["Version"] = version;
            }
        }
        registry::Write(file, keys);
        return ResultOk;
    } catch (...) {
        // A file error or running out of memory: nothing leaves an entry point but its result.
        return ResultRegisterClass;
    }
}

extern "C" Result DllUnregisterServer()
{
    try {
        const std::string file = registry::FilePath();
        if (file.empty())
            return ResultRegisterClass;
        registry::Keys keys = registry::Read(file);
        // RemoveOurs only erases, so an equal count means nothing was registered. The file is then
        // left untouched, or not created, and the call still succeeds.
        const std::size_t before = keys.size();
        RemoveOurs(keys);
        if (keys.size() != before)
            registry::Write(file, keys);
        return ResultOk;
    } catch (...) {
        // A file error or running out of memory: nothing leaves an entry point but its result.
        return ResultRegisterClass;
    }
}
