// Whole-or-nothing file writes: O_EXCL | O_NOFOLLOW temporary in the same folder, fsync, rename
// (or a rename that never replaces).
#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/error_text.h"
#include "platform/files/file_system.h"
#include "platform/files/output_file.h"

namespace cw {
namespace {

constexpr int kMaxNameAttempts = 100;
// "DIR/.NAME.PID.N.tmp" beside "DIR/NAME" (or ".NAME.PID.N.tmp" for a bare name).
std::string temporaryName(const std::string& path, int attempt) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, nameStart) + "." + path.substr(nameStart) + "." + std::to_string(::getpid()) + "." +
         std::to_string(attempt) + ".tmp";
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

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
    if (errno != EEXIST) break;
  }
  setError(error, "cannot create a file beside " + path + ": " + systemReason());
  return false;
}

bool AtomicFile::write(std::string_view bytes, std::string* error) {
  if (fd_ < 0) {
    setError(error, "cannot write " + path_ + ": the file is not open");
    return false;
  }
  std::string reason;
  if (writeAllTo(fd_, bytes, &reason)) return true;
  setError(error, "cannot write " + path_ + ": " + reason);
  discard();
  return false;
}

bool AtomicFile::finishWriting(std::string* error) {
  if (fd_ < 0) {
    setError(error, "cannot write " + path_ + ": the file is not open");
    return false;
  }
  const bool synced = ::fsync(fd_) == 0;
  const std::string syncReason = synced ? std::string() : systemReason();
  const bool closed = ::close(fd_) == 0;  // a file system may report a full disk only here
  fd_ = -1;
  if (synced && closed) return true;
  setError(error, "cannot write " + path_ + ": " + (synced ? systemReason() : syncReason));
  discard();
  return false;
}

bool AtomicFile::commit(std::string* error) { return commitAs(path_, error); }

bool AtomicFile::commitAs(const std::string& path, std::string* error) {
  path_ = path;
  if (fd_ >= 0 && !finishWriting(error)) return false;
  if (temporary_.empty()) {
    setError(error, "cannot write " + path_ + ": the file is not open");
    return false;
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    setError(error, "cannot replace " + path_ + ": " + systemReason());
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

AtomicFile::Outcome AtomicFile::commitNew(std::string* error) {
  if (!finishWriting(error)) return Outcome::Failed;
  int result = ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {  // a file system without it: a link never replaces either
    result = ::link(temporary_.c_str(), path_.c_str());
    if (result == 0) ::unlink(temporary_.c_str());
  }
  if (result == 0) {
    temporary_.clear();
    return Outcome::Written;
  }
  const Outcome outcome = errno == EEXIST ? Outcome::NameTaken : Outcome::Failed;
  setError(error, outcome == Outcome::NameTaken ? path_ + " exists" : "cannot write " + path_ + ": " + systemReason());
  discard();
  return outcome;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile file;
  return file.open(path, error) && file.write(bytes, error) && file.commit(error);
}

AtomicFile::Outcome writeNewFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile file;
  if (!file.open(path, error) || !file.write(bytes, error)) return AtomicFile::Outcome::Failed;
  return file.commitNew(error);
}

}  // namespace cw
