// A document as the editor holds it: its text, and places in it both as
// byte offsets and as the protocol's positions (a line counted from 0 and a
// character counted in UTF-16 code units from the line's start).
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OrvekHost {

class TextDocument {
 public:
  TextDocument(std::string uri, std::string path, std::string text, int64_t version);

  const std::string& uri() const { return uri_; }
  // The file's path, which the checks name it by and relative paths start from.
  const std::string& path() const { return path_; }
  const std::string& text() const { return text_; }
  int64_t version() const { return version_; }
  void replace(std::string text, int64_t version);

  // The byte offset of a protocol position; a position past the end of its
  // line is the line's end, one past the last line the text's end.
  size_t offsetOf(int64_t line, int64_t character) const;
  size_t offsetOf(const nlohmann::json& position) const;
  // The protocol position of a byte offset.
  nlohmann::json position(size_t offset) const;
  nlohmann::json range(size_t begin, size_t end) const;
  // The offset of a 1-based line and byte column, as template diagnostics
  // and constructs give places.
  size_t offsetOfLineColumn(int32_t line, int32_t column) const;

 private:
  void findLines();

  std::string uri_;
  std::string path_;
  std::string text_;
  int64_t version_ = 0;
  std::vector<size_t> lineStarts_;  // after every line feed, and 0
};

}  // namespace OrvekHost
