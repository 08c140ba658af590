// report_benchmark.cc: what one report costs next to the kernel's own cost
// of producing /proc/self/maps, at 100 to 60,000 mappings.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "survey/address_space.h"
#include "tests/many_mappings.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The floor: the same file read through a buffer of the same size as the
// report's, with no parsing.
char floorBuffer[64 * 1024];
void readMapsBare() {
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  while (read(fd, floorBuffer, sizeof floorBuffer) > 0) {
  }
  close(fd);
}

// Standard output goes to /dev/null while a report is timed.
class NullStdout {
 public:
  NullStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~NullStdout() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }
  NullStdout(const NullStdout &) = delete;
  NullStdout &operator=(const NullStdout &) = delete;

 private:
  int saved_;
};

double timeReport() {
  NullStdout quiet;
  const Clock::time_point start = Clock::now();
  SurveyNotes notes;
  if (!addressSpaceCheck(&notes)) std::fprintf(stderr, "%s\n", notes.message);
  std::fflush(stdout);
  return secondsSince(start);
}

double timeBareRead() {
  const Clock::time_point start = Clock::now();
  readMapsBare();
  return secondsSince(start);
}

// Timings taken in pairs, one of each of two things; medians, which a
// shared machine's stray slow runs move less than means.
class Pairs {
 public:
  void add(double first, double second) {
    first_.push_back(first);
    second_.push_back(second);
    ratio_.push_back(first / second);
  }
  double first() const { return median(first_); }
  double second() const { return median(second_); }
  double ratio() const { return median(ratio_); }

 private:
  static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
  }
  std::vector<double> first_, second_, ratio_;
};

void reportAgainstFloor(benchmark::State &state, ManyMappings::Layout layout) {
  const auto count = static_cast<size_t>(state.range(0));
  ManyMappings mappings(count, layout);
  if (!mappings.ok()) {
    state.SkipWithError("cannot make the mappings");
    return;
  }
  Pairs reportAndFloor;
  bool floorFirst = false;
  for (auto _ : state) {
    // Taken in turns, first one then the other, so that neither gains from
    // going second.
    const double floor0 = floorFirst ? timeBareRead() : 0;
    const double report = timeReport();
    const double floor = floorFirst ? floor0 : timeBareRead();
    floorFirst = !floorFirst;
    reportAndFloor.add(report, floor);
    state.SetIterationTime(report);
  }
  state.counters["report_us"] = reportAndFloor.first() * 1e6;
  state.counters["floor_us"] = reportAndFloor.second() * 1e6;
  state.counters["report/floor"] = reportAndFloor.ratio();
  state.counters["ns/mapping"] =
      reportAndFloor.first() * 1e9 / static_cast<double>(count);
}

void BM_ParseHeavy(benchmark::State &state) {
  reportAgainstFloor(state, ManyMappings::dense);
}
void BM_PrintHeavy(benchmark::State &state) {
  reportAgainstFloor(state, ManyMappings::sparse);
}

// Runs argv with standard output to /dev/null and the preload's mappings;
// answers the seconds from start to exit.
double runProgram(const std::vector<std::string> &args,
                  const std::vector<std::string> &extraEnv) {
  std::vector<char *> argv;
  for (const std::string &arg : args)
    argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char *> envp;
  for (const std::string &var : extraEnv)
    envp.push_back(const_cast<char *>(var.c_str()));
  for (char **var = environ; *var != nullptr; ++var) envp.push_back(*var);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(),
                  envp.data()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = secondsSince(start);
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The whole program, start to exit, against `cat /proc/self/maps`, each in a
// process that holds the same mappings.
void BM_WholeProgram(benchmark::State &state) {
  const std::vector<std::string> env = {
      "LD_PRELOAD=" TARQUELLON_PRELOAD,
      "TARQUELLON_MAPPINGS=" + std::to_string(state.range(0))};
  Pairs programAndCat;
  for (auto _ : state) {
    const double program = runProgram({TARQUELLON_PROGRAM}, env);
    const double cat = runProgram({"/bin/cat", "/proc/self/maps"}, env);
    if (program < 0 || cat < 0) {
      state.SkipWithError("a program failed");
      return;
    }
    programAndCat.add(program, cat);
    state.SetIterationTime(program);
  }
  state.counters["program_us"] = programAndCat.first() * 1e6;
  state.counters["cat_us"] = programAndCat.second() * 1e6;
  state.counters["program/cat"] = programAndCat.ratio();
}

void mappingCounts(benchmark::internal::Benchmark *bench) {
  for (const int count : {100, 1000, 10000, 60000}) bench->Arg(count);
  bench->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ParseHeavy)->Apply(mappingCounts);
BENCHMARK(BM_PrintHeavy)->Apply(mappingCounts);
BENCHMARK(BM_WholeProgram)->Apply(mappingCounts)->MinTime(3);

}  // namespace

int main(int argc, char **argv) {
  // A fixed, full buffer: the report writes to /dev/null the same way
  // wherever the benchmark's own output goes.
  static char stdoutBuffer[64 * 1024];
  std::setvbuf(stdout, stdoutBuffer, _IOFBF, sizeof stdoutBuffer);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
