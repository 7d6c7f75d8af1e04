#include "engine/source_map.h"

#include <charconv>

#include "platform/text/c_escape.h"

namespace CCodeGenerator {

std::string SourceMap::serialize() const {
  std::string out;
  out.reserve(lines.size() * 8);
  char number[16];
  for (const SourceOrigin& origin : lines) {
    if (origin.step == kNoStep) {
      out += '-';
    } else {
      out.append(number, std::to_chars(number, number + sizeof number, origin.step).ptr);
    }
    out += ' ';
    out.append(number, std::to_chars(number, number + sizeof number, origin.line).ptr);
    out += '\n';
  }
  return out;
}

SourceMap SourceMap::parse(std::string_view text) {
  SourceMap map;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    SourceOrigin& origin = map.lines.emplace_back();
    const size_t space = line.find(' ');
    if (space == std::string_view::npos)
      continue;
    const std::string_view step = line.substr(0, space);
    const std::string_view number = line.substr(space + 1);
    if (step != "-")
      std::from_chars(step.data(), step.data() + step.size(), origin.step);
    std::from_chars(number.data(), number.data() + number.size(), origin.line);
  }
  return map;
}

void MarkedText::append(std::string_view own) {
  marks_.endMark(text_);
  text_ += own;
}

void MarkedText::append(std::string_view piece, const OriginMarks* marks) {
  const size_t start = text_.size();
  marks_.endMark(text_);
  text_ += piece;
  if (marks == nullptr)
    return;
  // The piece's marks, moved to where the piece stands; the last one
  // holds to the piece's end.
  for (const auto& [offset, origin] : marks->marks()) {
    if (offset >= piece.size())
      break;
    marks_.markAt(start + offset, origin);
  }
}

void MarkedText::append(std::string_view piece, SourceOrigin origin) {
  marks_.mark(text_, origin);
  text_ += piece;
}

SourceMap MarkedText::map() const {
  SourceMap map;
  const std::vector<std::pair<size_t, SourceOrigin>>& marks = marks_.marks();
  size_t next = 0;       // the next mark to take
  SourceOrigin current;  // the origin in force
  size_t lineStart = 0;
  while (lineStart < text_.size()) {
    const size_t lineEnd = text_.find('\n', lineStart);
    const size_t end = lineEnd == std::string::npos ? text_.size() : lineEnd + 1;
    // A line's origin is the last that begins at or before its first
    // character, or, when that is the generator's, the first of the
    // template's that begins inside it (a call after its tab).
    while (next < marks.size() && marks[next].first <= lineStart) {
      current = marks[next].second;
      ++next;
    }
    SourceOrigin origin = current;
    if (origin.line == 0) {
      for (size_t m = next; m < marks.size() && marks[m].first < end; ++m) {
        if (marks[m].second.line != 0) {
          origin = marks[m].second;
          break;
        }
      }
    }
    map.lines.push_back(origin);
    lineStart = end;
  }
  return map;
}

void markWrittenLines(OriginMarks& marks, const std::string& text, size_t from,
                      const std::vector<int32_t>& lines, uint32_t step) {
  size_t at = from;
  for (const int32_t line : lines) {
    if (at >= text.size())
      break;
    marks.markAt(at, {step, line});
    const size_t lineEnd = text.find('\n', at);
    if (lineEnd == std::string::npos)
      break;
    at = lineEnd + 1;
  }
}

std::string withLineMarkers(const std::string& text, const SourceMap& map,
                            std::string_view templateName, std::string_view ownName,
                            SourceMap& markedMap) {
  std::string templateLiteral = "\"";
  appendCEscaped(templateName, QuestionMarks::noTrigraphs, templateLiteral);
  templateLiteral += '"';
  std::string ownLiteral = "\"";
  appendCEscaped(ownName, QuestionMarks::noTrigraphs, ownLiteral);
  ownLiteral += '"';
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  markedMap.lines.clear();
  int32_t expected = 0;       // the template line the next line has, when it goes on a run
  bool inTemplate = false;
  size_t lineStart = 0;
  size_t index = 0;
  while (lineStart < text.size()) {
    const size_t lineEnd = text.find('\n', lineStart);
    const size_t end = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    const SourceOrigin origin = index < map.lines.size() ? map.lines[index] : SourceOrigin{};
    // A blank line needs no marker of its own: nothing on it is reported,
    // and the count goes on through it.
    const bool blank = text.find_first_not_of(" \t\r\n", lineStart) >= end;
    if (blank) {
      if (inTemplate)
        ++expected;
    } else if (origin.line > 0) {
      if (!inTemplate || origin.line != expected) {
        out += "#line " + std::to_string(origin.line) + " " + templateLiteral + "\n";
        markedMap.lines.push_back({});
      }
      inTemplate = true;
      expected = origin.line + 1;
    } else if (inTemplate) {
      // The line after the marker is this one: its number in the marked text.
      out += "#line " + std::to_string(markedMap.lines.size() + 2) + " " + ownLiteral + "\n";
      markedMap.lines.push_back({});
      inTemplate = false;
    }
    out.append(text, lineStart, end - lineStart);
    markedMap.lines.push_back(origin);
    lineStart = end;
    ++index;
  }
  return out;
}

}  // namespace CCodeGenerator
