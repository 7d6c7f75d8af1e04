/*
 * Checks how lookup tables are located, parsed, sorted, searched and read from disk. The parsing
 * tests send bytes through readText and compare a dump of the sorted result, so one expected
 * string covers splitting, trimming, joining and order together. The look-up tests call findValue
 * on tables held in memory, and the file tests use a temporary directory made for each test.
 */
#include "model/lookup_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace CCodeGenerator {
namespace {

using namespace std::string_literals;

// The whole table as text: "[name]" lines, each followed by its "tag=value"
// items, in the table's (sorted) order.
std::string dump(const LookupTable& table) {
  std::string text;
  for (const LookupSection& section : table.sections) {
    text += "[" + section.name + "]\n";
    for (const LookupItem& item : section.items) {
      text += item.tag + "=" + item.value + "\n";
    }
  }
  return text;
}

// Values appear in the dump as stored, with their escapes unresolved, since only findValue
// resolves them.
std::string parsed(const std::string& bytes) {
  LookupTable table;
  table.readText(bytes);
  return dump(table);
}

TEST(LookupTablePathTest, ReplacesTheLastDotC) {
  // The search for ".c" is case-sensitive and takes the last match, so "STEP.C" gives an empty
  // path and a ".c" in a directory name survives when the file name has its own.
  const struct {
    std::string templatePath;
    std::string expected;
  } cases[] = {
      {"C:\\t\\step.c", "C:\\t\\step.lut"},
      {"C:\\code.c\\x.c", "C:\\code.c\\x.lut"},
      {"/templates/step.c", "/templates/step.lut"},
      {"a.cpp", "app.lut"},  // only the two bytes ".c" are removed
      {"C:\\t\\STEP.C", ""},
      {"step", ""},
      {"", ""},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(each.expected, lookupTablePath(each.templatePath)) << each.templatePath;
  }
}

TEST(LookupTableReadTextTest, LinesSectionsAndItems) {
  // Expected texts hold what is left after ignored lines are dropped. Cases with embedded NUL
  // bytes need the `s` suffix, because a plain literal would end at the first NUL.
  const struct {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"comment, padded header, quoted value", "  ; note\n[ Mode ]  \n0=  \"MODE_OFF\"  \n",
       "[Mode]\n0=MODE_OFF\n"},
      {"text after the header's bracket", "[Mode] x\n0=a\n", ""},
      {"items before the first header", "a=1\n[S]\nb=2\n", "[S]\nb=2\n"},
      {"empty tag, empty value, no '='", "[S]\n=1\nk=\nplain\n  k \t=\t v w \n", "[S]\nk=v w\n"},
      {"empty and blank header names", "[]\n[ \t]\na=1\n", ""},
      {"ignored header keeps the section", "[S]\n[bad] x\n[]\na=1\n", "[S]\na=1\n"},
      {"name up to the last bracket", "[a]b] \t\nk=v\n", "[a]b]\nk=v\n"},
      {"line starting with '[' is never an item", "[S]\n[x=1\n", "[S]\n"},
      {"only the first '=' splits", "[S]\nk = a = b\n", "[S]\nk=a = b\n"},
      {"quotes", "[S]\na=\"x y\"\nb=\"\nc=\"\"\nd=\"x\ne=x\"\n",
       "[S]\na=x y\nb=\"\nc=\nd=\"x\ne=x\"\n"},
      {"every line end", "[S]\ra=1\nb=2\r\nc=3\n\rd=4\0e=5\r\r\n\n\rf=6"s,
       "[S]\na=1\nb=2\nc=3\nd=4\ne=5\nf=6\n"},
      {"leading NUL bytes and blank lines", "\0\0 \t\n[S]\n\0k=v"s, "[S]\nk=v\n"},
      {"repeated sections stay apart", "[S]\na=1\n[s]\nb=2\n", "[S]\na=1\n[s]\nb=2\n"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(each.expected, parsed(each.bytes)) << each.what;
  }
}

TEST(LookupTableReadTextTest, KeepsTheFirst255CharactersOfALine) {
  // "k=" takes 2 of the 255 characters kept, which leaves 253 for the value.
  const std::string kept(253, 'v');
  // 255 characters, then "x=9" that belongs to the same line and is skipped.
  EXPECT_EQ("[S]\nk=" + kept + "\nz=1\n", parsed("[S]\nk=" + kept + "x=9\nz=1\n"));
  // A closing quote beyond the limit is lost, so the opening one stays.
  EXPECT_EQ("[S]\nq=\"" + std::string(252, 'w') + "\n",
            parsed("[S]\nq=\"" + std::string(252, 'w') + "\"\n"));
  // The limit applies only to kept characters: the CR LF after a full line is still seen as its
  // end and adds nothing to the value.
  EXPECT_EQ("[S]\nk=" + kept + "\n", parsed("[S]\nk=" + kept + "\r\n"));
}

TEST(LookupTableReadTextTest, JoinsContinuedValues) {
  // Once a Line1 item opens a run, later LineN items join it whatever their text or number. In the
  // "any order" case b, c and d are added to Offsets although their tags name Other, X and Y, and
  // Z, which has no number, ends the run.
  const struct {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"two parts", "[S]\nText Line1 = ab\nText Line2 = cd\n", "[S]\nText=abcd\n"},
      {"Line2 without Line1", "[S]\nText Line2 = cd\n", "[S]\nText Line2=cd\n"},
      {"Line1 alone", "[S]\nText Line1 = ab\n", "[S]\nText=ab\n"},
      {"leading zeros, any text, any order",
       "[S]\nOffsets Line0001 = a\nOther Line3 = b\nX Line2 = c\nY Line0 = d\nZ = e\n",
       "[S]\nOffsets=abcd\nZ=e\n"},
      {"an item without a number ends the run", "[S]\nA Line1 = a\nB = b\nA Line2 = c\n",
       "[S]\nA=a\nA Line2=c\nB=b\n"},
      {"Line1 starts a new run", "[S]\nA Line1=a\nA Line2=b\nB Line01=c\nB Line2=d\n",
       "[S]\nA=ab\nB=cd\n"},
      {"comments and ignored lines do not end a run", "[S]\nA Line1=a\n; note\n\nbad\nA Line2=b\n",
       "[S]\nA=ab\n"},
      {"a section header ends a run", "[S]\nA Line1=a\n[T]\nA Line2=b\n",
       "[S]\nA=a\n[T]\nA Line2=b\n"},
      {"not continuation tags", "[S]\nALine1=a\nA line1=b\nA Line1x=c\nA Line=d\n",
       "[S]\nA Line=d\nA line1=b\nA Line1x=c\nALine1=a\n"},
      {"quotes are removed before joining", "[S]\nT Line1=\" a\"\nT Line2=\"b \"\n",
       "[S]\nT= ab \n"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(each.expected, parsed(each.bytes)) << each.what;
  }
}

TEST(LookupTableReadTextTest, SortsIgnoringCaseAndKeepsFileOrderOfEqualNames) {
  // '_' (0x5F) comes before 'a' (0x61) but after 'A' (0x41), so this order holds only if letters
  // are compared in lower case. B=1 stays ahead of b=2 because the sort is stable.
  EXPECT_EQ("[_z]\nk=v\n[a]\nB=1\nb=2\nC=3\n[B]\nk=v\n",
            parsed("[B]\nk=v\n[_z]\nk=v\n[a]\nC=3\nB=1\nb=2\n"));
}

TEST(LookupTableFindValueTest, FindsSectionAndTagIgnoringCase) {
  LookupTable table;
  // Quotes are stripped from values but not from tags, so "fast" is found only with its quotes.
  // Key and KEY are equal, as are Other and other; the look-up stops at the first of each in file
  // order, which gives "first".
  table.readText(
      "[Mode]\n0 = MODE_OFF\n1 = MODE_ON\n\"fast\" = SPEED_FAST\n"
      "[Other]\nKey = first\nKEY = second\n[other]\nkey = third\n");
  const struct {
    std::string section;
    std::string tag;
    bool found;
    std::string value;
  } cases[] = {
      {"Mode", "1", true, "MODE_ON"},           {"mode", "0", true, "MODE_OFF"},
      {"MODE", "\"fast\"", true, "SPEED_FAST"}, {"Mode", "fast", false, "unchanged"},
      {"Mode", "2", false, "unchanged"},        {"Speed", "0", false, "unchanged"},
      {"other", "key", true, "first"},
  };
  for (const auto& each : cases) {
    // The preset text shows that a failed look-up leaves `out` as it was.
    std::string out = "unchanged";
    EXPECT_EQ(each.found, table.findValue(each.section, each.tag, out))
        << each.section << "/" << each.tag;
    EXPECT_EQ(each.value, out) << each.section << "/" << each.tag;
  }
  std::string out = "unchanged";
  EXPECT_FALSE(LookupTable().findValue("Mode", "0", out));
  EXPECT_EQ("unchanged", out);
}

TEST(LookupTableFindValueTest, ResolvesEscapes) {
  // In "\\\\x41" the stored text starts with two backslashes: the first pair gives one backslash,
  // and x41 then stays as plain text.
  const struct {
    std::string stored;
    std::string expected;
  } cases[] = {
      {"a\\tb", "a\tb"},    {"\\n\\r\\t", "\n\r\t"}, {"\\q", "q"},
      {"\\\\x41", "\\x41"}, {"\\\"q\\\"", "\"q\""},  {"\\x41\\x6a\\x6B", "Ajk"},
      {"\\x41B", "AB"},     {"a\\x00b", "a\0b"s},    {"\\xff", "\xff"},
      {"\\x4", "x4"},    // not two hex digits: a plain 'x'
      {"\\xg1", "xg1"},  // likewise
      {"\\x4g", "x4g"},  // likewise
      {"ab\\", "ab\\"},  // a final backslash stays
  };
  for (const auto& each : cases) {
    LookupTable table;
    // The item is stored directly, so no parsing touches the value. With one section and one item
    // the table is already sorted, as findValue's binary search requires.
    table.sections.push_back(LookupSection{"S", {LookupItem{"k", each.stored}}});
    std::string out;
    ASSERT_TRUE(table.findValue("S", "k", out)) << each.stored;
    EXPECT_EQ(each.expected, out) << each.stored;
  }
}

// Gives each test a fresh directory of its own, removed with its contents afterwards.
class LookupTableReadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "lut_test_XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer,
    // and the path is taken from it only afterwards.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    directory = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  std::string writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = (directory / name).string();
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path directory;
};

TEST_F(LookupTableReadFileTest, ReadsTheBytesOfTheFile) {
  // The NUL ends the second item's line, which makes " [x]" a line of its own: a section header
  // with no items.
  const std::string path =
      writeFile("step.lut", "[Mode]\r\n1 = MODE_ON\r\n0 = \"MODE_OFF\"\0 [x]"s);
  LookupTable table;
  EXPECT_EQ(S_OK, table.readFile(path));
  EXPECT_EQ("[Mode]\n0=MODE_OFF\n1=MODE_ON\n[x]\n", dump(table));
}

TEST_F(LookupTableReadFileTest, MissingFileLeavesTheTableEmpty) {
  LookupTable table;
  // The table is filled first, so the empty dump below proves that a failed read drops the old
  // contents.
  ASSERT_EQ(S_OK, table.readFile(writeFile("step.lut", "[Mode]\n0 = MODE_OFF\n")));
  EXPECT_EQ(E_FAIL, table.readFile((directory / "missing.lut").string()));
  EXPECT_EQ("", dump(table));
  EXPECT_EQ(E_FAIL, table.readFile(""));
  // A directory may open without error and fail only when read, a different path from that of a
  // missing file.
  EXPECT_EQ(E_FAIL, table.readFile(directory.string()));
  EXPECT_EQ("", dump(table));
}

}  // namespace
}  // namespace CCodeGenerator
