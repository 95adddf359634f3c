// Range checks of the settings records read from files.
#include "files/record_checks.h"

#include "song/conductor_records.h"
#include "song/event.h"

namespace morvane::files {

using namespace song;

namespace {

// Brings track settings back into range field by field, and tests whether a song's settings can be
// used. keep_within compares as int whatever the field's own type, and stores only when the value
// is out of range. repair_track_settings changes its record, while usable_settings only answers
// and leaves the decision to its caller.
template <class T>
void keep_within(T& field, int low, int high, int fallback) {
  const int v = field;
  if (v < low || v > high) field = static_cast<T>(fallback);
}

}  // namespace

void repair_track_settings(TrkInfo& t) {
  keep_within(t.chan, 0, 16, 0);
  keep_within(t.port, 0, 0x7FFF, 0);
  keep_within(t.status, STATUS_BLANK, STATUS_MUTE, STATUS_PLAY);
  keep_within(t.patch, 0, 128, 0);
  keep_within(t.selected, 0, 1, 0);
  keep_within(t.mode, MODE_LINEAR, MODE_SETUP, MODE_LINEAR);
  keep_within(t.pan, 0, 128, 64);
  keep_within(t.bank, 0, 16384, 0);
  keep_within(t.pitch, -127, 127, 0);
  keep_within(t.volume, 0, 128, 0);
  // Forces a terminator, so reading the name as a string stops inside the array.
  t.name[TRACK_NAME_BYTES - 1] = 0;
  t.instrument[TRACK_NAME_BYTES - 1] = 0;
  // The link list ends at its first entry that names no track.
  bool ended = false;
  for (Le16& link : t.links) {
    const int l = link;
    // Links 3, 0, 5 become 3, 0, 0, since nothing after the end counts.
    if (ended || l < 1 || l > NUM_TRACKS) {
      if (l != 0) link = 0;
      ended = true;
    }
  }
  if (t.link_pos < 0 || t.link_pos >= LINK_SLOTS) t.link_pos = 0;
}

bool usable_settings(const SeqInfo& s) {
  return s.resolution != 0 && s.beats >= 1 && s.beats <= BEATS_MAX && s.beat_unit >= 1 &&
         s.beat_unit <= BEAT_UNIT_MAX;
}

}  // namespace morvane::files
