// json_record.cc: a record's fields through nlohmann's SAX parser, which
// keeps no tree of the rest.
#include "reader/json_record.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Follows the parser's events with a depth count: 1 inside the top object, 2 inside a value of it.
// key() points current_ at a wanted field, and the next value fills it and clears the pointer.
class FieldTaker : public nlohmann::json_sax<Json> {
 public:
  // Both arguments are kept by reference or pointer and must outlive the parse. fields needs an
  // entry for each name beforehand, since key() indexes it by the name's position.
  FieldTaker(const std::vector<std::string> &names,
             std::vector<JsonField> *fields)
      : names_(names), fields_(fields) {}

  bool null() override { return scalar(JsonField::Kind::null, ""); }
  bool boolean(bool) override { return scalar(JsonField::Kind::other, ""); }
  bool number_integer(number_integer_t value) override {
    // In a byte array, [72,105] collects "Hi". A number outside 0 to 255 falls through to
    // scalar(), which gives up on the array.
    if (inBytes() && value >= 0 && value <= 255) {
      current_->value += static_cast<char>(value);
      return true;
    }
    return scalar(JsonField::Kind::number, std::to_string(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (inBytes() && value <= 255) {
      current_->value += static_cast<char>(value);
      return true;
    }
    return scalar(JsonField::Kind::number, std::to_string(value));
  }
  bool number_float(number_float_t, const string_t &text) override {
    // Uses the number as written, so no digits are lost to a double. Integers too large for 64
    // bits also arrive here.
    return scalar(JsonField::Kind::number, text);
  }
  bool string(string_t &value) override {
    return scalar(JsonField::Kind::text, value);
  }
  bool binary(binary_t &) override {
    return scalar(JsonField::Kind::other, "");
  }
  bool start_object(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_array() override { return close(); }
  bool key(string_t &name) override {
    // Cleared first, so the value of an unwanted key cannot land in the field named before it.
    current_ = nullptr;
    // A wanted name inside a nested object is not a field of the record.
    if (depth_ != 1) return true;
    for (size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == name) current_ = &(*fields_)[i];
    }
    return true;
  }
  bool parse_error(std::size_t position, const std::string &,
                   const nlohmann::detail::exception &error) override {
    std::string what = error.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 9:
    // syntax error ..." with the place said once, as a byte of the line.
    const size_t colon = what.find(": ");
    if (colon != std::string::npos) what.erase(0, colon + 2);
    problem_ = "at byte " + std::to_string(position) + ": " + what;
    return false;
  }

  bool topIsObject() const { return topIsObject_; }
  const std::string &problem() const { return problem_; }

 private:
  bool inBytes() const {
    return current_ != nullptr && depth_ == 2 && bytesArray_ &&
           current_->kind == JsonField::Kind::bytes;
  }
  bool scalar(JsonField::Kind kind, const std::string &value) {
    if (depth_ == 0) return true;  // the line is no object: seen at its end
    // One element that is no byte spoils the whole array: [72,256] ends as other with an empty
    // value, and clearing current_ makes the later elements pass unnoticed.
    if (inBytes()) {
      current_->kind = JsonField::Kind::other;  // not all bytes
      current_->value.clear();
      current_ = nullptr;
    } else if (current_ != nullptr && depth_ == 1) {
      current_->kind = kind;
      current_->value = value;
      current_ = nullptr;
    }
    return true;
  }
  bool open(bool array) {
    // The first container opened decides this. A top-level array has no keys, so nothing is taken
    // from it.
    if (depth_ == 0) topIsObject_ = !array;
    if (depth_ == 1 && current_ != nullptr) {
      // An array is taken for bytes until an element proves otherwise, so an empty one stays bytes
      // with no value.
      current_->kind = array ? JsonField::Kind::bytes : JsonField::Kind::other;
      current_->value.clear();
      bytesArray_ = array;
      if (!array) current_ = nullptr;
    } else if (depth_ == 2 && inBytes()) {
      current_->kind = JsonField::Kind::other;  // an array within
      current_->value.clear();
      current_ = nullptr;
    }
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    // Back at the top level the value is finished, and the next key() must choose a field anew.
    if (depth_ <= 1) current_ = nullptr;
    return true;
  }

  const std::vector<std::string> &names_;
  std::vector<JsonField> *fields_;
  JsonField *current_ = nullptr;  // the wanted field whose value comes next
  bool bytesArray_ = false;
  int depth_ = 0;
  bool topIsObject_ = false;
  std::string problem_;
};

}  // namespace

bool readJsonRecord(const char *line, size_t size,
                    const std::vector<std::string> &names,
                    std::vector<JsonField> *fields, std::string *problem) {
  // Resets results left by an earlier line, so names not found come out as absent.
  fields->assign(names.size(), JsonField{});
  FieldTaker taker(names, fields);
  // The range is given by its two ends, so the line needs no closing NUL. Anything but white space
  // after the first value is a parse error.
  const bool parsed = Json::sax_parse(line, line + size, &taker);
  if (!parsed) {
    *problem = taker.problem();
    // Fields met before the error have already been filled, so *fields is meaningful only when the
    // answer is true.
    return false;
  }
  if (!taker.topIsObject()) {
    *problem = "not a JSON object";
    return false;
  }
  return true;
}
