/*
 * Runs the edit distance table for each candidate that differs from the name, drops those too far
 * off and keeps the nearest of the rest. Nothing is kept between calls.
 */
#include "model/spelling_suggestion.h"

#include <algorithm>
#include <cstddef>

#include "platform/text/ascii.h"

namespace CCodeGenerator {
namespace {

// Optimal string alignment distance over ASCII-folded bytes.
size_t editDistance(const std::string& a, const std::string& b) {
  const size_t rows = a.size() + 1;
  const size_t columns = b.size() + 1;
  std::vector<size_t> d(rows * columns);
  const auto at = [columns, &d](size_t i, size_t j) -> size_t& { return d[i * columns + j]; };
  for (size_t i = 0; i < rows; ++i)
    at(i, 0) = i;
  for (size_t j = 0; j < columns; ++j)
    at(0, j) = j;
  for (size_t i = 1; i < rows; ++i) {
    for (size_t j = 1; j < columns; ++j) {
      const bool same = foldAsciiCase(a[i - 1]) == foldAsciiCase(b[j - 1]);
      size_t best =
          std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (same ? 0 : 1)});
      // A swap is reached from two rows and columns back. For "OTU" and "OUT" it costs 1; without
      // it the distance would be 2 and closestName would reject the pair.
      if (i > 1 && j > 1 && foldAsciiCase(a[i - 1]) == foldAsciiCase(b[j - 2]) &&
          foldAsciiCase(a[i - 2]) == foldAsciiCase(b[j - 1])) {
        best = std::min(best, at(i - 2, j - 2) + 1);
      }
      at(i, j) = best;
    }
  }
  return at(rows - 1, columns - 1);
}

}  // namespace

std::optional<std::string> closestName(const std::string& name,
                                       const std::vector<std::string>& candidates) {
  std::optional<std::string> best;
  size_t bestDistance = 0;
  for (const std::string& candidate : candidates) {
    if (candidate == name)
      continue;
    const size_t distance = editDistance(name, candidate);
    const size_t longer = std::max(name.size(), candidate.size());
    // Multiplying avoids the rounding of a division. "PidRn" to "PidRun" gives 3 against 6 and
    // stays; an empty name gives three times the candidate's length and is dropped.
    if (distance * 3 > longer)
      continue;
    if (!best || distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace CCodeGenerator
