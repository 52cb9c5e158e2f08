// Fuzzes the check of a module's file before it is loaded: arbitrary bytes give the build named
// or a reason, never a read outside the file; a file passed holds its program headers and every
// segment inside it.
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/module_file.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "module file: %s\n", what);
  std::abort();
}

// What the check promises of a file it passes, read here on its own.
void expectWhole(const std::uint8_t* data, std::size_t size) {
  ElfW(Ehdr) header{};
  if (size < sizeof header) fail("a file shorter than its ELF header passed");
  std::memcpy(&header, data, sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_type != ET_DYN) fail("no shared object passed");
  const std::uint64_t headersEnd = header.e_phoff + std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
  if (header.e_phoff > size || headersEnd > size || header.e_phnum == 0) fail("program headers past the end passed");
  bool anyLoad = false;
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) s{};
    std::memcpy(&s, data + header.e_phoff + i * sizeof s, sizeof s);
    if (s.p_offset > size || s.p_filesz > size - s.p_offset) fail("a segment past the end passed");
    anyLoad = anyLoad || s.p_type == PT_LOAD;
  }
  if (!anyLoad) fail("a file without a load segment passed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const cw::ModuleFileBytes file{size, [&](std::uint64_t offset, std::size_t count, unsigned char* into) {
                                   if (offset > size || count > size - offset) fail("a read past the end of the file");
                                   std::memcpy(into, data + offset, count);
                                   return true;
                                 }};
  std::string reason;
  const std::optional<std::string> build = cw::readModuleBuild(file, &reason);
  if (!build) {
    if (reason.empty()) fail("a file refused without a reason");
    if (reason.find('\n') != std::string::npos) fail("a reason of more than one line");
    return 0;
  }
  expectWhole(data, size);
  return 0;
}
