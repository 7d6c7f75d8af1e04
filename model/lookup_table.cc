#include "model/lookup_table.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/regular_file.h"
#include "platform/text/ascii.h"
#include "platform/text/hex.h"

namespace CCodeGenerator {

namespace {

// A table line keeps at most this many characters; the rest of it is skipped.
constexpr size_t kMaxLineLength = 255;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isBlank(text[begin])) {
    ++begin;
  }
  while (end > begin && isBlank(text[end - 1])) {
    --end;
  }
  return text.substr(begin, end - begin);
}

// Splits the bytes into lines at LF, CR and NUL (CR LF and LF CR end one line),
// keeping the first kMaxLineLength characters of each.
std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i++];
    if (c == '\n' || c == '\r' || c == '\0') {
      if (c != '\0' && i < bytes.size()) {
        const char next = bytes[i];
        if ((c == '\r' && next == '\n') || (c == '\n' && next == '\r')) {
          ++i;
        }
      }
      lines.push_back(line);
      line.clear();
    } else if (line.size() < kMaxLineLength) {
      line += c;
    }
  }
  if (!line.empty()) {
    lines.push_back(line);
  }
  return lines;
}

// True for a tag "<text> Line<digits>"; `text` receives what precedes " Line"
// and `isFirst` whether the number is 1 (leading zeros allowed).
bool splitLineTag(const std::string& tag, std::string& text, bool& isFirst) {
  static const std::string kMarker = " Line";
  size_t digitsBegin = tag.size();
  while (digitsBegin > 0 && isDigit(tag[digitsBegin - 1])) {
    --digitsBegin;
  }
  if (digitsBegin == tag.size() || digitsBegin < kMarker.size() ||
      tag.compare(digitsBegin - kMarker.size(), kMarker.size(), kMarker) != 0) {
    return false;
  }
  size_t significant = digitsBegin;
  while (significant + 1 < tag.size() && tag[significant] == '0') {
    ++significant;
  }
  text = tag.substr(0, digitsBegin - kMarker.size());
  isFirst = tag.compare(significant, std::string::npos, "1") == 0;
  return true;
}

// Parses "[name]" with only blanks after the last ']'; false for any other line.
bool parseSectionHeader(const std::string& line, std::string& name) {
  const size_t close = line.rfind(']');
  if (close == std::string::npos || !trimmed(line.substr(close + 1)).empty()) {
    return false;
  }
  name = trimmed(line.substr(1, close - 1));
  return !name.empty();
}

// Parses "tag = value"; false when there is no '=' or tag or value is empty.
bool parseItem(const std::string& line, LookupItem& item) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos) {
    return false;
  }
  item.tag = trimmed(line.substr(0, equals));
  item.value = trimmed(line.substr(equals + 1));
  if (item.tag.empty() || item.value.empty()) {
    return false;
  }
  if (item.value.size() >= 2 && item.value.front() == '"' && item.value.back() == '"') {
    item.value = item.value.substr(1, item.value.size() - 2);
  }
  return true;
}

// Resolves \n \r \t \xHH and "\c gives c". A \x without two hex digits after it
// gives a plain 'x' and the characters after it stay as they are; a backslash
// that ends the text stays.
// A template's directive values resolve theirs by other rules: no \r, and a
// backslash that ends the text is dropped.
std::string resolveEscapes(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      result += text[i];
      continue;
    }
    const char escaped = text[++i];
    if (escaped == 'n') {
      result += '\n';
    } else if (escaped == 'r') {
      result += '\r';
    } else if (escaped == 't') {
      result += '\t';
    } else if (char byte = 0; escaped == 'x' && readHexByte(text, i + 1, byte)) {
      result += byte;
      i += 2;
    } else {
      result += escaped;
    }
  }
  return result;
}

}  // namespace

std::string lookupTablePath(const std::string& templatePath) {
  const size_t extension = templatePath.rfind(".c");
  if (extension == std::string::npos) {
    return {};
  }
  std::string path = templatePath;
  path.erase(extension, 2);
  return path + ".lut";
}

HRESULT LookupTable::readFile(const std::string& path) {
  sections.clear();
  // Only a regular file within the size limit: a FIFO or a device would
  // block the run or feed it without end.
  RegularFile file(path);
  std::string bytes;
  if (!file.isOpen() || !file.readAll(bytes)) {
    return E_FAIL;
  }
  readText(bytes);
  return S_OK;
}

void LookupTable::readText(const std::string& bytes) {
  sections.clear();
  LookupSection* section = nullptr;  // items before the first header are dropped
  // Index of the item that a "<text> Line1" tag started in `section`, while
  // further "<text> LineN" items may still be joined to it.
  size_t runItem = 0;
  bool inRun = false;

  for (const std::string& rawLine : splitLines(bytes)) {
    const std::string line = trimmed(rawLine);
    if (line.empty() || line.front() == ';') {
      continue;
    }
    if (line.front() == '[') {
      std::string name;
      if (parseSectionHeader(line, name)) {
        sections.push_back(LookupSection{name, {}});
        section = &sections.back();
        inRun = false;
      }
      continue;
    }
    LookupItem item;
    if (section == nullptr || !parseItem(line, item)) {
      continue;
    }
    std::string text;
    bool isFirst = false;
    const bool isLineTag = splitLineTag(item.tag, text, isFirst);
    if (isLineTag && isFirst) {
      section->items.push_back(LookupItem{text, item.value});
      runItem = section->items.size() - 1;
      inRun = true;
    } else if (isLineTag && inRun) {
      section->items[runItem].value += item.value;
    } else {
      section->items.push_back(item);
      inRun = false;
    }
  }

  // Stable sorts keep equal names in file order, so the first of them is found.
  std::stable_sort(sections.begin(), sections.end(),
                   [](const LookupSection& a, const LookupSection& b) {
                     return compareIgnoringAsciiCase(a.name, b.name) < 0;
                   });
  for (LookupSection& each : sections) {
    std::stable_sort(each.items.begin(), each.items.end(),
                     [](const LookupItem& a, const LookupItem& b) {
                       return compareIgnoringAsciiCase(a.tag, b.tag) < 0;
                     });
  }
}

bool LookupTable::findValue(const std::string& section, const std::string& tag,
                            std::string& out) const {
  const auto foundSection = std::lower_bound(sections.begin(), sections.end(), section,
                                             [](const LookupSection& a, const std::string& b) {
                                               return compareIgnoringAsciiCase(a.name, b) < 0;
                                             });
  if (foundSection == sections.end() ||
      compareIgnoringAsciiCase(foundSection->name, section) != 0) {
    return false;
  }
  const std::vector<LookupItem>& items = foundSection->items;
  const auto foundItem = std::lower_bound(items.begin(), items.end(), tag,
                                          [](const LookupItem& a, const std::string& b) {
                                            return compareIgnoringAsciiCase(a.tag, b) < 0;
                                          });
  if (foundItem == items.end() || compareIgnoringAsciiCase(foundItem->tag, tag) != 0) {
    return false;
  }
  out = resolveEscapes(foundItem->value);
  return true;
}

}  // namespace CCodeGenerator
