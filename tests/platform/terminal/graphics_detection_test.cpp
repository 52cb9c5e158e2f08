// Tests the choice of image protocol: --graphics, tmux and screen, and libchafa's terminal database.
#include "platform/terminal/graphics_detection.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

namespace cw {
namespace {

TEST(GraphicsDetection, DetectsTheProtocolFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> environment;
    GraphicsProtocol expected;
  };
  const std::array<Case, 5> cases{{
      {{{"TERM", "xterm-kitty"}}, GraphicsProtocol::Kitty},
      {{{"TERM", "xterm-256color"}, {"KONSOLE_VERSION", "220400"}}, GraphicsProtocol::Sixel},
      {{{"TERM", "xterm-256color"}}, GraphicsProtocol::Symbols},
      {{{"TERM", "tmux-256color"}}, GraphicsProtocol::Symbols},
      {{}, GraphicsProtocol::Symbols},
  }};
  for (const auto& c : cases) EXPECT_EQ(detectGraphicsProtocol(c.environment), c.expected);
}

TEST(GraphicsDetection, KnowsTmuxAndScreen) {
  struct Case {
    std::map<std::string, std::string> environment;
    bool inside;
  };
  const std::array<Case, 7> cases{{
      {{{"TMUX", "/tmp/tmux-1000/default,123,0"}, {"TERM", "xterm-256color"}}, true},
      {{{"TERM", "tmux-256color"}}, true},
      {{{"TERM", "screen"}}, true},
      {{{"TERM", "screen.xterm-256color"}}, true},
      {{{"TERM", "xterm-kitty"}, {"KONSOLE_VERSION", "220400"}}, false},
      {{{"TERM", "xterm-256color"}, {"STY", "1234.pts-0.host"}}, true},
      {{}, false},
  }};
  for (const auto& c : cases) EXPECT_EQ(insideMultiplexer(c.environment), c.inside);
}

// A protocol asked for is used as it is, asking the terminal only what that needs (kitty its cell
// size, sixel its largest image too); inside tmux
// symbols are forced and nothing is asked; left to detection, the terminal is asked everything.
TEST(GraphicsDetection, ChoosesFromTheOptionAndTheEnvironment) {
  struct Case {
    std::optional<GraphicsProtocol> asked;
    std::map<std::string, std::string> environment;
    std::optional<GraphicsProtocol> forced;
    GraphicsProtocol fallback;
    std::string questions;
  };
  const std::array<Case, 6> cases{{
      {GraphicsProtocol::Sixel,
       {{"TERM", "tmux-256color"}},
       GraphicsProtocol::Sixel,
       GraphicsProtocol::Sixel,
       TerminalProbe::query(ProbeQuestions::SixelSize)},  // sixel's largest image too
      {GraphicsProtocol::Kitty,
       {{"TERM", "xterm"}},
       GraphicsProtocol::Kitty,
       GraphicsProtocol::Kitty,
       TerminalProbe::query(ProbeQuestions::CellSize)},
      {GraphicsProtocol::Symbols, {{"TERM", "xterm-kitty"}}, GraphicsProtocol::Symbols, GraphicsProtocol::Symbols, ""},
      {std::nullopt,
       {{"TERM", "xterm-kitty"}, {"TMUX", "/tmp/t,1,0"}},
       GraphicsProtocol::Symbols,
       GraphicsProtocol::Symbols,
       ""},
      {std::nullopt,
       {{"TERM", "xterm-kitty"}},
       std::nullopt,
       GraphicsProtocol::Kitty,
       TerminalProbe::query(ProbeQuestions::All)},
      {std::nullopt, {}, std::nullopt, GraphicsProtocol::Symbols, TerminalProbe::query(ProbeQuestions::All)},
  }};
  for (const Case& c : cases) {
    const GraphicsChoice choice = chooseGraphics(c.asked, c.environment);
    EXPECT_EQ(choice.forced, c.forced);
    EXPECT_EQ(choice.fallback, c.fallback);
    EXPECT_EQ(probeQuestionsFor(choice), c.questions);
    // With no answer from the terminal, the fallback holds.
    EXPECT_EQ(protocolFromAnswers(TerminalProbe{}, choice), c.forced.value_or(c.fallback));
  }
}

}  // namespace
}  // namespace cw
