// Songs written by earlier versions of the program: read only, converted into the current
// records and rescaled to 480 ticks per quarter note.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "song/song.h"

namespace morvane::files {

struct InstrumentDb;

// Same results and follow-up by the caller as read_song_file.
int read_old_song_file(song::Song& song, const std::string& path, const InstrumentDb& instruments);
int read_old_song_bytes(song::Song& song, std::span<const uint8_t> bytes,
                        const InstrumentDb& instruments);

}  // namespace morvane::files
