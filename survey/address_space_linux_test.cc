// address_space_linux_test.cc: the report of this very process, around holes
// the test makes in a reservation of its own.
#include <sys/mman.h>

#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "survey/survey.h"
#include "tests/hole_layout.h"
#include "tests/stdout_capture.h"

namespace {

TEST(LinuxAddressSpace, ListsHolesLargerThanSixteenMebibytesExactly) {
  void *reserved = mmap(nullptr, holes::kLayoutSize, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(reserved, MAP_FAILED);
  const auto base = reinterpret_cast<uintptr_t>(reserved);
  for (const holes::Range &hole : holes::kHoles) {
    ASSERT_EQ(munmap(reinterpret_cast<void *>(base + hole.offset), hole.size),
              0);
  }

  const std::string report = captureStdout(addressSpaceCheck);
  munmap(reserved, holes::kLayoutSize);

  holes::expectHolesListed(report, base);
}

}  // namespace
