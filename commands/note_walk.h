// The note walk of the edit commands: every qualifying note-on of the selected tracks, with
// the note-offs that have been moved marked processed so that a later note of the same key
// pairs with the next one; the walk clears the marks as it passes them and each track is
// re-sorted when its walk ends.
#pragma once

#include "commands/command_context.h"

namespace morvane::commands {

// The note-off that note_duration measures to (nested note-ons of the same status and key
// counted), skipping processed ones; null when there is none.
Event* nested_note_off(Event* on);

// The note-off of a note that follows it at once is the one every search from the note finds
// first; it needs no mark, since the walk steps over it and no later note can pair with it.
inline bool note_off_follows(Event* on) {
  return ends_note(*on, on[1]);
}

// step(on) for every qualifying note-on with a velocity; step returns true when it has taken
// the note-off right after the note (note_off_follows) without marking it, so that the walk
// passes over it. sort says whether the track is re-sorted afterwards (commands that move
// events in time).
template <class Step>
void walk_selected_notes(Song& song, const song::EventFilter& filter, bool sort, Step&& step) {
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    if (!selected(song, t)) continue;
    const auto note = [step](Event* e) mutable { return e->is_note_on() && step(e); };
    if (sort)
      walk_and_sort(song, filter, t, note);
    else
      walk_qualifying(song, filter, t, note);
  }
}

}  // namespace morvane::commands
