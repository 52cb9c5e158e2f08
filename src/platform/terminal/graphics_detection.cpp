// Chooses the terminal's image protocol from --graphics, tmux or screen, libchafa's terminal
// database and the terminal's own answers.
#include "platform/terminal/graphics_detection.h"

#include <chafa.h>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace cw {
namespace {

// The image protocols in order of preference, by the sequence that starts an image.
constexpr std::array<std::pair<ChafaTermSeq, GraphicsProtocol>, 2> kProtocolSequences{{
    {CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1, GraphicsProtocol::Kitty},
    {CHAFA_TERM_SEQ_BEGIN_SIXELS, GraphicsProtocol::Sixel},
}};

// Lets unique_ptr give back the reference that chafa_term_db_detect hands out; unique_ptr skips
// the deleter for a null pointer.
struct ChafaDeleter {
  void operator()(ChafaTermInfo* p) const { chafa_term_info_unref(p); }
};
using TermInfoPtr = std::unique_ptr<ChafaTermInfo, ChafaDeleter>;

bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// Rebuilds the map as the NAME=value array that libchafa reads, then takes the first sequence of
// kProtocolSequences the terminal has, so kitty wins where both are known.
GraphicsProtocol detectGraphicsProtocol(const std::map<std::string, std::string>& environment) {
  std::vector<std::string> entries;
  entries.reserve(environment.size());
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<gchar*> envp;
  envp.reserve(entries.size() + 1);
  // Pointers are taken only once entries is complete: a short string keeps its characters inside
  // the object, so a later reallocation would leave them dangling.
  for (std::string& entry : entries) envp.push_back(entry.data());
  // libchafa finds the end of the array by this null.
  envp.push_back(nullptr);

  TermInfoPtr info{chafa_term_db_detect(chafa_term_db_get_default(), envp.data())};
  for (const auto& [sequence, protocol] : kProtocolSequences) {
    if (info && chafa_term_info_have_seq(info.get(), sequence)) return protocol;
  }
  return GraphicsProtocol::Symbols;
}

// TMUX and STY count by being present, even with an empty value; TERM counts by its prefix, so
// "screen-256color" matches.
bool insideMultiplexer(const std::map<std::string, std::string>& environment) {
  if (environment.count("TMUX") != 0 || environment.count("STY") != 0) return true;
  const auto term = environment.find("TERM");
  return term != environment.end() && (startsWith(term->second, "tmux") || startsWith(term->second, "screen"));
}

GraphicsChoice chooseGraphics(std::optional<GraphicsProtocol> asked,
                              const std::map<std::string, std::string>& environment) {
  // Tested before the multiplexer, so an explicit request holds inside tmux or screen too.
  if (asked) return {asked, *asked};
  // Setting forced, not just the fallback, is what makes probeQuestionsFor send nothing here.
  if (insideMultiplexer(environment)) return {GraphicsProtocol::Symbols, GraphicsProtocol::Symbols};
  return {std::nullopt, detectGraphicsProtocol(environment)};
}

std::string probeQuestionsFor(const GraphicsChoice& choice) {
  if (!choice.forced) return TerminalProbe::query(ProbeQuestions::All);
  switch (*choice.forced) {
    case GraphicsProtocol::Symbols:
      return {};
    case GraphicsProtocol::Kitty:
      return TerminalProbe::query(ProbeQuestions::CellSize);
    case GraphicsProtocol::Sixel:
      return TerminalProbe::query(ProbeQuestions::SixelSize);
  }
  return {};
}

// A forced choice ignores the answers. Otherwise a terminal that reports neither protocol, or has
// not answered, gets the fallback from the environment.
GraphicsProtocol protocolFromAnswers(const TerminalProbe& probe, const GraphicsChoice& choice) {
  if (choice.forced) return *choice.forced;
  return probe.kitty() ? GraphicsProtocol::Kitty : probe.sixel() ? GraphicsProtocol::Sixel : choice.fallback;
}

}  // namespace cw
