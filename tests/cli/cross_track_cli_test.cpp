// The real program's --3d: the published three-dimensional examples, the closed forms of the
// cross-track motion, and the in-plane results, plot and data unchanged beside its plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/faults.h"
#include "mechanics/orbit.h"
#include "plot/graphics_screen.h"
#include "plot/plot_scale.h"
#include "plot/plot_screen.h"
#include "support/png_reader.h"
#include "support/program_run.h"
#include "support/run_program.h"
#include "support/scaled_path.h"
#include "support/scenarios.h"
#include "support/system_font.h"
#include "support/temp_dir.h"

namespace cw {
namespace {

namespace fs = std::filesystem;

// The altitude (km) whose mean motion, with the program's Earth, is the examples' target's
// n = 1.08541028e-3 rad/s (their 590 km with their own constants).
constexpr std::string_view kExampleAltitudeKm = "589.99657031979495";

using test::Columns;
using test::jsonNumber;
using test::panelValue;
using test::ProgramRun;

// Published figures to the digits given: within half a unit of the last one.
void expectPublished(double actual, double published, double lastDigit, const char* what) {
  EXPECT_LE(std::fabs(actual - published), 0.5 * lastDigit) << what << ": " << actual << " against " << published;
}

// The three-dimensional propagation example of the standard text: from the target, v0 = (-0.1,
// -0.04, -0.02) km/s in its radial, along-track, cross-track order; after 300 s r = (-33.345724432,
// -1.473560307, -5.894530312) km, v = (-0.120337094, 0.032387584, -0.018949032) km/s. Held to 1e-9
// relative, but for the along-track position: the text's -1.473560307 is 4.1e-8 km off the closed form
// at its own n (-1.47356034805, to 40 digits), which the program gives to 1e-13 (the entered -40 m/s
// is a unit of the last place off -0.04 km/s).
TEST(CrossTrackCli, PublishedPropagationExample) {
  const test::TempDir temp;
  const ProgramRun run(temp, "run", "--3d",
                       " 1\n" + std::string(kExampleAltitudeKm) + "\n0\n0\n-40\n-100\n0\n-20\n1\n5\n5\nkkn\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const Columns c = run.csv();
  ASSERT_EQ(c.at("t_min").size(), 2u);
  ASSERT_EQ(c.at("t_min")[1], 5.0);
  // Positions to 1e-9 relative (the along-track one aside), velocities to their nine decimals of km/s.
  const struct {
    const char* column;
    double published, toleranceAbs;
  } expected[] = {
      {"y_km", -33.345724432, 33.345724432e-9},
      {"x_km", -1.473560307, 1.473560307 * 3e-8},
      {"z_km", -5.894530312, 5.894530312e-9},
      {"vy_mps", -120.337094, 0.5e-6},
      {"vx_mps", 32.387584, 0.5e-6},
      {"vz_mps", -18.949032, 0.5e-6},
      {"x_km", -1.4735603480465336, 1.5e-13},
  };
  for (const auto& e : expected) EXPECT_NEAR(c.at(e.column)[1], e.published, e.toleranceAbs) << e.column;
}

// The targeting example: from r0 = (-70.933, 20.357, -11.17) km radial, along-track, cross-track
// the transfer of 300 s needs v0 = (0.274190838, 0.013466719, 0.035907981) km/s (given to 1e-9 km/s),
// and the path ends at the target within 1e-9 km.
TEST(CrossTrackCli, PublishedTargetingExample) {
  const test::TempDir temp;
  const ProgramRun run(temp, "run", "--3d",
                       " 3\n" + std::string(kExampleAltitudeKm) + "\n20.357\n-70.933\n-11.17\n5\n0.5\n kkn\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const std::string json = run.file("plot-001.json");
  expectPublished(jsonNumber(json, "tpi_dvy_mps"), 274.190838, 1e-6, "radial");
  expectPublished(jsonNumber(json, "tpi_dvx_mps"), 13.466719, 1e-6, "along-track");
  expectPublished(jsonNumber(json, "tpi_dvz_mps"), 35.907981, 1e-6, "cross-track");
  const double tpi =
      std::hypot(jsonNumber(json, "tpi_dvx_mps"), jsonNumber(json, "tpi_dvy_mps"), jsonNumber(json, "tpi_dvz_mps"));
  EXPECT_NEAR(jsonNumber(json, "tpi_dv_mps"), tpi, 1e-12 * tpi);
  EXPECT_EQ(jsonNumber(json, "brake_dvz_mps"), -jsonNumber(json, "arrive_vz_mps"));
  const Columns c = run.csv();
  ASSERT_EQ(c.at("t_min").back(), 5.0);
  for (const char* axis : {"x_km", "y_km", "z_km"}) EXPECT_LE(std::fabs(c.at(axis).back()), 1e-9) << axis;
  EXPECT_NEAR(c.at("vz_mps").back(), jsonNumber(json, "arrive_vz_mps"), 1e-9);
}

// A pure cross-track start is a harmonic oscillation of period 2 pi / n and amplitude
// sqrt(z0^2 + (z'0 / n)^2), and leaves x and y at zero.
TEST(CrossTrackCli, PureCrossTrackStartOscillatesAlone) {
  const test::TempDir temp;
  const ProgramRun run(temp, "run", "--3d", " 1\n400\n0\n0\n0\n0\n3\n2\n2\n1\nkkn\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const Columns c = run.csv();
  const Scenario orbit = circularOrbitAt(400);
  const double n = orbit.meanMotionRadS;
  const double amplitudeKm = std::hypot(3.0, 0.002 / n);
  double highest = 0;
  for (std::size_t i = 0; i < c.at("t_min").size(); ++i) {
    const double t = c.at("t_min")[i] * 60.0;
    for (const char* other : {"x_km", "y_km", "vx_mps", "vy_mps"}) ASSERT_EQ(c.at(other)[i], 0.0) << other;
    EXPECT_NEAR(c.at("z_km")[i], 3.0 * std::cos(n * t) + 0.002 / n * std::sin(n * t), 1e-12);
    EXPECT_LE(std::fabs(c.at("z_km")[i]), amplitudeKm * (1 + 1e-15));
    highest = std::max(highest, std::fabs(c.at("z_km")[i]));
  }
  // A minute's dots come within (n * 30 s)^2 / 2 of the amplitude; after a period z is back at z0.
  EXPECT_GE(highest, amplitudeKm * std::cos(n * 30.0));
  const double lastSec = c.at("t_min").back() * 60.0;
  EXPECT_GE(lastSec, orbit.periodSec);
  EXPECT_NEAR(c.at("z_km").back(), 3.0 * std::cos(n * lastSec) + 0.002 / n * std::sin(n * lastSec), 1e-12);
}

std::string twoDecimals(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Every mode with --3d: the in-plane plot and the in-plane columns of its data are those of the same
// selection without it, to the byte; the cross-track plot lights every dot's (x, z), and its
// panel's Zmin and Zmax are the extremes of the data's z.
TEST(CrossTrackCli, InPlaneResultsStayAndTheCrossTrackPlotShowsTheDataZ) {
  const struct {
    const char* what;
    std::string plane, crossTrack, end;  // keys: the selection without, the Z entries, the rest
    Scenario s;                          // the selection with --3d as the program forms it
  } cases[] = {
      {"mode 1", " 1\n400\n2\n1\n1\n0.5\n", "1.5\n1\n", "1\n100\n1\n",
       test::withCrossTrack(test::mode1(400, 2, 1, 1, 0.5, 100 * 60.0, 60.0), 1.5, 1)},
      {"mode 2", " 2\n400\n0\n2\n", "-1\n2\n", "1\n100\n1\n",
       test::withCrossTrack(test::mode2(400, 0, 2, 0, 100 * 60.0, 60.0), -1, 2)},
      {"mode 3", " 3\n400\n10\n0\n", "2\n", "30\n0.5\n ", test::mode3InSpace(400, 10, 0, 2, 30 * 60.0, 30.0)},
  };
  const Font* font = test::systemFont();
  ASSERT_NE(font, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const test::TempDir temp;
    const ProgramRun plane(temp, "plane", "", c.plane + c.end + "kn\n");
    const ProgramRun spatial(temp, "spatial", "--3d", c.plane + c.crossTrack + c.end + "kkn\n");
    ASSERT_FALSE(plane.file("plot-001.png").empty());
    ASSERT_EQ(plane.result.status, 0) << plane.result.err;
    ASSERT_EQ(spatial.result.status, 0) << spatial.result.err;
    EXPECT_EQ(spatial.file("plot-001.png"), plane.file("plot-001.png"));
    const Columns a = plane.csv();
    const Columns b = spatial.csv();
    for (const char* column : {"t_min", "x_km", "y_km", "vx_mps", "vy_mps"})
      EXPECT_EQ(b.at(column), a.at(column)) << column;

    // The panel's extent takes in one sample past the end (a rendezvous's drift after arrival), as
    // the in-plane one does; before it, the data's own extremes.
    const std::string transcript = test::slurp(spatial.folder / "t.txt");
    const PlotScale scale = test::scalePath(c.s, 0, PlotView::CrossTrack).scale;
    const auto [zMin, zMax] = std::minmax_element(b.at("z_km").begin(), b.at("z_km").end());
    EXPECT_EQ(twoDecimals(panelValue(transcript, "plot-002.png", "Zmax =")), twoDecimals(scale.yMaxKm));
    EXPECT_EQ(twoDecimals(panelValue(transcript, "plot-002.png", "Zmin =")), twoDecimals(scale.yMinKm));
    EXPECT_EQ(twoDecimals(panelValue(transcript, "plot-002.png", "DX   =")), twoDecimals(scale.halfRangeKm / 5));
    EXPECT_LE(scale.yMinKm, *zMin);
    EXPECT_GE(scale.yMaxKm, *zMax);
    if (std::string_view(c.what) != "mode 3") {
      EXPECT_EQ(scale.yMinKm, *zMin);
      EXPECT_EQ(scale.yMaxKm, *zMax);
    }
    int w = 0, h = 0;
    const auto png = readPngIndices((spatial.folder / "out" / "plot-002.png").string(), &w, &h);
    ASSERT_TRUE(png);
    GraphicsScreen g(*font);
    const double r = scale.halfRangeKm;
    g.setWorldWindow(static_cast<float>(-kPlotAspect * r), static_cast<float>(-r), static_cast<float>(kPlotAspect * r),
                     static_cast<float>(r));
    for (std::size_t i = 1; i < b.at("t_min").size(); ++i) {
      const auto p = g.pointPixel(b.at("x_km")[i], b.at("z_km")[i]);
      ASSERT_TRUE(p) << "row " << i;
      ASSERT_NE((*png)[static_cast<std::size_t>(p->row) * kPixelWidth + static_cast<std::size_t>(p->col)], 0)
          << "row " << i;
    }
  }
}

}  // namespace
}  // namespace cw
