// Bringing the engine up and down: the driver library, the shared blocks, the two ports, the
// sequencer settings from the driver, and the idle tick.
#include <algorithm>
#include <cstring>

#include "engine/driver_library.h"
#include "engine/engine.h"
#include "song/EDIT.h"
#include "song/messages.h"

namespace morvane::engine {

namespace {

// Takes the engine from constructed to ready and back. OpenEngine loads the driver, then allocates
// the shared blocks and opens the sequencer and direct ports; a failure at any step goes through
// release_open_steps and shows a message. ready_ is set only after the last step, and most driver
// calls outside that sequence depend on it. InitEngineSettings then fills the defaults, from the
// driver if there is one, and CloseEngine takes everything down again.
constexpr int MSG_NO_LIBRARY = 107;
constexpr int MSG_INPUT_BLOCK = 108;
constexpr int MSG_OUTPUT_BLOCK = 109;
constexpr int MSG_NO_PORT = 112;
constexpr int MSG_TEMPO_BLOCK = 114;

}  // namespace

Engine::Engine(song::Song& s) : song(s) {
  // Stop starts out pressed because nothing is running yet.
  buttons_[BUTTON_STOP].down = true;
  song.engine = this;
}

Engine::~Engine() {
  CloseEngine();
  // Another engine may have registered with the song since; its link is then left alone.
  if (song.engine == this) song.engine = nullptr;
}

void Engine::MarkPositionDirty() {
  pos_dirty_ = true;
  // Restarts the idle count, so while the position keeps changing the timer's re-cue keeps being
  // put off.
  idle_ticks_ = 0;
}

bool Engine::running() const {
  // ready_ is tested first because driver_ is null before opening and after closing.
  return ready_ && driver_->get_param(MX_PARAM_RUNNING) != 0;
}

// Undoes what OpenEngine acquired, last first; each port is closed once.
void Engine::release_open_steps() {
  // A handle of 0 means the port was never opened, so this works from any stage of OpenEngine.
  // Each port is closed before its blocks are released, since the driver was given their headers,
  // and the driver goes last because the closes need it.
  if (direct_handle_) driver_->close(direct_handle_);
  direct_output_.release();
  direct_input_.release();
  if (seq_handle_) driver_->close(seq_handle_);
  seq_output_.release();
  seq_input_.release();
  seq_handle_ = direct_handle_ = 0;
  driver_.reset();
}

int Engine::OpenEngine(const DriverLoader& load) {
  const auto fail = [&](int message) {
    if (driver_) release_open_steps();
    ShowMessage(host(), message);
    return 0;
  };
  // A second call on an open engine succeeds without loading anything again.
  if (ready_) return 1;
  driver_ = load ? load() : nullptr;
  if (!driver_) return fail(MSG_NO_LIBRARY);
  if (!seq_input_.allocate(MX_SEQ_INPUT_BYTES, MX_SEQ_INPUT_CAPACITY)) return fail(MSG_INPUT_BLOCK);
  if (!seq_output_.allocate(MX_SEQ_OUTPUT_BYTES, MX_SEQ_OUTPUT_CAPACITY))
    return fail(MSG_OUTPUT_BLOCK);
  const int seq = driver_->open(notify_callback, this, MX_KIND_SEQUENCER, seq_input_.header(),
                                seq_output_.header());
  // Checked before the handle is stored, so release_open_steps never closes an error value.
  if (seq < MX_HANDLE_MIN) return fail(MSG_NO_PORT);
  seq_handle_ = seq;
  song.seqinfo.echo = static_cast<uint16_t>(driver_->get_param(MX_PARAM_ECHO));
  if (!direct_input_.allocate(MX_DIRECT_INPUT_BYTES, MX_DIRECT_INPUT_CAPACITY))
    return fail(MSG_INPUT_BLOCK);
  if (!direct_output_.allocate(MX_DIRECT_OUTPUT_BYTES, MX_DIRECT_OUTPUT_CAPACITY))
    return fail(MSG_OUTPUT_BLOCK);
  const int direct = driver_->open(notify_callback, this, MX_KIND_DIRECT, direct_input_.header(),
                                   direct_output_.header());
  if (direct < MX_HANDLE_MIN) return fail(MSG_NO_PORT);
  direct_handle_ = direct;
  // The song keeps the conductor in the tempo block from its start, so the driver can be
  // given it as it is.
  if (!song.tempo_block) return fail(MSG_TEMPO_BLOCK);
  ready_ = true;
  // A borrowed pointer: driver_ keeps ownership, and CloseEngine clears this one before letting
  // the driver go.
  song.driver = driver_.get();
  return 1;
}

void Engine::begin_device_starts() {
  // The engine:: is needed because the member function hides the free one of the same name.
  if (driver_) engine::begin_device_starts(*driver_);
}

int Engine::InitEngineSettings() {
  song.trkinfo[0].selected = 1;
  song::SeqInfo& d = song.seqdefaults;
  if (ready_) {
    // The program's constant defaults, with what the driver holds for the rest.
    const song::SeqInfo initial = song::initial_seqdefaults();
    d = initial;
    // An out-of-range value gives the fallback and is not clamped. The test runs on the 32-bit
    // value, before narrowing could wrap 70000 to 4464.
    const auto param_or = [&](int param, uint16_t low, uint16_t high, uint16_t fallback) {
      const int32_t v = driver_->get_param(param);
      return v >= low && v <= high ? static_cast<uint16_t>(v) : fallback;
    };
    d.tempo = param_or(MX_PARAM_TEMPO, 1, 300, initial.tempo);
    d.beats = param_or(MX_PARAM_BEATS, 1, 32, initial.beats);
    // The driver holds the beat as a length in ticks. With a whole note of 1920 ticks, 240 gives a
    // beat unit of 8. The lower limit also rules out a division by zero.
    const uint16_t beat_ticks = param_or(MX_PARAM_BEAT_TICKS, 60, 1920, 480);
    d.beat_unit = static_cast<uint16_t>(song::WHOLE_NOTE_TICKS / beat_ticks);
    d.leadin_beats = param_or(MX_PARAM_LEADIN_BEATS, 0, 99, 0);
    d.click_accent = param_or(MX_PARAM_CLICK_ACCENT, 0, 0xFFFF, 0);
    d.click_sound = param_or(MX_PARAM_CLICK_SOUND, 1, 2, 1);
  }
  ApplySettings(d);
  for (int t = 0; t < song::NUM_TRACKS; ++t) song::reset_track(song, t);
  song::clear_modified_only(song);  // the empty song of a new session has nothing to save
  return 1;
}

void Engine::ApplySettings(const song::SeqInfo& record) {
  song::ApplySettings(song.seqinfo, record);
}

// Without a driver nothing happens at all, so the song's initial tempo and meter stay as they were
// too.
void Engine::SendSettings(const song::SeqInfo& r) {
  if (!ready_) return;
  // A beat unit of 0 counts as 4, which avoids dividing by zero below and gives driver and song
  // the same meter.
  const uint16_t unit = r.beat_unit ? r.beat_unit : 4;
  driver_->set_param(MX_PARAM_TEMPO, r.tempo);
  driver_->set_param(MX_PARAM_BEATS, r.beats);
  driver_->set_param(MX_PARAM_CLICK_SOUND, r.click_sound);
  driver_->set_param(MX_PARAM_BEAT_TICKS, song::WHOLE_NOTE_TICKS / unit);
  driver_->set_param(MX_PARAM_CLICK_ACCENT, r.click_accent);
  driver_->set_param(MX_PARAM_LEADIN_BEATS, r.leadin_beats);
  song::set_initial_tempo(song, r.tempo);
  song::set_song_meter(song, r.beats, unit);
}

void Engine::CloseEngine() {
  if (!ready_) return;
  StopAudition();
  // Must come before ready_ is cleared, because running() reports false from then on.
  if (running()) driver_->stop();
  ready_ = false;
  song.driver = nullptr;
  // The host may already be gone when the destructor calls this.
  if (song.host) host().stop_timer(ENGINE_TIMER);
  release_open_steps();
}

void Engine::start_engine_timer() {
  host().start_timer(ENGINE_TIMER, 100, [this] { engine_timer_tick(); });
}

// Re-cues the driver 800 ms after the last position change, and every 800 ms until done.
void Engine::engine_timer_tick() {
  // Returns before counting, so the idle count stands still while playback is disabled.
  if (disable_playback_) return;
  if (++idle_ticks_ >= 8) {
    LocateDriver();
    idle_ticks_ = 0;
  }
}

void Engine::InstallTempoMap() {
  if (!ready_) return;
  // tempo_block needs no test here: OpenEngine refuses to become ready without it.
  tempo_owned_ = driver_->set_tempo_map(seq_handle_, song.tempo_block->header()) != 0;
}

int Engine::output_count() const {
  return ready_ ? driver_->get_param(MX_PARAM_OUTPUTS) : 0;
}

int Engine::input_count() const {
  // Limits the driver's answer to 0 to 256: -1 gives 0 and 300 gives 256.
  return ready_ ? std::clamp<int32_t>(driver_->get_param(MX_PARAM_INPUTS), 0, 256) : 0;
}

void Engine::set_thru(int input, int channel, int port) {
  if (!ready_) return;
  driver_->thru_channel(input, channel);
  driver_->thru_port(input, port);
}

void Engine::thru_off(int input) {
  // Only the channel is set, to -1 for none; the port chosen by set_thru stays.
  if (ready_) driver_->thru_channel(input, -1);
}

bool Engine::echo_on() const {
  // Asks the driver itself, not the copy in song.seqinfo, and is false without a driver.
  return ready_ && driver_->get_param(MX_PARAM_ECHO) != 0;
}

}  // namespace morvane::engine
