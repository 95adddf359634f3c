// The event filter test, its beat test and the state changes of its dialog.
#include "song/event_filter.h"

#include "song/CONDUCT.h"
#include "song/EDIT.h"
#include "song/messages.h"
#include "song/song.h"

namespace morvane::song {

// Decides whether a track event meets the user's filter. A FilterTest is built once per walk: it
// folds the status, channel and data byte conditions into tables and picks which slower tests
// (bend amount, duration, beat) remain for events that pass them. The dialog functions prepare and
// validate the EventFilter that such a test reads. A FilterTest keeps references to song and
// filter but copies the conditions into its tables, so a changed filter needs a new FilterTest.
const char* const FILTER_KIND_NAMES[FILTER_KINDS] = {
    "All",        "Notes",          "After Touch",    "Key After Touch",
    "Pitch Bend", "Program Change", "Control Change", "System Ex."};

// Indexed by Relation, so the order must follow that enum.
const char* const RELATION_NAMES[RELATIONS] = {"All",          "Equal",  "Not Equal", "Less Than",
                                               "Greater Than", "Inside", "Outside"};

namespace {

constexpr int MSG_OUT_OF_RANGE = 17;

// Status nibble each kind tests, 0 for All and System Ex.
constexpr uint8_t KIND_STATUS[FILTER_KINDS] = {0, 0x90, 0xD0, 0xA0, 0xE0, 0xC0, 0xB0, 0};

// Data byte 1 is the low seven bits: bytes 0 and 64 give 0 + 8192 - 8192 = 0, no bend.
int32_t bend_amount(const Event& e) {
  return e.data1 + 128 * e.data2 - 8192;
}

inline bool holds(const Condition& c, int64_t x) {
  return relation_holds(c.relation, x, c.a, c.b);
}

using Range = FilterRange;

// Both values are checked even when the relation uses one or neither, so an unused b out of range
// is refused too.
bool inside(const Condition& c, Range r) {
  return c.a >= r.low && c.a <= r.high && c.b >= r.low && c.b <= r.high;
}

bool shows_data2(int kind) {
  return *filter_kind_fields(kind).data2_label != '\0';
}

}  // namespace

FilterRange data1_range(int kind) {
  if (kind == FILTER_NOTES || kind == FILTER_KEY_AFTER_TOUCH) return {0, 139};
  if (kind == FILTER_PITCH_BEND) return {-8192, 8191};
  return {0, 127};
}

// Velocity starts at 1 for notes because a note-on with velocity 0 counts as a note-off.
FilterRange data2_range(int kind) {
  return kind == FILTER_NOTES ? FilterRange{1, 127} : FilterRange{0, 127};
}

FilterTest::FilterTest(const Song& song, const EventFilter& filter) : song_(song), filter_(filter) {
  build_tables();
  // With at most one meter the bar length never changes, so one window serves every event.
  if (filter.beat_on && song.metermap.size() <= 1) {
    const bool mapped = song.metermap.size() == 1;
    window_ = BeatWindow(song, filter, mapped ? song.metermap[0].beats : song.seqinfo.beats,
                         mapped ? song.metermap[0].beat_unit : song.seqinfo.beat_unit);
    fixed_bar_ = true;
  }
  // A zero bar length leaves the beat untested, so such a filter needs no further test after the
  // tables.
  if (bend_ || duration_ || (filter.beat_on && !fixed_bar_))
    rest_ = Rest::MORE;
  else if (filter.beat_on && window_.bar != 0)
    rest_ = Rest::FIXED_BEAT;
}

// Every condition on the status byte, on a data byte or on the channel becomes a table of
// the 256 values, so that testing an event is three lookups.
void FilterTest::build_tables() {
  const EventFilter& f = filter_;
  const bool everything = f.passes_everything();
  for (int s = 0; s < 256; ++s) {
    // Marked events have bit 7 clear and fail here whatever the filter says.
    bool ok = (s & 0x80) != 0;
    if (ok && !everything) {
      if (f.kind == FILTER_SYSTEM_EX) {
        ok = s == SYSEX;
      } else {
        if (f.kind != FILTER_ALL) ok = (s & 0xF0) == KIND_STATUS[f.kind] && s < 0xF0;
        // Statuses from 0xF0 up carry no channel, so under All they pass any channel condition,
        // DATA_END included.
        if (s < 0xF0) ok = ok && holds(f.channel, (s & 0x0F) + 1);
      }
    }
    status_ok_[s] = ok;
  }
  // Pitch Bend is left out because its condition applies to the combined amount, which no single
  // byte can decide.
  const bool own_data1 =
      f.kind != FILTER_ALL && f.kind != FILTER_SYSTEM_EX && f.kind != FILTER_PITCH_BEND;
  const bool own_data2 =
      f.kind == FILTER_NOTES || f.kind == FILTER_KEY_AFTER_TOUCH || f.kind == FILTER_CONTROL_CHANGE;
  for (int v = 0; v < 256; ++v) {
    data1_ok_[v] = !own_data1 || holds(f.data1, v);
    data2_ok_[v] = !own_data2 || holds(f.data2, v);
  }
  bend_ = f.kind == FILTER_PITCH_BEND && f.data1.relation != REL_ALL;
  duration_ = f.kind == FILTER_NOTES && f.duration.relation != REL_ALL;
}

FilterTest::BeatWindow::BeatWindow(const Song& song, const EventFilter& f, uint16_t num,
                                   uint16_t den) {
  const int32_t b = den ? static_cast<uint16_t>(song.resolution() * 4) / den : 0;
  beat = static_cast<uint32_t>(b);
  bar = static_cast<uint32_t>(b * num);
  // Rounded-up 2^64 / bar; position() multiplies by it to get time modulo bar without dividing.
  reciprocal = bar ? ~uint64_t{0} / bar + 1 : 0;
  const int32_t a = static_cast<int32_t>(bar);
  // Positions up to wrap are moved one bar on, so a window across the bar line becomes one span.
  // With 480-tick beats in 4/4, beat 1 only and window 240: wrap 240, low 1680, high 2160.
  // Position 100 becomes 2020 and passes, 1700 passes as it is, 500 fails.
  wrap = b * (f.beat_to - 1) + f.window;
  low = b * (f.beat_from - 1) + a - f.window;
  high = wrap + a;
}

// With several meters a bar need not start at a multiple of its length, so the place in the
// bar is counted from the bar's own start.
bool FilterTest::beat_in_own_bar(uint32_t time) const {
  const Bbt at = ticks_to_bbt(song_, time);
  uint16_t num = song_.seqinfo.beats, den = song_.seqinfo.beat_unit;
  meter_at_bar(song_, static_cast<uint16_t>(at.bar), num, den);
  const BeatWindow window(song_, filter_, num, den);
  if (window.bar == 0) return true;
  return window.passes_at(static_cast<int32_t>((at.beat - 1) * window.beat + at.tick));
}

bool FilterTest::rest_passes(const Event* e) const {
  if (bend_ && !holds(filter_.data1, bend_amount(*e))) return false;
  // A note without a note-off has duration 0xFFFFFFFF, so it passes Greater Than for any a.
  if (duration_ && !relation_holds(filter_.duration.relation, note_duration(e), filter_.duration.a,
                                   filter_.duration.b))
    return false;
  return beat(e->time);
}

bool beat_test(const Song& song, const EventFilter& f, uint32_t time) {
  return FilterTest(song, f).beat(time);
}

// Builds all the tables for a single event; a walk should hold one FilterTest instead. The event
// must lie in its track array, since a duration test reads on from it.
bool filter_passes(const Song& song, const EventFilter& f, const Event* e) {
  return FilterTest(song, f)(e);
}

FilterKindFields filter_kind_fields(int kind) {
  switch (kind) {
    case FILTER_NOTES:
      return {"Pitch", "Velocity", true, true};
    case FILTER_AFTER_TOUCH:
      return {"Pressure", "", false, false};
    case FILTER_KEY_AFTER_TOUCH:
      return {"Pitch", "Pressure", true, false};
    case FILTER_PITCH_BEND:
      return {"Amount", "", false, false};
    case FILTER_PROGRAM_CHANGE:
      return {"Program", "", false, false};
    case FILTER_CONTROL_CHANGE:
      return {"Controller", "Value", false, false};
    default:
      return {"", "", false, false};
  }
}

// Only the beat switch survives; the beat range and window return to their defaults.
void filter_new(EventFilter& filter) {
  const bool beat = filter.beat_on;
  filter = EventFilter{};
  filter.beat_on = beat;
  filter.duration.b = 65535;
}

// Relations, channel and duration stay as they were.
void filter_choose_kind(EventFilter& filter, int kind) {
  filter.kind = kind;
  const Range r1 = data1_range(kind);
  const Range r2 = data2_range(kind);
  filter.data1.a = r1.low;
  filter.data1.b = r1.high;
  filter.data2.a = r2.low;
  filter.data2.b = r2.high;
}

int filter_store(Song& song, EventFilter& filter, const EventFilter& entered) {
  const int kind = entered.kind;
  const bool data1_shown = kind != FILTER_ALL && kind != FILTER_SYSTEM_EX;
  if ((data1_shown && !inside(entered.data1, data1_range(kind))) ||
      (shows_data2(kind) && !inside(entered.data2, data2_range(kind))) ||
      !inside(entered.channel, Range{1, 16})) {
    ShowMessage(*song.host, MSG_OUT_OF_RANGE);
    return 0;
  }
  filter = entered;
  // Keeps the low 16 bits, so the initial 0xFFFFFFFF is stored as 65535.
  filter.duration.b &= 0xFFFF;
  return 1;
}

}  // namespace morvane::song
