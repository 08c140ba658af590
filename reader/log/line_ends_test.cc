// line_ends_test.cc: the line ends the build's scan finds, beside a plain
// loop's, at and around the vector's edges and the windows' edges.
#include "reader/log/line_ends.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Checks findLineEnds, and LineEnds on top of it, against a loop that looks at one byte at a time.
// A text is copied to heap memory of its own size, scanned there, and the offsets found must match
// the loop's in value and order. One set of texts serves both the direct scan, at sixteen starting
// offsets, and the windowed one. Longer texts then show that offsets from a later window are still
// counted from the start of the text.
std::vector<size_t> plainLineEnds(const std::string &text) {
  std::vector<size_t> ends;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ends.push_back(i);
  }
  return ends;
}

// The scan's line ends in text, copied to memory of exactly its size at
// offset bytes past an aligned start (so that a read past its end shows
// under the sanitizers, and a load that takes alignment for granted fails).
std::vector<size_t> scannedLineEnds(const std::string &text, size_t offset) {
  std::unique_ptr<char[]> bytes(new char[offset + text.size()]);
  char *const copy = bytes.get() + offset;
  text.copy(copy, text.size());
  // findLineEnds needs room for one offset a byte; the one more keeps room from being empty when
  // the text is.
  std::vector<uint32_t> room(text.size() + 1);
  const uint32_t *end =
      findLineEnds(copy, static_cast<uint32_t>(text.size()), room.data());
  // end points to const and room.data() does not, so the end is rebuilt from room.data() to give
  // the constructor two iterators of one type. Each offset is widened to size_t on the way, to
  // compare with the plain loop's.
  return std::vector<size_t>(room.data(), room.data() + (end - room.data()));
}

std::vector<size_t> windowedLineEnds(const std::string &text) {
  std::unique_ptr<char[]> bytes(new char[text.size()]);
  text.copy(bytes.get(), text.size());
  std::vector<size_t> found;
  // LineEnds keeps the pointer and copies nothing, so bytes has to outlive it.
  LineEnds ends(bytes.get(), text.size());
  // Each next() writes over the offsets of the window before, so they are taken out before the
  // next call.
  while (ends.next()) {
    for (size_t i = 0; i < ends.count(); ++i) found.push_back(ends[i]);
  }
  return found;
}

// size bytes of 'x' with a line end at each of at.
std::string endsAt(size_t size, const std::vector<size_t> &at) {
  std::string text(size, 'x');
  // Nothing checks the places given: each must be below size.
  for (const size_t i : at) text[i] = '\n';
  return text;
}

struct Case {
  std::string name;
  std::string text;
};

std::vector<Case> cases() {
  // The sizes follow the scans' steps of 16 and 64 bytes: 80 is one step of 64 and one vector, 130
  // is two steps of 64 and two bytes left for the byte loop. The text with NULs is given its
  // length, 6, as a string made from the bare literal would end at the first NUL.
  std::vector<Case> all = {
      {"empty", ""},
      {"one line end alone", "\n"},
      {"no line end, shorter than a vector", "abc"},
      {"no line end, over two vectors", std::string(40, 'x')},
      {"every byte a line end, shorter than a vector", std::string(15, '\n')},
      {"every byte a line end, a vector", std::string(16, '\n')},
      {"every byte a line end, over three vectors", std::string(50, '\n')},
      {"at the first byte", endsAt(40, {0})},
      {"at the last byte, a vector", endsAt(16, {15})},
      {"at the last byte, two vectors", endsAt(32, {31})},
      {"at the last byte, past two vectors", endsAt(33, {32})},
      {"at 15, 16 and 17", endsAt(40, {15, 16, 17})},
      {"at 31, 32 and 33", endsAt(40, {31, 32, 33})},
      {"at 15 and 31, the vectors' last bytes", endsAt(48, {15, 31, 47})},
      {"at 16 and 32, the vectors' first bytes", endsAt(48, {16, 32})},
      {"at 17 and 33", endsAt(34, {17, 33})},
      {"in the tail after a vector", endsAt(20, {17, 19})},
      {"at 63, 64 and 65, around a step of four vectors",
       endsAt(130, {63, 64, 65, 127, 128})},
      {"every byte a line end, over two steps", std::string(130, '\n')},
      {"a step's line ends in its last vector only", endsAt(64, {48, 60, 63})},
      {"a step and a vector, the last vector's first byte", endsAt(80, {64})},
      {"CR LF", "one\r\ntwo\r\n\r\nthree, a longer line\r\n\r"},
      {"NUL bytes around them", std::string("\0\n\0\0\n\0", 6) +
                                    std::string(20, '\0') + "\n" +
                                    std::string(9, '\0')},
      {"bytes a bit from a line end", "\x0a\x8a\x0b\x09\x1a\x4a\xff\x0a\x80"},
  };
  // Below 16 bytes no vector is loaded, so these sizes test the byte loop alone in the vector
  // scans.
  for (size_t size = 1; size < 16; ++size) {
    all.push_back({"shorter than a vector, " + std::to_string(size) +
                       " bytes ending in one",
                   endsAt(size, {size - 1})});
  }
  // Lines of every length from 0 to 70 in turn, so that a line end falls at
  // every place in a vector.
  std::string lengths;
  // The 71 lines take 2485 bytes and 71 line ends, 2556 in all. That is more than a window of
  // 2048, so the windowed test cuts this text inside the line of 63 bytes, which runs from 2016 to
  // its end at 2079.
  for (size_t length = 0; length <= 70; ++length) {
    lengths += std::string(length, static_cast<char>('a' + length % 26)) + "\n";
  }
  all.push_back({"lines of 0 to 70 bytes", lengths});
  all.push_back({"lines of 0 to 70 bytes, the last end cut",
                 lengths.substr(0, lengths.size() - 1)});
  return all;
}

TEST(LineEnds, TheScanFindsWhatAPlainLoopFinds) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    // Sixteen starts in a row cover each place an address can have within a 16-byte vector. The
    // offsets expected stay the same, being counted from the copy's first byte.
    for (size_t offset = 0; offset < 16; ++offset) {
      SCOPED_TRACE("starting " + std::to_string(offset) +
                   " bytes past an aligned address");
      EXPECT_EQ(scannedLineEnds(c.text, offset), plainLineEnds(c.text));
    }
  }
}

// Every place in every size up to 130 is tried, so a line end meets each of the scan's loops and
// each border between them.
TEST(LineEnds, EveryLineEndOnePlaceInATextOfEachSize) {
  for (size_t size = 1; size <= 130; ++size) {
    for (size_t at = 0; at < size; ++at) {
      SCOPED_TRACE(std::to_string(size) + " bytes, the line end at " +
                   std::to_string(at));
      // The braces make a list of one element, at; round brackets would make at zeros.
      EXPECT_EQ(scannedLineEnds(endsAt(size, {at}), 0),
                std::vector<size_t>{at});
    }
  }
}

TEST(LineEnds, WindowsTogetherFindEveryLineEndOnce) {
  constexpr size_t kWindow = LineEnds::kWindow;
  // A window full of line ends fills all 2048 places of the offsets' array. A line end at kWindow
  // is at 0 in the second window, so it comes out right only with the window's start added. 3 *
  // kWindow + 17 bytes take four windows, the last of 17 bytes.
  const std::vector<Case> windowed = {
      {"empty", ""},
      {"shorter than a window", endsAt(100, {0, 99})},
      {"a window of line ends", std::string(kWindow, '\n')},
      {"a window and a byte of line ends", std::string(kWindow + 1, '\n')},
      {"three windows and some of line ends",
       std::string(3 * kWindow + 17, '\n')},
      {"at a window's last byte and the next one's first",
       endsAt(2 * kWindow, {kWindow - 1, kWindow, 2 * kWindow - 1})},
      {"at a window's first byte after one with none",
       endsAt(kWindow + 20, {kWindow})},
      {"none in a window between two",
       endsAt(3 * kWindow, {5, 2 * kWindow + 5})},
      {"a window with no line end and a short last one",
       endsAt(kWindow + 3, {kWindow + 1})},
  };
  for (const Case &c : windowed) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(windowedLineEnds(c.text), plainLineEnds(c.text));
  }
  // Of these, the two texts of 0 to 70 byte lines are long enough for a second window.
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(windowedLineEnds(c.text), plainLineEnds(c.text));
  }
}

}  // namespace
