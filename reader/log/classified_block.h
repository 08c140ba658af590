// classified_block.h: a block of whole lines, classified on any thread, and its
// reports, read there once the lines before it are known.
#ifndef TARQUELLON_READER_LOG_CLASSIFIED_BLOCK_H_
#define TARQUELLON_READER_LOG_CLASSIFIED_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reader/log/line_class.h"
#include "reader/log/log_sink.h"
#include "reader/log/report.h"
#include "reader/log/text_buffer.h"

// A block of whole lines, classified on any thread: the lines that are not the
// application's own, each by its place in the block and its number within
// it (from 0), and how many lines the block holds. Blocks are smaller than
// 4 GiB.
struct ClassifiedBlock {
  // 32 bytes: a region line's figure in MiB is not kept, only whether it
  // agrees (kind), and a line whose figure does not is read again for its
  // message; a line that is not a region line keeps its LineClass::at in
  // its region's place.
  struct Line {
    uint32_t number;
    uint32_t begin;
    uint32_t size;  // CR taken off, cut to LogReader::kLongestLine
    LineClass::Kind kind;
    uint8_t timeSize;  // a framed line's time, just before its separator
    // A framed line's writer, just before its text's separator (after the
    // time and the writer's own separator); 0: none.
    uint8_t writerSize;
    Region region;  // a region line's; else {at, 0}

    uint32_t at() const { return static_cast<uint32_t>(region.start); }
  };
  static_assert(sizeof(Line) == 32);
  TextBuffer text;
  std::vector<Line> lines;
  uint64_t lineCount = 0;
  // For each state a reader may be in before the block (by ReportState's
  // value): the reports the block begins, those begun before its first
  // opening line (lines[0, head)), and the state after the block.
  uint64_t begun[3] = {};
  uint64_t headBegun[3] = {};
  ReportState after[3] = {};
  bool framed = false;  // its lines are framed (line_frame.h)

  // Once the lines and reports before the block are known, its reports,
  // from its first opening line on, are read where it was classified
  // (assembleBlock): the lines before that one (lines[0, head)) belong to
  // the report that began before the block, and are the reader's to
  // apply. What the reports gave the sink, in its order: the reports
  // (reports[0, reportCount), with what prepared worked out of each) and
  // the problems (problems[0, problemCount)); then the last report, still
  // taking lines (tail, closed or not), for the reader to go on with.
  struct Event {
    bool report;   // else a problem
    size_t index;  // into reports or problems
  };
  size_t head = 0;
  std::vector<Event> events;
  std::vector<LogReport> reports;
  size_t reportCount = 0;
  std::vector<std::pair<std::string, std::string>> problems;  // where, what
  size_t problemCount = 0;
  std::unique_ptr<PreparedReports> prepared;  // null: none
  LogReport tail;
  ReportState tailState = ReportState::none;
  uint64_t fromHead = 0;  // the reports begun from the head on
};

// Room for a block of up to textBytes bytes of text, and for as many lines,
// reports and problems as so much text can hold: reserved once, so that
// the block's buffers never grow, and what a block does not fill takes no
// memory.
void reserveBlock(ClassifiedBlock *block, size_t textBytes);
// Tells every line of block.text (whole lines; the last one's line end may
// be missing at the end of a file), as LogReader::feed would.
void classifyBlock(ClassifiedBlock *block);
// Reads the reports of a classified block that begin in it, as a reader of
// file would that had read firstLine lines and begun firstReport reports
// before it.
void assembleBlock(ClassifiedBlock *block, const std::string &file,
                   uint64_t firstLine, uint64_t firstReport);

#endif  // TARQUELLON_READER_LOG_CLASSIFIED_BLOCK_H_
