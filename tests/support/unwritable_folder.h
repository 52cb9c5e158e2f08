// A folder where new files cannot be made, even by root: for the tests of output that is lost.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace cw::test {

// Whether a new file can be made in dir (the probe is removed again).
inline bool canCreateIn(const std::filesystem::path& dir) {
  const std::filesystem::path probe = dir / ("cwtracer-probe-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// The first of the candidates that refuses new files, else the kernel's own file systems (root
// writes into any folder of a disk; sysfs and procfs refuse new files even to root, but a chroot
// may have no sysfs mounted); "" when none refuses (the caller skips).
inline std::string folderNobodyMayWrite(std::initializer_list<std::string> candidates = {}) {
  for (const std::string& dir : candidates)
    if (!canCreateIn(dir)) return dir;
  for (const char* dir : {"/sys", "/proc"})
    if (std::filesystem::is_directory(dir) && !canCreateIn(dir)) return dir;
  return "";
}

}  // namespace cw::test
