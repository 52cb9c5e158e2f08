// Tests of whole-or-nothing file writes: replacing, symlinks left unfollowed, nothing left after a
// failure or a signal, streams written in place.
#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace cw {
namespace {

namespace fs = std::filesystem;

using test::slurp;

std::size_t entriesIn(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(AtomicFileTest, ReplacesAFileAndASymlinkWithoutFollowingIt) {
  const test::TempDir temp;
  const fs::path dir = temp.path();
  std::ofstream(dir / "old.csv") << "old contents";
  std::ofstream(dir / "elsewhere.txt") << "must stay";
  fs::create_symlink(dir / "elsewhere.txt", dir / "link.csv");
  for (const char* name : {"old.csv", "link.csv", "new.csv"}) {
    std::string error;
    ASSERT_TRUE(writeFileAtomically((dir / name).string(), "a,b\n1,2\n", &error)) << name << ": " << error;
    EXPECT_FALSE(fs::is_symlink(dir / name)) << name;
    EXPECT_EQ(slurp(dir / name), "a,b\n1,2\n") << name;
  }
  EXPECT_EQ(slurp(dir / "elsewhere.txt"), "must stay");
  EXPECT_EQ(entriesIn(dir), 4u) << "no temporary file is left";
}

// Written and synced under one name, renamed to another of the same folder when that is known.
TEST(AtomicFileTest, FinishedThenCommittedUnderAnotherName) {
  const test::TempDir temp;
  const fs::path dir = temp.path();
  AtomicFile file;
  ASSERT_TRUE(file.open((dir / "plot-001.csv").string(), nullptr));
  ASSERT_TRUE(file.write("rows\n", nullptr));
  ASSERT_TRUE(file.finish(nullptr));
  EXPECT_EQ(entriesIn(dir), 1u);  // the temporary file only
  std::string error;
  ASSERT_TRUE(file.commitAs((dir / "plot-002.csv").string(), &error)) << error;
  EXPECT_EQ(slurp(dir / "plot-002.csv"), "rows\n");
  EXPECT_EQ(entriesIn(dir), 1u);
  EXPECT_FALSE(file.commitAs((dir / "plot-003.csv").string(), &error));
  EXPECT_EQ(error, "cannot write " + (dir / "plot-003.csv").string() + ": the file is not open");
}

TEST(AtomicFileTest, NothingAppearsUntilCommittedAndNothingStaysAfterAFailure) {
  const test::TempDir temp;
  const fs::path dir = temp.path();
  {
    AtomicFile file;
    ASSERT_TRUE(file.open((dir / "half.csv").string(), nullptr));
    ASSERT_TRUE(file.write("partial", nullptr));
    EXPECT_FALSE(fs::exists(dir / "half.csv"));
  }
  EXPECT_EQ(entriesIn(dir), 0u);

  fs::create_directories(dir / "busy");
  std::ofstream(dir / "busy" / "keep") << "x";
  for (const fs::path& bad : {dir / "missing" / "a.csv", dir / "busy", dir / ""}) {
    std::string error;
    EXPECT_FALSE(writeFileAtomically(bad.string(), "data", &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_EQ(entriesIn(dir), 1u) << "only the folder made here";
  EXPECT_EQ(entriesIn(dir / "busy"), 1u);
}

TEST(AtomicFileTest, ATemporaryNameAlreadyTakenIsPassedOver) {
  const test::TempDir temp;
  const fs::path dir = temp.path();
  std::ofstream(dir / "victim.txt") << "must stay";
  // The next names the writer tries, planted as symlinks: the number after a probe's.
  std::string probe;
  {
    const UniqueFd folder(::open(dir.c_str(), O_PATH | O_DIRECTORY));
    const TemporaryName name(folder.get());
    probe = name.c_str();
  }
  const std::string prefix = ".cw-" + std::to_string(::getpid()) + "-";
  ASSERT_EQ(probe.rfind(prefix, 0), 0u) << probe;
  const long next = std::stol(probe.substr(prefix.size())) + 1;
  for (long n = next; n < next + 20; ++n)
    fs::create_symlink(dir / "victim.txt", dir / (prefix + std::to_string(n) + ".tmp"));
  std::string error;
  ASSERT_TRUE(writeFileAtomically((dir / "out.csv").string(), "fresh", &error)) << error;
  EXPECT_EQ(slurp(dir / "out.csv"), "fresh");
  EXPECT_EQ(slurp(dir / "victim.txt"), "must stay");
  EXPECT_EQ(entriesIn(dir), 22u) << "the planted links stay, no temporary file is left";
}

// A name of 255 bytes works: the temporary name is short whatever the name.
TEST(AtomicFileTest, TheLongestNameWorks) {
  const test::TempDir temp;
  const fs::path target = temp.path() / std::string(255, 'n');
  std::string error;
  ASSERT_TRUE(writeFileAtomically(target.string(), "long", &error)) << error;
  EXPECT_EQ(slurp(target), "long");
}

// A FIFO is written in place as a stream, never replaced by a file; one with no reader is refused
// at once, not waited on.
TEST(AtomicFileTest, AFifoIsWrittenInPlace) {
  const test::TempDir temp;
  const fs::path fifo = temp.path() / "f";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  AtomicFile lonely;
  EXPECT_FALSE(lonely.open(fifo.string(), nullptr));
  EXPECT_EQ(lonely.problem(), "a FIFO with no reader");
  const UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_TRUE(reader);
  AtomicFile file;
  ASSERT_TRUE(file.open(fifo.string(), nullptr));
  EXPECT_TRUE(file.isStream());
  ASSERT_TRUE(file.write("rows\n", nullptr));
  std::string error;
  ASSERT_TRUE(file.commitAs((temp.path() / "other").string(), &error)) << error;
  char got[16] = {};
  EXPECT_EQ(::read(reader.get(), got, sizeof got), 5);
  EXPECT_STREQ(got, "rows\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(entriesIn(temp.path()), 1u);
}

// What the signal handlers do: every temporary file held is removed through its folder's
// descriptor, so a folder moved away and replaced by a link meanwhile is cleaned, the link's
// target untouched.
// The room beside a path is its file system's free space; a stream written in place has no bound.
TEST(AtomicFileTest, RoomBesideAFileIsTheFreeSpaceOfItsFolder) {
  const cw::test::TempDir temp;
  const auto room = cw::roomBeside((temp.path() / "plot-001.csv").string());
  ASSERT_TRUE(room);
  EXPECT_GT(*room, 0u);
  EXPECT_EQ(cw::roomBeside("/dev/null"), std::nullopt);
  EXPECT_EQ(cw::roomBeside((temp.path() / "no-folder" / "x").string()), std::nullopt);
}

TEST(AtomicFileTest, TemporaryFilesAreRemovedThroughTheirFolder) {
  const test::TempDir temp;
  const fs::path dir = temp.path() / "out";
  fs::create_directories(dir);
  fs::create_directories(temp.path() / "elsewhere");
  AtomicFile file;
  ASSERT_TRUE(file.open((dir / "big.csv").string(), nullptr));
  ASSERT_TRUE(file.write("partial", nullptr));
  fs::rename(dir, temp.path() / "moved");
  fs::create_directory_symlink(temp.path() / "elsewhere", dir);
  ASSERT_EQ(entriesIn(temp.path() / "moved"), 1u);
  removeTemporaryFiles();
  EXPECT_EQ(entriesIn(temp.path() / "moved"), 0u);
  EXPECT_EQ(entriesIn(temp.path() / "elsewhere"), 0u);
}

}  // namespace
}  // namespace cw
