/*
 * Checks the hexadecimal readers from tables: the digit reader against separately written ranges
 * for all 256 char values, then the two-digit reader on whole, short, malformed and out-of-range
 * input.
 */
#include "platform/text/hex.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace CCodeGenerator {
namespace {

TEST(HexTest, DigitValues) {
  // Counting in int lets the loop end after 255. Where char is signed, the upper half becomes
  // negative characters, which must give -1 as well.
  for (int c = 0; c < 256; ++c) {
    const char digit = static_cast<char>(c);
    int expected = -1;
    if (c >= '0' && c <= '9')
      expected = c - '0';
    else if (c >= 'a' && c <= 'f')
      expected = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      expected = c - 'A' + 10;
    EXPECT_EQ(hexDigitValue(digit), expected) << c;
  }
}

TEST(HexTest, ByteOfTwoDigits) {
  struct Case {
    std::string_view text;
    size_t at;
    bool read;
    char byte;
  };
  const std::vector<Case> cases = {
      {"41", 0, true, 'A'},  {"x7f", 1, true, '\x7F'}, {"FfZ", 0, true, '\xFF'},
      {"00", 0, true, '\0'}, {"4", 0, false, 0},  // one digit
      {"x4", 1, false, 0},                        // one digit before the end
      {"4g", 0, false, 0},                        // a second character that is no digit
      {"g4", 0, false, 0},   {"", 0, false, 0},        {"41", 2, false, 0},  // at the end
      {"41", 7, false, 0},                                                   // past it
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(std::string(each.text) + " at " + std::to_string(each.at));
    // No expected byte equals '?', so a failed read that still wrote its output would show.
    char byte = '?';
    EXPECT_EQ(readHexByte(each.text, each.at, byte), each.read);
    EXPECT_EQ(byte, each.read ? each.byte : '?');
  }
}

}  // namespace
}  // namespace CCodeGenerator
