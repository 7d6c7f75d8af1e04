#include "model/line_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/scanner.h"

namespace CCodeGenerator {
namespace {

// Every place of a scanned text, looked up plainly and from a hint left by
// the previous look-up, in the order of the text, backwards and jumping.
TEST(LineTable, LookUpsFromAHintGiveThePlainPositions) {
  const std::string text = "a\n\n  b /* c\n d */ e\r\r f\n" + std::string(40, '\n') + "\r g\n\th";
  CCodeGenErrorManager errors;
  Scanner scanner(errors);
  scanner.setTextView(text);
  std::vector<Token> tokens;
  ASSERT_TRUE(scanner.scanAll(tokens));
  const LineTable& lines = scanner.lines();

  std::vector<size_t> order;
  for (size_t i = 0; i <= text.size(); ++i)
    order.push_back(i);
  for (size_t i = text.size() + 1; i-- > 0;)
    order.push_back(i);
  for (size_t i = 0; i <= text.size(); i += 7)
    order.push_back((i * 13) % (text.size() + 1));

  uint32_t hint = 0;
  for (const size_t offset : order) {
    const char* place = text.data() + offset;
    EXPECT_EQ(lines.positionOf(place, hint), lines.positionOf(place)) << offset;
  }
  EXPECT_EQ(lines.positionOf(text.data() + text.find('e')), (TextPosition{4, 7}));
  // The skipped carriage returns take no column.
  EXPECT_EQ(lines.positionOf(text.data() + text.find('f')), (TextPosition{4, 9}));
  EXPECT_EQ(lines.positionOf(text.data() + text.find('g')), (TextPosition{45, 2}));
  EXPECT_EQ(lines.positionOf(text.data() + text.find('h')), (TextPosition{46, 2}));
}

}  // namespace
}  // namespace CCodeGenerator
