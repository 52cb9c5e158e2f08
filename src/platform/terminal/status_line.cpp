// The words the terminal shows outside the program's screen: the message that the terminal is too
// small, and the status line below or beside the screen.
#include "platform/terminal/status_line.h"

#include <algorithm>
#include <utility>

#include "console/abandon_key.h"
#include "console/geometry.h"

namespace cw {
namespace {

// Beside the screen, the status words need at least this many columns of their own.
constexpr int kMinStatusBand = 24;
constexpr int kStatusGap = 2;  // blank columns between the screen and the words beside it
constexpr std::string_view kPartGap = "   ";

// Characters of UTF-8 text (its bytes that do not continue a character).
int textWidth(std::string_view text) {
  int n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The first `width` characters of UTF-8 text.
std::string cutToWidth(std::string_view text, int width) {
  std::size_t end = 0;
  for (int n = 0; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && n++ == width) break;
  }
  return std::string(text.substr(0, end));
}

// A note as a sentence: its first letter a capital, a full stop after it.
std::string sentence(std::string_view note) {
  std::string out(note);
  if (!out.empty() && out.front() >= 'a' && out.front() <= 'z')
    out.front() = static_cast<char>(out.front() - 'a' + 'A');
  return out + ".";
}

// The parts on one line, as many whole ones as fit.
std::string joinParts(const std::vector<std::string>& parts, int width) {
  std::string line;
  for (const std::string& part : parts) {
    const std::string next = line.empty() ? part : line + std::string(kPartGap) + part;
    if (textWidth(next) > width) return line.empty() ? cutToWidth(part, width) : line;
    line = next;
  }
  return line;
}

}  // namespace

std::vector<std::string> wrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width <= 0) return lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string word(text.substr(at, end - at));
    at = end + 1;
    const int need = textWidth(line) + (line.empty() ? 0 : 1) + textWidth(word);
    if (!line.empty() && need > width) lines.push_back(std::exchange(line, {}));
    while (textWidth(word) > width) {
      lines.push_back(cutToWidth(word, width));
      word.erase(0, lines.back().size());
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string tooSmallMessage(int cols, int rows, int neededRows) {
  return "Enlarge the terminal to " + std::to_string(kColumns) + " × " + std::to_string(neededRows) + " (now " +
         std::to_string(cols) + " × " + std::to_string(rows) + "), or run cwtracer --window. Ctrl+C quits.";
}

std::vector<std::string> statusParts(std::optional<WaitReason> reason, std::string_view hint,
                                     std::string_view lastWritten, std::string_view dataRefusal,
                                     std::string_view readAs, std::string_view caution) {
  std::vector<std::string> parts;
  if (!reason) {
    parts.push_back(std::string(kAbandonKeyWords) + " · Ctrl+C quits");
  } else if (*reason == WaitReason::Entry || *reason == WaitReason::EntryKey) {
    parts.emplace_back("Esc clears · Enter accepts · Ctrl+C quits");
  } else {
    parts.emplace_back(*reason == WaitReason::PlotKey ? "Any key goes on · Ctrl+C quits"
                                                      : "Any key continues · Ctrl+C quits");
  }
  if (!hint.empty()) parts.push_back("Asked again: " + std::string(hint) + ".");
  if (!dataRefusal.empty()) parts.push_back("Data not written: " + std::string(dataRefusal) + ".");
  if (!readAs.empty()) parts.push_back(sentence(readAs));
  if (!caution.empty()) parts.push_back(sentence(caution));
  if (!lastWritten.empty()) parts.push_back("Saved: " + std::string(lastWritten) + ".");
  return parts;
}

int statusNotes(std::string_view hint, std::string_view dataRefusal, std::string_view readAs,
                std::string_view caution) {
  int notes = 0;
  for (const std::string_view note : {hint, dataRefusal, readAs, caution}) notes += static_cast<int>(!note.empty());
  return notes;
}

StatusPlace statusPlace(int cols, int rows, int usedRows, int firstCol, int firstRow) {
  if (rows > usedRows && usedRows >= 1) return {usedRows + 1, std::clamp(firstCol, 1, cols)};
  const int bandCol = std::max(firstCol, 1) + kColumns + kStatusGap;
  if (cols >= bandCol + kMinStatusBand - 1) return {std::max(firstRow, 1), bandCol};
  return {};
}

std::vector<std::string> statusLines(const std::vector<std::string>& parts, int notes, StatusPlace place, int cols,
                                     int rows, int usedRows) {
  std::vector<std::string> lines;
  if (place.row == 0 || parts.empty()) return lines;
  const int width = cols - place.col + 1;
  const bool below = place.row > usedRows;
  if (below && rows - usedRows >= static_cast<int>(parts.size())) {
    for (const std::string& part : parts) lines.push_back(cutToWidth(part, width));
  } else if (below) {
    // One row: the notes first, then as many parts as fit.
    std::vector<std::string> ordered = parts;
    const int shown = std::clamp(notes, 0, static_cast<int>(ordered.size()) - 1);
    std::rotate(ordered.begin(), ordered.begin() + 1, ordered.begin() + 1 + shown);
    lines.push_back(joinParts(ordered, width));
  } else {
    for (const std::string& part : parts) {
      if (!lines.empty()) lines.emplace_back();
      for (std::string& line : wrapWords(part, width)) lines.push_back(std::move(line));
    }
  }
  return lines;
}

}  // namespace cw
