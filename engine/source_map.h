// Where each line of a generated source comes from: a step of the task and
// a line of the template (a call, a copied inline body, an INIT or DISCARD
// text, a local's declaration), a line of the template alone (the prologue,
// a definition), or the generator's own text.  The texts of a run carry
// marks of where their origin changes when a run is asked for its map;
// composing the source turns them into one origin per line, which a host
// reads to tell where a compiler's message points, and which `#line`
// markers are written from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CCodeGenerator {

inline constexpr uint32_t kNoStep = UINT32_MAX;

struct SourceOrigin {
  uint32_t step = kNoStep;  // the step the text is of, kNoStep for none
  int32_t line = 0;         // the template's line; 0 for the generator's own text

  bool operator==(const SourceOrigin&) const = default;
};

// Where the origin of a text changes: from each mark's offset on, until the
// next, the text has the mark's origin; before the first, none.
class OriginMarks {
 public:
  // From the end of `text` on, `origin`.
  void mark(const std::string& text, SourceOrigin origin) { markAt(text.size(), origin); }
  // From `offset` on, `origin`; offsets come in order.
  void markAt(size_t offset, SourceOrigin origin) {
    if (!marks_.empty() && marks_.back().first == offset) {
      marks_.back().second = origin;
      return;
    }
    if (marks_.empty() || !(marks_.back().second == origin))
      marks_.emplace_back(offset, origin);
  }
  // From the end of `text` on, the generator's own text.
  void endMark(const std::string& text) { mark(text, SourceOrigin{}); }

  const std::vector<std::pair<size_t, SourceOrigin>>& marks() const { return marks_; }

 private:
  std::vector<std::pair<size_t, SourceOrigin>> marks_;
};

// One origin per line of a source, its first line first.
struct SourceMap {
  std::vector<SourceOrigin> lines;

  // "STEP LINE\n" per line, "-" for no step: how a host is told.
  std::string serialize() const;
  static SourceMap parse(std::string_view text);
};

// Marks, in `text` from `from` on, each of its lines with its template line
// of `lines` (the lines writtenLines gives for the tokens that wrote it)
// and `step`.
void markWrittenLines(OriginMarks& marks, const std::string& text, size_t from,
                      const std::vector<int32_t>& lines, uint32_t step = kNoStep);

// A text put together of pieces, each with the marks of its own origins,
// and the generator's own text between them.
class MarkedText {
 public:
  explicit MarkedText(std::string& text) : text_(text) {}

  // Appends the generator's own text.
  void append(std::string_view own);
  // Appends a piece, with its marks when it has them.
  void append(std::string_view piece, const OriginMarks* marks);
  // Appends a piece of one origin.
  void append(std::string_view piece, SourceOrigin origin);

  // The origin of each line of the text.
  SourceMap map() const;

 private:
  std::string& text_;
  OriginMarks marks_;
};

// `text` with `#line` markers: before each run of lines from the template,
// `#line N "TEMPLATE"`, and after it `#line M "OWN"` back to the text's own
// numbering, M counting the markers too.  `map` is of `text`; what it
// returns is the map of the marked text, its markers the generator's own.
std::string withLineMarkers(const std::string& text, const SourceMap& map,
                            std::string_view templateName, std::string_view ownName,
                            SourceMap& markedMap);

}  // namespace CCodeGenerator
