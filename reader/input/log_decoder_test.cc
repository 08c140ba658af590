// log_decoder_test.cc: the same text from a log however it is kept, and the
// forms that are named rather than read.
#include "reader/input/log_decoder.h"

#include <zlib.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Feeds LogDecoder whole logs in pieces and compares the text its callback hands out, and the
// problem it names, with what each input should give. The inputs are built here: gzipped()
// compresses a text through zlib and utf16() re-encodes it, and the two are nested for a log that
// is both. decode() then runs one input through a fresh decoder and gathers text, outcome and
// problem in a Decoded. Most tests are tables of such inputs; one also drives a decoder directly
// beside zlib's own inflate to compare them after each piece.
const std::string kText =
    "10:00 Checking for free address space...\r\n"
    "10:00   1024.000Mb available from 0x40000000 to 0x80000000\r\n"
    "10:00 End of address space check \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n";

struct Decoded {
  std::string text;
  // Starts true so that the loop in decode() takes the first piece, and so that an input of no
  // bytes still goes on to finish().
  bool fed = true;
  bool finished = false;
  std::string problem;
};

// Decodes bytes in pieces of piece bytes.
Decoded decode(const std::string &bytes, size_t piece) {
  Decoded decoded;
  LogDecoder decoder([&decoded](const char *text, size_t size) {
    decoded.text.append(text, size);
  });
  // Stops at the first piece the decoder refuses, so nothing is fed after a failure. The last
  // piece may be shorter than the others.
  for (size_t at = 0; at < bytes.size() && decoded.fed; at += piece) {
    decoded.fed =
        decoder.feed(bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  // finish() is called only when every piece was taken, so finished means that neither step
  // failed. The problem is read either way.
  decoded.finished = decoded.fed && decoder.finish();
  decoded.problem = decoder.problem();
  return decoded;
}

std::string gzipped(const std::string &text) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY),
            Z_OK);
  // The output has to hold the whole result, since deflate() is called once with Z_FINISH and
  // returns Z_STREAM_END only if all of it fitted.
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32,
                  '\0');
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // Cuts off the unused zero bytes, which would otherwise follow the gzip member as part of the
  // input.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// text (UTF-8) as UTF-16, little- or big-endian, with its byte-order mark.
std::string utf16(const std::string &text, bool little, bool mark = true) {
  std::vector<unsigned> units;
  if (mark) units.push_back(0xFEFF);
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    unsigned code = c;
    size_t length = 1;
    // The lead byte is tested from the longest form down, because a lead byte of four also passes
    // the tests for three and two.
    if (c >= 0xF0) {
      code = c & 7u;
      length = 4;
    } else if (c >= 0xE0) {
      code = c & 15u;
      length = 3;
    } else if (c >= 0xC0) {
      code = c & 31u;
      length = 2;
    }
    for (size_t k = 1; k < length; ++k) {
      // Each further byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC, the euro
      // sign.
      code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 63u);
    }
    i += length;
    if (code >= 0x10000) {
      // Past 16 bits a character takes two surrogates: U+1F600 less 0x10000 is 0xF600, whose upper
      // ten bits give D83D and lower ten DE00.
      units.push_back(0xD800 + ((code - 0x10000) >> 10));
      units.push_back(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      units.push_back(code);
    }
  }
  std::string bytes;
  for (const unsigned unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes;
}

TEST(LogDecoder, ReadsTheSameTextHoweverTheLogIsKept) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"plain", kText},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + kText},
      {"UTF-16LE with a byte-order mark, as PowerShell 5.1 writes",
       utf16(kText, true)},
      {"UTF-16BE with a byte-order mark", utf16(kText, false)},
      {"gzip", gzipped(kText)},
      {"gzip of two members, as logrotate and cat leave them",
       gzipped(kText.substr(0, 50)) + gzipped(kText.substr(50))},
      {"UTF-16LE inside gzip", gzipped(utf16(kText, true))},
      {"UTF-8 with a byte-order mark inside gzip",
       gzipped("\xEF\xBB\xBF" + kText)},
  };
  for (const Case &c : cases) {
    // Pieces of one to seven bytes split byte-order marks, characters and gzip headers at many
    // places; the largest size takes each input here in one piece.
    for (const size_t piece :
         {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{1} << 20}) {
      SCOPED_TRACE(c.name + ", in pieces of " + std::to_string(piece));
      const Decoded decoded = decode(c.bytes, piece);
      EXPECT_TRUE(decoded.finished) << decoded.problem;
      EXPECT_EQ(decoded.text, kText);
    }
  }
}

// Many times the inflater's buffer from one small piece: all of it comes.
TEST(LogDecoder, InflatesMoreThanItsBufferHoldsFromOnePiece) {
  // A log of one report over and over deflates to a few hundredths.
  std::string big;
  while (big.size() < 8 * 1024 * 1024) big += kText;
  // Two members, the small one first, so the decoder must also pass from one to the next in the
  // midst of a piece.
  const std::string gzip = gzipped(kText) + gzipped(big);
  // The test rests on a small input that grows to over 8 MiB, so it stops here if the text did not
  // deflate that far.
  ASSERT_LT(gzip.size(), 64u * 1024);
  for (const size_t piece :
       {gzip.size(), size_t{4096}, size_t{1000}, size_t{1}}) {
    SCOPED_TRACE(piece);
    const Decoded decoded = decode(gzip, piece);
    EXPECT_TRUE(decoded.finished) << decoded.problem;
    EXPECT_EQ(decoded.text.size(), big.size() + kText.size());
    // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of text.
    EXPECT_TRUE(decoded.text == kText + big);
  }
  // Read live from a pipe, all that the bytes so far hold is given at
  // once, not with the next piece: as much as zlib gives with room for all.
  const std::string &live = gzip;
  std::string text;
  LogDecoder decoder(
      [&text](const char *data, size_t size) { text.append(data, size); });
  z_stream whole{};
  ASSERT_EQ(inflateInit2(&whole, 16 + MAX_WBITS), Z_OK);
  // One byte more than the whole text, so zlib never runs out of room and its output is held back
  // by its input alone.
  std::string all(kText.size() + big.size() + 1, '\0');
  whole.next_out = reinterpret_cast<Bytef *>(all.data());
  whole.avail_out = static_cast<uInt>(all.size());
  for (size_t at = 0; at < live.size(); at += 4096) {
    const size_t piece = std::min<size_t>(4096, live.size() - at);
    ASSERT_TRUE(decoder.feed(live.data() + at, piece));
    whole.next_in =
        reinterpret_cast<Bytef *>(const_cast<char *>(live.data() + at));
    whole.avail_in = static_cast<uInt>(piece);
    // inflate() stops at the end of a member even with input left, so it is called again for the
    // rest of the piece.
    while (inflate(&whole, Z_NO_FLUSH) == Z_STREAM_END && whole.avail_in > 0) {
      // inflateReset() sets total_out to 0, so the count is kept over it to stay a total of all
      // members. The output pointer is left where it was, and the next member's text follows on.
      const uLong made = whole.total_out;
      inflateReset(&whole);  // the next member
      whole.total_out = made;
    }
    ASSERT_EQ(text.size(), whole.total_out) << "after " << at + piece;
  }
  inflateEnd(&whole);
  EXPECT_TRUE(decoder.finish()) << decoder.problem();
}

TEST(LogDecoder, NamesWhatItCannotRead) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string problem;
    std::string text;  // what was passed on before the problem was found
    // Holds each of the short inputs whole; the cases that need the NULs to come in a later piece
    // set a smaller one.
    size_t piece = 4096;
  };
  const std::string gzip = gzipped(kText);
  std::string damaged = gzip;
  // XOR with a value other than 0 is sure to change the byte, and the middle of the file lies in
  // the deflate data, between header and trailer.
  damaged[damaged.size() / 2] =
      static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
  // The cut-off file loses nine bytes: the eight of the gzip trailer and the last of the deflate
  // data. In the last case the first piece is 64 bytes of x, and the NULs come in the second,
  // after 36 more.
  const std::vector<Case> cases = {
      {"xz",
       std::string("\xFD"
                   "7zXZ\0\0\x04",
                   8) +
           "rest",
       "compressed with xz, which is not read here: decompress it first", ""},
      {"zstd", "\x28\xB5\x2F\xFD\x04rest",
       "compressed with zstd, which is not read here: decompress it first", ""},
      {"bzip2", "BZh91AY&SYrest",
       "compressed with bzip2, which is not read here: decompress it first",
       ""},
      {"UTF-16 without a byte-order mark", utf16(kText, true, false),
       "not a text log: its first line holds NUL bytes", ""},
      {"a gzip file cut off", gzip.substr(0, gzip.size() - 9),
       "the gzip data ends early: the file is cut off", kText.substr(0, 0)},
      {"gzip data damaged", damaged, "the gzip data is damaged", ""},
      // Looked through for NULs on, where the first piece held no line end.
      {"UTF-16 without a byte-order mark after a line's first bytes",
       "abc" + utf16("def\n", true, false),
       "not a text log: its first line holds NUL bytes", "abc", 1},
      {"UTF-16 without a byte-order mark after a line's first piece",
       std::string(100, 'x') + utf16("def\n", true, false),
       "not a text log: its first line holds NUL bytes", std::string(100, 'x'),
       64},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded decoded = decode(c.bytes, c.piece);
    EXPECT_FALSE(decoded.finished);
    // Only the beginning is compared, so a problem may go on with further detail.
    EXPECT_EQ(decoded.problem.substr(0, c.problem.size()), c.problem);
  }
}

TEST(LogDecoder, KeepsEveryCharacterOfUtf16AndMarksWhatIsBroken) {
  struct Case {
    std::string name;
    std::string bytes;  // UTF-16, its byte-order mark first
    std::string text;
  };
  const std::string mark = "\xFF\xFE";
  // Strings with NULs are given their length, as a plain literal would end at the first one. Some
  // literals are split because a hex escape takes in every hex digit after it: an "a" straight
  // after \xD8 would become part of the number.
  const std::vector<Case> cases = {
      {"a pair of surrogates", mark + std::string("\x3D\xD8\x00\xDE", 4),
       "\xF0\x9F\x98\x80"},
      {"a high surrogate alone",
       mark + std::string("\x3D\xD8"
                          "a\0",
                          4),
       "\xEF\xBF\xBD"
       "a"},
      {"a low surrogate alone",
       mark + std::string("\x00\xDE"
                          "a\0",
                          4),
       "\xEF\xBF\xBD"
       "a"},
      {"an odd last byte", mark + std::string("a\0b", 3), "a\xEF\xBF\xBD"},
      {"a big-endian log cut after a 0x00 byte",
       std::string("\xFE\xFF\0a\0", 5), "a\xEF\xBF\xBD"},
      {"the last low surrogate, U+DFFF, alone",
       mark + std::string("\xFF\xDF"
                          "a\0",
                          4),
       "\xEF\xBF\xBD"
       "a"},
      {"U+E000, just past the surrogates", mark + std::string("\x00\xE0", 2),
       "\xEE\x80\x80"},
      {"a pair whose low half is U+DFFF: U+1F3FF",
       mark + std::string("\x3C\xD8\xFF\xDF", 4), "\xF0\x9F\x8F\xBF"},
      {"a high surrogate at the end", mark + std::string("a\0\x3D\xD8", 4),
       "a\xEF\xBF\xBD"},
      {"U+07FF and U+0800, two bytes and three",
       mark + std::string("\xFF\x07\x00\x08", 4), "\xDF\xBF\xE0\xA0\x80"},
      {"NULs after the first line, as a crash can leave them",
       std::string("line\n\0\0\0", 8), std::string("line\n\0\0\0", 8)},
      {"a NUL past the bytes looked through",
       std::string(LogDecoder::kProbeBytes, 'x') + std::string("\0y", 2),
       std::string(LogDecoder::kProbeBytes, 'x') + std::string("\0y", 2)},
      {"a text shorter than a byte-order mark", "ab", "ab"},
      {"nothing at all", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // One byte at a time splits every unit and every surrogate pair between calls, so the decoder
    // has to carry the halves over.
    const Decoded decoded = decode(c.bytes, 1);
    // Broken UTF-16 is no failure: the decoder finishes, with U+FFFD standing where a character
    // could not be made.
    EXPECT_TRUE(decoded.finished) << decoded.problem;
    EXPECT_EQ(decoded.text, c.text);
  }
}

}  // namespace
