// The real program with its front-end modules set up in a temporary folder, well and badly: cut
// short, planted in another place, put there by another user, of another build, with /proc
// hidden, under names with control bytes. A module is loaded only from beside the program or
// from its installation's lib/cwtracer; any other is refused before it is loaded, in one line.
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace cw {
namespace {

namespace fs = std::filesystem;

enum class FrontEnd { Terminal, Window };
constexpr FrontEnd kBoth[] = {FrontEnd::Terminal, FrontEnd::Window};

const char* moduleName(FrontEnd f) { return f == FrontEnd::Terminal ? "cwtracer-terminal.so" : "cwtracer-window.so"; }
const char* frontEndName(FrontEnd f) { return f == FrontEnd::Terminal ? "terminal" : "window"; }
const fs::path kBuilt = fs::path(CW_BINARY).parent_path();

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A temporary folder that only its owner can write, as every folder above a module must be
// (whatever the umask of the tests' run).
struct OwnTemp : test::TempDir {
  OwnTemp() { fs::permissions(path(), fs::perms(0755)); }
};

// dir and the folders missing above it, each of mode.
void makeFolder(const fs::path& dir, fs::perms mode = fs::perms(0755)) {
  if (fs::exists(dir)) return;
  makeFolder(dir.parent_path(), mode);
  fs::create_directory(dir);
  fs::permissions(dir, mode);
}

// The program copied to `to` (its folder made), as the build made it.
fs::path copyProgram(const fs::path& to) {
  makeFolder(to.parent_path());
  fs::copy_file(CW_BINARY, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms(0755));
  return to;
}

// A module's bytes put in folder under its own name, as installed (mode 0644).
void putModule(const fs::path& folder, FrontEnd f, const std::string& bytes) {
  makeFolder(folder);
  const fs::path to = folder / moduleName(f);
  std::ofstream(to, std::ios::binary | std::ios::trunc) << bytes;
  fs::permissions(to, fs::perms(0644));
}

std::string builtModule(FrontEnd f) { return test::slurp(kBuilt / moduleName(f)); }

// A module of no build of ours: both entry points, each telling that it ran.
std::string fakeModule(const test::TempDir& temp) {
  const fs::path source = temp.path() / "fake.c", built = temp.path() / "fake.so";
  std::ofstream(source) << "#include <stdio.h>\n"
                           "int cwtracer_terminal_run(const void* c) { (void)c; fputs(\"fake module ran\\n\", stderr); "
                           "return 0; }\n"
                           "int cwtracer_window_run(const void* c) { (void)c; fputs(\"fake module ran\\n\", stderr); "
                           "return 0; }\n";
  const std::string cc = std::string(CW_C_COMPILER) + " -shared -fPIC -o " + shellQuoted(built.string()) + " " +
                         shellQuoted(source.string());
  EXPECT_EQ(std::system(cc.c_str()), 0) << cc;
  return test::slurp(built);
}

struct Outcome {
  int status = -1;
  std::string err;
};

// Runs the program under a front-end, its stderr kept apart: the terminal in a pseudo-terminal
// with TERM=dumb (which the terminal's module refuses, once loaded), the window without a display
// (which the window's module tells, once loaded). `through` comes before the program (ld.so).
Outcome runFrontEnd(const test::TempDir& temp, const fs::path& program, FrontEnd f, const std::string& through = "") {
  const std::string err = shellQuoted(temp.file("err"));
  const std::string command = through + shellQuoted(program.string());
  const std::string script =
      f == FrontEnd::Window
          ? "env -u DISPLAY -u WAYLAND_DISPLAY " + command + " --window 2>" + err
          : "TERM=dumb script -qec " + shellQuoted("exec " + command + " 2>" + err) + " /dev/null >/dev/null";
  const test::ProgramResult r = test::runInShell(temp.path(), script);
  return {r.status, test::slurp(temp.file("err"))};
}

void expectLoaded(const Outcome& run, FrontEnd f, const std::string& setup) {
  SCOPED_TRACE(setup + ", " + frontEndName(f));
  if (f == FrontEnd::Window) {
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no X11 or Wayland display"), std::string::npos) << run.err;
  } else {
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("TERM=dumb"), std::string::npos) << run.err;
  }
}

// Refused in one line of printable text, status 1, naming the front-end and what is wrong.
void expectRefused(const Outcome& run, FrontEnd f, const std::string& setup, const std::string& why) {
  SCOPED_TRACE(setup + ", " + frontEndName(f));
  EXPECT_EQ(run.status, 1);
  const std::string opening =
      std::string("cwtracer: cannot open ") + (f == FrontEnd::Window ? "a window" : "the terminal");
  EXPECT_EQ(run.err.rfind(opening, 0), 0u) << run.err;
  EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.back(), '\n');
  for (std::size_t i = 0; i + 1 < run.err.size(); ++i) {
    const auto c = static_cast<unsigned char>(run.err[i]);
    EXPECT_TRUE(c >= 0x20 && c != 0x7f) << "byte " << int(c) << " at " << i << " of " << run.err;
  }
  EXPECT_EQ(run.err.find("fake module ran"), std::string::npos);
}

// The dynamic loader the program names, to run the program through it by hand.
std::string interpreterOf(const fs::path& program) {
  const std::string bytes = test::slurp(program);
  ElfW(Ehdr) h{};
  std::memcpy(&h, bytes.data(), sizeof h);
  for (int i = 0; i < h.e_phnum; ++i) {
    ElfW(Phdr) s{};
    std::memcpy(&s, bytes.data() + h.e_phoff + i * sizeof s, sizeof s);
    if (s.p_type == PT_INTERP) return std::string(bytes.c_str() + s.p_offset);
  }
  return "";
}

// bytes with every occurrence of `from` replaced by `to` (of its length).
std::string replaced(std::string bytes, const std::string& from, const std::string& to) {
  EXPECT_EQ(from.size(), to.size());
  std::size_t count = 0;
  for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1), ++count) {
    bytes.replace(at, from.size(), to);
  }
  EXPECT_GT(count, 0u) << "no " << from;
  return bytes;
}

const std::string kInstalledModules = CW_INSTALL_MODULE_DIR;  // PREFIX/lib/cwtracer, as installed
const std::string kInstalledProgram = std::string(CW_INSTALL_BINDIR) + "/cwtracer";

TEST(ModuleSetups, TheModulesBesideTheProgramOrInItsInstallationLoad) {
  const OwnTemp temp;
  const fs::path beside = copyProgram(temp.path() / "beside/cwtracer");
  const fs::path installed = copyProgram(temp.path() / ("prefix/" + kInstalledProgram));
  for (FrontEnd f : kBoth) {
    putModule(beside.parent_path(), f, builtModule(f));
    putModule(temp.path() / "prefix" / kInstalledModules, f, builtModule(f));
  }
  fs::create_symlink(installed, temp.path() / "link");
  for (FrontEnd f : kBoth) {
    expectLoaded(runFrontEnd(temp, beside, f), f, "beside the program");
    expectLoaded(runFrontEnd(temp, installed, f), f, "installed");
    expectLoaded(runFrontEnd(temp, temp.path() / "link", f), f, "a link to the installed program");
    expectLoaded(runFrontEnd(temp, beside, f, shellQuoted(interpreterOf(beside)) + " "), f, "through ld.so");
  }
  // A sticky folder above (as /tmp is) lets others make names but not take the module's.
  fs::permissions(temp.path() / "prefix", fs::perms(01777));
  expectLoaded(runFrontEnd(temp, installed, FrontEnd::Window), FrontEnd::Window, "a sticky folder above");
}

TEST(ModuleSetups, AModuleCutShortOrDamagedIsRefusedBeforeItIsLoaded) {
  const OwnTemp temp;
  const fs::path program = copyProgram(temp.path() / kInstalledProgram);
  for (FrontEnd f : kBoth) {
    for (std::size_t size : {1000, 4096, 50000, 120000, 200000}) {
      putModule(program.parent_path(), f, builtModule(f).substr(0, size));
      expectRefused(runFrontEnd(temp, program, f), f, "cut to " + std::to_string(size) + " bytes", "its load segment");
    }
    // The program headers overwritten.
    std::string damaged = builtModule(f);
    std::fill_n(damaged.begin() + 64, 56 * 4, '\xff');
    putModule(program.parent_path(), f, damaged);
    expectRefused(runFrontEnd(temp, program, f), f, "damaged program headers", "is refused: ");
  }
}

TEST(ModuleSetups, NoModuleIsLookedForInAThirdPlace) {
  const OwnTemp temp;
  const std::string fake = fakeModule(temp);
  // DIR/sub/cwtracer: DIR/lib/cwtracer is no place of its own, whatever lies there.
  const fs::path program = copyProgram(temp.path() / "sub/cwtracer");
  for (FrontEnd f : kBoth) putModule(temp.path() / kInstalledModules, f, fake);
  for (FrontEnd f : kBoth) {
    const Outcome run = runFrontEnd(temp, program, f);
    expectRefused(
        run, f, "planted in DIR/lib/cwtracer",
        std::string("is not installed (looked for ") + (program.parent_path() / moduleName(f)).string() + ")");
  }
  // With its modules beside it, those are loaded.
  for (FrontEnd f : kBoth) putModule(program.parent_path(), f, builtModule(f));
  for (FrontEnd f : kBoth) expectLoaded(runFrontEnd(temp, program, f), f, "beside, with one planted in DIR/lib");
  // PREFIX/bin/cwtracer looks beside itself first.
  const fs::path installed = copyProgram(temp.path() / kInstalledProgram);
  for (FrontEnd f : kBoth) putModule(installed.parent_path(), f, builtModule(f));
  for (FrontEnd f : kBoth) expectLoaded(runFrontEnd(temp, installed, f), f, "beside, before PREFIX/lib/cwtracer");
  // Without them, PREFIX/lib/cwtracer is its place, and what lies there is checked.
  for (FrontEnd f : kBoth) fs::remove(installed.parent_path() / moduleName(f));
  for (FrontEnd f : kBoth) {
    expectRefused(runFrontEnd(temp, installed, f), f, "planted in PREFIX/lib/cwtracer", "is of another build");
  }
}

TEST(ModuleSetups, AModuleOthersCouldHavePutThereIsRefused) {
  ASSERT_EQ(geteuid(), 0u) << "the tests run as root: they hand files to another user";
  const uid_t other = 65534;  // nobody
  enum class Changed { Module, Folder, FolderAbove };
  struct Case {
    const char* setup;
    Changed changed;
    int mode;  // -1: left as installed
    bool otherOwner;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"module writable by its group", Changed::Module, 0664, false, "(mode 0664)"},
      {"module writable by all", Changed::Module, 0646, false, "(mode 0646)"},
      {"module of another user", Changed::Module, -1, true, "belongs to user 65534"},
      {"folder writable by its group", Changed::Folder, 0775, false, "its folder"},
      {"folder writable by all, sticky", Changed::Folder, 01777, false, "its folder"},
      {"folder of another user", Changed::Folder, -1, true, "belongs to user 65534"},
      {"folder above writable by all", Changed::FolderAbove, 0777, false, "above it can be written by others"},
      {"folder above of another user", Changed::FolderAbove, -1, true, "above it belongs to user 65534"},
  };
  for (const Case& c : cases) {
    for (FrontEnd f : kBoth) {
      const OwnTemp temp;
      const fs::path program = copyProgram(temp.path() / kInstalledProgram);
      const fs::path folder = temp.path() / kInstalledModules;
      putModule(folder, f, builtModule(f));
      const fs::path changed = c.changed == Changed::Module   ? folder / moduleName(f)
                               : c.changed == Changed::Folder ? folder
                                                              : folder.parent_path();
      if (c.mode >= 0) {
        ASSERT_EQ(chmod(changed.c_str(), static_cast<mode_t>(c.mode)), 0);
      }
      if (c.otherOwner) {
        ASSERT_EQ(chown(changed.c_str(), other, static_cast<gid_t>(-1)), 0);
      }
      expectRefused(runFrontEnd(temp, program, f), f, c.setup, c.why);
    }
  }
}

TEST(ModuleSetups, AModuleOfAnotherBuildIsRefusedBeforeItIsLoaded) {
  const OwnTemp temp;
  const fs::path program = copyProgram(temp.path() / kInstalledProgram);
  const std::string fake = fakeModule(temp);
  for (FrontEnd f : kBoth) {
    // The same module with its build's identity changed by one digit.
    std::string other = builtModule(f);
    const std::size_t note = other.find(std::string("\x09\0\0\0\x20\0\0\0\x01\0\0\0cwtracer\0\0\0\0", 24));
    ASSERT_NE(note, std::string::npos);
    other[note + 24] = other[note + 24] == '0' ? '1' : '0';
    putModule(program.parent_path(), f, other);
    expectRefused(runFrontEnd(temp, program, f), f, "a build of another identity",
                  "is of another build of cwtracer (build ");
    // One without a build note, as a build from before the note.
    putModule(program.parent_path(), f, fake);
    expectRefused(runFrontEnd(temp, program, f), f, "a module without a build",
                  "is of another build of cwtracer (one that names no build; the program's is ");
  }
}

TEST(ModuleSetups, WithoutProcTheProgramSaysItCannotTellWhereItIs) {
  const std::string hidden = "unshare -m sh -c 'mount -t tmpfs none /proc && exec \"$0\" \"$@\"' ";
  // (The sanitizers' runtime cannot start without /proc.)
  if (std::system((hidden + CW_BINARY + " --version >/dev/null 2>&1").c_str()) != 0) {
    GTEST_SKIP() << "no mount namespace of its own for this test, or a program that needs /proc to start";
  }
  const OwnTemp temp;
  const fs::path program = copyProgram(temp.path() / kInstalledProgram);
  for (FrontEnd f : kBoth) putModule(program.parent_path(), f, builtModule(f));
  for (FrontEnd f : kBoth) {
    const Outcome run = runFrontEnd(temp, program, f, hidden);
    expectRefused(run, f, "/proc hidden", "cannot tell where it is itself (/proc/self/exe: ");
  }
}

TEST(ModuleSetups, ControlBytesInNamesAndInTheLoadersWordsAreEscaped) {
  const OwnTemp temp;
  const fs::path program = copyProgram(temp.path() / "bad\nname\x1b[31m/cwtracer");
  for (FrontEnd f : kBoth) {
    expectRefused(runFrontEnd(temp, program, f), f, "no module, a folder named with control bytes",
                  "bad\\nname\\x1b[31m/cwtracer");
  }
  // Modules that need a symbol nothing has: the loader names it and the module's path.
  putModule(
      program.parent_path(), FrontEnd::Window,
      replaced(builtModule(FrontEnd::Window), std::string("\0SDL_Init\0", 10), std::string("\0SDL_Ini\x1b\0", 10)));
  putModule(program.parent_path(), FrontEnd::Terminal,
            replaced(builtModule(FrontEnd::Terminal), std::string("\0chafa_term_db_detect\0", 22),
                     std::string("\0chafa_term_db_detec\x1b\0", 22)));
  for (FrontEnd f : kBoth) {
    const Outcome run = runFrontEnd(temp, program, f);
    expectRefused(run, f, "the loader's words", "bad\\nname\\x1b[31m/");
    EXPECT_NE(run.err.find("\\x1b'"), std::string::npos) << run.err;
  }
}

TEST(ModuleSetups, AMissingModuleNamesEveryPlaceLookedFor) {
  const OwnTemp temp;
  const fs::path program = copyProgram(temp.path() / ("prefix/" + kInstalledProgram));
  for (FrontEnd f : kBoth) putModule(temp.path() / "prefix" / kInstalledModules, f, builtModule(f));
  // A hard link elsewhere finds none.
  makeFolder(temp.path() / "elsewhere/bin");
  const fs::path link = temp.path() / "elsewhere/bin/cwtracer";
  fs::create_hard_link(program, link);
  for (FrontEnd f : kBoth) {
    const std::string places = (link.parent_path() / moduleName(f)).string() + " and " +
                               (temp.path() / "elsewhere" / kInstalledModules / moduleName(f)).string();
    expectRefused(runFrontEnd(temp, link, f), f, "a hard link elsewhere",
                  "is not installed (looked for " + places + ")");
  }
}

}  // namespace
}  // namespace cw
