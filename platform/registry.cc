/*
 * Maps registry key paths onto folders under one root and tells whether a value exists by asking
 * for a file there. openRegistryKey checks and joins the names one by one and records the folder
 * in the key; queryRegistryValue later adds one more name to it. The disk is asked again on each
 * query, so files added after opening are seen.
 */
#include "platform/registry.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace {

// A key or value name that maps onto exactly one entry of its folder.
bool isUsableName(std::string_view name) {
  // The view is given its length of 2 so that the NUL counts as a forbidden character.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace

std::filesystem::path registryHiveFolder(RegistryHive hive) {
  switch (hive) {
    case RegistryHive::LocalMachine: {
      const char* configured = std::getenv(kRegistryRootVariable);
      if (configured != nullptr && configured[0] != '\0') {
        return configured;
      }
      return kDefaultRegistryRoot;
    }
  }
  return kDefaultRegistryRoot;
}

bool openRegistryKey(RegistryHive hive, std::string_view path, RegistryKey& key) {
  // Closing first means that each early return below leaves the key closed.
  closeRegistryKey(key);
  std::filesystem::path folder = registryHiveFolder(hive);
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) {
      end = path.size();
    } else if (end + 1 == path.size()) {
      return false;  // a trailing backslash leaves an empty last name
    }
    const std::string_view name = path.substr(start, end - start);
    if (!isUsableName(name)) {
      return false;
    }
    folder /= std::string(name);
    // For "Software\Veltrana", end is 8 and then 17, the size; start becomes 18 and the loop
    // stops.
    start = end + 1;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return false;
  }
  key.open = true;
  key.folder = std::move(folder);
  return true;
}

bool queryRegistryValue(const RegistryKey& key, std::string_view name) {
  if (!key.open || !isUsableName(name)) {
    return false;
  }
  std::error_code error;
  const std::filesystem::file_status status =
      std::filesystem::status(key.folder / std::string(name), error);
  // A sub-folder of the same name is a sub-key, not a value.
  return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

void closeRegistryKey(RegistryKey& key) {
  key.open = false;
  key.folder.clear();
}
