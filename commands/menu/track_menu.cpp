// The Track menu: the track commands with their track-select, status, links and strip
// dialogs.
#include "commands/menu/actions.h"
#include "commands/track_commands.h"
#include "song/EDIT.h"
#include "song/track_settings.h"

namespace morvane::commands::menu {

namespace {

// The destination of Copy, Merge and Separate: the one source track first (message 22
// otherwise), then the track-select dialog starting at track 1.
int with_destination(Session& s, DialogRunner& dialogs, int (*command)(CommandContext&, int)) {
  // Checked before the dialog, so the user is not asked for a destination when there is no single
  // source. Track numbers are zero-based here, so choice 0 is track 1.
  if (single_source_track(s.song) < 0) return 0;
  session::TrackChoice choice{0};
  if (dialogs.track_select(choice) != session::DIALOG_OK) return 0;
  CommandContext ctx = s.context();
  return command(ctx, choice.track);
}

}  // namespace

int erase_tracks(Session& s, DialogRunner&) {
  CommandContext ctx = s.context();
  // The prefix names the command in the enclosing namespace, not this menu entry of the same name.
  return commands::erase_tracks(ctx);
}

int kill_tracks(Session& s, DialogRunner&) {
  CommandContext ctx = s.context();
  return commands::kill_tracks(ctx);
}

int copy_track(Session& s, DialogRunner& dialogs) {
  // Without the prefix the name would mean this menu function, whose parameters do not fit the
  // pointer with_destination takes.
  return with_destination(s, dialogs, commands::copy_track);
}
int merge_track(Session& s, DialogRunner& dialogs) {
  return with_destination(s, dialogs, commands::merge_track);
}
int separate_channels(Session& s, DialogRunner& dialogs) {
  return with_destination(s, dialogs, commands::separate_track);
}

int strip_events(Session& s, DialogRunner& dialogs) {
  if (dialogs.strip(s.edit.strip) != session::DIALOG_OK) return 0;
  CommandContext ctx = s.context();
  return strip_tracks(ctx);
}

int select_track(Session& s, DialogRunner& dialogs) {
  const int single = song::single_selected_track(s.song);
  // With no single selected track the result is negative, and the dialog starts on the first track
  // instead.
  session::TrackChoice choice{single < 0 ? 0 : single};
  if (dialogs.track_select(choice) != session::DIALOG_OK) return 0;
  song::select_only(s.song, choice.track);
  post_notice(&s.host, ViewNotice::refresh());
  return 1;
}

int track_status(Session& s, DialogRunner& dialogs) {
  const int single = song::single_selected_track(s.song);
  // Status is stored as 1 or 2 and the dialog counts from 0: status 2 gives choice 1, which is
  // stored as 2 again below.
  session::TrackStatusChoice choice{single < 0 ? 0 : s.song.trkinfo[single].status - 1};
  // A status outside 1 and 2 would give a choice the dialog does not have; status 0, for example,
  // gives -1. It is shown as the first choice.
  if (choice.choice < 0 || choice.choice > 1) choice.choice = 0;
  if (dialogs.track_status(choice) != session::DIALOG_OK) return 0;
  // The chosen status goes to every selected track, even though the dialog could show the old
  // status only when a single track was selected.
  for (song::TrkInfo& t : s.song.trkinfo)
    if (t.selected) t.status = static_cast<int16_t>(choice.choice + 1);
  song::track_settings_changed(s.song, ALL_TRACKS);
  return 1;
}

int links(Session& s, DialogRunner& dialogs) {
  const int track = single_source_track(s.song);
  if (track < 0) return 0;
  song::TrkInfo& t = s.song.trkinfo[track];
  session::LinkList list;
  // Reading stops at the first 0 or after the last slot, so a full array without a closing 0 is
  // not overrun.
  for (int i = 0; i < song::LINK_SLOTS && t.links[i] != 0; ++i) list.links.push_back(t.links[i]);
  if (dialogs.links(list) != session::DIALOG_OK) return 0;
  // The list ends in a 0, so it holds at most 63 tracks, each 1-64.
  int stored = 0;
  // Numbers out of range are dropped and the rest close up: 5, 0, 70, 12 is stored as 5, 12. The
  // zeros written after them clear leftovers of a longer old list, which the reading loop above
  // would otherwise take for links. Duplicates are kept.
  for (int link : list.links)
    if (link >= 1 && link <= song::NUM_TRACKS && stored < song::LINK_SLOTS - 1)
      t.links[stored++] = link;
  while (stored < song::LINK_SLOTS) t.links[stored++] = 0;
  song::track_settings_changed(s.song, track);
  return 1;
}

}  // namespace morvane::commands::menu
