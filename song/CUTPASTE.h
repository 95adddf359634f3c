// The private multi-track clipboard and the Edit menu's Cut, Copy, Paste, Clear and Delete.
// They act on the selected tracks, inside the marked regions, through the event filter; a
// note is always taken whole.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "song/event_filter.h"
#include "song/song.h"

namespace morvane::song {

class UndoFile;

// Slot i holds what was copied from track i, times relative to the start of the marked range,
// without DATA_END. The slot keeps the data of its sysex records itself, the k-th sysex record
// owning sysex[k], so the clipboard outlives the song it was copied from.
struct ClipSlot {
  std::vector<Event> events;
  std::vector<std::vector<uint8_t>> sysex;
};

struct Clipboard {
  std::array<ClipSlot, NUM_TRACKS> track_slots;
  uint32_t clip_length = 0;

  bool clipboard_has_data() const;
};

// The operations. Each returns 1 done or 0 stopped, with its message shown.
[[nodiscard]] int copy_to_clipboard(Song& song, Clipboard& clip, const EventFilter& filter);
[[nodiscard]] int remove_marked(Song& song, const EventFilter& filter, bool close_gap);
[[nodiscard]] int paste_clipboard(Song& song, const Clipboard& clip, uint32_t at, bool merge,
                                  uint32_t repeats);

// The menu commands, each with its undo snapshot taken first (undo may be null).
[[nodiscard]] int cut_command(Song& song, Clipboard& clip, const EventFilter& filter,
                              UndoFile* undo);
[[nodiscard]] int clear_command(Song& song, const EventFilter& filter, UndoFile* undo);
[[nodiscard]] int delete_command(Song& song, const EventFilter& filter, UndoFile* undo);
// After the Paste dialog's OK.
[[nodiscard]] int paste_command(Song& song, const Clipboard& clip, uint32_t at, bool merge,
                                uint32_t repeats, UndoFile* undo);

}  // namespace morvane::song
