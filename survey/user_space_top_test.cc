// user_space_top_test.cc: the search for the top over scripted page probes.
#include "survey/user_space_top.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gtest/gtest.h"

namespace {

constexpr uintptr_t kPage = 0x1000;

// A kernel whose limit is top: every page below it fits. It answers the
// first answered questions, and none after them.
struct ScriptedLimit {
  uintptr_t top;
  std::vector<uintptr_t> asked;
  size_t answered = SIZE_MAX;
};

PageFit fitsBelowTop(void *context, uintptr_t page) {
  auto *limit = static_cast<ScriptedLimit *>(context);
  limit->asked.push_back(page);
  EXPECT_EQ(page % kPage, 0u) << "asked about an address inside a page";
  if (limit->asked.size() > limit->answered) return PageFit::unknown;
  return page + kPage <= limit->top ? PageFit::below : PageFit::beyond;
}

TEST(UserSpaceTop, FindsTheKernelsLimitBelowTheCap) {
  struct Case {
    const char *name;
    uintptr_t known;
    uintptr_t cap;
    uintptr_t top;   // the scripted kernel's
    uintptr_t want;  // what the search answers
    size_t mostQuestions;
  };
  const uintptr_t cap32 = 0xffffe000;
  std::vector<Case> cases = {
      {"a 64-bit kernel: the window whole, in one question", 0x56550000, cap32,
       cap32, cap32, 1},
      {"setarch --3gb", 0x56550000, cap32, 0xc0000000, 0xc0000000, 32},
      {"a 2/2 split", 0x08048000, cap32, 0x80000000, 0x80000000, 32},
      {"a 1/3 split, the known page just below it", 0x3ffff000, cap32,
       0x40000000, 0x40000000, 32},
      {"an odd split", 0x08048000, cap32, 0xb0000000, 0xb0000000, 32},
      {"a top one page above the known page", 0x10000, cap32, 0x12000, 0x12000,
       32},
      {"the known page is the last", 0x10000, cap32, 0x11000, 0x11000, 32},
      {"a known page inside its page", 0x10123, cap32, 0x11000, 0x11000, 32},
      {"a known page at the cap's last page", cap32 - kPage, cap32, cap32,
       cap32, 0},
  };
  if constexpr (sizeof(uintptr_t) == 8) {
    const auto wide = [](unsigned long long value) {
      return static_cast<uintptr_t>(value);
    };
    const uintptr_t cap47 = wide(0x7ffffffff000ULL);
    const uintptr_t cap48 = wide(0x1000000000000ULL);
    const std::vector<Case> wider = {
        {"x86_64, 4-level paging", wide(0x55550000ULL), cap47, cap47, cap47, 1},
        {"x86_64, 5-level paging maps above the window only on request",
         wide(0x55550000ULL), cap47, wide(0x100000000000000ULL), cap47, 1},
        {"arm64, 39-bit", wide(0x5555550000ULL), cap48, wide(0x8000000000ULL),
         wide(0x8000000000ULL), 48},
        {"arm64, 42-bit", wide(0x5555550000ULL), cap48, wide(0x40000000000ULL),
         wide(0x40000000000ULL), 48},
        {"arm64, 16 KiB pages, 47-bit", wide(0x5555550000ULL), cap48,
         wide(0x800000000000ULL), wide(0x800000000000ULL), 48},
        {"arm64 under qemu-user on x86_64", wide(0x5500000000ULL), cap48, cap47,
         cap47, 48},
        {"arm64, 52-bit", wide(0xaaaaaaaa0000ULL), cap48,
         wide(0x10000000000000ULL), cap48, 1},
    };
    cases.insert(cases.end(), wider.begin(), wider.end());
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLimit limit{c.top, {}};
    EXPECT_EQ(searchUserSpaceTop(PageProbe{&limit, fitsBelowTop}, c.known,
                                 c.cap, kPage),
              c.want);
    EXPECT_LE(limit.asked.size(), c.mostQuestions);
    for (const uintptr_t page : limit.asked) {
      EXPECT_GT(page, c.known) << "asked at or below the known page";
      EXPECT_LT(page, c.cap) << "asked at or above the cap";
    }
  }
}

// A question the kernel leaves unanswered (a sandbox's refusal, an errno
// that means neither) leaves the top unknown, whichever question it is, and
// the most that can be vouched for the highest page found below it.
TEST(UserSpaceTop, AMissingAnswerLeavesNoTop) {
  const uintptr_t known = 0x56550000;
  const uintptr_t cap = 0xffffe000;
  ScriptedLimit whole{0xc0000000, {}};
  ASSERT_EQ(
      searchUserSpaceTop(PageProbe{&whole, fitsBelowTop}, known, cap, kPage),
      0xc0000000u);
  const size_t questions = whole.asked.size();
  ASSERT_GT(questions, 2u);
  for (const size_t answered : {size_t{0}, size_t{1}, questions - 1}) {
    SCOPED_TRACE(answered);
    ScriptedLimit limit{0xc0000000, {}, answered};
    uintptr_t vouched = 0;
    EXPECT_EQ(searchUserSpaceTop(PageProbe{&limit, fitsBelowTop}, known, cap,
                                 kPage, &vouched),
              0u);
    EXPECT_EQ(limit.asked.size(), answered + 1)
        << "asked on after a question went unanswered";
    // What is vouched for: past the highest page answered below the top.
    uintptr_t highest = known & ~(kPage - 1);
    for (size_t i = 0; i < answered; ++i) {
      if (limit.asked[i] + kPage <= limit.top && limit.asked[i] > highest) {
        highest = limit.asked[i];
      }
    }
    EXPECT_EQ(vouched, highest + kPage) << std::hex << vouched;
  }
  // Where the top is found, it is what is vouched for.
  for (const uintptr_t top : {uintptr_t{0xc0000000}, cap}) {
    SCOPED_TRACE(top);
    uintptr_t vouched = 0;
    ScriptedLimit found{top, {}};
    const uintptr_t answer = searchUserSpaceTop(PageProbe{&found, fitsBelowTop},
                                                known, cap, kPage, &vouched);
    EXPECT_EQ(answer, top);
    EXPECT_EQ(vouched, top);
  }
}

// A top kept from one report is confirmed at the next: it holds while the
// kernel's limit is where it was, and not where the limit lies above it (a
// page above it fits) or below it, or where a question goes unanswered.
TEST(UserSpaceTop, AKeptTopHoldsOnlyWhereTheLimitIsStillThere) {
  const uintptr_t cap = 0xffffe000;
  struct Case {
    const char *name;
    uintptr_t kept;
    uintptr_t top;  // the scripted kernel's
    size_t answered;
    bool holds;
    size_t questions;
  };
  const Case cases[] = {
      {"the limit where it was", 0xc0000000, 0xc0000000, SIZE_MAX, true, 2},
      {"the whole window, in one question", cap, cap, SIZE_MAX, true, 1},
      {"the limit a page higher", 0xc0000000, 0xc0001000, SIZE_MAX, false, 2},
      {"the limit higher, the window whole", 0xc0000000, cap, SIZE_MAX, false,
       2},
      {"the limit a page lower", 0xc0000000, 0xbffff000, SIZE_MAX, false, 1},
      {"the window kept, the limit lower", cap, 0xc0000000, SIZE_MAX, false, 1},
      {"the first question unanswered", 0xc0000000, 0xc0000000, 0, false, 1},
      {"the second question unanswered", 0xc0000000, 0xc0000000, 1, false, 2},
      // The lowest top there can be, one page: its page is asked about.
      {"a top of one page, where it was", kPage, kPage, SIZE_MAX, true, 2},
      {"a top of nothing", 0, kPage, SIZE_MAX, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLimit limit{c.top, {}, c.answered};
    EXPECT_EQ(
        topStillHolds(PageProbe{&limit, fitsBelowTop}, c.kept, cap, kPage),
        c.holds);
    EXPECT_EQ(limit.asked.size(), c.questions);
  }
}

}  // namespace
