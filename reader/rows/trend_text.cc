// trend_text.cc: the trend's figures as words, JSON and CSV.
#include "reader/rows/trend_text.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "nlohmann/json.hpp"
#include "reader/text/person_size.h"

namespace {

// Turns a computed trend into three outputs: a sentence for people, a one-line JSON object and a
// two-row CSV. The forecast is worked out first from the trend and a size, then passed with that
// same trend to whichever writer is wanted. JSON and CSV draw on one shared list of already
// formatted values, so their names, order and figures agree. The sentence is built separately from
// small phrase helpers that return an empty string when they have nothing to say. No state is kept
// between calls.
constexpr double kHour = 3600;
// 876,600 hours. Both bounds also keep the later conversions from double to integer well within 64
// bits.
constexpr double kFarHours = 100 * 365.25 * 24;
constexpr double kFarReports = 1e12;

const char *unitName(TrendUnit unit) {
  return unit == TrendUnit::hour ? "hour" : "report";
}

// "1 h 32 min": the two largest units, each cut down.
std::string durationText(double seconds) {
  const auto total = static_cast<int64_t>(seconds);
  struct Unit {
    int64_t seconds;
    const char *name;
  };
  static const Unit kUnits[] = {
      {86400, "d"}, {3600, "h"}, {60, "min"}, {1, "s"}};
  for (size_t i = 0; i < 4; ++i) {
    // Skips units larger than the total, but the last one is taken regardless, so 0 gives "0 s".
    if (total < kUnits[i].seconds && i < 3) continue;
    std::string text =
        std::to_string(total / kUnits[i].seconds) + " " + kUnits[i].name;
    const int64_t rest = total % kUnits[i].seconds;
    // Only the next smaller unit may follow, and only when it is not zero: 3570 gives "59 min 30
    // s", while 86520 (a day and two minutes) gives just "1 d".
    if (i < 3 && rest / kUnits[i + 1].seconds > 0) {
      text += " " + std::to_string(rest / kUnits[i + 1].seconds) + " " +
              kUnits[i + 1].name;
    }
    return text;
  }
  return "0 s";
}

// " as 361 points, the lowest of each 10 s", where reports share points.
std::string pointsText(const Trend &trend) {
  // With as many points as reports, each report stands for itself and there is nothing to add.
  if (trend.points >= trend.reports) return "";
  const std::string each =
      trend.unit == TrendUnit::hour
          ? durationText(static_cast<double>(trend.stretchSeconds))
          : std::to_string(trend.stretchReports) + " reports";
  return " as " + std::to_string(trend.points) +
         (trend.points == 1 ? " point" : " points") + ", the lowest of each " +
         each;
}

// " across 3 d 4 h", the time from the earliest report weighed to the
// latest, where they have times and are more than one.
std::string acrossText(const Trend &trend) {
  if (!trend.seconds || trend.reports < 2) return "";
  // Cutting down would turn 0.9 into "0 s", so spans under a second, zero included, get their own
  // wording.
  if (*trend.seconds < 1) return " within 1 s";
  return " across " + durationText(*trend.seconds);
}

std::string windowText(const Trend &trend, bool wholeOnly) {
  const std::string reports = std::to_string(trend.reports) +
                              (wholeOnly ? " whole reports" : " reports") +
                              acrossText(trend) + pointsText(trend);
  switch (trend.span) {
    case TrendSpan::all:
      return "all " + reports;
    case TrendSpan::lastReports:
      return "the last " + reports;
    case TrendSpan::lastTime:
      return "the last " +
             durationText(static_cast<double>(trend.windowSeconds)) + "'s " +
             reports;
  }
  return reports;
}

const char *spanName(TrendSpan span) {
  switch (span) {
    case TrendSpan::all:
      return "all";
    case TrendSpan::lastReports:
      return "last_reports";
    case TrendSpan::lastTime:
      return "last_time";
  }
  return "all";
}

using Fields = std::vector<std::pair<const char *, std::string>>;

// The JSON library writes the shortest digits that read back as the same double, keeps "1.0"
// recognisable as a float, and gives "null" for NaN or infinity.
std::string number(double value) { return nlohmann::json(value).dump(); }

// Each figure as its JSON value; "null" where there is none.
Fields fieldsOf(uint64_t reports, const Trend &trend,
                const Forecast &forecast) {
  const TheilSenFit &fit = trend.fit;
  const bool fitted = fit.slopes > 0;
  const bool later = forecast.kind == Forecast::Kind::later;
  // The order here is the order of the JSON members and the CSV columns. Strings carry their own
  // quotes and nothing is escaped later, so a value added here must already be valid JSON, and
  // must hold no comma or inner quote for the CSV's sake.
  return {
      {"reports", std::to_string(reports)},
      {"trend_window", std::string("\"") + spanName(trend.span) + "\""},
      {"trend_reports", std::to_string(trend.reports)},
      {"trend_seconds", trend.seconds ? number(*trend.seconds) : "null"},
      {"trend_first_report",
       trend.reports > 0 ? std::to_string(trend.firstReport) : "null"},
      {"trend_last_report",
       trend.reports > 0 ? std::to_string(trend.lastReport) : "null"},
      {"trend_unit", std::string("\"") + unitName(trend.unit) + "\""},
      {"trend", fitted ? number(fit.slope) : "null"},
      {"trend_low", fit.bounded ? number(fit.low) : "null"},
      {"trend_high", fit.bounded ? number(fit.high) : "null"},
      {"trend_clear", fit.clear() ? "true" : "false"},
      {"forecast_below",
       forecast.below > 0 ? std::to_string(forecast.below) : "null"},
      {"forecast_in", later ? number(forecast.in)
                      : forecast.kind == Forecast::Kind::already ? "0"
                                                                 : "null"},
      {"forecast_time",
       later && forecast.at ? "\"" + isoTimeText(*forecast.at) + "\"" : "null"},
      {"forecast_report",
       later && !forecast.at ? std::to_string(forecast.atReport) : "null"},
  };
}

}  // namespace

std::string rateText(double bytes, TrendUnit unit) {
  return signedSizeText(bytes) + (unit == TrendUnit::hour ? "/h" : "/report");
}

// The order of the checks matters: each one rules out a case that the arithmetic after it could
// not handle.
Forecast forecastOf(const Trend &trend, uint64_t below) {
  Forecast forecast;
  forecast.below = below;
  const TheilSenFit &fit = trend.fit;
  if (below == 0 || !fit.clear()) return forecast;
  // Must come before the subtraction below, which is unsigned and would wrap round to a huge
  // number.
  if (trend.lastRoom < below) {
    forecast.kind = Forecast::Kind::already;
    return forecast;
  }
  // A zero slope leaves here too, so the division never meets it.
  if (fit.slope >= 0) {
    forecast.kind = Forecast::Kind::rising;
    return forecast;
  }
  // With 11 MiB left, a size of 10 MiB and a slope of -1 MiB per hour, this is 1.0. Room exactly
  // equal to the size gives 0 and still counts as later.
  forecast.in = static_cast<double>(trend.lastRoom - below) / -fit.slope;
  const bool hours = trend.unit == TrendUnit::hour;
  if (forecast.in > (hours ? kFarHours : kFarReports)) {
    forecast.kind = Forecast::Kind::farOff;
    return forecast;
  }
  forecast.kind = Forecast::Kind::later;
  if (hours && trend.lastTime) {
    const LogTime &last = *trend.lastTime;
    // The last report's fraction of a second is added before rounding: 0.6 s plus one hour is
    // 3600.6, so the time lands 3601 whole seconds on, where 0.4 s gives 3600.
    forecast.at = timeAfter(
        last, std::llround(static_cast<double>(last.nanoseconds) / 1e9 +
                           forecast.in * kHour));
  } else {
    // The first report strictly below the size. After report 10, 2.5 reports away gives 13;
    // exactly 2 also gives 13, as report 12 would only equal the size.
    forecast.atReport =
        trend.lastReport + static_cast<uint64_t>(std::floor(forecast.in)) + 1;
  }
  return forecast;
}

// Expects the forecast made from this same trend. It is read only once the fit is known to be
// clear; before that, the line ends with the reports weighed or the rate and its interval.
std::string trendLine(const Trend &trend, const Forecast &forecast,
                      bool wholeOnly) {
  std::string text = "Trend of the room left to map: ";
  const TheilSenFit &fit = trend.fit;
  if (fit.slopes == 0) {
    return text + "too few " + (wholeOnly ? "whole " : "") +
           "reports to tell (" + std::to_string(trend.reports) +
           acrossText(trend) + pointsText(trend) + ")";
  }
  const std::string rate = rateText(fit.slope, trend.unit);
  const std::string interval = fit.bounded
                                   ? "95%: " + signedSizeText(fit.low) +
                                         " to " + signedSizeText(fit.high)
                                   : "95% interval open: too few reports";
  if (!fit.clear()) {
    return text + "no clear trend over " + windowText(trend, wholeOnly) + " (" +
           rate + ", " + interval + ")";
  }
  text +=
      rate + " over " + windowText(trend, wholeOnly) + " (" + interval + ")";
  const std::string size = sizeText(forecast.below);
  switch (forecast.kind) {
    case Forecast::Kind::none:
      break;
    case Forecast::Kind::rising:
      text += "; not below " + size + " at this rate";
      break;
    case Forecast::Kind::already:
      text += "; below " + size + " already";
      break;
    case Forecast::Kind::farOff:
      text += "; below " + size + " in more than " +
              (trend.unit == TrendUnit::hour ? "100 years" : "10^12 reports");
      break;
    case Forecast::Kind::later:
      if (forecast.at) {
        text += "; below " + size + " in " + durationText(forecast.in * kHour) +
                ", at " + isoTimeText(*forecast.at);
      } else {
        // Counts whole reports from the forecast's report number rather than from the fractional
        // distance, so the two numbers in the sentence agree: 13 after 10 is "in 3 reports".
        const auto reports = forecast.atReport - trend.lastReport;
        text += "; below " + size + " in " + std::to_string(reports) +
                (reports == 1 ? " report" : " reports") + ", at report " +
                std::to_string(forecast.atReport);
      }
      break;
  }
  return text;
}

// Adds to what the string already holds. The fixed first member lets every field after it start
// with a comma.
void appendTrendJson(std::string *out, uint64_t reports, const Trend &trend,
                     const Forecast &forecast) {
  *out += "{\"summary\":true";
  for (const auto &field : fieldsOf(reports, trend, forecast)) {
    *out += ",\"";
    *out += field.first;
    *out += "\":";
    *out += field.second;
  }
  *out += "}\n";
}

std::string trendCsv(uint64_t reports, const Trend &trend,
                     const Forecast &forecast) {
  const Fields fields = fieldsOf(reports, trend, forecast);
  std::string header;
  std::string row;
  for (const auto &field : fields) {
    // An empty header marks the first column, so header and row get their commas together and stay
    // aligned.
    if (!header.empty()) {
      header += ',';
      row += ',';
    }
    header += field.first;
    std::string value = field.second;
    // A missing figure becomes an empty cell. The test for emptiness that follows keeps front()
    // off such a value.
    if (value == "null") value.clear();
    if (!value.empty() && value.front() == '"') {
      // Drops the JSON quotes at both ends, so "hour" is written bare.
      value = value.substr(1, value.size() - 2);
    }
    row += value;
  }
  return header + "\n" + row + "\n";
}
