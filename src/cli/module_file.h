// Reads a front-end module's file before it is loaded: a whole shared object of the program's own
// kind (class, byte order, machine), its program headers and every segment inside the file, and
// the build its note names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace cw {

// The bytes of a module's file: its size, and a read of count bytes at offset (false when they
// cannot be read).
struct ModuleFileBytes {
  std::uint64_t size = 0;
  std::function<bool(std::uint64_t offset, std::size_t count, unsigned char* into)> readAt;
};

// The name and type of the note in which a module carries its build's identity (written by
// CW_FRONT_END_BUILD_NOTE, src/cli/front_end_module.h).
#define CW_BUILD_NOTE_NAME "cwtracer"
#define CW_BUILD_NOTE_TYPE 1
inline constexpr char kBuildNoteName[] = CW_BUILD_NOTE_NAME;
inline constexpr std::uint32_t kBuildNoteType = CW_BUILD_NOTE_TYPE;

// The build a module's file names: its note's text ("" for a shared object without one, as from a
// build before the note), once the file is found to be a shared object that the program can load
// without reading past its end; else nullopt, and in *reason why ("its load segment 2 ends past
// the end of the file (1000 bytes)"). Never reads outside the file.
std::optional<std::string> readModuleBuild(const ModuleFileBytes& file, std::string* reason);

}  // namespace cw
