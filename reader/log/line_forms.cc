// line_forms.cc: a line folded to its plain shape, and the words within one
// edit of it.
#include "reader/log/line_forms.h"

#include <cstring>
#include <string>

#include "survey/report_words.h"

namespace {

// The bytes of a non-ASCII space in UTF-8 at text[0, size), or 0: U+00A0,
// U+1680, U+2000 to U+200A, U+202F, U+205F, U+3000.
size_t wideSpace(const unsigned char *text, size_t size) {
  if (size >= 2 && text[0] == 0xC2 && text[1] == 0xA0) return 2;
  if (size < 3) return 0;
  if (text[0] == 0xE1 && text[1] == 0x9A && text[2] == 0x80) return 3;
  if (text[0] == 0xE2 && text[1] == 0x80 &&
      (text[2] <= 0x8A || text[2] == 0xAF)) {
    return text[2] >= 0x80 ? 3 : 0;
  }
  if (text[0] == 0xE2 && text[1] == 0x81 && text[2] == 0x9F) return 3;
  if (text[0] == 0xE3 && text[1] == 0x80 && text[2] == 0x80) return 3;
  return 0;
}

bool isBlankByte(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// line in lower case, without NULs and CRs, each run of blanks and
// non-ASCII spaces one space.
std::string folded(std::string_view line) {
  std::string shape;
  shape.reserve(line.size());
  const auto *text = reinterpret_cast<const unsigned char *>(line.data());
  for (size_t i = 0; i < line.size();) {
    const size_t wide = wideSpace(text + i, line.size() - i);
    if (wide > 0 || isBlankByte(text[i])) {
      if (shape.empty() || shape.back() != ' ') shape += ' ';
      i += wide > 0 ? wide : 1;
      continue;
    }
    const unsigned char c = text[i++];
    if (c == '\0' || c == '\r') continue;
    shape += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  return shape;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// "0x" and hexadecimal digits at shape[*at], *at moved past them.
bool skipAddress(const std::string &shape, size_t *at) {
  if (shape.compare(*at, 2, "0x") != 0) return false;
  size_t end = *at + 2;
  while (end < shape.size() && isHex(shape[end])) ++end;
  if (end == *at + 2) return false;
  *at = end;
  return true;
}

// Whether a and b differ by at most one byte changed, removed or added.
bool withinOneEdit(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  size_t front = 0;
  while (front < a.size() && a[front] == b[front]) ++front;
  if (a.size() == b.size()) {
    return a.substr(front + (front < a.size())) ==
           b.substr(front + (front < b.size()));
  }
  return a.substr(front) == b.substr(front + 1);
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Whether word is within two edits (a byte changed, removed, added or two
// swapped counting as two) of "available", in any case.
bool nearAvailable(std::string_view word) {
  static constexpr std::string_view kWord = "available";
  constexpr size_t kMost = 2;
  if (word.size() + kMost < kWord.size() ||
      word.size() > kWord.size() + kMost) {
    return false;
  }
  size_t row[kWord.size() + 1];
  for (size_t j = 0; j <= kWord.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= word.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    size_t least = row[0];
    for (size_t j = 1; j <= kWord.size(); ++j) {
      const size_t above = row[j];
      const size_t change = diagonal + (lower(word[i - 1]) != kWord[j - 1]);
      size_t best = above + 1 < row[j - 1] + 1 ? above + 1 : row[j - 1] + 1;
      if (change < best) best = change;
      row[j] = best;
      diagonal = above;
      if (best < least) least = best;
    }
    if (least > kMost) return false;
  }
  return row[kWord.size()] <= kMost;
}

}  // namespace

bool mangledRegionLine(std::string_view line) {
  // The figures first, as most lines have none: a digit then "mb", a space
  // between or none, or eight hexadecimal digits in a row.
  // A run of decimal digits alone (a date, a count) is an address only
  // after an x.
  bool figures = false;
  size_t hexRun = 0;
  bool address = false;
  for (size_t i = 0; i < line.size() && !figures; ++i) {
    const char c = line[i];
    const bool digit = c >= '0' && c <= '9';
    const bool hex = digit || (lower(c) >= 'a' && lower(c) <= 'f');
    if (hex && hexRun == 0) address = i > 0 && lower(line[i - 1]) == 'x';
    if (hex && !digit) address = true;
    hexRun = hex ? hexRun + 1 : 0;
    if (hexRun >= 8 && address) figures = true;
    if (lower(c) == 'm' && i + 1 < line.size() && lower(line[i + 1]) == 'b' &&
        i > 0) {
      const size_t before = line[i - 1] == ' ' && i > 1 ? i - 2 : i - 1;
      figures = line[before] >= '0' && line[before] <= '9';
    }
  }
  if (!figures) return false;
  // The words as runs of letters ("256.000Mbavailable" holds one), and as
  // runs between blanks without what is not a letter at their ends, for a
  // byte changed to one that is not a letter ("avai1able", "avai,able").
  for (size_t i = 0; i < line.size();) {
    if (!isLetter(line[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && isLetter(line[end])) ++end;
    if (nearAvailable(line.substr(i, end - i))) return true;
    i = end;
  }
  for (size_t i = 0; i < line.size();) {
    if (isBlankByte(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() &&
           !isBlankByte(static_cast<unsigned char>(line[end]))) {
      ++end;
    }
    std::string_view word = line.substr(i, end - i);
    while (!word.empty() && !isLetter(word.front())) word.remove_prefix(1);
    while (!word.empty() && !isLetter(word.back())) word.remove_suffix(1);
    if (nearAvailable(word)) return true;
    i = end;
  }
  return false;
}

bool nearRegionLine(std::string_view line) {
  // Both addresses' "0x": no x, no region line.
  if (std::memchr(line.data(), 'x', line.size()) == nullptr &&
      std::memchr(line.data(), 'X', line.size()) == nullptr) {
    return false;
  }
  const std::string shape = folded(line);
  // Its words, and "0x" and digits for each address, a space between
  // each two or none (where a NUL or CR stood for one).
  static constexpr std::string_view kParts[] = {"available", "from", "", "to",
                                                ""};
  for (size_t at = shape.find(kParts[0]); at != std::string::npos;
       at = shape.find(kParts[0], at + 1)) {
    size_t next = at;
    bool matches = true;
    for (const std::string_view part : kParts) {
      if (next < shape.size() && shape[next] == ' ' && next != at) ++next;
      if (part.empty()) {
        matches = skipAddress(shape, &next);
      } else {
        matches = shape.compare(next, part.size(), part) == 0;
        next += part.size();
      }
      if (!matches) break;
    }
    if (matches && (next == shape.size() ||
                    (next + 1 == shape.size() && shape[next] == ' '))) {
      return true;
    }
  }
  return false;
}

bool nearWords(std::string_view line, std::string_view words, size_t *at) {
  // One edit leaves the first half or the second whole: each is looked
  // for, and the words within one edit of what begins or ends there.
  const size_t half = words.size() / 2;
  const std::string_view front = words.substr(0, half);
  std::string_view back = words.substr(half + 1);
  // Looked for from a byte that is rarer than a space.
  while (!back.empty() && back.front() == ' ') back.remove_prefix(1);
  const auto nearAt = [&](size_t begin, size_t size) {
    if (begin > line.size()) return false;
    std::string_view candidate = line.substr(begin, size);
    // A non-ASCII space for one byte is one edit.
    std::string narrowed;
    for (size_t i = 0; i < candidate.size(); ++i) {
      const size_t wide = wideSpace(
          reinterpret_cast<const unsigned char *>(candidate.data()) + i,
          candidate.size() - i);
      narrowed += wide > 0 ? ' ' : candidate[i];
      if (wide > 0) i += wide - 1;
    }
    return withinOneEdit(narrowed, words);
  };
  // The candidate's bytes: the words' and up to one more, and each
  // non-ASCII space's two more.
  const auto tried = [&](size_t begin, size_t end) {
    for (size_t size = words.size() - 1; size <= words.size() + 3; ++size) {
      if (end != std::string_view::npos) {
        if (size > end) break;
        begin = end - size;
      }
      if (nearAt(begin, size)) {
        *at = begin;
        return true;
      }
    }
    return false;
  };
  for (size_t found = line.find(front); found != std::string_view::npos;
       found = line.find(front, found + 1)) {
    if (tried(found, std::string_view::npos)) return true;
  }
  for (size_t found = line.find(back); found != std::string_view::npos;
       found = line.find(back, found + 1)) {
    if (tried(0, found + back.size())) return true;
  }
  return false;
}

bool cutAlert(std::string_view line) {
  static constexpr std::string_view kStops = kStopsShortWords;
  const size_t at = line.find(kStops);
  if (at != std::string_view::npos) {
    // The words, " 0x", the address, ": " and a reason.
    std::string_view rest = line.substr(at + kStops.size());
    if (rest.substr(0, 3) != " 0x") return true;
    size_t end = 3;
    while (end < rest.size() && ((rest[end] >= '0' && rest[end] <= '9') ||
                                 (rest[end] >= 'A' && rest[end] <= 'F'))) {
      ++end;
    }
    return end == 3 || rest.substr(end, 2) != ": " || rest.size() == end + 2;
  }
  // Cut within the words: at least "The free address" of them, and then
  // only blanks.
  static constexpr std::string_view kFront = kStops.substr(0, 16);
  for (size_t front = line.find(kFront); front != std::string_view::npos;
       front = line.find(kFront, front + 1)) {
    size_t end = line.size();
    while (end > front && line[end - 1] == ' ') --end;
    if (kStops.substr(0, end - front) == line.substr(front, end - front)) {
      return true;
    }
  }
  // An alert of a nearer limit, its figures cut.
  return line.find(") leaves ") != std::string_view::npos ||
         line.find(" mappings that ") != std::string_view::npos;
}
