// churn_test_util.h: a thread that keeps changing the test's own mappings while
// the test takes reports.
#ifndef TARQUELLON_SURVEY_CHURN_TEST_UTIL_H_
#define TARQUELLON_SURVEY_CHURN_TEST_UTIL_H_

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

// One change a churn makes: change number kind to count pages from first.
struct ChurnStep {
  uint32_t first;
  uint32_t count;
  uint32_t kind;
};

// The step's pseudo-random change among pages pages and kinds kinds: runs of
// 1 to 16 pages anywhere, the same for the same step.
inline ChurnStep churnStep(uint32_t step, uint32_t pages, uint32_t kinds) {
  uint32_t x = step * 2654435761u + 0x9e3779b9u;
  x ^= x >> 15;
  x *= 0x2c1b3c6du;
  x ^= x >> 12;
  const uint32_t count = 1 + x % 16;
  return ChurnStep{(x >> 8) % (pages - count), count, (x >> 20) % kinds};
}

// Makes one change after another on a thread of its own, from start() until
// it is destroyed. The thread, and the stack the system maps for it, come
// first: made before the test's layout, the stack takes none of its holes.
class Churn {
 public:
  Churn(uint32_t pages, uint32_t kinds,
        std::function<void(const ChurnStep &)> change)
      : thread_([this, pages, kinds, change] {
          while (!started_.load() && !stop_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          for (uint32_t step = 0; !stop_.load(); ++step) {
            change(churnStep(step, pages, kinds));
            steps_.store(step + 1);
          }
        }) {}
  ~Churn() {
    stop_.store(true);
    thread_.join();
  }
  Churn(const Churn &) = delete;
  Churn &operator=(const Churn &) = delete;

  void start() { started_.store(true); }
  uint32_t steps() const { return steps_.load(); }

 private:
  std::atomic<bool> started_{false};
  std::atomic<bool> stop_{false};
  std::atomic<uint32_t> steps_{0};
  std::thread thread_;
};

// Calls fn until it has been called most times or seconds have
// passed, whichever comes first; answers how many times it was called.
inline int forAWhile(int most, int seconds, const std::function<void()> &fn) {
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int count = 0;
  while (count < most && std::chrono::steady_clock::now() < until) {
    fn();
    ++count;
  }
  return count;
}

#endif  // TARQUELLON_SURVEY_CHURN_TEST_UTIL_H_
