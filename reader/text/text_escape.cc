// text_escape.cc: UTF-8 checked, control characters shown, long text cut.
#include "reader/text/text_escape.h"

#include <algorithm>

#include "nlohmann/json.hpp"

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kEllipsis[] = "\xE2\x80\xA6";     // U+2026

bool isControl(uint32_t code) {
  return code < 0x20 || (code >= 0x7f && code < 0xa0);
}

// A character that ends a line where it is not a control (U+2028, U+2029)
// or turns the text's direction around what follows it (the marks and the
// embeddings, overrides and isolates), so that a name could show what it
// does not hold.
bool movesText(uint32_t code) {
  return code == 0x2028 || code == 0x2029 || code == 0x200e || code == 0x200f ||
         code == 0x61c || (code >= 0x202a && code <= 0x202e) ||
         (code >= 0x2066 && code <= 0x2069);
}

// One character as the terminal is to show it.
void appendShown(std::string *out, std::string_view text, size_t at,
                 size_t length, uint32_t code) {
  static const char kHex[] = "0123456789ABCDEF";
  if (length == 0) {
    *out += kReplacement;
  } else if (isControl(code)) {
    // C1 controls are escaped by their code point, which fits a byte.
    *out += "\\x";
    *out += kHex[code >> 4 & 15];
    *out += kHex[code & 15];
  } else if (movesText(code)) {
    *out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
      *out += kHex[code >> shift & 15];
  } else {
    out->append(text, at, length);
  }
}

// The columns a character takes as appendShown shows it.
size_t widthOf(size_t length, uint32_t code) {
  if (length == 0) return 1;
  if (isControl(code)) return 4;
  return movesText(code) ? 6 : 1;
}

// Calls each(at, length, code) for every character of text: length 0 for
// bytes that are not UTF-8, as many as one U+FFFD stands for.
template <typename Each>
void forEachCharacter(std::string_view text, Each each) {
  for (size_t at = 0; at < text.size();) {
    uint32_t code = static_cast<unsigned char>(text[at]);
    const size_t length = code < 0x80 ? 1 : utf8Sequence(text, at, &code);
    each(at, length, code);
    at += length == 0 ? utf8BadLength(text, at) : length;
  }
}

size_t widthOf(std::string_view text) {
  size_t width = 0;
  forEachCharacter(text, [&](size_t, size_t length, uint32_t code) {
    width += widthOf(length, code);
  });
  return width;
}

}  // namespace

size_t utf8Sequence(std::string_view text, size_t at, uint32_t *code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  uint32_t value = 0;
  uint32_t lowest = 0;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  if ((lead & 0xe0) == 0xc0) {
    length = 2;
    value = lead & 0x1fu;
    lowest = 0x80;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3;
    value = lead & 0x0fu;
    lowest = 0x800;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4;
    value = lead & 0x07u;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xc0) != 0x80) return 0;
    value = value << 6 | (next & 0x3fu);
  }
  if (value < lowest || value > 0x10ffff ||
      (value >= 0xd800 && value < 0xe000)) {
    return 0;
  }
  *code = value;
  return length;
}

size_t utf8BadLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // The bytes that may follow the lead, second and later (Unicode's table
  // of well-formed sequences).
  size_t trail = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    trail = 1;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    trail = 2;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    trail = 3;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  }
  size_t length = 1;
  while (length <= trail && at + length < text.size()) {
    const auto next = static_cast<unsigned char>(text[at + length]);
    if (next < low || next > high) break;
    ++length;
    low = 0x80;
    high = 0xbf;
  }
  return length;
}

void appendValidUtf8(std::string *out, std::string_view text) {
  size_t clean = 0;  // text[clean, at) is valid and not yet appended
  for (size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    uint32_t code = 0;
    const size_t length = utf8Sequence(text, at, &code);
    if (length != 0) {
      at += length;
      continue;
    }
    out->append(text, clean, at - clean);
    *out += kReplacement;
    at += utf8BadLength(text, at);
    clean = at;
  }
  out->append(text, clean, text.size() - clean);
}

size_t appendForTerminal(std::string *out, std::string_view text, size_t most) {
  // Most labels are printable ASCII that fits: no character to look at.
  if (text.size() <= most && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7f;
      })) {
    out->append(text);
    return text.size();
  }
  const size_t width = widthOf(text);
  size_t room = width <= most ? most : (most == 0 ? 0 : most - 1);
  size_t used = 0;
  forEachCharacter(text, [&](size_t at, size_t length, uint32_t code) {
    const size_t w = widthOf(length, code);
    if (used + w > room) {
      room = used;  // nothing after a character that did not fit
      return;
    }
    appendShown(out, text, at, length, code);
    used += w;
  });
  if (width > most && most > 0) {
    *out += kEllipsis;
    ++used;
  }
  return used;
}

size_t appendTailForTerminal(std::string *out, std::string_view text,
                             size_t most) {
  size_t width = widthOf(text);
  if (width <= most) return appendForTerminal(out, text, most);
  if (most == 0) return 0;
  *out += kEllipsis;
  size_t used = 1;
  forEachCharacter(text, [&](size_t at, size_t length, uint32_t code) {
    const size_t w = widthOf(length, code);
    if (width > most - 1) {
      width -= w;  // still too much to its end: left out
      return;
    }
    appendShown(out, text, at, length, code);
    used += w;
  });
  return used;
}

bool allowedInXml(uint32_t code) {
  // Surrogates are no code points of UTF-8: utf8Sequence takes none.
  return code == 0x9 || code == 0xa || code == 0xd ||
         (code >= 0x20 && code < 0xfffe) ||
         (code >= 0x10000 && code <= 0x10ffff);
}

std::string xmlText(const std::string &text) {
  std::string escaped;
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    const size_t length = utf8Sequence(text, at, &code);
    if (length == 0 || !allowedInXml(code)) {
      escaped += "\xEF\xBF\xBD";  // U+FFFD
      at += length == 0 ? utf8BadLength(text, at) : length;
      continue;
    }
    switch (code) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped.append(text, at, length);
    }
    at += length;
  }
  return escaped;
}

void appendJsonString(std::string *out, const std::string &text) {
  // Printable ASCII but for the quote and the backslash stands as it is.
  if (std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
      })) {
    *out += '"';
    *out += text;
    *out += '"';
    return;
  }
  std::string valid;
  appendValidUtf8(&valid, text);
  *out += nlohmann::json(valid).dump();
}

void appendScriptJsonString(std::string *out, const std::string &text) {
  std::string json;
  appendJsonString(&json, text);
  for (const char c : json) {
    if (c == '<') {
      *out += "\\u003c";
    } else {
      *out += c;
    }
  }
}

void appendPrometheusLabelValue(std::string *out, std::string_view text) {
  std::string valid;
  appendValidUtf8(&valid, text);
  for (const char c : valid) {
    switch (c) {
      case '\\':
        *out += "\\\\";
        break;
      case '"':
        *out += "\\\"";
        break;
      case '\n':
        *out += "\\n";
        break;
      default:
        *out += c;
    }
  }
}
