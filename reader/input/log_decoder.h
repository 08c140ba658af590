// log_decoder.h: a log's bytes as they are kept (gzip or not, UTF-8 or
// UTF-16) turned into its text, as they stream past.
#ifndef TARQUELLON_READER_INPUT_LOG_DECODER_H_
#define TARQUELLON_READER_INPUT_LOG_DECODER_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// Recognised by a log's first bytes, never by its name:
// - gzip (as logrotate leaves it, members one after another) is inflated;
//   xz, zstd and bzip2 are named and not read;
// - a UTF-8 byte-order mark is dropped; UTF-16 with a byte-order mark, as
//   Windows PowerShell 5.1's ">" writes it, becomes UTF-8 (a lone surrogate
//   or an odd last byte as U+FFFD);
// - text with a NUL byte in its first line, within its first kProbeBytes
//   (UTF-16 without a byte-order mark, a binary file), is not a text log;
//   NUL bytes after it (the zeros a crash can leave at a log's end) are
//   the log's own.
class LogDecoder {
 public:
  using Text = std::function<void(const char *, size_t)>;
  static constexpr size_t kProbeBytes = 4096;

  explicit LogDecoder(Text text);
  ~LogDecoder();
  LogDecoder(const LogDecoder &) = delete;
  LogDecoder &operator=(const LogDecoder &) = delete;

  // Bytes of the log in pieces of any size. False once it cannot be read
  // as a log: problem() says why, and nothing more is passed on.
  bool feed(const char *data, size_t size);
  // At the end of the bytes: false where the log ends inside a compressed
  // stream, or was found unreadable.
  bool finish();
  const std::string &problem() const { return problem_; }
  // Whether the bytes from here on are passed on as they are, from where
  // they were given: plain UTF-8, its form worked out.
  bool passesThrough() const {
    return container_ == Container::plain && encoding_ == Encoding::utf8;
  }

 private:
  class Inflater;
  enum class Container { undecided, plain, gzip, failed };
  enum class Encoding { undecided, utf8, utf16le, utf16be };

  bool decideContainer();
  bool passContainer(const char *data, size_t size);
  bool passText(const char *data, size_t size);
  bool decideEncoding();
  bool emit(const char *data, size_t size);
  bool fail(const std::string &problem);

  Text text_;
  Container container_ = Container::undecided;
  Encoding encoding_ = Encoding::undecided;
  std::string containerHead_;  // the first bytes, until the form is known
  std::string textHead_;       // the text's first bytes, until its encoding
  std::unique_ptr<Inflater> inflater_;
  size_t probed_ = 0;  // first-line bytes looked through for a NUL
  // UTF-16: a byte of a unit not yet whole, and a high surrogate waiting
  // for its low one.
  int pendingByte_ = -1;
  unsigned pendingHigh_ = 0;
  std::string utf8_;  // UTF-16 decoded, reused
  std::string problem_;
};

#endif  // TARQUELLON_READER_INPUT_LOG_DECODER_H_
