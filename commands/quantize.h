// Quantize, swing and humanize: the commands that move recorded notes in time and, for
// humanize, change their velocities. Each works on every note-on with a velocity in a
// selected track, inside the marked regions and through the event filter.
#pragma once

#include "commands/command_context.h"

namespace morvane::commands {

// One point moved toward the nearer grid line by strength percent; grid must not be 0.
uint32_t quantize_point(uint32_t t, uint32_t grid, uint32_t strength);
// One note by method; off may be null. A grid of 0 leaves the note as it is.
void quantize_note(Event* on, Event* off, uint32_t grid, int method, uint32_t strength);
// The workers over the selected notes of the song.
void quantize_notes(Song& song, const song::EventFilter& filter, uint32_t grid, int method,
                    uint32_t strength);
void swing_notes(Song& song, const song::EventFilter& filter, double x, uint32_t beat);
void humanize_notes(Song& song, const song::EventFilter& filter, HumanizeRandom& random,
                    uint16_t velocity, uint16_t position, uint16_t duration);

// The menu commands after their dialog's OK: 1 done, 0 refused (settings out of range).
[[nodiscard]] int Quantize(CommandContext& ctx);
[[nodiscard]] int Swing(CommandContext& ctx);
[[nodiscard]] int Humanize(CommandContext& ctx);

}  // namespace morvane::commands
