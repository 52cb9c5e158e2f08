// Writes the safety's objects as nested JSON in the rendezvous document's layout: two spaces a level,
// one field a line, the names as the sweep's columns and the path's CSV name them.
#include "app/safety_json.h"

#include <cmath>
#include <string_view>

#include "base/shortest_number.h"
#include "mechanics/units.h"

namespace cw {
namespace {

// A JSON object's fields one after the other, at an indent of its own.
class ObjectText {
 public:
  // Writes straight into the caller's string, which must outlive this object. Depth 2 indents the
  // fields by four spaces.
  ObjectText(std::string& text, int depth) : text_(text), indent_(static_cast<std::size_t>(2 * depth), ' ') {}
  // JSON has no way to write infinity or NaN, so those become null and the field keeps its place.
  void number(std::string_view name, double v) {
    field(name);
    if (std::isfinite(v))
      appendShortest(text_, v);
    else
      text_ += "null";
  }
  void null(std::string_view name) {
    field(name);
    text_ += "null";
  }
  void boolean(std::string_view name, bool v) {
    field(name);
    text_ += v ? "true" : "false";
  }
  // The value is written without escaping, so it must hold no quotes, backslashes or control
  // characters.
  void string(std::string_view name, std::string_view v) {
    field(name);
    text_ += '"';
    text_ += v;
    text_ += '"';
  }
  // The fields go on from others already there: the first after a comma too.
  void followFields() { first_ = false; }
  // A nested object: its opening here, its fields at the next depth, then its closing.
  template <class Fields>
  void object(std::string_view name, Fields&& fields) {
    field(name);
    text_ += '{';
    // The inner writer appends to the same string with its own comma state, so its first field has
    // no comma. Its depth comes from the indent: four spaces are depth 2, so the inner fields are
    // at depth 3, six spaces in. The callback should write through the inner writer only, or the
    // outer fields would land inside the braces.
    ObjectText inner(text_, static_cast<int>(indent_.size() / 2) + 1);
    fields(inner);
    text_ += '\n';
    text_ += indent_;
    text_ += '}';
  }

 private:
  // The comma goes before a field rather than after it, so optional fields can be left out at the
  // end without a stray comma remaining.
  void field(std::string_view name) {
    text_ += first_ ? "\n" : ",\n";
    first_ = false;
    text_ += indent_;
    text_ += '"';
    text_ += name;
    text_ += "\": ";
  }

  std::string& text_;
  std::string indent_;
  bool first_ = true;
};

double minutes(double sec) { return sec / kSecondsPerMinute; }

void closestFields(ObjectText& o, const PathCloseness& c, Axes axes) {
  o.number("range_km", c.closest.distanceKm);
  o.number("t_min", minutes(c.closest.tSec));
  o.number("x_km", c.closest.xKm);
  o.number("y_km", c.closest.yKm);
  if (axes == Axes::WithCrossTrack) {
    o.number("z_km", c.closest.zKm);
    // The passive safety's closest dot leaves this unset, so its object has no rc fields even with
    // the cross-track axis.
    if (c.radialCrossTrack) {
      o.number("rc_min_km", c.radialCrossTrack->distanceKm);
      o.number("rc_t_min", minutes(c.radialCrossTrack->tSec));
    }
  }
}

void keepOutFields(ObjectText& o, const KeepOut& k, double radiusKm) {
  o.number("radius_km", radiusKm);
  // A path that has no entry time keeps the key with null, so the object has the same fields
  // either way.
  if (k.entrySec)
    o.number("entry_min", minutes(*k.entrySec));
  else
    o.null("entry_min");
  o.number("inside_min", minutes(k.insideSec));
}

// Shared by the plotted path and both drifts, so that their objects keep the same layout.
void closenessObjects(ObjectText& o, const PathCloseness& c, Axes axes, double radiusKm) {
  o.object("closest", [&](ObjectText& f) { closestFields(f, c, axes); });
  o.object("keep_out", [&](ObjectText& f) { keepOutFields(f, c.keepOut, radiusKm); });
}

// A null collisionCourse leaves that field out. The truth object needs both the drift's own
// closest real point and the frame it was read in.
void driftObject(ObjectText& o, std::string_view name, const MissedBurnDrift& d, const PlotSafety& s,
                 const bool* collisionCourse) {
  o.object(name, [&](ObjectText& f) {
    f.number("span_min", minutes(d.drift.runTimeSec));
    if (collisionCourse != nullptr) f.boolean("collision_course", *collisionCourse);
    closenessObjects(f, d.closeness, s.axes, s.keepOutRadiusKm);
    if (d.truthClosest && s.truth) {
      f.object("truth", [&](ObjectText& t) {
        t.string("frame", truthFrameName(*s.truth));
        t.number("range_km", d.truthClosest->distanceKm);
        t.number("t_min", minutes(d.truthClosest->tSec));
      });
    }
  });
}

// The path's own objects go in for any selection; the drifts and the passive safety follow only
// where missed burns were worked out.
void safetyObjects(ObjectText& o, const PlotSafety& s) {
  closenessObjects(o, s.path, s.axes, s.keepOutRadiusKm);
  if (!s.missed) return;
  const RendezvousSafety& m = *s.missed;
  driftObject(o, "drift", m.brake, s, &m.collisionCourse);
  // The collision course flag belongs to the drift after a missed braking burn, so the TPI drift
  // passes none.
  driftObject(o, "tpi_drift", m.tpi, s, nullptr);
  o.object("passive_safety", [&](ObjectText& f) {
    f.number("drift_hours", m.driftHours);
    f.number("dot_t_min", minutes(m.passive.dotSec));
    // Only the closest point is filled in, to reuse closestFields; the rest of this temporary is
    // not written.
    PathCloseness worst;
    worst.closest = m.passive.closest;
    f.object("closest", [&](ObjectText& c) { closestFields(c, worst, s.axes); });
  });
}

}  // namespace

// Reopens the finished document by cutting off its closing brace, adds the new objects at the top
// level and closes it again. With neither aim nor safety, a document that ends in the closing
// comes back unchanged.
std::string withSafetyJson(std::string document, Axes axes, const std::optional<AimPoint>& aim,
                           const PlotSafety* safety) {
  constexpr std::string_view kClosing = "\n}\n";
  std::string text;
  bool first = true;
  if (document.size() >= kClosing.size() && document.ends_with(kClosing)) {
    text = document.substr(0, document.size() - kClosing.size());
    first = false;
  } else {
    // A document without that ending, an empty one included, is not carried over: the objects then
    // form a document of their own.
    text = "{";
  }
  ObjectText root(text, 1);
  // Without this the first new field would follow the document's last value with no comma between
  // them.
  if (!first) root.followFields();  // the document's own fields come first
  if (aim) {
    root.object("aim", [&](ObjectText& f) {
      f.number("x_km", aim->xKm);
      f.number("y_km", aim->yKm);
      if (axes == Axes::WithCrossTrack) f.number("z_km", aim->zKm);
    });
  }
  if (safety != nullptr) safetyObjects(root, *safety);
  text += kClosing;
  return text;
}

}  // namespace cw
