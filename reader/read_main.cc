// read_main.cc: tarquellon-read, which reads logs of free address-space
// reports: the command, the run's parts wired together, the exit status.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "command_line/usage_message.h"
#include "command_line/whole_number.h"
#include "reader/input/byte_source.h"
#include "reader/judge/regression.h"
#include "reader/judge/verdict.h"
#include "reader/log/log_reader.h"
#include "reader/log_input.h"
#include "reader/named_inputs.h"
#include "reader/options/read_command.h"
#include "reader/options/read_usage.h"
#include "reader/output/output_file.h"
#include "reader/output/output_guard.h"
#include "reader/output/standard_output.h"
#include "reader/presenter.h"
#include "reader/run_signals.h"
#include "reader/runs/baseline.h"
#include "reader/runs/comparison_picture.h"
#include "reader/runs/junit.h"
#include "reader/runs/metrics.h"
#include "reader/runs/runs.h"
#include "reader/runs/series_tracker.h"
#include "reader/sinks/not_whole_sink.h"
#include "reader/sinks/report_tee.h"
#include "reader/sinks/tracker_sink.h"
#include "reader/text/outside_text.h"

#ifndef TARQUELLON_VERSION
#error "the build names the version"
#endif

namespace {

void writeError(const std::string &text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// The threads that read a file where --threads does not say:
// $TARQUELLON_READ_THREADS (1 to kMostThreads), for a machine that is
// shared or an emulator that cannot start threads; else the processors,
// at most kMostDefaultThreads.
unsigned defaultThreads() {
  const char *asked = std::getenv("TARQUELLON_READ_THREADS");
  uint64_t value = 0;
  if (parseWholeNumber(asked, kMostThreads, &value) && value >= 1) {
    return static_cast<unsigned>(value);
  }
  const unsigned processors = std::thread::hardware_concurrency();
  if (processors == 0) return 1;
  return processors < kMostDefaultThreads ? processors : kMostDefaultThreads;
}

// The file's text, renamed over it: false, saying why, where it cannot be.
// The metrics may have been written before, live (OutputFile::rewrite).
bool writeFile(OutputFile *file, const std::string &path,
               const std::string &text) {
  std::string error;
  if (file->rewrite(text, &error)) return true;
  writeError("tarquellon-read: cannot write " + terminalText(path) + ": " +
             error + "\n");
  return false;
}

// Each gate a run failed or cannot tell, on standard error.
void writeGates(const RunFigures &run) {
  for (const GateVerdict &gate : run.gates) {
    if (gate.verdict != Verdict::pass) {
      writeError("tarquellon-read: " + gate.reason + "\n");
    }
  }
}

// With a baseline, the picture and the page draw the runs against it, in
// place of the reports'.
bool comparisonDrawn(const ReadOptions &options) {
  return !options.baselines.empty() &&
         (!options.svgPath.empty() || !options.htmlPath.empty());
}

// The baseline's runs, read as the candidate's are but apart from them, on
// the same threads: no rows, no gates, no files written. False where one
// could not be read.
bool readBaseline(const ReadOptions &options, LogInput *input,
                  StandardOutput *output, std::vector<RunFigures> *baselineRuns,
                  bool *anyNotWhole) {
  const bool drawn = comparisonDrawn(options);
  // Each report to the runs alone, weighed but not judged; what is not
  // whole, and the problems, told on standard error.
  const TextOut err = [output](const std::string &text) {
    output->flush();
    writeError(text);
  };
  ReportTee tee(options.fits, /*byRun=*/true, err);
  NotWholeSink notWhole(err);
  tee.add(&notWhole);
  Gates weighed = gatesOf(options);
  weighed.failBelow = 0;
  weighed.failTrend.reset();
  RunTracker tracker(weighed);
  if (drawn) tracker.keepCurves();
  TrackerSink<RunTracker> runs(&tracker);
  tee.add(&runs);
  LogReader reader(&tee);
  bool allRead = true;
  for (const std::string &path : options.baselines) {
    if (output->lost() || readingStopped()) break;
    tracker.beginFile(path);
    const bool read = input->read(path, /*byArrival=*/false, &reader, &tee);
    tracker.endFile(read);
    allRead = allRead && read;
  }
  tee.finish();
  *baselineRuns = tracker.runs();
  *anyNotWhole = tee.anyNotWhole();
  return allRead;
}

// Whether what was put on standard output reached it: a text longer than
// its buffer is written past it, and its failure is kept in the error flag,
// not answered by the flush.
bool writtenOut() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

}  // namespace

int main(int argc, char **argv) {
  writesFailPastFileSizeLimit();
  const int first = argc > 0 ? 1 : 0;
  ReadCommand command =
      parseReadCommand(argc - first, argv + first, std::getenv("COLUMNS"));
  // Neither the picture nor the trend's CSV is written over an input, nor
  // over a file that holds anything but output of its kind.
  refuseOutputOverInput(&command);
  const std::string namedAgain =
      readEachFileOnce(&command) + readRotatedOldestFirst(&command);
  const ReadOptions &options = command.options;
  switch (command.action) {
    case ReadAction::usageError:
      // The command's words are outside text, shown as such.
      printUsageError("tarquellon-read", terminalText(command.error).c_str());
      return 2;
    case ReadAction::help:
      std::fputs(readUsage().c_str(), stdout);
      return writtenOut() ? 0 : 2;
    case ReadAction::version:
      std::printf("tarquellon-read %s\n", TARQUELLON_VERSION);
      return writtenOut() ? 0 : 2;
    case ReadAction::read:
      break;
  }
  // From here a stop ends the reading, and the run writes what it read.
  stopOnInterruption();
  // Every file written is made before the first byte is read, so that a
  // path that cannot be written is said at once, not after hours of a
  // live read; and none is written over its inputs or standard output.
  OutputFiles files;
  std::string refused = standardOutputOverInput(command);
  if (refused.empty()) refused = openOutputFiles(command, &files);
  if (!refused.empty()) {
    writeError("tarquellon-read: " + refused + "\n");
    return 2;
  }
  writeError(namedAgain);
  if (command.noFileNamed && standardInputIsTerminal()) {
    writeError(terminalInputNotice(terminalEndKeys()));
  }
  StandardOutput output;
  const bool byRun = options.byRun();
  Presenter presenter(
      options, [&output](const std::string &text) { output.write(text); },
      [&output](const std::string &text) {
        // Once output is lost, its loss is the one thing named.
        if (output.flush()) writeError(text);
      });
  presenter.writeHeldTo([&output](const char *text, size_t size) {
    output.writeHeld(text, size);
  });
  RunTracker runs(options);
  if (comparisonDrawn(options)) runs.keepCurves();
  // Where runs are not asked for, the metrics are of every report read as
  // one series, or of each writer's series, named by the files in the
  // order given.
  const bool metrics = !options.metricsPath.empty();
  std::string names;
  for (const std::string &path : command.files) {
    names += (names.empty() ? "" : ", ") + path;
  }
  std::optional<SeriesTracker> series;
  TrackerSink<RunTracker> runsSink(&runs);
  std::optional<TrackerSink<SeriesTracker>> seriesSink;
  if (byRun) {
    presenter.add(&runsSink);
  } else if (metrics) {
    series.emplace(options, names);
    seriesSink.emplace(&*series);
    presenter.add(&*seriesSink);
  }
  LogReader reader(&presenter);
  // The threads are started once for the run, the baseline's files too.
  LogInput input(command.threads != 0 ? command.threads : defaultThreads(),
                 &output, command.threads != 0);
  std::vector<RunFigures> baseline;
  bool baselineNotWhole = false;
  bool allRead =
      readBaseline(options, &input, &output, &baseline, &baselineNotWhole);
  const MetricGates gates{options.failBelow != 0,
                          options.failTrend.has_value()};
  // Live, the metrics are written again after each read that brought a
  // report, or a late alert that amended one; a write that fails is named once,
  // and the last one decides.
  uint64_t metricsAt = 0;
  bool metricsLost = false;
  if (metrics) {
    input.afterEachRead([&] {
      if (presenter.weighings() == metricsAt || output.lost()) return;
      metricsAt = presenter.weighings();
      std::string error;
      if (!files.metrics.rewrite(
              metricsText(byRun ? runs.runsSoFar() : series->seriesSoFar(),
                          gates),
              &error) &&
          !metricsLost) {
        metricsLost = true;
        output.flush();
        writeError("tarquellon-read: cannot write " +
                   terminalText(options.metricsPath) + ": " + error + "\n");
      }
    });
  }
  std::string title;
  for (const std::string &path : command.files) {
    if (output.lost() || readingStopped()) break;
    if (byRun) runs.beginFile(path);
    const bool read =
        input.read(path, command.timeByArrival, &reader, &presenter);
    if (!read) allRead = false;
    if (byRun) {
      runs.endFile(read);
      output.flush();
      writeGates(runs.runs().back());
    }
    title += (title.empty() ? "" : ", ") + shownName(path);
  }
  if (interruptionName() != nullptr) {
    output.flush();
    writeError(std::string("tarquellon-read: stopped by ") +
               interruptionName() +
               ": the reading ended there, and what was read is written\n");
  }
  presenter.finish();
  if (series) series->end(allRead);
  std::vector<GateVerdict> regressions;
  std::vector<Comparison> comparisons;
  if (byRun) {
    if (options.runs) output.write(runsText(runs.runs(), options.format));
    if (!options.baselines.empty()) {
      comparisons = compareRuns(baseline, runs.runs());
      output.write(comparisonText(comparisons, options.format));
      output.flush();
      if (options.failRegression) {
        regressions = regressionVerdicts(comparisons, *options.failRegression);
      }
      for (const GateVerdict &gate : regressions) {
        if (gate.verdict != Verdict::pass) {
          writeError("tarquellon-read: " + gate.reason + "\n");
        }
      }
    }
  }
  // On GitHub, each gate failed is an annotation too, runs or not.
  const char *actions = std::getenv("GITHUB_ACTIONS");
  if (actions != nullptr && std::strcmp(actions, "true") == 0) {
    output.flush();
    writeError(byRun ? githubAnnotations(runs.runs(), regressions)
                     : readAnnotations(presenter.verdicts()));
  }
  const bool toOutput = command.options.pictureOnStandardOutput();
  if (toOutput) output.write(presenter.svg(title));
  const bool written = output.flush();
  if (!written) {
    writeError(std::string("tarquellon-read: cannot write standard output: ") +
               std::strerror(output.error()) + "\n");
  }
  if (presenter.reports() == 0 && written && allRead) {
    writeError("tarquellon-read: no report was read\n");
  }
  // The files are written only where a report was read and standard
  // output was not lost: never a picture of nothing, nor of the input up
  // to where the reading stopped.
  bool filesWritten = true;
  // The runs' test results are written even where no report was read:
  // each run not read is an error there.
  if (written && files.junit.isOpen() &&
      !writeFile(
          &files.junit, options.junitPath,
          junitXml(runs.runs(),
                   options.baselines.empty() ? nullptr : &regressions))) {
    filesWritten = false;
  }
  if (presenter.reports() > 0 && written) {
    const bool compared = !options.baselines.empty();
    const ComparedRuns drawn{&baseline, &runs.runs(), &comparisons};
    if (files.picture.isOpen() &&
        !writeFile(
            &files.picture, options.svgPath,
            compared ? comparisonSvg(drawn, title) : presenter.svg(title))) {
      filesWritten = false;
    }
    if (files.page.isOpen() &&
        !writeFile(
            &files.page, options.htmlPath,
            compared ? comparisonPage(drawn, title) : presenter.page(title))) {
      filesWritten = false;
    }
    if (files.summary.isOpen() &&
        !writeFile(&files.summary, options.summaryPath,
                   presenter.summaryCsv())) {
      filesWritten = false;
    }
    if (metrics &&
        !writeFile(
            &files.metrics, options.metricsPath,
            metricsText(byRun ? runs.runs() : series->series(), gates))) {
      filesWritten = false;
    }
  }
  if (!allRead || !written || !filesWritten || presenter.reports() == 0 ||
      presenter.anyNotWhole() || presenter.trendUnjudged() ||
      baselineNotWhole || runs.anyUnjudged() ||
      anyVerdict(regressions, Verdict::cannotTell)) {
    return 2;
  }
  return presenter.crossedThreshold() || runs.anyFailed() ||
                 anyVerdict(regressions, Verdict::fail)
             ? 1
             : 0;
}
