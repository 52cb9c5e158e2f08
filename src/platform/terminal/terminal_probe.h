// Asks the terminal what it can show (kitty graphics, sixel, its cell size) and reads the answers
// out of the bytes it sends back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cw {

// What the terminal is asked: everything, or only its cell size (the protocol is already chosen).
enum class ProbeQuestions { All, CellSize };

class TerminalProbe {
 public:
  // The questions: a kitty graphics query (All only), the cell size in pixels, then the primary
  // device attributes, which every terminal answers last.
  static std::string query(ProbeQuestions questions);

  // Looks for answers in bytes read from the terminal (the key decoder drops them as keys).
  void scan(std::string_view bytes);

  bool answered() const { return attributesSeen_; }  // the device attributes came back
  bool kitty() const { return kitty_; }
  bool sixel() const { return sixel_; }
  // Cell width and height in pixels, when the terminal told them.
  std::optional<std::pair<int, int>> cellPixels() const { return cell_; }

 private:
  void scanSequence(std::string_view reply);

  std::string partial_;  // an answer cut off at the end of the last read
  bool attributesSeen_ = false;
  bool kitty_ = false;
  bool sixel_ = false;
  std::optional<std::pair<int, int>> cell_;
};

}  // namespace cw
