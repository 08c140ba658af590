// json_csv.cc: JSON objects of one shape written as CSV rows.
#include "reader/runs/json_csv.h"

#include "reader/rows/row_writers.h"

// Walks each object's items in their own order and turns each value into one field. The header
// comes from the first object alone, so the others must hold the same keys in the same order for
// their fields to stand under the right names.
std::string csvOfObjects(const std::vector<nlohmann::ordered_json> &objects,
                         const char *marker) {
  std::string out;
  for (const nlohmann::ordered_json &object : objects) {
    // Empty only before the first object, as each object adds at least a line end, so the header
    // is written once.
    if (out.empty()) {
      std::string names;
      for (const auto &item : object.items()) {
        if (item.key() == marker) continue;
        names += (names.empty() ? "" : ",") + item.key();
      }
      out += names + "\n";
    }
    std::string row;
    bool first = true;
    for (const auto &item : object.items()) {
      if (item.key() == marker) continue;
      // The comma goes in before the null test, so a null still holds its column: 61, null, false
      // gives "61,,false".
      if (!first) row += ',';
      first = false;
      const nlohmann::ordered_json &value = item.value();
      if (value.is_null()) continue;
      if (value.is_string()) {
        appendCsvField(&row, value.get<std::string>());
      } else if (value.is_array()) {
        std::string joined;
        for (const nlohmann::ordered_json &part : value) {
          joined += (joined.empty() ? "" : "; ") + part.get<std::string>();
        }
        appendCsvField(&row, joined);
      } else {
        row += value.dump();
      }
    }
    out += row + "\n";
  }
  return out;
}
