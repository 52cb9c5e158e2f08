// cwtracer's entry point on the web page: the font, a #keys= script and #truth come from the page; the build for
// threads (CW_WEB_THREADS) computes on one thread per core.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "app/driver.h"
#include "base/error_text.h"
#include "console/console.h"
#include "platform/notation/exit_status.h"
#include "platform/notation/key_script.h"
#include "platform/web/web_host.h"
#include "plot/font.h"
#include "work/long_work.h"

// Bytes the page fetched or read before the program starts (malloc'd; *length set), or null.
EM_JS(char*, cw_js_font_bytes, (int* length), { return CW.takeBytes(CW.fontBytes, length); });
EM_JS(char*, cw_js_key_script, (int* length), { return CW.takeBytes(CW.scriptBytes, length); });
EM_JS(char*, cw_js_truth_frame, (int* length), { return CW.takeBytes(CW.truthBytes, length); });
EM_JS(void, cw_js_fail, (const char* message), { CW.fail(UTF8ToString(message)); });
EM_JS(void, cw_js_notice, (const char* message), { CW.notice(UTF8ToString(message)); });

namespace {

std::string taken(char* bytes, int length) {
  if (bytes == nullptr) return {};
  std::string s(bytes, static_cast<std::size_t>(length));
  std::free(bytes);
  return s;
}

}  // namespace

int main() {
  int length = 0;
  std::string error;
  const std::string fontBytes = taken(cw_js_font_bytes(&length), length);
  const std::optional<cw::Font> font = cw::Font::fromPsf(fontBytes, &error);
  if (!font) {
    cw_js_fail(("cannot use the font: " + error).c_str());
    return cw::kExitFatal;
  }
  const std::string script = taken(cw_js_key_script(&length), length);
  cw::ParsedScript parsed = cw::parseKeyScript(script);
  if (parsed.error) {  // the page is the user's all the same
    const std::string where = std::to_string(parsed.error->line) + ":" + std::to_string(parsed.error->column);
    cw_js_notice(("The link's keys were not typed: " + where + ": " + parsed.error->message).c_str());
  }
  // #truth shows the real motion beside each plot, as --truth does.
  std::optional<cw::TruthFrame> truth;
  if (char* asked = cw_js_truth_frame(&length)) {
    const std::string name = taken(asked, length);
    truth = cw::truthFrameNamed(name);
    if (!truth)
      cw_js_notice(("The link's truth= takes cartesian or curvilinear, not " + cw::quotedForMessage(name) +
                    ": the real motion is not shown.")
                       .c_str());
  }
  cw::WebPlotData data;
  cw::WebHost host(*font, parsed.keys.all(), data);
  cw::Console console(host);
#if defined(CW_WEB_THREADS)
  const int threads =
      static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(cw::kMaxThreads)));
#else
  const int threads = 1;
#endif
  cw::Program program(console, &*font, threads, &data, truth);
  program.run();
  return 0;
}
