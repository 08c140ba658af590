// json_csv_test.cc: objects of every kind of value, as CSV rows.
#include "reader/runs/json_csv.h"

#include "gtest/gtest.h"

namespace {

// Pins the whole output for two objects that share their keys, so that quoting, the empty field of
// a null, the joined array and the dropped marker are checked together with the order of the
// columns.
TEST(JsonCsv, AHeaderThenARowAnObjectEachValueAsItsField) {
  EXPECT_EQ(csvOfObjects({}, "run"), "");
  nlohmann::ordered_json first;
  first["run"] = true;
  first["file"] = "a,b.log";
  first["reports"] = 61;
  first["slope"] = nullptr;
  first["clear"] = false;
  first["gates"] = nlohmann::ordered_json::array({"below 1 MiB", "=faster"});
  // Copying keeps the keys and their order; the assignments below replace values in place, so both
  // rows fit one header.
  nlohmann::ordered_json second = first;
  second["file"] = "=cmd";
  second["slope"] = -1.5;
  second["gates"] = nlohmann::ordered_json::array();
  EXPECT_EQ(csvOfObjects({first, second}, "run"),
            "file,reports,slope,clear,gates\n"
            "\"a,b.log\",61,,false,below 1 MiB; =faster\n"
            "\"'=cmd\",61,-1.5,false,\n");
}

}  // namespace
