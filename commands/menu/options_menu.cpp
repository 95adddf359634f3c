// The Options, Tempo, Goto and View menus: the engine's option dialogs and switches, the
// tempo and meter dialogs, the locate commands and the zoom.
#include "commands/key_signature.h"
#include "commands/menu/actions.h"
#include "commands/tempo_meter.h"
#include "song/CONDUCT.h"

namespace morvane::commands::menu {

namespace {

// An option dialog over a copy of the engine's settings, applied on OK.
template <class Options>
int engine_options(Session& s, DialogRunner& dialogs, Options (engine::Engine::*read)(),
                   void (engine::Engine::*apply)(const Options&),
                   int (DialogRunner::*dialog)(Options&)) {
  // The getter returns the settings by value, so the dialog cannot reach the engine. The engine
  // sees a change only through the one apply call after OK, with all the options together.
  Options options = (s.engine.*read)();
  if ((dialogs.*dialog)(options) != session::DIALOG_OK) return 0;
  (s.engine.*apply)(options);
  return 1;
}

void zoom_changed(Session& s) {
  post_notice(&s.host, ViewNotice::refresh(ALL_TRACKS, true));
}

}  // namespace

int midi_setup(Session&, DialogRunner& dialogs) {
  dialogs.start_driver_setup();
  return 1;
}

int controls(Session& s, DialogRunner& dialogs) {
  return engine_options(s, dialogs, &engine::Engine::controls_options,
                        &engine::Engine::apply_controls_options, &DialogRunner::controls);
}

int metronome(Session& s, DialogRunner& dialogs) {
  return engine_options(s, dialogs, &engine::Engine::metronome_options,
                        &engine::Engine::apply_metronome_options, &DialogRunner::metronome);
}

int channel_filter(Session& s, DialogRunner& dialogs) {
  // The dialog edits this copy, so recording channels stay as they are on a cancel. The first copy
  // is bounded by rec_chans and the loop below by filter.channels, so the two must have the same
  // length.
  session::ChannelFilter filter;
  std::copy(std::begin(s.song.seqinfo.rec_chans), std::end(s.song.seqinfo.rec_chans),
            filter.channels.begin());
  if (dialogs.channel_filter(filter) != session::DIALOG_OK) return 0;
  // Each entry is stored as exactly 1 or 0, whatever nonzero value rec_chans held before.
  for (size_t c = 0; c < filter.channels.size(); ++c)
    s.song.seqinfo.rec_chans[c] = filter.channels[c] ? 1 : 0;
  return 1;
}

int smpte_display(Session& s, DialogRunner& dialogs) {
  session::SmpteDisplay display{s.engine.smpte_rate(), s.engine.smpte_absolute()};
  if (dialogs.smpte_display(display) != session::DIALOG_OK) return 0;
  s.engine.set_smpte_display(display.rate, display.absolute);
  return 1;
}

int key_signature(Session& s, DialogRunner& dialogs) {
  // The choice starts at the song's present key. Nothing is written to the song here:
  // key_dialog_ok gets the chosen key along with s.keys, and its result is the command's.
  session::KeyChoice choice{s.song.seqinfo.key};
  if (dialogs.key_signature(choice) != session::DIALOG_OK) return 0;
  return key_dialog_ok(s.song, choice.key, s.keys);
}

int midi_echo(Session& s, DialogRunner&) {
  s.engine.toggle_echo();
  return 1;
}

int overdub(Session& s, DialogRunner&) {
  // Any nonzero value counts as on and becomes 0; 0 becomes 1.
  s.song.seqinfo.overdub = s.song.seqinfo.overdub ? 0 : 1;
  return 1;
}

int record_tempo(Session& s, DialogRunner&) {
  s.engine.toggle_record_tempo();
  return 1;
}

int disable_playback(Session& s, DialogRunner&) {
  s.engine.toggle_disable_playback();
  // Unlike the other engine switches in this menu, this one also marks the position dirty.
  s.engine.MarkPositionDirty();
  return 1;
}

int multi_track_record(Session& s, DialogRunner&) {
  s.engine.toggle_multi_track_record();
  return 1;
}

int tempo(Session& s, DialogRunner& dialogs) {
  // The entry works as a switch: it passes true when the dialog is closed and false when it is
  // open. The flag is only read here, so its upkeep lies elsewhere.
  dialogs.tempo_dialog(!s.windows.tempo_dialog_open);
  return 1;
}

int meter(Session& s, DialogRunner& dialogs) {
  // The song stores the beat unit itself, while the dialog works with an index into BEAT_UNITS.
  // The index is turned back into a unit in the meter_set call.
  MeterDialog m{s.song.seqinfo.beats, beat_unit_index(s.song.seqinfo.beat_unit)};
  // A negative index means the song's unit has no place in the table. It is replaced before the
  // dialog opens, because the index is later used as a subscript.
  if (m.beat_index < 0) m.beat_index = 2;
  if (dialogs.meter(m) != session::DIALOG_OK) return 0;
  meter_set(s.song, m.beats, BEAT_UNITS[m.beat_index]);
  return 1;
}

int meter_map(Session& s, DialogRunner& dialogs) {
  // The dialog is given the song itself, not a copy. meter_map_ok runs only after OK.
  if (dialogs.meter_map(s.song) != session::DIALOG_OK) return 0;
  meter_map_ok(s.song);
  return 1;
}

int tap_tempo(Session& s, DialogRunner& dialogs) {
  engine::TapChoice choice = s.engine.tap_choice_default();
  if (dialogs.tap_tempo(choice) != session::DIALOG_OK) return 0;
  return s.engine.TapTempo(choice);
}

int kill_tempo_map(Session& s, DialogRunner&) {
  CommandContext ctx = s.context();
  return KillTempoMap(ctx);
}

int locate_time(Session& s, DialogRunner& dialogs) {
  song::Smpte time;
  if (dialogs.locate_time(time) != session::DIALOG_OK) return 0;
  s.engine.locate_smpte(time);
  return 1;
}

int locate_position(Session& s, DialogRunner& dialogs) {
  // The dialog opens on the present position, unlike locate_time, which starts from a default
  // Smpte value.
  song::Bbt position = song::ticks_to_bbt(s.song, s.engine.song_position());
  if (dialogs.locate_position(position) != session::DIALOG_OK) return 0;
  s.engine.locate_bbt(position);
  return 1;
}

int go_to_start(Session& s, DialogRunner&) {
  s.engine.RewindToZero();
  return 1;
}
int go_to_end(Session& s, DialogRunner&) {
  s.engine.go_to_last_event();
  return 1;
}
int previous_measure(Session& s, DialogRunner&) {
  s.engine.previous_measure();
  return 1;
}
int next_measure(Session& s, DialogRunner&) {
  s.engine.next_measure();
  return 1;
}

int bookmarks(Session& s, DialogRunner& dialogs) {
  session::BookmarkGoto go_to;
  if (dialogs.bookmarks(s.song, go_to) != session::DIALOG_OK) return 0;
  // A bookmark gives its time in ticks, but the engine is moved by bar, beat and tick, so the time
  // is converted first.
  s.engine.locate_bbt(song::ticks_to_bbt(s.song, go_to.time));
  return 1;
}

int zoom_in(Session& s, DialogRunner&) {
  // Zoom moves in steps of three. From 9 it goes to 3 and then 1, where the test stops it, since a
  // further division would give 0. The views are refreshed even when the value stays the same.
  if (s.zoom >= 2) s.zoom /= 3;
  zoom_changed(s);
  return 1;
}

int zoom_out(Session& s, DialogRunner&) {
  // The counterpart of zoom_in: 1 goes to 3 and 3 to 9, and 9 fails the test and stays. With a
  // start at 1, 3 or 9, the two commands therefore keep the zoom among these three values.
  if (s.zoom <= 8) s.zoom *= 3;
  zoom_changed(s);
  return 1;
}

int follow_track(Session& s, DialogRunner&) {
  s.song.seqinfo.follow_track = s.song.seqinfo.follow_track ? 0 : 1;
  // The notice goes out only when following has just been switched on, so that the views can turn
  // to the current track at once. Switching it off posts nothing.
  if (s.song.seqinfo.follow_track)
    post_notice(&s.host, ViewNotice::for_track(NoticeKind::Follow, s.song.cur_track));
  return 1;
}

}  // namespace morvane::commands::menu
