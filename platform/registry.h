// A read-only stand-in for the system registry, kept in a folder tree.
//
// HKEY_LOCAL_MACHINE is the folder named by the environment variable
// ORVEK_REGISTRY_ROOT, or /etc/orvek/registry when the variable is unset or
// empty.  A key path is a list of key names separated by backslashes; each
// name is a sub-folder, so "Software\Veltrana\Orvek" is the folder
// Software/Veltrana/Orvek under the root.  A value is a file in its key's
// folder, named like the value: the value exists when that file exists,
// whatever it holds.  Names compare byte for byte, as file names do.
//
// Example: with ORVEK_REGISTRY_ROOT=/tmp/reg, the value "OstravineDebug" of
// the key "Software\Veltrana\Orvek" exists once
//   mkdir -p /tmp/reg/Software/Veltrana/Orvek
//   touch /tmp/reg/Software/Veltrana/Orvek/OstravineDebug
// has run.
#pragma once

#include <filesystem>
#include <string_view>

enum class RegistryHive { LocalMachine };

inline constexpr const char* kRegistryRootVariable = "ORVEK_REGISTRY_ROOT";
inline constexpr const char* kDefaultRegistryRoot = "/etc/orvek/registry";

// An open key.  It holds no system resource; closing it only forgets it.
struct RegistryKey {
  bool open = false;
  std::filesystem::path folder;
};

// The folder that stands for `hive`, as configured at the time of the call.
std::filesystem::path registryHiveFolder(RegistryHive hive);

// Opens the key at `path` under `hive` for reading, as the system's
// open-key call does; an empty path opens the hive itself.  False, with
// `key` closed, when the key does not exist or the path is not a usable key
// path (an empty, "." or ".." name, or a name holding '/' or NUL).
bool openRegistryKey(RegistryHive hive, std::string_view path, RegistryKey& key);

// True when the open `key` has the value `name`; no data is read.  A closed
// key has no values, and neither do empty names or names that cannot be file
// names.
bool queryRegistryValue(const RegistryKey& key, std::string_view name);

void closeRegistryKey(RegistryKey& key);
