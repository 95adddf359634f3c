// What the Tempo, Meter and Meter Map dialogs do to the song: each button's operation, so the
// dialogs only bind controls to them.
#pragma once

#include <string>
#include <vector>

#include "song/song.h"

namespace morvane::commands {

using song::Song;

// Tempo dialog. Set: a tempo outside tempo_min..tempo_max beeps and returns 0; otherwise the
// tempo and the tempo point at time 0 take it and the song is marked modified (engine left
// alone).
[[nodiscard]] int tempo_set(Song& song, int32_t tempo);
enum ScrollCode : int {
  SCROLL_LINE_LEFT,
  SCROLL_LINE_RIGHT,
  SCROLL_PAGE_LEFT,
  SCROLL_PAGE_RIGHT,
  SCROLL_THUMB_POSITION,
  SCROLL_THUMB_TRACK,
  SCROLL_TOP,
  SCROLL_BOTTOM,
  SCROLL_END
};
// A scroll-bar change; returns the tempo the edit and the thumb show afterwards.
uint16_t tempo_scroll(Song& song, int code, int32_t thumb);
// Closing the dialog applies a tempo inside the range and marks the song modified in any case.
void tempo_close(Song& song, int32_t tempo);

// The Tempo dialog's own state: a scroll-bar change sets the skip flag so that the refresh the
// driver's tempo report brings right after it does not rewrite the edit under the user.
struct TempoDialogState {
  bool skip = false;

  // A scroll; returns the tempo the edit and the thumb show.
  uint16_t scroll(Song& song, int code, int32_t thumb) {
    if (code == SCROLL_END) return song.seqinfo.tempo;
    skip = true;
    return tempo_scroll(song, code, thumb);
  }
  // Command 2000: true when the edit and the scroll bar are to show the tempo again.
  bool refresh() {
    const bool show = !skip;
    skip = false;
    return show;
  }
};

// Meter dialog OK for the song's first meter.
void meter_set(Song& song, uint16_t beats, uint16_t beat_unit);

// The Meter Map dialog's list: one line per entry, "%-4d %d/%d", the first "1    %d/%d".
std::vector<std::string> meter_map_lines(const Song& song);
// Add: a new meter change at bar (2-999). Message 25 when the map is full, 40 when the bar
// has an entry (nothing changes), 27 for each conductor record refused.
[[nodiscard]] int meter_change_add(Song& song, uint16_t bar, uint16_t beats, uint16_t beat_unit);
// Edit of entry index > 0: the same bar with a new meter; entry 0 goes through meter_set.
[[nodiscard]] int meter_change_edit(Song& song, int index, uint16_t beats, uint16_t beat_unit);
// Delete of entry index > 0 (index 0 or none beeps): the conductor's records stay.
[[nodiscard]] int meter_map_delete(Song& song, int index);
// New: the map becomes its first entry alone and the conductor loses every meter record.
void meter_map_new(Song& song);
// OK of the Meter Map dialog: views refresh with the time scale changed.
void meter_map_ok(Song& song);

struct CommandContext;
// Kill Tempo Map: asks message 70 first; on Yes takes the "Delete" snapshot and keeps only the
// first tempo. Returns 1 when the map was cleared.
[[nodiscard]] int KillTempoMap(CommandContext& ctx);

}  // namespace morvane::commands
