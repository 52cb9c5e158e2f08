// Files that appear whole or not at all: written under a temporary name created exclusively in the
// target's folder, then renamed over the target (a symlink there is replaced, never followed), or
// renamed only to a name nothing has yet.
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
  // The same to another name in the same folder as the path opened.
  bool commitAs(const std::string& path, std::string* error);
  // Flushes the data to disk and closes the file ahead of the commit, which then only renames.
  bool finish(std::string* error) { return finishWriting(error); }
  // As commit, but only if nothing has the path's name: otherwise NameTaken, and the file that is
  // there stays as it was.
  enum class Outcome { Written, NameTaken, Failed };
  Outcome commitNew(std::string* error);

 private:
  void discard();
  // Flushes, closes and checks both; on failure the reason and nothing is left.
  bool finishWriting(std::string* error);

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
};

// The whole of bytes as the file at path, through an AtomicFile.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error);
// The same as a new file: an existing path is left alone (NameTaken).
AtomicFile::Outcome writeNewFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace cw
