// report_benchmark.cc: what one report costs next to the kernel's own cost
// of producing /proc/self/maps, at 100 to 60,000 mappings, each figure
// beside its goal, with the machine's load at the start and the end; and
// the whole program beside /bin/true and cat given the same mappings.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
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

// Medians, which a shared machine's stray slow runs move less than means.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Timings taken in pairs, one of each of two things.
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
  std::vector<double> first_, second_, ratio_;
};

// The goals: what the report may cost next to the bare read, at every
// count of mappings measured, and the figures measured.
struct Goal {
  const char *what;
  double most;
  // By count of mappings, the last run's: the library runs each case a few
  // times, the last with the iterations it settled on.
  std::map<size_t, double> figures;
};
Goal parseHeavyGoal{"parse-heavy report / bare read", 1.15, {}};
Goal printHeavyGoal{"print-heavy report / bare read", 1.30, {}};

void printGoal(const Goal &goal) {
  for (const auto &[mappings, figure] : goal.figures) {
    std::printf("%s, %6zu mappings: %.2f (goal: %.2f or less)", goal.what,
                mappings, figure, goal.most);
    if (figure > goal.most) {
      std::printf(", not met: %.2f over", figure - goal.most);
    }
    std::printf("\n");
  }
}

// The machine's load average over 1, 5 and 15 minutes, as /proc/loadavg
// has it.
std::string loadAverage() {
  char text[128] = {};
  const int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  const ssize_t got = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
  if (fd >= 0) close(fd);
  double one = 0, five = 0, fifteen = 0;
  if (got <= 0 ||
      std::sscanf(text, "%lf %lf %lf", &one, &five, &fifteen) != 3) {
    return "unknown";
  }
  char figures[64];
  std::snprintf(figures, sizeof figures, "%.2f, %.2f, %.2f", one, five,
                fifteen);
  return figures;
}

void reportAgainstFloor(benchmark::State &state, ManyMappings::Layout layout,
                        Goal *goal) {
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
  goal->figures[count] = reportAndFloor.ratio();
}

void BM_ParseHeavy(benchmark::State &state) {
  reportAgainstFloor(state, ManyMappings::dense, &parseHeavyGoal);
}
void BM_PrintHeavy(benchmark::State &state) {
  reportAgainstFloor(state, ManyMappings::sparse, &printHeavyGoal);
}

// A command and its environment, made ready before it is timed.
class Command {
 public:
  Command(std::vector<std::string> args,
          const std::vector<std::string> &extraEnv)
      : args_(std::move(args)), env_(extraEnv) {
    for (std::string &arg : args_) argv_.push_back(arg.data());
    argv_.push_back(nullptr);
    for (std::string &var : env_) envp_.push_back(var.data());
    for (char **var = environ; *var != nullptr; ++var) envp_.push_back(*var);
    envp_.push_back(nullptr);
  }
  Command(const Command &) = delete;
  Command &operator=(const Command &) = delete;

  // Starts it with standard output to outputFd; answers its process, or 0.
  pid_t start(int outputFd) const {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv_[0], &actions, nullptr,
                                   argv_.data(), envp_.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? child : 0;
  }

 private:
  std::vector<std::string> args_, env_;
  std::vector<char *> argv_, envp_;
};

bool exitedWell(pid_t child) {
  int status = 0;
  return child != 0 && waitpid(child, &status, 0) == child &&
         WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs command with standard output to nullFd; answers the seconds from
// start to exit, or -1 where it failed.
double timeCommand(const Command &command, int nullFd) {
  const Clock::time_point begun = Clock::now();
  const bool well = exitedWell(command.start(nullFd));
  const double seconds = secondsSince(begun);
  return well ? seconds : -1;
}

// The lines of /proc/self/maps in a process with extraEnv: more than the
// mappings asked for where the preload made them, a few dozen where it
// could not be loaded.
size_t mapsLinesWith(const std::vector<std::string> &extraEnv) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return 0;
  const Command cat({"/bin/cat", "/proc/self/maps"}, extraEnv);
  const pid_t child = cat.start(pipeFds[1]);
  close(pipeFds[1]);
  size_t lines = 0;
  char buffer[64 * 1024];
  ssize_t got = 0;
  while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
    lines += static_cast<size_t>(std::count(buffer, buffer + got, '\n'));
  }
  close(pipeFds[0]);
  return exitedWell(child) ? lines : 0;
}

// The whole program, start to exit, beside /bin/true and
// `cat /proc/self/maps`, each in a process that the preload gives the same
// mappings before main: the program's time less true's is what the report
// and the host cost it, without the making of the mappings; cat's less
// true's is the bare read and the writing of the text.
void BM_WholeProgram(benchmark::State &state) {
  const auto count = static_cast<size_t>(state.range(0));
  const bool sparse = state.range(1) == 1;
  const std::vector<std::string> env = {
      "LD_PRELOAD=" TARQUELLON_PRELOAD,
      "TARQUELLON_MAPPINGS=" + std::to_string(count),
      std::string("TARQUELLON_MAPPINGS_LAYOUT=") +
          (sparse ? "sparse" : "dense")};
  const size_t lines = mapsLinesWith(env);
  if (lines < count) {
    const std::string why = "a process given " + std::to_string(count) +
                            " mappings by " TARQUELLON_PRELOAD " has " +
                            std::to_string(lines) + " lines of maps";
    state.SkipWithError(why.c_str());
    return;
  }
  const Command commands[] = {{{TARQUELLON_PROGRAM}, env},
                              {{"/bin/true"}, env},
                              {{"/bin/cat", "/proc/self/maps"}, env}};
  const int nullFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::vector<double> program, none, cat, programOver, catOver;
  size_t turn = 0;
  for (auto _ : state) {
    // In turns, each first in one of three rounds.
    double seconds[3];
    for (size_t k = 0; k < 3; ++k) {
      const size_t which = (turn + k) % 3;
      seconds[which] = timeCommand(commands[which], nullFd);
    }
    ++turn;
    if (seconds[0] < 0 || seconds[1] < 0 || seconds[2] < 0) {
      state.SkipWithError("a program failed");
      break;
    }
    program.push_back(seconds[0]);
    none.push_back(seconds[1]);
    cat.push_back(seconds[2]);
    programOver.push_back(seconds[0] - seconds[1]);
    catOver.push_back(seconds[2] - seconds[1]);
    state.SetIterationTime(seconds[0]);
  }
  close(nullFd);
  state.counters["program_us"] = median(program) * 1e6;
  state.counters["true_us"] = median(none) * 1e6;
  state.counters["cat_us"] = median(cat) * 1e6;
  state.counters["program-true_us"] = median(programOver) * 1e6;
  state.counters["cat-true_us"] = median(catOver) * 1e6;
}

void mappingCounts(benchmark::internal::Benchmark *bench) {
  for (const int count : {100, 1000, 10000, 60000}) bench->Arg(count);
  bench->UseManualTime()->Unit(benchmark::kMicrosecond);
}

// Each count of mappings, dense (0: parse-heavy) and sparse (1:
// print-heavy).
void wholeProgramCases(benchmark::internal::Benchmark *bench) {
  for (const int layout : {0, 1}) {
    for (const int count : {100, 1000, 10000, 60000}) {
      bench->Args({count, layout});
    }
  }
  bench->ArgNames({"mappings", "sparse"});
  bench->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3);
}

BENCHMARK(BM_ParseHeavy)->Apply(mappingCounts);
BENCHMARK(BM_PrintHeavy)->Apply(mappingCounts);
BENCHMARK(BM_WholeProgram)->Apply(wholeProgramCases);

}  // namespace

int main(int argc, char **argv) {
  // A fixed, full buffer: the report writes to /dev/null the same way
  // wherever the benchmark's own output goes.
  static char stdoutBuffer[64 * 1024];
  std::setvbuf(stdout, stdoutBuffer, _IOFBF, sizeof stdoutBuffer);
  benchmark::Initialize(&argc, argv);
  const std::string loadAtStart = loadAverage();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printGoal(parseHeavyGoal);
  printGoal(printHeavyGoal);
  std::printf("load average at the start: %s; at the end: %s\n",
              loadAtStart.c_str(), loadAverage().c_str());
  return 0;
}
