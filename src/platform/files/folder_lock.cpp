// The folder's lock: flock on a descriptor of the folder itself, so that no file is added for it.
#include "platform/files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace cw {

FolderLock::FolderLock(const std::string& dir)
    : dir_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY)) {
  if (!dir_) return;
  int result = 0;
  do {
    result = ::flock(dir_.get(), LOCK_EX);
  } while (result != 0 && errno == EINTR);  // a signal that does not end the run (SIGWINCH)
  held_ = result == 0;
}

FolderLock::~FolderLock() {
  if (held_) ::flock(dir_.get(), LOCK_UN);
}

}  // namespace cw
