// The names and limits the dialogs offer, taken from the song and the core's tables.
#pragma once

#include <string>
#include <vector>

#include "song/key_tables.h"
#include "song/song.h"

namespace morvane::dialogs {

// The names of pitches 0-127 in the current key.
std::vector<std::string> pitch_names(const song::KeyTables& keys);
// All 140 note names, for the fields that go beyond pitch 127.
std::vector<std::string> all_note_names(const song::KeyTables& keys);
// The controller lists of the remap dialog: controllers 0-119.
std::vector<std::string> remap_controller_names();
// Ticks in one beat of the song's meter: 4 * resolution / beat_unit (at least 1).
int ticks_per_beat(const song::Song& song);

}  // namespace morvane::dialogs
