// line_forms_test.cc: the near forms of a report's lines taken for what they
// were, and lines a byte too far from them left alone.
#include "reader/log/line_forms.h"

#include <cstddef>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "survey/report_words.h"

namespace {

// Runs tables of lines through the four tests for near forms, each line with the answer expected
// of it in near. The lines come in pairs about a limit, one just inside and one just outside, so a
// change to an edit count, a byte range or a least length shows as a named case. The words are
// taken from report_words.h where a function compares with them, and nearWords must also give the
// place where they begin.
struct Case {
  std::string name;
  std::string line;
  bool near;
};

TEST(LineForms, ANearRegionLineHasItsShapeWithAnySpace) {
  // Literals are split after an escape where the next character is a hexadecimal digit: in
  // "\x80from" the f would be read as part of the escape. U+200B ends in 0x8B, one past the last
  // of the spaces from U+2000 to U+200A.
  const std::vector<Case> cases = {
      {"plain", "available from 0x10 to 0x20", true},
      {"U+2000 for a space",
       "available\xE2\x80\x80"
       "from 0x10 to 0x20",
       true},
      {"U+200A for a space",
       "available from\xE2\x80\x8A"
       "0x10 to 0x20",
       true},
      {"U+2009 for a space", "available from 0x10\xE2\x80\x89to 0x20", true},
      {"U+200B is no space",
       "available\xE2\x80\x8B"
       "from 0x10 to 0x20",
       false},
      {"U+207F is no space",
       "available\xE2\x81\xBF"
       "from 0x10 to 0x20",
       false},
      {"a form feed for a space", "available\ffrom 0x10 to 0x20", true},
      {"a vertical tab for a space", "available from\v0x10 to 0x20", true},
      {"one space after it", "available from 0x10 to 0x20 ", true},
      {"blanks after it", "available from 0x10 to 0x20 \t ", true},
      {"a word after it", "available from 0x10 to 0x20 x", false},
      {"no digits to either address", "available from 0x to 0x", false},
      {"no digits to the second", "available from 0x10 to 0x", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nearRegionLine(c.line), c.near);
  }
}

// A wide space is narrowed to one blank before the edits are counted, so it may stand beside one
// more edit. The line with "freee" needs the longest candidate tried: 34 bytes of words, two more
// for U+2009 and one added, 37. "frea adress" is two edits, a byte changed and one removed.
TEST(LineForms, NearWordsAreOneByteAway) {
  // The opening words as "Checking for free address space...", 3 bytes in.
  const std::vector<Case> cases = {
      {"one byte changed", "-- Checking for frea address space...", true},
      {"U+2009 for a space and a byte changed",
       "-- Checking for\xE2\x80\x89"
       "frea address space...",
       true},
      {"U+2009 for a space and a byte added",
       "-- Checking for\xE2\x80\x89"
       "freee address space...",
       true},
      {"two bytes changed", "-- Checking for frea adress space...", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    size_t at = 0;
    EXPECT_EQ(nearWords(c.line, kOpeningWords, &at), c.near);
    // nearWords writes at on a match alone, so there is nothing to check otherwise.
    if (c.near) {
      EXPECT_EQ(at, 3u);
    }
  }
}

TEST(LineForms, AMangledRegionLineHasItsFiguresAndAWordNearAvailable) {
  // Two edits are the limit: a swap counts as two, and so does a letter turned into two bytes, one
  // changed and one added. "Mbavailable" is one run of letters, two removals away. "availability"
  // has 12 letters, over the 11 that nine and two edits allow. The last two lines fail on their
  // figures, whatever their words: no size in Mb, and addresses under eight digits.
  const std::vector<Case> cases = {
      {"a letter changed", "  256.000Mb availeble from 0x30000000", true},
      {"two letters swapped", "  256.000Mb avaliable from 0x30000000", true},
      {"joined to the size", "  256.000Mbavailable from 0x30000000", true},
      {"a digit for a letter", "  256.000Mb avai1able from 0x30000000", true},
      {"a comma for a letter (a bit flipped)",
       "  256.000Mb avai,able from 0x30000000", true},
      {"a byte past ASCII for a letter (a bit flipped)",
       "  256.000Mb ava\xE9lable from 0x30000000", true},
      {"a letter as two bytes of UTF-8",
       "  256.000Mb ava\xC3\xA9lable from 0x30000000", true},
      {"the word in brackets", "  256.000Mb (avaliable) 0x30000000", true},
      {"three letters changed", "  256.000Mb avaxlxblx from 0x30000000", false},
      {"a digit and two letters changed",
       "  256.000Mb av4i1ablx from 0x30000000", false},
      {"a word of its own letters", "  256.000Mb availability 0x30000000",
       false},
      {"the word and no figures", "update available from mirror 3 to 0x10",
       false},
      {"a short address", "  cache avai1able at 0x3000", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mangledRegionLine(c.line), c.near);
  }
}

TEST(LineForms, AnAlertCutShortIsSeen) {
  // A string, so that the cases can add to the words and cut them. A whole alert needs " 0x",
  // digits, ": " and at least one byte of reason. The digits must be 0 to 9 or capital A to F,
  // since cutAlert stops at a small letter and would call the address cut. Within the words, 16
  // bytes are the least that count, and what follows them must go on as the words do, up to blanks
  // at the end.
  const std::string words = kStopsShortWords;
  const std::vector<Case> cases = {
      {"whole", words + " 0x7F0000: the report is cut", false},
      {"cut after the words", words, true},
      {"cut after the words and a space", words + " ", true},
      {"cut before the address's x", words + " 0", true},
      {"cut after 0x", words + " 0x", true},
      {"cut within the address", words + " 0x7F00", true},
      {"cut right after ': '", words + " 0x7F0000: ", true},
      {"a reason of one byte", words + " 0x7F0000: x", false},
      {"cut after 16 bytes of the words", words.substr(0, 16), true},
      {"cut after 20 bytes of the words", words.substr(0, 20), true},
      {"cut after 23 bytes of the words and blanks", words.substr(0, 23) + "  ",
       true},
      {"15 bytes of the words", words.substr(0, 15), false},
      {"20 bytes of the words and others", words.substr(0, 20) + "xyz", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cutAlert(c.line), c.near);
  }
}

}  // namespace
