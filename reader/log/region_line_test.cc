// region_line_test.cc: the module's region line, read and checked.
#include "reader/log/region_line.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/log/plain_region_line_test_util.h"

namespace {

// A plain decimal literal is signed however large it is; this gives the sizes and addresses below
// the type that RegionLine holds.
uint64_t wide(unsigned long long value) { return value; }

// Every line one edit away from the module's own, and every cut of it, reads
// as the plain reading reads it.
TEST(RegionLine, ReadsEveryMutatedLineAsThePlainReadingDoes) {
  // Two of these are refused as they stand and one edit makes them valid: a second space before
  // 2048.000, and the loss of the last byte of 0x0ABCDEF01, which has nine digits with a leading
  // zero. The sizes take different ways through the parser: 16.004 has fewer than eight bytes
  // before its point and is read digit by digit, 1234567 is the most that decimalValue takes at
  // once, and 89926420, eight digits, falls back to the loop.
  const std::vector<std::string> lines = {
      "  16.004Mb available from 0x00001000 to 0x01002000",
      "  89926420.820Mb available from 0x00001000 to 0x55C2B14D3000",
      "[12:00:01] 2048.000Mb available from 0x7F0000000000 to "
      "0x7F0080000000",
      "  1.000Mb available from 0xFFFFFFFFFFFFF000 to 0xFFFFFFFFFFFFFFFF",
      "  123456789012345.000Mb available from 0x0ABCDEF0 to 0x0ABCDEF01",
      "  0.500Mb available from 0x00001000 to 0x00081000",
      "app:  1234567.000Mb available from 0x00001000 to 0x12D688000",
  };
  // 'G' lies just past the last hexadecimal digit, and the form refuses 'a' and 'f' as lower case.
  // 0xb9 is '9' with its high bit set: decimalDigitBytes masks that bit off before it compares, so
  // its ~word term alone keeps the byte from passing as a digit.
  const std::string bytes = std::string("0159AFGafx .M\t\r", 16) + '\0' +
                            "\xff" +
                            // Bytes whose low seven bits are digits.
                            "\xb0\xb9\xc1\xc6";
  // A failed ASSERT_EQ leaves this lambda, not the test, so the edits after it are still tried.
  const auto same = [](const std::string &line) {
    RegionLine fast{};
    RegionLine plain{};
    const bool fastParses = parseRegionLine(line.data(), line.size(), &fast);
    ASSERT_EQ(fastParses,
              parseRegionLinePlainly(line.data(), line.size(), &plain))
        << "'" << line << "'";
    // A refused line may have left some fields written, as the end address is read first, so the
    // figures are compared for accepted lines alone.
    if (!fastParses) return;
    EXPECT_EQ(fast.milliMebibytes, plain.milliMebibytes) << line;
    EXPECT_EQ(fast.region, plain.region) << line;
    EXPECT_EQ(fast.prefixSize, plain.prefixSize) << line;
  };
  for (const std::string &line : lines) {
    SCOPED_TRACE(line);
    for (size_t at = 0; at <= line.size(); ++at) {
      same(line.substr(0, at));  // cut
      same(line.substr(at));     // its start cut off
      // The cuts include the empty and the uncut line, but past the last byte there is none to
      // drop or replace, and substr(at + 1) would throw.
      if (at == line.size()) continue;
      same(line.substr(0, at) + line.substr(at + 1));         // a byte dropped
      same(line.substr(0, at) + line[at] + line.substr(at));  // doubled
      for (const char c : bytes) {
        std::string changed = line;
        changed[at] = c;
        same(changed);                                   // replaced
        same(line.substr(0, at) + c + line.substr(at));  // inserted
      }
    }
  }
}

TEST(RegionLine, ReadsTheModulesFormWithAnyPrefix) {
  struct Case {
    std::string line;
    bool parses;
    RegionLine want;
  };
  // The form alone is judged here, not the figures: 1.000Mb parses although its range is 0xFFF
  // bytes. In the "Dec 18" line the text takes 15 bytes and three spaces follow; the last two
  // belong to the form, so prefixSize is 16. The address of seventeen digits fails because the
  // parser stops after sixteen and finds '1' where the 'x' should be.
  const std::vector<Case> cases = {
      {"  16.004Mb available from 0x00001000 to 0x01002000",
       true,
       {16004, {0x1000, 0x1002000}, 0}},
      {"Dec 18 10:00:01   16.004Mb available from 0x00001000 to 0x01002000",
       true,
       {16004, {0x1000, 0x1002000}, 16}},
      {"  89926420.820Mb available from 0x00001000 to 0x55C2B14D3000",
       true,
       {89926420820, {0x1000, wide(0x55C2B14D3000)}, 0}},
      {"  1.000Mb available from 0xFFFFFFFFFFFFF000 to 0xFFFFFFFFFFFFFFFF",
       true,
       {1000, {wide(0xFFFFFFFFFFFFF000), wide(0xFFFFFFFFFFFFFFFF)}, 0}},
      {"  0.500Mb available from 0x00001000 to 0x00081000",
       true,
       {500, {0x1000, 0x81000}, 0}},
      // Fifteen digits before the point, the most; sixteen are too many.
      {"  123456789012345.000Mb available from 0x00001000 to 0x7F0000000000",
       true,
       {123456789012345000, {0x1000, wide(0x7F0000000000)}, 0}},
      {"x  123456789012345.000Mb available from 0x00001000 to 0x7F0000000000",
       true,
       {123456789012345000, {0x1000, wide(0x7F0000000000)}, 1}},
      {"  1234567890123456.000Mb available from 0x00001000 to 0x7F0000000000",
       false,
       {}},
      {"  16.004Mb available from 0x00001000 to 0x1FFFFFFFFFFFFFFFF",
       false,
       {}},
      {"  16.004Mb available from 0x00001000 to 0x0000000001002000", false, {}},
      {"  016.004Mb available from 0x00001000 to 0x01002000", false, {}},
      {"  .004Mb available from 0x00001000 to 0x01002000", false, {}},
      {"16.004Mb available from 0x00001000 to 0x01002000", false, {}},
      {"x 16.004Mb available from 0x00001000 to 0x01002000", false, {}},
      {"  16.004Mb available from 0X00001000 to 0x01002000", false, {}},
      {"  16.004Mb available from 0x00001000 to  0x01002000", false, {}},
      {"  16.004MB available from 0x00001000 to 0x01002000", false, {}},
      {"  16.004Mb available from 0x00001000 to 0x", false, {}},
      {"Mb available from 0x00001000 to 0x01002000", false, {}},
      {"", false, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    RegionLine parsed{};
    ASSERT_EQ(parseRegionLine(c.line.data(), c.line.size(), &parsed), c.parses);
    if (!c.parses) continue;
    EXPECT_EQ(parsed.milliMebibytes, c.want.milliMebibytes);
    EXPECT_EQ(parsed.region.start, c.want.region.start);
    EXPECT_EQ(parsed.region.end, c.want.region.end);
    EXPECT_EQ(parsed.prefixSize, c.want.prefixSize);
  }
}

TEST(RegionLine, TheSizeMustBeWhatPrintfMakesOfTheRange) {
  constexpr uint64_t kMiB = 0x100000;
  struct Case {
    uint64_t printed;  // thousandths of a MiB
    uint64_t size;
    bool agrees;
  };
  // 0x1000 bytes are 1/256 MiB, so the first size is 16.00390625 MiB: 16003 whole thousandths and
  // a rest above a half, which makes 16004 the one figure accepted.
  std::vector<Case> cases = {
      {16004, 16 * kMiB + 0x1000, true},
      {16003, 16 * kMiB + 0x1000, false},
      {16005, 16 * kMiB + 0x1000, false},
      // 16 MiB and 64 KiB is exactly 16.0625: printf may round either way.
      {16062, 16 * kMiB + 0x10000, true},
      {16063, 16 * kMiB + 0x10000, true},
      {16061, 16 * kMiB + 0x10000, false},
      {16064, 16 * kMiB + 0x10000, false},
      // Just below and above a half.
      {16062, 16 * kMiB + 0x10000 - 1, true},
      {16063, 16 * kMiB + 0x10000 - 1, false},
      {16063, 16 * kMiB + 0x10000 + 1, true},
      {16062, 16 * kMiB + 0x10000 + 1, false},
      {89926420820, wide(0x55C2B14D3000) - 0x1000, true},
      {89926420821, wide(0x55C2B14D3000) - 0x1000, false},
      // The size that printf makes, of a region no report lists.
      {16000, 16 * kMiB, false},
      // An end that is not above the start.
      {0, 0, false},
  };
  // Sizes above 2^53 bytes, where printf's figure of the double is a
  // thousandth from the exact size's: each read as printf wrote it.
  for (const uint64_t size : {wide(17437236968262467), wide(13745103888093545),
                              wide(12463271386990247)}) {
    char printed[32];
    // These sizes are odd and lie between 2^53 and 2^54, where doubles are two apart, so the
    // conversion moves each by one byte. Dividing by 2^20 adds no further error.
    std::snprintf(printed, sizeof printed, "%.3f",
                  static_cast<double>(size) / 1048576.0);
    std::string digits = printed;
    // With three decimals printed, dropping the point leaves thousandths: "16.004" would become
    // 16004.
    digits.erase(digits.find('.'), 1);
    cases.push_back({std::stoull(digits), size, true});
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.printed) + " for " + std::to_string(c.size));
    const RegionLine line{c.printed, {0x1000, 0x1000 + c.size}, 0};
    // The two functions apply the same rules in separate code, so each case is put to both; a
    // change to one must be made in the other.
    EXPECT_EQ(regionLineProblem(line).empty(), c.agrees)
        << regionLineProblem(line);
    EXPECT_EQ(regionLineAgrees(line), c.agrees);
  }
}

}  // namespace
