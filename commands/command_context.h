// What every edit command works with: the song, the program-wide edit state (dialog settings,
// event filter, humanize random source) and the undo file; and the walk they share over the
// selected tracks, the marked regions and the event filter.
#pragma once

#include <string_view>
#include <type_traits>

#include "commands/edit_settings.h"
#include "song/CUTPASTE.h"
#include "song/EDIT.h"
#include "song/event_filter.h"
#include "song/regions.h"
#include "song/song.h"
#include "song/undo.h"

namespace morvane::commands {

using song::Event;
using song::Song;

// The humanize random source: a 32-bit linear congruential state that starts at 1 when the
// program starts and is never re-seeded, so every run draws the same sequence.
struct HumanizeRandom {
  uint32_t state = 1;
  uint32_t draw() {
    state = state * 22695477u + 1u;
    return (state >> 16) & 0x7FFF;
  }
};

// Program-wide state of the edit commands; it lives from program start to program end.
struct EditState {
  song::EventFilter filter;
  song::Clipboard clipboard;  // survives song loads, so events go from one song to another
  HumanizeRandom random;
  QuantizeSettings quantize;
  SwingSettings swing;
  HumanizeSettings humanize;
  SlideSettings slide;
  LengthSettings length;
  RechannelSettings rechannel;
  TransposeSettings transpose;
  RemapSettings remap;
  StripSettings strip;
  PasteSettings paste;
};

struct CommandContext {
  Song& song;
  EditState& state;
  song::UndoFile* undo = nullptr;  // none in tools that cannot undo
};

// The undo snapshot every destructive command takes before it changes anything; the edit goes
// on whether or not it could be written. also_changed: tracks besides the selected ones that
// the command changes.
void take_snapshot(CommandContext& ctx, std::string_view label,
                   const song::TrackSet& also_changed = {});
// The start every destructive edit command shares: its undo snapshot, then the song marked
// modified (which tells the engine its play cursors are stale).
void begin_command(CommandContext& ctx, std::string_view label);
// The data-changed notice to every open view; time_scale says the meter changed.
void post_refresh(Song& song, bool time_scale = false);

inline bool selected(const Song& song, int track) {
  return song.trkinfo[track].selected != 0;
}

// Marks an event as processed so the walk and find_note_off pass over it. The walks only
// mark events ahead of them (a note's note-off), so a mark is cleared when the walk reaches
// it: no note-on after that point can pair with it any more.
inline void mark_processed(Event* e) {
  e->status &= 0x7F;
}

// Whether f is a note-off, not marked, of the key and channel of the note-on on (0x9n): f is
// 0x8n, or 0x9n without velocity. Masking bit 4 makes both statuses 0x8n in one test, which a
// mark (bit 7 cleared) fails.
inline bool ends_note(const Event& on, const Event& f) {
  return (f.status & 0xEF) == (on.status & 0xEF) && f.data1 == on.data1 &&
         (f.status < 0x90 || f.data2 == 0);
}

// find_note_off's pairing, inline for the walks over whole songs: the first note-off of the
// note's key and channel after it that is not marked.
inline Event* note_off_of(Event* on) {
  for (Event* f = on + 1; !f->is_end(); ++f)
    if (ends_note(*on, *f)) return f;
  return nullptr;
}

namespace walk_detail {

// Whether b, standing right after a at the same time, is a note-on that sort_track swaps
// with the note-off a of the same key.
inline bool swapped_pair(const Event& a, const Event& b) {
  return (a.status & 0x90) == 0x90 && a.status != song::SYSEX && b.status == a.status &&
         b.data1 == a.data1 && a.data2 == 0;
}

// The loop of a walk over one track, from e to the first DATA_END (e is left there): step(r)
// for every unmarked record r that qualifies, marks cleared in passing; with Ordered it also
// tells whether the records passed leave sort_track something to do. A step changes only its
// own record and records after it, so every record the walk has passed is final and each
// neighbouring pair is compared once. A step that returns bool says with true that it is done
// with the record after its own too (a note-off right after its note), and the walk passes
// over that record.
template <bool Ordered, class Qualifies, class Step>
[[gnu::always_inline]] inline bool walk_records(Event*& e, Qualifies qualifies, Step& step) {
  // Whether a record the walk passed is earlier than the one before it, or the two are a pair
  // sort_track swaps.
  const Event* before = nullptr;
  uint32_t before_time = 0;
  bool unsorted = false;
  const auto passed = [&](const Event* r) {
    if constexpr (Ordered) {
      const uint32_t time = r->time;
      if (before_time >= time && before) [[unlikely]]
        unsorted |= before_time > time || swapped_pair(*before, *r);
      before = r;
      before_time = time;
    }
  };
  for (; !e->is_end(); ++e) {
    if (e->is_marked()) [[unlikely]] {
      e->status |= 0x80;
    } else if (qualifies(e)) {
      if constexpr (std::is_same_v<std::invoke_result_t<Step&, Event*>, bool>) {
        if (step(e)) passed(e++);
      } else {
        step(e);
      }
    }
    passed(e);
  }
  return unsorted;
}

// The walk over one track, with a loop of its own for each kind of test, so that the common
// walks (everything, or the filter over the whole song) hold nothing else in registers. It
// works on a copy of its own of the step, so that what the step holds stays in registers too:
// the walk writes bytes of events, which the compiler could not otherwise tell apart from
// values it can reach by address.
template <bool Ordered, class Step>
bool walk_track(Song& song, const song::EventFilter& filter, int track, const Step& step) {
  Step body = step;
  song::RegionCursor regions(song);
  Event* e = song.patinfo[track].begaddr();
  bool unsorted = false;
  if (regions.all_times() && filter.passes_everything()) {
    unsorted = walk_records<Ordered>(
        e, [](const Event*) { return true; }, body);
  } else {
    const song::FilterTest passes(song, filter);
    if (regions.all_times())
      unsorted = walk_records<Ordered>(
          e, [&](const Event* r) { return passes(r); }, body);
    else
      unsorted = walk_records<Ordered>(
          e, [&](const Event* r) { return regions.contains(r->time) && passes(r); }, body);
  }
  // A DATA_END standing among the records is sort_track's to move.
  return unsorted || e != song.patinfo[track].end_record();
}

}  // namespace walk_detail

// Calls step(e) for every qualifying event of the track in array order, DATA_END excluded,
// and clears the processed marks it passes.
template <class Step>
void walk_qualifying(Song& song, const song::EventFilter& filter, int track, Step&& step) {
  walk_detail::walk_track<false>(song, filter, track, step);
}

// walk_qualifying for the commands that move events in time, with the track back in time
// order afterwards: sort_track runs when the walk left it something to do, and otherwise
// only the end marker is placed again, as sort_track would.
template <class Step>
void walk_and_sort(Song& song, const song::EventFilter& filter, int track, Step&& step) {
  if (walk_detail::walk_track<true>(song, filter, track, step))
    song::sort_track(song, track);
  else
    song::update_end_time(song, track);
}

}  // namespace morvane::commands
