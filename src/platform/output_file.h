// Writing the program's output files: every write and the close checked, new files created
// exclusively (never through a planted link) and moved into place whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/input_file.h"

namespace cw {

// Writes all of bytes to fd, going on after interruptions and partial writes; false with the
// system's reason in *reason on failure (a full disk included).
bool writeAllTo(int fd, std::string_view bytes, std::string* reason);

// What to do when a file of the final name already exists.
enum class Existing { Replace, Keep };
enum class WriteOutcome { Written, NameTaken, Failed };

// Writes bytes as the file path, whole or not at all: first into a fresh file created exclusively
// beside it (a planted file or link of that name is never opened), then renamed to path. With
// Existing::Keep an existing path is left alone and the outcome is NameTaken. On failure the
// reason is in *error and nothing is left behind.
WriteOutcome writeFileWhole(const std::string& path, std::string_view bytes, Existing existing, std::string* error);

// An output the user names for a stream of text (the transcript), opened for writing.
struct OpenedOutput {
  UniqueFd fd;
  std::string problem;  // empty when fd is open: otherwise why the name cannot be used
};

// Opens path for writing, truncating a regular file. A folder, a named FIFO, a block device or a
// socket is refused (a FIFO would wait for a reader), and so is the regular file `notThisFile` (an
// input of the run, which the truncation would destroy: the problem is then `whatItIs`). Character
// devices (/dev/null, a terminal) and unnamed pipes are taken.
OpenedOutput openOutputStream(const std::string& path, const std::optional<FileIdentity>& notThisFile,
                              std::string_view whatItIs);

}  // namespace cw
