// The README's and the manual's text as the tests that hold them read it: a part after a marker,
// its lines and words, and its paragraphs flowed into single lines.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace cw::test {

// The text after the first marker ("" when there is none).
inline std::string after(const std::string& text, const std::string& marker) {
  const std::size_t at = text.find(marker);
  return at == std::string::npos ? "" : text.substr(at + marker.size());
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// The text with its line breaks and runs of blanks as single blanks, its minus signs (the
// README's, and the manual's \-) as the hyphens the commands print: the sentences of a wrapped
// paragraph found whole.
inline std::string flowed(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\u2212") == 0) {
      out += '-';
      i += 2;
    } else if (text.compare(i, 2, "\\-") == 0) {
      out += '-';
      i += 1;
    } else if (text[i] == '\n' || text[i] == ' ') {
      if (out.empty() || out.back() != ' ') out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace cw::test
