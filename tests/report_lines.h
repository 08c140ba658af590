// report_lines.h: the report's fixed lines, and its region lines read back.
#ifndef TARQUELLON_TESTS_REPORT_LINES_H_
#define TARQUELLON_TESTS_REPORT_LINES_H_

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// Sizes the tests lay out their spaces in.
constexpr uintptr_t kMiB = 0x100000;
constexpr uintptr_t kPage = 0x1000;

// The lines that open and close every report, as its reader expects them.
inline const std::string kReportOpening =
    "Checking for free address space...\n";
inline const std::string kReportClosing = "End of address space check\n";

// A report that holds lines (each ending in "\n") between the two.
inline std::string reportOf(const std::string &lines) {
  return kReportOpening + lines + kReportClosing;
}

// Whether text is one report, opening and closing line included.
inline bool isOneReport(const std::string &text) {
  return text.size() >= kReportOpening.size() + kReportClosing.size() &&
         text.compare(0, kReportOpening.size(), kReportOpening) == 0 &&
         text.compare(text.size() - kReportClosing.size(),
                      kReportClosing.size(), kReportClosing) == 0;
}

// What the alert says of a report that stopped short at address.
inline std::string stopsShortAt(uintmax_t address, const std::string &reason) {
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%08llX",
                static_cast<unsigned long long>(address));
  return "The free address-space report stops short at " + std::string(hex) +
         ": " + reason;
}

struct ReportLine {
  std::string size;  // as printed, such as "16.004"
  uintmax_t start;
  uintmax_t end;
};

// The region lines of report, in order; a line of another form is kept with
// an empty size so that a test sees it.
inline std::vector<ReportLine> regionLines(const std::string &report) {
  std::vector<ReportLine> lines;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("  ", 0) != 0) continue;
    char size[32] = {};
    uintmax_t start = 0;
    uintmax_t end = 0;
    int used = 0;
    const bool parsed = std::sscanf(line.c_str(),
                                    "  %31[0-9.]Mb available from 0x%" SCNxMAX
                                    " to 0x%" SCNxMAX "%n",
                                    size, &start, &end, &used) == 3 &&
                        static_cast<size_t>(used) == line.size();
    lines.push_back(parsed ? ReportLine{size, start, end}
                           : ReportLine{"", 0, 0});
  }
  return lines;
}

#endif  // TARQUELLON_TESTS_REPORT_LINES_H_
