// After a song file is read every track is one the event store can hold: records of the
// kinds it knows (channel messages with data bytes 0-127, system exclusive, one DATA_END
// last) in time order. A damaged file can hold anything else.
#pragma once

#include "song/song.h"

namespace morvane::files {

// "Parts of this song file were damaged and have been repaired.", shown once per load.
inline constexpr int MSG_SONG_REPAIRED = 118;

// Unmarks marked records and keeps them, drops records of kinds the store does not know (and
// a DATA_END before the last record), clears the high bit of data bytes above 127 and
// re-sorts a track out of time order. Every track must end in DATA_END. True when any track
// had to change.
bool repair_tracks(song::Song& song);

}  // namespace morvane::files
