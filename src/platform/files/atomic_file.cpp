// Whole-or-nothing file writes: an O_EXCL | O_NOFOLLOW temporary created through its folder's
// descriptor, fsync, rename (or a rename that never replaces); streams written in place.
#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/error_text.h"
#include "platform/files/file_system.h"
#include "platform/files/output_file.h"

namespace cw {
namespace {

constexpr int kMaxNameAttempts = 100;
// A long file's written bytes go to the disk this many at a time while the rest is written, so that
// the sync at its end waits for the last of them only.
constexpr std::uint64_t kWritebackBytes = std::uint64_t{16} << 20;

// "DIR/NAME" as its folder ("DIR", "." for a bare name, "/" at the root) and its name.
std::pair<std::string, std::string> folderAndName(const std::string& path) {
  // "out/a.csv" gives "out" and "a.csv", "/a.csv" gives "/" and "a.csv", and "out/" gives an empty
  // name, which open refuses.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (temporary_) ::unlinkat(dir_.get(), temporary_->c_str(), 0);
  temporary_.reset();
  dir_.reset();
  stream_ = false;
  writtenBytes_ = 0;
  writebackFrom_ = 0;
}

bool AtomicFile::openStream(const std::string& path, std::string* error) {
  // O_NONBLOCK: a FIFO without a reader is refused at once instead of waited on.
  fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // A failed open and a failed fcntl both give -1 here, and errno still holds the reason for
  // either.
  const int flags = fd_ < 0 ? -1 : ::fcntl(fd_, F_GETFL);
  // Blocking is restored so that later writes wait for a slow reader instead of failing with
  // EAGAIN.
  if (flags == -1 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    problem_ = errno == ENXIO ? "a FIFO with no reader" : systemReason();
    setError(error, "cannot write " + path + ": " + problem_);
    discard();
    return false;
  }
  stream_ = true;
  return true;
}

bool AtomicFile::open(const std::string& path, std::string* error, Existing existing) {
  discard();
  path_ = path;
  problem_.clear();
  const auto [folder, name] = folderAndName(path);
  struct stat st {};
  // stat follows symlinks: a link to a device is written as that device, while a link to a regular
  // file goes on to be replaced itself. A path that cannot be examined also goes on, and creating
  // the temporary tells what is wrong.
  if (existing == Existing::Replace && ::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode)) {
      problem_ = S_ISBLK(st.st_mode) ? "a block device" : kindOtherThanFile(st.st_mode);
      setError(error, "cannot write " + path + ": " + problem_);
      return false;
    }
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return openStream(path, error);
  }
  if (name.empty() || name == "." || name == "..") {
    problem_ = "no file name";
    setError(error, "no file name in " + quotedForMessage(path));
    return false;
  }
  // Creation, removal and rename all go through this descriptor, so they stay in the same folder
  // even if it is renamed meanwhile. O_PATH is enough for that and needs no read permission on the
  // folder.
  dir_ = UniqueFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir_) removeStaleTemporaryFiles(dir_.get());
  for (int attempt = 0; dir_ && attempt < kMaxNameAttempts; ++attempt) {
    temporary_.emplace(dir_.get());
    fd_ = ::openat(dir_.get(), temporary_->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd_ >= 0) return true;
    temporary_.reset();  // nothing of ours has that name
    if (errno != EEXIST) break;
  }
  problem_ = systemReason();
  setError(error, "cannot create a file beside " + path + ": " + problem_);
  discard();
  return false;
}

bool AtomicFile::write(std::string_view bytes, std::string* error) {
  if (fd_ < 0) {
    setError(error, "cannot write " + path_ + ": the file is not open");
    return false;
  }
  std::string reason;
  if (writeAllTo(fd_, bytes, &reason)) {
    startWriteback(bytes.size());
    return true;
  }
  problem_ = reason;
  setError(error, "cannot write " + path_ + ": " + reason);
  discard();
  return false;
}

// The disk's writing of what is written so far is started, not waited for; what it finds wrong the
// sync at the end tells.
void AtomicFile::startWriteback(std::size_t moreBytes) {
  writtenBytes_ += moreBytes;
  if (stream_ || writtenBytes_ - writebackFrom_ < kWritebackBytes) return;
#if defined(SYNC_FILE_RANGE_WRITE)
  ::sync_file_range(fd_, static_cast<off_t>(writebackFrom_), static_cast<off_t>(writtenBytes_ - writebackFrom_),
                    SYNC_FILE_RANGE_WRITE);
#endif
  writebackFrom_ = writtenBytes_;
}

// Leaves temporary_ set on success, since the rename is still to come. The descriptor is closed
// even when the flush fails, and the flush's reason is then the one reported.
bool AtomicFile::finishWriting(std::string* error) {
  if (fd_ < 0) {
    setError(error, "cannot write " + path_ + ": the file is not open");
    return false;
  }
  const bool synced = stream_ || ::fsync(fd_) == 0;  // a device or a pipe has no disk to flush to
  const std::string syncReason = synced ? std::string() : systemReason();
  const bool closed = ::close(fd_) == 0;  // a file system may report a full disk only here
  fd_ = -1;
  if (synced && closed) return true;
  problem_ = synced ? systemReason() : syncReason;
  setError(error, "cannot write " + path_ + ": " + problem_);
  discard();
  return false;
}

bool AtomicFile::commit(std::string* error) { return commitAs(path_, error); }

bool AtomicFile::commitAs(const std::string& path, std::string* error) {
  // Set before anything can fail, so that messages name the new target.
  if (!stream_) path_ = path;
  // After finish() the descriptor is already closed and only the rename remains.
  if (fd_ >= 0 && !finishWriting(error)) return false;
  if (stream_) {
    stream_ = false;
    return true;
  }
  if (!temporary_) {
    setError(error, "cannot write " + path_ + ": the file is not open");
    return false;
  }
  // Only the last component of path is used: a file opened as "out/a" and committed as "out/b" is
  // renamed to "b" inside the folder held in dir_.
  if (::renameat(dir_.get(), temporary_->c_str(), dir_.get(), folderAndName(path_).second.c_str()) != 0) {
    problem_ = systemReason();
    setError(error, "cannot replace " + path_ + ": " + problem_);
    discard();
    return false;
  }
  temporary_.reset();
  dir_.reset();
  return true;
}

AtomicFile::Outcome AtomicFile::commitNew(std::string* error) {
  if (!finishWriting(error)) return Outcome::Failed;
  if (!temporary_) {
    setError(error, "cannot write " + path_ + ": the file is not open");
    return Outcome::Failed;
  }
  const int dir = dir_.get();
  const std::string name = folderAndName(path_).second;
  // The check for an existing name and the rename are one step in the kernel, so a file that
  // appears at the last moment is not overwritten.
  int result = ::renameat2(dir, temporary_->c_str(), dir, name.c_str(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {  // a file system without it: a link never replaces either
    result = ::linkat(dir, temporary_->c_str(), dir, name.c_str(), 0);
    // After the link the file has two names; the temporary one is dropped.
    if (result == 0) ::unlinkat(dir, temporary_->c_str(), 0);
  }
  if (result == 0) {
    temporary_.reset();
    dir_.reset();
    return Outcome::Written;
  }
  // errno is still that of the failed rename or link, and must be read before discard makes
  // further system calls.
  const Outcome outcome = errno == EEXIST ? Outcome::NameTaken : Outcome::Failed;
  setError(error, outcome == Outcome::NameTaken ? path_ + " exists" : "cannot write " + path_ + ": " + systemReason());
  discard();
  return outcome;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile file;
  return file.open(path, error) && file.write(bytes, error) && file.commit(error);
}

std::optional<std::uint64_t> roomBeside(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) return std::nullopt;
  struct statvfs vfs {};
  if (::statvfs(folderAndName(path).first.c_str(), &vfs) != 0 || vfs.f_blocks == 0) return std::nullopt;
  const std::uint64_t blocks = vfs.f_bavail;
  const std::uint64_t blockBytes = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  if (blockBytes != 0 && blocks > UINT64_MAX / blockBytes) return UINT64_MAX;
  return blocks * blockBytes;
}

AtomicFile::Outcome writeNewFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile file;
  // Existing::New skips the look at what is there, so even a device is not opened as a stream. A
  // taken name comes to light only in commitNew, after the bytes are written.
  if (!file.open(path, error, AtomicFile::Existing::New) || !file.write(bytes, error))
    return AtomicFile::Outcome::Failed;
  return file.commitNew(error);
}

}  // namespace cw
