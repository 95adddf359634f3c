// What every edit command works with: the song, the program-wide edit state (dialog settings,
// event filter, humanize random source) and the undo file; and the walk they share over the
// selected tracks, the marked regions and the event filter.
#pragma once

#include <string_view>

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
// on whether or not it could be written.
void take_snapshot(CommandContext& ctx, std::string_view label);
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

// find_note_off's pairing, inline for the walks over whole songs: the first note-off of the
// note's key and channel after it that is not marked.
inline Event* note_off_of(Event* on) {
  for (Event* f = on + 1; !f->is_end(); ++f)
    if (!f->is_marked() && f->is_note_off() && f->data1 == on->data1 &&
        f->channel() == on->channel())
      return f;
  return nullptr;
}

// Calls step(e) for every qualifying event of the track in array order, DATA_END excluded,
// and clears the processed marks it passes.
template <class Step>
void walk_qualifying(Song& song, const song::EventFilter& filter, int track, Step&& step) {
  const bool all_times = song.regions.region_count == 0;
  const bool everything = all_times && filter.passes_everything();
  const song::FilterTest passes(song, filter);
  for (Event* e = song.patinfo[track].begaddr(); !e->is_end(); ++e) {
    if (e->is_marked()) {
      e->status |= 0x80;
    } else if (everything || ((all_times || song::in_regions(song, e->time)) && passes(e))) {
      step(e);
    }
  }
}

}  // namespace morvane::commands
