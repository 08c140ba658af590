// read_options.h: what tarquellon-read is asked to print, as the presenter
// takes it.
#ifndef TARQUELLON_READER_OPTIONS_READ_OPTIONS_H_
#define TARQUELLON_READER_OPTIONS_READ_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/options/rate_option.h"

enum class OutputFormat { table, csv, json };

struct ReadOptions {
  OutputFormat format = OutputFormat::table;
  bool changes = false;    // the table, with what changed under each row
  bool chart = false;      // a chart in place of the table's rows
  uint64_t fits = 0;       // 0: no fits column
  uint64_t failBelow = 0;  // 0: no threshold
  // The size the trend's forecast is of; 0: --fail-below's, else --fits'.
  uint64_t forecast = 0;
  std::optional<TrendRate> failTrend;  // none: no gate on the trend
  std::string svgPath;      // empty: no picture; "-": standard output
  std::string summaryPath;  // empty: no CSV of the trend
  std::string htmlPath;     // empty: no page
  std::string junitPath;    // empty: no JUnit XML
  std::string metricsPath;  // empty: no Prometheus metrics
  // One row for each file read, a run of its own judged on its own, in
  // place of the report rows (runs.h); so too with a baseline.
  bool runs = false;
  std::vector<std::string> baselines;    // the baseline's runs (baseline.h)
  std::optional<double> failRegression;  // percent; none: no gate
  bool showFiles = false;  // name the file beside each line number
  // Where it does, the files in the order given: the table numbers them.
  std::vector<std::string> files;
  size_t columns = 80;  // the chart's width

  // The picture goes to standard output, in place of the table.
  bool pictureOnStandardOutput() const { return svgPath == "-"; }
  // Each file read as a run, with the gates judged on each.
  bool byRun() const { return runs || !baselines.empty(); }
};

#endif  // TARQUELLON_READER_OPTIONS_READ_OPTIONS_H_
