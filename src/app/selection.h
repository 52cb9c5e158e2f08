// What the dialog of one selection chose: the main menu's mode and the simulation time menu's choice.
#pragma once

#include <cstdint>

namespace cw {

// The main menu's choice, by its number there.
enum class SelectionMode : std::int16_t {
  None = 0,               // no selection made yet
  InitialConditions = 1,  // the secondary's start velocity typed in
  SynchronousOrbit = 2,   // the start velocity that closes the relative orbit
  RendezvousOrbit = 3,    // the start velocity that meets the target at the rendezvous time
};

// How the run time is set: by the simulation time menu's number, or by the rendezvous time.
enum class TimeChoice : std::int16_t {
  None = 0,        // no time set yet
  Typed = 1,       // the total simulation time typed in
  OnePeriod = 2,   // one orbital period
  Rendezvous = 3,  // the rendezvous time (mode 3 has no simulation time menu)
};

// The dialog's state beside the scenario it entered; kept from one selection to the next.
struct Selection {
  SelectionMode mode = SelectionMode::None;
  TimeChoice timeChoice = TimeChoice::None;
};

}  // namespace cw
