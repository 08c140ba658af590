// json_csv.h: JSON objects of one shape written as CSV rows.
#ifndef TARQUELLON_READER_RUNS_JSON_CSV_H_
#define TARQUELLON_READER_RUNS_JSON_CSV_H_

#include <string>
#include <vector>

#include "nlohmann/json.hpp"

// A header row of the first object's keys, then a row an object, in the
// order of its keys, leaving out the key `marker` (the JSON form's "run":
// true): null as an empty field, strings as CSV fields, an array of
// strings as one field joined by "; ", other values as JSON writes them.
// Nothing for no object.
std::string csvOfObjects(const std::vector<nlohmann::ordered_json> &objects,
                         const char *marker);

#endif  // TARQUELLON_READER_RUNS_JSON_CSV_H_
