// cwtracer's entry point on the web page: the font, then one session after another as the page
// starts them (a #keys= script, the parameter panel's form, the real motion's frame, the cross-track
// axis, the safety checks and the target's orbit); the build for threads (CW_WEB_THREADS) computes
// on one thread per core.
#include <emscripten.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/driver.h"
#include "app/entry_rules.h"
#include "app/parameter_form.h"
#include "app/safety_args.h"
#include "app/target_args.h"
#include "base/error_text.h"
#include "console/console.h"
#include "platform/notation/exit_status.h"
#include "platform/notation/key_script.h"
#include "platform/web/web_host.h"
#include "plot/font.h"
#include "work/long_work.h"

// Bytes the page fetched or read before the program starts (malloc'd; *length set), or null.
EM_JS(char*, cw_js_font_bytes, (int* length), { return CW.takeBytes(CW.fontBytes, length); });
// Sleeps until the page starts a session (at once for the first).
EM_ASYNC_JS(void, cw_js_wait_session, (), { await CW.waitSession(); });
// A part of the session the page started ("kind", "keys", "truth", "3d", or one of the form's): its
// UTF-8 bytes (malloc'd; *length set), or null when it has none.
EM_JS(char*, cw_js_session_part, (const char* name, int* length),
      { return CW.takeBytes(CW.sessionPart(UTF8ToString(name)), length); });
EM_JS(void, cw_js_fail, (const char* message), { CW.fail(UTF8ToString(message)); });
EM_JS(void, cw_js_notice, (const char* message), { CW.notice(UTF8ToString(message)); });

namespace {

std::string taken(char* bytes, int length) {
  if (bytes == nullptr) return {};
  std::string s(bytes, static_cast<std::size_t>(length));
  std::free(bytes);
  return s;
}

std::optional<std::string> sessionPart(const char* name) {
  int length = 0;
  char* bytes = cw_js_session_part(name, &length);
  if (bytes == nullptr) return std::nullopt;
  return taken(bytes, length);
}

std::string formPart(const char* name) { return sessionPart(name).value_or(""); }

// 3d runs the session with the cross-track axis, as --3d does (the page has read the link's part).
cw::Axes sessionAxes() { return sessionPart("3d") ? cw::Axes::WithCrossTrack : cw::Axes::InPlane; }

// The panel's form as the page hands it over: the mode's number, "period" or "minutes" for the
// simulation time, the fields' texts, and the session's axes (the cross-track fields asked with it).
std::optional<cw::ParameterForm> sessionForm() {
  cw::ParameterForm form;
  const std::optional<cw::SelectionMode> mode = cw::formMode(formPart("mode"));
  if (!mode) return std::nullopt;
  form.mode = *mode;
  if (form.mode == cw::SelectionMode::RendezvousOrbit)
    form.timeChoice = cw::TimeChoice::Rendezvous;
  else
    form.timeChoice = formPart("time") == "period" ? cw::TimeChoice::OnePeriod : cw::TimeChoice::Typed;
  form.altitudeKm = formPart("alt");
  form.x0Km = formPart("x0");
  form.y0Km = formPart("y0");
  form.vx0Mps = formPart("vx0");
  form.vy0Mps = formPart("vy0");
  form.timeMin = formPart("t");
  form.stepMin = formPart("step");
  form.axes = sessionAxes();
  form.z0Km = formPart("z0");
  form.vz0Mps = formPart("vz0");
  if (!cw::formHolds(form)) return std::nullopt;
  return form;
}

// The keys the session types first: the form's, or the link's script (a bad script is told, and
// the session starts without it: the page is the user's all the same). With the cross-track axis
// the panel shows both views: a key at the in-plane plot goes on to the top view.
cw::KeyScript sessionKeys() {
  cw::KeyScript keys;
  if (formPart("kind") == "form") {
    if (const std::optional<cw::ParameterForm> form = sessionForm()) {
      for (const cw::KeyEvent& k : cw::formKeys(*form)) keys.push(k);
      if (form->axes == cw::Axes::WithCrossTrack) keys.push(cw::KeyEvent::of(cw::Key::ch(' ')));
    } else {
      cw_js_notice("The parameters break a rule of the dialogs: nothing was plotted.");
    }
    return keys;
  }
  const std::optional<std::string> script = sessionPart("keys");
  if (!script) return keys;
  cw::ParsedScript parsed = cw::parseKeyScript(*script);
  if (parsed.error) {
    const std::string where = std::to_string(parsed.error->line) + ":" + std::to_string(parsed.error->column);
    cw_js_notice(("The link's keys were not typed: " + where + ": " + parsed.error->message).c_str());
  }
  return std::move(parsed.keys);
}

// truth= shows the real motion beside each plot, as --truth does.
std::optional<cw::TruthFrame> sessionTruth() {
  const std::optional<std::string> name = sessionPart("truth");
  if (!name) return std::nullopt;
  const std::optional<cw::TruthFrame> truth = cw::truthFrameNamed(*name);
  if (!truth)
    cw_js_notice(("The link's truth= takes cartesian or curvilinear, not " + cw::quotedForMessage(*name) +
                  ": the real motion is not shown.")
                     .c_str());
  return truth;
}

// Why a run option's link part (safety, aim, drift-hours, ecc, nu0, model) cannot take the value,
// in the words of its command-line option (safety's value is the text after "safety=", empty for
// the default sphere); empty where it can.
std::string optionProblem(std::string_view name, const std::string& value, cw::Axes axes) {
  if (name == "safety") return cw::readSafetyOption(value.empty() ? "--safety" : "--safety=" + value)->error;
  if (name == "aim") return cw::readAimOption(value, axes, "3d").error;
  if (name == "drift-hours") return cw::readDriftHoursOption(value).error;
  const std::string option = "--" + std::string(name);
  assert(cw::isTargetOption(option));
  cw::TargetArgs scratch;
  cw::storeTargetArg(scratch, option, value);
  return scratch.error;
}

// A run option's link part, or nullopt where it is not given or its value is bad (told, and left out).
std::optional<std::string> optionPart(const char* name, cw::Axes axes) {
  const std::optional<std::string> value = sessionPart(name);
  if (!value) return std::nullopt;
  const std::string problem = optionProblem(name, *value, axes);
  if (problem.empty()) return value;
  cw_js_notice(("The link's " + std::string(name) + "=: " + problem + ": it is left out.").c_str());
  return std::nullopt;
}

// The target's orbit and the motion model: ecc=E, nu0=DEG, model=cw|ya, as --ecc, --nu0 and --model
// take them. Where they break a rule between them (or with the real motion's frame) the target is
// a circle, with the model of a circle.
cw::TargetArgs sessionTarget(std::optional<cw::TruthFrame> truth) {
  cw::TargetArgs target;
  for (const char* name : {"ecc", "nu0", "model"})
    if (const std::optional<std::string> value = optionPart(name, cw::Axes::InPlane))
      cw::storeTargetArg(target, "--" + std::string(name), *value);
  if (const std::optional<std::string> problem = cw::checkTargetArgs(target, truth)) {
    cw_js_notice(("The link's ecc=, nu0= and model=: " + *problem + ": the target's orbit is a circle.").c_str());
    return cw::TargetArgs{};
  }
  return target;
}

// The safety checks: safety (the default keep-out sphere) or safety=KM, aim=X,Y[,Z] and
// drift-hours=H, as --safety, --aim and --drift-hours take them; beside an eccentric target or the
// YA motion none of them is taken.
cw::SafetyRequest sessionSafety(cw::Axes axes, const cw::TargetArgs& target) {
  cw::SafetyRequest safety;
  if (const std::optional<std::string> radius = optionPart("safety", axes))
    safety.keepOutRadiusKm = cw::readSafetyOption(radius->empty() ? "--safety" : "--safety=" + *radius)->radiusKm;
  if (const std::optional<std::string> aim = optionPart("aim", axes))
    safety.aim = cw::readAimOption(*aim, axes, "3d").point;
  if (const std::optional<std::string> hours = optionPart("drift-hours", axes)) {
    if (const std::optional<std::string> problem = cw::checkDriftHoursArgs(safety))
      cw_js_notice(("The link's drift-hours=: " + *problem + ": it is left out.").c_str());
    else
      safety.driftHours = *cw::readDriftHoursOption(*hours).hours;
  }
  if (const std::optional<std::string> problem = cw::checkSafetyArgs(safety, target)) {
    cw_js_notice(("The link's safety= and aim=: " + *problem + ": neither is taken.").c_str());
    return cw::SafetyRequest{};
  }
  return safety;
}

// The program of the running session, for the page's questions while it waits.
const cw::Program* running = nullptr;

void runSession(const cw::Font& font) {
  cw::KeyScript keys = sessionKeys();
  const std::optional<cw::TruthFrame> truth = sessionTruth();
  const cw::TargetArgs target = sessionTarget(truth);
  const cw::SafetyRequest safety = sessionSafety(sessionAxes(), target);
  cw::WebPlotData data;
  cw::WebHost host(font, std::move(keys), data);
  cw::Console console(host);
  data.setBeforeData([&] { host.showPlot(console.frame()); });  // a plot shown before its data is formed
#if defined(CW_WEB_THREADS)
  const int threads =
      static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(cw::kMaxThreads)));
#else
  const int threads = 1;
#endif
  cw::Program program(console, &font, threads, &data, truth, sessionAxes(), target.orbit(), target.motionModel(),
                      safety);
  running = &program;
  program.run();
  running = nullptr;
}

// A text the page reads back: kept until the next call.
const char* kept(std::string_view text) {
  static std::string keptText;
  keptText = text;
  return keptText.c_str();
}

}  // namespace

// The parameter panel's checks, called by the page while the program waits: the rules and reasons
// are the dialogs' own.
extern "C" {

// Why the dialog of the mode (1 to 3) would ask again for the field (cw::FormField's number, or -1
// for the main menu's mode) typed as the text; empty where it would not.
EMSCRIPTEN_KEEPALIVE const char* cw_form_problem(int mode, int field, const char* utf8) {
  if (field < 0) return kept(cw::formMode(utf8) ? "" : cw::kMainMenuReason);
  if (mode < 1 || mode > 3 || field > static_cast<int>(cw::FormField::Vz0)) return kept("");
  return kept(cw::formFieldProblem(static_cast<cw::SelectionMode>(mode), static_cast<cw::FormField>(field), utf8));
}

// The main menu's mode ("1" to "3") for the text typed there; empty where the menu would ask again.
EMSCRIPTEN_KEEPALIVE const char* cw_form_mode(const char* utf8) {
  const std::optional<cw::SelectionMode> mode = cw::formMode(utf8);
  return kept(mode ? std::to_string(static_cast<int>(*mode)) : "");
}

// Why the run option's link part (safety, aim, drift-hours, ecc, nu0, model) cannot take the value,
// in its command-line option's words; empty where it can. threeD: the session is out of the plane
// (an aim point then has three coordinates).
EMSCRIPTEN_KEEPALIVE const char* cw_option_problem(const char* name, const char* utf8, int threeD) {
  return kept(optionProblem(name, utf8, threeD != 0 ? cw::Axes::WithCrossTrack : cw::Axes::InPlane));
}

// The orbital period of the running session's selection, in minutes as the time menu shows it;
// empty before an altitude has been entered.
EMSCRIPTEN_KEEPALIVE const char* cw_session_period() {
  if (running == nullptr || running->scenario().periodSec <= 0) return kept("");
  return kept(cw::periodMinutesText(running->scenario()));
}
}

int main() {
  int length = 0;
  std::string error;
  const std::string fontBytes = taken(cw_js_font_bytes(&length), length);
  const std::optional<cw::Font> font = cw::Font::fromPsf(fontBytes, &error);
  if (!font) {
    cw_js_fail(("cannot use the font: " + error).c_str());
    return cw::kExitFatal;
  }
  for (;;) {
    cw_js_wait_session();
    runSession(*font);
  }
}
