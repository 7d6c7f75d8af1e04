#include "host/commands/line_diff.h"

#include <algorithm>
#include <vector>

namespace OrvekHost {
namespace {

// Beyond this many removed and added lines the shortest edit is not looked
// for: the search keeps about the square of this many numbers.
constexpr int kMaxEdits = 2000;

using Lines = std::vector<std::string_view>;

// The lines of a text, each with its line feed when it has one.
Lines splitLines(std::string_view text) {
  Lines lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, next - start));
    start = next;
  }
  return lines;
}

enum class Edit : char { kKeep, kRemove, kAdd };

// Where the lines between the common beginning and the common end differ.
struct Middle {
  const Lines& before;
  const Lines& after;
  int beforeStart;
  int beforeEnd;
  int afterStart;
  int afterEnd;
};

// Walks back from the end of the shortest edit that `trace` found (the
// furthest reaching positions of each round, round d holding diagonals -d to
// d) and appends its edits in order.
void traceBack(const Middle& middle, const std::vector<std::vector<int>>& trace,
               std::vector<Edit>& edits) {
  std::vector<Edit> reversed;
  int x = middle.beforeEnd - middle.beforeStart;
  int y = middle.afterEnd - middle.afterStart;
  for (int d = static_cast<int>(trace.size()) - 1; d > 0; --d) {
    const std::vector<int>& previous = trace[d - 1];
    const auto reach = [&previous, d](int k) { return previous[k + d - 1]; };
    const int k = x - y;
    const bool down = k == -d || (k != d && reach(k - 1) < reach(k + 1));
    const int previousK = down ? k + 1 : k - 1;
    const int previousX = reach(previousK);
    const int previousY = previousX - previousK;
    const int snakeStart = down ? previousX : previousX + 1;
    for (; x > snakeStart; --x, --y)
      reversed.push_back(Edit::kKeep);
    reversed.push_back(down ? Edit::kAdd : Edit::kRemove);
    x = previousX;
    y = previousY;
  }
  for (; x > 0; --x)
    reversed.push_back(Edit::kKeep);
  edits.insert(edits.end(), reversed.rbegin(), reversed.rend());
}

// The shortest edit of the middle part (Myers' difference algorithm), or
// false when it needs more than kMaxEdits removals and additions.
bool appendShortestEdit(const Middle& middle, std::vector<Edit>& edits) {
  const int n = middle.beforeEnd - middle.beforeStart;
  const int m = middle.afterEnd - middle.afterStart;
  const int maxD = std::min(n + m, kMaxEdits);
  const int offset = maxD + 1;
  std::vector<int> reach(2 * static_cast<size_t>(maxD) + 3, 0);
  std::vector<std::vector<int>> trace;
  for (int d = 0; d <= maxD; ++d) {
    for (int k = -d; k <= d; k += 2) {
      int x = k == -d || (k != d && reach[offset + k - 1] < reach[offset + k + 1])
                  ? reach[offset + k + 1]
                  : reach[offset + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m &&
             middle.before[middle.beforeStart + x] == middle.after[middle.afterStart + y]) {
        ++x;
        ++y;
      }
      reach[offset + k] = x;
      if (x >= n && y >= m) {
        trace.emplace_back(reach.begin() + offset - d, reach.begin() + offset + d + 1);
        traceBack(middle, trace, edits);
        return true;
      }
    }
    trace.emplace_back(reach.begin() + offset - d, reach.begin() + offset + d + 1);
  }
  return false;
}

std::vector<Edit> editsBetween(const Lines& before, const Lines& after) {
  int start = 0;
  int beforeEnd = static_cast<int>(before.size());
  int afterEnd = static_cast<int>(after.size());
  while (start < beforeEnd && start < afterEnd && before[start] == after[start])
    ++start;
  while (beforeEnd > start && afterEnd > start && before[beforeEnd - 1] == after[afterEnd - 1]) {
    --beforeEnd;
    --afterEnd;
  }
  std::vector<Edit> edits(start, Edit::kKeep);
  const Middle middle{before, after, start, beforeEnd, start, afterEnd};
  if (!appendShortestEdit(middle, edits)) {
    edits.insert(edits.end(), beforeEnd - start, Edit::kRemove);
    edits.insert(edits.end(), afterEnd - start, Edit::kAdd);
  }
  edits.insert(edits.end(), before.size() - beforeEnd, Edit::kKeep);
  return edits;
}

// One edit with the lines it stands at: the next line of each text.
struct Step {
  Edit edit;
  int beforeLine;
  int afterLine;
};

void appendLine(char mark, std::string_view line, std::string& out) {
  out += mark;
  out += line;
  if (line.empty() || line.back() != '\n')
    out += "\n\\ No newline at end of file\n";
}

// "-START,COUNT" as diff writes it: the count left out when it is 1, and a
// range of no lines named by the line before it.
std::string range(int start, int count) {
  std::string text = std::to_string(count == 0 ? start : start + 1);
  if (count != 1) {
    text += ',';
    text += std::to_string(count);
  }
  return text;
}

void appendHunk(const std::vector<Step>& steps, size_t begin, size_t end, const Lines& before,
                const Lines& after, std::string& out) {
  int beforeCount = 0;
  int afterCount = 0;
  for (size_t i = begin; i < end; ++i) {
    beforeCount += steps[i].edit != Edit::kAdd;
    afterCount += steps[i].edit != Edit::kRemove;
  }
  out += "@@ -" + range(steps[begin].beforeLine, beforeCount) + " +" +
         range(steps[begin].afterLine, afterCount) + " @@\n";
  for (size_t i = begin; i < end; ++i) {
    const Step& step = steps[i];
    switch (step.edit) {
      case Edit::kKeep:
        appendLine(' ', before[step.beforeLine], out);
        break;
      case Edit::kRemove:
        appendLine('-', before[step.beforeLine], out);
        break;
      case Edit::kAdd:
        appendLine('+', after[step.afterLine], out);
        break;
    }
  }
}

}  // namespace

std::string unifiedDiff(std::string_view before, std::string_view after,
                        const std::string& beforeLabel, const std::string& afterLabel,
                        int context) {
  const Lines beforeLines = splitLines(before);
  const Lines afterLines = splitLines(after);
  std::vector<Step> steps;
  int beforeLine = 0;
  int afterLine = 0;
  for (const Edit edit : editsBetween(beforeLines, afterLines)) {
    steps.push_back({edit, beforeLine, afterLine});
    beforeLine += edit != Edit::kAdd;
    afterLine += edit != Edit::kRemove;
  }

  const size_t margin = static_cast<size_t>(std::max(context, 0));
  const auto isChange = [&steps](size_t i) { return steps[i].edit != Edit::kKeep; };
  std::string out;
  size_t i = 0;
  while (true) {
    while (i < steps.size() && !isChange(i))
      ++i;
    if (i == steps.size())
      break;
    if (out.empty())
      out = "--- " + beforeLabel + "\n+++ " + afterLabel + "\n";
    const size_t begin = i >= margin ? i - margin : 0;
    // Changes whose contexts meet or overlap share a hunk.
    size_t changesEnd = i;
    while (true) {
      while (changesEnd < steps.size() && isChange(changesEnd))
        ++changesEnd;
      size_t next = changesEnd;
      while (next < steps.size() && !isChange(next))
        ++next;
      if (next == steps.size() || next - changesEnd > 2 * margin)
        break;
      changesEnd = next;
    }
    const size_t end = std::min(steps.size(), changesEnd + margin);
    appendHunk(steps, begin, end, beforeLines, afterLines, out);
    i = end;
  }
  return out;
}

}  // namespace OrvekHost
