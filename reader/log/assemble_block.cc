// assemble_block.cc: a classified block's reports, read where it was
// classified, and handed to the reader in the file's order.
#include <string>
#include <utility>

#include "reader/log/classified_block.h"
#include "reader/log/log_reader.h"
#include "reader/time/line_frame.h"

void LogReader::applyLines(const ClassifiedBlock &block, size_t from, size_t to,
                           uint64_t first) {
  for (size_t i = from; i < to; ++i) {
    const ClassifiedBlock::Line &line = block.lines[i];
    lineNumber_ = first + line.number + 1;
    LineClass kind;
    if (line.kind == LineClass::badRegion) {
      // Its figures, for its message.
      kind = classifyLine(block.text.data() + line.begin, line.size);
    } else {
      kind.kind = line.kind;
      if (line.kind == LineClass::region) {
        kind.parsed = RegionLine{0, line.region, 0};
      } else {
        kind.at = line.at();
      }
    }
    if (opensReport(line.kind) && line.timeSize > 0) {
      // TIME [RS WRITER] US TEXT
      const char *separator = block.text.data() + line.begin - 1;
      const char *writer = separator - line.writerSize;
      const char *time =
          (line.writerSize > 0 ? writer - 1 : separator) - line.timeSize;
      openingTime_ = frameTime(time, line.timeSize);
      openingWriter_.assign(writer, line.writerSize);
    }
    apply(kind, block.text.data() + line.begin, line.size);
  }
}

namespace {

// Keeps what a reader of one block gives, in its order, in the block.
class BlockSink : public LogSink {
 public:
  explicit BlockSink(ClassifiedBlock *block) : block_(block) {}

  void report(const LogReport &report) override {
    ClassifiedBlock &block = *block_;
    if (block.reportCount == block.reports.size()) block.reports.emplace_back();
    LogReport &kept = block.reports[block.reportCount];
    kept.number = report.number;
    if (kept.file != report.file) kept.file = report.file;
    kept.line = report.line;
    kept.label = report.label;
    kept.status = report.status;
    kept.reason = report.reason;
    kept.limits = report.limits;
    kept.lineTime = report.lineTime;
    if (kept.writer != report.writer) kept.writer = report.writer;
    // Worked out from the report as this thread made it; its regions are
    // copied only for a sink that reads them where the block is handed
    // on, so that thread reads a small record of each report.
    if (block.prepared == nullptr || block.prepared->add(report)) {
      kept.regions = report.regions;
    } else {
      kept.regions.clear();
    }
    block.events.push_back({true, block.reportCount++});
  }
  void problem(const std::string &where, const std::string &what) override {
    ClassifiedBlock &block = *block_;
    if (block.problemCount == block.problems.size())
      block.problems.emplace_back();
    block.problems[block.problemCount] = {where, what};
    block.events.push_back({false, block.problemCount++});
  }

 private:
  ClassifiedBlock *block_;
};

}  // namespace

void assembleBlock(ClassifiedBlock *block, const std::string &file,
                   uint64_t firstLine, uint64_t firstReport) {
  block->events.clear();
  block->reportCount = 0;
  block->problemCount = 0;
  if (block->prepared != nullptr) block->prepared->clear();
  size_t head = 0;
  while (head < block->lines.size() && !opensReport(block->lines[head].kind)) {
    ++head;
  }
  block->head = head;
  block->fromHead = 0;
  if (head == block->lines.size()) return;
  // From an opening line on, what came before changes nothing but the
  // numbers.
  BlockSink sink(block);
  LogReader reader(&sink);
  reader.file_ = file;
  reader.current_.file = file;
  reader.reports_ = firstReport;
  reader.applyLines(*block, head, block->lines.size(), firstLine);
  block->tailState = reader.state_;
  block->fromHead = reader.reports_ - firstReport;
  std::swap(block->tail, reader.current_);
}

void LogReader::feedAssembled(ClassifiedBlock *block) {
  const uint64_t first = lineNumber_;
  applyLines(*block, 0, block->head, first);
  if (block->head < block->lines.size()) {
    // The block's first opening line ends the report before it, as
    // onOpening would.
    lineNumber_ = first + block->lines[block->head].number + 1;
    if (state_ == ReportState::open) {
      mark(ReportStatus::cutOff,
           "no closing line before the next report, at line " +
               std::to_string(lineNumber_));
    }
    if (state_ != ReportState::none) finishReport();
    for (const ClassifiedBlock::Event &event : block->events) {
      if (!event.report) {
        const auto &[where, what] = block->problems[event.index];
        sink_->problem(where, what);
      } else if (block->prepared != nullptr) {
        sink_->report(block->reports[event.index], *block->prepared,
                      event.index);
      } else {
        sink_->report(block->reports[event.index]);
      }
    }
    std::swap(current_, block->tail);
    state_ = block->tailState;
    reports_ += block->fromHead;
    reportsInFile_ += block->fromHead;
  }
  lineNumber_ = first + block->lineCount;
}
