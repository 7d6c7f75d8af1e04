/*
 * Turns a place in a text into a line and column, both counted from 1, by binary search over
 * sorted line starts; skipped offsets do not count as columns.
 */
#include "frontend/line_table.h"

#include <algorithm>

namespace CCodeGenerator {

LineTable::LineTable(std::string_view text) {
  reset(text);
  for (const char& c : text) {
    if (c == '\n')
      addLineStart(&c + 1);
  }
}

void LineTable::reset(std::string_view text) {
  begin_ = text.data() != nullptr ? text.data() : "";
  size_ = text.size();
  // Offset 0 starts the first line, so positionOf has an entry to step back to.
  lineStarts_.assign(1, 0);
  skipped_.clear();
}

TextPosition LineTable::positionOf(const char* place) const {
  const uint32_t offset = offsetOf(place);
  const auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  const uint32_t lineStart = *(next - 1);
  const auto skippedBefore = std::lower_bound(skipped_.begin(), skipped_.end(), offset) -
                             std::lower_bound(skipped_.begin(), skipped_.end(), lineStart);
  return {static_cast<int32_t>(next - lineStarts_.begin()),
          static_cast<int32_t>(1 + (offset - lineStart) - static_cast<uint32_t>(skippedBefore))};
}

}  // namespace CCodeGenerator
