// The Track menu's commands on whole tracks: copy, merge, erase, kill, separate and strip.
// The destination comes from the track select dialog; the commands that need one source track
// refuse a selection of several with message 22.
#pragma once

#include "commands/command_context.h"

namespace morvane::commands {

// The one selected track, or -1 with message 22 shown when several are selected.
int single_source_track(Song& song);

// Each returns 1 done (or nothing to do), 0 refused or stopped with its message shown.
[[nodiscard]] int copy_track(CommandContext& ctx, int destination);
[[nodiscard]] int merge_track(CommandContext& ctx, int destination);
// Ask "Are You Sure?" first; No changes nothing.
[[nodiscard]] int erase_tracks(CommandContext& ctx);
[[nodiscard]] int kill_tracks(CommandContext& ctx);
[[nodiscard]] int separate_track(CommandContext& ctx, int destination);
[[nodiscard]] int strip_tracks(CommandContext& ctx);

// Whether an event is of the strip kind and channel (0 = every channel).
bool strip_matches(const Event& e, int kind, int channel);

}  // namespace morvane::commands
