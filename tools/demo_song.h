// The built-in demo song: a few bars for piano, bass and drums, so a new user hears and sees
// something before opening a file.
#pragma once

#include "song/song.h"

namespace morvane::cli {

// Fills a new song with the demo. Returns 1, or 0 when an insertion failed.
[[nodiscard]] int build_demo_song(song::Song& song);

}  // namespace morvane::cli
