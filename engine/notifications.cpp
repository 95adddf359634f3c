// The driver's notifications: queued from whatever thread the driver calls on, handled on
// the program's thread with the gates "ready" (the main windows exist) and "enabled"
// (Disable Playback is off).
#include "engine/engine.h"
#include "song/messages.h"
#include "song/trkinfo.h"

namespace morvane::engine {

namespace {

// Parameters posted for the single selected track; the high word of lParam is the value.
constexpr uint32_t TRACK_CHANNEL_PARAM = 100;  // 255 for none, else channel - 1
constexpr uint32_t TRACK_PORT_PARAM = 101;

}  // namespace

void Engine::notify_callback(void* context, uint32_t message, uint32_t wparam, int32_t lparam) {
  Engine* engine = static_cast<Engine*>(context);
  {
    std::lock_guard<std::mutex> lock(engine->queue_mutex_);
    engine->queue_.push_back({message, wparam, lparam});
  }
  if (engine->on_notification_waiting) engine->on_notification_waiting();
}

size_t Engine::notifications_waiting() {
  std::lock_guard<std::mutex> lock(queue_mutex_);
  return queue_.size();
}

size_t Engine::drop_pending(uint32_t message) {
  std::lock_guard<std::mutex> lock(queue_mutex_);
  const size_t before = queue_.size();
  std::erase_if(queue_, [&](const Notification& n) { return n.message == message; });
  return before - queue_.size();
}

void Engine::dispatch_notifications() {
  for (;;) {
    Notification n;
    {
      std::lock_guard<std::mutex> lock(queue_mutex_);
      if (queue_.empty()) return;
      n = queue_.front();
      queue_.pop_front();
    }
    handle_notification(n.message, n.wparam, n.lparam);
  }
}

int Engine::handle_notification(uint32_t message, uint32_t wparam, int32_t lparam) {
  const bool enabled = !disable_playback_;
  switch (message) {
    case MX_NOTIFY_INPUT:
      if (!windows_ready_) break;
      if (recording_)
        RecordInput();
      else
        input_to_commands();
      break;
    case MX_NOTIFY_RUN_BEGUN:
      if (!enabled) break;
      if (wparam != 0) {
        song_pos_ = 0;
        MarkPositionDirty();
        Prefill();
      }
      if (!recording_) SetButtonDown(BUTTON_PLAY);
      break;
    case MX_NOTIFY_RUN_ENDED:
      if (windows_ready_ && enabled) StopHandling();
      break;
    case MX_NOTIFY_POSITION:
      position_report(lparam);
      break;
    case MX_NOTIFY_COUNTER:
      if (enabled) redraw(Field::CounterValue);
      break;
    case MX_NOTIFY_CURSOR_RESET:
      if (windows_ready_ && !running()) ResetPlayCursors();
      break;
    case MX_NOTIFY_MOVED:
      position_moved(lparam);
      break;
    case MX_NOTIFY_TEMPO_TAKEN:
      if (ready_) driver_->set_tempo_map(seq_handle_, nullptr);
      tempo_owned_ = false;
      return 1;
    case MX_NOTIFY_PARAM:
      if (windows_ready_) parameter_changed(wparam, lparam);
      break;
    default:
      break;
  }
  return 0;
}

void Engine::parameter_changed(uint32_t param, int32_t value) {
  song::SeqInfo& s = song.seqinfo;
  const uint16_t v = static_cast<uint16_t>(value);
  switch (param) {
    case MX_PARAM_SYNC_SOURCE:
      redraw(Field::Sync);
      break;
    case MX_PARAM_TEMPO:
      s.tempo = v;
      redraw(Field::Tempo);
      if (ui) ui->tempo_dialog_refresh();
      break;
    case MX_PARAM_BEATS:
      s.beats = v;
      redraw(Field::Meter);
      break;
    case MX_PARAM_CLICK_ON:
      if (skip_click_ > 0)
        --skip_click_;
      else
        s.click_record = s.click_play = v;
      break;
    case MX_PARAM_LEADIN_ON:
      if (skip_leadin_ > 0)
        --skip_leadin_;
      else
        s.leadin_record = s.leadin_play = v;
      break;
    case MX_PARAM_LEADIN_BEATS:
      s.leadin_beats = v;
      break;
    case MX_PARAM_FAST_FORWARD:
      SetButtonDown(BUTTON_FF);
      break;
    case MX_PARAM_PLAY_PRESSED:
      SetButtonDown(BUTTON_PLAY);
      break;
    case MX_PARAM_BEAT_TICKS:
      // A value that is no beat length of ours would divide by zero or give no meter.
      if (v == 0 || v > song::WHOLE_NOTE_TICKS) break;
      s.beat_unit = static_cast<uint16_t>(song::WHOLE_NOTE_TICKS / v);
      redraw(Field::Meter);
      break;
    case MX_PARAM_INPUT_LOST:
      input_lost_posted(value);
      break;
    case TRACK_CHANNEL_PARAM:
    case TRACK_PORT_PARAM:
      track_setting_posted(param, static_cast<uint32_t>(value) >> 16);
      break;
    case MX_PARAM_OUTPUT_FAILED:
      output_failed(value);
      break;
    case MX_PARAM_SYNC_LOST:  // the driver stopped the run the outside clock had started
      host().message_box("The MIDI clock stopped coming; playing was stopped.", CAPTION,
                         Buttons::Ok, Icon::Exclamation, false);
      break;
    default:
      break;
  }
}

// The driver closed an output that failed while playing; the run goes on on the others, so
// the user is told which output went silent.
void Engine::output_failed(int32_t port) {
  char name[26] = {};
  if (driver_->output_name(name, port) < 0) name[0] = '\0';
  std::string text = "MIDI output " + std::to_string(port + 1);
  if (name[0]) text += std::string(" (") + name + ")";
  text += " stopped working and was closed. Playing goes on on the other outputs.";
  host().message_box(text, CAPTION, Buttons::Ok, Icon::Exclamation, false);
}

void Engine::track_setting_posted(uint32_t param, uint32_t high) {
  const int track = song::single_selected_track(song);
  if (track < 0) return;
  if (param == TRACK_CHANNEL_PARAM) {
    if (high != 255 && high > 15) return;
    song.trkinfo[track].chan = static_cast<int16_t>(high == 255 ? 0 : high + 1);
  } else {
    song.trkinfo[track].port = static_cast<int16_t>(high);
  }
  if (ui) ui->track_row_changed(track);
  post_notice(song.host, ViewNotice::for_track(NoticeKind::TrackSettings, track));
}

}  // namespace morvane::engine
