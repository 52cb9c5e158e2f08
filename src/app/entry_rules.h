// The rules the dialogs hold their entries to and the reason each gives when it asks again: one home
// for the dialogs and for the page's parameter panel.
#pragma once

#include <optional>
#include <string_view>

#include "app/selection.h"
#include "base/faults.h"

namespace cw {

// What an entry's number must be beside greater than 0: nothing more, or (an altitude) one whose
// circular orbit has a finite period.
enum class PositiveBound { Positive, FiniteOrbitalPeriod };

// An entry whose number must be greater than 0 (and within its bound), and why its dialog asks
// again when it is not.
struct PositiveRule {
  std::string_view reason;  // of a value not greater than 0 (a NaN too)
  PositiveBound bound = PositiveBound::Positive;
  // Why value breaks the rule, empty where it keeps it; the question leaves no fault behind.
  std::string_view problem(double value) const;
  bool holds(double value) const { return problem(value).empty(); }
};

inline constexpr std::string_view kAltitudeTooLargeReason = "the altitude is too large for a finite orbital period";
inline constexpr PositiveRule kAltitudeRule{"the altitude must be greater than 0", PositiveBound::FiniteOrbitalPeriod};
inline constexpr PositiveRule kSimulationTimeRule{"the simulation time must be greater than 0"};
inline constexpr PositiveRule kRendezvousTimeRule{"the rendezvous time must be greater than 0"};
inline constexpr PositiveRule kPlotStepRule{"the plot step must be greater than 0"};

inline constexpr std::string_view kMainMenuReason = "the selection must be 1, 2 or 3";
inline constexpr std::string_view kTimeMenuReason = "the selection must be 1 or 2";

// The main menu's mode for an entry's number, stored as the menu stores it (a 16-bit integer, halves
// to even; a number that does not fit is recorded in faults); none where it is not 1, 2 or 3.
std::optional<SelectionMode> mainMenuChoice(double value, FaultRecorder& faults);
// The simulation time menu's choice for an entry's number, stored alike; none where it is not 1 or 2.
std::optional<TimeChoice> timeMenuChoice(double value, FaultRecorder& faults);

}  // namespace cw
