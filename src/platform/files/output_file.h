// Writing the program's output streams (the transcript): every write checked, the file opened
// without waiting on a FIFO and never over the run's own input. Whole files: atomic_file.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/input_file.h"

namespace cw {

// Writes all of bytes to fd, going on after interruptions and partial writes; false with the
// system's reason in *reason on failure (a full disk included).
bool writeAllTo(int fd, std::string_view bytes, std::string* reason);

// An output the user names for a stream of text (the transcript), opened for writing.
struct OpenedOutput {
  UniqueFd fd;
  std::string reason;  // empty when fd is open: otherwise why the name cannot be used
};

// Opens path for writing, truncating a regular file. A folder, a named FIFO without a reader (it
// would wait for one), a block device or a socket is refused, and so is the regular file
// `notThisFile` (an input of the run, which the truncation would destroy: the reason is then
// `whatItIs`). Character devices (/dev/null, a terminal), pipes and FIFOs with a reader are taken
// and written in place, as every output of the program is.
OpenedOutput openOutputStream(const std::string& path, const std::optional<FileIdentity>& notThisFile,
                              std::string_view whatItIs);

}  // namespace cw
