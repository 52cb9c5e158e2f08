// Whole-or-nothing file writes: O_EXCL | O_NOFOLLOW temporary in the same folder, fsync, rename.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace cw {
namespace {

// Writes go to a hidden temporary beside the target, and the target's name is touched only by the
// final rename. The calls run open, write as often as needed, then commit. An open descriptor in
// fd_ and a name in temporary_ mark work in progress; a failed write or commit discards both, so
// later calls report the file as not open.
constexpr int kMaxNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as for any new file

std::string systemReason() { return std::strerror(errno); }

void setError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// "DIR/.NAME.PID.N.tmp" beside "DIR/NAME" (or ".NAME.PID.N.tmp" for a bare name).
std::string temporaryName(const std::string& path, int attempt) {
  // "out/a.csv" with process 42 and attempt 0 gives "out/.a.csv.42.0.tmp". Staying in the target's
  // folder keeps the later rename within one file system.
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, nameStart) + "." + path.substr(nameStart) + "." + std::to_string(::getpid()) + "." +
         std::to_string(attempt) + ".tmp";
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

// Safe to repeat: both members are emptied, and after a commit there is no name left to unlink.
void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool AtomicFile::open(const std::string& path, std::string* error) {
  discard();
  if (path.empty() || path.back() == '/') {
    setError(error, "no file name in '" + path + "'");
    return false;
  }
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    const std::string name = temporaryName(path, attempt);
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd_ >= 0) {
      path_ = path;
      temporary_ = name;
      return true;
    }
    // Only a taken name is worth another number; other errors would recur.
    if (errno != EEXIST) break;
  }
  setError(error, "cannot create a file beside " + path + ": " + systemReason());
  return false;
}

bool AtomicFile::write(std::string_view bytes, std::string* error) {
  // A write may take fewer bytes than offered: if 4 of 10 go out, the loop offers the other 6.
  while (fd_ >= 0 && !bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      setError(error, "cannot write " + path_ + ": " + (n < 0 ? systemReason() : std::string("nothing written")));
      discard();
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (fd_ < 0) setError(error, "cannot write " + path_ + ": the file is not open");
  return fd_ >= 0;
}

bool AtomicFile::commit(std::string* error) {
  if (fd_ < 0) {
    setError(error, "cannot write " + path_ + ": the file is not open");
    return false;
  }
  const bool synced = ::fsync(fd_) == 0;
  // Kept now, because close may overwrite errno.
  const std::string syncReason = synced ? std::string() : systemReason();
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!synced || !closed) {
    setError(error, "cannot write " + path_ + ": " + (synced ? systemReason() : syncReason));
    discard();
    return false;
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    setError(error, "cannot replace " + path_ + ": " + systemReason());
    discard();
    return false;
  }
  // The temporary name is gone after the rename, so the destructor must have nothing to unlink.
  temporary_.clear();
  return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile file;
  return file.open(path, error) && file.write(bytes, error) && file.commit(error);
}

}  // namespace cw
