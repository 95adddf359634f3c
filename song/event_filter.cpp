// The event filter test, its beat test and the state changes of its dialog.
#include "song/event_filter.h"

#include "song/CONDUCT.h"
#include "song/EDIT.h"
#include "song/messages.h"
#include "song/song.h"

namespace morvane::song {

const char* const FILTER_KIND_NAMES[FILTER_KINDS] = {
    "All",        "Notes",          "After Touch",    "Key After Touch",
    "Pitch Bend", "Program Change", "Control Change", "System Ex."};

const char* const RELATION_NAMES[RELATIONS] = {"All",          "Equal",  "Not Equal", "Less Than",
                                               "Greater Than", "Inside", "Outside"};

namespace {

constexpr int MSG_OUT_OF_RANGE = 17;

// Status nibble each kind tests, 0 for All and System Ex.
constexpr uint8_t KIND_STATUS[FILTER_KINDS] = {0, 0x90, 0xD0, 0xA0, 0xE0, 0xC0, 0xB0, 0};

int32_t bend_amount(const Event& e) {
  return e.data1 + 128 * e.data2 - 8192;
}

bool holds(const Condition& c, int64_t x) {
  return relation_holds(c.relation, x, c.a, c.b);
}

bool data_conditions_pass(const EventFilter& f, const Event* e) {
  switch (f.kind) {
    case FILTER_NOTES:
      return holds(f.data1, e->data1) && holds(f.data2, e->data2) &&
             (f.duration.relation == REL_ALL ||
              relation_holds(f.duration.relation, note_duration(e), f.duration.a, f.duration.b));
    case FILTER_KEY_AFTER_TOUCH:
    case FILTER_CONTROL_CHANGE:
      return holds(f.data1, e->data1) && holds(f.data2, e->data2);
    case FILTER_PITCH_BEND:
      return holds(f.data1, bend_amount(*e));
    default:  // After Touch and Program Change test their first data byte only
      return holds(f.data1, e->data1);
  }
}

struct Range {
  int32_t low, high;
};

Range data1_range(int kind) {
  if (kind == FILTER_NOTES || kind == FILTER_KEY_AFTER_TOUCH) return {0, 139};
  if (kind == FILTER_PITCH_BEND) return {-8192, 8191};
  return {0, 127};
}

Range data2_range(int kind) {
  return kind == FILTER_NOTES ? Range{1, 127} : Range{0, 127};
}

bool inside(const Condition& c, Range r) {
  return c.a >= r.low && c.a <= r.high && c.b >= r.low && c.b <= r.high;
}

bool shows_data2(int kind) {
  return kind == FILTER_NOTES || kind == FILTER_KEY_AFTER_TOUCH || kind == FILTER_CONTROL_CHANGE;
}

}  // namespace

bool relation_holds(int relation, int64_t x, int64_t a, int64_t b) {
  switch (relation) {
    case REL_EQUAL:
      return x == a;
    case REL_NOT_EQUAL:
      return x != a;
    case REL_LESS_THAN:
      return x < a;
    case REL_GREATER_THAN:
      return x > a;
    case REL_INSIDE:
      return a <= x && x <= b;
    case REL_OUTSIDE:
      return x < a || x > b;
    default:
      return true;
  }
}

// An event passes within window ticks of any beat from beat_from to beat_to, the window
// wrapping across the bar line. Worked in 32 bits: the 16-bit form overflows on long bars.
bool beat_test(const Song& song, const EventFilter& f, uint32_t time) {
  if (!f.beat_on) return true;
  uint16_t num = song.seqinfo.beats;
  uint16_t den = song.seqinfo.beat_unit;
  meter_at_bar(song, static_cast<uint16_t>(ticks_to_bbt(song, time).bar), num, den);
  if (den == 0 || num == 0) return true;
  const int32_t b = static_cast<uint16_t>(song.resolution() * 4) / den;
  const int32_t a = b * num;
  if (a == 0) return true;
  int32_t pos = static_cast<int32_t>(time % static_cast<uint32_t>(a));
  const int32_t e = b * (f.beat_to - 1) + f.window;
  if (pos <= e) pos += a;
  return b * (f.beat_from - 1) + a - f.window <= pos && pos <= e + a;
}

bool filter_passes(const Song& song, const EventFilter& f, const Event* e) {
  const uint8_t s = e->status;
  if ((s & 0x80) == 0) return false;
  if (f.passes_everything()) return true;
  if (f.kind == FILTER_SYSTEM_EX) return s == SYSEX && beat_test(song, f, e->time);
  if (f.kind != FILTER_ALL) {
    if ((s & 0xF0) != KIND_STATUS[f.kind] || s >= 0xF0) return false;
    if (!data_conditions_pass(f, e)) return false;
  }
  if (s < 0xF0 && !holds(f.channel, (s & 0x0F) + 1)) return false;
  return beat_test(song, f, e->time);
}

void filter_new(EventFilter& filter) {
  const bool beat = filter.beat_on;
  filter = EventFilter{};
  filter.beat_on = beat;
  filter.duration.b = 65535;
}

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
  filter.duration.b &= 0xFFFF;
  return 1;
}

}  // namespace morvane::song
