// What the core tells the open views: a typed notice, posted through one helper.
//
// Delivery: post_notice hands the notice to Host::deliver_notice, which delivers it at once
// (synchronously, before post_notice returns) to every registered view in registry order:
// for Refresh the track views that are not time-scaled first, then the time-scaled ones, as
// the frame's PostRefresh does. A view repaints from the song in its handler or marks itself
// for repainting; it must not post another notice from inside it. The engine relies on the
// order: between its rounds of topping up the play queue it posts Position and counts on the
// views having moved before the next round.
#pragma once

#include <cstdint>

namespace morvane {

class Host;

enum class NoticeKind {
  Position,       // the song position moved; position holds it
  Refresh,        // events or settings changed; repaint from the song
  Regions,        // the marked regions changed; region_count holds their number
  TrackName,      // track's name changed
  Faders,         // the faders' values changed (a run stopped, a song was loaded)
  Follow,         // Follow Track: the views show track
  TrackSettings,  // track's trkinfo settings (channel, port, status ...) changed
  Title,          // to the frame: the song's file name changed (Session::title)
  SongReplaced,   // New or Open put another song in place; posted before its Refresh
};

inline constexpr int ALL_TRACKS = -1;

struct ViewNotice {
  NoticeKind kind = NoticeKind::Refresh;
  int track = ALL_TRACKS;           // 0-63, or ALL_TRACKS
  bool time_scale_changed = false;  // Refresh: the meter or the zoom changed
  uint32_t position = 0;            // Position
  int region_count = 0;             // Regions
  // The shell's id of the view that caused the notice and needs none; 0 = every view.
  uintptr_t except = 0;

  static ViewNotice refresh(int track = ALL_TRACKS, bool time_scale_changed = false) {
    return {NoticeKind::Refresh, track, time_scale_changed};
  }
  static ViewNotice at_position(uint32_t position) {
    ViewNotice n{NoticeKind::Position};
    n.position = position;
    return n;
  }
  static ViewNotice regions(int count) {
    ViewNotice n{NoticeKind::Regions};
    n.region_count = count;
    return n;
  }
  static ViewNotice for_track(NoticeKind kind, int track) { return {kind, track}; }

  // The private view command of the notice and its parameter, for views that still take
  // commands: the low word the track (0xFFFF for all), the high word the time-scale flag;
  // Position carries the position and Regions the count.
  int command() const;
  int32_t param() const;

  bool operator==(const ViewNotice&) const = default;
};

// The one way the core tells the views; does nothing without a host.
void post_notice(Host* host, const ViewNotice& notice);

}  // namespace morvane
