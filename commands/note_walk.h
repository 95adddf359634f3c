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

// step(on) for every qualifying note-on with a velocity; sort says whether the track is
// re-sorted afterwards (commands that move events in time).
template <class Step>
void walk_selected_notes(Song& song, const song::EventFilter& filter, bool sort, Step&& step) {
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    if (!selected(song, t)) continue;
    walk_qualifying(song, filter, t, [&](Event* e) {
      if (e->is_note_on()) step(e);
    });
    if (sort) song::sort_track(song, t);
  }
}

}  // namespace morvane::commands
