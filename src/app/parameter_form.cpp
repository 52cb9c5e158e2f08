// The form's fields through the dialogs' own reading and rules, and its keys in the dialogs' order.
#include "app/parameter_form.h"

#include <algorithm>
#include <cassert>

#include "app/entry_rules.h"
#include "base/checked_arithmetic.h"
#include "base/faults.h"
#include "console/console.h"
#include "console/number_field.h"
#include "console/pc_keyboard.h"
#include "mechanics/units.h"

namespace cw {
namespace {

// The rule of a field in a mode, if it has one.
const PositiveRule* ruleOf(SelectionMode mode, FormField field) {
  // Positions and velocities are signed and may be zero, so they carry no rule. Only the altitude,
  // time and step must be positive, and the mode matters for the time alone, whose two rules
  // differ just in the reason they give.
  switch (field) {
    case FormField::Altitude:
      return &kAltitudeRule;
    case FormField::Time:
      return mode == SelectionMode::RendezvousOrbit ? &kRendezvousTimeRule : &kSimulationTimeRule;
    case FormField::Step:
      return &kPlotStepRule;
    case FormField::X0:
    case FormField::Y0:
    case FormField::Vx0:
    case FormField::Vy0:
    case FormField::Z0:
    case FormField::Vz0:
      return nullptr;
  }
  return nullptr;
}

// Pairs that no dialog can produce are refused here, because askedFields and formKeys take the
// pair as given. A form whose mode is None fits no choice and so cannot hold.
bool choiceFitsMode(SelectionMode mode, TimeChoice time) {
  switch (mode) {
    case SelectionMode::InitialConditions:
    case SelectionMode::SynchronousOrbit:
      return time == TimeChoice::Typed || time == TimeChoice::OnePeriod;
    case SelectionMode::RendezvousOrbit:
      return time == TimeChoice::Rendezvous;
    case SelectionMode::None:
      return false;
  }
  return false;
}

// Presses no Enter, so it also serves the pauses, which take a single key.
void pushText(std::vector<KeyEvent>& keys, std::string_view utf8) {
  for (Key k : keysOfText(utf8)) keys.push_back(KeyEvent::of(k));
}

void pushLine(std::vector<KeyEvent>& keys, std::string_view utf8) {
  pushText(keys, utf8);
  keys.push_back(KeyEvent::of(Key::ch(code::kEnter)));
}

}  // namespace

// The limit is counted in converted keys, not in UTF-8 bytes, so a character of two bytes takes
// one place in the entry.
std::string entryOfText(std::string_view utf8) {
  std::string entry;
  for (Key k : keysOfText(utf8)) {
    if (static_cast<int>(entry.size()) == kMaxEntryLength) break;
    entry.push_back(static_cast<char>(k.code));
  }
  return entry;
}

// The guard lives until the number has been returned, so it covers the whole parse.
ParsedNumber formFieldNumber(std::string_view utf8) {
  FloatingPointFlagsGuard aside;  // the running program's faults stay as they are
  return parseEntryNumber(entryOfText(utf8));
}

// The returned view points at a rule's constant text, not at utf8, so it stays valid after the
// field's text is gone. A field without a rule is not parsed at all; an altitude of "0" gives the
// altitude rule's reason.
std::string_view formFieldProblem(SelectionMode mode, FormField field, std::string_view utf8) {
  const PositiveRule* rule = ruleOf(mode, field);
  return rule == nullptr ? std::string_view{} : rule->problem(formFieldNumber(utf8).value);
}

// A rendezvous in the plane gives Altitude, X0, Y0, Time, Step. Initial conditions over one period
// with the cross-track axis give Altitude, X0, Y0, Vx0, Vy0, Z0, Vz0, Step.
std::vector<FormField> askedFields(SelectionMode mode, TimeChoice time, Axes axes) {
  std::vector<FormField> fields = {FormField::Altitude, FormField::X0, FormField::Y0};
  if (mode == SelectionMode::InitialConditions) {
    fields.push_back(FormField::Vx0);
    fields.push_back(FormField::Vy0);
  }
  if (axes == Axes::WithCrossTrack) {
    fields.push_back(FormField::Z0);
    // A rendezvous takes its departure velocity from the solved transfer, so no cross-track rate
    // is asked, just as no Vx0 or Vy0 is.
    if (mode != SelectionMode::RendezvousOrbit) fields.push_back(FormField::Vz0);
  }
  if (time == TimeChoice::Typed || time == TimeChoice::Rendezvous) fields.push_back(FormField::Time);
  fields.push_back(FormField::Step);
  return fields;
}

// Returns a reference into the form, so the form must outlive its use; a temporary form would
// leave it dangling.
const std::string& formText(const ParameterForm& form, FormField field) {
  switch (field) {
    case FormField::Altitude:
      return form.altitudeKm;
    case FormField::X0:
      return form.x0Km;
    case FormField::Y0:
      return form.y0Km;
    case FormField::Vx0:
      return form.vx0Mps;
    case FormField::Vy0:
      return form.vy0Mps;
    case FormField::Time:
      return form.timeMin;
    case FormField::Step:
      return form.stepMin;
    case FormField::Z0:
      return form.z0Km;
    case FormField::Vz0:
      return form.vz0Mps;
  }
  return form.stepMin;
}

// Only the fields asked are tested: a bad time text does no harm when the choice is OnePeriod.
bool formHolds(const ParameterForm& form) {
  if (!choiceFitsMode(form.mode, form.timeChoice)) return false;
  for (FormField f : askedFields(form.mode, form.timeChoice, form.axes))
    if (!formFieldProblem(form.mode, f, formText(form, f)).empty()) return false;
  return true;
}

// For a rendezvous in the plane the keys are a space, "3" and Enter, then altitude, x0, y0, time
// and step each with Enter, then a space. The assert is gone in builds with NDEBUG, so callers
// must test formHolds themselves.
std::vector<KeyEvent> formKeys(const ParameterForm& form) {
  assert(formHolds(form));
  std::vector<KeyEvent> keys;
  pushText(keys, " ");  // the title's pause
  // The enumerator's value is the number typed, and mainMenuChoice casts it back, so the values
  // must stay equal to the menu's numbers.
  pushLine(keys, std::to_string(static_cast<int>(form.mode)));
  const std::vector<FormField> asked = askedFields(form.mode, form.timeChoice, form.axes);
  // Time and Step are left out of this list because the time menu's number has to come before them
  // in the other modes.
  for (FormField f : {FormField::Altitude, FormField::X0, FormField::Y0, FormField::Vx0, FormField::Vy0, FormField::Z0,
                      FormField::Vz0})
    if (std::find(asked.begin(), asked.end(), f) != asked.end()) pushLine(keys, formText(form, f));
  // The rendezvous dialogs have no time menu: the time is typed straight away, and the report's
  // pause follows the step.
  if (form.mode == SelectionMode::RendezvousOrbit) {
    pushLine(keys, form.timeMin);
    pushLine(keys, form.stepMin);
    pushText(keys, " ");  // the delta-V table's pause
  } else {
    pushLine(keys, std::to_string(static_cast<int>(form.timeChoice)));
    if (form.timeChoice == TimeChoice::Typed) pushLine(keys, form.timeMin);
    pushLine(keys, form.stepMin);
  }
  return keys;
}

std::optional<SelectionMode> formMode(std::string_view utf8) {
  FloatingPointFlagsGuard aside;
  FaultRecorder unrecorded;  // a number that does not fit is refused here, not recorded
  return mainMenuChoice(parseEntryNumber(entryOfText(utf8)).value, unrecorded);
}

std::string periodMinutesText(const Scenario& scenario) {
  FloatingPointFlagsGuard aside;
  return formatNumberField(NumberField::Four, (Checked(scenario.periodSec) / kSecondsPerMinute).v);
}

}  // namespace cw
