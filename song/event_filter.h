// The event filter: the one program-wide set of conditions that decides which events the
// edit commands, cut, copy, clear and delete act on. It lives in memory only.
#pragma once

#include <cstdint>

#include "song/event.h"

namespace morvane::song {

struct Song;

enum FilterKind : int {
  FILTER_ALL = 0,
  FILTER_NOTES,
  FILTER_AFTER_TOUCH,
  FILTER_KEY_AFTER_TOUCH,
  FILTER_PITCH_BEND,
  FILTER_PROGRAM_CHANGE,
  FILTER_CONTROL_CHANGE,
  FILTER_SYSTEM_EX,
  FILTER_KINDS
};

enum Relation : int {
  REL_ALL = 0,
  REL_EQUAL,
  REL_NOT_EQUAL,
  REL_LESS_THAN,
  REL_GREATER_THAN,
  REL_INSIDE,
  REL_OUTSIDE,
  RELATIONS
};

// A relation with its two values. Data values of Pitch Bend are signed bend amounts.
struct Condition {
  int relation = REL_ALL;
  int32_t a = 0;
  int32_t b = 127;
};

struct DurationCondition {
  int relation = REL_ALL;
  uint16_t a = 0;
  uint32_t b = 0xFFFFFFFF;
};

struct EventFilter {
  int kind = FILTER_ALL;
  Condition data1{REL_ALL, 0, 127};
  Condition data2{REL_ALL, 0, 127};
  DurationCondition duration{};
  Condition channel{REL_ALL, 1, 16};
  bool beat_on = false;
  int16_t beat_from = 1;
  int16_t beat_to = 4;
  int16_t window = 240;

  // True when nothing is tested beyond the mark: every unmarked event passes.
  bool passes_everything() const {
    return kind == FILTER_ALL && channel.relation == REL_ALL && !beat_on;
  }
};

extern const char* const FILTER_KIND_NAMES[FILTER_KINDS];
extern const char* const RELATION_NAMES[RELATIONS];

inline bool relation_holds(int relation, int64_t x, int64_t a, int64_t b) {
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
// The filter test for an event of a track array (the duration needs the events after it),
// with what does not change from event to event worked out once for a walk.
class FilterTest {
 public:
  FilterTest(const Song& song, const EventFilter& filter);

  // Kept in the header so that the walks of the commands inline the common path.
  bool operator()(const Event* e) const {
    if (!(status_ok_[e->status] & data1_ok_[e->data1] & data2_ok_[e->data2])) return false;
    if (rest_ == Rest::NOTHING) return true;
    if (rest_ == Rest::FIXED_BEAT) return window_.passes_at(window_.position(e->time));
    return rest_passes(e);
  }

  // Within window ticks of any beat from beat_from to beat_to, the window wrapping across
  // the bar line. Worked in 32 bits: the 16-bit form overflows on long bars.
  bool beat(uint32_t time) const {
    if (!filter_.beat_on) return true;
    return fixed_bar_ ? window_.passes(time) : beat_in_own_bar(time);
  }

 private:
  // The beat window of one meter, with the bar's length as a reciprocal so that the position
  // in the bar needs no division.
  struct BeatWindow {
    BeatWindow() = default;
    BeatWindow(const Song& song, const EventFilter& f, uint16_t num, uint16_t den);
    // A time of a song in one meter: its place in the bar is the time modulo the bar.
    bool passes(uint32_t time) const { return bar == 0 || passes_at(position(time)); }
    // pos: ticks from the start of the event's bar.
    bool passes_at(int32_t pos) const {
      if (pos <= wrap) pos += static_cast<int32_t>(bar);
      return low <= pos && pos <= high;
    }
    int32_t position(uint32_t time) const {
      const uint64_t fraction = reciprocal * time;
      return static_cast<int32_t>((static_cast<unsigned __int128>(fraction) * bar) >> 64);
    }
    uint32_t bar = 0, beat = 0;
    uint64_t reciprocal = 0;
    int32_t wrap = 0, low = 0, high = 0;
  };

  // What an event that the tables passed is still tested for: one field, so that the walks
  // over whole songs read a single flag per event.
  enum class Rest : uint8_t { NOTHING, FIXED_BEAT, MORE };

  void build_tables();
  bool beat_in_own_bar(uint32_t time) const;
  bool rest_passes(const Event* e) const;

  const Song& song_;
  const EventFilter& filter_;
  bool status_ok_[256];
  bool data1_ok_[256];
  bool data2_ok_[256];
  bool bend_ = false;       // Pitch Bend tests the 14-bit amount instead of a byte
  bool duration_ = false;   // Notes test their duration
  bool fixed_bar_ = false;  // one meter for the whole song
  BeatWindow window_;
  Rest rest_ = Rest::NOTHING;
};

bool filter_passes(const Song& song, const EventFilter& filter, const Event* e);
bool beat_test(const Song& song, const EventFilter& filter, uint32_t time);

// What the dialog shows for a kind: the Data labels (empty = hidden), whether Data 1 takes
// note names and whether the Duration row applies; and which values a relation uses.
struct FilterKindFields {
  const char* data1_label;
  const char* data2_label;
  bool note_names;
  bool duration;
};
FilterKindFields filter_kind_fields(int kind);
inline bool relation_uses_a(int relation) {
  return relation != REL_ALL;
}
inline bool relation_uses_b(int relation) {
  return relation == REL_INSIDE || relation == REL_OUTSIDE;
}

// The values a kind's Data 1 and Data 2 take (note names are pitches 0-139).
struct FilterRange {
  int32_t low, high;
};
FilterRange data1_range(int kind);
FilterRange data2_range(int kind);

// The dialog's New button: the initial state, the beat box kept, the duration's B 65535.
void filter_new(EventFilter& filter);
// Choosing a kind in the dialog loads that kind's data defaults.
void filter_choose_kind(EventFilter& filter, int kind);
// OK of the dialog: checks the values in the dialog's order and stores them. Returns 0 with
// the message shown (17 out of range) and the filter unchanged when a value is refused;
// note names are checked where they are parsed.
[[nodiscard]] int filter_store(Song& song, EventFilter& filter, const EventFilter& entered);

}  // namespace morvane::song
