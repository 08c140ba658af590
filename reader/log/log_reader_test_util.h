// log_reader_test_util.h: reads a log as tarquellon-read does and keeps what it
// found, for the reader's tests.
#ifndef TARQUELLON_READER_LOG_LOG_READER_TEST_UTIL_H_
#define TARQUELLON_READER_LOG_LOG_READER_TEST_UTIL_H_

#include <cstddef>
#include <string>
#include <vector>

#include "reader/log/log_reader.h"

struct ReadLog : LogSink {
  std::vector<LogReport> reports;
  std::string problems;  // "WHERE: WHAT\n" each
  // The reports shown ahead (LogSink::shown), and amended since.
  std::vector<LogReport> shownReports;
  std::vector<LogReport> amendedReports;

  void report(const LogReport &report) override { reports.push_back(report); }
  void shown(const LogReport &report) override {
    shownReports.push_back(report);
  }
  void amended(const LogReport &report) override {
    amendedReports.push_back(report);
  }
  void problem(const std::string &where, const std::string &what) override {
    problems += where + ": " + what + "\n";
  }
};

// Reads text as the file name, in pieces of piece bytes (0: at once).
inline ReadLog readLog(const std::string &text, size_t piece = 0,
                       const std::string &name = "log.txt") {
  ReadLog log;
  LogReader reader(&log);
  reader.beginFile(name);
  if (piece == 0) piece = text.size() + 1;
  for (size_t at = 0; at < text.size(); at += piece) {
    reader.feed(text.data() + at, std::min(piece, text.size() - at));
  }
  reader.endFile();
  return log;
}

// One report as "LINE [LABEL] STATUS REGIONS: REASON", for comparing.
inline std::string summary(const LogReport &report) {
  std::string text = std::to_string(report.line) + " [" + report.label + "] " +
                     statusText(report.status) + " " +
                     std::to_string(report.regions.size());
  if (!report.reason.empty()) text += ": " + report.reason;
  const NearerLimits &limits = report.limits;
  if (!limits.names.empty()) {
    text += " {" + limits.names;
    if (limits.room) text += " room " + std::to_string(limits.roomLeft);
    if (limits.mappings) text += " maps " + std::to_string(limits.mappingsLeft);
    text += "}";
  }
  return text;
}

inline std::vector<std::string> summaries(const ReadLog &log) {
  std::vector<std::string> all;
  for (const LogReport &report : log.reports) all.push_back(summary(report));
  return all;
}

#endif  // TARQUELLON_READER_LOG_LOG_READER_TEST_UTIL_H_
