// Parses the command line into Options; anything unknown is a usage error.
#include "cli/options.h"

#include <sched.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <thread>

#include "base/shortest_number.h"

#include "platform/terminal/images/graphics_protocol.h"
#include "work/long_work.h"

namespace cw {
namespace {

// Turns the argument list into an Options in two stages. The loop in parseOptions walks the
// arguments left to right and stores what it finds; the checks after the loop then apply the rules
// that need the finished set, so the order of options on the command line does not affect those
// rules. readTruthOption, readNamedArg and threadCountOf are called by the sweep's own parser too,
// so a change in them changes both commands. Thread counts are handled in two places:
// threadCountOf judges the text, and threadsToUse later caps the number by the cores at hand.
struct ValueOption {
  std::string_view name;
  void (*store)(Options&, const std::string&);
};

// Each entry only stores its value and cannot report an error itself; bad values are found after
// the loop in parseOptions. The lambdas capture nothing, which is what lets them convert to the
// plain function pointer in store.
constexpr std::array<ValueOption, 10> kValueOptions = {{
    {"--keys", [](Options& o, const std::string& v) { o.keysPath = v; }},
    {"--transcript", [](Options& o, const std::string& v) { o.transcriptPath = v; }},
    {"--plots", [](Options& o, const std::string& v) { o.plotsDir = v; }},
    {"--data", [](Options& o, const std::string& v) { o.dataDir = v; }},
    {"--graphics", [](Options& o, const std::string& v) { o.graphics = v; }},
    {"--font", [](Options& o, const std::string& v) { o.fontPath = v; }},
    {"--threads", [](Options& o, const std::string& v) { o.threads = threadCountOf(v); }},
    {"--ecc", [](Options& o, const std::string& v) { storeTargetArg(o.target, "--ecc", v); }},
    {"--nu0", [](Options& o, const std::string& v) { storeTargetArg(o.target, "--nu0", v); }},
    {"--model", [](Options& o, const std::string& v) { storeTargetArg(o.target, "--model", v); }},
}};

// The options beside an error are a default-made set, not what was read so far, so a caller has to
// look at error first.
OptionsResult usageError(std::string message) { return OptionsResult{{}, std::move(message)}; }

}  // namespace

int threadCountOf(const std::string& v) {
  // The length limit keeps std::stoi from throwing: four digits give 9999 at most. Signs, spaces
  // and an empty text are turned away here, while 0 passes this line and becomes -1 at the range
  // test below.
  if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int n = std::stoi(v);
  return n >= 1 && n <= kMaxThreads ? n : -1;
}

int coreCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask counts only the cores this process may run on. The call can fail, for
  // instance when the kernel's mask is larger than cpu_set_t; the count is then 0 and the next
  // line asks the standard library, which may itself answer 0. The clamp turns that into 1.
  int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMaxThreads);
}

// Asked for 8 threads on 4 usable cores, this gives 4; asked for 2, it gives 2.
int threadsToUse(int asked) { return asked > 0 ? std::min(asked, coreCount()) : coreCount(); }

OptionsResult parseOptions(const std::vector<std::string>& args) {
  Options o;
  std::optional<std::string> aimText, driftHoursText;  // read once --3d is known
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {  // the end of the options: the program takes no other arguments
      if (i + 1 < args.size()) return usageError("unexpected argument " + quotedForMessage(args[i + 1]));
      break;
    }
    // The bare word help counts only as the first argument. The loop goes on after it, so a later
    // bad argument is still a usage error, and of --help and --version the last one given decides
    // the action.
    if (arg == "--help" || arg == "-h" || (i == 0 && arg == "help")) {
      o.action = Options::Action::Help;
      continue;
    }
    if (arg == "--version") {
      o.action = Options::Action::Version;
      continue;
    }
    if (arg == "--3d") {
      o.axes = Axes::WithCrossTrack;
      continue;
    }
    if (arg == "--window") {
      o.frontEnd = Options::FrontEnd::Window;
      continue;
    }
    // Tried before readNamedArg, which would take the next argument as the value: in "--truth
    // --plots out" it would swallow --plots.
    if (const auto truth = readTruthOption(arg)) {
      if (!truth->frame) return usageError(truth->error);
      o.truth = truth->frame;
      continue;
    }
    if (const auto safety = readSafetyOption(arg)) {
      if (!safety->radiusKm) return usageError(safety->error);
      o.safety.keepOutRadiusKm = safety->radiusKm;
      continue;
    }
    // This may move i on to the value's argument. The reference arg stays bound to the option
    // itself, so the messages below still quote the option and not its value.
    const auto [name, value] = readNamedArg(args, i);
    if ((name == "--aim" || name == "--drift-hours") && !value)
      return usageError("option " + quotedForMessage(name) + " needs a value");
    // Only the text is kept here, because how many coordinates are allowed depends on --3d, which
    // may still follow.
    if (name == "--aim") {
      aimText = *value;
      continue;
    }
    if (name == "--drift-hours") {
      driftHoursText = *value;
      continue;
    }
    const ValueOption* found = nullptr;
    for (const ValueOption& v : kValueOptions)
      if (name == v.name) found = &v;
    // An unknown name is reported before a missing value, so a mistyped option at the end of the
    // line is called unknown rather than short of a value.
    if (found == nullptr) return usageError("unknown option " + quotedForMessage(arg));
    if (!value) return usageError("option " + quotedForMessage(name) + " needs a value");
    found->store(o, *value);
  }
  // The checks from here on run for --help and --version too. They see only the last value of a
  // repeated option: "--graphics foo --graphics kitty" is accepted.
  if (o.graphics != "auto" && !parseGraphicsProtocol(o.graphics)) {
    std::string names = "auto";
    // The list comes from the protocol table, with " or " before its last name: kitty, sixel and
    // symbols give "auto, kitty, sixel or symbols".
    for (std::size_t k = 0; k < kGraphicsProtocolNames.size(); ++k)
      names += std::string(k + 1 < kGraphicsProtocolNames.size() ? ", " : " or ") +
               std::string(kGraphicsProtocolNames[k].name);
    return usageError("--graphics takes " + names + ", not " + quotedForMessage(o.graphics));
  }
  if (o.frontEnd == Options::FrontEnd::Window && o.keysPath)
    return usageError("--window and --keys do not go together (a key script runs headless)");
  // Only the -1 from threadCountOf is negative; 0 means the option was not given. A typed
  // "--threads 0" has already become -1 and is refused here.
  if (o.threads < 0) return usageError("--threads takes a whole number from 1 to " + std::to_string(kMaxThreads));
  if (aimText) {
    const AimOption aim = readAimOption(*aimText, o.axes, "--3d");
    if (!aim.point) return usageError(aim.error);
    o.safety.aim = aim.point;
  }
  // Comes after the aim is stored, since checkDriftHoursArgs is handed the safety request with its
  // radius and aim already filled in.
  if (driftHoursText) {
    const DriftHoursOption hours = readDriftHoursOption(*driftHoursText);
    if (!hours.hours) return usageError(hours.error);
    if (auto problem = checkDriftHoursArgs(o.safety)) return usageError(std::move(*problem));
    o.safety.driftHours = *hours.hours;
  }
  if (auto problem = checkTargetArgs(o.target, o.truth)) return usageError(std::move(*problem));
  if (auto problem = checkSafetyArgs(o.safety, o.target)) return usageError(std::move(*problem));
  return OptionsResult{o, std::nullopt};
}

std::optional<TruthOption> readTruthOption(const std::string& arg) {
  constexpr std::string_view kName = "--truth";
  // The '=' is part of the prefix compared, so a longer name such as --truthful is not taken for
  // this option.
  if (arg != kName && arg.rfind(std::string(kName) + "=", 0) != 0) return std::nullopt;
  const std::string value =
      arg == kName ? std::string(truthFrameName(TruthFrame::Cartesian)) : arg.substr(kName.size() + 1);
  TruthOption option{truthFrameNamed(value), ""};
  if (!option.frame) option.error = "--truth takes cartesian or curvilinear, not " + quotedForMessage(value);
  return option;
}

NamedArg readNamedArg(const std::vector<std::string>& args, std::size_t& i) {
  const std::string& arg = args[i];
  // Only an argument that begins with "--" is split, and "--name=" gives an empty value, not
  // nullopt. Without '=' the next argument is taken whatever it looks like, which lets negative
  // numbers through but also makes "--plots --3d" name a folder "--3d".
  if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos)
    return {arg.substr(0, eq), arg.substr(eq + 1)};
  if (i + 1 >= args.size()) return {arg, std::nullopt};
  return {arg, args[++i]};
}

// The defaults and limits named here are typed into the text, not taken from the code, so a
// changed default has to be changed here as well.
std::string usageText() {
  return "Usage: cwtracer [OPTION]...\n"
         "   or: cwtracer sweep --alt KM --x0 KM --y0 KM --from MIN --to MIN [OPTION]...\n"
         "Plots a satellite's motion relative to a target in Earth orbit, in a terminal\n"
         "(80 x 20 at least), headless (--keys, or no terminal on stdin) or in a window.\n"
         "\n"
         "  --window            run in a desktop window instead of the terminal\n"
         "  --keys FILE         read keystrokes from FILE ('-' = stdin)\n"
         "  --transcript FILE   write snapshots to FILE (default: stdout if no terminal)\n"
         "  --plots DIR, --data DIR  save each plot as DIR/plot-001.png, its data as .csv\n"
         "  --graphics MODE     how a terminal shows the plot: auto, kitty, sixel, symbols\n"
         "  --font FILE         8x16 code page 437 font, PSF or .hex (also CWTRACER_FONT)\n"
         "  --threads N         compute long paths on N threads (at most one per core)\n"
         "  --truth[=FRAME]     draw the real path too (FRAME: cartesian or curvilinear)\n"
         "  --3d                the cross-track axis too: its entries, its plot, its data\n"
         "  --ecc E, --nu0 DEG  target's eccentricity (0 <= E < 1) and true anomaly at t=0\n"
         "  --model NAME        cw or ya (Yamanaka-Ankersen: the default for --ecc E > 0)\n"
         "  --safety[=KM]       closest approach, KM keep-out sphere (0.2), missed burns\n"
         "  --aim POINT, --drift-hours H  mode 3's hold point X,Y[,Z]; drift time (24 h)\n"
         "  -h, --help, --version  this help (also: cwtracer help), or the version\n"
         "\n"
         "Key scripts: a key per character, a line end Enter, <Esc>, <F1>, <Break>, ...\n"
         "Exit status: 0 after 'N', Ctrl+C or the keys' end; 1 fatal error; 2 usage error;\n"
         "3 plot, data or transcript lost. See 'cwtracer sweep --help' and 'man cwtracer'.\n";
}

}  // namespace cw
