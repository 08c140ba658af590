// changes.cc: groups of overlapping regions, before and after, written
// straight into the output's buffer.
#include "reader/rows/changes.h"

#include "reader/text/figure_text.h"

namespace {

// Walks two sorted lists of regions side by side, gathers those that overlap into groups and
// writes one line for each group that differs. Writer appends the words and figures to the
// caller's string and hands it to spill when it grows too long. writeReportChanges sets a heading
// above the lines and the largest block below, ReportChanges supplies the regions of the report
// kept earlier, and regionChanges cuts the same lines apart into strings.
constexpr std::string_view kIndent = "        ";

class Writer {
 public:
  explicit Writer(const ChangeText &out) : out_(out), text_(*out.text) {}

  void put(std::string_view words) { text_.append(words); }
  void count(uint64_t value) { appendDecimal(&text_, value); }
  void mebibytes(uint64_t bytes) { appendMebibytes(&text_, bytes); }
  void range(const Region &region) {
    appendAddress(&text_, region.start);
    put("..");
    appendAddress(&text_, region.end);
    put(" (");
    appendMebibytes(&text_, region.size());
    put(" MiB)");
    spillIfFull();
  }
  void list(const std::vector<Region> &regions, size_t first, size_t count) {
    for (size_t i = first; i < first + count; ++i) {
      if (i > first) put(", ");
      range(regions[i]);
    }
  }
  // "shrunk at the start by 16.000 MiB", nothing where that end did not
  // move; whether it moved.
  bool endMoved(std::string_view end, uint64_t was, uint64_t is,
                bool growsDownward) {
    if (was == is) return false;
    // A start that moves to a lower address makes the region larger, while an end has to move
    // higher: a start going from 256 to 240 MiB has grown by 16 MiB.
    const bool grew = growsDownward ? is < was : is > was;
    put(grew ? "grown at the " : "shrunk at the ");
    put(end);
    put(" by ");
    mebibytes(is > was ? is - was : was - is);
    put(" MiB");
    return true;
  }
  void oneChanged(const Region &was, const Region &is) {
    const bool atStart = endMoved("start", was.start, is.start, true);
    if (atStart && was.end != is.end) put(" and ");
    endMoved("end", was.end, is.end, false);
    put(": ");
    range(was);
    put(" -> ");
    range(is);
  }
  // A line too long for the buffer is written in pieces: only the whole
  // output is seen.
  void spillIfFull() {
    // Checked after each region, so the text can pass kSpillBytes by what is written between two
    // checks. spill has to empty the string, or the next check hands over the same text again.
    if (out_.spill && text_.size() > ChangeText::kSpillBytes) {
      out_.spill(&text_);
    }
  }

 private:
  const ChangeText &out_;
  std::string &text_;
};

// Writes each change line, indented; how many.
size_t writeRegionChanges(const std::vector<Region> &before,
                          const std::vector<Region> &after, Writer *out) {
  size_t lines = 0;
  size_t i = 0;
  size_t j = 0;
  while (i < before.size() || j < after.size()) {
    // A group: the lowest region left, and every region of either list
    // that overlaps the group as it grows.
    const size_t firstBefore = i;
    const size_t firstAfter = j;
    // The size of after is tested first, so after[j] is not read past the end of the list.
    const bool fromBefore =
        j == after.size() ||
        (i < before.size() && before[i].start <= after[j].start);
    uint64_t groupEnd = fromBefore ? before[i++].end : after[j++].end;
    // Each region taken in can raise groupEnd and so bring in one from the other list. With 0..100
    // and 120..300 before, 50..200 and 250..400 after, groupEnd goes 100, 200, 300, 400, and a
    // pass that adds none ends the loop.
    for (bool grew = true; grew;) {
      grew = false;
      // A region that starts exactly at groupEnd only touches the group and is left for the next
      // one.
      if (i < before.size() && before[i].start < groupEnd) {
        if (before[i].end > groupEnd) groupEnd = before[i].end;
        ++i;
        grew = true;
      }
      if (j < after.size() && after[j].start < groupEnd) {
        if (after[j].end > groupEnd) groupEnd = after[j].end;
        ++j;
        grew = true;
      }
    }
    const size_t was = i - firstBefore;
    const size_t is = j - firstAfter;
    // A region that stayed as it was gets no line and is not counted, so 0 means nothing changed.
    if (was == 1 && is == 1 && before[firstBefore] == after[firstAfter]) {
      continue;
    }
    out->put(kIndent);
    if (is == 0) {
      out->put("gone: ");
      out->list(before, firstBefore, was);
    } else if (was == 0) {
      out->put("new: ");
      out->list(after, firstAfter, is);
    } else if (was == 1 && is == 1) {
      out->oneChanged(before[firstBefore], after[firstAfter]);
    } else {
      if (was == 1) {
        out->put("split in ");
        out->count(is);
        out->put(": ");
      } else {
        out->count(was);
        if (is == 1) {
          out->put(" joined: ");
        } else {
          out->put(" became ");
          out->count(is);
          out->put(": ");
        }
      }
      out->list(before, firstBefore, was);
      out->put(" -> ");
      out->list(after, firstAfter, is);
    }
    out->put("\n");
    ++lines;
  }
  return lines;
}

}  // namespace

bool writeReportChanges(const std::vector<Region> &before,
                        uint64_t largestBefore,
                        const std::vector<Region> &after, uint64_t largestAfter,
                        std::string_view heading, const ChangeText &out) {
  std::string &text = *out.text;
  const size_t start = text.size();
  Writer writer(out);
  writer.put(heading);
  // Text is given to spill only once a change is written.
  if (writeRegionChanges(before, after, &writer) == 0) {
    // Takes the heading off again and leaves what the caller's text held before.
    text.resize(start);
    return false;
  }
  writer.put(kIndent);
  writer.put("largest block: ");
  writer.mebibytes(largestBefore);
  writer.put(" -> ");
  writer.mebibytes(largestAfter);
  writer.put(" MiB");
  if (largestAfter != largestBefore) {
    writer.put(", ");
    writer.mebibytes(largestAfter < largestBefore
                         ? largestBefore - largestAfter
                         : largestAfter - largestBefore);
    writer.put(largestAfter < largestBefore ? " MiB lost" : " MiB gained");
  }
  writer.put("\n");
  // The closing line comes after the last region's check, so the size is tested once more.
  writer.spillIfFull();
  return true;
}

bool ReportChanges::write(const LogReport &report, uint64_t largest,
                          const ChangeText &out) const {
  // The result tells whether a report was there to compare with, not whether anything was written.
  if (!kept_) return false;
  writeReportChanges(regions_, largest_, report.regions, largest,
                     placed_ ? reportPlace(report) + ":\n" : std::string(),
                     out);
  return true;
}

void ReportChanges::keep(const LogReport &report, uint64_t largest) {
  // A copy, so the report itself need not last until the next write.
  regions_ = report.regions;
  largest_ = largest;
  kept_ = true;
}

std::vector<std::string> regionChanges(const std::vector<Region> &before,
                                       const std::vector<Region> &after) {
  std::string text;
  const ChangeText out{&text, nullptr};
  Writer writer(out);
  writeRegionChanges(before, after, &writer);
  std::vector<std::string> changes;
  // Each line ends in a newline, so find does not fail here. Stepping past kIndent drops the eight
  // spaces, and an empty text gives no changes.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    changes.push_back(
        text.substr(at + kIndent.size(), end - at - kIndent.size()));
    at = end + 1;
  }
  return changes;
}
