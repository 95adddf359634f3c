// Insert and Delete of time in the song editor: the first marked region's length is opened up
// in, or taken out of, every selected track.
#pragma once

#include "commands/command_context.h"

namespace morvane::commands {

// Moves every event at or after the first region's start later by its length. Nothing happens
// without a marked region; a beep and nothing else when an event would pass the last tick.
[[nodiscard]] int insert_time(CommandContext& ctx);
// Removes the region's events (through the event filter, notes whole) and moves what follows
// it earlier by its length. Nothing happens without a marked region; more than one region is
// refused with message 14.
[[nodiscard]] int delete_time(CommandContext& ctx);

}  // namespace morvane::commands
