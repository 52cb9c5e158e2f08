// Finds a front-end module for the running program, and checks the file found before it is
// loaded: only root or the program's owner can have put it there, and it is a whole module of
// the program's own build.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

// The running program's file, from which the places of its modules follow, and its owner.
struct ProgramFile {
  std::filesystem::path path;
  uid_t owner = 0;
};

// The program's file: /proc/self/exe, or the file the dynamic loader was given when it was run
// by name (`ld.so cwtracer`); nullopt, with *reason, when the program cannot tell (no /proc).
std::optional<ProgramFile> findProgramFile(std::string* reason);

// The places a module is looked for, in this order: beside the program; then, for a program in
// PREFIX/bin (as installed), PREFIX/lib/cwtracer. No other.
std::vector<std::filesystem::path> modulePlaces(const std::filesystem::path& program, std::string_view moduleFile,
                                                std::string_view binDir, std::string_view moduleDir);

// The first of places that holds a regular file (links followed); nullopt when none does.
std::optional<std::filesystem::path> firstModuleFound(const std::vector<std::filesystem::path>& places);

// Whether a module could have been put or changed only by root or the program's owner: the file
// (links resolved) and every folder above it owned by either, the file and its own folder
// writable by their owner alone, every folder further up too unless it is sticky (/tmp).
// realPath has no links; fileOwner and fileMode are the file's own. False with the account in
// *reason.
bool onlyTrustedCanChange(const std::filesystem::path& realPath, uid_t fileOwner, mode_t fileMode, uid_t programOwner,
                          std::string* reason);

// The module at found, checked for loading by a program of build `build` owned by programOwner:
// its real path (links resolved) to load; nullopt, with the account in *error ("PATH is refused:
// ..."), when it is unsafe, damaged, no module or of another build.
std::optional<std::filesystem::path> checkedModule(const std::filesystem::path& found, uid_t programOwner,
                                                   std::string_view build, std::string* error);

}  // namespace cw
