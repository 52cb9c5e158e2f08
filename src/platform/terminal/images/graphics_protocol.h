// The image protocols a terminal may be given and their names as --graphics takes them; header-only,
// so that the command line reads them without loading the terminal's libraries.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace cw {

enum class GraphicsProtocol { Kitty, Sixel, Symbols };

struct GraphicsProtocolName {
  std::string_view name;
  GraphicsProtocol protocol;
};

inline constexpr std::array<GraphicsProtocolName, 3> kGraphicsProtocolNames{{
    {"kitty", GraphicsProtocol::Kitty},
    {"sixel", GraphicsProtocol::Sixel},
    {"symbols", GraphicsProtocol::Symbols},
}};

// "kitty", "sixel" or "symbols"; anything else is none.
constexpr std::optional<GraphicsProtocol> parseGraphicsProtocol(std::string_view name) {
  for (const auto& [text, protocol] : kGraphicsProtocolNames) {
    if (text == name) return protocol;
  }
  return std::nullopt;
}

}  // namespace cw
