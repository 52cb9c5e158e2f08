// The sweep as text: its CSV rows (every number in the shortest form that reads back the same) and its summary.
#pragma once

#include <string>
#include <string_view>

#include "mechanics/rendezvous_sweep.h"

namespace cw {

inline constexpr std::string_view kSweepCsvHeader =
    "t_min,tpi_dvx_mps,tpi_dvy_mps,tpi_dv_mps,arrive_vx_mps,arrive_vy_mps,brake_dv_mps,total_dv_mps\n";
// With the truth: the miss distance when the TPI is flown in two-body motion, a last column.
inline constexpr std::string_view kSweepTruthCsvHeader =
    "t_min,tpi_dvx_mps,tpi_dvy_mps,tpi_dv_mps,arrive_vx_mps,arrive_vy_mps,brake_dv_mps,total_dv_mps,miss_km\n";

// With a cross-track start (--z0): the impulses' Z components after all of the columns above, so
// that each of those keeps its place; the magnitudes and the total are then 3-D.
inline constexpr std::string_view kSweepCsvHeader3d =
    "t_min,tpi_dvx_mps,tpi_dvy_mps,tpi_dv_mps,arrive_vx_mps,arrive_vy_mps,brake_dv_mps,total_dv_mps,tpi_dvz_mps,"
    "arrive_vz_mps\n";
inline constexpr std::string_view kSweepTruthCsvHeader3d =
    "t_min,tpi_dvx_mps,tpi_dvy_mps,tpi_dv_mps,arrive_vx_mps,arrive_vy_mps,brake_dv_mps,total_dv_mps,miss_km,"
    "tpi_dvz_mps,arrive_vz_mps\n";

// Whether the CSV has the Z columns: a sweep asked for with a cross-track start (--z0), even 0.
enum class SweepZColumns { Without, With };
SweepZColumns sweepZColumns(const RendezvousSweep& sweep);

// A sweep that is not the classic CW one (an eccentric target, or the YA motion) names them in
// three last columns, the same on every row: "model,ecc,nu0_deg" ("ya,0.1,30"); the classic one
// has none (this is empty).
std::string sweepModelColumns(const RendezvousSweep& sweep);

// The header, with the model's columns (if any) at its end.
std::string sweepCsvHeader(const RendezvousSweep& sweep);

// Appends one CSV line; a time without a solution has its impulse fields (and its miss) empty. The
// miss column is there when the sweep has the truth, the Z columns when zColumns says so, then
// modelColumns (sweepModelColumns).
void appendSweepCsvRow(std::string& out, const SweepRow& row, bool withMiss = false,
                       SweepZColumns zColumns = SweepZColumns::Without, std::string_view modelColumns = {});

// A miss for the summary, with its unit: the significant digits (seven at most) down to the last
// whose unit is not below the truth's precision there, which leaves them right; where not even the
// first is, the most it can be ("at most 4e-10 km, the precision ..."); one that is no finite number
// as the CSV spells it ("nan km").
std::string sweepMissText(double missKm, double precisionKm);

// The lines for the user: the times swept (and, for a sweep that is not the classic CW one, the
// model and the target's orbit), the least total delta-V (with the truth, its miss) and the
// singular times; with the Z columns, the in-plane ones and the cross-track ones apart.
std::string sweepSummaryText(const RendezvousSweep& sweep, const SweepSummary& summary);

}  // namespace cw
