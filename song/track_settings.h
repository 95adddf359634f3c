// Changing a track's settings from outside the store: each change marks the song modified
// (which re-cues play data) and tells the views which track changed.
#pragma once

#include <string_view>

#include "song/song.h"

namespace morvane::song {

// Stores the track's name (cut to 20 characters) and posts TrackName for it.
void rename_track(Song& song, int track, std::string_view name);
// After trkinfo fields of track (or ALL_TRACKS) changed: modified, and TrackSettings posted.
void track_settings_changed(Song& song, int track);

}  // namespace morvane::song
