// Snapshots of the screen as text: a heading line, then every row in UTF-8 without trailing blanks.
#pragma once

#include <string>
#include <string_view>

#include "console/host.h"

namespace cw {

// "=== <kind> cursor ROW,COL[ <extra>]" then the frame's rows (25, or 30 on the graphics screen).
std::string formatSnapshot(const Frame& frame, std::string_view kind, std::string_view extra = {});

// The words the heading uses for a wait.
std::string_view waitName(WaitReason reason);

}  // namespace cw
