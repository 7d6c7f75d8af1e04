/*
 * Turns a scalar VARIANT into text, choosing the formatter by its type tag. variantToText copies
 * strings itself and hands other types to appendVariantAsciiText, then widens the ASCII result.
 * The decimal and date formatters overwrite their output, so they fill a local string that is
 * appended only on success; this keeps the caller's text unchanged on failure. Currency and
 * decimal values share placeDecimalPoint.
 */
#include "platform/variant_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/variant_date.h"

namespace {

constexpr uint8_t kMaxDecimalScale = 28;

// The type matters for the shortest text: 0.1f gives 0.1 as a float, but widened to double it
// would give 0.10000000149011612.
template <typename Real>
bool appendRealText(Real value, std::string& out) {
  if (!std::isfinite(value)) {
    return false;
  }
  if (value == 0) {
    out += '0';  // negative zero too
    return true;
  }
  // The shortest form of a double needs at most 24 characters. to_chars writes no terminator, so
  // the end comes from result.ptr.
  char buffer[64];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
  out.append(buffer, result.ptr);
  return true;
}

template <typename Integer>
void appendInteger(Integer value, std::string& out) {
  // The longest 64-bit values, INT64_MIN and UINT64_MAX, take 20 characters.
  char buffer[24];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// `digits` with a decimal point placed `scale` digits from the right, then
// trailing fractional zeros and a bare point dropped.
std::string placeDecimalPoint(std::string digits, size_t scale) {
  if (scale == 0) {
    return digits;
  }
  // Pads with zeros until one digit stands before the point: "5" with scale 4 becomes "00005",
  // then "0.0005".
  if (digits.size() <= scale) {
    digits.insert(0, scale + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - scale, 1, '.');
  // The point stops this loop, so zeros of the integer part survive: "100000" with scale 4 goes
  // from "10.0000" to "10." and ends as "10".
  while (digits.back() == '0') {
    digits.pop_back();
  }
  if (digits.back() == '.') {
    digits.pop_back();
  }
  return digits;
}

// The amount counts ten-thousandths, so 15000 is 1.5.
std::string currencyText(CY amount) {
  const bool negative = amount.int64 < 0;
  // The magnitude as unsigned, so that the most negative amount works too.
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(amount.int64) : static_cast<uint64_t>(amount.int64);
  const std::string text = placeDecimalPoint(std::to_string(magnitude), 4);
  return negative ? "-" + text : text;
}

bool decimalText(const DECIMAL& value, std::string& out) {
  if (value.scale > kMaxDecimalScale || (value.sign != 0 && value.sign != DECIMAL_NEG)) {
    return false;
  }
  // Long division of the 96-bit magnitude by 10, most significant word first.
  uint32_t words[3] = {value.Hi32, value.Mid32, value.Lo32};
  std::string digits;
  // Each pass yields the lowest remaining digit, which goes in front. Testing at the end gives
  // zero its one digit.
  do {
    uint64_t remainder = 0;
    for (uint32_t& word : words) {
      // The remainder is at most 9, so the quotient fits in 32 bits. For 4294967296 the words are
      // 0, 1, 0: the middle one leaves remainder 1, and the low one gives 429496729 and the digit
      // 6.
      const uint64_t current = (remainder << 32) | word;
      word = static_cast<uint32_t>(current / 10);
      remainder = current % 10;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + remainder));
  } while (words[0] != 0 || words[1] != 0 || words[2] != 0);
  out = placeDecimalPoint(digits, value.scale);
  // Compared after the zeros are dropped, so a negative zero of any scale has no sign.
  if (value.sign == DECIMAL_NEG && out != "0") {
    out.insert(0, 1, '-');
  }
  return true;
}

bool dateText(DATE date, std::string& out) {
  BrokenDownDate fields;
  if (!breakDownDate(date, fields)) {
    return false;
  }
  const bool isDayZero = fields.year == 1899 && fields.month == 12 && fields.day == 30;
  const bool isMidnight = fields.hour == 0 && fields.minute == 0 && fields.second == 0;
  char buffer[64];
  // Must be empty here, because the separating space below depends on whether a date was written.
  out.clear();
  if (!isDayZero) {
    std::snprintf(buffer, sizeof buffer, "%d/%d/%04d", fields.month, fields.day, fields.year);
    out += buffer;
  }
  // Day zero shows its time even at midnight; otherwise 0.0 would give an empty text.
  if (isDayZero || !isMidnight) {
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = fields.hour % 12 == 0 ? 12 : fields.hour % 12;
    std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d %s", hour12, fields.minute, fields.second,
                  fields.hour < 12 ? "AM" : "PM");
    if (!out.empty()) {
      out += ' ';
    }
    out += buffer;
  }
  return true;
}

}  // namespace

bool appendVariantAsciiText(const VARIANT& value, std::string& out) {
  switch (value.vt) {
    case VT_EMPTY:
      return true;
    case VT_I1:
      appendInteger(static_cast<int>(value.cVal), out);
      return true;
    case VT_UI1:
      appendInteger(static_cast<unsigned>(value.bVal), out);
      return true;
    case VT_I2:
      appendInteger(static_cast<int>(value.iVal), out);
      return true;
    case VT_UI2:
      appendInteger(static_cast<unsigned>(value.uiVal), out);
      return true;
    case VT_I4:
      appendInteger(value.lVal, out);
      return true;
    case VT_UI4:
      appendInteger(value.ulVal, out);
      return true;
    case VT_INT:
      appendInteger(value.intVal, out);
      return true;
    case VT_UINT:
      appendInteger(value.uintVal, out);
      return true;
    case VT_I8:
      appendInteger(value.llVal, out);
      return true;
    case VT_UI8:
      appendInteger(value.ullVal, out);
      return true;
    case VT_BOOL:
      // Any nonzero value counts as true, so 1 also gives -1.
      out += value.boolVal != VARIANT_FALSE ? "-1" : "0";
      return true;
    case VT_R4:
      return appendRealText(value.fltVal, out);
    case VT_R8:
      return appendRealText(value.dblVal, out);
    case VT_CY:
      out += currencyText(value.cyVal);
      return true;
    case VT_DECIMAL: {
      std::string text;
      if (!decimalText(value.decVal, text)) {
        return false;
      }
      out += text;
      return true;
    }
    case VT_DATE: {
      std::string text;
      if (!dateText(value.date, text)) {
        return false;
      }
      out += text;
      return true;
    }
    // The whole tag is compared, so a scalar type combined with VT_ARRAY or VT_BYREF ends here.
    default:
      return false;
  }
}

bool variantToText(const VARIANT& value, std::u16string& out) {
  out.clear();
  if (value.vt == VT_BSTR) {
    if (value.bstrVal != nullptr) {
      // The stored length, not a terminator, sets the end, so embedded null characters are kept.
      out.assign(value.bstrVal, SysStringLen(value.bstrVal));
    }
    return true;
  }
  std::string text;
  if (!appendVariantAsciiText(value, text)) {
    return false;
  }
  // Widening unit by unit is correct only because the text is ASCII.
  out.assign(text.begin(), text.end());
  return true;
}
