// limit_alert.cc: the limits an alert tells, and what each leaves.
#include "reader/log/limit_alert.h"

namespace {

// The fixed words around the figures the reader takes, as the module's
// formats (survey/report_words.h) print them.
constexpr std::string_view kRoomName = " limit (";
constexpr std::string_view kRoomLeaves = ") leaves ";
constexpr std::string_view kRoomToMap = "Mb to map";
constexpr std::string_view kMappingsName = " mappings that ";
constexpr std::string_view kMappingsInUse = " allows are in use, ";
constexpr std::string_view kMappingsLeft = " left";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// text as "%.3f" prints a count of MiB, in bytes (rounded down).
bool mebibytesOf(std::string_view text, uint64_t *bytes) {
  const size_t point = text.find('.');
  if (point == 0 || point == std::string_view::npos || point > 15 ||
      text.size() != point + 4) {
    return false;
  }
  uint64_t whole = 0;
  uint64_t thousandths = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == point) continue;
    if (!isDigit(text[i])) return false;
    uint64_t &into = i < point ? whole : thousandths;
    into = into * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  *bytes = (whole << 20) + thousandths * 1048576 / 1000;
  return true;
}

bool countOf(std::string_view text, uint64_t *count) {
  if (text.empty() || text.size() > 19) return false;
  uint64_t value = 0;
  for (const char c : text) {
    if (!isDigit(c)) return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  *count = value;
  return true;
}

void addName(NearerLimits *limits, std::string_view name) {
  if (!limits->names.empty()) limits->names += ", ";
  limits->names += name;
}

// Where several limits of a kind are reported, the one that leaves least
// binds.
void keepLeast(bool *reported, uint64_t *least, uint64_t left) {
  if (!*reported || left < *least) *least = left;
  *reported = true;
}

// "The WHAT limit (NAME, LIMITMb) leaves LEFTMb to map, ..." ending at
// leavesAt + kRoomLeaves.
bool readRoomLimit(std::string_view line, size_t leavesAt,
                   NearerLimits *limits) {
  const size_t nameAt = line.rfind(kRoomName, leavesAt);
  if (nameAt == std::string_view::npos) return false;
  const size_t nameBegin = nameAt + kRoomName.size();
  const size_t nameEnd = line.find(", ", nameBegin);
  if (nameEnd == std::string_view::npos || nameEnd >= leavesAt ||
      nameEnd == nameBegin) {
    return false;
  }
  const size_t leftBegin = leavesAt + kRoomLeaves.size();
  const size_t leftEnd = line.find(kRoomToMap, leftBegin);
  uint64_t left = 0;
  if (leftEnd == std::string_view::npos ||
      !mebibytesOf(line.substr(leftBegin, leftEnd - leftBegin), &left)) {
    return false;
  }
  addName(limits, line.substr(nameBegin, nameEnd - nameBegin));
  keepLeast(&limits->room, &limits->roomLeft, left);
  return true;
}

// "USED of the MOST mappings that NAME allows are in use, LEFT left",
// where kMappingsName stands at nameAt.
bool readMappingLimit(std::string_view line, size_t nameAt,
                      NearerLimits *limits) {
  const size_t nameBegin = nameAt + kMappingsName.size();
  const size_t nameEnd = line.find(kMappingsInUse, nameBegin);
  if (nameEnd == std::string_view::npos || nameEnd == nameBegin) return false;
  const size_t leftBegin = nameEnd + kMappingsInUse.size();
  const size_t leftEnd = line.find(kMappingsLeft, leftBegin);
  uint64_t left = 0;
  if (leftEnd == std::string_view::npos ||
      !countOf(line.substr(leftBegin, leftEnd - leftBegin), &left)) {
    return false;
  }
  addName(limits, line.substr(nameBegin, nameEnd - nameBegin));
  keepLeast(&limits->mappings, &limits->mappingsLeft, left);
  return true;
}

}  // namespace

bool readNearerLimits(std::string_view line, NearerLimits *limits) {
  bool any = false;
  for (size_t at = line.find(kRoomLeaves); at != std::string_view::npos;
       at = line.find(kRoomLeaves, at + 1)) {
    any = readRoomLimit(line, at, limits) || any;
  }
  for (size_t at = line.find(kMappingsName); at != std::string_view::npos;
       at = line.find(kMappingsName, at + 1)) {
    any = readMappingLimit(line, at, limits) || any;
  }
  return any;
}
