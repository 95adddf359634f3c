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

bool relation_holds(int relation, int64_t x, int64_t a, int64_t b);
// The filter test for an event of a track array (the duration needs the events after it).
bool filter_passes(const Song& song, const EventFilter& filter, const Event* e);
bool beat_test(const Song& song, const EventFilter& filter, uint32_t time);

// The dialog's New button: the initial state, the beat box kept, the duration's B 65535.
void filter_new(EventFilter& filter);
// Choosing a kind in the dialog loads that kind's data defaults.
void filter_choose_kind(EventFilter& filter, int kind);
// OK of the dialog: checks the values in the dialog's order and stores them. Returns 0 with
// the message shown (17 out of range) and the filter unchanged when a value is refused;
// note names are checked where they are parsed.
[[nodiscard]] int filter_store(Song& song, EventFilter& filter, const EventFilter& entered);

}  // namespace morvane::song
