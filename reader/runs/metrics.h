// metrics.h: the runs' figures in Prometheus' text exposition format, as
// node_exporter's textfile collector reads them.
#ifndef TARQUELLON_READER_RUNS_METRICS_H_
#define TARQUELLON_READER_RUNS_METRICS_H_

#include <string>
#include <vector>

#include "reader/runs/runs.h"

// The gates asked for, whose verdicts are written.
struct MetricGates {
  bool failBelow = false;
  bool failTrend = false;
};

// A metric the file may hold: its name, type and HELP text.
struct MetricName {
  const char *name;
  const char *type;  // "gauge" or "counter"
  const char *help;
};

// Every metric, in the order written: the guide lists them all.
const std::vector<MetricName> &metricNames();

// One sample a run (or a writer's series) for each metric it has a value
// of, labelled with its file and its writer where it has one, each metric
// under its HELP and TYPE lines; labels that come out the same (a name
// given twice, names apart only in bytes that are not UTF-8) are written
// once, for the first: the format allows one sample a series. Sizes are
// bytes, rates bytes a second, times seconds; a trend a report has no
// metric of its own.
std::string metricsText(const std::vector<RunFigures> &runs,
                        const MetricGates &gates);

#endif  // TARQUELLON_READER_RUNS_METRICS_H_
