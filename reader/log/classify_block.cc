// classify_block.cc: a block's lines classified, and what they do to a
// reader in each state it may find the block in.

#include "reader/log/classified_block.h"
#include "reader/log/line_ends.h"
#include "reader/log/log_reader.h"
#include "reader/time/line_frame.h"
#include "survey/report_words.h"

void reserveBlock(ClassifiedBlock *block, size_t textBytes) {
  // Every line that is not the application's own holds the region line's
  // words at least, and a line end; a report's opening words.
  constexpr size_t kShortestLine = sizeof kRegionMarker;
  constexpr size_t kShortestReport = sizeof kOpeningWords;
  block->text.reserve(textBytes);
  const size_t lines = textBytes / kShortestLine + 1;
  block->lines.reserve(lines);
  // A line gives at most one report or one problem.
  block->events.reserve(lines);
  block->reports.reserve(textBytes / kShortestReport + 1);
}

namespace {

// Adds the line at data[0, length), the block's number-th, to the block's
// lines unless it is the application's own.
void classifyBlockLine(ClassifiedBlock *block, char *data, size_t length,
                       uint64_t number) {
  size_t size =
      length <= LogReader::kLongestLine ? length : keepEnds(data, length);
  if (size > 0 && data[size - 1] == '\r') --size;
  FramedLine framed;
  LineClass kind;
  if (!block->framed) {
    kind = classifyLine(data, size);
  } else {
    framed = unframeLine(data, size);
    if (framed.note) {
      kind.kind = LineClass::note;
    } else {
      kind = classifyLine(data + framed.at, size - framed.at);
    }
  }
  if (kind.kind != LineClass::other) {
    const bool region =
        kind.kind == LineClass::region || kind.kind == LineClass::badRegion;
    block->lines.push_back(
        {static_cast<uint32_t>(number),
         static_cast<uint32_t>(data + framed.at - block->text.data()),
         static_cast<uint32_t>(size - framed.at), kind.kind,
         static_cast<uint8_t>(framed.timeSize < 256 ? framed.timeSize : 0),
         static_cast<uint8_t>(framed.writerSize < 256 ? framed.writerSize : 0),
         region ? kind.parsed.region : Region{kind.at, 0}});
  }
}

}  // namespace

void classifyBlock(ClassifiedBlock *block) {
  block->lines.clear();
  char *const begin = block->text.data();
  const size_t size = block->text.size();
  uint64_t number = 0;
  size_t lineBegin = 0;
  // A long line kept by its ends (keepEnds) moves only its own bytes: the
  // line ends after it stay where they were found.
  LineEnds ends(begin, size);
  while (ends.next()) {
    for (size_t i = 0; i < ends.count(); ++i) {
      const size_t lineEnd = ends[i];
      classifyBlockLine(block, begin + lineBegin, lineEnd - lineBegin,
                        number++);
      lineBegin = lineEnd + 1;
    }
  }
  // The last line, without its line end.
  if (lineBegin < size) {
    classifyBlockLine(block, begin + lineBegin, size - lineBegin, number++);
  }
  block->lineCount = number;
  // What the block does to a reader in each state it may find it in: the
  // three readings agree from the first region, opening or closing line
  // on (mostly the block's first), and are one from there.
  ReportState states[3] = {ReportState::none, ReportState::open,
                           ReportState::closed};
  uint64_t begun[3] = {};
  bool headDone = false;
  const std::vector<ClassifiedBlock::Line> &lines = block->lines;
  size_t i = 0;
  const auto agree = [&states] {
    return states[0] == states[1] && states[1] == states[2];
  };
  for (; i < lines.size() && !agree(); ++i) {
    if (!headDone && opensReport(lines[i].kind)) {
      for (int from = 0; from < 3; ++from) block->headBegun[from] = begun[from];
      headDone = true;
    }
    for (int from = 0; from < 3; ++from) {
      bool begins = false;
      states[from] = nextState(lines[i].kind, states[from], &begins);
      begun[from] += begins;
    }
  }
  uint64_t more = 0;
  ReportState state = states[0];
  for (; i < lines.size(); ++i) {
    const LineClass::Kind kind = lines[i].kind;
    if (kind == LineClass::region && state == ReportState::open) continue;
    if (!headDone && opensReport(kind)) {
      for (int from = 0; from < 3; ++from) {
        block->headBegun[from] = begun[from] + more;
      }
      headDone = true;
    }
    bool begins = false;
    state = nextState(kind, state, &begins);
    more += begins;
  }
  const bool agreed = agree();
  for (int from = 0; from < 3; ++from) {
    if (!headDone) block->headBegun[from] = begun[from] + more;
    block->begun[from] = begun[from] + more;
    block->after[from] = agreed ? state : states[from];
  }
}
