// address_space_test_util_windows.cc: the hole layout and the churn made
// with VirtualAlloc, VirtualProtect and VirtualFree.
#include <windows.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "survey/address_space_test_util.h"

namespace {

using holes::kFlanks;
using holes::Range;

void release(const std::vector<void *> &reservations) {
  for (void *reservation : reservations) {
    VirtualFree(reservation, 0, MEM_RELEASE);
  }
}

// A free stretch with room for the whole layout, on the allocation
// granularity, from `from` upward; 0 if there is none.
uintptr_t findRoom(uintptr_t from) {
  constexpr uintptr_t kGranularity = 0x10000;
  MEMORY_BASIC_INFORMATION info{};
  for (uintptr_t cursor = from;
       VirtualQuery(reinterpret_cast<LPCVOID>(cursor), &info, sizeof info) != 0;
       cursor += info.RegionSize) {
    const uintptr_t start =
        (cursor + kGranularity - 1) / kGranularity * kGranularity;
    if (info.State == MEM_FREE && cursor + info.RegionSize > start &&
        cursor + info.RegionSize - start >= holes::kLayoutSize) {
      return start;
    }
  }
  return 0;
}

// Reserves the layout's flanks at their fixed places in free room; tries
// again should another thread take the room meanwhile. On 64-bit Windows
// the room lies above 4 GiB, so that the report must print whole addresses.
bool reserveFlanks(uintptr_t *base, std::vector<void *> *flanks) {
  const uintptr_t from = sizeof(void *) == 8
                             ? static_cast<uintptr_t>(0x100000000ULL)
                             : static_cast<uintptr_t>(0x10000);
  for (int attempt = 0; attempt < 8; ++attempt) {
    *base = findRoom(from);
    if (*base == 0) return false;
    flanks->clear();
    for (const Range &flank : kFlanks) {
      void *want = reinterpret_cast<void *>(*base + flank.offset);
      void *got = VirtualAlloc(want, flank.size, MEM_RESERVE, PAGE_NOACCESS);
      if (got != want) {
        if (got != nullptr) VirtualFree(got, 0, MEM_RELEASE);
        break;
      }
      flanks->push_back(got);
    }
    if (flanks->size() == std::size(kFlanks)) return true;
    release(*flanks);
  }
  return false;
}

uintptr_t pageSize() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  return system.dwPageSize;
}

}  // namespace

HoleLayout::HoleLayout() {
  if (!reserveFlanks(&base_, &reservations_)) {
    ADD_FAILURE() << "no room for the layout";
    base_ = 0;
  } else if (sizeof(void *) == 8 && base_ <= 0xffffffffu) {
    ADD_FAILURE() << "the holes should lie above 4 GiB";
  }
}

HoleLayout::~HoleLayout() { release(reservations_); }

// The bounds are held to VirtualQuery's own walk elsewhere
// (address_space_windows_test.cc).
BoundsNoted noteBounds() { return BoundsNoted{0}; }
void expectWithinBounds(const std::string & /*printed*/,
                        const BoundsNoted & /*bounds*/) {}

std::string takeWhole(const ReportLine &line) {
  constexpr uintmax_t kGranularity = 0x10000;
  const uintmax_t start = (line.start + kGranularity - 1) & ~(kGranularity - 1);
  if (start >= line.end) return "no boundary inside it";
  void *want = reinterpret_cast<void *>(static_cast<uintptr_t>(start));
  void *got = VirtualAlloc(want, static_cast<SIZE_T>(line.end - start),
                           MEM_RESERVE, PAGE_NOACCESS);
  if (got != nullptr) VirtualFree(got, 0, MEM_RELEASE);
  if (got == want) return "";
  return "cannot reserve " + std::to_string(line.start) + " to " +
         std::to_string(line.end) + ": error " + std::to_string(GetLastError());
}

// Wine's ntdll exports its version; Windows' does not. 64-bit Wine answers
// MEM_FREE for areas of its own, which cannot be reserved.
const char *takeWholeSkipReason() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const bool wine =
      ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  return sizeof(void *) == 8 && wine
             ? "64-bit Wine answers MEM_FREE for areas of its own"
             : nullptr;
}

namespace churn {

const uint32_t kKinds = 3;
const int kReports = 200;

void prepare(uintptr_t /*first*/) {}

// Commits, protects and decommits runs of pages inside a reserved flank,
// which splits and joins its regions.
void change(uintptr_t first, const ChurnStep &step) {
  void *const pages = reinterpret_cast<void *>(first + step.first * pageSize());
  const SIZE_T size = step.count * pageSize();
  DWORD old = 0;
  switch (step.kind) {
    case 0:
      VirtualAlloc(pages, size, MEM_COMMIT, PAGE_READWRITE);
      break;
    case 1:
      VirtualProtect(pages, size, PAGE_READONLY, &old);
      break;
    default:
      VirtualFree(pages, size, MEM_DECOMMIT);
  }
}

const char *skipReason() { return nullptr; }

}  // namespace churn
