// The folders that a run of generate writes into, made when they are
// missing, so that `-o out/demo.c` works on a fresh checkout.
#pragma once

#include <string>
#include <vector>

namespace OrvekHost {

class OutputFolders {
 public:
  // Makes the missing folders on the way to each file of `files`.  When one
  // cannot be made, problem() says which and why, and those made so far are
  // removed again.
  explicit OutputFolders(const std::vector<std::string>& files);
  // Removes the folders this made, deepest first, unless keep() was called;
  // a folder that is no longer empty stays.
  ~OutputFolders();
  OutputFolders(const OutputFolders&) = delete;
  OutputFolders& operator=(const OutputFolders&) = delete;

  // Empty when every folder is there.
  const std::string& problem() const { return problem_; }
  // The run wrote its files: the folders stay.
  void keep() { made_.clear(); }

 private:
  void removeMade();

  std::vector<std::string> made_;  // in the order made, outermost first
  std::string problem_;
};

}  // namespace OrvekHost
