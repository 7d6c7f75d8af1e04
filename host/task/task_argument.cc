#include "host/task/task_argument.h"

#include <iostream>

namespace OrvekHost {

std::unique_ptr<TaskFile> readTaskArgument(const std::string& path) {
  try {
    return TaskFile::read(path);
  } catch (const TaskFileError& error) {
    std::cerr << "orvek-codegen: error: " << error.what() << std::endl;
    return nullptr;
  }
}

}  // namespace OrvekHost
