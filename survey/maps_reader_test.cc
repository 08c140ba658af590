// maps_reader_test.cc: the maps reader on fixtures, through buffers and
// reads of many sizes.
#include "survey/maps_reader.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "survey/guarded_bytes_test_util.h"
#include "survey/maps_test_util.h"

namespace {

using Mappings = std::vector<std::pair<uintptr_t, uintptr_t>>;

// What one reading came to: the mappings in the order answered, the status that ended the loop,
// and the fault with its text, kept here because the reader is local to readAll.
struct ReadResult {
  Mappings mappings;
  MapsStatus last;
  MapsFault fault;
  std::string faultText;  // empty unless it failed
};

// Reads the whole text, which sits hard against a no-access page, as does
// the reader's buffer: a read past either faults on every target.
ReadResult readAll(const std::string &text, size_t capacity, size_t largestRead,
                   size_t failAt = SIZE_MAX) {
  GuardedBytes guardedText(text);
  // With capacity 0, data() is the first byte of the guard page itself, so any access to the
  // buffer faults.
  GuardedBytes buffer(capacity);
  MemoryMaps maps{guardedText.data(), text.size(), largestRead};
  maps.failAt = failAt;
  MapsReader reader{};
  mapsReaderInit(&reader, memoryMapsSource(&maps), buffer.data(), capacity);
  ReadResult result{{}, MapsStatus::end, MapsFault::none, ""};
  Mapping mapping{};
  // The status is stored before it is compared, so the one that ends the loop is kept for the
  // result.
  while ((result.last = mapsReaderNext(&reader, &mapping)) ==
         MapsStatus::mapping) {
    result.mappings.emplace_back(mapping.start, mapping.end);
  }
  // Once ended or failed, it stays so.
  EXPECT_EQ(mapsReaderNext(&reader, &mapping), result.last);
  result.fault = reader.fault;
  if (result.last == MapsStatus::failed) {
    // An excerpt holds at most 64 bytes, each shown as up to four characters: 256 in all, which
    // leaves ample room for the words around it.
    char faultText[512];
    mapsFaultText(reader, "maps", faultText, sizeof faultText);
    result.faultText = faultText;
  }
  return result;
}

// Longer than a 4096-byte buffer, so that skipping the name takes refills there. It must stand
// above kTypicalMaps, which is built from it: objects in one file are initialized in the order
// they are written.
const std::string kLongName(5000, 'n');

// Addresses of 8, 12 and 16 digits, gaps as well as starts that repeat the end before, lines with
// and without a name, and a name with spaces.
const std::string kTypicalMaps =
    "00400000-00452000 r-xp 00000000 08:02 173521      /usr/bin/dbus-daemon\n"
    "00651000-00652000 r--p 00051000 08:02 173521      /usr/bin/dbus-daemon\n"
    "00e03000-00e24000 rw-p 00000000 00:00 0           [heap]\n"
    "7f1a2c000000-7f1a2c021000 rw-p 00000000 00:00 0 \n"
    "7f1a2c021000-7f1a30000000 ---p 00000000 00:00 0\n"
    "7f1a30000000-7f1a30001000 r--p 00000000 08:02 1 /tmp/a name with "
    "spaces (deleted)\n"
    "7f1a30001000-7f1a30002000 r--p 00000000 08:02 2 /opt/" +
    kLongName +
    "\n"
    "7ffc8e4c1000-7ffc8e4e2000 rw-p 00000000 00:00 0           [stack]\n"
    "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0   [vsyscall]\n";

// One pair for each line, in the same order. The casts let the list compile where a pointer has 32
// bits, since braces refuse a constant that does not fit.
const Mappings kTypicalMappings = {
    {0x00400000, 0x00452000},
    {0x00651000, 0x00652000},
    {0x00e03000, 0x00e24000},
    {static_cast<uintptr_t>(0x7f1a2c000000ULL),
     static_cast<uintptr_t>(0x7f1a2c021000ULL)},
    {static_cast<uintptr_t>(0x7f1a2c021000ULL),
     static_cast<uintptr_t>(0x7f1a30000000ULL)},
    {static_cast<uintptr_t>(0x7f1a30000000ULL),
     static_cast<uintptr_t>(0x7f1a30001000ULL)},
    {static_cast<uintptr_t>(0x7f1a30001000ULL),
     static_cast<uintptr_t>(0x7f1a30002000ULL)},
    {static_cast<uintptr_t>(0x7ffc8e4c1000ULL),
     static_cast<uintptr_t>(0x7ffc8e4e2000ULL)},
    {static_cast<uintptr_t>(0xffffffffff600000ULL),
     static_cast<uintptr_t>(0xffffffffff601000ULL)},
};

TEST(MapsReader, ReadsTheSameMappingsThroughAnyBufferAndReadSize) {
  // With 4-byte pointers an address may have 8 digits at most, so the reader would refuse the
  // 12-digit lines.
  if (sizeof(uintptr_t) < 8) GTEST_SKIP() << "64-bit fixture";
  // Each pair is the buffer's size and the largest read, where 0 leaves the buffer as the only
  // bound. Both {1, 0} and {65536, 1} hand over one byte at a time, so every range goes through
  // readCutLine; {65536, 0} takes the whole text at once, and parseRange reads each range in
  // place.
  const std::vector<std::pair<size_t, size_t>> sizes = {
      {1, 0},     {2, 0},     {7, 0},      {64, 0},  {4096, 0},
      {65536, 0}, {65536, 1}, {65536, 13}, {100, 99}};
  for (const auto &[capacity, largestRead] : sizes) {
    SCOPED_TRACE("buffer " + std::to_string(capacity) + ", reads of " +
                 std::to_string(largestRead));
    const ReadResult result = readAll(kTypicalMaps, capacity, largestRead);
    EXPECT_EQ(result.mappings, kTypicalMappings);
    EXPECT_EQ(result.last, MapsStatus::end);
  }
}

// Every size of buffer from one byte to a few lines, so that each line is
// cut at every place, and lines follow cut ones; and one that holds it all.
std::vector<size_t> everyCut() {
  std::vector<size_t> capacities;
  // The size decides which parser runs: at 9 bytes "1000-2000" fills the buffer and parseRange
  // answers cut, while at 10 the space fits too and the same range is parsed in place.
  for (size_t capacity = 1; capacity <= 48; ++capacity) {
    capacities.push_back(capacity);
  }
  // Holds each text of the tests that use these sizes whole, so the end address of an earlier line
  // is still in the buffer for parseRange to match a start against.
  capacities.push_back(4096);
  return capacities;
}

// A number one digit wider than a pointer holds: "1" and then digits, so
// that the value cut to a pointer's width is digits.
std::string oneDigitTooWide(const char *digits) {
  // With 8-byte pointers the width is 16, so "3000" becomes "1", twelve zeros and "3000": 17
  // digits. Shifting them in drops the leading 1 and leaves 0x3000, a value that would pass the
  // check of start against end, so only the count of digits can refuse it.
  const size_t width = 2 * sizeof(uintptr_t);
  return "1" + std::string(width - std::strlen(digits), '0') + digits;
}

// Checks how answerLine clips and skips against the last answered end, and that matching a start
// with that end's text never changes the result.
TEST(MapsReader, ReadsTheLinesOfAFileThatChangesAsItIsRead) {
  struct Case {
    const char *name;
    std::string text;
    Mappings mappings;
  };
  const std::string first = "1000-2000 r--p 0 0:0 0 a\n";
  const std::vector<Case> cases = {
      {"adjacent mappings read",
       first + "2000-3000 r\n",
       {{0x1000, 0x2000}, {0x2000, 0x3000}}},
      {"a start that begins like the end before",
       first + "20000-30000 r\n",
       {{0x1000, 0x2000}, {0x20000, 0x30000}}},
      {"a start that differs from the end before in its last digit",
       first + "2001-3000 r\n",
       {{0x1000, 0x2000}, {0x2001, 0x3000}}},
      {"a mapping that grew over the end before counts from there",
       first + "1800-3000 r\n4000-5000 r\n",
       {{0x1000, 0x2000}, {0x2000, 0x3000}, {0x4000, 0x5000}}},
      {"a line read again is skipped",
       first + first + "3000-4000 r\n",
       {{0x1000, 0x2000}, {0x3000, 0x4000}}},
      {"a line wholly below the end before is skipped",
       first + "0800-0900 r\n1000-1800 r\n3000-4000 r\n",
       {{0x1000, 0x2000}, {0x3000, 0x4000}}},
      {"a grown line after a skipped one",
       first + "1000-1800 r\n0800-2800 r\n",
       {{0x1000, 0x2000}, {0x2000, 0x2800}}},
      {"upper-case hexadecimal reads",
       first + "ABC000-ABD000 r\n",
       {{0x1000, 0x2000}, {0xabc000, 0xabd000}}},
  };
  for (const Case &c : cases) {
    // The expected list is the same for every size, which holds parseRange and readCutLine to the
    // same rules.
    for (const size_t capacity : everyCut()) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " +
                   std::to_string(capacity));
      const ReadResult result = readAll(c.text, capacity, 0);
      EXPECT_EQ(result.mappings, c.mappings);
      EXPECT_EQ(result.last, MapsStatus::end);
    }
  }
}

// A bad line ends the reading: the mappings before it stand, the good lines after it are not
// answered, and the excerpt is the same wherever the buffer cut the line.
TEST(MapsReader, StopsAtTheFirstLineThatIsNotAMapping) {
  struct Case {
    const char *name;
    std::string text;
    Mappings before;
    MapsStatus last;
    std::string shown;  // how the fault shows the line
  };
  const std::string first = "1000-2000 r--p 0 0:0 0 a\n";
  const Mappings one = {{0x1000, 0x2000}};
  // With "3000-4000+" in front the line has 110 bytes, so the 64-byte excerpt keeps those 10 and
  // 54 of the name, and the dots follow.
  const std::string name = std::string(100, 'n');
  // Text may end without a newline once a range and its space were read, as in "1000-2000 r--p".
  // Ending earlier, as in "3000-40", is a bad line, since the end address may have lost digits.
  const std::vector<Case> cases = {
      {"empty text", "", {}, MapsStatus::end, ""},
      {"last line without a newline", "1000-2000 r--p", one, MapsStatus::end,
       ""},
      {"garbage", first + "hello world\n5000-6000 r\n", one, MapsStatus::failed,
       "hello world"},
      {"empty line", first + "\n3000-4000 r\n", one, MapsStatus::failed, ""},
      {"no end address", first + "3000- r--p\n", one, MapsStatus::failed,
       "3000- r--p"},
      {"no dash", first + "3000 4000 r--p\n", one, MapsStatus::failed,
       "3000 4000 r--p"},
      {"no start address", first + "-4000 r--p\n", one, MapsStatus::failed,
       "-4000 r--p"},
      // Read as a start of 0, it would be a mapping from 0 that nothing
      // before it clips.
      {"no start address on the first line",
       "-4000 r--p\n",
       {},
       MapsStatus::failed,
       "-4000 r--p"},
      {"a line of a dash alone", first + "-\n", one, MapsStatus::failed, "-"},
      {"no space after the range", first + "3000-4000\n5000-6000 r\n", one,
       MapsStatus::failed, "3000-4000"},
      {"cut inside the range at the end", first + "3000-40", one,
       MapsStatus::failed, "3000-40"},
      {"cut just after the dash at the end", first + "3000-", one,
       MapsStatus::failed, "3000-"},
      {"empty mapping", first + "3000-3000 r--p\n", one, MapsStatus::failed,
       "3000-3000 r--p"},
      {"backwards mapping", first + "4000-3000 r--p\n", one, MapsStatus::failed,
       "4000-3000 r--p"},
      {"an empty mapping that adjoins", first + "2000-2000 r\n", one,
       MapsStatus::failed, "2000-2000 r"},
      {"an adjoining start with no end", first + "2000- r\n", one,
       MapsStatus::failed, "2000- r"},
      {"a start too wide, whose cut value would rise",
       first + oneDigitTooWide("3000") + "-4000 r\n", one, MapsStatus::failed,
       oneDigitTooWide("3000") + "-4000 r"},
      {"an end too wide, whose cut value would rise",
       first + "3000-" + oneDigitTooWide("4000") + " r\n", one,
       MapsStatus::failed, "3000-" + oneDigitTooWide("4000") + " r"},
      {"bytes that do not print show escaped", first + "3000-4000\t\"\\\x01\n",
       one, MapsStatus::failed, "3000-4000\\x09\\\"\\\\\\x01"},
      {"DEL shows escaped", first + "3000-4000\x7f\n", one, MapsStatus::failed,
       "3000-4000\\x7F"},
      {"a long line shows its start", first + "3000-4000+" + name + "\n", one,
       MapsStatus::failed, ("3000-4000+" + name).substr(0, 64) + "..."},
  };
  for (const Case &c : cases) {
    for (const size_t capacity : everyCut()) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " +
                   std::to_string(capacity));
      const ReadResult result = readAll(c.text, capacity, 0);
      EXPECT_EQ(result.mappings, c.before);
      EXPECT_EQ(result.last, c.last);
      // Only a failed reading has a fault text; for the cases that end well, shown is not looked
      // at.
      if (c.last == MapsStatus::failed) {
        EXPECT_EQ(result.fault, MapsFault::notMaps);
        EXPECT_EQ(
            result.faultText,
            "maps holds a line that is not a mapping: \"" + c.shown + "\"");
      }
    }
  }
}

// Puts each of the 256 byte values in the middle of a start address, so that a wrong entry in the
// digit table shows as a wrong address or a wrong status.
TEST(MapsReader, TakesEveryHexadecimalDigitAndNoOtherByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool isDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                         (c >= 'A' && c <= 'F');
    // Setting bit 0x20 turns 'A' into 'a', so both give 10. For a byte that is no digit the value
    // is not used.
    const int value = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    // The byte is appended as a char, so a zero byte stays in the text. The end has 8 digits,
    // which a 32-bit pointer holds, and lies above every start made here.
    const std::string text = std::string("123") + c + "4567-ffffffff r\n";
    // One byte of buffer sends the range through readCutLine, 4096 through parseRange.
    for (const size_t capacity : {size_t{1}, size_t{4096}}) {
      SCOPED_TRACE("byte " + std::to_string(byte) + ", buffer " +
                   std::to_string(capacity));
      const ReadResult result = readAll(text, capacity, 0);
      if (isDigit) {
        // The byte is the fifth digit from the right, hence the shift by 16: 'a' gives 0x123a4567.
        const auto start = static_cast<uintptr_t>(0x12304567 | value << 16);
        EXPECT_EQ(result.mappings, (Mappings{{start, 0xffffffff}}));
        EXPECT_EQ(result.last, MapsStatus::end);
      } else {
        EXPECT_TRUE(result.mappings.empty());
        EXPECT_EQ(result.last, MapsStatus::failed);
      }
    }
  }
}

// A source that fails must be reported as readFailed wherever it happens, even inside a range,
// where text that merely ended would be notMaps.
TEST(MapsReader, TellsAFailedSourceFromBadText) {
  struct Case {
    const char *name;
    size_t failAt;
    Mappings before;
  };
  const std::string text =
      "1000-2000 r--p 0 0:0 0 /a/name\n3000-4000 r--p 0 0:0 0 /b\n";
  // The offsets count bytes of text: 6 lies in the first end address, 26 in the name, and 31 is
  // the first byte of the second line. At text.size() the failure comes in place of the end, and
  // both mappings are already answered.
  const std::vector<Case> cases = {
      {"at the first read", 0, {}},
      {"inside the first line's range", 6, {}},
      // The line's range was read whole, but not its end: it is not
      // answered.
      {"inside the first line's name", 26, {}},
      {"after a line", 31, {{0x1000, 0x2000}}},
      {"at the end", text.size(), {{0x1000, 0x2000}, {0x3000, 0x4000}}},
  };
  for (const Case &c : cases) {
    for (const size_t capacity : {size_t{1}, size_t{16}, size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " +
                   std::to_string(capacity));
      const ReadResult result = readAll(text, capacity, 0, c.failAt);
      EXPECT_EQ(result.mappings, c.before);
      EXPECT_EQ(result.last, MapsStatus::failed);
      EXPECT_EQ(result.fault, MapsFault::readFailed);
      // The words for EIO differ between C libraries, so they are asked for rather than written
      // out.
      EXPECT_EQ(result.faultText,
                std::string("cannot read maps: ") + std::strerror(EIO));
    }
  }
}

// mapsReaderInit sets the fault before anything is read. Without it, a read into no room could
// bring only 0 bytes, which refill takes for the end of the text.
TEST(MapsReader, ABufferWithNoRoomFailsAtOnce) {
  const ReadResult result = readAll("1000-2000 r\n", 0, 0);
  EXPECT_TRUE(result.mappings.empty());
  EXPECT_EQ(result.last, MapsStatus::failed);
  EXPECT_EQ(result.fault, MapsFault::noBuffer);
  EXPECT_EQ(result.faultText, "no buffer to read maps through");
}

TEST(MapsReader, ReadsEachByteOfTheSourceOnce) {
  // A long name costs reads but no re-read: with a 16-byte buffer the whole
  // text takes one read per 16 bytes, and one more to see the end.
  const std::string text = "1000-2000 r " + kLongName + "\n3000-4000 r\n";
  MemoryMaps maps{text.data(), text.size(), 0};
  char buffer[16];
  MapsReader reader{};
  mapsReaderInit(&reader, memoryMapsSource(&maps), buffer, sizeof buffer);
  Mapping mapping{};
  // The mappings do not matter here; the loop only drives the reader to the end of the text.
  while (mapsReaderNext(&reader, &mapping) == MapsStatus::mapping) {
  }
  // The text has 12 + 5000 + 1 + 12 = 5025 bytes, which take 315 reads, and the one that answers 0
  // makes 316. Having seen that 0, the reader does not ask the source again.
  EXPECT_EQ(maps.reads, (text.size() + 15) / 16 + 1);
}

}  // namespace
