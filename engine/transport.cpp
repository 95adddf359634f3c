// The transport's logic: the keys, the buttons' states, the run-start parameters, stop
// handling, stepping the counter fields, the meter and the tempo, and the counters' texts.
#include <cctype>
#include <cstdio>

#include "engine/engine.h"
#include "song/EDIT.h"

namespace morvane::engine {

namespace {

// Function keys become the letters of their commands and other keys below 0x80 are folded to lower
// case, so TransportKey has one form to test. Higher codes pass unchanged.
int transport_char(int key) {
  switch (key) {
    case KEY_F2:
      return 'p';
    case KEY_F3:
      return 'r';
    case KEY_F4:
      return 's';
    case KEY_F5:
      return 'w';
    case KEY_F6:
      return 'f';
    default:
      return key < 0x80 ? std::tolower(key) : key;
  }
}

}  // namespace

// The table is in button order and must change with it. An index out of range gives 0, which
// TransportKey drops as a control code.
int transport_button_key(int button) {
  static constexpr char KEYS[BUTTON_COUNT] = {'r', 'p', 'w', 'f', 's'};
  return button >= 0 && button < BUTTON_COUNT ? KEYS[button] : 0;
}

// A pause stops the driver but leaves the recording open, because StopHandling does nothing while
// paused_ is set. Resuming calls the driver's start directly, so the run parameters are not sent
// again.
void Engine::pause_key() {
  if (running()) {
    driver_->stop();
    paused_ = true;
  } else if (paused_ && ready_) {
    driver_->start();
    paused_ = false;
  }
}

// 'p' and 'f': a second press stops, or ends fast forward; otherwise the run starts.
bool Engine::play_key(bool fast) {
  // Playback being disabled blocks 'p' but not 'f'. False tells TransportKey that nothing was
  // done, which leaves a pause in force.
  if (recording_ || (!fast && disable_playback_)) return false;
  const int32_t ff = ready_ ? driver_->get_param(MX_PARAM_FAST_FORWARD) : 0;
  if (ff > 1) {
    if (running()) driver_->end_fast_forward();
  } else if (running() && !fast) {
    TransportKey('s');
  } else {
    // The parameters must reach the driver before the run starts, or it would begin with the click
    // and lead-in of the run before.
    SetRunParams(false);
    StartRun();
    if (fast && ready_) driver_->fast_forward();
  }
  return true;
}

// During a recording the key stops it; during playback or a pause it does nothing. If the tempo
// take cannot be set up, the recording goes on with tempo recording switched off.
bool Engine::record_key() {
  if (paused_) return false;
  if (running()) {
    if (recording_) TransportKey('s');
    return false;
  }
  SetButtonDown(BUTTON_RECORD);
  SetRunParams(true);
  StartRecording();
  // begin_tempo_take shows "Out of Memory" itself when it fails.
  if (recording_ && song.seqinfo.record_tempo && !song::begin_tempo_take(song, tempo_owned_))
    song.seqinfo.record_tempo = 0;
  return true;
}

void Engine::stop_key() {
  // A paused recording is resumed and then stopped, so that it ends (and is offered for
  // keeping) like any other.
  if (paused_) {
    if (ready_) driver_->start();
    // The flag must be down before the end of the run is handled, or StopHandling would return
    // early and leave the recording unfinished.
    paused_ = false;
  }
  StopRun();
}

void Engine::TransportKey(int key) {
  key = transport_char(key);
  if (key < 0x20) return;
  // Space pauses or resumes during a recording and acts as the play key otherwise.
  if (key == KEY_SPACE) {
    if (recording_) return pause_key();
    key = 'p';
  }
  bool acted = false;
  switch (key) {
    case 'p':
      acted = play_key(false);
      break;
    case 'f':
      acted = play_key(true);
      break;
    case 'r':
      acted = record_key();
      break;
    case 's':
      stop_key();
      break;
    case 'w':
      Rewind();
      acted = true;
      break;
    default:
      break;
  }
  // A command that acted ends a pause. Stop is not counted here because stop_key clears the flag
  // itself.
  if (acted) paused_ = false;
}

// Rewind is a momentary action, so its flag is left out of the reset. Play and fast forward are
// open unless record is down, and record is open unless one of those two is down; with stop down,
// all three are open.
void Engine::SetButtonDown(int index) {
  if (paused_) return;
  for (int b = 0; b < BUTTON_COUNT; ++b)
    if (b != BUTTON_REWIND) buttons_[b].down = false;
  buttons_[index].down = true;
  const bool record_down = buttons_[BUTTON_RECORD].down;
  buttons_[BUTTON_PLAY].enabled = !record_down;
  buttons_[BUTTON_FF].enabled = !record_down;
  buttons_[BUTTON_RECORD].enabled = !buttons_[BUTTON_PLAY].down && !buttons_[BUTTON_FF].down;
  redraw(Field::Buttons);
}

void Engine::SetRunParams(bool recording_run) {
  if (!ready_) return;
  const song::SeqInfo& s = song.seqinfo;
  const bool click = recording_run ? s.click_record : s.click_play;
  driver_->set_param(MX_PARAM_CLICK_ON, click ? 1 : 0);
  driver_->set_param(MX_PARAM_LEADIN_ON, recording_run ? s.leadin_record : s.leadin_play);
  driver_->set_param(MX_PARAM_LEADIN_BEATS, s.leadin_beats);
  // The driver reports these settings back, and the counts let the notification handler pass over
  // two reports of each instead of storing them in the song.
  skip_click_ = 2;
  skip_leadin_ = 2;
}

void Engine::StopHandling() {
  // A pause ends the driver's run too; the recording goes on, so nothing else happens (an
  // auto-rewind here would move a paused recording back to the start).
  if (paused_) return;
  // The recording is closed before the rewind, which moves the position.
  FinishRecording();
  SetButtonDown(BUTTON_STOP);
  if (song.seqinfo.auto_rewind) {
    TransportKey('w');
  } else {
    post_notice(song.host, ViewNotice::refresh());
    redraw(Field::All);
  }
}

void Engine::step_position(StepArea area, bool up) {
  song::Bbt b = song::ticks_to_bbt(song, song_pos_);
  uint32_t target = song_pos_;
  // A tick down is plain subtraction, since it may have to borrow from the beat: 480 is 1:2:0 and
  // goes to 479.
  if (area == StepArea::Tick && !up) {
    if (song_pos_ == 0) return;
    target = song_pos_ - 1;
  } else {
    // The reference picks the part of b to change. Bars and beats count from 1, so they stop there
    // on the way down. Going up may overrun, as in beat 5 of a four-beat bar, and bbt_to_ticks
    // carries it into the next bar.
    uint32_t& part = area == StepArea::Bar ? b.bar : area == StepArea::Beat ? b.beat : b.tick;
    if (up)
      ++part;
    else if (part > 1)
      --part;
    else
      return;
    target = song::bbt_to_ticks(song, b);
  }
  SetSongPosition(target);
  MarkPositionDirty();
  redraw(Field::Counters);
}

// Tempo is handled ahead of the running test because it may change during a run; the meter and the
// position may not.
void Engine::TransportStep(StepArea area, bool up) {
  if (area == StepArea::Tempo) {
    if (up)
      song::tempo_up(song);
    else
      song::tempo_down(song);
    if (ui) ui->tempo_window_changed();
    redraw(Field::Tempo);
    redraw(Field::Counters);
    return;
  }
  if (running()) return;
  if (area == StepArea::Numerator || area == StepArea::Denominator) {
    if (area == StepArea::Numerator) {
      if (up)
        song::beats_up(song);
      else
        song::beats_down(song);
    } else {
      if (up)
        song::beat_unit_up(song);
      else
        song::beat_unit_down(song);
    }
    post_notice(song.host, ViewNotice::refresh(ALL_TRACKS, true));
    song::mark_modified(song);
    redraw(Field::Meter);
    return;
  }
  step_position(area, up);
}

void Engine::TransportPress(StepArea area, bool up) {
  TransportStep(area, up);
  // The first firing starts the same timer again at 100 ms, and the inner callback then repeats
  // until TransportRelease stops it. Area and direction are captured by value because they must
  // outlive this call.
  host().start_timer(TRANSPORT_TIMER, 500, [this, area, up] {
    TransportStep(area, up);
    host().start_timer(TRANSPORT_TIMER, 100, [this, area, up] { TransportStep(area, up); });
  });
}

void Engine::TransportRelease() {
  host().stop_timer(TRANSPORT_TIMER);
}

// No value means the text on screen still holds. The position is noted before the beat is
// compared, so a repeated call at the same tick ends at the first test.
std::optional<std::string> Engine::bbt_counter_text() {
  if (song_pos_ == shown_pos_) return std::nullopt;
  shown_pos_ = song_pos_;
  const song::Bbt b = song::ticks_to_bbt(song, song_pos_);
  uint32_t shown = song_pos_;
  if (running()) {
    // While running the counter shows beat starts and changes only with the beat.
    if (b.bar == shown_bbt_.bar && b.beat == shown_bbt_.beat) return std::nullopt;
    // Taking off the tick gives the start of the beat: 1000 is 40 ticks into beat 3 and is shown
    // as 960.
    shown -= b.tick;
  }
  shown_bbt_ = b;
  return song::format_position(song, shown);
}

std::optional<std::string> Engine::smpte_counter_text() {
  const uint32_t fps = song::frame_rate(smpte_rate_);
  // With outside time code the frames come from the driver, absolute or relative as chosen;
  // otherwise they are worked out from the song position.
  const bool external = ready_ && driver_->get_param(MX_PARAM_SYNC_SOURCE) == 2;
  const uint32_t frames = external ? static_cast<uint32_t>(driver_->get_param(
                                         smpte_absolute_ ? MX_PARAM_SMPTE_ABS : MX_PARAM_SMPTE_REL))
                                   : song::ticks_to_frames(song, song_pos_, fps);
  const uint32_t seconds = frames / fps;
  if (seconds == shown_seconds_ && running()) return std::nullopt;
  shown_seconds_ = seconds;
  return song::format_smpte(song::frames_to_smpte(frames, fps));
}

// Called when the counters must be drawn afresh: the impossible position gets bbt_counter_text
// past its unchanged-position test.
void Engine::forget_shown_counters() {
  shown_pos_ = 0xFFFFFFFF;
  shown_seconds_ = 255;
}

std::string Engine::counter_notification_text() {
  const uint32_t value = ready_ ? static_cast<uint32_t>(driver_->get_param(MX_PARAM_COUNTER)) : 0;
  char text[24];
  // A unit of 0 is replaced by 1 to avoid dividing by zero. The left-aligned field of ten pads
  // short numbers, so a new text covers a longer old one.
  std::snprintf(text, sizeof text, "%-10u", value / (counter_unit_ ? counter_unit_ : 1) + 1);
  return text;
}

std::string Engine::sync_text() {
  // Without a ready driver the source counts as 0, which reads as internal.
  switch (ready_ ? driver_->get_param(MX_PARAM_SYNC_SOURCE) : 0) {
    case 1:
      return "MIDI Sync";
    case 2:
      return "MTC/SMPTE";
    default:
      return "Internal Sync";
  }
}

}  // namespace morvane::engine
