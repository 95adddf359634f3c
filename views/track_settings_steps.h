// Changing track settings from the track sheet: stepping a column with keypad + and -, the
// Enter action of each column, what each change sends to the device, re-cueing playback and
// routing echoed input to the current track. No window here: the sheet calls these.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "song/song.h"

namespace morvane::views {

// The sequencer is playing or recording (driver parameter 7).
bool sheet_busy(engine::Engine& engine);

// Play data changed under the engine: the play cursors are stale, and while a MIDI output is
// open the driver is located again at the song position, so a running song plays on with it.
void recue_play_data(engine::Engine& engine);

// The track's setting sent at once on the direct port to the track's port; nothing is sent
// without an open output or for a track whose channel (or, for bank, patch and volume, value)
// is 0. A pan of 128 goes out as 127: a data byte never has bit 7 set.
void send_bank(engine::Engine& engine, const song::TrkInfo& t);
void send_patch(engine::Engine& engine, const song::TrkInfo& t);
void send_volume(engine::Engine& engine, const song::TrkInfo& t);
void send_pan(engine::Engine& engine, const song::TrkInfo& t);

// Echoed input goes to the current track's port and channel, or keeps its own channel when
// several tracks are selected; with Follow Track on the track views are told of the track.
void sync_current_track(song::Song& song, engine::Engine& engine);

// Keypad + (up) or - on a column of the selected tracks; false when nothing changed (a step
// refused while busy, or every track at its limit).
bool step_column(song::Song& song, engine::Engine& engine, int column, bool up, bool shift);

// Asks the new name of a track ("TRKNAME"); nullopt when cancelled.
using NameAsker = std::function<std::optional<std::string>(int track, std::string_view name)>;

// Enter (or a double-click) on a column; false when nothing changed. Columns whose dialog
// belongs to the track dialogs do nothing until those dialogs exist.
bool edit_column(song::Song& song, engine::Engine& engine, int column, const NameAsker& ask_name);

// The Name column's edit alone: one dialog per selected track, "Continue?" after a Cancel.
bool rename_selected_tracks(song::Song& song, const NameAsker& ask_name);

}  // namespace morvane::views
