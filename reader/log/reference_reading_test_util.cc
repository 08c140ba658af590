// reference_reading_test_util.cc: one line after another, each judged on its
// own words, and a report at a time.
#include "reader/log/reference_reading_test_util.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <vector>

#include "reader/log/log_reader.h"
#include "reader/log/plain_region_line_test_util.h"
#include "survey/report_words.h"

namespace {

bool holds(const std::string &line, const char *words) {
  return line.find(words) != std::string::npos;
}

// The region line's figures as the module prints them: "%.3f" of its
// size in MiB, which is exact below 2^53 bytes; on a half, either way.
bool agrees(const RegionLine &line) {
  const Region &region = line.region;
  if (region.end <= region.start || region.size() <= kListedRegionThreshold) {
    return false;
  }
  const uint64_t thousandths = region.size() * 1000;
  const uint64_t low = thousandths >> 20;
  if ((thousandths & 0xFFFFF) == 0x80000) {
    return line.milliMebibytes == low || line.milliMebibytes == low + 1;
  }
  char printed[64];
  char read[64];
  std::snprintf(printed, sizeof printed, "%.3f",
                static_cast<double>(region.size()) / 1048576.0);
  std::snprintf(read, sizeof read, "%" PRIu64 ".%03" PRIu64,
                line.milliMebibytes / 1000, line.milliMebibytes % 1000);
  return std::string(printed) == read;
}

}  // namespace

ReferenceVerdict readReference(const std::string &log, uint64_t threshold) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    lines.push_back(log.substr(at, end - at));
    at = end + 1;
  }
  bool fails = false;
  bool open = false;
  uint64_t largest = 0;
  uint64_t lastEnd = 0;
  const auto closeReport = [&] {
    if (largest < threshold) fails = true;
    open = false;
  };
  for (std::string line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > LogReader::kLongestLine) return ReferenceVerdict::noClaim;
    const bool opening = holds(line, kOpeningWords);
    const bool closing = holds(line, kClosingWords);
    const bool region = holds(line, kRegionMarker);
    const bool stops = holds(line, kStopsShortWords);
    const bool limit =
        holds(line, ") leaves ") || holds(line, " mappings that ");
    if (opening + closing + region + stops + limit > 1 || limit) {
      return ReferenceVerdict::noClaim;
    }
    if (opening) {
      if (open) fails = true;  // cut off by this one
      open = true;
      largest = 0;
      lastEnd = 0;
    } else if (closing) {
      if (!open) fails = true;  // its opening lost
      closeReport();
    } else if (region) {
      if (!open) {
        fails = true;  // its opening lost
        open = true;
        largest = 0;
        lastEnd = 0;
      }
      RegionLine parsed{};
      const bool read =
          parseRegionLinePlainly(line.data(), line.size(), &parsed);
      // Past 2^53 bytes the module's double is not the size.
      if (read && parsed.region.end > parsed.region.start &&
          parsed.region.size() > uint64_t{1} << 53) {
        return ReferenceVerdict::noClaim;
      }
      if (!read || !agrees(parsed) || parsed.region.start < lastEnd) {
        fails = true;
        continue;
      }
      lastEnd = parsed.region.end;
      if (parsed.region.size() > largest) largest = parsed.region.size();
    } else if (stops) {
      fails = true;  // stops short, or an alert with no report
    }
  }
  if (open) fails = true;  // cut off by the end
  return fails ? ReferenceVerdict::fails : ReferenceVerdict::passes;
}

namespace {

// The digits after the first "pid=" followed by one, in text; "" where none.
std::string plainWriter(const std::string &text) {
  for (size_t at = text.find("pid="); at != std::string::npos;
       at = text.find("pid=", at + 1)) {
    size_t end = at + 4;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end > at + 4) return text.substr(at + 4, end - at - 4);
  }
  return "";
}

}  // namespace

bool referenceTrendMayPass(const std::string &log, double ratePerReport,
                           bool byWriter, bool *claims) {
  *claims = false;
  if (readReference(log, 0) != ReferenceVerdict::passes) return true;
  // Every report is whole: an opening line, region lines, a closing line.
  struct Point {
    double x;
    double room;
  };
  std::map<std::string, std::vector<Point>> series;
  uint64_t number = 0;
  uint64_t largest = 0;
  std::string writer;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t opening = line.find(kOpeningWords);
    if (opening != std::string::npos) {
      ++number;
      largest = 0;
      size_t begin = 0;
      size_t stop = opening;
      while (begin < stop && (line[begin] == ' ' || line[begin] == '\t')) {
        ++begin;
      }
      while (stop > begin &&
             (line[stop - 1] == ' ' || line[stop - 1] == '\t')) {
        --stop;
      }
      const std::string label = line.substr(begin, stop - begin);
      writer = byWriter ? plainWriter(label.substr(0, 256)) : "";
      // Any other digit may be a time, which would order the series.
      std::string rest = label;
      const size_t found =
          writer.empty() ? std::string::npos : rest.find("pid=" + writer);
      if (found != std::string::npos) rest.erase(found, 4 + writer.size());
      if (std::any_of(rest.begin(), rest.end(),
                      [](char c) { return c >= '0' && c <= '9'; })) {
        return true;
      }
    } else if (line.find(kRegionMarker) != std::string::npos) {
      RegionLine parsed{};
      parseRegionLinePlainly(line.data(), line.size(), &parsed);
      largest = std::max(largest, parsed.region.size());
    } else if (line.find(kClosingWords) != std::string::npos) {
      series[writer].push_back(
          {static_cast<double>(number), static_cast<double>(largest)});
    }
  }
  if (series.size() > 64 || number > 1000) return true;
  *claims = true;
  for (const auto &[name, points] : series) {
    if (points.size() < 5) return false;
    std::vector<double> slopes;
    for (size_t i = 0; i < points.size(); ++i) {
      for (size_t j = i + 1; j < points.size(); ++j) {
        slopes.push_back((points[j].room - points[i].room) /
                         (points[j].x - points[i].x));
      }
    }
    std::sort(slopes.begin(), slopes.end());
    // The upper of the middle two, where there are two: the median is no
    // steeper a loss than it.
    const double median = slopes[slopes.size() / 2];
    if (-median > ratePerReport * (1 + 1e-9)) return false;
  }
  return true;
}
