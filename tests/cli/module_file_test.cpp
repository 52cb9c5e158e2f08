// The checks of a module's file before it is loaded, on the real modules and copies of them cut
// short or with their headers damaged: never a read past the file, never a damaged file passed.
#include "cli/module_file.h"

#include <elf.h>
#include <link.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace cw {
namespace {

namespace fs = std::filesystem;
using Header = ElfW(Ehdr);
using Segment = ElfW(Phdr);

// CW_BINARY's folder must hold the modules, since the path is formed from the program's own and
// nothing else is searched.
std::string moduleBytes(const char* file) { return test::slurp(fs::path(CW_BINARY).parent_path() / file); }

// The file's bytes as the check reads them; a read outside them fails the test.
ModuleFileBytes over(const std::string& bytes) {
  // The reader holds the string by reference, so the string must outlive the returned object; a
  // temporary will do only within one full expression, as in buildOf.
  return {bytes.size(), [&bytes](std::uint64_t offset, std::size_t count, unsigned char* into) {
            EXPECT_LE(offset + count, bytes.size()) << "a read past the end of the file";
            // EXPECT_LE lets the test go on, so this check keeps memcpy inside the string. Testing
            // offset first keeps the subtraction from going below zero, and no sum is formed that
            // could wrap for an offset near 2^64.
            if (offset > bytes.size() || count > bytes.size() - offset) return false;
            std::memcpy(into, bytes.data() + offset, count);
            return true;
          }};
}

// No value means the file was refused, with the reason filled in; an empty string means it was
// accepted but names no build. The tests below rely on that difference.
std::optional<std::string> buildOf(const std::string& bytes, std::string* reason = nullptr) {
  return readModuleBuild(over(bytes), reason);
}

// Copied out because a string's buffer promises no alignment for the struct. The bytes must hold
// at least a whole header; nothing here checks it.
Header headerOf(const std::string& bytes) {
  Header h{};
  std::memcpy(&h, bytes.data(), sizeof h);
  return h;
}

// Takes e_phoff and e_phnum as they stand, so it is meant for an undamaged module; a bad offset or
// count would read outside the string.
std::vector<Segment> segmentsOf(const std::string& bytes) {
  const Header h = headerOf(bytes);
  std::vector<Segment> segments(h.e_phnum);
  std::memcpy(segments.data(), bytes.data() + h.e_phoff, segments.size() * sizeof(Segment));
  return segments;
}

void putHeader(std::string& bytes, const Header& h) { std::memcpy(bytes.data(), &h, sizeof h); }

// The table is found through the header already in bytes, so that header must still be intact when
// segments are written back.
void putSegment(std::string& bytes, std::size_t index, const Segment& s) {
  std::memcpy(bytes.data() + headerOf(bytes).e_phoff + index * sizeof(Segment), &s, sizeof s);
}

std::size_t firstOfType(const std::vector<Segment>& segments, std::uint32_t type) {
  for (std::size_t i = 0; i < segments.size(); ++i)
    if (segments[i].p_type == type) return i;
  ADD_FAILURE() << "no segment of type " << type;
  return 0;
}

// Where the module's build note keeps its text: after its header (9, 32, 1) and its name.
std::size_t buildTextAt(const std::string& bytes) {
  // An ELF note starts with three 4-byte words: the name's size, the text's size and the type.
  std::string header(12, '\0');
  const std::uint32_t words[3] = {sizeof kBuildNoteName, 32, kBuildNoteType};
  std::memcpy(header.data(), words, sizeof words);
  const std::size_t at = bytes.find(header + std::string(kBuildNoteName, sizeof kBuildNoteName));
  EXPECT_NE(at, std::string::npos) << "no build note";
  // The 9-byte name is padded to 12, as notes align to 4 bytes, so the text starts 24 bytes after
  // the note does.
  return at + 12 + 12;
}

TEST(ModuleFile, BothModulesNameOneBuildOfThirtyTwoHexDigits) {
  const std::optional<std::string> terminal = buildOf(moduleBytes("cwtracer-terminal.so"));
  const std::optional<std::string> window = buildOf(moduleBytes("cwtracer-window.so"));
  ASSERT_TRUE(terminal && window);
  EXPECT_EQ(*terminal, *window);
  EXPECT_EQ(terminal->size(), 32u);
  EXPECT_EQ(terminal->find_first_not_of("0123456789abcdef"), std::string::npos) << *terminal;
}

TEST(ModuleFile, ACopyCutShortBeforeItsLastLoadSegmentEndsIsRefused) {
  const std::string whole = moduleBytes("cwtracer-window.so");
  // The file size of a segment counts here, not its memory size, because zero-filled data takes no
  // bytes in the file.
  std::uint64_t loadEnd = 0;
  for (const Segment& s : segmentsOf(whole))
    if (s.p_type == PT_LOAD) loadEnd = std::max<std::uint64_t>(loadEnd, s.p_offset + s.p_filesz);
  ASSERT_LT(loadEnd, whole.size());
  // 63 and 64 lie either side of the 64-byte ELF header: one cuts it, the other leaves nothing
  // after it. Each fixed size must stay below loadEnd, or the cut would lose nothing that is
  // loaded and the refusal would not come.
  for (const std::uint64_t size :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{63}, std::uint64_t{64}, std::uint64_t{300},
        std::uint64_t{1000}, std::uint64_t{4096}, std::uint64_t{50000}, std::uint64_t{200000}, loadEnd - 1}) {
    std::string reason;
    EXPECT_FALSE(buildOf(whole.substr(0, size), &reason)) << size << " bytes";
    EXPECT_FALSE(reason.empty()) << size << " bytes";
  }
  // What lies past the load segments (symbols, debug information) is not loaded.
  EXPECT_EQ(buildOf(whole.substr(0, loadEnd)), buildOf(whole));
}

TEST(ModuleFile, AFileWithDamagedHeadersIsRefusedWithWhy) {
  const std::string whole = moduleBytes("cwtracer-terminal.so");
  const std::vector<Segment> segments = segmentsOf(whole);
  const std::size_t load = firstOfType(segments, PT_LOAD), dynamic = firstOfType(segments, PT_DYNAMIC),
                    note = firstOfType(segments, PT_NOTE);
  // A case damages either the header or the segments. An empty header function marks the second
  // kind, while segments is called in both, so header cases pass noSegments rather than nullptr.
  struct Case {
    const char* what;
    std::function<void(Header&)> header;
    std::function<void(std::vector<Segment>&)> segments;
    const char* reason;  // a part of the reason given
  };
  const auto noSegments = [](std::vector<Segment>&) {};
  // The wrapping cases catch a check that adds before it compares: an e_phoff of 2^64 - 17 plus
  // one 56-byte program header gives 39, which would seem to lie well inside the file.
  const std::vector<Case> cases = {
      {"text", [](Header& h) { std::memcpy(h.e_ident, "#!/bi", 5); }, noSegments, "not an ELF file"},
      {"another class", [](Header& h) { h.e_ident[EI_CLASS] = ELFCLASS32; }, noSegments, "32-bit"},
      {"an unknown class", [](Header& h) { h.e_ident[EI_CLASS] = 9; }, noSegments, "class is unknown"},
      {"another byte order", [](Header& h) { h.e_ident[EI_DATA] ^= 3; }, noSegments, "byte order"},
      {"another version", [](Header& h) { h.e_version = 2; }, noSegments, "ELF version"},
      {"a program", [](Header& h) { h.e_type = ET_EXEC; }, noSegments, "no shared object"},
      {"another machine", [](Header& h) { h.e_machine = EM_S390; }, noSegments, "another machine"},
      {"headers of another size", [](Header& h) { h.e_phentsize = 32; }, noSegments, "size"},
      {"no program headers", [](Header& h) { h.e_phnum = 0; }, noSegments, "no program headers"},
      {"too many program headers", [](Header& h) { h.e_phnum = 0xffff; }, noSegments, "program headers"},
      {"headers past the end", [&](Header& h) { h.e_phoff = whole.size() - 8; }, noSegments, "past the end"},
      {"headers wrapping around", [](Header& h) { h.e_phoff = ~std::uint64_t{0} - 16; }, noSegments, "past the end"},
      {"a load segment past the end", nullptr, [&](std::vector<Segment>& s) { s[load].p_offset = whole.size(); },
       "load segment"},
      {"a load segment wrapping around", nullptr,
       [&](std::vector<Segment>& s) { s[load].p_offset = ~std::uint64_t{0} - 4; }, "past the end"},
      {"a load segment larger in the file", nullptr,
       [&](std::vector<Segment>& s) { s[load].p_filesz = s[load].p_memsz + 1; }, "larger in the file"},
      {"no load segment", nullptr,
       [](std::vector<Segment>& s) {
         // Every load entry has to go, as a single one left would still count as a load segment.
         for (Segment& each : s)
           if (each.p_type == PT_LOAD) each.p_type = PT_NULL;
       },
       "no load segment"},
      {"the dynamic section outside the load segments", nullptr,
       [&](std::vector<Segment>& s) { s[dynamic].p_vaddr = ~std::uint64_t{0} - 0x1000; }, "outside"},
      {"a note past the end", nullptr, [&](std::vector<Segment>& s) { s[note].p_filesz = whole.size(); },
       "past the end"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one case's damage cannot cause the next one's refusal.
    std::string bytes = whole;
    Header h = headerOf(bytes);
    if (c.header) c.header(h);
    std::vector<Segment> s = segmentsOf(whole);
    c.segments(s);
    if (c.header) {
      putHeader(bytes, h);
    } else {
      for (std::size_t i = 0; i < s.size(); ++i) putSegment(bytes, i, s[i]);
    }
    // The reason is compared as well, since a refusal alone could come from some other check than
    // the one the case aims at.
    std::string reason;
    EXPECT_FALSE(buildOf(bytes, &reason)) << c.what;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
  }
}

TEST(ModuleFile, TheBuildIsReadFromItsNoteAndAModuleWithoutOneNamesNone) {
  const std::string whole = moduleBytes("cwtracer-window.so");
  const std::size_t text = buildTextAt(whole);
  std::string other = whole;
  // The digit changes whatever it was and stays a hex digit: '0' becomes '1', anything else
  // becomes '0'.
  other[text] = other[text] == '0' ? '1' : '0';
  ASSERT_TRUE(buildOf(other));
  EXPECT_NE(*buildOf(other), *buildOf(whole));
  EXPECT_EQ(buildOf(other)->substr(1), buildOf(whole)->substr(1));
  // A note of another type, or one whose sizes run past its segment, names no build.
  std::string noNote = whole;
  // Back over the padded name (12) and one word (4) lies the type, whose lowest byte comes first
  // in a little-endian module.
  noNote[text - 12 - 4] = static_cast<char>(kBuildNoteType + 1);
  EXPECT_EQ(buildOf(noNote), std::string());
  std::string runsOver = whole;
  // This is the second byte of the text's size, at 19 before the text: 32 (0x0020) becomes 0x7f20,
  // or 32544 bytes, while the name and type still match.
  runsOver[text - 12 - 8 + 1] = '\x7f';
  EXPECT_EQ(buildOf(runsOver), std::string());
}

TEST(ModuleFile, AFileThatCannotBeReadIsRefused) {
  // The claimed size of 1 MiB leaves room for the headers, so the refusal comes from the failing
  // read and not from a file that is too short.
  const ModuleFileBytes unreadable{1 << 20, [](std::uint64_t, std::size_t, unsigned char*) { return false; }};
  std::string reason;
  EXPECT_FALSE(readModuleBuild(unreadable, &reason));
  EXPECT_EQ(reason, "it cannot be read");
}

}  // namespace
}  // namespace cw
