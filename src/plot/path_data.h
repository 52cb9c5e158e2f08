// The path of a plot as data: one CSV row per dot drawn, in time order, handed to a sink that the
// front-end writes to a file; the core only forms the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mechanics/orbit.h"
#include "mechanics/scenario.h"
#include "mechanics/truth_motion.h"
#include "plot/path_times.h"
#include "work/long_work.h"

namespace cw {

// Where the data of each plot goes. A plot's data is given whole between beginPlot and endPlot;
// it is kept only if the plot is then shown (a run that ends during it leaves none).
class PlotDataSink {
 public:
  virtual ~PlotDataSink() = default;
  // Whether the data of a plot of this many dots, of at most bytesAtMost bytes (its CSV and JSON),
  // is wanted at all (a sink may keep only the smaller ones, or those that fit where it writes);
  // asked before the plot's path is computed. When not, no row is formed for it.
  virtual bool wants(std::int64_t /*dots*/, std::uint64_t /*bytesAtMost*/) { return true; }
  // A plot's data starts; what an earlier plot left unfinished is dropped.
  virtual void beginPlot() = 0;
  // The next piece of the path's CSV text, in order. Called one at a time, from any thread.
  virtual void writeCsv(std::string_view text) = 0;
  // The plot's JSON document, whole: a mode-3 plot's rendezvous solution, and with --safety any plot's checks.
  virtual void writeJson(std::string_view text) = 0;
  // The plot's data is all given.
  virtual void endPlot() = 0;
  // The plot that wants was last asked about is abandoned before it is shown: nothing of its data
  // is kept (what was given is dropped at once) and nothing of it is told.
  virtual void dropPlot() {}
};

inline constexpr std::string_view kPathCsvHeader = "t_min,x_km,y_km,vx_mps,vy_mps\n";
// With the real motion beside: its state at the same time and its distance from the CW position.
inline constexpr std::string_view kPathTruthCsvHeader =
    "t_min,x_km,y_km,vx_mps,vy_mps,x_true_km,y_true_km,vx_true_mps,vy_true_mps,err_km\n";
// With the cross-track axis (--3d): z and its rate after the in-plane columns (and the truth's
// after its in-plane ones).
inline constexpr std::string_view kPathCsvHeader3d = "t_min,x_km,y_km,vx_mps,vy_mps,z_km,vz_mps\n";
inline constexpr std::string_view kPathTruthCsvHeader3d =
    "t_min,x_km,y_km,vx_mps,vy_mps,z_km,vz_mps,x_true_km,y_true_km,vx_true_mps,vy_true_mps,z_true_km,vz_true_mps,"
    "err_km\n";
// Rows formed by one thread before they are handed on: a few hundred kilobytes of text.
constexpr std::int64_t kCsvChunkRows = 2048;

// Whether the rows end with the CW position's range from the target, range_km (over all three axes
// with the cross-track axis), after every other column: with the safety checks (--safety).
enum class RangeColumn { Without, With };

// The most bytes the CSV of a path of `dots` dots can take, every number in its longest shortest
// form, with the truth's columns or without; the largest value where that does not fit.
std::uint64_t pathCsvBytesAtMost(std::int64_t dots, bool truth, Axes axes = Axes::InPlane,
                                 RangeColumn range = RangeColumn::Without);

// One row: the dot's time tSec in minutes (tSec / 60, rounded once), its position exactly as the
// plot used it (km) and the velocity there (km/s, written in m/s), each in the shortest form.
void appendPathCsvRow(std::string& out, double tSec, const PositionAndVelocity& p);
// The same row with the truth's columns: its state (km, m/s) and its distance from p (km).
void appendPathCsvRow(std::string& out, double tSec, const PositionAndVelocity& p, const PositionAndVelocity& truth);
// The rows with the cross-track columns: z (km) and its rate (km/s, written in m/s), held in a
// PositionAndVelocity's y and vy as the cross-track view's motion gives them; the truth's after its
// in-plane ones, and its distance from the CW position over all three axes.
void appendPathCsvRow3d(std::string& out, double tSec, const PositionAndVelocity& p, const PositionAndVelocity& z);
void appendPathCsvRow3d(std::string& out, double tSec, const PositionAndVelocity& p, const PositionAndVelocity& z,
                        const SpatialState& truth);

// The header, then a row per dot of the path (the dots' own times, the state of the scenario's
// motion there, SpatialMotion's, whose position is the one the plot draws), formed in chunks on work's threads and
// handed to the sink in order, so that at most a chunk per thread is held. Raises no floating-point fault. With truth,
// the rows carry the real motion in that frame's reading too; with the scenario's cross-track
// axis, its columns; with range, the range_km column last.
void writePathCsv(PlotDataSink& sink, const Scenario& s, const PathTimes& dots, LongWork& work,
                  std::optional<TruthFrame> truth = std::nullopt, RangeColumn range = RangeColumn::Without);

}  // namespace cw
