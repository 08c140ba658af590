// metrics.cc: each metric's samples, one a run, under its HELP and TYPE.
#include "reader/runs/metrics.h"

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "nlohmann/json.hpp"
#include "reader/runs/gate_verdict.h"
#include "reader/text/outside_text.h"

namespace {

// Trends are fitted per hour and written per second, so rates are divided by this and the
// forecast's hours multiplied by it.
constexpr double kSecondsAnHour = 3600;

// A sample's value as the format writes a float: the shortest digits that
// read back as the same double, +Inf for an infinite one.
std::string valueText(double value) {
  // Infinite and NaN values are taken out first because the JSON library writes both as null,
  // which is no sample value. Whole doubles keep a fraction: 60 is written "60.0".
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  if (std::isnan(value)) return "NaN";
  return nlohmann::json(value).dump();
}

// Sizes and counts keep to integers, as a double would lose the last digits above 2^53.
std::string valueText(uint64_t value) { return std::to_string(value); }

// The run's trend where it can be given as a rate in time, else null: a trend in another unit, or
// one fitted from no slopes, has no bytes a second. The pointer is into the run and lasts only as
// long as it does.
const Trend *timedTrend(const RunFigures &run) {
  return run.trend.unit == TrendUnit::hour && run.trend.fit.slopes > 0
             ? &run.trend
             : nullptr;
}

// The seconds from the latest report until the room falls below the
// forecast's size, where the trend is in time.
std::optional<double> forecastSeconds(const RunFigures &run) {
  // Without a trend in hours the forecast's distance is not in hours either, and the product below
  // would not be seconds.
  if (run.trend.unit != TrendUnit::hour) return std::nullopt;
  switch (run.forecast.kind) {
    case Forecast::Kind::none:
      return std::nullopt;
    case Forecast::Kind::already:
      return 0.0;
    case Forecast::Kind::rising:
    case Forecast::Kind::farOff:
      // Not falling, or too far off to say, is written as +Inf, so the sample stays present and
      // compares above any threshold.
      return HUGE_VAL;
    case Forecast::Kind::later:
      // At 910 MiB, losing 10 MiB a minute, a size of 900 MiB is 1/60 hour off, which gives 60
      // seconds.
      return run.forecast.in * kSecondsAnHour;
  }
  // Reached only by a kind that no case names.
  return std::nullopt;
}

using Value = std::function<std::optional<std::string>(const RunFigures &)>;

std::optional<std::string> ifAny(const RunFigures &run, uint64_t value) {
  // A run without reports writes no sample, as a 0 would read as no room left at all.
  if (run.reports == 0) return std::nullopt;
  return valueText(value);
}

// Each metric's value of a run, in metricNames()' order; none where the
// run has none.
const std::vector<Value> &metricValues() {
  // A value is matched to its name by position alone, so an entry added, moved or removed here
  // needs the same change in metricNames(). The counts of reports do not go through ifAny: an
  // empty run writes them as 0.
  static const std::vector<Value> values = {
      [](const RunFigures &run) { return ifAny(run, run.lastRoom); },
      [](const RunFigures &run) { return ifAny(run, run.lastLargest); },
      [](const RunFigures &run) { return ifAny(run, run.lastTotal); },
      [](const RunFigures &run) { return ifAny(run, run.lowestRoom); },
      [](const RunFigures &run) -> std::optional<std::string> {
        const Trend *trend = timedTrend(run);
        if (trend == nullptr) return std::nullopt;
        // Losing 10 MiB a minute is -629145600 bytes an hour, written as about -174762.67 bytes a
        // second.
        return valueText(trend->fit.slope / kSecondsAnHour);
      },
      [](const RunFigures &run) -> std::optional<std::string> {
        const Trend *trend = timedTrend(run);
        // A slope may be known without an interval around it; then the trend is written and its
        // two ends are not.
        if (trend == nullptr || !trend->fit.bounded) return std::nullopt;
        return valueText(trend->fit.low / kSecondsAnHour);
      },
      [](const RunFigures &run) -> std::optional<std::string> {
        const Trend *trend = timedTrend(run);
        if (trend == nullptr || !trend->fit.bounded) return std::nullopt;
        return valueText(trend->fit.high / kSecondsAnHour);
      },
      [](const RunFigures &run) { return valueText(run.reports); },
      [](const RunFigures &run) { return valueText(run.reports - run.whole); },
      [](const RunFigures &run) -> std::optional<std::string> {
        // A run whose reports carry no time has no timestamp to write, and lastTime must hold a
        // value before it is read below.
        if (run.reports == 0 || !run.lastTime) return std::nullopt;
        return valueText(run.lastTime->instantSeconds());
      },
      [](const RunFigures &run) -> std::optional<std::string> {
        const std::optional<double> seconds = forecastSeconds(run);
        if (!seconds) return std::nullopt;
        return valueText(*seconds);
      },
  };
  return values;
}

constexpr const char *kGateMetric = "tarquellon_gate_verdict";

// file="…", and writer="…" where the series is a writer's, or
// writers="other" for those past the most judged apart: a label no
// writer's name can take.
std::string seriesLabels(const RunFigures &run) {
  // Returned without braces, so that metricsText can add the gate's label after these.
  std::string labels = "file=\"" + prometheusLabel(run.file) + '"';
  // Tested before the writer's name, so the series of the rest never carries a writer label.
  if (run.otherWriters) {
    labels += ",writers=\"other\"";
  } else if (!run.writer.empty()) {
    labels += ",writer=\"" + prometheusLabel(run.writer) + '"';
  }
  return labels;
}

}  // namespace

const std::vector<MetricName> &metricNames() {
  // The gates' metric stays last: it has no entry in metricValues(), and metricsText knows it by
  // its index being past the end of that table.
  static const std::vector<MetricName> names = {
      {"tarquellon_room_left_to_map_bytes", "gauge",
       "Room left to map at the latest report: its largest free block, or "
       "less under a nearer limit."},
      {"tarquellon_largest_free_block_bytes", "gauge",
       "Largest free block at the latest report."},
      {"tarquellon_total_listed_bytes", "gauge",
       "Total of the free regions the latest report lists."},
      {"tarquellon_lowest_room_left_to_map_bytes", "gauge",
       "Lowest room left to map over the run's reports."},
      {"tarquellon_room_trend_bytes_per_second", "gauge",
       "Trend of the room left to map over the hour before the latest time."},
      {"tarquellon_room_trend_low_bytes_per_second", "gauge",
       "Low end of the trend's 95% interval."},
      {"tarquellon_room_trend_high_bytes_per_second", "gauge",
       "High end of the trend's 95% interval."},
      {"tarquellon_reports_total", "counter", "Reports read."},
      {"tarquellon_reports_not_whole_total", "counter",
       "Reports read that are not whole: damaged, cut off or stopping short."},
      {"tarquellon_latest_report_timestamp_seconds", "gauge",
       "Time of the latest report, in seconds since the epoch."},
      {"tarquellon_time_to_forecast_size_seconds", "gauge",
       "Seconds from the latest report until the room left to map falls "
       "below the forecast size at the trend's rate (0: below it already, "
       "+Inf: not falling)."},
      {kGateMetric, "gauge",
       "Each gate's verdict on the run: 0 pass, 1 fail, 2 cannot tell."},
  };
  return names;
}

std::string metricsText(const std::vector<RunFigures> &runs,
                        const MetricGates &gates) {
  // Each series once, with its label set written out.
  std::vector<const RunFigures *> shown;
  // Runs parallel to shown: labels[i] belongs to shown[i].
  std::vector<std::string> labels;
  std::set<std::string> written;
  for (const RunFigures &run : runs) {
    std::string label = seriesLabels(run);
    // Compared after escaping, so two names that differ in the run but not in the output count as
    // one series, and the first run given keeps it. The set holds its own copy, which leaves the
    // label free to be moved below.
    if (!written.insert(label).second) continue;
    shown.push_back(&run);
    labels.push_back(std::move(label));
  }
  std::string out;
  const std::vector<MetricName> &names = metricNames();
  const std::vector<Value> &values = metricValues();
  // Metrics are the outer loop and series the inner one, as the format wants all the samples of a
  // metric in one group under its HELP and TYPE.
  for (size_t metric = 0; metric < names.size(); ++metric) {
    const MetricName &name = names[metric];
    std::string samples;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (metric < values.size()) {
        const std::optional<std::string> value = values[metric](*shown[i]);
        // One run without this value does not keep the other runs' samples from being written.
        if (!value) continue;
        samples +=
            std::string(name.name) + "{" + labels[i] + "} " + *value + "\n";
        continue;
      }
      // Past the table of values comes the gates' metric, with up to two samples a series, one for
      // each gate asked for.
      for (const auto &[asked, gate] :
           {std::pair{gates.failBelow, GateKind::below},
            std::pair{gates.failTrend, GateKind::trend}}) {
        if (!asked) continue;
        // The gate's label follows the series' own, as in {file="a.log",gate="fail_below"}, and
        // the verdict is written as its enum's number, so those numbers are part of the output and
        // must agree with the HELP text.
        samples +=
            std::string(name.name) + "{" + labels[i] + ",gate=\"" +
            gateLabel(gate) + "\"} " +
            std::to_string(static_cast<int>(runVerdict(*shown[i], gate))) +
            "\n";
      }
    }
    // HELP and TYPE wait until the samples are known, so a metric that no run has a value of
    // leaves no lines, as does the gates' metric when no gate was asked for.
    if (samples.empty()) continue;
    out += std::string("# HELP ") + name.name + " " + name.help + "\n";
    out += std::string("# TYPE ") + name.name + " " + name.type + "\n";
    out += samples;
  }
  return out;
}
