// A fixed table of the temporary names in use, read lock-free by signal handlers, and the sweep of
// the stale ones a killed run left behind.
#include "platform/files/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

namespace cw {
namespace {

// More than a run ever holds at once (a plot's CSV and JSON, its PNG, the transcript, the sweep's two).
constexpr std::size_t kSlots = 64;
constexpr std::string_view kPrefix = ".cw-";
constexpr std::string_view kSuffix = ".tmp";

struct Slot {
  std::atomic<bool> claimed{false};
  std::atomic<int> dirFd{-1};  // set once the name is complete: the handlers read the name only then
  char name[kTemporaryNameBytes] = {};
};

std::array<Slot, kSlots> gSlots;
std::atomic<unsigned long> gCounter{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// The PID in a name of ours (".cw-PID-N.tmp"), or 0.
long pidOfTemporaryName(std::string_view name) {
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix)
    return 0;
  const std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const std::size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == middle.size()) return 0;
  long pid = 0;
  for (char c : middle.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  for (char c : middle.substr(dash + 1))
    if (c < '0' || c > '9') return 0;
  return pid;
}

bool processIsGone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

TemporaryName::TemporaryName(int dirFd) {
  std::snprintf(name_, sizeof name_, ".cw-%ld-%lu.tmp", static_cast<long>(::getpid()), gCounter.fetch_add(1));
  for (std::size_t i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!gSlots[i].claimed.compare_exchange_strong(expected, true)) continue;
    std::memcpy(gSlots[i].name, name_, sizeof name_);
    gSlots[i].dirFd.store(dirFd, std::memory_order_release);
    slot_ = static_cast<int>(i);
    return;
  }
}

TemporaryName::~TemporaryName() {
  if (slot_ < 0) return;
  gSlots[static_cast<std::size_t>(slot_)].dirFd.store(-1, std::memory_order_release);
  gSlots[static_cast<std::size_t>(slot_)].claimed.store(false, std::memory_order_release);
}

void removeTemporaryFiles() {
  const int saved = errno;
  for (Slot& slot : gSlots) {
    const int dirFd = slot.dirFd.load(std::memory_order_acquire);
    if (dirFd >= 0) ::unlinkat(dirFd, slot.name, 0);
  }
  errno = saved;
}

void removeStaleTemporaryFiles(int dirFd) {
  static std::mutex lock;
  static std::set<std::pair<dev_t, ino_t>> seen;
  struct stat st {};
  if (::fstat(dirFd, &st) != 0) return;
  {
    const std::lock_guard<std::mutex> guard(lock);
    if (!seen.insert({st.st_dev, st.st_ino}).second) return;
  }
  const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return;
  }
  const long self = static_cast<long>(::getpid());
  while (const dirent* entry = ::readdir(dir)) {
    const long pid = pidOfTemporaryName(entry->d_name);
    struct stat file {};
    if (pid == 0 || pid == self || !processIsGone(pid)) continue;
    // Only regular files: a link or a folder of that name was not left by this program.
    if (::fstatat(dirFd, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode))
      ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace cw
