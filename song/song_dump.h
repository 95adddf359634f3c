// A plain text form of everything a song holds, one item a line, so two songs compare with
// diff and a test can state a whole expected song. docs/dump-format.md describes it.
#pragma once

#include <ostream>
#include <string>

#include "song/song.h"

namespace morvane::song {

void dump_song(const Song& song, std::ostream& out);
std::string dump_song(const Song& song);

}  // namespace morvane::song
