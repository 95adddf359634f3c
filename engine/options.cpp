// The option records of the Metronome and Controls dialogs, MIDI echo and Record Tempo:
// read from the settings (and the driver) before a dialog shows, stored back on OK.
#include "engine/engine.h"

namespace morvane::engine {

// Starts from the song's settings and lets a ready driver override the accent, the sound and the
// lead-in beats. The separate record and play switches come from the song in either case.
MetronomeOptions Engine::metronome_options() {
  const song::SeqInfo& s = song.seqinfo;
  // Filled by position, so this list has to keep the field order of MetronomeOptions.
  MetronomeOptions o{s.click_accent, s.click_record,  s.click_play, s.click_sound,
                     s.leadin_beats, s.leadin_record, s.leadin_play};
  if (ready_) {
    o.click_accent = static_cast<uint16_t>(driver_->get_param(MX_PARAM_CLICK_ACCENT));
    o.click_sound = static_cast<uint16_t>(driver_->get_param(MX_PARAM_CLICK_SOUND));
    o.leadin_beats = static_cast<uint16_t>(driver_->get_param(MX_PARAM_LEADIN_BEATS));
  }
  return o;
}

void Engine::apply_metronome_options(const MetronomeOptions& o) {
  song::SeqInfo& s = song.seqinfo;
  s.click_accent = o.click_accent;
  s.click_record = o.click_record;
  s.click_play = o.click_play;
  s.click_sound = o.click_sound;
  s.leadin_beats = o.leadin_beats;
  s.leadin_record = o.leadin_record;
  s.leadin_play = o.leadin_play;
  // The song keeps the new settings even without a driver; only the sends below need one.
  if (!ready_) return;
  driver_->set_param(MX_PARAM_CLICK_ACCENT, s.click_accent);
  driver_->set_param(MX_PARAM_CLICK_SOUND, s.click_sound);
  // The driver has one click switch for both kinds of run, so it is sent only during a run, with
  // the song's setting for recording or for playing as the run requires.
  if (running()) {
    const bool click = recording_ ? s.click_record : s.click_play;
    driver_->set_param(MX_PARAM_CLICK_ON, click ? 1 : 0);
  }
  driver_->set_param(MX_PARAM_LEADIN_BEATS, s.leadin_beats);
}

ControlsOptions Engine::controls_options() {
  const song::SeqInfo& s = song.seqinfo;
  ControlsOptions o;
  o.chase = s.chase;
  o.zero_ctrls = s.zero_ctrls;
  o.send_patch = s.send_patch;
  o.send_volume = s.send_volume;
  o.send_pan = s.send_pan;
  o.start_on = s.start_on;
  o.stop_on = s.stop_on;
  o.auto_rewind = s.auto_rewind;
  o.punch_on = s.punch_on;
  o.start_time = song::ticks_to_bbt(song, s.start_time);
  o.stop_time = song::ticks_to_bbt(song, s.stop_time);
  // The punch range offered is the marked region; earlier punch times are not shown.
  const bool marked = song.regions.region_count > 0;
  // With no region marked, both ends are offered as the position of tick 0.
  o.punch_in = song::ticks_to_bbt(song, marked ? song.regions.from[0] : 0);
  o.punch_out = song::ticks_to_bbt(song, marked ? song.regions.to[0] : 0);
  o.beat_max = s.beats;
  // Highest tick inside one beat: at a resolution of 480, a beat unit of 4 gives 4 * 480 / 4 - 1 =
  // 479 and a unit of 8 gives 239. A unit of 0 gives 0 instead of a division by zero.
  o.tick_max = s.beat_unit ? 4u * s.resolution / s.beat_unit - 1 : 0;
  return o;
}

// Changes only the song's settings and makes no driver call. The positions are turned into ticks
// with the song's meter as it is now, and the punch times are replaced even when punch_on is off.
void Engine::apply_controls_options(const ControlsOptions& o) {
  song::SeqInfo& s = song.seqinfo;
  s.chase = o.chase;
  s.zero_ctrls = o.zero_ctrls;
  s.send_patch = o.send_patch;
  s.send_volume = o.send_volume;
  s.send_pan = o.send_pan;
  s.start_on = o.start_on;
  s.stop_on = o.stop_on;
  s.auto_rewind = o.auto_rewind;
  s.punch_on = o.punch_on;
  s.start_time = song::bbt_to_ticks(song, o.start_time);
  s.stop_time = song::bbt_to_ticks(song, o.stop_time);
  s.punch_in = song::bbt_to_ticks(song, o.punch_in);
  s.punch_out = song::bbt_to_ticks(song, o.punch_out);
}

void Engine::set_smpte_display(int rate, int absolute) {
  smpte_rate_ = rate;
  smpte_absolute_ = absolute;
}

// Does nothing until the driver is ready, unlike set_echo, which stores the setting in the song
// either way.
void Engine::toggle_echo() {
  if (ready_) set_echo(!echo_on());
}

void Engine::set_echo(bool on) {
  song.seqinfo.echo = on ? 1 : 0;
  if (ready_) driver_->set_param(MX_PARAM_ECHO, song.seqinfo.echo);
}

void Engine::toggle_record_tempo() {
  song.seqinfo.record_tempo = song.seqinfo.record_tempo ? 0 : 1;
}

}  // namespace morvane::engine
