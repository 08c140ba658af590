// text_escape_test.cc: log text made safe for a terminal and for UTF-8
// readers.
#include "reader/text/text_escape.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(TextEscape, ShowsTextForATerminalWithinItsWidth) {
  struct Case {
    std::string text;
    size_t most;
    std::string shown;
    size_t width;
  };
  const std::vector<Case> cases = {
      {"short", 20, "short", 5},
      {"exactly twenty chars", 20, "exactly twenty chars", 20},
      {"twenty-one characters", 20, "twenty-one characte\u2026", 20},
      {"\x1B[31mred", 20, "\\x1B[31mred", 11},
      {"tab\there\x7F", 20, "tab\\x09here\\x7F", 15},
      {"del\x7F", 20, "del\\x7F", 7},
      {"\xC2\x9B"
       "c1",
       20, "\\x9Bc1", 6},
      {"caf\xC3\xA9 \xE2\x82\xAC", 20, "caf\xC3\xA9 \xE2\x82\xAC", 6},
      {"\xFF\xC0\xAF\xED\xA0\x80", 20, "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
       6},
      {"\x1B\x1B\x1B\x1B\x1B\x1B", 10, "\\x1B\\x1B\u2026", 9},
      {"cut \xE2\x80", 5, "cut \uFFFD", 5},
      {"\xEE\x80\x80 private", 20, "\xEE\x80\x80 private", 9},  // U+E000
      {"\xED\x9F\xBF", 20, "\xED\x9F\xBF", 1},                  // U+D7FF
      // Twenty two-byte characters fit a column of twenty whole.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
       "\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
       "\xA9\xC3\xA9",
       20,
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
       "\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
       "\xA9\xC3\xA9",
       20},
      {"\xE2\x80\xE2\x80\xE2\x80", 2, "\uFFFD\u2026", 2},
      {"", 5, "", 0},
      // Nothing after a character that did not fit, however narrow.
      {"abc\x1B"
       "d",
       5, "abc\u2026", 4},
      {"ab\x1B"
       "cdefgh",
       6, "ab\u2026", 3},
      // No room at all: nothing, not even the ellipsis.
      {"abc", 0, "", 0},
      {"\x1B", 0, "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    EXPECT_EQ(appendForTerminal(&out, c.text, c.most), c.width);
    EXPECT_EQ(out, c.shown);
  }
}

// "logs/soak.log" is 13 columns wide, so characters are dropped from the front until 7 remain, and
// the ellipsis fills the eighth. A name of exactly 8 columns stays whole.
TEST(TextEscape, CutsAFileNameFromItsFront) {
  std::string out;
  EXPECT_EQ(appendTailForTerminal(&out, "logs/soak.log", 8), 8u);
  EXPECT_EQ(out, "\u2026oak.log");
  out.clear();
  EXPECT_EQ(appendTailForTerminal(&out, "soak.log", 8), 8u);
  EXPECT_EQ(out, "soak.log");
}

TEST(TextEscape, KeepsValidUtf8AndReplacesTheRest) {
  struct Case {
    std::string text;
    std::string valid;
  };
  // Some literals are split in two because a hex escape takes in every hex digit after it: "\xFF"
  // followed directly by b would be read as one longer escape. In E1 80 E1 80 80 the second E1
  // cannot continue the first sequence, so the first two bytes become one replacement and the next
  // three stay as a valid character.
  const std::vector<Case> cases = {
      {"plain, \"quoted\"\r\n", "plain, \"quoted\"\r\n"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xEF\xBF\xBF", "\xEF\xBF\xBF"},  // U+FFFF is UTF-8, if not XML
      {"\xEE\x80\x80", "\xEE\x80\x80"},  // U+E000, past the surrogates
      {"a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},  // an overlong "/"
      {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"cut \xE2\x82", "cut \uFFFD"},  // a sequence cut short is one
      {"\xE2\x80"
       "A",
       "\uFFFD"
       "A"},
      {"\xF0\x9F\x98 x", "\uFFFD x"},
      {"\xF0\x80\x80", "\uFFFD\uFFFD\uFFFD"},  // F0 takes 90 to BF next
      {"\xF4\x8F\xBF", "\uFFFD"},              // the start of U+10FFFF
      {"\xE0\xA0", "\uFFFD"},                  // the start of U+0800
      {"\xED\x9F", "\uFFFD"},                  // the start of U+D7FF
      {"\xC2\xC2\xA9", "\uFFFD\xC2\xA9"},
      {"\xE1\x80\xE1\x80\x80", "\uFFFD\xE1\x80\x80"},
      {"\x80\x80", "\uFFFD\uFFFD"},
      {"\xF8\x88\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    appendValidUtf8(&out, c.text);
    EXPECT_EQ(out, c.valid);
  }
}

// Plain text is quoted directly, while a quote, a backslash, a control character or a byte past
// ASCII sends it through the JSON library. That path replaces bad UTF-8 first, because the
// library's dump throws on it by default.
TEST(TextEscape, JsonStringsValidAndSafeInAScript) {
  struct Case {
    std::string text;
    std::string json;    // appendJsonString
    std::string script;  // appendScriptJsonString
  };
  // The NUL case gives its length, since a string built from the bare literal would stop before
  // the NUL. Only '<' differs between the two outputs; '>' stays as it is.
  const std::vector<Case> cases = {
      {"plain", "\"plain\"", "\"plain\""},
      {"", "\"\"", "\"\""},
      {"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\"", "\"a \\\"b\\\" \\\\c\""},
      {"c:\\dir", "\"c:\\\\dir\"", "\"c:\\\\dir\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\"", "\"say \\\"hi\\\"\""},
      {"tab\there", "\"tab\\there\"", "\"tab\\there\""},
      {std::string("nul\0", 4), "\"nul\\u0000\"", "\"nul\\u0000\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\"", "\"caf\xC3\xA9\""},
      {"bad \xC3 byte", "\"bad \uFFFD byte\"", "\"bad \uFFFD byte\""},
      {"</script><!--", "\"</script><!--\"", "\"\\u003c/script>\\u003c!--\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // The bracket already in the string shows that both functions add to it and do not overwrite
    // it.
    std::string json = "[";
    appendJsonString(&json, c.text);
    EXPECT_EQ(json, "[" + c.json);
    std::string script = "[";
    appendScriptJsonString(&script, c.text);
    EXPECT_EQ(script, "[" + c.script);
  }
}

TEST(TextEscape, PrometheusLabelValues) {
  struct Case {
    std::string text;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"soak.log", "soak.log"},
      {"a\\b", "a\\\\b"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"two\nlines", "two\\nlines"},
      // Only those three: a tab or CR stands as it is, as the format reads
      // it; bytes that are not UTF-8 are U+FFFD, as everywhere.
      {"tab\tcr\r", "tab\tcr\r"},
      {"\\n", "\\\\n"},
      {"bad\xFF", "bad\uFFFD"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string out = "[";
    appendPrometheusLabelValue(&out, c.text);
    EXPECT_EQ(out, "[" + c.value);
  }
}

}  // namespace
