// Finds a front-end module for the running program and checks the file found before it is
// loaded: who could have put it there, and whether it is a whole module of the program's build.
#include "cli/module_search.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "base/error_text.h"
#include "cli/module_file.h"
#include "platform/files/file_system.h"
#include "platform/files/input_file.h"

namespace cw {
namespace {

namespace fs = std::filesystem;

// Returns false so that a bool check can store its reason and leave in one statement;
// findProgramFile ignores the result and returns nullopt itself.
bool fail(std::string* reason, std::string why) {
  setError(reason, std::move(why));
  return false;
}

// Four octal digits, highest first: the special bits, then owner, group and others. The file type
// bits above them are cut off, so a folder's st_mode of 041777 gives "1777".
std::string modeText(mode_t mode) {
  static constexpr char kDigits[] = "01234567";
  std::string text;
  for (int shift = 9; shift >= 0; shift -= 3) text += kDigits[(mode >> shift) & 7];
  return text;
}

// path's real form (links and dot-dots resolved), or nullopt with errno set.
std::optional<fs::path> realPathOf(const fs::path& path) {
  // Given a null buffer, realpath allocates the result with malloc, so it has to be released with
  // free and not delete.
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return fs::path(real.get());
}

bool trustedOwner(uid_t uid, uid_t programOwner) { return uid == 0 || uid == programOwner; }

std::string ownerText(uid_t uid, uid_t programOwner) {
  return "user " + std::to_string(uid) + ", neither root nor the program's owner (user " +
         std::to_string(programOwner) + ")";
}

}  // namespace

std::optional<ProgramFile> findProgramFile(std::string* reason) {
  struct stat st {};
  // Started as `ld.so cwtracer`, the process's file is the dynamic loader (which, run so, has no
  // loader of its own): the program is the file it was given, which it puts in AT_EXECFN.
  if (getauxval(AT_BASE) == 0) {
    const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    // A relative name is resolved against the current folder, so this gives the right file only
    // while the process is still in the folder it was started from.
    const std::optional<fs::path> real = name != nullptr ? realPathOf(name) : std::nullopt;
    if (!real || stat(real->c_str(), &st) != 0) {
      fail(reason, "the program cannot tell where it is itself: the dynamic loader that started it does not say");
      return std::nullopt;
    }
    return ProgramFile{*real, st.st_uid};
  }
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  // The owner is read through the link itself, which leads to the running file even if its name
  // has since changed. When read_symlink fails, stat is not called and the message takes its text
  // from ec instead of errno.
  if (ec || stat("/proc/self/exe", &st) != 0) {
    fail(reason, "the program cannot tell where it is itself (/proc/self/exe: " + (ec ? ec.message() : systemReason()) +
                     "; is /proc mounted?)");
    return std::nullopt;
  }
  return ProgramFile{std::move(path), st.st_uid};
}

// The places in order of preference: beside the program, then in the installation's module folder
// if the program sits in its binDir. With binDir "bin" and moduleDir "lib/cwtracer",
// /usr/local/bin/cwtracer gives /usr/local/bin/FILE, then /usr/local/lib/cwtracer/FILE.
std::vector<fs::path> modulePlaces(const fs::path& program, std::string_view moduleFile, std::string_view binDir,
                                   std::string_view moduleDir) {
  const fs::path dir = program.parent_path();
  std::vector<fs::path> places{dir / moduleFile};
  // PREFIX/bin/cwtracer: the folder's last names are binDir's.
  fs::path prefix = dir;
  const fs::path bin = fs::path(binDir).lexically_normal();
  std::vector<fs::path> binNames(bin.begin(), bin.end());
  // An absolute binDir cannot be matched as the tail of a folder's path, so it leaves only the
  // place beside the program.
  bool installed = bin.is_relative() && !binNames.empty();
  // Compares names from the last one back, going up one folder for each. With binDir "usr/bin" and
  // the folder /opt/usr/bin, "bin" and "usr" match and prefix ends as /opt. A mismatch, or
  // reaching the root too early, clears installed and ends the loop.
  for (auto name = binNames.rbegin(); installed && name != binNames.rend(); ++name) {
    installed = prefix.has_relative_path() && prefix.filename() == *name;
    prefix = prefix.parent_path();
  }
  if (installed) places.push_back(prefix / moduleDir / moduleFile);
  return places;
}

std::optional<fs::path> firstModuleFound(const std::vector<fs::path>& places) {
  for (const fs::path& place : places) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts. The place is returned as it was
    // given; checkedModule resolves it.
    if (stat(place.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return place;
  }
  return std::nullopt;
}

// Checks the file, then every folder from its own up to the root. realPath must be absolute and
// free of links, as realpath gives it: lstat looks at the names as they stand, and the walk ends
// at the root.
bool onlyTrustedCanChange(const fs::path& realPath, uid_t fileOwner, mode_t fileMode, uid_t programOwner,
                          std::string* reason) {
  constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;
  if (!trustedOwner(fileOwner, programOwner))
    return fail(reason, "it belongs to " + ownerText(fileOwner, programOwner));
  if ((fileMode & kWritableByOthers) != 0) {
    return fail(reason, "it can be written by others than its owner (mode " + modeText(fileMode) + ")");
  }
  bool ownFolder = true;
  for (fs::path dir = realPath.parent_path();; dir = dir.parent_path()) {
    struct stat st {};
    const std::string folder =
        (ownFolder ? "its folder " : "the folder ") + plainOrQuoted(dir.string()) + (ownFolder ? "" : " above it");
    if (lstat(dir.c_str(), &st) != 0) return fail(reason, folder + ": " + systemReason());
    if (!trustedOwner(st.st_uid, programOwner)) {
      return fail(reason, folder + " belongs to " + ownerText(st.st_uid, programOwner));
    }
    const bool sticky = (st.st_mode & S_ISVTX) != 0;
    // In a sticky folder, users cannot rename or remove entries that belong to others, so one
    // higher up is accepted: /tmp with mode 1777 passes for /tmp/a/FILE. The module's own folder
    // gets no such exception, as others could still add files beside it, so /tmp/FILE is refused.
    if ((st.st_mode & kWritableByOthers) != 0 && (ownFolder || !sticky)) {
      return fail(reason, folder + " can be written by others than its owner (mode " + modeText(st.st_mode) + ")");
    }
    ownFolder = false;
    // Tested after the checks, so the root folder is checked too. The root's parent is the root
    // itself, so without this exit the loop would not end.
    if (!dir.has_relative_path()) return true;
  }
}

std::optional<fs::path> checkedModule(const fs::path& found, uid_t programOwner, std::string_view build,
                                      std::string* error) {
  const std::string name = plainOrQuoted(found.string());
  const auto refuse = [&](const std::string& why) {
    setError(error, name + " is refused: " + why);
    return std::nullopt;
  };
  const std::optional<fs::path> real = realPathOf(found);
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer, which the regular file test
  // then refuses. Owner, mode and contents are all taken from this one descriptor, so they
  // describe the same file.
  const UniqueFd fd(real ? open(real->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK) : -1);
  struct stat st {};
  if (!fd || fstat(fd.get(), &st) != 0) {
    setError(error, name + " cannot be read: " + systemReason());
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) return refuse("it is not a regular file");
  std::string reason;
  if (!onlyTrustedCanChange(*real, st.st_uid, st.st_mode, programOwner, &reason)) return refuse(reason);
  const ModuleFileBytes bytes{static_cast<std::uint64_t>(st.st_size),
                              [&](std::uint64_t offset, std::size_t count, unsigned char* into) {
                                // pread may deliver less than was asked, so the loop goes on from
                                // where it stopped and repeats a call broken off by a signal.
                                // Reaching the end of the file before count bytes is a failure.
                                while (count > 0) {
                                  const ssize_t n = pread(fd.get(), into, count, static_cast<off_t>(offset));
                                  if (n < 0 && errno == EINTR) continue;
                                  if (n <= 0) return false;
                                  into += n;
                                  count -= static_cast<std::size_t>(n);
                                  offset += static_cast<std::uint64_t>(n);
                                }
                                return true;
                              }};
  const std::optional<std::string> moduleBuild = readModuleBuild(bytes, &reason);
  if (!moduleBuild) return refuse(reason + ": install cwtracer again");
  // A shared object without the note arrives here with an empty text, not nullopt, and gets a
  // message of its own.
  if (*moduleBuild != build) {
    setError(error, name + " is of another build of cwtracer (" +
                        (moduleBuild->empty() ? "one that names no build" : "build " + plainOrQuoted(*moduleBuild)) +
                        "; the program's is " + std::string(build) +
                        "): install the program and its modules from one build");
    return std::nullopt;
  }
  // The resolved path, not found: the descriptor closes on return and dlopen opens the file again
  // by this name, which is the one whose folders were checked.
  return real;
}

}  // namespace cw
