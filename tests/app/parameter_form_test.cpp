// The parameter panel's form against the dialogs themselves: its keys reach the plot with the values
// typed, and its reasons are the hints the dialogs give for the same text.
#include "app/parameter_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/driver.h"
#include "app/entry_rules.h"
#include "console/pc_keyboard.h"
#include "mechanics/units.h"
#include "support/system_font.h"

namespace cw {
namespace {

// Keys given up front, then Break; keeps every wait's reason and hint and the first row of text.
class RecordingHost final : public Host {
 public:
  explicit RecordingHost(std::vector<KeyEvent> keys) : keys_(std::move(keys)) {}
  void show(const Frame&) override {}
  // Waits with EntryKey, the further keys of an entry already begun, are not recorded, so an entry
  // leaves one wait however long its text. The hint and cursor row are those on screen before this
  // wait's key is handed over; the hint is copied, as the record outlives the frame.
  KeyEvent waitKey(const Frame& f, WaitReason reason) override {
    if (reason != WaitReason::EntryKey) waits.push_back({reason, std::string(f.hint), f.cursor.row});
    // Once the keys are used up each wait is answered with Break, so a run always ends and its
    // last recorded wait shows where the keys led.
    return next_ < keys_.size() ? keys_[next_++] : KeyEvent::brk();
  }
  KeyEvent pollKey(const Frame&) override { return KeyEvent::none(); }
  bool breakRequested() override { return false; }
  double steadySec() override { return 0; }
  void showProgress(std::string_view) override {}
  void finish(const Frame&, EndReason, std::string_view) override {}

  struct Wait {
    WaitReason reason;
    std::string hint;
    int cursorRow;
  };
  std::vector<Wait> waits;
  // Stays true through the Break answers, since next_ stops at the end of the keys.
  bool allTaken() const { return next_ == keys_.size(); }

 private:
  std::vector<KeyEvent> keys_;
  std::size_t next_ = 0;
};

// One key for each byte, with a newline as Enter. The cast keeps bytes above 0x7F from turning
// negative where char is signed.
std::vector<KeyEvent> typed(std::string_view text) {
  std::vector<KeyEvent> keys;
  for (char c : text) keys.push_back(KeyEvent::of(Key::ch(c == '\n' ? code::kEnter : static_cast<std::uint8_t>(c))));
  return keys;
}

// Runs the whole program inside the constructor, on one thread and with no data sink or truth
// frame. The scenario and selection are copied out because the program and console end with the
// constructor.
struct FormRun {
  RecordingHost host;
  Scenario scenario;
  Selection selection;
  explicit FormRun(std::vector<KeyEvent> keys, Axes axes = Axes::InPlane) : host(std::move(keys)) {
    Console console(host);
    Program program(console, test::systemFont(), 1, nullptr, std::nullopt, axes);
    program.run();
    scenario = program.scenario();
    selection = program.selection();
  }
};

// Fills every field, also those the mode or time choice never asks for, so a test sees whether the
// form leaves the unused ones out of its keys.
ParameterForm form(SelectionMode mode, TimeChoice time) {
  ParameterForm f;
  f.mode = mode;
  f.timeChoice = time;
  f.altitudeKm = "400";
  f.x0Km = "10";
  f.y0Km = "-2";
  f.vx0Mps = "1.5";
  f.vy0Mps = "-0.25";
  f.timeMin = "30";
  f.stepMin = "0.5";
  f.z0Km = "3";
  f.vz0Mps = "-1";
  return f;
}

TEST(ParameterForm, KeysReachThePlotWithTheValuesTyped) {
  struct Case {
    SelectionMode mode;
    TimeChoice time;
    // Starts with the space that leaves the title. Mode 3 ends with another one, for the delta-V
    // table shown before the plot.
    std::string_view keys;  // what a user types for the same selection
    Axes axes = Axes::InPlane;
  };
  // In modes 1 and 2 the time menu takes 1 and then the minutes, or 2 for one period with no
  // minutes; mode 3 asks for the minutes directly. With the cross-track axis, 3 and -1 (z0 and
  // vz0) follow the in-plane values, but mode 3 takes z0 alone, since its velocity is solved for.
  for (const Case& c :
       {Case{SelectionMode::InitialConditions, TimeChoice::Typed, " 1\n400\n10\n-2\n1.5\n-0.25\n1\n30\n0.5\n"},
        Case{SelectionMode::InitialConditions, TimeChoice::OnePeriod, " 1\n400\n10\n-2\n1.5\n-0.25\n2\n0.5\n"},
        Case{SelectionMode::SynchronousOrbit, TimeChoice::OnePeriod, " 2\n400\n10\n-2\n2\n0.5\n"},
        Case{SelectionMode::SynchronousOrbit, TimeChoice::Typed, " 2\n400\n10\n-2\n1\n30\n0.5\n"},
        Case{SelectionMode::RendezvousOrbit, TimeChoice::Rendezvous, " 3\n400\n10\n-2\n30\n0.5\n "},
        Case{SelectionMode::InitialConditions, TimeChoice::Typed, " 1\n400\n10\n-2\n1.5\n-0.25\n3\n-1\n1\n30\n0.5\n",
             Axes::WithCrossTrack},
        Case{SelectionMode::SynchronousOrbit, TimeChoice::OnePeriod, " 2\n400\n10\n-2\n3\n-1\n2\n0.5\n",
             Axes::WithCrossTrack},
        Case{SelectionMode::RendezvousOrbit, TimeChoice::Rendezvous, " 3\n400\n10\n-2\n3\n30\n0.5\n ",
             Axes::WithCrossTrack}}) {
    ParameterForm f = form(c.mode, c.time);
    f.axes = c.axes;
    ASSERT_TRUE(formHolds(f));
    EXPECT_EQ(formKeys(f), typed(c.keys)) << c.keys;
    FormRun run(formKeys(f), c.axes);
    // A key left over would mean that the run ended before the form's keys were through.
    EXPECT_TRUE(run.host.allTaken());
    ASSERT_FALSE(run.host.waits.empty());
    EXPECT_EQ(run.host.waits.back().reason, WaitReason::PlotKey) << c.keys;  // then the keys ran out
    EXPECT_EQ(run.selection.mode, c.mode);
    EXPECT_EQ(run.selection.timeChoice, c.time);
    EXPECT_EQ(run.scenario.x0Km, 10);
    EXPECT_EQ(run.scenario.y0Km, -2);
    // The step is typed in minutes and held in seconds: 0.5 * 60 = 30.
    EXPECT_EQ(run.scenario.stepSec, 30);
    // The form carries z0 = 3 in both cases; in the plane it must not reach the scenario.
    EXPECT_EQ(run.scenario.z0Km, c.axes == Axes::WithCrossTrack ? 3 : 0);
  }
}

// Each text typed into a field's own dialog: the dialog asks again exactly where the form names a
// problem, and its hint is the form's words.
TEST(ParameterForm, ProblemsAreTheDialogsHints) {
  // The 1 is the 256th character and is cut off, so the text reads as zero. A form that judged the
  // uncut text would see 1 and disagree with the dialog.
  const std::string pastTheEntry = std::string(kMaxEntryLength, '0') + "1";  // the entry keeps 255 zeros
  const std::vector<std::string> texts = {"0",
                                          "-1",
                                          "",
                                          "abc",
                                          "0.5",
                                          "1e-400",
                                          "1e400",
                                          "1e300",
                                          "&H10",
                                          "  7",
                                          "5abc",
                                          "-0",
                                          "\xE2\x82\xAC"
                                          "3",
                                          "1\n0",
                                          "\x01",
                                          pastTheEntry,
                                          "2.5D-1",
                                          "-&H1"};
  struct FieldCase {
    SelectionMode mode;
    FormField field;
    std::string_view keysBefore;  // from the title to the field's entry
  };
  for (const FieldCase& c :
       {FieldCase{SelectionMode::RendezvousOrbit, FormField::Altitude, " 3\n"},
        FieldCase{SelectionMode::InitialConditions, FormField::Time, " 1\n400\n10\n-2\n1.5\n0\n1\n"},
        FieldCase{SelectionMode::RendezvousOrbit, FormField::Time, " 3\n400\n10\n-2\n"},
        FieldCase{SelectionMode::SynchronousOrbit, FormField::Step, " 2\n400\n10\n-2\n2\n"},
        FieldCase{SelectionMode::RendezvousOrbit, FormField::Step, " 3\n400\n10\n-2\n30\n"},
        FieldCase{SelectionMode::RendezvousOrbit, FormField::X0, " 3\n400\n"}}) {
    for (const std::string& text : texts) {
      std::vector<KeyEvent> keys = typed(c.keysBefore);
      // keysOfText, not typed: typed would turn the newline in "1\n0" into Enter and end the entry
      // after the 1, whereas here the newline types nothing and the entry reads 10.
      for (Key k : keysOfText(text)) keys.push_back(KeyEvent::of(k));
      keys.push_back(KeyEvent::of(Key::ch(code::kEnter)));
      FormRun run(keys);
      // Also keeps the size() - 2 below within range.
      ASSERT_GE(run.host.waits.size(), 3u);
      const std::string_view problem = formFieldProblem(c.mode, c.field, text);
      // The Enter was the last key, so the last wait is either the same question with its reason
      // as the hint, or the next question with an empty hint.
      EXPECT_EQ(run.host.waits.back().hint, std::string(problem)) << c.keysBefore << text;
      // Asked again: the entry waits where it waited for the field (the next question waits lower down).
      const bool askedAgain = run.host.waits.back().cursorRow == run.host.waits[run.host.waits.size() - 2].cursorRow;
      EXPECT_EQ(askedAgain, !problem.empty()) << c.keysBefore << text;
    }
  }
  // The loop shows only that form and dialogs agree; these pin a few answers outright.
  EXPECT_FALSE(formFieldProblem(SelectionMode::RendezvousOrbit, FormField::Altitude, "0").empty());
  EXPECT_EQ(formFieldProblem(SelectionMode::RendezvousOrbit, FormField::Altitude, "1e300"), kAltitudeTooLargeReason);
  EXPECT_TRUE(formFieldProblem(SelectionMode::RendezvousOrbit, FormField::X0, "abc").empty());  // no rule
}

TEST(ParameterForm, TextsReadAsTheEntryReadsThem) {
  // Leading blanks are skipped and reading stops at the first character that cannot continue the
  // number. &H marks hexadecimal (1 * 16 + 15 = 31) and D an exponent, as E does.
  EXPECT_EQ(formFieldNumber("  7abc").value, 7);
  EXPECT_EQ(formFieldNumber("&H1F").value, 31);
  EXPECT_EQ(formFieldNumber("2.5D-1").value, 0.25);
  // The literal is split because a hex escape takes all the hex digits that follow: unsplit, the 3
  // would join \xAC.
  EXPECT_EQ(formFieldNumber("\xE2\x82\xAC"
                            "3")
                .value,
            3);  // a character code page 437 lacks types nothing
  EXPECT_TRUE(formFieldNumber("1e400").overflowed);
  EXPECT_EQ(entryOfText(std::string(300, '9')).size(), static_cast<std::size_t>(kMaxEntryLength));
  EXPECT_EQ(entryOfText("1\n2\t3"), "123");
}

TEST(ParameterForm, ModesAsTheMenuReadsThem) {
  struct Case {
    std::string_view text;
    std::optional<SelectionMode> mode;
  };
  // 2.5 gives mode 2 but 3.5 gives none, which fits neither truncation (3.5 to 3) nor rounding
  // halves up (2.5 to 3). Rounding halves to even fits both: 2.5 to 2, and 3.5 to 4, past the last
  // mode.
  for (const Case& c : {Case{"1", SelectionMode::InitialConditions}, Case{"2.5", SelectionMode::SynchronousOrbit},
                        Case{"3", SelectionMode::RendezvousOrbit}, Case{"3.5", std::nullopt}, Case{"0", std::nullopt},
                        Case{"", std::nullopt}, Case{"1e10", std::nullopt}, Case{"two", std::nullopt}})
    EXPECT_EQ(formMode(c.text), c.mode) << c.text;
  EXPECT_EQ(raisedProgramFaults(), 0);  // nothing the form reads is noted as the program's fault
}

TEST(ParameterForm, HoldsOnlyWithTheModesChoicesAndEveryRuleKept) {
  // The texts are all good here, so the pairing of mode and time choice alone makes these fail.
  EXPECT_FALSE(formHolds(form(SelectionMode::RendezvousOrbit, TimeChoice::OnePeriod)));
  EXPECT_FALSE(formHolds(form(SelectionMode::SynchronousOrbit, TimeChoice::Rendezvous)));
  EXPECT_FALSE(formHolds(form(SelectionMode::None, TimeChoice::Typed)));
  ParameterForm period = form(SelectionMode::InitialConditions, TimeChoice::OnePeriod);
  period.timeMin = "-5";  // not asked with one period
  EXPECT_TRUE(formHolds(period));
  ParameterForm mode2 = form(SelectionMode::SynchronousOrbit, TimeChoice::Typed);
  mode2.vx0Mps = "anything";  // not asked in mode 2
  // The step is asked for in all three modes, so a zero step counts whatever the time choice.
  mode2.stepMin = "0";
  EXPECT_FALSE(formHolds(mode2));
}

TEST(ParameterForm, PeriodAsTheTimeMenuShowsIt) {
  // Mode 2 at 400 km with x0 = 0 and y0 = 1, one period and a step of 1 minute. The period follows
  // from the altitude, and its text keeps the leading blanks of its fixed-width field.
  FormRun run(typed(" 2\n400\n0\n1\n2\n1\n"));
  EXPECT_EQ(periodMinutesText(run.scenario), "  92.56");  // "< The orbital period is   92.56 minutes >"
}

}  // namespace
}  // namespace cw
