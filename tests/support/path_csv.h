// A plot's path CSV read back, and held against the path as one thread adds up the steps: the same
// count of rows as dots, every number bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mechanics/orbit.h"
#include "mechanics/units.h"
#include "plot/path_times.h"

namespace cw::test {

struct PathCsvRow {
  double tMin, xKm, yKm, vxMps, vyMps;
};

// The rows after the header; a line that is not five numbers fails the test and ends the reading.
inline std::vector<PathCsvRow> readPathCsv(std::string_view text) {
  std::vector<PathCsvRow> rows;
  const std::string_view header = "t_min,x_km,y_km,vx_mps,vy_mps\n";
  if (text.substr(0, header.size()) != header) {
    ADD_FAILURE() << "no header: " << text.substr(0, 80);
    return rows;
  }
  const char* p = text.data() + header.size();
  const char* const end = text.data() + text.size();
  while (p < end) {
    PathCsvRow r{};
    double* fields[] = {&r.tMin, &r.xKm, &r.yKm, &r.vxMps, &r.vyMps};
    for (int f = 0; f < 5; ++f) {
      const auto [next, ec] = std::from_chars(p, end, *fields[f]);
      const char want = f < 4 ? ',' : '\n';
      if (ec != std::errc{} || next == end || *next != want) {
        ADD_FAILURE() << "row " << rows.size() + 1
                      << " is not five numbers: " << std::string_view(p, std::min<std::size_t>(80, end - p));
        return rows;
      }
      p = next + 1;
    }
    rows.push_back(r);
  }
  return rows;
}

// The same double (any NaN matching any NaN).
inline bool sameNumber(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// rows against s's dots, the running sum of the step: the time in minutes, the very position the
// plot takes (position()) and the velocity there. Tells the first row that differs.
inline void expectPathRows(const std::vector<PathCsvRow>& rows, const Scenario& s, std::size_t firstRows = SIZE_MAX) {
  const RelativeMotion motion(s);
  std::size_t k = 0;
  std::size_t differing = 0;
  forEachSummedTime(s.stepSec, s.runTimeSec, [&](double tSec) {
    if (k < rows.size() && k < firstRows) {
      const auto [x, y] = motion.position(tSec);
      const PositionAndVelocity p = motion.positionAndVelocity(tSec);
      const PathCsvRow& r = rows[k];
      const bool same = sameNumber(r.tMin, tSec / kSecondsPerMinute) && sameNumber(r.xKm, x) && sameNumber(r.yKm, y) &&
                        sameNumber(r.vxMps, p.vxKmS * kMetresPerKm) && sameNumber(r.vyMps, p.vyKmS * kMetresPerKm);
      if (!same && differing++ == 0)
        ADD_FAILURE() << "row " << k + 1 << " (t = " << tSec << " s) is " << r.tMin << "," << r.xKm << "," << r.yKm
                      << "," << r.vxMps << "," << r.vyMps << "; the dot is at " << x << "," << y;
    }
    ++k;
  });
  if (firstRows == SIZE_MAX) {
    EXPECT_EQ(rows.size(), k) << "rows against dots";
  }
  EXPECT_EQ(differing, 0u) << "rows that differ from their dot";
}

}  // namespace cw::test
