// The program's temporary files, known to its signal handlers: short names (".cw-PID-N.tmp") in
// their folder, removed through the folder's descriptor at any end, and stale ones of processes
// that are gone removed by the next run in that folder.
#pragma once

#include <cstddef>

namespace cw {

// Room for ".cw-" + a PID + "-" + a counter + ".tmp" and its terminating zero.
constexpr std::size_t kTemporaryNameBytes = 48;

// A fresh temporary name in the folder open as dirFd, made known to removeTemporaryFiles() before
// any file of that name is created, and forgotten (not removed) when this goes away. dirFd must
// stay open while the name is held.
class TemporaryName {
 public:
  explicit TemporaryName(int dirFd);
  ~TemporaryName();
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  const char* c_str() const { return name_; }

 private:
  int slot_ = -1;  // -1 when every slot was taken: the name is then not known to the handlers
  char name_[kTemporaryNameBytes] = {};
};

// Removes every temporary file whose name is held, through its folder's descriptor (so a folder
// moved or replaced by a link meanwhile is cleaned too). Async-signal-safe.
void removeTemporaryFiles();

// Removes the temporary files of this program left in the folder open as dirFd by processes that
// no longer run (ended by kill -9); each folder is looked at once a run.
void removeStaleTemporaryFiles(int dirFd);

}  // namespace cw
