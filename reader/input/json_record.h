// json_record.h: the fields wanted of one line of JSON, as a container's
// log driver or the journal writes a record.
#ifndef TARQUELLON_READER_INPUT_JSON_RECORD_H_
#define TARQUELLON_READER_INPUT_JSON_RECORD_H_

#include <cstddef>
#include <string>
#include <vector>

struct JsonField {
  enum class Kind { absent, text, number, bytes, null, other };
  Kind kind = Kind::absent;
  // text: the string, unescaped (UTF-8); number: its digits; bytes: an
  // array of whole numbers from 0 to 255, as those bytes.
  std::string value;
};

// Reads a line that is one JSON object, taking the fields of its top level
// named in names into fields (one for each name; a name given twice takes
// its last). False where the line is not such an object, with what is
// wrong and at which byte of it (from 1) in *problem.
bool readJsonRecord(const char *line, size_t size,
                    const std::vector<std::string> &names,
                    std::vector<JsonField> *fields, std::string *problem);
// The same through the full parser alone, which readJsonRecord leaves all
// but the common records to: what its quick scan is checked against.
bool readJsonRecordFully(const char *line, size_t size,
                         const std::vector<std::string> &names,
                         std::vector<JsonField> *fields, std::string *problem);

#endif  // TARQUELLON_READER_INPUT_JSON_RECORD_H_
