// Output streams: checked writes, and files opened for them safely.
#include "platform/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/file_system.h"

namespace cw {
namespace {}  // namespace

// Opens and writes output streams with plain POSIX calls. openOutputStream vets a name both before
// and after opening it and hands back a blocking descriptor owned by the result; writeAllTo loops
// on a descriptor until no bytes are left or a write fails.
bool writeAllTo(int fd, std::string_view bytes, std::string* reason) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      *reason = put < 0 ? systemReason() : "nothing could be written";
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

OpenedOutput openOutputStream(const std::string& path, const std::optional<FileIdentity>& notThisFile,
                              std::string_view whatItIs) {
  auto refuse = [](std::string why) { return OpenedOutput{UniqueFd{}, std::move(why)}; };
  struct stat st {};
  // Looked at before opening: opening may already change the file (a FIFO's reader sees it).
  auto isInput = [&] {
    return notThisFile && S_ISREG(st.st_mode) && FileIdentity{st.st_dev, st.st_ino} == *notThisFile;
  };
  // A failed stat, as for a file yet to be created, is no refusal: open decides.
  if (::stat(path.c_str(), &st) == 0 && isInput()) return refuse(std::string(whatItIs));
  // No O_TRUNC here: the file must be identified before its contents are destroyed.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kNewFileMode));
  if (!fd)
    return refuse(errno == ENXIO ? "a FIFO with no reader" : errno == EISDIR ? "a folder, not a file" : systemReason());
  if (::fstat(fd.get(), &st) != 0) return refuse(systemReason());
  // Asked again of the descriptor, as the path may have come to name another file since stat.
  if (isInput()) return refuse(std::string(whatItIs));
  const bool taken = S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);  // a FIFO opened has a reader
  if (!taken) return refuse(S_ISBLK(st.st_mode) ? "a block device" : kindOtherThanFile(st.st_mode));
  if (S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0) return refuse(systemReason());
  // Back to blocking, or a full pipe would make writeAllTo fail with EAGAIN.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1) return refuse(systemReason());
  return OpenedOutput{std::move(fd), {}};
}

}  // namespace cw
