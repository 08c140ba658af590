// option_splitter.cc: long options and their abbreviations, letters, values
// and operands.
#include "command_line/option_splitter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The first length bytes of text as a message quotes them: text is an
// argument, length at most its length.
QuotedArgument quotedStart(const char *text, size_t length) {
  // quoteArgument has already cut the text at its own limit, so this can only shorten it further.
  QuotedArgument quoted = quoteArgument(text);
  if (length < static_cast<size_t>(quoted.length)) {
    // Stopping at length is meant, so the "..." goes: "--i=1" with length 3 is quoted as '--i'. A
    // longer length leaves the quote as it was, with any "..." it has.
    quoted.length = static_cast<int>(length);
    quoted.cut = "";
  }
  return quoted;
}

// Appends to the line at *used, cut to fit.
void append(UsageMessage *message, size_t *used, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

void append(UsageMessage *message, size_t *used, const char *format, ...) {
  // Never less than 1, because the step below keeps *used on the NUL inside the array. Once the
  // text is full, later calls have room for the NUL alone and change nothing.
  const size_t room = sizeof message->text - *used;
  std::va_list arguments;
  va_start(arguments, format);
  const int written =
      std::vsnprintf(message->text + *used, room, format, arguments);
  va_end(arguments);
  // vsnprintf answers the length the whole text would have had, so a piece that was cut counts as
  // room - 1. A negative answer leaves *used where it was.
  if (written > 0) {
    *used += static_cast<size_t>(written) < room ? static_cast<size_t>(written)
                                                 : room - 1;
  }
}

}  // namespace

OptionSplitter::Next OptionSplitter::next(CommandLinePiece *piece,
                                          UsageMessage *message) {
  *piece = CommandLinePiece{};
  // An error is final: the arguments after it are not read, and each later call answers end.
  if (failed_) return Next::end;
  // Letters left over from "-hv" come before the next argument, so that options keep the order
  // they were given in.
  if (letters_ != nullptr && *letters_ != '\0') return letter(piece, message);
  letters_ = nullptr;
  if (next_ >= argc_) return Next::end;
  const char *argument = argv_[next_++];
  // An empty argument is an operand by its first byte, and a lone "-" by its second.
  if (optionsEnded_ || argument[0] != '-' || argument[1] == '\0') {
    piece->text = argument;
    return Next::piece;
  }
  if (argument[1] == '-' && argument[2] == '\0') {
    optionsEnded_ = true;
    // This goes one call deep at most: with optionsEnded_ set, the next argument is an operand,
    // even a second "--".
    return next(piece, message);
  }
  if (argument[1] == '-') return longOption(argument, piece, message);
  lettersArgument_ = argument;
  letters_ = argument + 1;
  return letter(piece, message);
}

OptionSplitter::Next OptionSplitter::longOption(const char *argument,
                                                CommandLinePiece *piece,
                                                UsageMessage *message) {
  const char *name = argument + 2;
  const char *equals = std::strchr(name, '=');
  // The name ends at the first '=', so "--input=x=y" has the value "x=y".
  const size_t length = equals == nullptr ? std::strlen(name)
                                          : static_cast<size_t>(equals - name);
  const OptionEntry *found = nullptr;
  size_t starting = 0;  // the options whose names start with name
  // An empty name, as in "--=", would match every entry in strncmp; the length test leaves it
  // unknown instead.
  for (size_t i = 0; length > 0 && i < count_; ++i) {
    if (std::strncmp(options_[i].name, name, length) != 0) continue;
    found = &options_[i];
    // A whole name beats the longer ones that start with it: "--in" is in, though input and
    // interval were or would be counted too. Setting starting back to 1 drops those already
    // counted.
    if (found->name[length] == '\0') {
      starting = 1;
      break;
    }
    ++starting;
  }
  if (starting == 0) {
    failed_ = true;
    const QuotedArgument q = quoteArgument(argument);
    sayUsage(message, "unknown option '%.*s%s'", q.length, q.text, q.cut);
    return Next::error;
  }
  if (starting > 1) {
    failed_ = true;
    // The 2 is for the dashes; the value is left out, since only the name is at fault.
    const QuotedArgument q = quotedStart(argument, length + 2);
    size_t used = 0;
    append(message, &used, "ambiguous option '%.*s%s' (", q.length, q.text,
           q.cut);
    // The names that start with it, in the table's order.
    size_t named = 0;
    for (size_t i = 0; i < count_; ++i) {
      if (std::strncmp(options_[i].name, name, length) != 0) continue;
      // With three names, named is 0, 1 and 2, and the separators are "", ", " and " or ".
      const char *before = named == 0              ? ""
                           : named + 1 == starting ? " or "
                                                   : ", ";
      ++named;
      append(message, &used, "%s--%s", before, options_[i].name);
    }
    append(message, &used, ")");
    return Next::error;
  }
  // Any '=' is refused, even with nothing after it, and the message gives the full name for an
  // abbreviation.
  if (!found->takesValue() && equals != nullptr) {
    failed_ = true;
    sayUsage(message, "--%s takes no value", found->name);
    return Next::error;
  }
  piece->option = found;
  if (!found->takesValue()) return Next::piece;
  if (equals != nullptr) {
    // For "--input=" this is an empty string, not null: a value was given, and it is empty.
    piece->text = equals + 1;
    return Next::piece;
  }
  return valueAfter(false, piece, message);
}

OptionSplitter::Next OptionSplitter::letter(CommandLinePiece *piece,
                                            UsageMessage *message) {
  // Both callers make sure that a letter is left, so *at is not the NUL, and entries whose letter
  // is '\0' cannot match.
  const char *at = letters_++;
  for (size_t i = 0; i < count_; ++i) {
    if (options_[i].letter == *at) piece->option = &options_[i];
  }
  if (piece->option == nullptr) {
    failed_ = true;
    const QuotedArgument q = quoteArgument(lettersArgument_);
    // For a first letter the whole argument is named. Further on, as in "-hx", the letters before
    // it were already given out, so the message picks out the one at fault.
    if (at == lettersArgument_ + 1) {
      sayUsage(message, "unknown option '%.*s%s'", q.length, q.text, q.cut);
    } else {
      sayUsage(message, "unknown option '-%c' in '%.*s%s'", *at, q.length,
               q.text, q.cut);
    }
    return Next::error;
  }
  if (!piece->option->takesValue()) return Next::piece;
  const char *rest = letters_;
  // The rest is now the value; without this the next call would read the "name" of "-iname" as
  // four more letters.
  letters_ = nullptr;
  if (*rest != '\0') {
    piece->text = rest;
    return Next::piece;
  }
  return valueAfter(true, piece, message);
}

OptionSplitter::Next OptionSplitter::valueAfter(bool asLetter,
                                                CommandLinePiece *piece,
                                                UsageMessage *message) {
  if (next_ < argc_) {
    // Taken without a look at its first byte, so a "--" here is a value and does not end the
    // options.
    piece->text = argv_[next_++];
    return Next::piece;
  }
  failed_ = true;
  if (asLetter) {
    sayUsage(message, "-%c needs a value", piece->option->letter);
  } else {
    sayUsage(message, "--%s needs a value", piece->option->name);
  }
  return Next::error;
}
