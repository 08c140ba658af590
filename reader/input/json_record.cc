// json_record.cc: a record's fields at a glance where it is of the common
// form, else through nlohmann's SAX parser, which keeps no tree of the rest.
#include "reader/input/json_record.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

class FieldTaker : public nlohmann::json_sax<Json> {
 public:
  FieldTaker(const std::vector<std::string> &names,
             std::vector<JsonField> *fields)
      : names_(names), fields_(fields) {}

  bool null() override { return scalar(JsonField::Kind::null, ""); }
  bool boolean(bool) override { return scalar(JsonField::Kind::other, ""); }
  bool number_integer(number_integer_t value) override {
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
    current_ = nullptr;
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
    if (depth_ == 0) topIsObject_ = !array;
    if (depth_ == 1 && current_ != nullptr) {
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

// The common record at a glance, many times faster than the full parser: a
// flat object of ASCII strings with the short escapes, whole numbers of up
// to 18 digits, null, true and false. False, leaving the fields undone,
// wherever it holds anything else or anything wrong, which the full parser
// then reads or names.
class QuickScan {
 public:
  QuickScan(const char *line, size_t size) : at_(line), end_(line + size) {}

  bool read(const std::vector<std::string> &names,
            std::vector<JsonField> *fields) {
    space();
    if (!one('{')) return false;
    space();
    if (!one('}')) {
      for (;;) {
        if (!one('"') || !text(&key_)) return false;
        space();
        if (!one(':')) return false;
        space();
        JsonField *field = nullptr;
        for (size_t i = 0; i < names.size(); ++i) {
          if (names[i] == key_) field = &(*fields)[i];
        }
        if (!value(field)) return false;
        space();
        if (one('}')) break;
        if (!one(',')) return false;
        space();
      }
    }
    space();
    return at_ == end_;
  }

 private:
  void space() {
    while (at_ < end_ &&
           (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) {
      ++at_;
    }
  }
  bool one(char c) {
    if (at_ >= end_ || *at_ != c) return false;
    ++at_;
    return true;
  }
  bool word(const char *text) {
    const size_t size = std::strlen(text);
    if (static_cast<size_t>(end_ - at_) < size ||
        std::memcmp(at_, text, size) != 0) {
      return false;
    }
    at_ += size;
    return true;
  }
  // A string's text after its opening quote, up to and past its closing one.
  bool text(std::string *out) {
    out->clear();
    for (;;) {
      const char *run = at_;
      while (at_ < end_ && *at_ != '"' && *at_ != '\\' &&
             static_cast<unsigned char>(*at_) >= 0x20 &&
             static_cast<unsigned char>(*at_) < 0x80) {
        ++at_;
      }
      out->append(run, static_cast<size_t>(at_ - run));
      if (at_ >= end_) return false;
      if (*at_ == '"') {
        ++at_;
        return true;
      }
      if (*at_ != '\\' || end_ - at_ < 2) return false;  // not ASCII text
      static const char kShort[] = "\"\\/bfnrt";
      static const char kMeant[] = "\"\\/\b\f\n\r\t";
      const char *escape = std::strchr(kShort, at_[1]);
      // A code point escape too: the full parser reads it.
      if (at_[1] == '\0' || escape == nullptr) return false;
      *out += kMeant[escape - kShort];
      at_ += 2;
    }
  }
  bool value(JsonField *field) {
    if (at_ >= end_) return false;
    JsonField::Kind kind = JsonField::Kind::other;
    value_.clear();
    if (*at_ == '"') {
      ++at_;
      if (!text(&value_)) return false;
      kind = JsonField::Kind::text;
    } else if (*at_ >= '0' && *at_ <= '9') {
      const char *digits = at_;
      while (at_ < end_ && *at_ >= '0' && *at_ <= '9') ++at_;
      const size_t count = static_cast<size_t>(at_ - digits);
      if (count > 18 || (count > 1 && *digits == '0')) return false;
      if (at_ < end_ && (*at_ == '.' || *at_ == 'e' || *at_ == 'E')) {
        return false;
      }
      value_.assign(digits, count);
      kind = JsonField::Kind::number;
    } else if (word("null")) {
      kind = JsonField::Kind::null;
    } else if (!word("true") && !word("false")) {
      return false;  // an array, an object, a negative number
    }
    if (field != nullptr) {
      field->kind = kind;
      field->value.swap(value_);
    }
    return true;
  }

  const char *at_;
  const char *end_;
  std::string key_;
  std::string value_;
};

}  // namespace

bool readJsonRecord(const char *line, size_t size,
                    const std::vector<std::string> &names,
                    std::vector<JsonField> *fields, std::string *problem) {
  fields->assign(names.size(), JsonField{});
  if (QuickScan(line, size).read(names, fields)) return true;
  return readJsonRecordFully(line, size, names, fields, problem);
}

bool readJsonRecordFully(const char *line, size_t size,
                         const std::vector<std::string> &names,
                         std::vector<JsonField> *fields, std::string *problem) {
  fields->assign(names.size(), JsonField{});
  FieldTaker taker(names, fields);
  const bool parsed = Json::sax_parse(line, line + size, &taker);
  if (!parsed) {
    *problem = taker.problem();
    return false;
  }
  if (!taker.topIsObject()) {
    *problem = "not a JSON object";
    return false;
  }
  return true;
}
