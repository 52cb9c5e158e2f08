// The sweep as text: its CSV rows (every number in the shortest form that reads back the same) and its summary.
#pragma once

#include <string>
#include <string_view>

#include "mechanics/rendezvous_sweep.h"

namespace cw {

inline constexpr std::string_view kSweepCsvHeader =
    "t_min,tpi_dvx_mps,tpi_dvy_mps,tpi_dv_mps,arrive_vx_mps,arrive_vy_mps,brake_dv_mps,total_dv_mps\n";

// Appends one CSV line; a time without a solution has its impulse fields empty.
void appendSweepCsvRow(std::string& out, const SweepRow& row);

// The lines for the user: the times swept, the least total delta-V and the singular times.
std::string sweepSummaryText(const RendezvousSweep& sweep, const SweepSummary& summary);

}  // namespace cw
