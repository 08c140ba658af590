// line_frame_test.cc: framed lines and notes as the line reader takes them
// apart, and their times read back.
#include "reader/time/line_frame.h"

#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(LineFrame, ANoteHoldsNoLineEnd) {
  struct Case {
    std::string note;
    std::string framed;
  };
  // A CR and LF together leave two spaces, as each is replaced by itself.
  const std::vector<Case> cases = {
      {"plain", "!plain\n"},
      {"two\nlines", "!two lines\n"},
      {"carriage\rreturn", "!carriage return\n"},
      {"ends\r\n", "!ends  \n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.framed);
    std::string out;
    appendFramedNote(&out, c.note);
    EXPECT_EQ(out, c.framed);
    // The size less one leaves out the line end, which unframeLine expects to be gone already.
    const FramedLine line = unframeLine(out.data(), out.size() - 1);
    EXPECT_TRUE(line.note);
    EXPECT_EQ(line.at, 1u);
  }
}

TEST(LineFrame, ATimedLineGivesItsTimeBack) {
  LogTime time;
  time.local = 1797588000;
  time.nanoseconds = 500000000;
  // One digit makes the half second come out as .5 and not as .500000000.
  time.fractionDigits = 1;
  time.zone = LogTime::Zone::utc;
  std::string out;
  appendFramedLine(&out, &time, "text", 4);
  ASSERT_EQ(out, "T2026-12-18T10:00:00.5Z\x1Ftext\n");
  const FramedLine line = unframeLine(out.data(), out.size() - 1);
  EXPECT_FALSE(line.note);
  // The time begins at 1, behind the T, so the separator's index less one is its size: 23 - 1 = 22
  // bytes.
  ASSERT_EQ(line.timeSize, out.find('\x1F') - 1);
  EXPECT_EQ(out.substr(line.at, 4), "text");
  const std::optional<LogTime> back = frameTime(out.data() + 1, line.timeSize);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->local, time.local);
  EXPECT_EQ(back->nanoseconds, time.nanoseconds);
}

// A writer between the time and the text; none on a line without a time.
TEST(LineFrame, AWriterLiesBetweenTheTimeAndTheText) {
  LogTime time;
  time.local = 1797588000;
  time.zone = LogTime::Zone::utc;
  std::string out;
  // The text holds a writer separator of its own. unframeLine stops at the first unit separator,
  // so that one stays part of the text.
  appendFramedLine(&out, &time, "a\x1Etext", 6, "pid 42");
  // The literal is split after \x1F because the a that follows is a hex digit and would be read
  // into the escape.
  ASSERT_EQ(out,
            "T2026-12-18T10:00:00Z\x1Epid 42\x1F"
            "a\x1Etext\n");
  const FramedLine line = unframeLine(out.data(), out.size() - 1);
  // The time fills bytes 1 to 20, the writer's separator is at 21 and the text's at 28, which
  // leaves 28 - 21 - 1 = 6 bytes of writer.
  EXPECT_EQ(line.timeSize, 20u);
  EXPECT_EQ(line.writerSize, 6u);
  EXPECT_EQ(out.substr(line.at, 6), "a\x1Etext");
  EXPECT_TRUE(frameTime(out.data() + 1, line.timeSize));
  std::string untimed;
  appendFramedLine(&untimed, nullptr, "text", 4, "stdout");
  EXPECT_EQ(untimed, "\x1Ftext\n");
  EXPECT_EQ(unframeLine(untimed.data(), untimed.size() - 1).writerSize, 0u);
}

}  // namespace
