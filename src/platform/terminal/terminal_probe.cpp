// Recognises the kitty graphics reply, the CSI 6 ; h ; w t cell-size reply, the XTSMGRAPHICS
// sixel geometry reply and the device attributes reply (attribute 4 = sixel) among the bytes a
// terminal sends.
#include "platform/terminal/terminal_probe.h"

#include <charconv>
#include <vector>

#include "platform/terminal/terminal_sequences.h"

namespace cw {
namespace {

constexpr std::size_t kMaxHeld = 256;  // an answer is far shorter; anything longer is not one

std::vector<int> numbers(std::string_view params) {
  std::vector<int> out;
  std::size_t start = 0;
  while (start <= params.size()) {
    const std::size_t end = std::min(params.find(';', start), params.size());
    int v = -1;
    std::from_chars(params.data() + start, params.data() + end, v);
    out.push_back(v);
    start = end + 1;
  }
  return out;
}

// Length of the complete sequence at s[0] (an ESC), 0 when it is cut off, npos when not an answer.
std::size_t sequenceLength(std::string_view s) {
  if (s.size() < 2) return 0;
  if (s.substr(0, 2) == seq::kCsi) {
    for (std::size_t i = 2; i < s.size(); ++i)
      if (s[i] >= 0x40 && s[i] <= 0x7E) return i + 1;
    return 0;
  }
  if (s.substr(0, 2) == seq::kApc) {
    const std::size_t end = s.find(seq::kSt, 2);
    return end == std::string_view::npos ? 0 : end + std::string_view(seq::kSt).size();
  }
  return std::string_view::npos;
}

}  // namespace

std::string TerminalProbe::query(ProbeQuestions questions) {
  // A one-pixel image that is checked and never kept (a=q), so only a kitty terminal answers, with i=31.
  const std::string kittyQuery = seq::kKittyGraphics + std::string("i=31,s=1,v=1,a=q,t=d,f=24;AAAA") + seq::kSt;
  const bool cellSize = questions != ProbeQuestions::LargestSixel;
  const bool largest = questions == ProbeQuestions::SixelSize || questions == ProbeQuestions::LargestSixel;
  return (questions == ProbeQuestions::All ? kittyQuery : std::string{}) + (cellSize ? seq::kAskCellSize : "") +
         (largest ? seq::kAskLargestSixel : "") + seq::kAskDeviceAttributes;
}

void TerminalProbe::scanSequence(std::string_view reply) {
  if (reply.rfind(seq::kKittyGraphics, 0) == 0) {
    if (reply.find("i=31") != std::string_view::npos && reply.find(";OK") != std::string_view::npos) kitty_ = true;
    return;
  }
  const char final = reply.back();
  const std::string_view params = reply.substr(2, reply.size() - 3);
  if (final == 'c' && !params.empty() && params[0] == '?') {
    ++attributeReplies_;
    for (int attr : numbers(params.substr(1)))
      if (attr == 4) sixel_ = true;
  } else if (final == 'S' && !params.empty() && params[0] == '?') {
    // XTSMGRAPHICS: ? 2 (sixel geometry) ; 0 (success) ; width ; height
    const std::vector<int> v = numbers(params.substr(1));
    if (v.size() == 4 && v[0] == 2 && v[1] == 0 && v[2] > 0 && v[3] > 0) largest_ = PixelSize{v[2], v[3]};
  } else if (final == 't') {
    const std::vector<int> v = numbers(params);
    if (v.size() == 3 && v[0] == 6 && v[1] > 0 && v[2] > 0) cell_ = std::make_pair(v[2], v[1]);
  }
}

void TerminalProbe::scan(std::string_view bytes) {
  std::string data = partial_ + std::string(bytes);
  partial_.clear();
  std::size_t i = 0;
  while ((i = data.find(seq::kEsc, i)) != std::string::npos) {
    const std::size_t len = sequenceLength(std::string_view(data).substr(i));
    if (len == 0) {
      if (data.size() - i <= kMaxHeld) partial_ = data.substr(i);
      return;
    }
    if (len == std::string_view::npos) {
      ++i;
      continue;
    }
    scanSequence(std::string_view(data).substr(i, len));
    i += len;
  }
}

}  // namespace cw
