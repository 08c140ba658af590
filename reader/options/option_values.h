// option_values.h: tarquellon-read's options' values, each read into the
// command: each take* returns what is wrong with the value, or is empty
// where nothing is.
#ifndef TARQUELLON_READER_OPTIONS_OPTION_VALUES_H_
#define TARQUELLON_READER_OPTIONS_OPTION_VALUES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/options/read_options.h"

// A SIZE of a byte or more.
std::string takeSize(const std::string &option, const std::string &value,
                     uint64_t *into);

std::string takeRate(const std::string &option, const std::string &value,
                     std::optional<TrendRate> *into);

// A pattern (ECMAScript's) with a group: the writer's name.
std::string takeWriter(const std::string &option, const std::string &value,
                       std::string *into);

std::string takeFile(const std::string &option, const std::string &value,
                     std::string *into);

// A file for what is written (the report, the page), never standard output
// ("-").
std::string takeOutputFile(const std::string &option, const std::string &value,
                           const char *what, std::string *into);

std::string takeFormat(const std::string &value, OutputFormat *into);

std::string takeThreads(const std::string &value, unsigned *into);

std::string takeTime(const std::string &value, bool *byArrival);

std::string takePercent(const std::string &value, std::optional<double> *into);

std::string takeBaseline(const std::string &option, const std::string &value,
                         std::vector<std::string> *into);

#endif  // TARQUELLON_READER_OPTIONS_OPTION_VALUES_H_
