// What the file helpers share about the system: the mode of a new file, and errno in words.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace cw {

inline constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as for any file the user makes

// Why the last system call failed, in the system's words (strerror of errno).
inline std::string systemReason() { return std::strerror(errno); }

}  // namespace cw
