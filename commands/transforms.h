// Slide, length, rechannel, retrograde, transpose and remap over the qualifying events of the
// selected tracks.
#pragma once

#include "commands/command_context.h"

namespace morvane::commands {

// Workers. Those that can refuse return 0 with their message shown and nothing changed.
[[nodiscard]] int slide(Song& song, const song::EventFilter& filter, int32_t amount);
void length(Song& song, const song::EventFilter& filter, float time_factor, float duration_factor);
void rechannel(Song& song, const song::EventFilter& filter, uint8_t channel);
void retrograde(Song& song, const song::EventFilter& filter);
[[nodiscard]] int transpose(Song& song, const song::EventFilter& filter, int amount);
void transpose_range(Song& song, int from_low, int from_high, int to_low, int to_high);
void remap(Song& song, const song::EventFilter& filter, int source, int destination,
           uint8_t source_controller, uint8_t destination_controller);

// The slide amount in ticks: bars, beats and ticks in the meter at regions_start.
int32_t slide_amount(const Song& song, const SlideSettings& s);

// The menu commands after their dialog's OK: 1 done, 0 refused.
[[nodiscard]] int Slide(CommandContext& ctx);
[[nodiscard]] int Length(CommandContext& ctx);
[[nodiscard]] int Rechannel(CommandContext& ctx);
[[nodiscard]] int Retrograde(CommandContext& ctx);
[[nodiscard]] int Transpose(CommandContext& ctx);
[[nodiscard]] int Remap(CommandContext& ctx);

}  // namespace morvane::commands
