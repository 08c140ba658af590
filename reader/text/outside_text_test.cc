// outside_text_test.cc: every kind of hostile text through every place it
// is shown.
#include "reader/text/outside_text.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// A table gives the expected string for each kind of text in each place, so a change to a shared
// escaper shows which places it reaches. A second test needs no expected strings: it runs
// terminalText over all 65536 pairs of bytes and checks only that no control character is left in
// the result.
constexpr char kFffd[] = "\xEF\xBF\xBD";

TEST(OutsideText, MakesEachKindOfHostileTextHarmlessForEachPlace) {
  struct Case {
    // Strings rather than char pointers, so that the NUL row keeps its full length past the zero
    // byte.
    std::string kind;
    std::string text;
    std::string terminal;
    std::string xml;
    std::string attribute;
    std::string json;
    std::string label;
  };
  const std::string r = kFffd;
  // A literal is split after a hex escape where the next character is a hex digit, which the
  // escape would take in: 9B, then 2J. The forms differ by what each format forbids: U+FFFE is
  // valid UTF-8, so XML alone replaces it, and DEL is escaped for the terminal alone.
  const std::vector<Case> cases = {
      {"a line feed", "a\n::error::x", "a\\x0A::error::x", "a\n::error::x",
       "a&#10;::error::x", "\"a\\n::error::x\"", "a\\n::error::x"},
      {"a carriage return", "a\rb", "a\\x0Db", "a\rb", "a&#13;b", "\"a\\rb\"",
       "a\rb"},
      {"a tab", "a\tb", "a\\x09b", "a\tb", "a&#9;b", "\"a\\tb\"", "a\tb"},
      {"an ESC sequence", "\x1B[2J\x1B]0;t\x07", "\\x1B[2J\\x1B]0;t\\x07",
       r + "[2J" + r + "]0;t" + r, r + "[2J" + r + "]0;t" + r,
       "\"\\u001b[2J\\u001b]0;t\\u0007\"", "\x1B[2J\x1B]0;t\x07"},
      {"a C1 control (CSI)",
       "\xC2\x9B"
       "2J",
       "\\x9B2J",
       "\xC2\x9B"
       "2J",
       "\xC2\x9B"
       "2J",
       "\"\xC2\x9B"
       "2J\"",
       "\xC2\x9B"
       "2J"},
      {"DEL", "a\x7F", "a\\x7F", "a\x7F", "a\x7F", "\"a\x7F\"", "a\x7F"},
      {"NUL", std::string("a\0b", 3), "a\\x00b", "a" + r + "b", "a" + r + "b",
       "\"a\\u0000b\"", std::string("a\0b", 3)},
      {"U+FFFE", "a\xEF\xBF\xBE", "a\xEF\xBF\xBE", "a" + r, "a" + r,
       "\"a\xEF\xBF\xBE\"", "a\xEF\xBF\xBE"},
      {"U+FFFF", "a\xEF\xBF\xBF", "a\xEF\xBF\xBF", "a" + r, "a" + r,
       "\"a\xEF\xBF\xBF\"", "a\xEF\xBF\xBF"},
      {"U+2028",
       "a\xE2\x80\xA8"
       "b",
       "a\\u2028b",
       "a\xE2\x80\xA8"
       "b",
       "a\xE2\x80\xA8"
       "b",
       "\"a\xE2\x80\xA8"
       "b\"",
       "a\xE2\x80\xA8"
       "b"},
      {"a right-to-left override", "x\xE2\x80\xAEgol.svg", "x\\u202Egol.svg",
       "x\xE2\x80\xAEgol.svg", "x\xE2\x80\xAEgol.svg",
       "\"x\xE2\x80\xAEgol.svg\"", "x\xE2\x80\xAEgol.svg"},
      {"a right-to-left isolate", "x\xE2\x81\xA7y", "x\\u2067y",
       "x\xE2\x81\xA7y", "x\xE2\x81\xA7y", "\"x\xE2\x81\xA7y\"",
       "x\xE2\x81\xA7y"},
      {"bytes that are not UTF-8", "a\xFF\xC3", "a" + r + r, "a" + r + r,
       "a" + r + r, "\"a" + r + r + "\"", "a" + r + r},
      {"markup", "<a href='x'>&\"", "<a href='x'>&\"",
       "&lt;a href=&apos;x&apos;&gt;&amp;&quot;",
       "&lt;a href=&apos;x&apos;&gt;&amp;&quot;", "\"<a href='x'>&\\\"\"",
       "<a href='x'>&\\\""},
      {"a character past U+FFFF", "\xF0\x9F\x93\x88", "\xF0\x9F\x93\x88",
       "\xF0\x9F\x93\x88", "\xF0\x9F\x93\x88", "\"\xF0\x9F\x93\x88\"",
       "\xF0\x9F\x93\x88"},
      {"a backslash", "a\\x0A", "a\\x0A", "a\\x0A", "a\\x0A", "\"a\\\\x0A\"",
       "a\\\\x0A"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    // EXPECT goes on after a failure, so one run shows every place where a row is wrong.
    EXPECT_EQ(terminalText(c.text), c.terminal);
    EXPECT_EQ(xmlContent(c.text), c.xml);
    EXPECT_EQ(xmlAttribute(c.text), c.attribute);
    EXPECT_EQ(jsonString(c.text), c.json);
    EXPECT_EQ(prometheusLabel(c.text), c.label);
  }
}

// Whatever the bytes, the terminal's form is one line with no control
// character: every byte value, alone and after each lead byte.
TEST(OutsideText, TerminalTextHoldsNoControlForAnyByte) {
  // Two bytes reach each C1 control, C2 80 to C2 9F, and sequences cut short, such as E2 80, which
  // gives one U+FFFD. U+2028 takes three bytes and is left to the table.
  for (int lead = 0; lead < 256; ++lead) {
    for (int byte = 0; byte < 256; ++byte) {
      const std::string text{static_cast<char>(lead), static_cast<char>(byte)};
      const std::string shown = terminalText(text);
      for (size_t at = 0; at < shown.size(); ++at) {
        // Unsigned, since where char is signed a byte from 80 up would be negative and fail the
        // check against 0x20.
        const auto c = static_cast<unsigned char>(shown[at]);
        ASSERT_TRUE(c >= 0x20 && c != 0x7f) << lead << " " << byte;
        // C1 in UTF-8: C2 80 to C2 9F.
        ASSERT_FALSE(c == 0xc2 && at + 1 < shown.size() &&
                     static_cast<unsigned char>(shown[at + 1]) < 0xa0)
            << lead << " " << byte;
      }
    }
  }
}

}  // namespace
