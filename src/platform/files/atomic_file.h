// The one rule for every file the program writes: a regular file (or a name nothing has yet) appears
// whole or not at all, written under a short temporary name created exclusively in its folder and
// renamed over it (a symlink there is replaced, never followed); a character device, a FIFO or a
// pipe there (/dev/null, /dev/stdout) is written in place as a stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/input_file.h"
#include "platform/files/temp_files.h"

namespace cw {

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // What open may find under the name: Replace takes a stream in place; New wants a file of its
  // own, renamed only to a name nothing has (commitNew).
  enum class Existing { Replace, New };
  // Creates the temporary file beside path, or opens the stream that path is. On failure, false,
  // the message in *error and its bare reason in problem().
  bool open(const std::string& path, std::string* error, Existing existing = Existing::Replace);
  bool write(std::string_view bytes, std::string* error);
  // Flushes the data to disk, closes and renames the temporary file to the path.
  bool commit(std::string* error);
  // The same to another name in the same folder as the path opened (a stream keeps its name).
  bool commitAs(const std::string& path, std::string* error);
  // Flushes the data to disk and closes the file ahead of the commit, which then only renames.
  bool finish(std::string* error) { return finishWriting(error); }
  // As commit, but only if nothing has the path's name: otherwise NameTaken, and the file that is
  // there stays as it was.
  enum class Outcome { Written, NameTaken, Failed };
  Outcome commitNew(std::string* error);
  // Removes the temporary file (a stream is closed): nothing of it is left.
  void discard();

  // Whether the name is a device, a FIFO or a pipe, written in place.
  bool isStream() const { return stream_; }
  // Why the last open, write or commit failed, in a few words ("a folder, not a file").
  const std::string& problem() const { return problem_; }

 private:
  // Flushes, closes and checks both; on failure the reason and nothing is left.
  bool finishWriting(std::string* error);
  bool openStream(const std::string& path, std::string* error);
  void startWriteback(std::size_t moreBytes);

  std::string path_;
  UniqueFd dir_;  // the folder the temporary file is in
  std::optional<TemporaryName> temporary_;
  int fd_ = -1;
  bool stream_ = false;
  std::uint64_t writtenBytes_ = 0;   // of the file open
  std::uint64_t writebackFrom_ = 0;  // where the disk's writing of it is not started yet
  std::string problem_;
};

// The bytes a file written at path through an AtomicFile may still take: the free space of its
// folder's file system, as a user without privileges may use it. nullopt where no such bound
// applies (a stream written in place) or none can be read (a file system that tells no size).
std::optional<std::uint64_t> roomBeside(const std::string& path);

// The whole of bytes as the file at path, through an AtomicFile.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error);
// The same as a new file: an existing path is left alone (NameTaken).
AtomicFile::Outcome writeNewFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace cw
