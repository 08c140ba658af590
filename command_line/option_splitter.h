// option_splitter.h: splits a command line into options, their values and
// operands, as getopt_long does, without taking memory.
#ifndef TARQUELLON_COMMAND_LINE_OPTION_SPLITTER_H_
#define TARQUELLON_COMMAND_LINE_OPTION_SPLITTER_H_

#include <cstddef>

#include "command_line/usage_message.h"

enum class OptionValue { none, required };

// An option a program takes, in the table it splits its command line by.
struct OptionEntry {
  const char *name;  // the long name, without "--": "fires"
  char letter;       // the short name ('h' for -h), or '\0' for none
  OptionValue value;
  int key;  // the program's own name for the option, given back with it

  bool takesValue() const { return value == OptionValue::required; }
};

// One option, with its value, or one operand.
struct CommandLinePiece {
  const OptionEntry *option = nullptr;  // null: an operand
  const char *text = nullptr;           // the value or the operand; null: none
};

// The grammar: "--name=value" or "--name value" for an option that takes a
// value, "--name" for one that does not; a long name may be cut short to
// any start that no other name shares (a name given whole is that option,
// whatever else starts with it). "-x", and several letters in one argument
// ("-hv"); a letter that takes a value takes the rest of the argument, or
// the next argument. The next argument is a value even where it starts
// with "-". Options and operands may come in any order; "--" ends the
// options, and every argument after it is an operand, as is "-" and every
// argument that does not start with "-".
class OptionSplitter {
 public:
  // argv[0..argc) are the arguments, the program's name not among them;
  // they and options outlive the splitter.
  OptionSplitter(int argc, const char *const *argv, const OptionEntry *options,
                 size_t optionCount)
      : argc_(argc), argv_(argv), options_(options), count_(optionCount) {}
  template <size_t n>
  OptionSplitter(int argc, const char *const *argv,
                 const OptionEntry (&options)[n])
      : OptionSplitter(argc, argv, options, n) {}

  enum class Next { piece, end, error };
  // The next option or operand in *piece; end after the last; error with
  // the line that says why in *message, and nothing after it.
  Next next(CommandLinePiece *piece, UsageMessage *message);

 private:
  Next longOption(const char *argument, CommandLinePiece *piece,
                  UsageMessage *message);
  Next letter(CommandLinePiece *piece, UsageMessage *message);
  // The next argument as the value of piece's option, or the error that
  // it needs one, which names the option as it was given.
  Next valueAfter(bool asLetter, CommandLinePiece *piece,
                  UsageMessage *message);

  int argc_;
  const char *const *argv_;
  const OptionEntry *options_;
  size_t count_;
  int next_ = 0;                           // the next argument to read
  const char *letters_ = nullptr;          // the letters of "-hv" still to read
  const char *lettersArgument_ = nullptr;  // the argument they are in
  bool optionsEnded_ = false;              // "--" came
  bool failed_ = false;
};

#endif  // TARQUELLON_COMMAND_LINE_OPTION_SPLITTER_H_
