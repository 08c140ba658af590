// html_page.cc: the page's markup filled in with its figures and data.
#include "reader/pictures/html_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "reader/pictures/page_assets.h"
#include "reader/text/figure_text.h"
#include "reader/text/text_escape.h"

namespace {

// Turns the figures, timeline buckets and map buckets of a log into the text of one HTML page.
// renderPage drives it: timelineData, mapData and forecastData each write a piece of one JSON
// object, then a single walk over the markup puts that object, the title, the table rows and the
// script in their marked places. The append helpers add to the end of the string they are given,
// so the order of calls is the order of the output. Nothing is kept between calls, and the buckets
// are only read, so they must be filled beforehand.
void appendNumber(std::string *out, double value) {
  char text[40];
  // Seventeen significant digits let a double be read back unchanged, and %g drops trailing zeros,
  // so 100.0 comes out as 100. The longest finite results take about 24 characters, well within
  // the buffer.
  std::snprintf(text, sizeof text, "%.17g", value);
  *out += text;
}

// One flat array of strings: region i sits at 2i and 2i + 1, its start before its end. No regions
// give [].
void appendAddresses(std::string *out, const std::vector<Region> &spans) {
  *out += '[';
  for (size_t i = 0; i < spans.size(); ++i) {
    if (i > 0) *out += ',';
    *out += '"';
    appendAddress(out, spans[i].start);
    *out += "\",\"";
    appendAddress(out, spans[i].end);
    *out += '"';
  }
  *out += ']';
}

std::string timelineData(const PageFigures &figures,
                         const TimelineBuckets &timeline) {
  std::string data = "{\"axis\":\"";
  data += figures.timeAxis ? "time" : "report";
  data += "\",\"zone\":";
  appendScriptJsonString(&data, figures.zone);
  data += ",\"zoneMinutes\":" + std::to_string(figures.zoneMinutes) +
          ",\"span\":" + std::to_string(timeline.span()) + ",\"points\":[";
  bool first = true;
  for (const auto &bucket : timeline.buckets()) {
    const TimelinePoint &point = bucket.item;
    if (!first) data += ',';
    first = false;
    data += '[';
    // The flag alone is not enough to read the time: a point without one falls back to its report
    // number rather than dereferencing an empty optional.
    if (figures.timeAxis && point.time) {
      appendNumber(&data, *point.time);
    } else {
      data += std::to_string(bucket.first);
    }
    // The order is fixed, as the script gets bare arrays without keys. A double holds these counts
    // exactly up to 2^53.
    for (const uint64_t value : {point.largest, point.room, point.total}) {
      data += ',';
      appendNumber(&data, static_cast<double>(value));
    }
    // The first report's number closes the point on either axis, so that a point placed by time
    // still names a report: [300,5,6,7,3].
    data += ',' + std::to_string(bucket.first) + ']';
  }
  return data + "]}";
}

std::string mapData(const PageFigures &figures, const MapBuckets &map) {
  // Where the reports came out of time order, a row's reports are no run
  // of numbers: the timeline finds a row by its stretch of time.
  const bool stretches = figures.timeAxis && map.reordered();
  std::string data = "{\"span\":" + std::to_string(map.span()) + ",\"top\":";
  // A top of 0 means that no 32-bit top fits, as with a region ending above 4 GiB, and is sent as
  // null.
  const uint64_t top = addressTop(map);
  if (top == 0) {
    data += "null";
  } else {
    data += '"';
    appendAddress(&data, top);
    data += '"';
  }
  data += ",\"rows\":[";
  bool first = true;
  for (const auto &bucket : map.buckets()) {
    const MapRow &row = bucket.item;
    if (!first) data += ',';
    first = false;
    // "report" is the one the row shows, the bucket's smallest largest block, and may differ from
    // "first", where the bucket begins.
    data += "{\"report\":" + std::to_string(row.report) +
            ",\"first\":" + std::to_string(bucket.first) +
            ",\"count\":" + std::to_string(bucket.count);
    if (stretches) {
      data += ",\"from\":";
      appendNumber(&data, bucket.earliest);
      data += ",\"to\":";
      appendNumber(&data, bucket.latest);
    }
    data += ",\"label\":";
    appendScriptJsonString(&data, row.label);
    data += ",\"time\":";
    if (row.time) {
      appendScriptJsonString(&data, isoTimeText(*row.time));
    } else {
      data += "null";
    }
    data +=
        row.timeInLabel ? ",\"timeInLabel\":true" : ",\"timeInLabel\":false";
    data += row.whole ? ",\"whole\":true" : ",\"whole\":false";
    data += row.joined ? ",\"joined\":true" : ",\"joined\":false";
    // Empty unless the row was joined; then one count for each span, in the order of "spans".
    data += ",\"counts\":[";
    for (size_t i = 0; i < row.joinedCounts.size(); ++i) {
      if (i > 0) data += ',';
      data += std::to_string(row.joinedCounts[i]);
    }
    data += ']';
    data += ",\"largest\":";
    // A size of 0 means the report listed no regions, so null is sent instead of an empty region's
    // addresses.
    if (row.largest > 0) {
      appendAddresses(&data, {row.largestRegion});
    } else {
      data += "null";
    }
    data += ",\"spans\":";
    appendAddresses(&data, row.spans);
    data += ",\"before\":";
    // null says there was no report before; [] says there was one, without regions.
    if (row.hasBefore) {
      appendAddresses(&data, row.before);
    } else {
      data += "null";
    }
    data += '}';
  }
  return data + "]}";
}

std::string forecastData(const PageFigures &figures) {
  if (!figures.forecast) return "null";
  std::string data = "{\"from\":[";
  appendNumber(&data, figures.fromX);
  data += ',';
  appendNumber(&data, figures.fromRoom);
  data += "],\"to\":[";
  appendNumber(&data, figures.toX);
  data += ',';
  appendNumber(&data, figures.toRoom);
  return data + "]}";
}

// "Name: text" as a row of the figures' table; a line of no name spans it.
void appendFigureRow(std::string *out, std::string_view line) {
  // Only the first ": " splits the line, so later ones stay in the text, and a colon with no space
  // after it does not split.
  const size_t colon = line.find(": ");
  if (colon == std::string_view::npos) {
    *out +=
        "<tr><td colspan=\"2\">" + xmlText(std::string(line)) + "</td></tr>\n";
    return;
  }
  *out += "<tr><th>" + xmlText(std::string(line.substr(0, colon))) +
          "</th><td>" + xmlText(std::string(line.substr(colon + 2))) +
          "</td></tr>\n";
}

std::string figureRows(const PageFigures &figures) {
  std::string rows;
  appendFigureRow(&rows, "Reports: " + std::to_string(figures.reports));
  std::string_view lines = figures.summary;
  while (!lines.empty()) {
    // With no newline left, substr takes the whole rest, so an unended last line still gets its
    // row. A closing newline leaves nothing behind and adds no blank row.
    const size_t end = lines.find('\n');
    appendFigureRow(&rows, lines.substr(0, end));
    if (end == std::string_view::npos) break;
    lines.remove_prefix(end + 1);
  }
  if (!figures.trend.empty()) appendFigureRow(&rows, figures.trend);
  return rows;
}

}  // namespace

TimelineBuckets timelineBuckets(size_t points) {
  // Each figure falls on its own, so 500, 600, 900 and 300, 700, 800 merge to 300, 600, 800;
  // report and time stay those of the earlier point.
  return TimelineBuckets(points, [](TimelinePoint &into, TimelinePoint &&from) {
    into.largest = std::min(into.largest, from.largest);
    into.room = std::min(into.room, from.room);
    into.total = std::min(into.total, from.total);
  });
}

std::string renderPage(const std::string &title, const PageFigures &figures,
                       const TimelineBuckets &timeline, const MapBuckets &map) {
  std::string data = "{\"timeline\":" + timelineData(figures, timeline) +
                     ",\"map\":" + mapData(figures, map) + ",\"threshold\":";
  if (figures.threshold > 0) {
    data += std::to_string(figures.threshold);
  } else {
    data += "null";
  }
  data += ",\"forecast\":" + forecastData(figures) + "}";

  // Each @@NAME@@ of the markup, in one pass, so that nothing filled in is
  // read again as a name.
  const std::string_view markup = kPageMarkup;
  std::string page;
  page.reserve(markup.size() + data.size() + std::strlen(kPageScript) + 4096);
  size_t at = 0;
  while (at < markup.size()) {
    const size_t open = markup.find("@@", at);
    // The search starts past the opening mark, which would otherwise be found as its own close.
    // With no opening mark, close is npos as well, so one test below ends both cases.
    const size_t close =
        open == std::string_view::npos ? open : markup.find("@@", open + 2);
    if (close == std::string_view::npos) {
      page.append(markup.substr(at));
      break;
    }
    page.append(markup.substr(at, open - at));
    // In "a@@TITLE@@b" open is 1 and close is 8, so the name is the 5 characters from 3, and the
    // walk goes on at 10.
    const std::string_view name = markup.substr(open + 2, close - open - 2);
    if (name == "TITLE") {
      page += xmlText(title);
    } else if (name == "FIGURES") {
      page += figureRows(figures);
    } else if (name == "DATA") {
      // Goes in as it is: its strings were escaped while the JSON was built, and escaping for
      // markup here would spoil the quotes.
      page += data;
    } else if (name == "SCRIPT") {
      page += kPageScript;
    } else {
      // An unknown name is copied with both its marks.
      page.append(markup.substr(open, close + 2 - open));
    }
    at = close + 2;
  }
  return page;
}
