// A disk of a few kilobytes for the tests of data that would not fit: a tmpfs of the test's own,
// mounted on a folder inside its temporary folder and unmounted at the end.
#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace cw::test {

class SmallDisk {
 public:
  // Mounts a tmpfs of size ("256k") on dir, which is made; where the test may not mount, nothing
  // is (mounted() is false: the caller skips).
  SmallDisk(const std::filesystem::path& dir, const std::string& size) : dir_(dir) {
    std::filesystem::create_directories(dir);
    mounted_ = ::mount("cwtracer-test", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

}  // namespace cw::test
