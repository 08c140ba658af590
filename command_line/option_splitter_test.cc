// option_splitter_test.cc: the command-line grammar both programs share.
#include "command_line/option_splitter.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/heap_hook.h"

namespace {

// A table with a name that starts two others, and letters with and
// without a value.
constexpr OptionEntry kOptions[] = {
    {"in", '\0', OptionValue::none, 1},
    {"input", 'i', OptionValue::required, 2},
    {"interval", '\0', OptionValue::required, 3},
    {"help", 'h', OptionValue::none, 4},
    {"version", 'v', OptionValue::none, 5},
};

// The pieces as "--name", "--name=value" and 'operand', apart by spaces,
// then "error: " and the line where there is one.
std::string split(const std::vector<const char *> &arguments) {
  OptionSplitter splitter(static_cast<int>(arguments.size()), arguments.data(),
                          kOptions);
  std::vector<CommandLinePiece> pieces;
  UsageMessage message;
  OptionSplitter::Next next;
  // The host splits its command line where every malloc fails.
  heapHook().allocations = 0;
  do {
    // Each call gets a fresh piece, made before counting starts because growing the vector may
    // itself take memory.
    pieces.emplace_back();
    heapHook().counting = true;
    next = splitter.next(&pieces.back(), &message);
    heapHook().counting = false;
  } while (next == OptionSplitter::Next::piece);
  // The count was cleared once, before the loop, so this covers every call up to and including the
  // one that answered end or error, but not the extra call below.
  EXPECT_EQ(heapHook().allocations, 0);
  EXPECT_EQ(splitter.next(&pieces.back(), &message), OptionSplitter::Next::end)
      << "nothing after the end or an error";
  // The loop adds a piece before it knows the answer, so the last one belongs to the end or the
  // error: for the lone argument "a" two are added and one stays.
  pieces.pop_back();
  std::string written;
  for (const CommandLinePiece &piece : pieces) {
    if (!written.empty()) written += ' ';
    if (piece.option == nullptr) {
      written += "'" + std::string(piece.text) + "'";
      continue;
    }
    written += std::string("--") + piece.option->name;
    // Null and empty text differ here: "--input=" has an empty value and is written "--input=",
    // while "--help" has null and gets no "=".
    if (piece.text != nullptr) written += std::string("=") + piece.text;
  }
  if (next == OptionSplitter::Next::error) {
    written +=
        (written.empty() ? "" : " ") + std::string("error: ") + message.text;
  }
  return written;
}

TEST(OptionSplitter, SplitsAsGetoptLongDoes) {
  // With its two dashes this is 4096 bytes, exactly kLongestQuotedArgument, so it is quoted whole;
  // one more byte, as in cut, brings the "...".
  const std::string longest = "--" + std::string(4094, 'q');
  const std::string cut = longest + "r";
  const std::string cutName = cut + "=1";
  struct Case {
    std::vector<const char *> arguments;
    std::string pieces;
  };
  // The table's "in" is a start of "input" and "interval", which sets the rows on shortened names:
  // "--in" is a whole name and wins, "--i" fits three names and is ambiguous, "--int" fits only
  // interval, and "--inputs" runs past every name and is unknown. The long arguments are held as
  // pointers, so the strings above must outlive this vector.
  const std::vector<Case> cases = {
      {{}, ""},
      {{"--input=a b", "x"}, "--input=a b 'x'"},
      {{"--input", "a"}, "--input=a"},
      {{"--input="}, "--input="},
      {{"--input", ""}, "--input="},
      {{"--input=x=y"}, "--input=x=y"},
      {{"--input", "--help"}, "--input=--help"},
      {{"--input", "--"}, "--input=--"},
      {{"--input", "-"}, "--input=-"},
      {{"--input"}, "error: --input needs a value"},
      {{"--help", "--input"}, "--help error: --input needs a value"},
      {{"--inp=a"}, "--input=a"},
      {{"--inp", "a"}, "--input=a"},
      {{"--int", "5"}, "--interval=5"},
      {{"--in"}, "--in"},
      {{"--i"}, "error: ambiguous option '--i' (--in, --input or --interval)"},
      {{"--i=1"},
       "error: ambiguous option '--i' (--in, --input or --interval)"},
      {{"--h", "--vers"}, "--help --version"},
      {{"--help=1"}, "error: --help takes no value"},
      {{"--he="}, "error: --help takes no value"},
      {{"--bogus"}, "error: unknown option '--bogus'"},
      {{"--bogus=1"}, "error: unknown option '--bogus=1'"},
      {{"--inputs"}, "error: unknown option '--inputs'"},
      {{"--="}, "error: unknown option '--='"},
      {{"---"}, "error: unknown option '---'"},
      {{"--help", "--bogus", "--version"},
       "--help error: unknown option '--bogus'"},
      {{"--"}, ""},
      {{"--", "--help", "-", "--"}, "'--help' '-' '--'"},
      {{"a", "--help", "b"}, "'a' --help 'b'"},
      {{"-", ""}, "'-' ''"},
      {{"-h"}, "--help"},
      {{"-hv"}, "--help --version"},
      {{"-iname"}, "--input=name"},
      {{"-i", "name"}, "--input=name"},
      {{"-i", "-h"}, "--input=-h"},
      {{"-hi", "name"}, "--help --input=name"},
      {{"-hiv"}, "--help --input=v"},
      {{"-i"}, "error: -i needs a value"},
      {{"-x"}, "error: unknown option '-x'"},
      {{"-xyz"}, "error: unknown option '-xyz'"},
      {{"-hx"}, "--help error: unknown option '-x' in '-hx'"},
      {{"-h-"}, "--help error: unknown option '--' in '-h-'"},
      {{longest.c_str()}, "error: unknown option '" + longest + "'"},
      {{cut.c_str()}, "error: unknown option '" + longest + "...'"},
      {{cutName.c_str()}, "error: unknown option '" + longest + "...'"},
  };
  for (const Case &c : cases) {
    std::string shown;
    for (const char *argument : c.arguments) {
      // Cut to 20 bytes, so that the arguments of 4096 bytes and more do not flood a failure's
      // trace.
      shown += std::string(argument).substr(0, 20) + " ";
    }
    SCOPED_TRACE(shown);
    EXPECT_EQ(split(c.arguments), c.pieces);
  }
}

// An ambiguous name is quoted as far as the name goes, and cut where the
// argument is cut: a name of the longest quoted length followed by a value
// ends with "...", one a byte shorter with no value is whole.
TEST(OptionSplitter, QuotesAnAmbiguousNameUpToTheLongestQuote) {
  // 4094 bytes, so that "--" and the stem make 4096. The two names differ only in their last byte,
  // which leaves the stem, or any shorter start of it, ambiguous between them.
  const std::string stem(kLongestQuotedArgument - 2, 'a');
  const std::string first = stem + "b";
  const std::string second = stem + "c";
  // The entries keep pointers into first and second, so both strings must stay alive and unchanged
  // while the splitter is used.
  const OptionEntry options[] = {
      {first.c_str(), '\0', OptionValue::required, 1},
      {second.c_str(), '\0', OptionValue::required, 2},
  };
  const std::string longest = "--" + stem;
  // One byte less, 4095 with the dashes. With "=1" the argument is 4097 bytes, past the limit, yet
  // the name ends before the cut and is quoted without "...".
  const std::string shorter = "--" + stem.substr(1);
  const struct {
    std::string argument;
    std::string quoted;
  } cases[] = {
      {longest + "=1", "'" + longest + "...' ("},
      {longest, "'" + longest + "' ("},
      {shorter + "=1", "'" + shorter + "' ("},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.argument.substr(c.argument.size() - 4));
    const char *arguments[] = {c.argument.c_str()};
    OptionSplitter splitter(1, arguments, options);
    CommandLinePiece piece;
    UsageMessage message;
    ASSERT_EQ(splitter.next(&piece, &message), OptionSplitter::Next::error);
    const std::string text = message.text;
    // 17 is the length of "ambiguous option ". Only the start is compared, up to the "(" after the
    // quote: the two names that would follow have 4095 bytes each, more than kMessageSize leaves
    // room for.
    EXPECT_EQ(text.substr(0, 17 + c.quoted.size()),
              "ambiguous option " + c.quoted);
  }
}

}  // namespace
