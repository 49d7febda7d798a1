#pragma once
// The per-user registry file in which the library registers itself: keys in brackets, then their
// values as name=value lines ("@" the default value). Never a system-wide location.
// The file is $TARV_GROWTH_REGISTRY when set, else $XDG_CONFIG_HOME/Tarvane/registry.ini, else
// ~/.config/Tarvane/registry.ini.

#include <map>
#include <string>

namespace growth::registry {

using Values = std::map<std::string, std::string>;
using Keys = std::map<std::string, Values>;   // key path -> values

std::string FilePath();
// The file's keys; empty when the file does not exist. Throws rt::RuntimeError on a read error.
Keys Read(const std::string &path);
// Writes the whole file through a temporary file and a rename. Throws rt::RuntimeError on failure.
void Write(const std::string &path, const Keys &keys);
// Removes a key with all its subkeys.
void RemoveTree(Keys &keys, const std::string &key);

} // namespace growth::registry
