// Output files: checked writes, exclusive temporary files renamed into place, streams opened safely.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cw {
namespace {

constexpr int kTempNameAttempts = 100;  // fresh names tried when earlier ones are taken
constexpr mode_t kNewFileMode = 0666;   // narrowed by the umask, as for any file the user makes

std::atomic<unsigned> gTempCounter{0};

std::string reasonNow() { return std::strerror(errno); }

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct TempFile {
  UniqueFd fd;
  std::string path;
};

// A new file beside path, made with O_EXCL so that nothing already there (a file, a link) is
// opened; nullopt with the reason when none can be made.
std::optional<TempFile> createBeside(const std::string& path, std::string* error) {
  const std::string stem = folderOf(path) + "/." + baseOf(path) + "." + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    std::string name = stem + std::to_string(gTempCounter++) + ".tmp";
    UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
    if (fd) return TempFile{std::move(fd), std::move(name)};
    if (errno != EEXIST) break;
  }
  *error = "cannot create a file in " + folderOf(path) + ": " + reasonNow();
  return std::nullopt;
}

// Moves from to to; with Existing::Keep only if nothing has the name to yet.
WriteOutcome moveIntoPlace(const std::string& from, const std::string& to, Existing existing, std::string* error) {
  int result = 0;
  if (existing == Existing::Replace) {
    result = std::rename(from.c_str(), to.c_str());
  } else {
    result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {  // a file system without it: a link never replaces either
      result = ::link(from.c_str(), to.c_str());
      if (result == 0) ::unlink(from.c_str());
    }
    if (result != 0 && errno == EEXIST) return WriteOutcome::NameTaken;
  }
  if (result == 0) return WriteOutcome::Written;
  *error = "cannot write " + to + ": " + reasonNow();
  return WriteOutcome::Failed;
}

}  // namespace

bool writeAllTo(int fd, std::string_view bytes, std::string* reason) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      *reason = put < 0 ? reasonNow() : "nothing could be written";
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

WriteOutcome writeFileWhole(const std::string& path, std::string_view bytes, Existing existing, std::string* error) {
  std::optional<TempFile> temp = createBeside(path, error);
  if (!temp) return WriteOutcome::Failed;
  std::string reason;
  bool ok = writeAllTo(temp->fd.get(), bytes, &reason);
  const int fd = temp->fd.release();
  if (::close(fd) != 0 && ok) {  // a file system may report a full disk only here
    ok = false;
    reason = reasonNow();
  }
  WriteOutcome outcome = WriteOutcome::Failed;
  if (ok) {
    outcome = moveIntoPlace(temp->path, path, existing, error);
  } else {
    *error = "cannot write " + path + ": " + reason;
  }
  if (outcome != WriteOutcome::Written) ::unlink(temp->path.c_str());
  return outcome;
}

OpenedOutput openOutputStream(const std::string& path, const std::optional<FileIdentity>& notThisFile, std::string_view whatItIs) {
  auto refuse = [](std::string why) { return OpenedOutput{UniqueFd{}, std::move(why)}; };
  struct stat st {};
  // Looked at before opening: opening may already change the file (a FIFO's reader sees it).
  auto isInput = [&] { return notThisFile && S_ISREG(st.st_mode) && FileIdentity{st.st_dev, st.st_ino} == *notThisFile; };
  if (::stat(path.c_str(), &st) == 0 && isInput()) return refuse(std::string(whatItIs));
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kNewFileMode));
  if (!fd) return refuse(errno == ENXIO ? "a FIFO with no reader" : errno == EISDIR ? "a folder, not a file" : reasonNow());
  if (::fstat(fd.get(), &st) != 0) return refuse(reasonNow());
  if (isInput()) return refuse(std::string(whatItIs));
  const bool taken = S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || isUnnamedPipe(fd.get());
  if (!taken) return refuse(S_ISBLK(st.st_mode) ? "a block device" : kindOtherThanFile(st.st_mode));
  if (S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0) return refuse(reasonNow());
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1) return refuse(reasonNow());
  return OpenedOutput{std::move(fd), {}};
}

}  // namespace cw
