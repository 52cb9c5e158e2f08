// Which image protocol the terminal gets: the one asked for, else what the terminal answers, else
// what libchafa's terminal database finds in the environment; symbols inside tmux or screen.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/terminal/images/image_encoder.h"
#include "platform/terminal/terminal_probe.h"

namespace cw {

// The protocol libchafa's terminal database finds for this environment (TERM, KONSOLE_VERSION, ...).
GraphicsProtocol detectGraphicsProtocol(const std::map<std::string, std::string>& environment);

// Whether the program runs inside tmux or screen (TMUX or STY set, TERM tmux* or screen*): no image
// protocol passes there, and a kitty query would become the pane's title.
bool insideMultiplexer(const std::map<std::string, std::string>& environment);

// The protocol before the terminal is asked: `forced` when set, else what its answers decide, with
// `fallback` when they name none.
struct GraphicsChoice {
  std::optional<GraphicsProtocol> forced;
  GraphicsProtocol fallback = GraphicsProtocol::Symbols;
};

// The choice for --graphics `asked` (empty for auto) in this environment: inside tmux or screen
// symbols, with nothing asked that they would mistake; the environment is consulted only when the
// protocol is left to detection.
GraphicsChoice chooseGraphics(std::optional<GraphicsProtocol> asked,
                              const std::map<std::string, std::string>& environment);

// What the terminal is asked at the start: nothing once symbols are chosen, its cell size once
// kitty is (and its largest image once sixel is), else everything but the largest sixel image,
// which only a terminal that speaks sixel is asked.
std::string probeQuestionsFor(const GraphicsChoice& choice);

// The protocol the terminal's answers name (kitty before sixel), else the choice's fallback.
GraphicsProtocol protocolFromAnswers(const TerminalProbe& probe, const GraphicsChoice& choice);

}  // namespace cw
