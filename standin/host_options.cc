// host_options.cc: parses the stand-in host's options.
#include "standin/host_options.h"

#include <cstdint>
#include <cstring>

#include "command_line/option_splitter.h"
#include "command_line/whole_number.h"

namespace {

// Turns the host's argument list into a HostOptions. parseHostOptions draws pieces one at a time
// from an OptionSplitter built over kHostOptions; a piece with an option goes to take, which
// checks and stores its value, and a piece without one is refused. The first failure ends the
// walk, so what earlier options stored stays stored. The enumerators are the keys that tie a table
// row to its case in take.
enum HostOption : int {
  kFires,
  kInterval,
  kInput,
  kAllocError,
  kModuleName,
  kTrace,
  kHelp,
  kVersion,
};

// A new option needs a row here, an enumerator, a case in take and a line in hostUsage. Names may
// be cut short, so a new one can make a prefix ambiguous: --in already fits both interval and
// input.
constexpr OptionEntry kHostOptions[] = {
    {"fires", '\0', OptionValue::required, kFires},
    {"interval", '\0', OptionValue::required, kInterval},
    {"input", '\0', OptionValue::required, kInput},
    {"alloc-error", '\0', OptionValue::none, kAllocError},
    {"module-name", '\0', OptionValue::required, kModuleName},
    {"trace", '\0', OptionValue::none, kTrace},
    {"help", 'h', OptionValue::none, kHelp},
    {"version", '\0', OptionValue::none, kVersion},
};

// A whole decimal number from 0 to most, digits only.
bool parseCount(const char *text, unsigned long most, unsigned long *value) {
  // Narrowed only after the check against most, itself an unsigned long, so the cast loses nothing
  // where that type has 32 bits. On failure *value keeps what it held.
  uint64_t number = 0;
  if (!parseWholeNumber(text, most, &number)) return false;
  *value = static_cast<unsigned long>(number);
  return true;
}

// what: how the value is described, "a whole number" or "milliseconds, as a
// whole number".
bool badNumber(HostOptionsError *error, const char *option, const char *value,
               unsigned long most, const char *what = "a whole number") {
  // sayUsage's answer is passed on and must be false, since take joins parseCount and badNumber
  // with ||.
  const QuotedArgument q = quoteArgument(value);
  return sayUsage(error, "%s: '%.*s%s' is not %s from 0 to %lu", option,
                  q.length, q.text, q.cut, what, most);
}

// Takes one option and its value into options.
bool take(HostOption option, const char *value, HostOptions *options,
          HostOptionsError *error) {
  switch (option) {
    case kFires:
      // --fires=1000001 exceeds kMostFires: fires stays as it was and the line names the range 0
      // to 1000000.
      return parseCount(value, kMostFires, &options->fires) ||
             badNumber(error, "--fires", value, kMostFires);
    case kInterval:
      return parseCount(value, kLongestIntervalMs, &options->intervalMs) ||
             badNumber(error, "--interval", value, kLongestIntervalMs,
                       "milliseconds, as a whole number");
    case kInput:
      // Refused before hasInput is set, so a set hasInput comes with a path that is not empty.
      if (*value == '\0') return sayUsage(error, "--input needs a file name");
      options->hasInput = true;
      options->inputPath = value;
      return true;
    case kModuleName:
      // The limit counts the NUL, hence >=: 1023 bytes pass, 1024 do not, and the message prints
      // 1023.
      if (std::strlen(value) >= kLongestModuleName) {
        return sayUsage(error, "--module-name: at most %lu bytes",
                        static_cast<unsigned long>(kLongestModuleName - 1));
      }
      options->moduleName = value;
      return true;
    case kAllocError:
      options->allocError = true;
      return true;
    case kTrace:
      options->trace = true;
      return true;
    case kHelp:
      options->help = true;
      return true;
    case kVersion:
      options->version = true;
      return true;
  }
  return true;
}

}  // namespace

// Fields are not reset first: the defaults come from the caller's fresh HostOptions.
bool parseHostOptions(int argc, const char *const *argv,
                      bool firstIsProgramName, HostOptions *options,
                      HostOptionsError *error) {
  const int first = firstIsProgramName && argc > 0 ? 1 : 0;
  OptionSplitter splitter(argc - first, argv + first, kHostOptions);
  CommandLinePiece piece;
  OptionSplitter::Next next;
  while ((next = splitter.next(&piece, error)) == OptionSplitter::Next::piece) {
    // Besides a bare word, this catches a lone - and whatever follows --, even --fires=2.
    if (piece.option == nullptr) {
      // The host takes no operand.
      const QuotedArgument q = quoteArgument(piece.text);
      return sayUsage(error, "unexpected argument '%.*s%s'", q.length, q.text,
                      q.cut);
    }
    if (!take(static_cast<HostOption>(piece.option->key), piece.text, options,
              error)) {
      return false;
    }
  }
  // The splitter was handed error and has already written the line.
  if (next == OptionSplitter::Next::error) return false;
  error->text[0] = '\0';
  return true;
}
// Ranges and defaults are spelled out here, so they must change together with the constants and
// HostOptions.
const char *hostUsage() {
  return "Usage: tarquellon [OPTION]...\n"
         "Runs the module for one session: meta-type set-up, port check-in,\n"
         "the firings, port check-out. Each firing prints the free\n"
         "address-space report on standard output; the host's own messages\n"
         "go to standard error. The exit status is 0 when every call into\n"
         "the module answered 0, else the last status it answered (3: an\n"
         "allocation failed); 1 when standard output could not be written\n"
         "(the firings stop there) or the host ran out of memory; 2 for a\n"
         "bad command line. A report stops short when its walk over the\n"
         "address space ends early (the system's list of mappings cannot\n"
         "be read, say): it still has its closing line, an alert on\n"
         "standard error says why, and the status stays the module's.\n"
         "\n"
         "  --fires=N        fire N times (0 to 1000000; default 1)\n"
         "  --interval=MS    wait MS milliseconds, a whole number, between\n"
         "                   firings (0 to 3600000)\n"
         "  --input=FILE     the datum on \"Dump\" is FILE's bytes, at most\n"
         "                   64 MiB (default: empty)\n"
         "  --alloc-error    report that the host failed to allocate data\n"
         "  --module-name=NAME  the module name the host serves (default\n"
         "                   \"Tarquellon\"; any other skips type checking)\n"
         "  --trace          show each host call the module makes on "
         "standard error\n"
         "  -h, --help       show this text\n"
         "  --version        show the version\n"
         "\n"
         "A long option may be cut short where no other starts the same way\n"
         "(--fir=3), and its value may be the next argument (--fires 3).\n";
}
