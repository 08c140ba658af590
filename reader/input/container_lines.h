// container_lines.h: a log as a container runtime or the journal keeps it,
// one record a line, turned into its text's lines, each with its time.
#ifndef TARQUELLON_READER_INPUT_CONTAINER_LINES_H_
#define TARQUELLON_READER_INPUT_CONTAINER_LINES_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reader/input/json_record.h"
#include "reader/time/log_time.h"

// Between the decoded text (log_decoder.h) and the line reader. The form is
// worked out from the text's first line, never from the file's name:
// - Docker's json-file: {"log":"TEXT\n","stream":"stdout","time":TIME};
//   a "log" without its line end goes on in the stream's next record;
// - journalctl -o json: "MESSAGE" (a string, or an array of its bytes
//   where it is not UTF-8) and "__REALTIME_TIMESTAMP" (microseconds since
//   the epoch);
// - CRI (Kubernetes): TIME STREAM F TEXT, or P where the stream's next
//   line goes on with the same line;
// where TIME is RFC 3339 (2026-12-18T10:00:00.123456789Z). Any other text
// is a plain log, passed on as it is. A container's or the journal's lines
// are passed on framed (line_frame.h), one for each record, so that the
// reader's line numbers are the file's: a record that a later one goes on
// with is an empty line, and the line that ends it holds the whole text,
// with the time of its first record. Each line names its writer, as its
// report's series (series_judge.h): a container's stream ("stdout",
// "stderr"), a journal's "_PID" ("pid 1234"; none where it has none). A
// record that cannot be read (damaged
// JSON, a field missing, a time that is not one) becomes a note that names
// what is wrong. Only a journal's message of several lines is several lines.
class ContainerLines {
 public:
  using Text = std::function<void(const char *, size_t)>;
  enum class Form { undecided, plain, docker, journal, cri };
  // The longest record read; the rest of a longer one is named, not read.
  static constexpr size_t kLongestRecord = 1 << 20;

  // text takes the lines for the reader; framing is called once, before
  // the first framed line, where the lines are framed.
  ContainerLines(Text text, std::function<void()> framing);

  // Each line from here on is timed by when it arrived (arrived()), in
  // place of any time the log's records carry; a plain log's lines too.
  void timeByArrival() { byArrival_ = true; }
  // The time the text given next arrived.
  void arrived(const LogTime &now) { arrival_ = now; }

  void feed(const char *data, size_t size);
  // The last record, even without its line end, and the text of records
  // that no later record ended.
  void finish();

  Form form() const { return form_; }
  // Whether text from here on is passed on as it is, from where it was
  // given.
  bool passesThrough() const { return form_ == Form::plain && !byArrival_; }

 private:
  struct Pending {
    std::string text;
    std::optional<LogTime> time;
    bool open = false;
  };
  // The writers the log names: a container's streams, a journal's _PID.
  static const std::string kStreams[2];

  void decide();
  void take(const char *data, size_t size);
  void stampPlain(const char *data, size_t size);
  void record(const char *line, size_t size);
  void docker(const char *line, size_t size);
  void journal(const char *line, size_t size);
  void cri(const char *line, size_t size);
  // A record's text: the stream's pending text goes on with it, or ends.
  void piece(size_t stream, const std::string &text, bool ends,
             const std::optional<LogTime> &time);
  void lines(const std::string &text, const std::optional<LogTime> &time,
             const std::string &writer);
  void note(const std::string &what);
  void flush();

  Text text_;
  std::function<void()> framing_;
  Form form_ = Form::undecided;
  bool byArrival_ = false;
  LogTime arrival_;
  LogTime headArrival_;      // when the first line's first piece came
  LogTime recordArrival_;    // when record_'s first piece came
  LogTime lineArrival_;      // when the record being read began to come
  bool atLineStart_ = true;  // a plain log's, timed by arrival
  std::string head_;         // the text until its first line end
  std::string record_;       // a record until its line end
  bool tooLong_ = false;     // record_ is longer than kLongestRecord
  Pending pending_[2];       // stdout's and stderr's
  std::vector<JsonField> fields_;
  std::string problem_;
  std::string out_;  // framed lines not yet passed on
};

// A record's time: RFC 3339 with a part of a second of up to nine digits,
// as a container runtime writes it. False where text is not one.
bool readRfc3339(const std::string &text, LogTime *time);

#endif  // TARQUELLON_READER_INPUT_CONTAINER_LINES_H_
