// outside_text.cc: each place's form, on the checks of text_escape.
#include "reader/text/outside_text.h"

#include "reader/text/text_escape.h"

// Each function fills a new string through a text_escape routine; xmlAttribute alone adds a pass
// of its own, over the content form.
std::string terminalText(std::string_view text) {
  std::string out;
  appendForTerminal(&out, text, std::string::npos);
  return out;
}

std::string xmlContent(std::string_view text) {
  return xmlText(std::string(text));
}

std::string xmlAttribute(std::string_view text) {
  const std::string content = xmlContent(text);
  std::string out;
  // The references go in after xmlContent, which would escape their ampersand. Going byte by byte
  // is enough, as no byte of a longer UTF-8 character has these values.
  for (const char c : content) {
    switch (c) {
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string jsonString(std::string_view text) {
  std::string out;
  appendJsonString(&out, std::string(text));
  return out;
}

std::string prometheusLabel(std::string_view text) {
  std::string out;
  appendPrometheusLabelValue(&out, text);
  return out;
}
