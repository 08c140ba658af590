// mmap_filter_linux.cc: the mmap filter as a classic BPF program for
// seccomp, one for each architecture's calling convention.
#include "tests/mmap_filter_linux.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "survey/user_space_top_linux.h"

namespace {

// The architecture a call is made under, as seccomp names it, and the
// number of its mmap. A 32-bit x86 process calls mmap2 (the old mmap takes
// its arguments through memory, where a filter cannot see them; the C
// library does not use it).
#if defined(__x86_64__) && defined(__LP64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
constexpr uint32_t kMmapCall = __NR_mmap;
#elif defined(__i386__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_I386;
constexpr uint32_t kMmapCall = __NR_mmap2;
#elif defined(__aarch64__) && defined(__LP64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
constexpr uint32_t kMmapCall = __NR_mmap;
#else
#error "the mmap call is not known for this architecture"
#endif

// Where seccomp_data holds each word the filter reads. Arguments are 64 bits
// wide there, for 32-bit processes too; every architecture here is
// little-endian, so an argument's low word comes first.
constexpr uint32_t kArch = offsetof(seccomp_data, arch);
constexpr uint32_t kCall = offsetof(seccomp_data, nr);
constexpr uint32_t argLow(uint32_t index) {
  return static_cast<uint32_t>(offsetof(seccomp_data, args)) + 8 * index;
}
constexpr uint32_t kLengthLow = argLow(1);
constexpr uint32_t kLengthHigh = argLow(1) + 4;
constexpr uint32_t kFlags = argLow(3);

uint32_t answer(int error) {
  return error == 0 ? SECCOMP_RET_ALLOW
                    : SECCOMP_RET_ERRNO |
                          (static_cast<uint32_t>(error) & SECCOMP_RET_DATA);
}

char whyNot[128];

}  // namespace

const char *refuseMmap(const MmapRefusal &refusal) {
  constexpr uint16_t kLoad = BPF_LD | BPF_W | BPF_ABS;
  constexpr uint16_t kReturn = BPF_RET | BPF_K;
  // A jump's offsets count the instructions it passes over, to 11 (a call
  // with the flag refused), 12 (any other mmap), 13 (let through) or 14
  // (mincore).
  sock_filter program[] = {
      /* 0 */ BPF_STMT(kLoad, kArch),
      /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 0, 11),
      /* 2 */ BPF_STMT(kLoad, kCall),
      /* 3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_mincore, 10, 0),
      /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kMmapCall, 0, 8),
      /* 5 */ BPF_STMT(kLoad, kFlags),
      /* 6 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, MAP_FIXED_NOREPLACE, 0, 5),
      /* 7 */ BPF_STMT(kLoad, kLengthHigh),
      /* 8 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 2),
      /* 9 */ BPF_STMT(kLoad, kLengthLow),
      /* 10 */ BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, refusal.longerThan, 0, 2),
      /* 11 */ BPF_STMT(kReturn, answer(refusal.noReplaceError)),
      /* 12 */ BPF_STMT(kReturn, answer(refusal.otherError)),
      /* 13 */ BPF_STMT(kReturn, SECCOMP_RET_ALLOW),
      /* 14 */ BPF_STMT(kReturn, answer(refusal.mincoreError)),
  };
  const sock_fprog filter{
      static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
  // Without privileges a filter is taken only from a process that can gain
  // none.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    std::snprintf(whyNot, sizeof whyNot, "prctl(PR_SET_NO_NEW_PRIVS): %s",
                  std::strerror(errno));
    return whyNot;
  }
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    std::snprintf(whyNot, sizeof whyNot, "prctl(PR_SET_SECCOMP): %s",
                  std::strerror(errno));
    return whyNot;
  }
  return nullptr;
}
