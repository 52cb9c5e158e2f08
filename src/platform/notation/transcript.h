// Snapshots of the screen as text: a heading line, then every row in UTF-8 without trailing blanks.
#pragma once

#include <string>
#include <string_view>

#include "console/host.h"

namespace cw {

// "=== <kind> cursor ROW,COL[ <extra>]" then the frame's rows (25, or 30 on the graphics screen).
std::string formatSnapshot(const Frame& frame, std::string_view kind, std::string_view extra = {});
// The screen's rows as a snapshot gives them: each in UTF-8 without trailing blanks, one a line.
std::string snapshotRows(const Frame& frame);

// The words the heading uses for a wait.
std::string_view waitName(WaitReason reason);
// The snapshot taken as the program starts to wait ("=== text cursor 16,3 wait entry"), files
// naming what the plot left (" png plot-001.png csv plot-001.csv"), if anything.
std::string waitSnapshot(const Frame& frame, WaitReason reason, std::string_view files = {});
// The last snapshot, as the program ends ("=== end cursor 7,1 normal").
std::string endSnapshot(const Frame& frame, EndReason reason);

}  // namespace cw
