// figure_text.cc: the report's figures as strings, and the limits' short
// names.
#include "reader/text/figure_text.h"

namespace {

// Appends what put(at) writes of value.
void appendFigure(std::string *text, uint64_t value,
                  char *(*put)(char *, uint64_t)) {
  char figure[kMostDigits];
  text->append(figure, static_cast<size_t>(put(figure, value) - figure));
}

}  // namespace

void appendMebibytes(std::string *text, uint64_t bytes) {
  appendFigure(text, bytes, putMebibytes);
}

void appendDecimal(std::string *text, uint64_t value) {
  appendFigure(text, value, putDecimal);
}

void appendAddress(std::string *text, uint64_t address) {
  appendFigure(text, address, putAddress);
}

std::string mebibytesText(uint64_t bytes) {
  std::string text;
  appendMebibytes(&text, bytes);
  return text;
}

std::string addressText(uint64_t address) {
  std::string text;
  appendAddress(&text, address);
  return text;
}

std::string limitShortName(std::string_view names) {
  // Without this the loop would not run, and no limit would show as a blank.
  if (names.empty()) return "-";
  std::string shown;
  while (!names.empty()) {
    const size_t end = names.find(", ");
    std::string_view name = names.substr(0, end);
    // The last name has no separator after it: npos + 2 would wrap to 1 and most of that name
    // would be read again.
    names = end == std::string_view::npos ? "" : names.substr(end + 2);
    if (!shown.empty()) shown += '+';
    // The prefix is tested first, so a name that starts with it is never taken for a count of
    // mappings, whatever follows. "RLIMIT_AS, vm.max_map_count" gives "AS", then "+maps"; a name
    // that fits neither stands whole.
    if (name.substr(0, 7) == "RLIMIT_") {
      shown += name.substr(7);
    } else if (name.find("map") != std::string_view::npos) {
      shown += "maps";
    } else {
      shown += name;
    }
  }
  return shown;
}
