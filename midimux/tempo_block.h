// Reading the conductor that the program keeps in the shared tempo block, under the block's
// guard word, into the tempo and meter maps the scheduler plays by.
#pragma once

#include <cstdint>

#include "midimux/midimux.h"
#include "midimux/stats.h"
#include "midimux/tempo_map.h"

namespace morvane::midimux {

// What holds where the conductor says nothing: parameters 8, 9 and 33.
struct MapDefaults {
  uint32_t tempo = 120;
  uint32_t beats = 4;
  uint32_t beat_ticks = 480;
};

// Reads a consistent copy of the block (guard even and unchanged across the copy; a few
// tries, never a wait) and builds both maps from it. Returns false, leaving the maps alone,
// when the program kept editing through every try. guard receives the guard value read.
bool read_tempo_block(MxBlockHeader* block, const MapDefaults& defaults, TempoMap& tempo,
                      MeterMap& meter, uint16_t& guard, Stats& stats);

// The guard word as it is now, to see cheaply whether the conductor changed.
uint16_t tempo_guard(MxBlockHeader* block);

}  // namespace morvane::midimux
