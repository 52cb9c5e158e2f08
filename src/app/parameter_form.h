// The page's parameter panel in the core: each field's text read as its dialog reads the entry typed
// from it and held to that dialog's rule, and the keys that type the whole form into the dialogs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/selection.h"
#include "console/entry_parse.h"
#include "console/host.h"
#include "mechanics/scenario.h"

namespace cw {

// The fields of the form, each typed into one entry of the dialogs (the cross-track ones last, so
// that the others keep their numbers).
enum class FormField { Altitude, X0, Y0, Vx0, Vy0, Time, Step, Z0, Vz0 };

// One selection as the panel holds it: the menus' choices, and each field's text (UTF-8) as it is
// to be typed into its entry.
struct ParameterForm {
  SelectionMode mode = SelectionMode::RendezvousOrbit;
  TimeChoice timeChoice = TimeChoice::Rendezvous;  // Typed or OnePeriod in modes 1 and 2
  std::string altitudeKm;
  std::string x0Km;
  std::string y0Km;
  std::string vx0Mps;
  std::string vy0Mps;
  std::string timeMin;  // the simulation time (TimeChoice::Typed) or the rendezvous time
  std::string stepMin;
  Axes axes = Axes::InPlane;  // WithCrossTrack: the program runs with --3d and asks the two below
  std::string z0Km;
  std::string vz0Mps;  // modes 1 and 2
};

// The entry that typing the text gives: its characters that code page 437 has (the others, and
// control characters, type nothing), at most kMaxEntryLength of them.
std::string entryOfText(std::string_view utf8);

// The number the dialogs read from the entry typed as the text.
ParsedNumber formFieldNumber(std::string_view utf8);

// Why the dialog of the mode would ask for the field again if the text were typed there: its rule's
// reason, as the dialog gives it; empty where the field keeps its rule or has none.
std::string_view formFieldProblem(SelectionMode mode, FormField field, std::string_view utf8);

// The fields the dialogs ask for the mode and the time choice, in their order (with the
// cross-track axis, its screen's after the in-plane entries).
std::vector<FormField> askedFields(SelectionMode mode, TimeChoice time, Axes axes = Axes::InPlane);

const std::string& formText(const ParameterForm& form, FormField field);

// Whether the time choice is one of the mode's and every field asked keeps its rule.
bool formHolds(const ParameterForm& form);

// The keys the dialogs take for the form, from the title screen to the plot's key wait: a key at the
// title, the menus' numbers, each field's text and Enter, and a key at the rendezvous report.
// Precondition: formHolds(form).
std::vector<KeyEvent> formKeys(const ParameterForm& form);

// The main menu's mode for a text typed there, or none (the menu's reason is kMainMenuReason).
std::optional<SelectionMode> formMode(std::string_view utf8);

// The scenario's orbital period in minutes, as the simulation time menu shows it ("  92.56").
std::string periodMinutesText(const Scenario& scenario);

}  // namespace cw
