// Lines and columns of a scanned text, found from a place in it.  Tokens do
// not keep their position: the scanner records where each line starts (after
// every line feed) and which carriage returns it skipped between tokens
// (those take no column), and a position is looked up from that when a
// diagnostic or a sort needs one.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/token.h"

namespace CCodeGenerator {

struct TextPosition {
  int32_t line = 1;
  int32_t column = 1;
  bool operator==(const TextPosition&) const = default;
};

class LineTable {
 public:
  LineTable() = default;

  // Starts afresh for `text`: one line, from its first character.
  void reset(std::string_view text);
  void addLineStart(const char* start) { lineStarts_.push_back(offsetOf(start)); }
  void addSkippedCarriageReturn(const char* place) { skipped_.push_back(offsetOf(place)); }

  // The line and column of a place recorded so far; both count from 1.
  TextPosition positionOf(const char* place) const;
  TextPosition positionOf(const Token& token) const { return positionOf(token.text.data()); }
  // The same, starting the search at line index `hint`, which is left at the
  // place's line: places looked up in the order of the text cost O(1) each.
  TextPosition positionOf(const char* place, uint32_t& hint) const;

 private:
  uint32_t offsetOf(const char* place) const { return static_cast<uint32_t>(place - begin_); }
  TextPosition positionOnLine(uint32_t offset, size_t line) const;

  const char* begin_ = "";
  std::vector<uint32_t> lineStarts_ = {0};  // ascending
  std::vector<uint32_t> skipped_;           // ascending
};

}  // namespace CCodeGenerator
