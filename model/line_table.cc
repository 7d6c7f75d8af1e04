#include "model/line_table.h"

#include <algorithm>

namespace CCodeGenerator {

void LineTable::reset(std::string_view text) {
  begin_ = text.data() != nullptr ? text.data() : "";
  lineStarts_.assign(1, 0);
  skipped_.clear();
}

TextPosition LineTable::positionOf(const char* place) const {
  const uint32_t offset = offsetOf(place);
  const auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  // The first entry is 0, so `next` is never the beginning and the subtraction cannot wrap.
  return positionOnLine(offset, static_cast<size_t>(next - lineStarts_.begin()) - 1);
}

TextPosition LineTable::positionOf(const char* place, uint32_t& hint) const {
  const uint32_t offset = offsetOf(place);
  size_t line = hint < lineStarts_.size() && lineStarts_[hint] <= offset ? hint : 0;
  // Forward a few lines at most in the common case; otherwise search.
  for (int step = 0; step < 8 && line + 1 < lineStarts_.size() && lineStarts_[line + 1] <= offset;
       ++step)
    ++line;
  if (line + 1 < lineStarts_.size() && lineStarts_[line + 1] <= offset) {
    const auto next = std::upper_bound(lineStarts_.begin() + static_cast<ptrdiff_t>(line),
                                       lineStarts_.end(), offset);
    line = static_cast<size_t>(next - lineStarts_.begin()) - 1;
  }
  hint = static_cast<uint32_t>(line);
  return positionOnLine(offset, line);
}

// `line` (counted from 0) is the one that holds `offset`.
TextPosition LineTable::positionOnLine(uint32_t offset, size_t line) const {
  // In "ab\ncd" offset 4 is on the line starting at 3: column 1 + (4 - 3) = 2.
  const uint32_t lineStart = lineStarts_[line];
  const auto skippedBefore =
      skipped_.empty() ? 0
                       : std::lower_bound(skipped_.begin(), skipped_.end(), offset) -
                             std::lower_bound(skipped_.begin(), skipped_.end(), lineStart);
  return {static_cast<int32_t>(line + 1),
          static_cast<int32_t>(1 + (offset - lineStart) - static_cast<uint32_t>(skippedBefore))};
}

}  // namespace CCodeGenerator
