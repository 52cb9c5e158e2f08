// A private X server for a test (Xvfb on a display it picks itself), keys sent with xdotool, and a
// window's pixels read back from the server.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plot/vga_palette.h"

namespace cw::test {

// Xvfb with one 1600 x 1200 screen, started on a free display (-displayfd) so that tests running
// side by side never meet; stopped when the object goes.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that crashed
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
        _exit(127);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char buf[32];
      const ssize_t got = read(fds[0], buf, sizeof buf);
      if (got <= 0) break;
      number.append(buf, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    if (number.find('\n') != std::string::npos) display_ = ":" + number.substr(0, number.find('\n'));
  }
  ~Xvfb() { stop(); }
  // Ends the server, as a desktop session that goes away does.
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":N", or empty when Xvfb could not be started.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

inline constexpr const char* kXvfbMissing = "Xvfb did not start; install Debian's xvfb (./build.sh installs it)";

// The standard output of a shell command.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
  }
  return out;
}

// Waits up to timeoutMs for pred, checking every 50 ms.
inline bool eventually(const std::function<bool()>& pred, int timeoutMs = 10000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// xdotool on one display, keys going to one window.
class Keyboard {
 public:
  explicit Keyboard(std::string display) : display_(std::move(display)) {}

  // The id of the first visible window with this exact title, waiting up to 20 s; 0 when none came.
  unsigned long findWindow(const std::string& title) const {
    const std::string out =
        commandOutput(prefix() + "timeout 20 xdotool search --sync --onlyvisible --name '^" + title + "$' 2>/dev/null");
    return std::strtoul(out.c_str(), nullptr, 10);
  }
  void focus(unsigned long window) const { xdotool("windowfocus --sync " + std::to_string(window)); }
  // Types printable text (no quotes); every '\n' is the Enter key.
  void type(const std::string& text) const {
    std::string chunk;
    const auto flush = [&] {
      if (!chunk.empty()) xdotool("type --delay 15 -- '" + chunk + "'");
      chunk.clear();
    };
    for (char c : text) {
      if (c == '\n') {
        flush();
        key("Return");
      } else {
        chunk += c;
      }
    }
    flush();
  }
  // Presses keys by X key names, as "ctrl+c" or "shift+F1 Escape".
  void key(const std::string& names) const { xdotool("key --delay 15 " + names); }
  void xdotool(const std::string& args) const {
    ASSERT_EQ(std::system((prefix() + "xdotool " + args).c_str()), 0) << args;
  }

 private:
  std::string prefix() const { return "DISPLAY=" + display_ + " "; }
  std::string display_;
};

// A window's pixels as the X server shows them: the VGA palette index of each, or 255 for a colour
// outside the palette.
struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  std::uint8_t at(int x, int y) const {
    return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

inline constexpr std::uint8_t kNotInPalette = 255;

// The window's pixels; nothing while it is not wholly on the screen (X answers with an error).
std::optional<WindowPixels> readWindow(const std::string& display, unsigned long window);

// Gives the keysym (an X name such as "eacute") a key of its own on the server's keyboard, as a
// layout that has the character does; false when no key is free.
bool addKeysym(const std::string& display, const std::string& keysymName);

// Asks the window to close as a window manager does when its close button is clicked.
void requestClose(const std::string& display, unsigned long window);

// Where a screen of screenWidth x screenHeight pixels must stand in the window: the largest whole
// multiple that fits, centred.
struct Placement {
  int scale;
  int left;
  int top;
};
inline Placement placementIn(const WindowPixels& window, int screenWidth, int screenHeight) {
  const int scale = std::max(1, std::min(window.width / screenWidth, window.height / screenHeight));
  return Placement{scale, (window.width - screenWidth * scale) / 2, (window.height - screenHeight * scale) / 2};
}

// Empty when the window shows exactly `screen` (colour indices, row-major) scaled by placementIn
// with black around it; otherwise the first differences.
inline std::string differences(const WindowPixels& window, const std::vector<std::uint8_t>& screen, int screenWidth,
                               int screenHeight) {
  const Placement p = placementIn(window, screenWidth, screenHeight);
  std::string report;
  int count = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const int sx = x - p.left, sy = y - p.top;
      const bool inside = sx >= 0 && sy >= 0 && sx < screenWidth * p.scale && sy < screenHeight * p.scale;
      const std::uint8_t want =
          inside ? screen[static_cast<std::size_t>(sy / p.scale) * static_cast<std::size_t>(screenWidth) +
                          static_cast<std::size_t>(sx / p.scale)]
                 : 0;
      if (window.at(x, y) != want && count++ < 5)
        report += "window pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                  std::to_string(window.at(x, y)) + ", expected " + std::to_string(want) + "\n";
    }
  }
  if (count > 0)
    report += std::to_string(count) + " pixels differ (window " + std::to_string(window.width) + "x" +
              std::to_string(window.height) + ", scale " + std::to_string(p.scale) + ")\n";
  return report;
}

}  // namespace cw::test
