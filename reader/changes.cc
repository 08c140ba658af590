// changes.cc: groups of overlapping regions, before and after.
#include "reader/changes.h"

#include <cstddef>
#include <cstdint>

namespace {

// Compares two rising lists of regions and words each difference as one line of text.
// regionChanges walks both lists with an index into each, gathers overlapping regions into a
// group, and picks the wording from how many regions each list gave the group. The helpers above
// it only format: a pair of one and one goes through oneChanged, which asks endMoved about either
// end, and larger groups are spelled out by listText.
std::string rangeText(const Region &region) {
  return addressText(region.start) + ".." + addressText(region.end) + " (" +
         mebibytesText(region.size()) + " MiB)";
}

std::string listText(const std::vector<Region> &regions, size_t first,
                     size_t count) {
  std::string text;
  for (size_t i = first; i < first + count; ++i) {
    if (!text.empty()) text += ", ";
    text += rangeText(regions[i]);
  }
  return text;
}

// "shrunk at the start by 16.000 MiB", or "" where that end did not move.
std::string endMoved(const char *end, uint64_t was, uint64_t is,
                     bool growsDownward) {
  if (was == is) return "";
  // A region grows when its start falls or its end rises, so the same movement means opposite
  // things at the two ends. A start going from 0x2000000 to 0x1000000 reads "grown at the start by
  // 16.000 MiB".
  const bool grew = growsDownward ? is < was : is > was;
  // The smaller is taken from the larger because an unsigned difference would wrap.
  const uint64_t by = is > was ? is - was : was - is;
  return std::string(grew ? "grown" : "shrunk") + " at the " + end + " by " +
         mebibytesText(by) + " MiB";
}

std::string oneChanged(const Region &was, const Region &is) {
  std::string how = endMoved("start", was.start, is.start, true);
  const std::string atEnd = endMoved("end", was.end, is.end, false);
  if (!how.empty() && !atEnd.empty()) how += " and ";
  how += atEnd;
  return how + ": " + rangeText(was) + " -> " + rangeText(is);
}

}  // namespace

std::vector<std::string> regionChanges(const std::vector<Region> &before,
                                       const std::vector<Region> &after) {
  std::vector<std::string> changes;
  size_t i = 0;
  size_t j = 0;
  while (i < before.size() || j < after.size()) {
    // A group: the lowest region left, and every region of either list
    // that overlaps the group as it grows.
    const size_t firstBefore = i;
    const size_t firstAfter = j;
    const bool fromBefore =
        j == after.size() ||
        (i < before.size() && before[i].start <= after[j].start);
    // Ends are exclusive here: the tests below use <, so regions that merely touch stay in
    // separate groups. With 0..10 and 12..20 before and 5..15 after, the end goes 10, 15, 20, and
    // the group is two joined into one.
    uint64_t groupEnd = fromBefore ? before[i++].end : after[j++].end;
    for (bool grew = true; grew;) {
      grew = false;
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
    if (is == 0) {
      changes.push_back("gone: " + listText(before, firstBefore, was));
    } else if (was == 0) {
      changes.push_back("new: " + listText(after, firstAfter, is));
    } else if (was == 1 && is == 1) {
      // An unchanged region also forms a group of one and one, and must give no line.
      if (!(before[firstBefore] == after[firstAfter])) {
        changes.push_back(oneChanged(before[firstBefore], after[firstAfter]));
      }
    } else if (was == 1) {
      changes.push_back("split in " + std::to_string(is) + ": " +
                        rangeText(before[firstBefore]) + " -> " +
                        listText(after, firstAfter, is));
    } else if (is == 1) {
      changes.push_back(std::to_string(was) +
                        " joined: " + listText(before, firstBefore, was) +
                        " -> " + rangeText(after[firstAfter]));
    } else {
      changes.push_back(std::to_string(was) + " became " + std::to_string(is) +
                        ": " + listText(before, firstBefore, was) + " -> " +
                        listText(after, firstAfter, is));
    }
  }
  return changes;
}
