// Asks the terminal what it can show (kitty graphics, sixel, its cell size, its largest sixel image)
// and reads the answers out of the bytes it sends back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/images/image_scaling.h"

namespace cw {

// What the terminal is asked: at the start everything but the largest sixel image (All), or only
// what an image of the chosen protocol needs: the cell size (kitty), the cell size and the largest
// sixel image (sixel); and once a terminal said it speaks sixel, its largest image (LargestSixel).
enum class ProbeQuestions { All, CellSize, SixelSize, LargestSixel };

class TerminalProbe {
 public:
  // The questions: a kitty graphics query (All), the cell size in pixels (all but LargestSixel),
  // the largest sixel image (SixelSize, LargestSixel), then the primary device attributes, which
  // every terminal answers last.
  static std::string query(ProbeQuestions questions);

  // Looks for answers in bytes read from the terminal (the key decoder drops them as keys).
  void scan(std::string_view bytes);

  bool answered() const { return attributeReplies_ > 0; }     // the device attributes came back
  int attributeReplies() const { return attributeReplies_; }  // how often: once for each query
  bool kitty() const { return kitty_; }
  bool sixel() const { return sixel_; }
  // Cell width and height in pixels, when the terminal told them.
  std::optional<std::pair<int, int>> cellPixels() const { return cell_; }
  // The largest sixel image the terminal takes, when it told it (XTSMGRAPHICS).
  std::optional<PixelSize> largestImage() const { return largest_; }
  // Before the largest image is asked again: until an answer comes, it is not known.
  void forgetLargestImage() { largest_.reset(); }

 private:
  void scanSequence(std::string_view reply);

  std::string partial_;  // an answer cut off at the end of the last read
  int attributeReplies_ = 0;
  bool kitty_ = false;
  bool sixel_ = false;
  std::optional<std::pair<int, int>> cell_;
  std::optional<PixelSize> largest_;
};

}  // namespace cw
