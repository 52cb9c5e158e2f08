// Opens inputs without waiting on them and reads them within a bound, saying what was wrong.
#include "platform/files/input_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/files/file_system.h"

namespace cw {
namespace {

// Input is taken in two steps: openInput checks what a path leads to and returns a descriptor, and
// readAtMost reads a descriptor to its end. Both hold to a byte limit, because the size seen at
// opening can change and a pipe has none to check. Failures come back as a problem kind with a
// reason in words. UniqueFd carries ownership of the descriptor between the steps, and identityOf
// gives the device and inode numbers that tell one file from another.
constexpr std::size_t kReadChunkBytes = std::size_t{1} << 16;
constexpr std::size_t kMiB = std::size_t{1} << 20;

OpenedInput refuse(InputProblem problem, std::string reason) {
  return OpenedInput{UniqueFd{}, problem, std::move(reason)};
}

std::string tooLarge(std::size_t maxBytes) { return "too large (more than " + sizeInWords(maxBytes) + ")"; }

}  // namespace

// An empty result means a regular file; openInput tests for just that.
std::string kindOtherThanFile(unsigned mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a FIFO, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

bool isUnnamedPipe(int fd) {
  struct stat st {};
  struct statfs fs {};
  // A named FIFO has the same mode type but reports the file system its name is in; only a pipe
  // without a name is on pipefs.
  return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && ::fstatfs(fd, &fs) == 0 && fs.f_type == PIPEFS_MAGIC;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test, moving an object to itself would close its own descriptor.
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

// From here on the caller must close the descriptor.
int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

OpenedInput openInput(const std::string& path, std::size_t maxBytes, Pipes pipes) {
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it is refused below.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // ENXIO is what opening a socket gives, so it counts as the wrong kind, not as an unreadable
  // file.
  if (!fd) return refuse(errno == ENXIO ? InputProblem::WrongKind : InputProblem::Unreadable, systemReason());
  struct stat st {};
  // Asked of the descriptor, not the path, so the file checked is the one that will be read.
  if (::fstat(fd.get(), &st) != 0) return refuse(InputProblem::Unreadable, systemReason());
  const bool pipeTaken = pipes == Pipes::Take && isUnnamedPipe(fd.get());
  if (std::string kind = kindOtherThanFile(st.st_mode); !kind.empty() && !pipeTaken)
    return refuse(InputProblem::WrongKind, kind);
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) return refuse(InputProblem::TooLarge, tooLarge(maxBytes));
  // Reads from a pipe should wait for its writer, so the flag needed only for opening is cleared.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1) {
    return refuse(InputProblem::Unreadable, systemReason());
  }
  return OpenedInput{std::move(fd), InputProblem::None, {}};
}

InputBytes readAtMost(int fd, std::size_t maxBytes) {
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    // The size is only a hint, capped by the limit; the loop below still reads to the end.
    bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), maxBytes));  // read in place, not grown by copies
  }
  std::array<char, kReadChunkBytes> chunk;
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return InputBytes{std::nullopt, InputProblem::Unreadable, systemReason()};
    if (got == 0) return InputBytes{std::move(bytes), InputProblem::None, {}};
    // Tested before appending, so bytes never exceeds the limit. With a limit of 100000, chunks of
    // 65536 and 34464 are accepted, and one byte more is refused.
    if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
      return InputBytes{std::nullopt, InputProblem::TooLarge, tooLarge(maxBytes)};
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

std::optional<FileIdentity> identityOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

// stat follows symlinks, so a link and its target give the same identity.
std::optional<FileIdentity> identityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

std::string sizeInWords(std::size_t bytes) {
  // 33554432 gives "32 MiB", 1048577 gives "1048577 bytes", and 0 gives "0 MiB".
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace cw
