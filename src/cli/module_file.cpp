// Reads a front-end module's file before it is loaded: a whole shared object of the program's own
// kind, every segment inside the file, and the build its note names.
#include "cli/module_file.h"

#include <elf.h>
#include <link.h>

#include <cstring>
#include <string_view>
#include <vector>

// The program's (or the module's) own ELF header, as the linker maps it: the kind it was built for.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace cw {
namespace {

using Header = ElfW(Ehdr);
using Segment = ElfW(Phdr);

constexpr std::size_t kMostSegments = 1024;        // a module has about ten
constexpr std::uint64_t kMostNoteBytes = 1 << 16;  // a module's notes take a few dozen bytes

bool fail(std::string* reason, const std::string& why) {
  if (reason != nullptr) *reason = why;
  return false;
}

// Whether [offset, offset + count) lies inside a file (or range) of size bytes, without overflow.
bool inside(std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
  return offset <= size && count <= size - offset;
}

int bitsOf(unsigned char elfClass) { return elfClass == ELFCLASS32 ? 32 : elfClass == ELFCLASS64 ? 64 : 0; }

bool checkHeader(const Header& h, std::uint64_t size, std::string* reason) {
  const Header& ours = __ehdr_start;
  if (std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0) return fail(reason, "it is not an ELF file");
  if (h.e_ident[EI_CLASS] != ours.e_ident[EI_CLASS]) {
    const int bits = bitsOf(h.e_ident[EI_CLASS]);
    return fail(reason, (bits != 0 ? "it is a " + std::to_string(bits) + "-bit ELF file" : "its ELF class is unknown") +
                            " (the program is " + std::to_string(bitsOf(ours.e_ident[EI_CLASS])) + "-bit)");
  }
  if (h.e_ident[EI_DATA] != ours.e_ident[EI_DATA]) return fail(reason, "its byte order is not the program's");
  if (h.e_ident[EI_VERSION] != EV_CURRENT || h.e_version != EV_CURRENT) {
    return fail(reason, "its ELF version is unknown");
  }
  if (h.e_type != ET_DYN) return fail(reason, "it is no shared object (ELF type " + std::to_string(h.e_type) + ")");
  if (h.e_machine != ours.e_machine) {
    return fail(reason, "it is built for another machine (ELF machine " + std::to_string(h.e_machine) +
                            ", the program's " + std::to_string(ours.e_machine) + ")");
  }
  if (h.e_phentsize != sizeof(Segment)) return fail(reason, "its program headers are not of the size of its class");
  if (h.e_phnum == 0) return fail(reason, "it has no program headers");
  if (h.e_phnum > kMostSegments) {
    return fail(reason, "it claims " + std::to_string(h.e_phnum) + " program headers, more than a module has");
  }
  if (!inside(h.e_phoff, std::uint64_t{h.e_phnum} * sizeof(Segment), size)) {
    return fail(reason, "its program headers end past the end of the file (" + std::to_string(size) + " bytes)");
  }
  return true;
}

std::string segmentName(std::size_t index, const Segment& s) {
  return (s.p_type == PT_LOAD ? "load segment " : "segment ") + std::to_string(index);
}

// Every segment's bytes inside the file; each load segment no larger in the file than in memory,
// and the segments the loader reads in memory (the dynamic section, the notes) inside a load
// segment.
bool checkSegments(const std::vector<Segment>& segments, std::uint64_t size, std::string* reason) {
  bool anyLoad = false;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    if (!inside(s.p_offset, s.p_filesz, size)) {
      return fail(reason,
                  "its " + segmentName(i, s) + " ends past the end of the file (" + std::to_string(size) + " bytes)");
    }
    if (s.p_type != PT_LOAD) continue;
    anyLoad = true;
    if (s.p_filesz > s.p_memsz)
      return fail(reason, "its " + segmentName(i, s) + " is larger in the file than in memory");
    if (!inside(s.p_vaddr, s.p_memsz, UINTPTR_MAX))
      return fail(reason, "its " + segmentName(i, s) + " lies past the address space");
  }
  if (!anyLoad) return fail(reason, "it has no load segment");
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    if (s.p_type != PT_DYNAMIC && s.p_type != PT_NOTE && s.p_type != PT_GNU_PROPERTY) continue;
    bool mapped = false;
    for (const Segment& load : segments) {
      mapped = mapped || (load.p_type == PT_LOAD && s.p_vaddr >= load.p_vaddr &&
                          inside(s.p_vaddr - load.p_vaddr, s.p_memsz, load.p_memsz));
    }
    if (!mapped) return fail(reason, "its " + segmentName(i, s) + " lies outside its load segments");
  }
  return true;
}

std::uint64_t roundUp(std::uint64_t n, std::uint64_t align) { return (n + align - 1) / align * align; }

// The text of the build note among a note segment's bytes; nullopt when it holds none.
std::optional<std::string> buildNoteIn(std::string_view notes, std::uint64_t align) {
  constexpr std::size_t kWord = 4;
  std::uint64_t at = 0;
  while (inside(at, 3 * kWord, notes.size())) {
    std::uint32_t nameSize = 0, descSize = 0, type = 0;
    std::memcpy(&nameSize, notes.data() + at, kWord);
    std::memcpy(&descSize, notes.data() + at + kWord, kWord);
    std::memcpy(&type, notes.data() + at + 2 * kWord, kWord);
    const std::uint64_t name = at + 3 * kWord;
    const std::uint64_t desc = roundUp(name + nameSize, align);
    if (!inside(name, nameSize, notes.size()) || !inside(desc, descSize, notes.size())) return std::nullopt;
    if (type == kBuildNoteType &&
        notes.substr(name, nameSize) == std::string_view(kBuildNoteName, sizeof kBuildNoteName)) {
      return std::string(notes.substr(desc, descSize));
    }
    at = roundUp(desc + descSize, align);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> readModuleBuild(const ModuleFileBytes& file, std::string* reason) {
  Header header{};
  if (file.size < sizeof header) {
    fail(reason,
         file.size == 0 ? "it is empty" : "it is too short for an ELF file (" + std::to_string(file.size) + " bytes)");
    return std::nullopt;
  }
  const auto cannotRead = [&] {
    fail(reason, "it cannot be read");
    return std::nullopt;
  };
  if (!file.readAt(0, sizeof header, reinterpret_cast<unsigned char*>(&header))) return cannotRead();
  if (!checkHeader(header, file.size, reason)) return std::nullopt;
  std::vector<Segment> segments(header.e_phnum);
  if (!file.readAt(header.e_phoff, segments.size() * sizeof(Segment),
                   reinterpret_cast<unsigned char*>(segments.data()))) {
    return cannotRead();
  }
  if (!checkSegments(segments, file.size, reason)) return std::nullopt;
  for (const Segment& s : segments) {
    if (s.p_type != PT_NOTE || s.p_filesz > kMostNoteBytes) continue;
    std::string notes(s.p_filesz, '\0');
    if (!file.readAt(s.p_offset, notes.size(), reinterpret_cast<unsigned char*>(notes.data()))) return cannotRead();
    if (auto build = buildNoteIn(notes, s.p_align == 8 ? 8 : 4)) return build;
  }
  return std::string();
}

}  // namespace cw
