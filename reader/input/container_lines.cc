// container_lines.cc: the form worked out from the first line, then each
// record read into its framed line.
#include "reader/input/container_lines.h"

#include <cstring>
#include <string_view>

#include "reader/time/label_time.h"
#include "reader/time/line_frame.h"

namespace {

// Framed lines are passed on in pieces of about this much.
constexpr size_t kOutBytes = 1 << 16;

// The order matters: readJsonRecord fills fields_ in the order of the names asked, so docker()
// reads the log text at 0, the stream at 1 and the time at 2.
const std::vector<std::string> kDockerFields = {"log", "stream", "time"};
const std::vector<std::string> kJournalFields = {
    "MESSAGE", "__REALTIME_TIMESTAMP", "_PID"};

// The index is the stream's place in kStreams and in pending_; a name other than "stderr" counts
// as stdout.
size_t streamIndex(std::string_view name) { return name == "stderr" ? 1 : 0; }

// Empty text, signs and spaces are refused, so std::stoull in journal() gets digits alone and
// cannot throw for want of them.
bool isDigits(const std::string &text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A CRI line's parts: TIME STREAM TAG TEXT, each after one space.
struct CriLine {
  std::string_view time;
  std::string_view stream;
  bool partial = false;
  std::string_view text;
};

// The parts are views into line, so they hold no longer than its bytes do. On false some of them
// may already be set: use them only on true.
bool splitCri(std::string_view line, CriLine *parts) {
  const size_t timeEnd = line.find(' ');
  if (timeEnd == std::string_view::npos) return false;
  const size_t streamEnd = line.find(' ', timeEnd + 1);
  if (streamEnd == std::string_view::npos) return false;
  parts->time = line.substr(0, timeEnd);
  parts->stream = line.substr(timeEnd + 1, streamEnd - timeEnd - 1);
  if (parts->stream != "stdout" && parts->stream != "stderr") return false;
  size_t tagEnd = line.find(' ', streamEnd + 1);
  // A line may stop at its tag ("TIME stdout F"): the tag then runs to the line's end and the text
  // is empty.
  if (tagEnd == std::string_view::npos) tagEnd = line.size();
  // Tags may come several, joined by ':'; the first tells F or P.
  std::string_view tag = line.substr(streamEnd + 1, tagEnd - streamEnd - 1);
  tag = tag.substr(0, tag.find(':'));
  if (tag != "F" && tag != "P") return false;
  parts->partial = tag == "P";
  // One space is taken off after the tag and no more: "P   1024.000Mb" keeps the text's own two
  // leading spaces.
  parts->text = tagEnd < line.size() ? line.substr(tagEnd + 1) : "";
  return true;
}

}  // namespace

bool readRfc3339(const std::string &text, LogTime *time) {
  // The shortest form, 2026-12-18T10:00:00Z, has 20 characters; the size is tested first so that
  // text[10] exists.
  if (text.size() < 20 || text[10] != 'T') return false;
  const LabelTime found = findLabelTime(text);
  if (found.kind != LabelTime::Kind::dated ||
      found.dated.zone == LogTime::Zone::none) {
    return false;
  }
  // Found at its start, and the whole of it, as it is written back.
  if (isoTimeText(found.dated) != text) return false;
  *time = found.dated;
  return true;
}

ContainerLines::ContainerLines(Text text, std::function<void()> framing)
    : text_(std::move(text)), framing_(std::move(framing)) {}

// Until the first line is whole its bytes gather in head_, over as many calls as it takes. Then
// decide() settles the form and hands them on, and what is left of this call's data follows
// through take().
void ContainerLines::feed(const char *data, size_t size) {
  if (form_ == Form::undecided) {
    const auto *newline =
        static_cast<const char *>(std::memchr(data, '\n', size));
    // The line end is counted in, so that decide() passes on the complete first line.
    const size_t wanted =
        newline == nullptr ? size : static_cast<size_t>(newline - data) + 1;
    const size_t room = kLongestRecord - head_.size();
    const size_t taken = wanted < room ? wanted : room;
    if (head_.empty()) headArrival_ = arrival_;
    head_.append(data, taken);
    // A first line without an end is not waited for past kLongestRecord: the form is then decided
    // from what is held.
    if (newline == nullptr && head_.size() < kLongestRecord) return;
    data += taken;
    size -= taken;
    decide();
  }
  if (size > 0) take(data, size);
  flush();
}

void ContainerLines::finish() {
  if (form_ == Form::undecided) decide();
  if (form_ != Form::plain) {
    // Set before record(), which may stamp the line with it. The text left in record_ had no line
    // end, so take() could not read it.
    lineArrival_ = recordArrival_;
    if (!record_.empty() || tooLong_) record(record_.data(), record_.size());
    record_.clear();
    for (size_t stream = 0; stream < 2; ++stream) {
      Pending &pending = pending_[stream];
      if (pending.open) lines(pending.text, pending.time, kStreams[stream]);
      pending = Pending{};
    }
  }
  flush();
  out_.shrink_to_fit();
}

void ContainerLines::decide() {
  std::string_view first(head_);
  // The line feed goes first, as the carriage return stands before it in CR LF.
  if (!first.empty() && first.back() == '\n') first.remove_suffix(1);
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  form_ = Form::plain;
  CriLine cri;
  LogTime time;
  if (!first.empty() && first.front() == '{') {
    // The places in fields_ here follow this list, not kDockerFields: 1 is "time", where docker()
    // finds the stream.
    static const std::vector<std::string> kTold = {"log", "time",
                                                   "__REALTIME_TIMESTAMP"};
    if (readJsonRecord(first.data(), first.size(), kTold, &fields_,
                       &problem_)) {
      if (fields_[0].kind == JsonField::Kind::text &&
          fields_[1].kind == JsonField::Kind::text) {
        form_ = Form::docker;
      } else if (fields_[2].kind != JsonField::Kind::absent) {
        form_ = Form::journal;
      }
    }
  } else if (splitCri(first, &cri) &&
             readRfc3339(std::string(cri.time), &time)) {
    form_ = Form::cri;
  }
  // The reader must know that lines are framed before take() passes it the first one. The form is
  // settled once, so this is called at most once.
  if (form_ != Form::plain || byArrival_) framing_();
  std::string head;
  head.swap(head_);
  const LogTime arrival = arrival_;
  // The held line is timed by its first piece, not by the piece that completed it; the newer
  // arrival is put back for the text after it.
  arrival_ = headArrival_;
  if (!head.empty()) take(head.data(), head.size());
  arrival_ = arrival;
}

// A record that lies whole in data is read in place. One that spans calls is gathered in record_,
// which never grows past kLongestRecord, so room cannot wrap below zero.
void ContainerLines::take(const char *data, size_t size) {
  if (form_ == Form::plain) {
    if (byArrival_) {
      stampPlain(data, size);
    } else {
      flush();
      text_(data, size);
    }
    return;
  }
  while (size > 0) {
    const auto *newline =
        static_cast<const char *>(std::memchr(data, '\n', size));
    const size_t length =
        newline == nullptr ? size : static_cast<size_t>(newline - data);
    const size_t room = kLongestRecord - record_.size();
    // A record of exactly kLongestRecord bytes still fits. The flag outlasts this call, as the
    // record's end may come in a later one.
    if (length > room) tooLong_ = true;
    if (newline == nullptr) {
      if (record_.empty()) recordArrival_ = arrival_;
      record_.append(data, length < room ? length : room);
      return;
    }
    if (record_.empty() && !tooLong_) {
      lineArrival_ = arrival_;
      record(data, length);
    } else {
      lineArrival_ = record_.empty() ? arrival_ : recordArrival_;
      record_.append(data, length < room ? length : room);
      record(record_.data(), record_.size());
      record_.clear();
    }
    tooLong_ = false;
    data += length + 1;
    size -= length + 1;
    if (out_.size() >= kOutBytes) flush();
  }
}

// A line gets one stamp, at its first byte. With "ab" arriving first and "c\nd" after it, "abc"
// has the first time and "d" the second.
void ContainerLines::stampPlain(const char *data, size_t size) {
  while (size > 0) {
    if (atLineStart_) {
      out_ += kFrameTimed;
      appendIsoTime(&out_, arrival_);
      out_ += kFrameText;
      atLineStart_ = false;
    }
    const auto *newline =
        static_cast<const char *>(std::memchr(data, '\n', size));
    const size_t length =
        newline == nullptr ? size : static_cast<size_t>(newline - data) + 1;
    out_.append(data, length);
    atLineStart_ = newline != nullptr;
    data += length;
    size -= length;
  }
}

void ContainerLines::record(const char *line, size_t size) {
  if (tooLong_) {
    note("a record longer than " + std::to_string(kLongestRecord >> 20) +
         " MiB: not read");
    return;
  }
  if (size > 0 && line[size - 1] == '\r') --size;
  // A blank record still takes its line, to keep the count, and leaves a stream's pending text
  // open.
  if (size == 0) {
    out_ += '\n';
    return;
  }
  switch (form_) {
    case Form::docker:
      docker(line, size);
      return;
    case Form::journal:
      journal(line, size);
      return;
    case Form::cri:
      cri(line, size);
      return;
    case Form::undecided:
    case Form::plain:
      return;
  }
}

const std::string ContainerLines::kStreams[2] = {"stdout", "stderr"};

void ContainerLines::docker(const char *line, size_t size) {
  if (!readJsonRecord(line, size, kDockerFields, &fields_, &problem_)) {
    note("damaged JSON, " + problem_ + ": a Docker log record not read");
    return;
  }
  const JsonField &log = fields_[0];
  if (log.kind != JsonField::Kind::text) {
    note("a Docker log record without its \"log\" text");
    return;
  }
  // By arrival this stands, and the record's own "time" is not looked at.
  LogTime time = lineArrival_;
  if (!byArrival_ && (fields_[2].kind != JsonField::Kind::text ||
                      !readRfc3339(fields_[2].value, &time))) {
    note("a Docker log record whose \"time\" is not an RFC 3339 time");
    return;
  }
  // Docker's mark of a finished line is the line feed within "log"; without it, an empty "log"
  // included, the text goes on in the stream's next record.
  const bool ends = !log.value.empty() && log.value.back() == '\n';
  std::string text = log.value;
  if (ends) text.pop_back();
  piece(streamIndex(fields_[1].value), text, ends, time);
}

void ContainerLines::journal(const char *line, size_t size) {
  if (!readJsonRecord(line, size, kJournalFields, &fields_, &problem_)) {
    note("damaged JSON, " + problem_ + ": a journal record not read");
    return;
  }
  const JsonField &stamp = fields_[1];
  LogTime time = lineArrival_;
  if (!byArrival_) {
    // Microseconds since the epoch, up to the year 9999.
    constexpr uint64_t kLatest = 253402300799999999;
    // The tests go in this order for std::stoull's sake: at most 18 digits always fit in 64 bits,
    // so the comparison with kLatest cannot overflow.
    if ((stamp.kind != JsonField::Kind::text &&
         stamp.kind != JsonField::Kind::number) ||
        !isDigits(stamp.value) || stamp.value.size() > 18 ||
        std::stoull(stamp.value) > kLatest) {
      note(
          "a journal record whose __REALTIME_TIMESTAMP is not microseconds "
          "since the epoch");
      return;
    }
    const uint64_t micro = std::stoull(stamp.value);
    time = LogTime{};
    // 1766052002500005 gives 1766052002 s and 500005 µs, kept as 500005000 ns and written with six
    // digits, .500005.
    time.local = static_cast<int64_t>(micro / 1000000);
    time.nanoseconds = static_cast<uint32_t>(micro % 1000000) * 1000;
    time.fractionDigits = 6;
    time.zone = LogTime::Zone::utc;
  }
  // The writing process, where the record names it by its number.
  const JsonField &pid = fields_[2];
  // A _PID that fails this leaves the line without a writer; the record is read all the same.
  const bool named = (pid.kind == JsonField::Kind::text ||
                      pid.kind == JsonField::Kind::number) &&
                     isDigits(pid.value) && pid.value.size() <= 10;
  const std::string writer = named ? "pid " + pid.value : std::string();
  const JsonField &message = fields_[0];
  switch (message.kind) {
    case JsonField::Kind::absent:
      lines("", time, writer);
      return;
    case JsonField::Kind::text:
    case JsonField::Kind::bytes: {
      std::string text = message.value;
      // One closing line feed is dropped, or lines() would add an empty line after the message.
      if (!text.empty() && text.back() == '\n') text.pop_back();
      lines(text, time, writer);
      return;
    }
    case JsonField::Kind::null:
      note(
          "a journal record whose MESSAGE is null: longer than journalctl "
          "shows it without --all");
      return;
    case JsonField::Kind::number:
    case JsonField::Kind::other:
      note("a journal record whose MESSAGE is neither text nor bytes");
      return;
  }
}

void ContainerLines::cri(const char *line, size_t size) {
  CriLine parts;
  if (!splitCri(std::string_view(line, size), &parts)) {
    note("not a line of a CRI log (TIME STREAM F|P TEXT)");
    return;
  }
  LogTime time = lineArrival_;
  if (!byArrival_ && !readRfc3339(std::string(parts.time), &time)) {
    note("a CRI log line whose time is not an RFC 3339 time");
    return;
  }
  piece(streamIndex(parts.stream), std::string(parts.text), !parts.partial,
        time);
}

void ContainerLines::piece(size_t stream, const std::string &text, bool ends,
                           const std::optional<LogTime> &time) {
  Pending &pending = pending_[stream];
  if (!pending.open) {
    if (ends) {
      lines(text, time, kStreams[stream]);
      return;
    }
    pending.open = true;
    pending.time = time;
    pending.text.clear();
  }
  // The joined text is held to kLongestRecord as a record is; what comes past that is left out.
  const size_t room = kLongestRecord - pending.text.size();
  pending.text.append(text, 0, text.size() < room ? text.size() : room);
  if (!ends) {
    out_ += '\n';  // its text goes on, in the line that ends it
    return;
  }
  lines(pending.text, pending.time, kStreams[stream]);
  pending = Pending{};
}

// Empty text still gives one framed line, and "a\nb" gives two with the same time and writer.
void ContainerLines::lines(const std::string &text,
                           const std::optional<LogTime> &time,
                           const std::string &writer) {
  const LogTime *stamp = time ? &*time : nullptr;
  size_t begin = 0;
  for (;;) {
    const size_t end = text.find('\n', begin);
    const size_t stop = end == std::string::npos ? text.size() : end;
    appendFramedLine(&out_, stamp, text.data() + begin, stop - begin, writer);
    if (end == std::string::npos) return;
    begin = end + 1;
  }
}

void ContainerLines::note(const std::string &what) {
  appendFramedNote(&out_, what);
}

void ContainerLines::flush() {
  if (out_.empty()) return;
  text_(out_.data(), out_.size());
  // Cleared after the call, as text_ is given out_'s own bytes: a receiver that keeps them must
  // copy them before it returns. The capacity stays for the next lines.
  out_.clear();
}
