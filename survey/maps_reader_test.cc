// maps_reader_test.cc: the maps reader on fixtures, through buffers and
// reads of many sizes.
#include "survey/maps_reader.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "survey/maps_test_source.h"

namespace {

using Mappings = std::vector<std::pair<uintptr_t, uintptr_t>>;

struct ReadResult {
  Mappings mappings;
  MapsStatus last;
};

ReadResult readAll(const std::string &text, size_t capacity, size_t largestRead,
                   bool failAtEnd = false) {
  MemoryMaps maps{text.data(), text.size(), largestRead};
  maps.failAtEnd = failAtEnd;
  std::vector<char> buffer(capacity);
  MapsReader reader{};
  mapsReaderInit(&reader, memoryMapsSource(&maps), buffer.data(), capacity);
  ReadResult result{{}, MapsStatus::end};
  Mapping mapping{};
  while ((result.last = mapsReaderNext(&reader, &mapping)) ==
         MapsStatus::mapping) {
    result.mappings.emplace_back(mapping.start, mapping.end);
  }
  // Once ended or failed, it stays so.
  EXPECT_EQ(mapsReaderNext(&reader, &mapping), result.last);
  return result;
}

const std::string kLongName(5000, 'n');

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
  if (sizeof(uintptr_t) < 8) GTEST_SKIP() << "64-bit fixture";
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

TEST(MapsReader, StopsAtTheFirstLineThatIsNotAMapping) {
  struct Case {
    const char *name;
    std::string text;
    Mappings before;
    MapsStatus last;
  };
  const std::string first = "1000-2000 r--p 0 0:0 0 a\n";
  const Mappings one = {{0x1000, 0x2000}};
  const std::vector<Case> cases = {
      {"empty text", "", {}, MapsStatus::end},
      {"last line without a newline", "1000-2000 r--p", one, MapsStatus::end},
      {"garbage", first + "hello world\n", one, MapsStatus::failed},
      {"empty line", first + "\n3000-4000 r\n", one, MapsStatus::failed},
      {"no end address", first + "3000- r--p\n", one, MapsStatus::failed},
      {"no dash", first + "3000 4000 r--p\n", one, MapsStatus::failed},
      {"no start address", first + "-4000 r--p\n", one, MapsStatus::failed},
      {"no space after the range", first + "3000-4000\n", one,
       MapsStatus::failed},
      {"cut inside the range at the end", first + "3000-40", one,
       MapsStatus::failed},
      {"empty mapping", first + "3000-3000 r--p\n", one, MapsStatus::failed},
      {"backwards mapping", first + "4000-3000 r--p\n", one,
       MapsStatus::failed},
      {"overlaps the one before", first + "1800-3000 r--p\n", one,
       MapsStatus::failed},
      {"below the one before", first + "0800-0900 r--p\n", one,
       MapsStatus::failed},
      {"address too wide",
       first + "1" + std::string(sizeof(uintptr_t) * 2, '0') + "-ffff r--p\n",
       one, MapsStatus::failed},
      {"upper-case hexadecimal reads",
       first + "ABC000-ABD000 r\n",
       {{0x1000, 0x2000}, {0xabc000, 0xabd000}},
       MapsStatus::end},
      {"adjacent mappings read",
       first + "2000-3000 r\n",
       {{0x1000, 0x2000}, {0x2000, 0x3000}},
       MapsStatus::end},
      {"a start that begins like the end before",
       first + "20000-30000 r\n",
       {{0x1000, 0x2000}, {0x20000, 0x30000}},
       MapsStatus::end},
      {"an empty mapping that adjoins", first + "2000-2000 r\n", one,
       MapsStatus::failed},
      {"an adjoining start with no end", first + "2000- r\n", one,
       MapsStatus::failed},
  };
  for (const Case &c : cases) {
    for (const size_t capacity : {size_t{1}, size_t{5}, size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " +
                   std::to_string(capacity));
      const ReadResult result = readAll(c.text, capacity, 0);
      EXPECT_EQ(result.mappings, c.before);
      EXPECT_EQ(result.last, c.last);
    }
  }
}

TEST(MapsReader, TakesEveryHexadecimalDigitAndNoOtherByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool isDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                         (c >= 'A' && c <= 'F');
    const int value = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    const std::string text = std::string("123") + c + "4567-ffffffff r\n";
    for (const size_t capacity : {size_t{1}, size_t{4096}}) {
      SCOPED_TRACE("byte " + std::to_string(byte) + ", buffer " +
                   std::to_string(capacity));
      const ReadResult result = readAll(text, capacity, 0);
      if (isDigit) {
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

TEST(MapsReader, FailsWhereTheSourceFails) {
  const ReadResult result = readAll("1000-2000 r\n3000-", 4096, 0, true);
  EXPECT_EQ(result.mappings, (Mappings{{0x1000, 0x2000}}));
  EXPECT_EQ(result.last, MapsStatus::failed);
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
  while (mapsReaderNext(&reader, &mapping) == MapsStatus::mapping) {
  }
  EXPECT_EQ(maps.reads, (text.size() + 15) / 16 + 1);
}

}  // namespace
