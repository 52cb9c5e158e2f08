// Tests of whole-or-nothing file writes: replacing, symlinks left unfollowed, nothing left after a failure.
#include "platform/files/atomic_file.h"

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
  // The first name the writer tries for out.csv, planted as a symlink.
  const fs::path planted = dir / (".out.csv." + std::to_string(::getpid()) + ".0.tmp");
  fs::create_symlink(dir / "victim.txt", planted);
  std::string error;
  ASSERT_TRUE(writeFileAtomically((dir / "out.csv").string(), "fresh", &error)) << error;
  EXPECT_EQ(slurp(dir / "out.csv"), "fresh");
  EXPECT_EQ(slurp(dir / "victim.txt"), "must stay");
  EXPECT_TRUE(fs::is_symlink(planted));
}

}  // namespace
}  // namespace cw
