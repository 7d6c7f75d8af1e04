#include "host/commands/output_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace OrvekHost {

OutputFolders::OutputFolders(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    // Each missing folder on the way, outermost first, so that the ones
    // this run made are known and can be removed again.
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    for (std::filesystem::path folder = std::filesystem::path(file).parent_path();
         !folder.empty() &&
         !std::filesystem::exists(std::filesystem::symlink_status(folder, error));
         folder = folder.parent_path()) {
      missing.insert(missing.begin(), folder);
      if (folder == folder.parent_path())
        break;
    }
    for (const std::filesystem::path& folder : missing) {
      if (::mkdir(folder.c_str(), 0777) == 0) {
        made_.push_back(folder.string());
      } else if (errno != EEXIST) {
        problem_ = "cannot create the folder '" + folder.string() + "' for '" + file +
                   "': " + std::strerror(errno);
        removeMade();
        return;
      }
    }
  }
}

OutputFolders::~OutputFolders() {
  removeMade();
}

void OutputFolders::removeMade() {
  for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder)
    ::rmdir(folder->c_str());  // fails, and so keeps it, when something is in it
  made_.clear();
}

}  // namespace OrvekHost
