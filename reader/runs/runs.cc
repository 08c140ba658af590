// runs.cc: a run's figures as its reports come, its gates, and its row.
#include "reader/runs/runs.h"

#include <utility>

#include "nlohmann/json.hpp"
#include "reader/rows/row_writers.h"
#include "reader/runs/json_csv.h"
#include "reader/text/figure_text.h"
#include "reader/text/person_size.h"
#include "reader/text/text_escape.h"

namespace {

using Json = nlohmann::ordered_json;

// The trend's column fits an hourly rate and its interval at their widest,
// unclear: "-97.66 GiB/h (-97.66 GiB to -97.66 GiB) unclear".
constexpr size_t kTrendWidth = 47;

// The trend as a column shows it: its rate and interval, in the sizes the
// rest of the row is written in.
std::string trendCell(const Trend &trend) {
  const TheilSenFit &fit = trend.fit;
  // With no slope between two reports there is no rate to show, so the cell says so instead of
  // printing a rate of 0.
  if (fit.slopes == 0) return "too few reports";
  std::string text = rateText(fit.slope, trend.unit);
  // Low and high mean something only for a bounded interval. With two reports there is a slope but
  // no bounds, so the cell ends in "(open)" and is not called unclear.
  text += fit.bounded ? " (" + signedSizeText(fit.low) + " to " +
                            signedSizeText(fit.high) + ")"
                      : " (open)";
  if (fit.bounded && !fit.clear()) text += " unclear";
  return text;
}

std::string forecastCell(const Forecast &forecast) {
  switch (forecast.kind) {
    case Forecast::Kind::none:
      return "-";
    case Forecast::Kind::rising:
      return "not below";
    case Forecast::Kind::already:
      return "below already";
    case Forecast::Kind::farOff:
      return "far off";
    case Forecast::Kind::later:
      // A forecast without a time is given by report number instead.
      return forecast.at ? isoTimeText(*forecast.at)
                         : "report " + std::to_string(forecast.atReport);
  }
  return "-";
}

// Text as wide as the column or wider comes back whole: a long value pushes the row right but is
// not cut, and the unsigned subtraction cannot wrap.
std::string padLeft(const std::string &text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text
                             : text;
}

std::string padRight(const std::string &text, size_t width) {
  return text.size() < width ? text + std::string(width - text.size(), ' ')
                             : text;
}

const char *unitName(TrendUnit unit) {
  return unit == TrendUnit::hour ? "hour" : "report";
}

// The keys keep the order they are set in here, and the CSV columns follow it too, so moving a
// line changes what readers of the output see.
Json runJson(const RunFigures &run) {
  Json object;
  object["run"] = true;
  std::string file;
  // dump() throws on a string that is not valid UTF-8, and a file's name may hold any bytes, so it
  // goes through appendValidUtf8 first.
  appendValidUtf8(&file, run.file);
  object["file"] = file;
  object["read"] = run.read;
  object["reports"] = run.reports;
  object["whole"] = run.whole;
  const bool any = run.reports > 0;
  // A room of 0 is a real figure, so a run without reports gives null to be told apart from one
  // that ran out.
  const auto orNull = [any](uint64_t value) {
    return any ? Json(value) : Json(nullptr);
  };
  object["lowest_room"] = orNull(run.lowestRoom);
  object["lowest_report"] = orNull(run.lowestReport);
  object["lowest_line"] = orNull(run.lowestLine);
  object["first_room"] = orNull(run.firstRoom);
  object["last_room"] = orNull(run.lastRoom);
  const TheilSenFit &fit = run.trend.fit;
  object["trend_unit"] = unitName(run.trend.unit);
  object["trend_reports"] = run.trend.reports;
  object["trend_seconds"] =
      run.trend.seconds ? Json(*run.trend.seconds) : Json(nullptr);
  object["trend_slope"] = fit.slopes > 0 ? Json(fit.slope) : Json(nullptr);
  object["trend_low"] = fit.bounded ? Json(fit.low) : Json(nullptr);
  object["trend_high"] = fit.bounded ? Json(fit.high) : Json(nullptr);
  object["trend_clear"] = fit.clear();
  const Forecast &forecast = run.forecast;
  const bool later = forecast.kind == Forecast::Kind::later;
  object["forecast_below"] =
      forecast.below > 0 ? Json(forecast.below) : Json(nullptr);
  // At most one of forecast_time and forecast_report is set: the time where the forecast has one,
  // the report number otherwise, and neither unless the kind is later.
  object["forecast_time"] =
      later && forecast.at ? Json(isoTimeText(*forecast.at)) : Json(nullptr);
  object["forecast_report"] =
      later && !forecast.at ? Json(forecast.atReport) : Json(nullptr);
  object["verdict"] = run.verdict();
  Json gates = Json::array();
  for (const GateVerdict &gate : run.gates) {
    // Gates that passed are left out. One that cannot tell is listed beside those that failed, so
    // an empty array means nothing to report.
    if (gate.verdict == Verdict::pass) continue;
    std::string message;
    appendValidUtf8(&message, gate.reason);
    gates.push_back(message);
  }
  object["gates"] = gates;
  return object;
}

}  // namespace

bool RunFigures::failed() const { return anyVerdict(gates, Verdict::fail); }

bool RunFigures::unjudged() const {
  return anyVerdict(gates, Verdict::cannotTell);
}

// The first reason that applies wins, so "not whole" can hide a crossed gate. Callers that need
// the gate itself ask failed(), which looks at the gates alone.
std::string RunFigures::verdict() const {
  if (!read) return "not read";
  if (whole != reports) return "not whole";
  if (unjudged()) return "unjudged";
  return failed() ? "fail" : "pass";
}

// Index counts from 1. At 512 points the curve is halved to 256 and span doubles, so it is first
// joined at report 512 (span becomes 2), then at report 1024 (span becomes 4).
void RunCurve::add(uint64_t index, const std::optional<LogTime> &time,
                   uint64_t room) {
  if (!time) timed = false;
  const double seconds = time ? time->instantSeconds() : 0;
  if (index == 1) firstSeconds = seconds;
  // A stretch keeps the place of its first report; later ones can only lower its room.
  if (pendingReports == 0) {
    pending = CurvePoint{seconds - firstSeconds, index, room};
  } else if (room < pending.room) {
    pending.room = room;
  }
  if (++pendingReports < span) return;
  points.push_back(pending);
  pendingReports = 0;
  if (points.size() < 2 * kCurvePoints) return;
  // Full: every two points become one, the lower room at the first's place.
  for (size_t i = 0; i < kCurvePoints; ++i) {
    // Joining in place works because i never passes 2 * i, so no point is overwritten before it is
    // read.
    CurvePoint joined = points[2 * i];
    if (points[2 * i + 1].room < joined.room) {
      joined.room = points[2 * i + 1].room;
    }
    points[i] = joined;
  }
  points.resize(kCurvePoints);
  // No stretch is half gathered at this point, so the new span applies from the next report on and
  // every point again covers equally many.
  span *= 2;
}

std::vector<CurvePoint> RunCurve::all() const {
  std::vector<CurvePoint> shown = points;
  if (pendingReports > 0) shown.push_back(pending);
  return shown;
}

RunTracker::RunTracker(const ReadOptions &options)
    : RunTracker(gatesOf(options)) {}

RunTracker::RunTracker(const Gates &gates) : gates_(gates) {}

// A new judge replaces the last file's, so endFile must have closed the earlier run before this is
// called.
void RunTracker::beginFile(const std::string &file) {
  RunFigures run;
  run.file = file;
  runs_.push_back(std::move(run));
  judge_.emplace(gates_, fileScope(file));
}

void addToRun(RunFigures *run, const LogReport &report,
              const ReportFigures &figures, bool keepCurve) {
  const uint64_t room = figures.mappable;
  // lowestRoom starts at 0, which no room is below, so the first report is taken outright. Of
  // equal rooms the earliest stays: 9, 3, 3, 4 MiB gives report 2.
  if (run->reports == 0 || room < run->lowestRoom) {
    run->lowestRoom = room;
    run->lowestReport = run->reports + 1;  // within its file
    run->lowestLine = report.line;
  }
  run->ends.add(RunFigures::End{room, report.line, figures.largestSize,
                                figures.total, figures.time},
                figures.time);
  // Both ends are copied again at each report, since one without a time changes how they are
  // chosen. Rooms 800 and 900 at minutes 5 and 1 put 900 first; a third report without a time puts
  // 800 first.
  const RunFigures::End &first = run->ends.first();
  const RunFigures::End &last = run->ends.last();
  run->firstRoom = first.room;
  run->lastRoom = last.room;
  run->lastLine = last.line;
  run->lastLargest = last.largest;
  run->lastTotal = last.total;
  run->lastTime = last.time;
  // Counted before the curve takes it, because RunCurve::add sets its time origin at index 1.
  ++run->reports;
  if (keepCurve) run->curve.add(run->reports, figures.time, room);
  if (report.status == ReportStatus::whole) ++run->whole;
}

// The forecast is made from the trend, so the trend is set first. Everything here is overwritten,
// not added to.
void closeRun(RunFigures *run, const ScopeJudge &judge, uint64_t forecastSize) {
  run->trend = judge.trend();
  run->forecast = forecastOf(run->trend, forecastSize);
  if (run->reports > 0) run->gates = judge.finish();
}

void RunTracker::report(const LogReport &report, const ReportFigures &figures) {
  // Only the very first report can open a run by itself. After endFile there is no judge, so
  // beginFile must come before the next report.
  if (runs_.empty()) beginFile(report.file);
  addToRun(&runs_.back(), report, figures, keepCurves_);
  judge_->report(report, figures);
}

void RunTracker::reportAhead(const LogReport &report,
                             const ReportFigures &figures) {
  // A report cannot be taken back out of the lowest room, the ends or the judge, so the whole
  // state before it is copied.
  beforeAhead_ = Kept{runs_, judge_};
  this->report(report, figures);
}

void RunTracker::amendLast(const LogReport &report,
                           const ReportFigures &figures) {
  // The kept state stays after an amendment, so several in a row each replace the last and the
  // report counts once. Amend before the next report() comes, as going back would drop that one
  // too.
  if (!beforeAhead_) return;
  runs_ = beforeAhead_->runs;
  judge_ = beforeAhead_->judge;
  this->report(report, figures);
}

void RunTracker::endFile(bool read) {
  if (runs_.empty()) return;
  RunFigures &run = runs_.back();
  // A file read to its end without a single report still counts as not read.
  run.read = read && run.reports > 0;
  // Closing needs the judge, so it comes before the reset. An empty judge_ then tells runsSoFar
  // that no run is open.
  close(&run);
  judge_.reset();
  beforeAhead_.reset();
}

void RunTracker::close(RunFigures *run) const {
  closeRun(run, *judge_, gates_.forecastSize);
}

std::vector<RunFigures> RunTracker::runsSoFar() const {
  // Works on a copy, so the run being read stays open and can take more reports.
  std::vector<RunFigures> runs = runs_;
  if (judge_ && !runs.empty()) close(&runs.back());
  return runs;
}

bool RunTracker::anyFailed() const {
  // A run gets its gates only when closed, so the one still being read does not count here.
  for (const RunFigures &run : runs_) {
    if (run.failed()) return true;
  }
  return false;
}

bool RunTracker::anyUnjudged() const {
  for (const RunFigures &run : runs_) {
    if (run.unjudged()) return true;
  }
  return false;
}

std::string runsText(const std::vector<RunFigures> &runs, OutputFormat format) {
  std::string out;
  switch (format) {
    case OutputFormat::json:
      for (const RunFigures &run : runs) out += runJson(run).dump() + "\n";
      return out;
    case OutputFormat::csv: {
      std::vector<Json> objects;
      // Built from the same objects as the JSON, so both forms carry the same values.
      for (const RunFigures &run : runs) objects.push_back(runJson(run));
      return csvOfObjects(objects, "run");
    }
    case OutputFormat::table:
      break;
  }
  out += "Runs:\n";
  out += padLeft("run", 4) + " " + padLeft("reports", 8) + " " +
         padLeft("whole", 8) + "  " + padRight("lowest (report)", 20) + " " +
         padLeft("first", 12) + " " + padLeft("last", 12) + "  " +
         padRight("trend (95%)", kTrendWidth) + " " + padRight("forecast", 21) +
         " " + padRight("verdict", 10) + " file\n";
  size_t number = 0;
  for (const RunFigures &run : runs) {
    ++number;
    const bool any = run.reports > 0;
    std::string row = padLeft(std::to_string(number), 4) + " " +
                      padLeft(std::to_string(run.reports), 8) + " " +
                      padLeft(std::to_string(run.whole), 8) + "  ";
    // The widths here must match those of the header above, or the columns drift apart.
    row += padRight(any ? sizeText(run.lowestRoom) + " (" +
                              std::to_string(run.lowestReport) + ")"
                        : "-",
                    20);
    row += " " + padLeft(any ? sizeText(run.firstRoom) : "-", 12);
    row += " " + padLeft(any ? sizeText(run.lastRoom) : "-", 12);
    row += "  " + padRight(any ? trendCell(run.trend) : "-", kTrendWidth);
    row += " " + padRight(forecastCell(run.forecast), 21);
    row += " " + padRight(run.verdict(), 10) + " ";
    // The file comes last and unpadded, so a long name shifts no other column.
    out += row + fileScope(run.file) + "\n";
  }
  return out;
}
