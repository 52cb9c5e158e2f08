// Files that appear whole or not at all: written under a temporary name created exclusively in the
// target's folder, then renamed over the target (a symlink there is replaced, never followed).
#pragma once

#include <string>
#include <string_view>

namespace cw {

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file beside path. On failure, false and the reason in *error.
  bool open(const std::string& path, std::string* error);
  bool write(std::string_view bytes, std::string* error);
  // Flushes the data to disk, closes and renames the temporary file to the path.
  bool commit(std::string* error);

 private:
  void discard();

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
};

// The whole of bytes as the file at path, through an AtomicFile.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace cw
