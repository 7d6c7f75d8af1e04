#include "model/array_size.h"

#include <cstdio>
#include <vector>

namespace CCodeGenerator {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

std::optional<uint64_t> unsignedNumber(std::string_view digits) {
  unsigned base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty())
    return std::nullopt;
  uint64_t value = 0;
  for (const char c : digits) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    if (value > (UINT64_MAX - digit) / base)
      return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

}  // namespace

std::optional<int64_t> arraySizeNumber(std::string_view text) {
  text = trimmed(text);
  while (text.size() >= 2 && text.front() == '(' && text.back() == ')')
    text = trimmed(text.substr(1, text.size() - 2));
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text = trimmed(text.substr(1));
  }
  const std::optional<uint64_t> magnitude = unsignedNumber(text);
  if (!magnitude || *magnitude > static_cast<uint64_t>(INT64_MAX))
    return std::nullopt;
  const auto value = static_cast<int64_t>(*magnitude);
  return negative ? -value : value;
}

std::string arraySizeProblem(std::string_view text) {
  if (trimmed(text).empty())
    return "is empty, which gives the array no size";
  const std::optional<int64_t> number = arraySizeNumber(text);
  if (number && *number <= 0) {
    return "is " + std::to_string(*number) +
           ", which no array can be sized with: it needs at least one element";
  }
  return "";
}

std::optional<uint64_t> elementBytes(std::string_view typeText) {
  // The words of the type, without qualifiers that change no size.
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start < typeText.size()) {
    while (start < typeText.size() && isBlank(typeText[start]))
      ++start;
    size_t end = start;
    while (end < typeText.size() && !isBlank(typeText[end]))
      ++end;
    const std::string_view word = typeText.substr(start, end - start);
    if (!word.empty() && word != "const" && word != "volatile" && word != "signed")
      words.push_back(word);
    start = end;
  }
  if (!words.empty() && words[0] == "unsigned") {
    words.erase(words.begin());
    if (words.empty())
      return 4;  // unsigned alone is an int
  }
  if (words.size() == 2 && words[0] == "long" && words[1] == "long")
    return 8;
  if (words.size() == 2 && words[0] == "long" && words[1] == "double")
    return 16;
  if (words.size() == 2 && words[1] == "int" && (words[0] == "short" || words[0] == "long"))
    return words[0] == "short" ? 2 : 8;
  if (words.size() != 1)
    return std::nullopt;
  const struct {
    std::string_view name;
    uint64_t bytes;
  } sizes[] = {{"char", 1},    {"_Bool", 1},     {"bool", 1},     {"short", 2},
               {"int", 4},     {"long", 8},      {"float", 4},    {"double", 8},
               {"int8_t", 1},  {"uint8_t", 1},   {"int16_t", 2},  {"uint16_t", 2},
               {"int32_t", 4}, {"uint32_t", 4},  {"int64_t", 8},  {"uint64_t", 8},
               {"size_t", 8},  {"ptrdiff_t", 8}, {"intptr_t", 8}, {"uintptr_t", 8}};
  for (const auto& size : sizes) {
    if (size.name == words[0])
      return size.bytes;
  }
  return std::nullopt;
}

std::string byteSizeText(uint64_t bytes) {
  const struct {
    uint64_t size;
    const char* name;
  } units[] = {{uint64_t(1) << 40, "TiB"},
               {uint64_t(1) << 30, "GiB"},
               {uint64_t(1) << 20, "MiB"},
               {uint64_t(1) << 10, "KiB"}};
  for (const auto& unit : units) {
    if (bytes < unit.size)
      continue;
    char text[48];
    const double amount = static_cast<double>(bytes) / static_cast<double>(unit.size);
    if (bytes % unit.size == 0 || amount >= 100)
      std::snprintf(text, sizeof text, "%.0f %s", amount, unit.name);
    else
      std::snprintf(text, sizeof text, "%.1f %s", amount, unit.name);
    return text;
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace CCodeGenerator
