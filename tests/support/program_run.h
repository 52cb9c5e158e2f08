// Runs of the real program, each in a folder of its own inside the test's, and what they wrote read
// back: a CSV's columns by name, a JSON field's number, a panel row's value in the transcript.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace cw::test {

// A CSV read back by column name; every field must be a number.
using Columns = std::map<std::string, std::vector<double>, std::less<>>;

inline Columns readColumns(std::string_view text) {
  Columns columns;
  std::vector<std::string> names;
  const std::size_t headerEnd = text.find('\n');
  if (headerEnd == std::string_view::npos) {
    ADD_FAILURE() << "no header";
    return columns;
  }
  std::string_view header = text.substr(0, headerEnd);
  for (std::size_t comma; !header.empty();
       header.remove_prefix(comma == std::string_view::npos ? header.size() : comma + 1)) {
    comma = header.find(',');
    names.emplace_back(header.substr(0, comma));
  }
  const char* p = text.data() + headerEnd + 1;
  const char* const end = text.data() + text.size();
  while (p < end) {
    for (const std::string& name : names) {
      double v = 0;
      const auto [next, ec] = std::from_chars(p, end, v);
      if (ec != std::errc{} || next == end) {
        ADD_FAILURE() << "not a number in column " << name;
        return columns;
      }
      columns[name].push_back(v);
      p = next + 1;
    }
  }
  return columns;
}

// The folder dir/name, emptied (a run before in it left its plots there).
inline std::filesystem::path freshFolder(const TempDir& dir, const std::string& name) {
  const std::filesystem::path folder = dir.path() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// One run of the program in dir/name (emptied first), with --data and --plots there (in out/) and
// the transcript in t.txt; options and keys as given.
struct ProgramRun {
  std::filesystem::path folder;
  ProgramResult result;
  ProgramRun(const TempDir& dir, const std::string& name, const std::string& options, const std::string& keys)
      : folder(freshFolder(dir, name)),
        result(runInShell(folder, "$CW --data out --plots out --transcript t.txt " + options, keys)) {}
  std::string file(const std::string& name) const { return slurp(folder / "out" / name); }
  std::string transcript() const { return slurp(folder / "t.txt"); }
  Columns csv(const std::string& name = "plot-001.csv") const { return readColumns(file(name)); }
};

// A JSON field's number ("name": value), NaN when it is missing.
inline double jsonNumber(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("\"" + name + "\": ");
  if (at == std::string::npos) return std::nan("");
  return std::strtod(json.c_str() + at + name.size() + 4, nullptr);
}

// The value a panel row shows ("Err  =   398.53 m"), in the transcript's block of the plot saved as
// png; NaN when it is not there.
inline double panelValue(const std::string& transcript, const std::string& png, const std::string& label) {
  const std::size_t block = transcript.find("png " + png);
  const std::size_t at = transcript.find(label, block);
  if (block == std::string::npos || at == std::string::npos) return std::nan("");
  return std::strtod(transcript.c_str() + at + label.size(), nullptr);
}

// The largest value of a column.
inline double largest(const std::vector<double>& column) {
  double most = -INFINITY;
  for (double v : column) most = std::fmax(most, v);
  return most;
}

}  // namespace cw::test
