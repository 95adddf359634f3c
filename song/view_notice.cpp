// The notices' old encoding and the posting helper.
#include "song/view_notice.h"

#include "song/host.h"

namespace morvane {

int ViewNotice::command() const {
  switch (kind) {
    case NoticeKind::Position:
      return CM_POSITION;
    case NoticeKind::Refresh:
      return CM_REFRESH;
    case NoticeKind::Regions:
      return CM_REGIONS;
    case NoticeKind::TrackName:
      return CM_TRACK_NAME;
    case NoticeKind::Faders:
      return CM_FADERS;
    case NoticeKind::Follow:
      return CM_FOLLOW;
    case NoticeKind::TrackSettings:
      return CM_TRACK_SETTINGS;
    // Title is meant for the frame, not the views, so it maps to no view command and gives 0.
    case NoticeKind::Title:
      return 0;
    case NoticeKind::SongReplaced:
      return CM_SONG_REPLACED;
  }
  return 0;
}

int32_t ViewNotice::param() const {
  switch (kind) {
    case NoticeKind::Position:
      return static_cast<int32_t>(position);
    case NoticeKind::Regions:
      return region_count;
    default:
      break;
  }
  // Going through uint16_t turns ALL_TRACKS (-1) into 0xFFFF and keeps its sign bits out of the
  // high word, where they would read as a time-scale flag. Track 5 with the time scale changed
  // gives 0x00010005; all tracks without it give 0x0000FFFF.
  const uint32_t low = static_cast<uint16_t>(track);
  const uint32_t high = time_scale_changed ? 1u : 0u;
  return static_cast<int32_t>(high << 16 | low);
}

void post_notice(Host* host, const ViewNotice& notice) {
  if (host) host->deliver_notice(notice);
}

}  // namespace morvane
