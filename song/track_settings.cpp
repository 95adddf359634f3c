// Track setting changes and their notices.
#include "song/track_settings.h"

#include "song/EDIT.h"

namespace morvane::song {

// The name is stored before the notice is posted; track indexes trkinfo, so ALL_TRACKS won't do
// here.
void rename_track(Song& song, int track, std::string_view name) {
  set_text_field(song.trkinfo[track].name, name);
  mark_modified(song);
  post_notice(song.host, ViewNotice::for_track(NoticeKind::TrackName, track));
}

// track only goes into the notice and indexes nothing, so ALL_TRACKS works.
void track_settings_changed(Song& song, int track) {
  mark_modified(song);
  post_notice(song.host, ViewNotice::for_track(NoticeKind::TrackSettings, track));
}

}  // namespace morvane::song
