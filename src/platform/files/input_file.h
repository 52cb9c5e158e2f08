// Opening and reading the files the program reads (key script, font): never blocking on a FIFO or
// a device, never taking more than a bound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace cw {

// A file descriptor closed when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// Why an input could not be taken. WrongKind and TooLarge are the user's mistake with the name
// (a folder, a FIFO, a device, a huge file); Unreadable is a file that could not be opened or read.
enum class InputProblem { None, Unreadable, WrongKind, TooLarge };

struct OpenedInput {
  UniqueFd fd;
  InputProblem problem = InputProblem::None;
  std::string reason;  // when problem is not None: why, in a few words ("a folder, not a file")
};

// Which inputs besides regular files are taken: an unnamed pipe can be read to its end (its
// bound is checked while reading); a named FIFO, a folder or a device never is.
enum class Pipes { Refuse, Take };

// Opens path for reading if it is a regular file of at most maxBytes (or an unnamed pipe, when
// taken). Opening never waits (a FIFO without a writer is refused, not waited on) and never makes
// a terminal the controlling one.
OpenedInput openInput(const std::string& path, std::size_t maxBytes, Pipes pipes);

struct InputBytes {
  std::optional<std::string> bytes;  // nullopt on failure
  InputProblem problem = InputProblem::None;
  std::string reason;
};

// All of fd's bytes up to its end; more than maxBytes is TooLarge (so /dev/zero ends too).
InputBytes readAtMost(int fd, std::size_t maxBytes);

// Which file an open descriptor or a path is: two names are the same file when both agree.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
std::optional<FileIdentity> identityOf(int fd);
std::optional<FileIdentity> identityOf(const std::string& path);  // nullopt when nothing is there

// Whether fd is an unnamed pipe (a shell's |, <(...) or >(...)), as opposed to a named FIFO that
// may have nobody at its other end.
bool isUnnamedPipe(int fd);

// What a file of this mode is, in the words of a refusal ("a folder, not a file"); empty for a
// regular file.
std::string kindOtherThanFile(unsigned mode);

// The few words that say how much maxBytes is ("64 MiB").
std::string sizeInWords(std::size_t bytes);

}  // namespace cw
