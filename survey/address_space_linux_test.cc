// address_space_linux_test.cc: the top of this process's space as the kernel
// has it, every listed region taken whole, the report where its sources
// fail, and the limits that are nearer than its largest region.
#include "survey/address_space_linux.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "survey/address_space.h"
#include "survey/address_space_test_util.h"
#include "survey/maps_test_util.h"
#include "survey/nearer_limits_linux.h"
#include "survey/proc_files_linux.h"
#include "survey/refused_mmap_test_util.h"
#include "survey/user_space_top_linux.h"
#include "tests/report_lines.h"

namespace {

const uintptr_t kPageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
// The first byte past this process's user space, as the report asks it.
const uintptr_t kTop = userSpaceTop(kPageSize).top;

constexpr int kReserveFlags =
    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE;

// Whether this process's mmap may use the page at address: it can be had
// there, or it is in use already.
bool pageIsMappable(uintptr_t address) {
  if (takeWhole(ReportLine{"", address, address + kPageSize}).empty()) {
    return true;
  }
  unsigned char resident = 0;
  return mincore(reinterpret_cast<void *>(address), kPageSize, &resident) == 0;
}

// This process's maps text, read into buffer with no heap memory taken,
// so that two readings around a call that maps nothing are alike.
std::string_view mapsText(char (&buffer)[1 << 20]) {
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  size_t filled = 0;
  for (ssize_t got = 1; fd >= 0 && got > 0 && filled < sizeof buffer;
       filled += static_cast<size_t>(got)) {
    got = read(fd, buffer + filled, sizeof buffer - filled);
    if (got < 0) got = 0;
  }
  if (fd >= 0) close(fd);
  return {buffer, filled};
}
char mapsBefore[1 << 20];
char mapsAfter[1 << 20];

TEST(LinuxAddressSpace, TheTopIsTheKernelsOwn) {
  ASSERT_EQ(kTop % kPageSize, 0u);
  ASSERT_LE(kTop, kUserSpaceCap);
  // setarch --3gb gives a 32-bit process 3 GiB on a 64-bit kernel.
  if (sizeof(void *) == 4 && (personality(0xffffffff) & ADDR_LIMIT_3GB) != 0) {
    EXPECT_EQ(kTop, 0xc0000000u);
  }
  EXPECT_TRUE(pageIsMappable(kTop - kPageSize)) << std::hex << kTop;
  if (kTop < kUserSpaceCap) {
    EXPECT_FALSE(pageIsMappable(kTop)) << std::hex << kTop;
  }
  // Every way of asking gives the same top, and leaves the maps as they
  // were. The hint is how a kernel before 4.17 is asked.
  for (const TopProbeWay way :
       {TopProbeWay::ask, TopProbeWay::noReplace, TopProbeWay::hint}) {
    SCOPED_TRACE(static_cast<int>(way));
    const uintptr_t ownPage =
        reinterpret_cast<uintptr_t>(&kTop) & ~(kPageSize - 1);
    void *own = mmap(reinterpret_cast<void *>(ownPage), kPageSize, PROT_NONE,
                     kReserveFlags, -1, 0);
    const bool flagUnderstood = own == MAP_FAILED && errno == EEXIST;
    if (own != MAP_FAILED) munmap(own, kPageSize);
    if (way == TopProbeWay::noReplace && !flagUnderstood) continue;
    const std::string_view before = mapsText(mapsBefore);
    const uintptr_t top = userSpaceTop(kPageSize, way).top;
    const std::string_view after = mapsText(mapsAfter);
    EXPECT_EQ(top, kTop);
    EXPECT_TRUE(before == after) << "a probe left the maps changed";
  }
}

// A top kept from an earlier report is trusted only where the kernel still
// confirms it, the way that found it: one kept too low (as if the space
// had grown, a mapping now above it) or too high is asked anew, and the
// top found replaces it. (A top that is the whole window is kept as it is:
// nothing the process does between reports can lower it.)
TEST(LinuxAddressSpace, AKeptTopThatNoLongerHoldsIsAskedAnew) {
  const uintptr_t kept[] = {kTop, kTop - 16 * kPageSize, kTop / 2,
                            kTop < kUserSpaceCap ? kTop + kPageSize : kTop};
  for (const TopProbeWay way : {TopProbeWay::noReplace, TopProbeWay::hint}) {
    for (const uintptr_t wrong : kept) {
      SCOPED_TRACE(testing::Message()
                   << std::hex << wrong << " way " << static_cast<int>(way));
      // A page of the process's own at the kept top, where it is free
      // (readable: qemu-user's mincore answers ENOMEM for a page that is
      // not).
      void *above = wrong < kTop
                        ? mmap(reinterpret_cast<void *>(wrong), kPageSize,
                               PROT_READ, kReserveFlags, -1, 0)
                        : MAP_FAILED;
      KnownTop known{wrong, kPageSize, way};
      const AskedTop asked = knownUserSpaceTop(kPageSize, &known);
      if (above != MAP_FAILED) munmap(above, kPageSize);
      EXPECT_EQ(asked.top, kTop);
      EXPECT_EQ(known.top, kTop);
      EXPECT_EQ(knownUserSpaceTop(kPageSize, &known).top, kTop);
    }
  }
  // A top kept for another page size is not this one's: asked anew, and
  // kept for this page size (even the whole window).
  for (const uintptr_t other : {kTop, kUserSpaceCap}) {
    SCOPED_TRACE(testing::Message() << std::hex << other);
    KnownTop known{other, kPageSize * 2, TopProbeWay::noReplace};
    EXPECT_EQ(knownUserSpaceTop(kPageSize, &known).top, kTop);
    EXPECT_EQ(known.pageSize, kPageSize);
  }
  // None kept yet: asked, and kept.
  KnownTop none;
  EXPECT_EQ(knownUserSpaceTop(kPageSize, &none).top, kTop);
  EXPECT_EQ(none.top, kTop);
}

// Whether the kernel widens the guard gap below a stack from its default
// of 256 pages (stack_guard_gap= on its command line).
bool guardGapIsDefault() {
  std::ifstream line("/proc/cmdline");
  std::string text;
  std::getline(line, text);
  return text.find("stack_guard_gap=") == std::string::npos;
}

// A kernel before 4.17 is asked with hints, which it refuses in the guard
// gap below a stack: such a page still lies below the top, up to the gap's
// last page, 256 pages below the stack.
TEST(LinuxAddressSpace, AHintedProbeCountsAStacksGuardGapAsBelowTheTop) {
  if (!guardGapIsDefault()) GTEST_SKIP() << "the guard gap is not 256 pages";
  const uintptr_t size = 512 * kPageSize;
  void *room = mmap(nullptr, 4 * size, PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(room, MAP_FAILED);
  const uintptr_t base = reinterpret_cast<uintptr_t>(room);
  munmap(room, 4 * size);
  // A stack-like mapping in the middle of the room, free pages below it.
  const uintptr_t stackStart = base + 2 * size;
  void *stack =
      mmap(reinterpret_cast<void *>(stackStart), size, PROT_READ | PROT_WRITE,
           MAP_PRIVATE | MAP_ANONYMOUS | MAP_GROWSDOWN | MAP_FIXED, -1, 0);
  ASSERT_NE(stack, MAP_FAILED);
  for (const uintptr_t pagesBelow :
       {uintptr_t{0}, uintptr_t{8}, uintptr_t{255}, uintptr_t{256},
        uintptr_t{257}, uintptr_t{300}}) {
    SCOPED_TRACE(pagesBelow);
    EXPECT_EQ(pageFitsByHint(stackStart - pagesBelow * kPageSize, kPageSize),
              PageFit::below);
  }
  munmap(stack, size);
  if (kTop < kUserSpaceCap) {
    EXPECT_EQ(pageFitsByHint(kTop, kPageSize), PageFit::beyond);
  }
}

bool pageIsFree(uintptr_t address) {
  unsigned char resident = 0;
  return mincore(reinterpret_cast<void *>(address), kPageSize, &resident) !=
             0 &&
         errno == ENOMEM;
}

// A sandbox's seccomp filter may refuse MAP_FIXED_NOREPLACE, or answer it
// with an errno that means neither "taken" nor "no room": the hint asks
// instead, and finds the same top. Where no hinted mmap can be made either,
// there is no top, and the errors say why.
TEST(LinuxAddressSpace, AProbeRefusedLeavesTheTopToTheHintOrToNone) {
  const auto refusalLength = static_cast<uint32_t>(16 * kPageSize);
  struct Case {
    const char *name;
    MmapRefusal refusal;
    uintptr_t top;
    int flagError;
    int hintError;
  };
  // Where the space reaches the window's top and its last page is free,
  // the hint's first question, at that page, is answered by the mmap
  // alone, whatever mincore does; elsewhere (setarch --3gb) mincore must
  // answer.
  const bool whole = kTop == kUserSpaceCap && pageIsFree(kTop - kPageSize);
  const std::vector<Case> cases = {
      {"mincore refused, the flag answering", {0, 0, 0, EPERM}, kTop, 0, 0},
      {"mincore refused with the flag",
       {EPERM, 0, 0, EPERM},
       whole ? kTop : 0,
       EPERM,
       whole ? 0 : EPERM},
      {"mincore answering an errno of no meaning here, with the flag refused",
       {EPERM, 0, 0, EAGAIN},
       whole ? kTop : 0,
       EPERM,
       whole ? 0 : EAGAIN},
      {"the flag refused", {EPERM, 0, 0}, kTop, EPERM, 0},
      {"the flag unknown to the filter", {ENOSYS, 0, 0}, kTop, ENOSYS, 0},
      // For a page below any limit, ENOMEM is vm.max_map_count reached.
      {"no room at the program's own page", {ENOMEM, 0, 0}, kTop, ENOMEM, 0},
      {"an errno of no meaning here", {EINVAL, 0, 0}, kTop, EINVAL, 0},
      {"the flag refused in the middle of the search",
       {EPERM, 0, refusalLength},
       kTop,
       EPERM,
       0},
      {"every mmap refused", {EPERM, EPERM, 0}, 0, EPERM, EPERM},
      {"the flag refused in the middle, the hint at once",
       {EACCES, ENOMEM, refusalLength},
       0,
       EACCES,
       ENOMEM},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto run =
        underRefusal(c.refusal, [] { return userSpaceTop(kPageSize); });
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.result.top, c.top) << std::hex << run.result.top;
    EXPECT_EQ(run.result.flagError, c.flagError);
    EXPECT_EQ(run.result.hintError, c.hintError);
    // What the probes vouch for lies below the top, and is the top where
    // it was found.
    EXPECT_LE(run.result.vouched, kTop) << std::hex << run.result.vouched;
    if (c.top != 0) {
      EXPECT_EQ(run.result.vouched, c.top);
    }
  }
}

// The address at which the alert in message says the report stops short;
// 0 where it says nothing of it.
uintptr_t stoppedAt(const char *message) {
  const char *at = std::strstr(message, " stops short at 0x");
  if (at == nullptr) return 0;
  return static_cast<uintptr_t>(
      std::strtoull(at + std::strlen(" stops short at 0x"), nullptr, 16));
}

// A report under a filter, and one over the same maps up to where it
// stopped (the top where it is whole): a report that stops short is the
// maps' up to there.
struct FilteredReport {
  bool whole;
  SurveyNotes notes;
  uintptr_t stackAddress;  // a byte of the filtered process's stack
  // The end of the highest mapping that starts below the cap (clipped to
  // it), from the maps after the report.
  uintptr_t highestMappedEnd;
};

// Read in place, taking no memory: under the filter the sanitizers' own
// allocator cannot map any.
uintptr_t highestMappedEndBelowCap() {
  const std::string_view maps = mapsText(mapsAfter);
  const char *const last = maps.data() + maps.size();
  uintptr_t highest = 0;
  for (const char *line = maps.data(); line < last;) {
    char *dash = nullptr;
    const auto start = static_cast<uintptr_t>(std::strtoull(line, &dash, 16));
    const auto stop =
        static_cast<uintptr_t>(std::strtoull(dash + 1, nullptr, 16));
    if (start < kUserSpaceCap) {
      highest = std::max(highest, std::min(stop, kUserSpaceCap));
    }
    const void *lineEnd =
        std::memchr(line, '\n', static_cast<size_t>(last - line));
    if (lineEnd == nullptr) break;
    line = static_cast<const char *>(lineEnd) + 1;
  }
  return highest;
}

FilteredReport reportThenMaps(uintptr_t lowest) {
  FilteredReport outcome{};
  outcome.stackAddress = reinterpret_cast<uintptr_t>(&outcome);
  // As a first report: a top that an earlier test's report found would be
  // kept, and the probe under the filter never asked.
  KnownTop first;
  outcome.whole = reportProcessSpace(sysconf(_SC_PAGESIZE), &outcome.notes,
                                     kProcessLimitFiles, &first);
  const uintptr_t end = outcome.whole ? kTop : stoppedAt(outcome.notes.message);
  SurveyNotes again{};
  reportFromMapsFile("/proc/self/maps", lowest, end, &again);
  outcome.highestMappedEnd = highestMappedEndBelowCap();
  return outcome;
}

// A report and the maps' after it (reportThenMaps) under a refusal, with
// what the filtered process noted; skipped says why it could not be taken
// (empty where it was).
struct RefusedReport {
  Report report;
  FilteredReport outcome;
  std::string skipped;
};

RefusedReport reportUnderRefusal(const MmapRefusal &refusal, uintptr_t lowest) {
  RefusedReport taken{};
  taken.report = takeReport([&](SurveyNotes *notes) {
    const auto run =
        underRefusal(refusal, [lowest] { return reportThenMaps(lowest); });
    taken.skipped = run.skipped;
    taken.outcome = run.result;
    *notes = run.result.notes;
    return run.result.whole;
  });
  return taken;
}

// A refusal, and the reason a report under it stops short for ("" where
// it is whole).
struct RefusalCase {
  const char *name;
  MmapRefusal refusal;
  std::string reason;
};

const std::string kCannotAskTop =
    "cannot ask the kernel where the user space ends: ";

// Checks a filtered report: whole and the maps' up to the top, or stopped
// short with its reason, at or below the top, and the maps' up to there;
// never shorter in silence.
void expectFilteredReport(const Report &report, const FilteredReport &run,
                          const std::string &reason) {
  const size_t first = report.printed.find(kReportClosing);
  ASSERT_NE(first, std::string::npos) << report.printed;
  const std::string filtered =
      report.printed.substr(0, first + kReportClosing.size());
  EXPECT_TRUE(isOneReport(filtered)) << filtered;
  EXPECT_EQ(report.printed, filtered + filtered)
      << "the lines are not the maps'";
  if (report.whole) return;
  const uintptr_t stop = stoppedAt(run.notes.message);
  EXPECT_EQ(report.fault, stopsShortAt(stop, reason));
  EXPECT_LE(stop, kTop) << std::hex << stop;
  EXPECT_GT(stop, run.stackAddress) << "the stack's pages are below the top";
}

// The top a report walks up to where the kernel could not be asked: the
// end of the highest mapping below the cap (one at or above it, such as
// [vsyscall], is none of the process's space), or the room the probes
// vouched for where that is higher; the kernel's own where it answered.
TEST(LinuxSurveyFaults, WalksUpToTheHighestPageKnownBelowTheTop) {
  const std::string path =
      testing::TempDir() + "walk_top_maps_" + std::to_string(getpid()) + ".txt";
  const auto writeMaps = [&path](uintptr_t highStart, uintptr_t highEnd) {
    std::FILE *file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fprintf(file,
                 "10000000-10001000 r-xp 00000000 08:02 1 /bin/x\n"
                 "20000000-20002000 rw-p 00000000 00:00 0\n"
                 "%jx-%jx --xp 00000000 00:00 0 [above]\n",
                 static_cast<uintmax_t>(highStart),
                 static_cast<uintmax_t>(highEnd));
    ASSERT_EQ(std::fclose(file), 0);
  };
  const auto asked = [](uintptr_t top, uintptr_t vouched) {
    return AskedTop{top, 0, 0, nullptr, vouched, TopProbeWay::ask};
  };
  const uintptr_t cap = kUserSpaceCap;
  writeMaps(cap, cap + kPageSize);
  EXPECT_EQ(walkTop(asked(0x30000000, 0), path.c_str()), 0x30000000u);
  EXPECT_EQ(walkTop(asked(0, 0x1000), path.c_str()), 0x20002000u);
  EXPECT_EQ(walkTop(asked(0, 0x28000000), path.c_str()), 0x28000000u);
  // A mapping across the cap counts up to the cap.
  writeMaps(cap - kPageSize, cap + kPageSize);
  EXPECT_EQ(walkTop(asked(0, 0x1000), path.c_str()), cap);
  std::remove(path.c_str());
  // No maps to read: the room vouched for alone.
  EXPECT_EQ(walkTop(asked(0, 0x28000000), path.c_str()), 0x28000000u);
}

// Why the top could not be asked, from the errnos each way left: each
// way's own where both failed apart, else the one that is known.
TEST(LinuxSurveyFaults, NamesTheErrnoOfEachWayThatFailed) {
  const auto said = [](int flag, int hint, const char *hintCall) {
    const AskedTop asked{0, flag, hint, hintCall, 0, TopProbeWay::hint};
    char text[kSurveyMessageSize];
    describeUnaskedTop(asked, text, sizeof text);
    return std::string(text);
  };
  const std::string eperm = std::strerror(EPERM);
  const std::string enosys = std::strerror(ENOSYS);
  EXPECT_EQ(said(0, EPERM, "a hinted mmap"), kCannotAskTop + "mmap: " + eperm);
  EXPECT_EQ(said(EPERM, 0, nullptr), kCannotAskTop + "mmap: " + eperm);
  EXPECT_EQ(said(EPERM, EPERM, "a hinted mmap"),
            kCannotAskTop + "mmap: " + eperm);
  EXPECT_EQ(said(ENOSYS, EPERM, "a hinted mmap"),
            kCannotAskTop + "mmap with MAP_FIXED_NOREPLACE: " + enosys +
                "; a hinted mmap: " + eperm);
  EXPECT_EQ(said(0, EPERM, "mincore"), kCannotAskTop + "mincore: " + eperm);
  EXPECT_EQ(said(EPERM, EPERM, "mincore"),
            kCannotAskTop + "mmap with MAP_FIXED_NOREPLACE: " + eperm +
                "; mincore: " + eperm);
}

// Where the kernel cannot be asked for the top, the report walks up to the
// highest page it knows to lie below the top (the end of the highest
// mapping, where the probes found none higher) and stops short there,
// saying why.
TEST(LinuxSurveyFaults, TellsATopThatCannotBeAsked) {
  const uintptr_t lowest =
      lowestMappableAddress("/proc/sys/vm/mmap_min_addr", kPageSize);
  const std::vector<RefusalCase> cases = {
      {"every mmap refused alike",
       {EPERM, EPERM, 0},
       kCannotAskTop + "mmap: " + std::strerror(EPERM)},
      {"each way refused with its own errno",
       {ENOSYS, EPERM, 0},
       kCannotAskTop + "mmap with MAP_FIXED_NOREPLACE: " +
           std::strerror(ENOSYS) + "; a hinted mmap: " + std::strerror(EPERM)},
  };
  for (const RefusalCase &c : cases) {
    SCOPED_TRACE(c.name);
    const RefusedReport taken = reportUnderRefusal(c.refusal, lowest);
    if (!taken.skipped.empty()) GTEST_SKIP() << taken.skipped;
    EXPECT_FALSE(taken.report.whole);
    expectFilteredReport(taken.report, taken.outcome, c.reason);
    // The probes found no page above the highest mapping: it ends there.
    EXPECT_EQ(stoppedAt(taken.outcome.notes.message),
              taken.outcome.highestMappedEnd)
        << std::hex << taken.outcome.highestMappedEnd;
  }
}

// A sandbox that refuses mincore as well as MAP_FIXED_NOREPLACE: a page
// that mincore cannot answer for is no free page, so the top is never put
// below a mapping. With a mapping placed high (0xA0000000 under setarch
// --3gb) and one at the window's last page (so that the hint's first
// question needs mincore on a 64-bit kernel too), the report is whole and
// the maps', or stops short with its reason at or above that mapping's end.
TEST(LinuxSurveyFaults, AMincoreRefusedLeavesNoRegionOutInSilence) {
  const uintptr_t lowest =
      lowestMappableAddress("/proc/sys/vm/mmap_min_addr", kPageSize);
  const uintptr_t high = kTop == 0xc0000000u
                             ? 0xa0000000u
                             : (kTop - 300 * kMiB) & ~(kPageSize - 1);
  void *placed = mmap(reinterpret_cast<void *>(high), kPageSize, PROT_NONE,
                      kReserveFlags, -1, 0);
  // An emulator may take the flag for a hint and place the page elsewhere.
  const auto placedAt = [](void *page, uintptr_t address) {
    if (page == MAP_FAILED || page == reinterpret_cast<void *>(address)) {
      return page;
    }
    munmap(page, kPageSize);
    return MAP_FAILED;
  };
  placed = placedAt(placed, high);
  const bool placedHigh = placed != MAP_FAILED;
  void *last = placedAt(mmap(reinterpret_cast<void *>(kTop - kPageSize),
                             kPageSize, PROT_NONE, kReserveFlags, -1, 0),
                        kTop - kPageSize);
  if (pageIsFree(kTop - kPageSize)) {
    if (placedHigh) munmap(placed, kPageSize);
    GTEST_SKIP() << "the window's last page cannot be taken here";
  }
  const std::vector<RefusalCase> cases = {
      {"mincore and the flag refused",
       {EPERM, 0, 0, EPERM},
       kCannotAskTop + "mmap with MAP_FIXED_NOREPLACE: " +
           std::strerror(EPERM) + "; mincore: " + std::strerror(EPERM)},
      {"mincore refused, the flag in the middle of the search",
       {EPERM, 0, static_cast<uint32_t>(16 * kPageSize), EPERM},
       kCannotAskTop + "mmap with MAP_FIXED_NOREPLACE: " +
           std::strerror(EPERM) + "; mincore: " + std::strerror(EPERM)},
      {"mincore refused alone", {0, 0, 0, EPERM}, ""},
  };
  for (const RefusalCase &c : cases) {
    SCOPED_TRACE(c.name);
    const RefusedReport taken = reportUnderRefusal(c.refusal, lowest);
    if (!taken.skipped.empty()) GTEST_SKIP() << taken.skipped;
    const Report &report = taken.report;
    expectFilteredReport(report, taken.outcome, c.reason);
    // With the flag refused, the hint asks about the window's last page,
    // in use, and mincore cannot say so.
    EXPECT_EQ(report.whole, c.refusal.noReplaceError == 0) << report.fault;
    if (placedHigh && !report.whole) {
      EXPECT_GE(stoppedAt(taken.outcome.notes.message), high + kPageSize);
    }
  }
  if (placedHigh) munmap(placed, kPageSize);
  if (last != MAP_FAILED) munmap(last, kPageSize);
}

// A process at its address-space limit can map nothing more, yet the
// flag's probe maps nothing: its report is whole, and tells the limit.
TEST(LinuxSurveyLimits, AProcessAtItsAddressSpaceLimitGetsAWholeReport) {
  struct AtLimit {
    bool whole;
    bool limitNamed;
    bool atLimit;  // a further page could not be mapped
  };
  std::string skipped;
  AtLimit outcome{};
  captureStdout([&] {
    const auto run = underRefusal(MmapRefusal{0, 0, 0}, [] {
      AtLimit at{};
      uintmax_t mapped = 0;
      if (!readStatusKibibytes("/proc/self/status", "VmSize", &mapped)) {
        return at;
      }
      const rlimit limit{mapped, RLIM_INFINITY};
      setrlimit(RLIMIT_AS, &limit);
      void *page = mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      at.atLimit = page == MAP_FAILED;
      SurveyNotes notes{};
      at.whole = reportProcessSpace(sysconf(_SC_PAGESIZE), &notes);
      at.limitNamed =
          std::strstr(notes.nearerLimits[0], "(RLIMIT_AS, ") != nullptr;
      return at;
    });
    skipped = run.skipped;
    outcome = run.result;
  });
  if (!skipped.empty()) GTEST_SKIP() << skipped;
  ASSERT_TRUE(outcome.atLimit) << "a mapping was made past the limit";
  EXPECT_TRUE(outcome.whole);
  EXPECT_TRUE(outcome.limitNamed);
}

TEST(LinuxSurveyFaults, TellsWhyTheReportStopsShort) {
  const std::string text =
      "20000000-20001000 r--p 0 0:0 0 /a/name\n"
      "30000000-30001000 r--p 0 0:0 0 /b/name\n"
      "40000000-40001000 r--p 0 0:0 0 /c/name\n";
  const size_t line = 39;  // every line is as long
  const std::string ioError = std::strerror(EIO);
  struct Case {
    const char *name;
    size_t failAt;
    std::string lines;
    uintptr_t stoppedAt;
  };
  const std::vector<Case> cases = {
      {"at the first read", 0, "", 0x10000},
      // The gap below a mapping is known only once its line is read whole.
      {"inside a line's name", 33, "", 0x10000},
      {"after some lines", 2 * line,
       "  511.938Mb available from 0x00010000 to 0x20000000\n"
       "  255.996Mb available from 0x20001000 to 0x30000000\n",
       0x30001000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MemoryMaps maps{text.data(), text.size(), 0};
    maps.failAt = c.failAt;
    const Report report = takeReport([&](SurveyNotes *fault) {
      return reportFromMaps(memoryMapsSource(&maps), "maps", 0x10000, kTop,
                            fault);
    });
    EXPECT_FALSE(report.whole);
    EXPECT_EQ(report.printed, reportOf(c.lines));
    EXPECT_EQ(report.fault,
              stopsShortAt(c.stoppedAt, "cannot read maps: " + ioError));
  }
}

TEST(LinuxSurveyFaults, TellsWhyTheMapsCannotBeRead) {
  struct Case {
    std::string path;
    std::string fault;
  };
  const std::string folder = testing::TempDir();
  const std::vector<Case> cases = {
      {"/no/such/maps",
       "cannot open /no/such/maps: " + std::string(std::strerror(ENOENT))},
      {folder, "cannot read " + folder + ": " + std::strerror(EISDIR)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    const Report report = takeReport([&](SurveyNotes *fault) {
      return reportFromMapsFile(c.path.c_str(), 0x10000, kTop, fault);
    });
    EXPECT_FALSE(report.whole);
    EXPECT_EQ(report.printed, reportOf(""));
    EXPECT_EQ(report.fault, stopsShortAt(0x10000, c.fault));
  }
}

TEST(LinuxSurveyFaults, APageSizeThatIsNoPowerOfTwoEndsTheReport) {
  for (const long pageSize : {-1L, 0L, 3000L}) {
    SCOPED_TRACE(pageSize);
    const Report report = takeReport([&](SurveyNotes *fault) {
      return reportProcessSpace(pageSize, fault);
    });
    EXPECT_FALSE(report.whole);
    EXPECT_EQ(report.printed, reportOf(""));
    EXPECT_EQ(report.fault, stopsShortAt(0,
                                         "cannot tell the page size: "
                                         "sysconf(_SC_PAGESIZE) answered " +
                                             std::to_string(pageSize)));
  }
}

TEST(LinuxSurveyBounds, TheLowestAddressIsTheMinimumRoundedUpToAPage) {
  constexpr bool kWide = sizeof(uintptr_t) == 8;
  const auto wide = [](unsigned long long value) {
    return static_cast<uintptr_t>(value);
  };
  const uintptr_t kLastPage = UINTPTR_MAX & ~static_cast<uintptr_t>(0xfff);
  struct Case {
    const char *text;  // null: no such file
    uintptr_t lowest;
  };
  const std::vector<Case> cases = {
      {"0\n", 0x1000},
      {"4096\n", 0x1000},
      {"4097\n", 0x2000},
      {"65536\n", 0x10000},
      {"65536", 0x10000},
      {"garbage\n", 0x1000},
      {"", 0x1000},
      {nullptr, 0x1000},
      {"12288 junk", 0x3000},
      // Past the last page, or wider than a pointer: nothing can be listed.
      {"4294967289\n", kWide ? wide(0x100000000) : kLastPage},
      {"4294967295\n", kWide ? wide(0x100000000) : kLastPage},
      {"5000000000\n", kWide ? wide(0x12a060000) : kLastPage},
      {"99999999999999999999\n", kLastPage},
      {"18446744073709551615\n", kLastPage},
  };
  const std::string path = testing::TempDir() + "tarquellon_mmap_min_addr";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "missing file" : c.text);
    std::remove(path.c_str());
    if (c.text != nullptr) std::ofstream(path) << c.text;
    EXPECT_EQ(lowestMappableAddress(path.c_str(), 0x1000), c.lowest);
  }
  std::remove(path.c_str());
}

// A lowest address that cannot be read is told, in the words of the other
// limits' files, and the report starts above page 0.
TEST(LinuxSurveyBounds, ALowestAddressThatCannotBeReadIsTold) {
  const std::string path =
      testing::TempDir() + "tarquellon_min_addr_" + std::to_string(getpid());
  const long page = sysconf(_SC_PAGESIZE);
  char start[32];
  std::snprintf(start, sizeof start, "0x%08lX",
                static_cast<unsigned long>(page));
  struct Case {
    const char *text;  // null: no such file
    std::string note;
  };
  const std::vector<Case> cases = {
      {nullptr,
       "The lowest address to map (vm.mmap_min_addr) is left unread: "
       "cannot read " +
           path + ": " + std::strerror(ENOENT) + "; the report starts at " +
           start + ", above page 0"},
      {"junk\n",
       "The lowest address to map (vm.mmap_min_addr) is left "
       "unread: " +
           path + " holds no number; the report starts at " + start +
           ", above page 0"},
      {"0\n", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "missing file" : c.text);
    std::remove(path.c_str());
    if (c.text != nullptr) std::ofstream(path) << c.text;
    LimitFiles files = kProcessLimitFiles;
    files.mmapMinAddr = path.c_str();
    SurveyNotes notes{};
    const std::string printed =
        captureStdout([&] { reportProcessSpace(page, &notes, files); });
    EXPECT_TRUE(isOneReport(printed)) << printed;
    EXPECT_EQ(notes.lowestNote, c.note);
    // The space just above page 0 is free in a process that maps nothing
    // there: the first region starts where the report does.
    const std::string from = std::string("available from ") + start + " to";
    EXPECT_NE(printed.find(from), std::string::npos) << printed;
  }
  std::remove(path.c_str());
}

TEST(LinuxSurveyLimits, NamesEveryLimitNearerThanTheLargestFreeRegion) {
  constexpr uintmax_t kNone = UINTMAX_MAX;
  const std::string addressSpace =
      "The address-space limit (RLIMIT_AS, 100.000Mb) leaves 40.000Mb to map, "
      "less than the largest free region (64.000Mb)";
  const std::string data =
      "The data limit (RLIMIT_DATA, 97.656Mb) leaves 17.656Mb to map, less "
      "than the largest free region (64.000Mb)";
  const std::string mappings =
      "99 of the 100 mappings that vm.max_map_count allows are in use, 1 left";
  const std::string commit =
      "The commit limit (CommitLimit, 2048.000Mb) leaves 48.000Mb to map, less "
      "than the largest free region (64.000Mb)";
  struct Case {
    const char *name;
    // as, mapped, data, data in use, most maps, maps, commit, committed,
    // and the files unread
    MappingLimits limits;
    uintptr_t largest;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"no limits",
       {kNone, 60 * kMiB, kNone, 80 * kMiB, kNone, 100},
       64 * kMiB,
       {}},
      {"the address-space limit leaves less",
       {100 * kMiB, 60 * kMiB, kNone, 0, kNone, 9},
       64 * kMiB,
       {addressSpace}},
      {"it leaves exactly the largest region",
       {124 * kMiB, 60 * kMiB, kNone, 0, kNone, 9},
       64 * kMiB,
       {}},
      {"it leaves one byte less",
       {124 * kMiB - 1, 60 * kMiB, kNone, 0, kNone, 9},
       64 * kMiB,
       {"The address-space limit (RLIMIT_AS, 124.000Mb) leaves 64.000Mb to "
        "map, less than the largest free region (64.000Mb)"}},
      {"more is mapped than it allows",
       {50 * kMiB, 60 * kMiB, kNone, 0, kNone, 9},
       64 * kMiB,
       {"The address-space limit (RLIMIT_AS, 50.000Mb) leaves 0.000Mb to map, "
        "less than the largest free region (64.000Mb)"}},
      {"no region listed",
       {100 * kMiB, 60 * kMiB, 100 * kMiB, 90 * kMiB, kNone, 9},
       0,
       {}},
      {"the data limit leaves less",
       {kNone, 60 * kMiB, 100000 * 1024, 80 * kMiB, kNone, 9},
       64 * kMiB,
       {data}},
      {"the data limit leaves exactly the largest region",
       {kNone, 0, 144 * kMiB, 80 * kMiB, kNone, 9},
       64 * kMiB,
       {}},
      {"the data limit is weighed against the data, not all that is mapped",
       {kNone, 500 * kMiB, 200 * kMiB, 80 * kMiB, kNone, 9},
       64 * kMiB,
       {}},
      {"more data than it allows",
       {kNone, 0, 10 * kMiB, 80 * kMiB, kNone, 9},
       64 * kMiB,
       {"The data limit (RLIMIT_DATA, 10.000Mb) leaves 0.000Mb to map, less "
        "than the largest free region (64.000Mb)"}},
      {"many mappings left", {kNone, 0, kNone, 0, 65530, 61434}, 64 * kMiB, {}},
      {"a sixteenth left",
       {kNone, 0, kNone, 0, 65530, 61435},
       64 * kMiB,
       {"61435 of the 65530 mappings that vm.max_map_count allows are in use, "
        "4095 left"}},
      {"none left",
       {kNone, 0, kNone, 0, 100, 130},
       64 * kMiB,
       {"130 of the 100 mappings that vm.max_map_count allows are in use, 0 "
        "left"}},
      {"address space and mappings, a line each",
       {100 * kMiB, 60 * kMiB, kNone, 0, 100, 99},
       64 * kMiB,
       {addressSpace, mappings}},
      {"all three, a line each",
       {100 * kMiB, 60 * kMiB, 100000 * 1024, 80 * kMiB, 100, 99},
       64 * kMiB,
       {addressSpace, data, mappings}},
      {"the commit limit leaves less",
       {kNone, 0, kNone, 0, kNone, 9, 2048 * kMiB, 2000 * kMiB},
       64 * kMiB,
       {commit}},
      {"the commit limit leaves exactly the largest region",
       {kNone, 0, kNone, 0, kNone, 9, 2048 * kMiB, 1984 * kMiB},
       64 * kMiB,
       {}},
      {"more is committed than it allows",
       {kNone, 0, kNone, 0, kNone, 9, 2048 * kMiB, 3000 * kMiB},
       64 * kMiB,
       {"The commit limit (CommitLimit, 2048.000Mb) leaves 0.000Mb to map, "
        "less than the largest free region (64.000Mb)"}},
      {"every limit, in order",
       {100 * kMiB, 60 * kMiB, 100000 * 1024, 80 * kMiB, 100, 99, 2048 * kMiB,
        2000 * kMiB},
       64 * kMiB,
       {addressSpace, data, commit, mappings}},
      {"files that cannot be read, each named in its limit's place",
       {100 * kMiB, 60 * kMiB, kNone, 0, kNone, 99, kNone, 0,
        UnreadFigure{"/proc/self/status", "VmData", EACCES},
        UnreadFigure{"/proc/meminfo", "Committed_AS", 0},
        UnreadFigure{"/proc/sys/vm/max_map_count", nullptr, 0}},
       64 * kMiB,
       {addressSpace,
        "The data limit (RLIMIT_DATA) is left unweighed: cannot read "
        "/proc/self/status: " +
            std::string(std::strerror(EACCES)),
        "The commit limit (CommitLimit) is left unweighed: /proc/meminfo has "
        "no Committed_AS line in kB",
        "The mappings limit (vm.max_map_count) is left unweighed: "
        "/proc/sys/vm/max_map_count holds no number"}},
      {"a file that cannot be read, with no region listed",
       {kNone, 0, kNone, 0, kNone, 0, kNone, 0, UnreadFigure{}, UnreadFigure{},
        UnreadFigure{"/proc/sys/vm/max_map_count", nullptr, ENOENT}},
       0,
       {"The mappings limit (vm.max_map_count) is left unweighed: cannot read "
        "/proc/sys/vm/max_map_count: " +
        std::string(std::strerror(ENOENT))}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SurveyNotes notes{};
    std::memset(notes.nearerLimits, 'x', sizeof notes.nearerLimits);
    describeNearerLimits(c.limits, c.largest, &notes);
    std::vector<std::string> lines;
    for (const char *line : notes.nearerLimits) {
      if (line[0] != '\0') lines.emplace_back(line);
    }
    EXPECT_EQ(lines, c.lines);
    // The lines written come first, and every other is empty.
    for (size_t i = c.lines.size(); i < kMostNearerLimits; ++i) {
      EXPECT_STREQ(notes.nearerLimits[i], "") << i;
    }
  }
}

// VmData of this process, in bytes, as the kernel's status file says it.
uintmax_t dataInUse() {
  std::ifstream status("/proc/self/status");
  std::string field;
  uintmax_t kibibytes = 0;
  while (status >> field) {
    if (field == "VmData:" && status >> kibibytes) return kibibytes * 1024;
  }
  return 0;
}

// The alert of the nearer limits in notes that holds words, or "".
std::string alertNaming(const SurveyNotes &notes, const char *words) {
  for (const char *line : notes.nearerLimits) {
    if (std::strstr(line, words) != nullptr) return line;
  }
  return "";
}

// The data limit's alert in the notes of a report of this process, or "".
std::string dataLimitAlert() {
  SurveyNotes notes{};
  captureStdout(
      [&] { EXPECT_TRUE(reportProcessSpace(sysconf(_SC_PAGESIZE), &notes)); });
  return alertNaming(notes, "RLIMIT_DATA");
}

// The data limit of this very process, lowered below what a private
// writable mapping needs: the mapping fails, and the report names the limit
// with what it leaves.
// Set between two reports of one process, and lifted before a third.
TEST(LinuxSurveyLimits, TellsTheDataLimitThatFailsAPrivateMapping) {
  rlimit unlimited{};
  ASSERT_EQ(getrlimit(RLIMIT_DATA, &unlimited), 0);
  if (unlimited.rlim_cur != RLIM_INFINITY) {
    GTEST_SKIP() << "the data limit is set already";
  }
  EXPECT_EQ(dataLimitAlert(), "");
  const uintmax_t data = dataInUse();
  ASSERT_GT(data, 0u);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_DATA, &saved), 0);
  const rlim_t lowered = data + 100 * kMiB;
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < lowered) {
    GTEST_SKIP() << "the hard data limit is lower than the test needs";
  }
  rlimit limit = saved;
  limit.rlim_cur = lowered;
  ASSERT_EQ(setrlimit(RLIMIT_DATA, &limit), 0);
  rlimit applied{};
  getrlimit(RLIMIT_DATA, &applied);
  void *mapped = mmap(nullptr, 200 * kMiB, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  SurveyNotes notes{};
  const std::string printed = captureStdout(
      [&] { EXPECT_TRUE(reportProcessSpace(sysconf(_SC_PAGESIZE), &notes)); });
  setrlimit(RLIMIT_DATA, &saved);
  const std::string alertOnceLifted = dataLimitAlert();
  if (mapped != MAP_FAILED) munmap(mapped, 200 * kMiB);
  if (applied.rlim_cur != lowered) {
    GTEST_SKIP() << "the data limit is not applied here (an emulator's own)";
  }
  EXPECT_EQ(mapped, MAP_FAILED) << "a 200 MiB private mapping was made";
  EXPECT_TRUE(isOneReport(printed)) << printed;
  const std::string alert = alertNaming(notes, "RLIMIT_DATA");
  char limitText[32];
  std::snprintf(limitText, sizeof limitText, "%.3fMb",
                static_cast<double>(lowered) / static_cast<double>(kMiB));
  EXPECT_EQ(alert.rfind(std::string("The data limit (RLIMIT_DATA, ") +
                            limitText + ") leaves ",
                        0),
            0u)
      << alert;
  // It leaves the 100 MiB above the data in use when it was set, less what
  // the test and the report have taken since.
  const size_t leavesAt = alert.find(" leaves ");
  ASSERT_NE(leavesAt, std::string::npos);
  const double left = std::strtod(alert.c_str() + leavesAt + 8, nullptr);
  EXPECT_LE(left, 100.0) << alert;
  EXPECT_GE(left, 90.0) << alert;
  EXPECT_EQ(alertOnceLifted, "");
}

// With a standard descriptor closed, a file the survey opens does not take
// its place, where the report would be flushed into it (or an error
// written).
TEST(LinuxSurveyFiles, OpensNoFileOnAStandardDescriptor) {
  for (const int closed : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    SCOPED_TRACE(closed);
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved = dup(closed);
    ASSERT_GE(saved, 0);
    close(closed);
    const int fd = openForReading("/proc/self/status");
    const int reopened = open("/dev/null", O_RDONLY);  // where it would land
    dup2(saved, closed);
    close(saved);
    EXPECT_GT(fd, STDERR_FILENO);
    EXPECT_EQ(reopened, closed) << "the descriptor was not the lowest free";
    if (fd >= 0 && fd != closed) close(fd);
    if (reopened >= 0 && reopened != closed) close(reopened);
  }
  EXPECT_EQ(openForReading("/no/such/file"), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(LinuxSurveyLimits, CountsTheMappingsAndTheBytesTheyTake) {
  // Two mappings below the top, one at it, which is no part of the space.
  const std::string text =
      "20000000-20003000 r--p 0 0:0 0 /a\n"
      "30000000-30001000 r--p 0 0:0 0 /b\n"
      "80000000-80001000 r--p 0 0:0 0 [above]\n";
  MemoryMaps maps{text.data(), text.size(), 0};
  MappingLimits limits = kNoMappingLimits;
  const Report report = takeReport([&](SurveyNotes *notes) {
    return reportFromMaps(memoryMapsSource(&maps), "maps", 0x10000, 0x80000000,
                          notes, &limits);
  });
  EXPECT_TRUE(report.whole) << report.fault;
  EXPECT_EQ(limits.mappings, 2u);
  EXPECT_EQ(limits.mappedBytes, 0x4000u);
}

TEST(LinuxSurveyLimits, TellsAMappingCountNearItsLimit) {
  const std::string path = testing::TempDir() + "tarquellon_max_map_count_" +
                           std::to_string(getpid());
  struct Case {
    const char *text;  // null: no such file
    bool alerted;
  };
  // This process has a few dozen mappings.
  const std::vector<Case> cases = {
      {"65530\n", false}, {"40\n", true}, {nullptr, true}, {"none\n", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "missing file" : c.text);
    std::remove(path.c_str());
    if (c.text != nullptr) std::ofstream(path) << c.text;
    SurveyNotes notes{};
    const std::string printed = captureStdout([&] {
      EXPECT_TRUE(reportProcessSpace(
          sysconf(_SC_PAGESIZE), &notes,
          LimitFiles{path.c_str(), kProcessLimitFiles.status}));
    });
    EXPECT_TRUE(isOneReport(printed)) << printed;
    const std::string alert = alertNaming(notes, "vm.max_map_count");
    if (c.text == nullptr) {
      EXPECT_EQ(alert,
                "The mappings limit (vm.max_map_count) is left "
                "unweighed: cannot read " +
                    path + ": " + std::strerror(ENOENT));
    } else if (std::strcmp(c.text, "none\n") == 0) {
      EXPECT_EQ(alert,
                "The mappings limit (vm.max_map_count) is left "
                "unweighed: " +
                    path + " holds no number");
    } else if (c.alerted) {
      EXPECT_NE(alert.find("of the 40 mappings that vm.max_map_count allows "
                           "are in use"),
                std::string::npos)
          << alert;
    } else {
      EXPECT_EQ(alert, "");
    }
  }
  std::remove(path.c_str());
}

// Under strict overcommit (vm.overcommit_memory 2) an allocation fails
// once Committed_AS reaches CommitLimit, however much room is free.
TEST(LinuxSurveyLimits, WeighsStrictOvercommitsCommitLimit) {
  const std::string folder =
      testing::TempDir() + "tarquellon_commit_" + std::to_string(getpid());
  const std::string mode = folder + "_overcommit_memory";
  const std::string meminfo = folder + "_meminfo";
  const auto memory = [](const char *limit, const char *committed) {
    return std::string("MemTotal:       16303228 kB\n") +
           "MemFree:         1180468 kB\n" + "CommitLimit:    " + limit + "\n" +
           "Committed_AS:   " + committed + "\n" +
           "VmallocTotal:   34359738367 kB\n";
  };
  const std::string unweighed =
      "The commit limit (CommitLimit) is left "
      "unweighed: ";
  struct Case {
    const char *name;
    const char *mode;  // null: no such file
    std::string meminfo;
    std::string alert;  // "": none
  };
  const std::vector<Case> cases = {
      {"strict, less left than the largest region", "2\n",
       memory("2097152 kB", "2048000 kB"),
       "The commit limit (CommitLimit, 2048.000Mb) leaves 48.000Mb to map, "
       "less than the largest free region (64.000Mb)"},
      {"strict, exactly the largest region left", "2\n",
       memory("2097152 kB", "2031616 kB"), ""},
      {"strict, more left", "2", memory("2097152 kB", "100 kB"), ""},
      {"strict, more committed than the limit", "2\n",
       memory("1024 kB", "2048000 kB"),
       "The commit limit (CommitLimit, 1.000Mb) leaves 0.000Mb to map, less "
       "than the largest free region (64.000Mb)"},
      {"heuristic overcommit", "0\n", memory("1024 kB", "2048000 kB"), ""},
      {"always overcommit", "1\n", memory("1024 kB", "2048000 kB"), ""},
      {"heuristic, the meminfo missing", "0\n", "", ""},
      {"the mode missing", nullptr, memory("1024 kB", "2048000 kB"),
       unweighed + "cannot read " + mode + ": " + std::strerror(ENOENT)},
      {"the mode no number", "strict\n", memory("1024 kB", "2048000 kB"),
       unweighed + mode + " holds no number"},
      {"strict, the meminfo missing", "2\n", "",
       unweighed + "cannot read " + meminfo + ": " + std::strerror(ENOENT)},
      {"strict, no Committed_AS", "2\n", "CommitLimit: 2097152 kB\n",
       unweighed + meminfo + " has no Committed_AS line in kB"},
      {"strict, a figure not in kB", "2\n", memory("2048 MB", "100 kB"),
       unweighed + meminfo + " has no CommitLimit line in kB"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(mode.c_str());
    std::remove(meminfo.c_str());
    if (c.mode != nullptr) std::ofstream(mode) << c.mode;
    if (!c.meminfo.empty()) std::ofstream(meminfo) << c.meminfo;
    LimitFiles files = kProcessLimitFiles;
    files.overcommitMemory = mode.c_str();
    files.meminfo = meminfo.c_str();
    MappingLimits limits = kNoMappingLimits;
    readMappingLimits(files, &limits);
    SurveyNotes notes{};
    describeNearerLimits(limits, 64 * kMiB, &notes);
    EXPECT_EQ(alertNaming(notes, "The commit limit"), c.alert);
  }
  std::remove(mode.c_str());
  std::remove(meminfo.c_str());
}

// The figure of FIELD in this machine's /proc/meminfo, in bytes, as the
// test reads it.
uintmax_t meminfoBytes(const std::string &field) {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  uintmax_t kibibytes = 0;
  while (meminfo >> name) {
    if (name == field + ":" && meminfo >> kibibytes) return kibibytes * 1024;
  }
  return 0;
}

TEST(LinuxSurveyLimits, ReadsThisMachinesCommitFiles) {
  uintmax_t mode = 99;
  ASSERT_TRUE(readDecimalFile("/proc/sys/vm/overcommit_memory", &mode));
  for (const char *field : {"CommitLimit", "Committed_AS"}) {
    SCOPED_TRACE(field);
    // Committed_AS moves as the machine's processes map and unmap: it is
    // read between two of the test's own readings, with room for what
    // moves between them on a busy machine (a wrong field or unit is off
    // by gibibytes or by a factor of 1024).
    const uintmax_t before = meminfoBytes(field);
    uintmax_t bytes = 0;
    EXPECT_TRUE(readStatusKibibytes("/proc/meminfo", field, &bytes));
    const uintmax_t after = meminfoBytes(field);
    const uintmax_t drift =
        std::string(field) == "CommitLimit" ? 0 : 256 * kMiB;
    EXPECT_LE(bytes, std::max(before, after) + drift);
    EXPECT_GE(bytes + drift, std::min(before, after));
  }
  MappingLimits limits = kNoMappingLimits;
  readMappingLimits(kProcessLimitFiles, &limits);
  EXPECT_EQ(limits.commitUnread.path, nullptr);
  if (mode == 2) {
    EXPECT_EQ(limits.commitLimit, meminfoBytes("CommitLimit"));
  } else {
    EXPECT_EQ(limits.commitLimit, UINTMAX_MAX) << "not strict: " << mode;
  }
}

}  // namespace
