// Stepping and editing the track settings, and sending them to the device.
#include "views/track_settings_steps.h"

#include <algorithm>

#include "song/EDIT.h"
#include "song/messages.h"
#include "views/track_sheet_cells.h"

namespace morvane::views {

namespace {

// Carries out a keypad step or an Enter on a track sheet column, then brings the device, the views
// and playback into line with the new settings. A step visits the selected tracks and changes each
// one that is not at its limit, sending patch, volume and pan while it does so. Afterwards the
// song is marked modified and one notice is posted, followed by a re-cue or new echo routing where
// the column needs it. An edit changes the current track, except that the Name column walks the
// selection. Solo is a field of the song, so it takes a separate path in both.
inline constexpr int MSG_CONTINUE = 83;

void send(engine::Engine& engine, int port, uint8_t status, uint8_t data1, uint8_t data2) {
  engine.send_direct(status, data1, data2, port);
}

bool can_send(engine::Engine& engine, const song::TrkInfo& t) {
  return engine.driver_ready() && t.chan > 0 && t.chan <= 16;
}

// Callers check can_send first: channel 1 gives 0xB0 and 16 gives 0xBF, but channel 0 would give
// 0xFF.
uint8_t control_status(const song::TrkInfo& t) {
  return static_cast<uint8_t>(0xB0 | (t.chan - 1));
}

// A value that steps by one (ten with Shift) inside its limits: up while the value is at most
// up_max (up_max_shift), down while it is above down_min (down_min_shift).
struct Limits {
  int up_max, up_max_shift, down_min, down_min_shift;
};

// The limits apply to the value before the step. With DATA_LIMITS, Shift takes 118 to 128 but
// refuses 119, and takes 11 down to 1 but refuses 10. A refused step leaves the value alone
// instead of clamping it.
bool step_value(int16_t& value, bool up, bool shift, const Limits& l) {
  const int by = shift ? 10 : 1;
  if (up ? value > (shift ? l.up_max_shift : l.up_max)
         : value <= (shift ? l.down_min_shift : l.down_min))
    return false;
  value = static_cast<int16_t>(value + (up ? by : -by));
  return true;
}

// Patch, volume and pan: up while at most 127 (118 with Shift), down while above 0 (10).
constexpr Limits DATA_LIMITS{127, 118, 0, 10};
// Bank: up while below 127 (118); down as the data values.
constexpr Limits BANK_LIMITS{126, 117, 0, 10};
// Pitch: up while below 127 (118); down while at least -126 (-117).
constexpr Limits PITCH_LIMITS{126, 117, -127, -118};

// Either direction swaps PLAY and MUTE. Any other stored value becomes PLAY going up and MUTE
// going down.
bool step_status(int16_t& status, bool up) {
  const int16_t next = up ? (status == song::STATUS_PLAY ? song::STATUS_MUTE : song::STATUS_PLAY)
                          : (status == song::STATUS_MUTE ? song::STATUS_PLAY : song::STATUS_MUTE);
  if (next == status) return false;
  status = next;
  return true;
}

// The modes form a ring, so no step is refused. An unknown mode enters it at LINEAR going up and
// at LINK going down.
bool step_mode(int16_t& mode, bool up) {
  if (up)
    mode = static_cast<int16_t>(mode == song::MODE_LINEAR ? song::MODE_LOOP
                                : mode == song::MODE_LOOP ? song::MODE_LINK
                                                          : song::MODE_LINEAR);
  else
    mode = static_cast<int16_t>(mode == song::MODE_LINK   ? song::MODE_LOOP
                                : mode == song::MODE_LOOP ? song::MODE_LINEAR
                                                          : song::MODE_LINK);
  return true;
}

int output_count(engine::Engine& engine) {
  return engine.output_count();
}

// One selected track's step; true when its value changed.
bool step_track(engine::Engine& engine, song::TrkInfo& t, int column, bool up, bool shift) {
  switch (column) {
    case COL_STATUS:
      return step_status(t.status, up);
    case COL_MODE:
      return step_mode(t.mode, up);
    case COL_PORT:
      // Ports count from 0: with 4 outputs the limit is 2, so the last step up ends at 3. Shift is
      // passed as false because ports and channels move by one only.
      return step_value(t.port, up, false, {output_count(engine) - 2, 0, 0, 0});
    case COL_CHAN:
      return step_value(t.chan, up, false, {15, 0, 0, 0});
    case COL_PITCH:
      return step_value(t.pitch, up, shift, PITCH_LIMITS);
    case COL_BANK:
      return step_value(t.bank, up, shift, BANK_LIMITS);
    case COL_PATCH:
      if (!step_value(t.patch, up, shift, DATA_LIMITS)) return false;
      send_patch(engine, t);
      return true;
    case COL_VOL:
      // Stepping down to 0 stores none, for which send_volume sends nothing.
      if (!step_value(t.volume, up, shift, DATA_LIMITS)) return false;
      send_volume(engine, t);
      return true;
    case COL_PAN:
      if (!step_value(t.pan, up, shift, DATA_LIMITS)) return false;
      send_pan(engine, t);
      return true;
    default:
      return false;
  }
}

// solo_track holds the track index plus 1, with 0 for no solo, so index 4 is stored as 5. Down
// clears a solo only when it belongs to the current track.
bool step_solo(song::Song& song, bool up) {
  const int cur = song.cur_track;
  if (up) {
    if (song::single_selected_track(song) < 0 || song.trkinfo[cur].status != song::STATUS_PLAY ||
        song.solo_track == cur + 1)
      return false;
    song.solo_track = cur + 1;
  } else {
    if (song.solo_track != cur + 1) return false;
    song.solo_track = 0;
  }
  return true;
}

// Columns whose steps change what plays and so wait until the sequencer stops.
bool refused_while_busy(int column) {
  // Relies on the enum order from Solo to Pitch. step_column also uses this test to decide on the
  // re-cue, so moving a column in the enum changes both.
  return column >= COL_SOLO && column <= COL_PITCH;
}

bool more_than_one_selected(const song::Song& song) {
  return song::single_selected_track(song) < 0;
}

// The current track's setting changed: the song is modified and the views hear of it.
void setting_changed(song::Song& song) {
  song::mark_modified(song);
  post_notice(song.host, ViewNotice::for_track(NoticeKind::TrackSettings, song.cur_track));
}

}  // namespace

bool sheet_busy(engine::Engine& engine) {
  return engine.running();
}

void recue_play_data(engine::Engine& engine) {
  engine.MarkPositionDirty();
  engine.LocateDriver();
}

void send_bank(engine::Engine& engine, const song::TrkInfo& t) {
  if (!can_send(engine, t) || t.bank <= 0) return;
  // Stored 130 means bank 129, which goes out as 1 on controller 0 and 1 on controller 32, seven
  // bits in each.
  const int bank = t.bank - 1;
  send(engine, t.port, control_status(t), 0, static_cast<uint8_t>((bank / 128) & 0x7F));
  send(engine, t.port, control_status(t), 32, static_cast<uint8_t>(bank % 128));
}

void send_patch(engine::Engine& engine, const song::TrkInfo& t) {
  if (!can_send(engine, t) || t.patch <= 0) return;
  send(engine, t.port, static_cast<uint8_t>(0xC0 | (t.chan - 1)), static_cast<uint8_t>(t.patch - 1),
       0);
}

void send_volume(engine::Engine& engine, const song::TrkInfo& t) {
  if (!can_send(engine, t) || t.volume <= 0) return;
  send(engine, t.port, control_status(t), 7, static_cast<uint8_t>(t.volume - 1));
}

void send_pan(engine::Engine& engine, const song::TrkInfo& t) {
  // Pan has no value for none: 0 is a real position and is sent, so only negative values are
  // skipped.
  if (!can_send(engine, t) || t.pan < 0) return;
  send(engine, t.port, control_status(t), 10, static_cast<uint8_t>(std::min<int>(t.pan, 127)));
}

void sync_current_track(song::Song& song, engine::Engine& engine) {
  if (!engine.driver_ready()) return;
  const int inputs = engine.input_count();
  const bool several = more_than_one_selected(song);
  const song::TrkInfo& t = song.trkinfo[song.cur_track];
  // The engine counts channels from 0, so a stored 10 is passed as 9, and a track without a
  // channel passes -1.
  for (int i = 0; i < inputs; ++i) {
    if (several)
      engine.thru_off(i);
    else
      engine.set_thru(i, t.chan > 0 ? t.chan - 1 : -1, t.port);
  }
  if (!several && song.seqinfo.follow_track)
    post_notice(song.host, ViewNotice::for_track(NoticeKind::Follow, song.cur_track));
}

bool step_column(song::Song& song, engine::Engine& engine, int column, bool up, bool shift) {
  if (column < COL_SOLO || column >= SHEET_COLUMNS) return false;
  if (refused_while_busy(column) && sheet_busy(engine)) return false;
  if (column == COL_SOLO) {
    if (!step_solo(song, up)) return false;
    recue_play_data(engine);
    return true;
  }
  int changed = 0, last = 0;
  for (int track = 0; track < song::NUM_TRACKS; ++track) {
    // The selection is tested first because step_track may also send a message, which must not
    // happen for an unselected track.
    if (!song.trkinfo[track].selected ||
        !step_track(engine, song.trkinfo[track], column, up, shift))
      continue;
    ++changed;
    last = track;
  }
  if (changed == 0) return false;
  song::mark_modified(song);
  // Volumes of 128, 100 and 50 stepped up give two changes, so the notice names ALL_TRACKS; a
  // single change names its own track.
  post_notice(song.host,
              ViewNotice::for_track(NoticeKind::TrackSettings, changed == 1 ? last : ALL_TRACKS));
  if (refused_while_busy(column)) recue_play_data(engine);
  if (column == COL_PORT || column == COL_CHAN) sync_current_track(song, engine);
  return true;
}

bool rename_selected_tracks(song::Song& song, const NameAsker& ask_name) {
  bool cancelled = false, renamed = false;
  for (int track = 0; track < song::NUM_TRACKS; ++track) {
    song::TrkInfo& t = song.trkinfo[track];
    if (!t.selected) continue;
    // cancelled is never reset, so after the first Cancel the question comes before each further
    // selected track. Stopping here keeps the names already stored.
    if (cancelled && AskMessage(*song.host, MSG_CONTINUE, Buttons::YesNo) != ANSWER_YES) break;
    const std::optional<std::string> name = ask_name(track, song::text_field(t.name));
    if (!name) {
      cancelled = true;
      continue;
    }
    song::set_text_field(t.name, *name);
    renamed = true;
    post_notice(song.host, ViewNotice::for_track(NoticeKind::TrackName, track));
  }
  if (renamed) song::mark_modified(song);
  return renamed;
}

bool edit_column(song::Song& song, engine::Engine& engine, int column, const NameAsker& ask_name) {
  song::TrkInfo& cur = song.trkinfo[song.cur_track];
  switch (column) {
    case COL_NAME:
      return rename_selected_tracks(song, ask_name);
    case COL_SOLO:
      // Only Solo is refused here while the sequencer runs; Status and Mode change at once and
      // rely on the re-cue at the end.
      if (sheet_busy(engine)) return false;
      if (song.solo_track == song.cur_track + 1)
        song.solo_track = 0;
      else if (cur.status == song::STATUS_PLAY)
        song.solo_track = song.cur_track + 1;
      else
        return false;
      break;
    case COL_STATUS:
      if (more_than_one_selected(song)) return false;
      cur.status = cur.status == song::STATUS_PLAY ? song::STATUS_MUTE : song::STATUS_PLAY;
      setting_changed(song);
      break;
    case COL_MODE:
      if (more_than_one_selected(song)) return false;
      // Mode 2 becomes 3 % 3 = 0, which closes the ring. A negative mode restarts at 0, as its
      // remainder could otherwise stay negative.
      cur.mode = static_cast<int16_t>((cur.mode >= 0 ? cur.mode + 1 : 0) % 3);
      setting_changed(song);
      break;
    default:
      return false;
  }
  recue_play_data(engine);
  return true;
}

}  // namespace morvane::views
