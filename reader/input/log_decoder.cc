// log_decoder.cc: gzip through zlib, and UTF-16 into UTF-8.
#include "reader/input/log_decoder.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

// feed() holds back this many bytes before it settles the container, so that one look at them can
// tell the forms apart.
constexpr size_t kContainerHead = 6;  // the longest magic below: xz's
// One turn of the loop in inflate() gives at most this much, and a piece that expands further
// takes several turns.
constexpr size_t kInflated = 256 * 1024;

// A head shorter than the magic is no match, so a log of one or two bytes can be asked about at
// finish() without reading past its end.
bool startsWith(const std::string &head, const char *magic, size_t size) {
  return head.size() >= size && std::memcmp(head.data(), magic, size) == 0;
}

// The compressed form that head begins, where it is one that is not read.
const char *unreadCompression(const std::string &head) {
  // The literal is split because the 7 is a hex digit and would be drawn into the escape before
  // it. The size is given since the magic ends in a NUL.
  if (startsWith(head,
                 "\xFD"
                 "7zXZ\0",
                 6))
    return "xz";
  if (startsWith(head, "\x28\xB5\x2F\xFD", 4)) return "zstd";
  // The fourth byte of bzip2 is a digit from 1 to 9. Asking for it keeps a text that merely starts
  // with "BZh" from being refused.
  if (head.size() >= 4 && startsWith(head, "BZh", 3) && head[3] >= '1' &&
      head[3] <= '9') {
    return "bzip2";
  }
  return nullptr;
}

// Appends one code point in one to four bytes. 0x20AC takes the three-byte branch: 0xE0 | 2, 0x80
// | 2 and 0x80 | 0x2C give E2 82 AC. Surrogates must be sorted out by the caller, as they would be
// encoded here like any other value.
void appendUtf8(std::string *out, unsigned code) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | code >> 6);
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | code >> 12);
    *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | code >> 18);
    *out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

constexpr unsigned kReplacement = 0xFFFD;

}  // namespace

// One gzip member after another, inflated into a fixed buffer.
class LogDecoder::Inflater {
 public:
  Inflater() : out_(kInflated) {
    // Null allocator fields make zlib use its own allocator, so the stream is cleared before it is
    // initialised.
    std::memset(&stream_, 0, sizeof stream_);
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer rather than its own
    // wrapper.
    ready_ = inflateInit2(&stream_, 16 + MAX_WBITS) == Z_OK;
  }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  // The stream owns memory that the destructor frees, so a copy would free it twice.
  Inflater(const Inflater &) = delete;
  Inflater &operator=(const Inflater &) = delete;

  // Inflates data, passing what comes out to out(data, size), which may
  // answer false to stop. "" or what is wrong.
  template <typename Out>
  std::string inflate(const char *data, size_t size, Out out) {
    if (!ready_) return "zlib could not start (out of memory)";
    stream_.next_in =
        reinterpret_cast<Bytef *>(const_cast<char *>(data));  // zlib's API
    stream_.avail_in = static_cast<uInt>(size);
    for (;;) {
      // The reset waits until there is more input. A member ending exactly at a piece's end thus
      // leaves ended_ true, which is how finish() tells a whole file from one cut off.
      if (ended_) {
        if (stream_.avail_in == 0) return "";
        // logrotate and cat make gzip files of several members.
        if (inflateReset(&stream_) != Z_OK) return "zlib could not go on";
        ended_ = false;
      }
      stream_.next_out = reinterpret_cast<Bytef *>(out_.data());
      stream_.avail_out = static_cast<uInt>(out_.size());
      const int result = ::inflate(&stream_, Z_NO_FLUSH);
      const size_t made = out_.size() - stream_.avail_out;
      // Output goes on before the result is judged, so text made ahead of damage still gets
      // through. A false answer means the decoder has already recorded its own problem, hence the
      // empty string.
      if (made > 0 && !out(out_.data(), made)) return "";
      // When the output buffer is full the loop goes round again even with no input left, since
      // zlib may be holding more. If it was not, that turn gives Z_BUF_ERROR, which here means a
      // pause and not damage.
      if (result == Z_STREAM_END) {
        ended_ = true;
      } else if (result == Z_BUF_ERROR ||
                 (result == Z_OK && stream_.avail_in == 0 &&
                  stream_.avail_out > 0)) {
        return "";  // all taken and given: it wants more input
      } else if (result != Z_OK) {
        return std::string("the gzip data is damaged (") +
               (stream_.msg != nullptr ? stream_.msg : "zlib error") + ")";
      }
    }
  }

  bool ended() const { return ended_; }

 private:
  z_stream stream_;
  bool ready_ = false;
  bool ended_ = false;
  std::vector<char> out_;
};

LogDecoder::LogDecoder(Text text) : text_(std::move(text)) {}
LogDecoder::~LogDecoder() = default;

// Keeps the first problem if called again, and returns false so that callers can fail and return
// in one statement.
bool LogDecoder::fail(const std::string &problem) {
  if (container_ != Container::failed) problem_ = problem;
  container_ = Container::failed;
  return false;
}

bool LogDecoder::feed(const char *data, size_t size) {
  if (container_ == Container::failed) return false;
  if (container_ == Container::undecided) {
    // With pieces of 4 and 5 bytes, the first is held whole. Of the second, 2 bytes complete the
    // head and the other 3 follow it below.
    const size_t wanted = kContainerHead - containerHead_.size();
    const size_t taken = size < wanted ? size : wanted;
    containerHead_.append(data, taken);
    if (containerHead_.size() < kContainerHead) return true;
    // This also passes on the held bytes, so it has to come before the rest of the piece.
    if (!decideContainer()) return false;
    data += taken;
    size -= taken;
  }
  return size == 0 || passContainer(data, size);
}

bool LogDecoder::finish() {
  // A log shorter than the container head is still undecided here, and its bytes have not been
  // passed on yet.
  if (container_ == Container::undecided && !decideContainer()) return false;
  if (container_ == Container::failed) return false;
  if (container_ == Container::gzip && !inflater_->ended()) {
    return fail("the gzip data ends early: the file is cut off");
  }
  // Text of fewer than three bytes is still held. This comes after the container's step, which may
  // be what put those bytes there.
  if (encoding_ == Encoding::undecided && !decideEncoding()) return false;
  // A pending byte of 0 is a real byte, so the empty state is -1. If both a surrogate and a byte
  // are waiting, one U+FFFD stands for the two.
  if (pendingByte_ >= 0 || pendingHigh_ != 0) {
    pendingByte_ = -1;
    pendingHigh_ = 0;
    utf8_.clear();
    appendUtf8(&utf8_, kReplacement);
    if (!emit(utf8_.data(), utf8_.size())) return false;
  }
  return container_ != Container::failed;
}

bool LogDecoder::decideContainer() {
  if (const char *form = unreadCompression(containerHead_)) {
    return fail(std::string("compressed with ") + form +
                ", which is not read here: decompress it first");
  }
  if (startsWith(containerHead_, "\x1F\x8B", 2)) {
    container_ = Container::gzip;
    inflater_ = std::make_unique<Inflater>();
  } else {
    container_ = Container::plain;
  }
  std::string head;
  // The head is emptied before it is passed on, and container_ is already set, so passContainer()
  // knows which way to send it.
  head.swap(containerHead_);
  return head.empty() || passContainer(head.data(), head.size());
}

bool LogDecoder::passContainer(const char *data, size_t size) {
  if (container_ == Container::plain) return passText(data, size);
  const std::string problem = inflater_->inflate(
      data, size,
      [this](const char *out, size_t made) { return passText(out, made); });
  // The text callback may have failed the decoder during inflation, and the inflater then reports
  // nothing.
  if (container_ == Container::failed) return false;
  return problem.empty() || fail(problem);
}

bool LogDecoder::passText(const char *data, size_t size) {
  if (encoding_ == Encoding::undecided) {
    const size_t wanted = 3 - textHead_.size();  // the UTF-8 mark's length
    const size_t taken = size < wanted ? size : wanted;
    textHead_.append(data, taken);
    if (textHead_.size() < 3) return true;
    data += taken;
    size -= taken;
    // Sends the held bytes, less any mark, back through passText() with the encoding now set, so
    // this branch is not entered again.
    if (!decideEncoding()) return false;
  }
  if (size == 0) return true;
  if (encoding_ == Encoding::utf8) return emit(data, size);
  utf8_.clear();
  const bool little = encoding_ == Encoding::utf16le;
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    // Units may be split between pieces, so the first byte of each waits in a member and not in a
    // local.
    if (pendingByte_ < 0) {
      pendingByte_ = byte;
      continue;
    }
    const unsigned unit = little ? (static_cast<unsigned>(byte) << 8 |
                                    static_cast<unsigned>(pendingByte_))
                                 : (static_cast<unsigned>(pendingByte_) << 8 |
                                    static_cast<unsigned>(byte));
    pendingByte_ = -1;
    if (pendingHigh_ != 0) {
      const unsigned high = pendingHigh_;
      pendingHigh_ = 0;
      if (unit >= 0xDC00 && unit < 0xE000) {
        // Each surrogate carries ten bits. 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200,
        // which is 0x1F600.
        appendUtf8(&utf8_, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      // The waiting surrogate had no partner. The present unit is still handled below, so 0xD83D
      // then 0x0061 gives U+FFFD and "a".
      appendUtf8(&utf8_, kReplacement);
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
      pendingHigh_ = unit;
    } else if (unit >= 0xDC00 && unit < 0xE000) {
      appendUtf8(&utf8_, kReplacement);
    } else {
      appendUtf8(&utf8_, unit);
    }
  }
  return emit(utf8_.data(), utf8_.size());
}

bool LogDecoder::decideEncoding() {
  std::string head;
  head.swap(textHead_);
  size_t skip = 0;
  if (startsWith(head, "\xEF\xBB\xBF", 3)) {
    encoding_ = Encoding::utf8;
    skip = 3;
  } else if (startsWith(head, "\xFF\xFE", 2)) {
    encoding_ = Encoding::utf16le;
    skip = 2;
  } else if (startsWith(head, "\xFE\xFF", 2)) {
    encoding_ = Encoding::utf16be;
    skip = 2;
  } else {
    encoding_ = Encoding::utf8;
  }
  return head.size() == skip ||
         passText(head.data() + skip, head.size() - skip);
}

bool LogDecoder::emit(const char *data, size_t size) {
  // Looks at decoded text, so the zero bytes of marked UTF-16 do not count. A newline sets probed_
  // to the limit and ends the search for good. Otherwise it goes on from piece to piece until
  // kProbeBytes have been seen.
  if (probed_ < kProbeBytes) {
    size_t look = size < kProbeBytes - probed_ ? size : kProbeBytes - probed_;
    const auto *lineEnd =
        static_cast<const char *>(std::memchr(data, '\n', look));
    if (lineEnd != nullptr) look = static_cast<size_t>(lineEnd - data);
    if (std::memchr(data, '\0', look) != nullptr) {
      return fail(
          "not a text log: its first line holds NUL bytes (UTF-16 without a "
          "byte-order mark, or not text at all)");
    }
    probed_ = lineEnd != nullptr ? kProbeBytes : probed_ + look;
  }
  text_(data, size);
  return true;
}
