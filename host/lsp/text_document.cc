#include "host/lsp/text_document.h"

#include <algorithm>
#include <utility>

namespace OrvekHost {
namespace {

// UTF-16 code units of the UTF-8 sequence that starts with `lead`: two for
// a character beyond the Basic Multilingual Plane, one for any other; a
// continuation byte counts none.
int unitsOfLead(unsigned char lead) {
  if ((lead & 0xC0) == 0x80)
    return 0;
  return lead >= 0xF0 ? 2 : 1;
}

}  // namespace

TextDocument::TextDocument(std::string uri, std::string path, std::string text, int64_t version)
    : uri_(std::move(uri)), path_(std::move(path)), text_(std::move(text)), version_(version) {
  findLines();
}

void TextDocument::replace(std::string text, int64_t version) {
  text_ = std::move(text);
  version_ = version;
  findLines();
}

void TextDocument::findLines() {
  lineStarts_.assign(1, 0);
  for (size_t at = text_.find('\n'); at != std::string::npos; at = text_.find('\n', at + 1))
    lineStarts_.push_back(at + 1);
}

size_t TextDocument::offsetOf(int64_t line, int64_t character) const {
  if (line < 0)
    return 0;
  if (static_cast<size_t>(line) >= lineStarts_.size())
    return text_.size();
  const size_t start = lineStarts_[static_cast<size_t>(line)];
  size_t end = static_cast<size_t>(line) + 1 < lineStarts_.size()
                   ? lineStarts_[static_cast<size_t>(line) + 1] - 1
                   : text_.size();
  if (end > start && text_[end - 1] == '\r')
    --end;
  int64_t units = 0;
  size_t at = start;
  while (at < end && units < character) {
    units += unitsOfLead(static_cast<unsigned char>(text_[at]));
    ++at;
    while (at < end && unitsOfLead(static_cast<unsigned char>(text_[at])) == 0)
      ++at;
  }
  return at;
}

size_t TextDocument::offsetOf(const nlohmann::json& position) const {
  return offsetOf(position.value("line", int64_t{0}), position.value("character", int64_t{0}));
}

nlohmann::json TextDocument::position(size_t offset) const {
  offset = std::min(offset, text_.size());
  const auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  const size_t line = static_cast<size_t>(next - lineStarts_.begin()) - 1;
  int64_t units = 0;
  for (size_t at = lineStarts_[line]; at < offset; ++at)
    units += unitsOfLead(static_cast<unsigned char>(text_[at]));
  return {{"line", line}, {"character", units}};
}

nlohmann::json TextDocument::range(size_t begin, size_t end) const {
  return {{"start", position(begin)}, {"end", position(std::max(begin, end))}};
}

size_t TextDocument::offsetOfLineColumn(int32_t line, int32_t column) const {
  if (line < 1)
    return 0;
  if (static_cast<size_t>(line) > lineStarts_.size())
    return text_.size();
  const size_t start = lineStarts_[static_cast<size_t>(line) - 1];
  return std::min(text_.size(), start + static_cast<size_t>(std::max(column, 1) - 1));
}

}  // namespace OrvekHost
