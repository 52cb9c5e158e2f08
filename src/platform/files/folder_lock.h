// A lock on a folder, held while a run puts files that belong together into place there, so that
// runs writing into one folder at once do it in turn; the system lets it go at any end, kill -9 too.
#pragma once

#include <string>

#include "platform/files/input_file.h"

namespace cw {

class FolderLock {
 public:
  // Waits until no other run holds the folder's lock, then holds it until destroyed. A folder that
  // cannot be opened for reading (or a file system without locks) is not locked: held() says so.
  explicit FolderLock(const std::string& dir);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return held_; }

 private:
  UniqueFd dir_;
  bool held_ = false;
};

}  // namespace cw
