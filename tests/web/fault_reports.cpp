// Prints the fatal error report of many seeded key scripts run without a font (so that every plot
// ends in the report, which names the run's first arithmetic fault): built natively and for the
// page alike, the two outputs must be the same byte for byte.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/driver.h"
#include "console/console.h"
#include "support/fake_host.h"

namespace {

// Entries that matter: plain, refused, huge, tiny and odd values, and the keys between them.
const std::vector<std::string> kTokens = {
    "1\n",      "2\n",         "3\n",       "400\n",    "0\n",           "-1\n",    "2.5\n",    "1e308\n",
    "&HFFFF\n", "3000\n",      "abc\n",     "y\n",      "n\n",           " ",       "k",        "\x1b",
    "30\n",     "0.7\n",       "92.5627\n", "-0\n",     "0.05\n",        "1e300\n", "1e-300\n", "-1e308\n",
    "6378\n",   "-6378.135\n", "1e20\n",    "5e-324\n", "92.56046095\n", "1e154\n", "-3000\n",  "0.000001\n"};

// Named scripts of the native tests that fault, then seeded random ones.
std::vector<std::string> scripts() {
  std::vector<std::string> all = {
      " 1\n400\n1e308\n1e308\n1e308\n1e308\n1\n10\n1\nkn\n",
      " 2\n1e300\n1\n1\n1\n1\nkn\n",
      " 3\n400\n0\n0\n92.56046095\n1\n kn\n",
      " 1\n-6378.135\n1\n1\n1\n1\n10\n1\nkn\n",
  };
  std::mt19937 rng(20261225);
  for (int session = 0; session < 400; ++session) {
    std::string keys = " ";
    keys += kTokens[1 + rng() % 3];  // a mode, so that most scripts reach a plot
    const int length = 8 + static_cast<int>(rng() % 24);
    for (int i = 0; i < length; ++i) keys += kTokens[rng() % kTokens.size()];
    all.push_back(keys);
  }
  return all;
}

std::string escaped(const std::string& keys) {
  std::string out;
  for (const char c : keys)
    out += c == '\n' ? std::string("\\n") : c == '\x1b' ? std::string("\\e") : std::string(1, c);
  return out;
}

}  // namespace

int main() {
  int reports = 0;
  for (const std::string& keys : scripts()) {
    cw::test::FakeHost host;
    host.clockTickSec = 1;
    host.breakAfterSec = 8;  // a user who will not wait for a path of months
    host.type(keys);
    cw::Console console(host);
    cw::Program program(console, nullptr);
    const cw::EndReason end = program.run();
    std::printf("keys %s\nend %d\n", escaped(keys).c_str(), static_cast<int>(end));
    if (end != cw::EndReason::Fatal) continue;
    ++reports;
    std::printf("report %s\n", host.endReport.c_str());
    for (const std::string& row : host.endRows) {
      const std::string shown = cw::test::FakeHost::trimmed(row);
      if (!shown.empty()) std::printf("| %s\n", shown.c_str());
    }
  }
  std::printf("%d fatal error reports\n", reports);
  return 0;
}
