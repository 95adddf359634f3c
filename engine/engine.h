// The sequencer engine: the driver's ports and shared blocks, the play cursors that keep the
// play queue filled, recording, the transport's logic, the options, tap tempo and audition.
//
// Everything here runs on the program's one thread. The driver calls notify_callback from
// its own threads; the callback only queues the notification, and dispatch_notifications
// handles the queue on the program's thread.
//
// The program wires it up so: Engine engine(song) once the song has its Host; OpenEngine,
// then InitEngineSettings whatever OpenEngine gave; set on_notification_waiting to post a
// wake-up to the main loop, which calls dispatch_notifications; set ui and undo; once the
// main windows exist call windows_opened, InstallTempoMap and start_engine_timer.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/rings.h"
#include "midimux/driver.hpp"
#include "song/CONDUCT.h"
#include "song/song.h"

namespace morvane::song {
class UndoFile;
}

namespace morvane::engine {

using song::Event;

// Per-track play state.
struct PlayInfo {
  const Event* cursor = nullptr;  // next event of the track to queue
  uint32_t offset = 0;            // added to event times: grows at each loop repeat or link
  bool sent = false;              // a Loop track queued an event since the last cue
  bool done = true;               // nothing more to play in this run
};

enum TransportButton { BUTTON_RECORD, BUTTON_PLAY, BUTTON_REWIND, BUTTON_FF, BUTTON_STOP };
inline constexpr int BUTTON_COUNT = 5;
struct ButtonState {
  bool enabled = true;
  bool down = false;
};

// Fields of the transport bar that the engine asks to be redrawn. CounterValue is the
// driver's counter (notification 0x1114, counter_notification_text) in the place of the
// bar:beat:tick counter.
enum class Field { All, Counters, CounterValue, Tempo, Meter, Sync, Buttons };

// The windows the engine talks to that are not registered views: the transport bar, the
// Tempo dialog and the track sheet's rows. The GUI implements it; every call is a notice.
class EngineUi {
 public:
  virtual ~EngineUi() = default;
  virtual void redraw(Field) {}
  virtual void tempo_dialog_refresh() {}
  virtual void track_row_changed(int /*track*/) {}
  virtual void tempo_window_changed() {}
  // The song position reached while playing, for the windows that follow it besides the
  // track views (which hear of it through CM_POSITION).
  virtual void tempo_window_position(uint32_t /*position*/) {}
  virtual void song_editor_position(uint32_t /*position*/) {}
  virtual void faders_position(uint32_t /*position*/) {}
};

// What the views read of the transport: a copy taken when asked, so no view holds the
// engine's state or changes it.
struct TransportSnapshot {
  bool running = false;        // the driver plays or records (parameter 7)
  bool recording = false;      // a take is being recorded
  bool paused = false;         // the record pause is on
  bool start_pending = false;  // a start waits for the direct output to drain
  uint32_t position = 0;       // the song position in ticks
  song::Bbt bbt;               // the song position as bar:beat:tick
  uint16_t tempo = 0, beats = 0, beat_unit = 0;
  std::array<ButtonState, BUTTON_COUNT> buttons{};
};

// Loads the driver; null when it cannot be loaded.
using DriverLoader = std::function<std::shared_ptr<Driver>()>;
std::shared_ptr<Driver> load_default_driver();
// The same, for a program that shows a window first: the driver's devices that start in the
// background (the synth loading its SoundFont) wait for Engine::begin_device_starts, or for
// the first run or device list, so that they do not slow the window's first frame.
std::shared_ptr<Driver> load_driver_deferring_starts();

// The latest tick a run of the song can reach: the longest track, a Link track's links
// added up, a Loop track's length beyond the others.
uint32_t playing_end(const song::Song& song);

// Keys of TransportKey besides characters.
inline constexpr int KEY_SPACE = 0x20;
inline constexpr int KEY_F2 = 0x1002;
inline constexpr int KEY_F3 = 0x1003;
inline constexpr int KEY_F4 = 0x1004;
inline constexpr int KEY_F5 = 0x1005;
inline constexpr int KEY_F6 = 0x1006;

// Timer ids the engine gives Host::start_timer.
inline constexpr int ENGINE_TIMER = 2;         // the 100 ms idle tick
inline constexpr int AUDITION_TIMER = 0x2A7;   // the one-shot 500 ms note audition
inline constexpr int TRANSPORT_TIMER = 0x2A1;  // auto-repeat of a held click on the bar
inline constexpr int DRAIN_TIMER = 0x2A2;      // StartRun waiting for the direct output
inline constexpr int DRAIN_STEP_MS = 10;
inline constexpr int DRAIN_LIMIT_MS = 2000;

// Commands sent to the active window for MIDI input while nothing records.
inline constexpr int CM_INPUT_NOTE_ON = 1200;
inline constexpr int CM_INPUT_CONTROL = 1201;
inline constexpr int CM_INPUT_PROGRAM = 1202;
inline constexpr int CM_INPUT_NOTE_OFF = 1203;

// The most records a take holds: a longer one could not be stored in a track anyway, and
// the bound keeps memory in check under a flood of input.
inline constexpr uint32_t TAKE_LIMIT = song::EVENT_LIMIT;
// The most data bytes one recorded system exclusive message keeps.
inline constexpr uint32_t SYSEX_INPUT_LIMIT = 1 << 20;

// The metronome and lead-in settings as the Metronome dialog edits them.
struct MetronomeOptions {
  uint16_t click_accent = 0, click_record = 0, click_play = 0, click_sound = 1;
  uint16_t leadin_beats = 0, leadin_record = 0, leadin_play = 0;
};

// The pre-play, transport and punch settings as the Controls dialog edits them: times as
// bar:beat:tick with the limits of their fields.
struct ControlsOptions {
  uint16_t chase = 0, zero_ctrls = 0, send_patch = 0, send_volume = 0, send_pan = 0;
  uint16_t start_on = 0, stop_on = 0, auto_rewind = 0, punch_on = 0;
  song::Bbt start_time, stop_time, punch_in, punch_out;
  uint32_t beat_max = 4;    // beats
  uint32_t tick_max = 479;  // 4 * resolution / beat_unit - 1
};

struct TapChoice {
  int track = 0;        // 0-63
  int beat_choice = 2;  // 0-5 for "1", "2", "4", "8", "16", "32"
};

// The fields of the transport bar a click steps (geometry/transport_geometry.h finds them).
enum class StepArea { Bar, Beat, Tick, Numerator, Denominator, Tempo };
// The key a transport button gives when clicked (Record 'r', Play 'p', Rewind 'w' ...).
int transport_button_key(int button);

class Engine : public song::EngineLink {
 public:
  explicit Engine(song::Song& song);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // song::EngineLink
  void MarkPositionDirty() override;
  bool recording() const override { return recording_; }
  uint32_t song_position() const override { return song_pos_; }

  // Set-up and shutdown.
  [[nodiscard]] int OpenEngine(const DriverLoader& load = load_default_driver);
  [[nodiscard]] int InitEngineSettings();
  void ApplySettings(const song::SeqInfo& record);
  void SendSettings(const song::SeqInfo& record);
  void CloseEngine();
  bool driver_ready() const { return ready_; }
  // Begins what load_driver_deferring_starts held back; nothing when nothing is held back.
  void begin_device_starts();
  bool running() const override;  // driver parameter 7
  TransportSnapshot transport() const;
  // Start-up has created the main windows: from now on notifications reach them.
  void windows_opened() { windows_ready_ = true; }
  bool windows_ready() const { return windows_ready_; }
  // Starts the 100 ms idle tick through the host (start-up does it once).
  void start_engine_timer();
  void engine_timer_tick();

  // Driver notifications.
  static void notify_callback(void* context, uint32_t message, uint32_t wparam, int32_t lparam);
  void dispatch_notifications();
  int handle_notification(uint32_t message, uint32_t wparam, int32_t lparam);
  size_t notifications_waiting();
  // Removes the queued notifications of one kind; returns how many there were.
  size_t drop_pending(uint32_t message);

  // Playback.
  // Moves the song position without cueing (the next start or MarkPositionDirty does).
  void SetSongPosition(uint32_t ticks) { song_pos_ = ticks; }
  // The play cursors are stale: the next start cues them from the song position again.
  bool position_dirty() const { return pos_dirty_; }
  void ResetPlayCursors();
  void CueToPosition();
  void Prefill();
  void FeedQueue();
  void LocateDriver();
  void PrePlaySends();
  void Chase();
  int StartRun();
  void StopRun();
  void Rewind();
  void RewindToZero();
  void InstallTempoMap();

  // Recording.
  void StartRecording();
  void RecordInput();
  void AppendToTake(const Event* record);
  void FinishRecording();
  int FixHangingNotes(std::vector<Event>& array);

  // Transport.
  void TransportKey(int key);
  void SetButtonDown(int index);
  void SetRunParams(bool recording_run);
  void StopHandling();
  using StepArea = engine::StepArea;
  void TransportStep(StepArea area, bool up);
  // A mouse button pressed on a click area steps once, again after 500 ms, then every
  // 100 ms until it is released.
  void TransportPress(StepArea area, bool up);
  void TransportRelease();
  // The counters' texts; nullopt when the field need not be redrawn.
  std::optional<std::string> bbt_counter_text();
  std::optional<std::string> smpte_counter_text();
  std::string counter_notification_text();
  std::string sync_text();
  // Forgets what the counters show, so the next bbt_counter_text and smpte_counter_text
  // give their texts whatever the position (a bar drawn afresh).
  void forget_shown_counters();

  // Locate steps.
  void next_measure();
  void previous_measure();
  void forward_measures(uint32_t n);
  void back_measures(uint32_t n);
  void go_to_last_event();
  void go_to_track_end(int track);
  void locate_bbt(song::Bbt position);
  void locate_smpte(song::Smpte time);

  // Options.
  MetronomeOptions metronome_options();
  void apply_metronome_options(const MetronomeOptions& options);
  ControlsOptions controls_options();
  void apply_controls_options(const ControlsOptions& options);
  void toggle_echo();
  void toggle_record_tempo();
  void toggle_multi_track_record() { multi_track_record_ = !multi_track_record_; }
  bool multi_track_record() const { return multi_track_record_; }
  // Options > Disable Playback: position reports and moves are ignored, nothing is fed.
  void toggle_disable_playback() { disable_playback_ = !disable_playback_; }
  bool playback_disabled() const { return disable_playback_; }
  // The SMPTE counter's frame rate (0 = 30, 1 = 25, 2 = 24 frames per second) and whether it
  // counts from the song's start (0) or absolutely (1).
  int smpte_rate() const { return smpte_rate_; }
  int smpte_absolute() const { return smpte_absolute_; }
  void set_smpte_display(int rate, int absolute);
  // This program owns the driver's tempo map (InstallTempoMap got it, nobody took it since).
  bool tempo_map_owned() const { return tempo_owned_; }

  // Tap Tempo; returns 1 when the song was re-timed.
  [[nodiscard]] int TapTempo(const TapChoice& choice);
  TapChoice tap_choice_default() const;

  // The driver's ports: one channel message out of the direct output now (data bytes up to
  // 127), the number of outputs and inputs (0 without a driver), and an input's thru: to a
  // channel (0-15, -1 none) of an output port, or off with the port left as it is.
  void send_direct(uint8_t status, uint8_t data1, uint8_t data2, int port);
  int output_count() const;
  int input_count() const;
  void set_thru(int input, int channel, int port);
  void thru_off(int input);
  // Whether MIDI input is echoed to the outputs (driver parameter 9); set_echo keeps it in
  // the song's settings and, with a driver, tells the driver.
  bool echo_on() const;
  void set_echo(bool on);

  // Note audition.
  void AuditionNote(int track, int port, const Event& event);
  void StopAudition();

  // Set-once wiring the session does (see the top of this file).
  song::Song& song;  // the song played and recorded into; given at construction
  Host& host() { return *song.host; }
  EngineUi* ui = nullptr;  // the transport bar, the Tempo dialog and the track sheet's rows
  // The program's undo file; recording and Tap Tempo take their snapshots in it.
  song::UndoFile* undo = nullptr;
  // Called from any thread when a notification has been queued.
  std::function<void()> on_notification_waiting;

 private:
  friend class EngineProbe;  // the engine's tests set up states no operation reaches

  struct Notification {
    uint32_t message, wparam;
    int32_t lparam;
  };
  // The system exclusive event being streamed into the queue.
  struct SysexStream {
    uint16_t block = 0;
    uint16_t index = 0;
    int stage = 0;  // 0 start, 1 inside the data, 2 data done
    uint8_t port = 0;
  };

  void release_open_steps();
  void parameter_changed(uint32_t param, int32_t value);
  // The selected track's channel or port as the driver posted it (high word of lParam).
  void track_setting_posted(uint32_t param, uint32_t high);
  void output_failed(int32_t port);
  void position_report(int32_t position);
  void position_moved(int32_t position);
  void redraw(Field field) {
    if (ui) ui->redraw(field);
  }

  // Feed helpers (SEQ.cpp).
  const Event* first_event_of(int track) const;
  const Event* linked_start(int track, int link) const;
  bool next_link(int track, const Event*& cursor);
  const Event* array_end(int track) const;
  void cue_linear(int track, uint32_t p);
  void cue_loop(int track, uint32_t p);
  bool queue_end_record(int track, uint32_t time);
  bool end_of_track(int track, int candidates, int linear_candidates);
  uint64_t queue_key(int track) const;
  void update_key(int track);
  void rebuild_keys();
  enum class Fed { Next, Full };
  Fed feed_event(int track);
  bool write_sysex(int track, const Event& e, uint32_t time);
  bool stream_sysex();
  void zero_controllers();
  void chase_track(int track);

  // Recording helpers (RECORD.cpp).
  int read_message(Event& record);
  void store_record(const Event& record);
  void finish_sysex_input();
  void input_to_commands();
  bool apply_take(bool keep);
  // The driver lost input (its backlog was full): told at once, or at the end of a recording.
  void input_lost_posted(int32_t count);
  void report_lost_input();
  bool install_take(std::vector<Event>& array);
  std::unique_ptr<Event[]> recorded_array(std::vector<Event>& a, bool replace, uint32_t& count);
  void release_chains(std::span<const Event> events);
  uint32_t close_hanging_notes(std::vector<Event>& a, uint32_t latest);

  // Starting a run (SEQ.cpp): the timer step that waits for the direct output to drain.
  void drain_step();
  void cancel_pending_start();
  int start_driver();
  // A recording whose run could not start.
  void abandon_recording();

  // Transport helpers.
  void pause_key();
  bool play_key(bool fast);
  bool record_key();
  void stop_key();
  void step_position(StepArea area, bool up);
  void locate_to(uint32_t ticks);

  // Options and start-up.
  bool windows_ready_ = false;       // start-up has created the main windows
  bool disable_playback_ = false;    // Options > Disable Playback
  int skip_click_ = 0;               // driver echoes of parameter 10 (the click) to ignore
  int skip_leadin_ = 0;              // driver echoes of parameter 27 (the lead-in) to ignore
  bool multi_track_record_ = false;  // a take goes to every selected track
  int smpte_rate_ = 0;               // 0 = 30, 1 = 25, 2 = 24 frames per second
  int smpte_absolute_ = 0;           // 0 relative to the song's start, 1 absolute

  // Playback state.
  uint32_t song_pos_ = 0;    // the song position in ticks
  bool pos_dirty_ = true;    // the play cursors must be cued again before the next feed
  uint32_t idle_ticks_ = 0;  // engine timer ticks since the last cue, for the idle re-cue
  bool own_locate_ = false;  // the next position-moved answer is to our own locate
  std::array<PlayInfo, song::NUM_TRACKS> playinfo_{};  // each track's play cursor
  int last_track_ = -1;         // the highest track with something left to play
  bool end_reached_ = false;    // every track has queued its last event
  bool sysex_pending_ = false;  // a system exclusive message is still streaming out
  bool feeding_busy_ = false;   // a position report is topping up the queue
  bool tempo_owned_ = false;    // see tempo_map_owned
  int record_track_ = -1;       // the track the take goes to; -1 while nothing records

  // Recording state.
  std::vector<Event> take_;           // the records of the take so far
  bool take_full_ = false;            // the take reached TAKE_LIMIT; later input is dropped
  bool sysex_in_ = false;             // a system exclusive message is being received
  Event sysex_record_{};              // the record the received message becomes
  std::vector<uint8_t> sysex_bytes_;  // its data bytes so far
  uint32_t input_lost_ = 0;  // MIDI input messages the driver lost that the user was not told of

  // Transport state.
  std::array<ButtonState, BUTTON_COUNT> buttons_{};  // the transport bar's buttons
  bool paused_ = false;                              // the record pause is on
  uint32_t counter_unit_ = 480;                      // parameter 33 at the last StartRun
  uint32_t shown_pos_ = 0xFFFFFFFF;                  // the position the bar:beat:tick counter shows
  song::Bbt shown_bbt_{0, 0, 0};                     // and as bar:beat:tick
  uint32_t shown_seconds_ = 255;                     // the whole seconds the SMPTE counter shows

  // Note audition: the note sounding until AUDITION_TIMER fires.
  struct Audition {
    bool sounding = false;
    uint8_t status = 0, key = 0;
    int port = 0;
  } audition_;

  // The driver, its two ports and the blocks each port shares with it: the sequencer's
  // input ring brings MIDI input, its output ring is the play queue; a start waits for the
  // direct port's output ring to drain.
  std::shared_ptr<Driver> driver_;
  int seq_handle_ = 0;
  int direct_handle_ = 0;
  SharedBlock seq_input_, seq_output_, direct_input_, direct_output_;

  std::mutex queue_mutex_;
  std::deque<Notification> queue_;
  SysexStream stream_;
  std::array<uint64_t, 2 * song::NUM_TRACKS> keys_{};  // the feeder's tournament tree
  Event empty_track_ = song::end_event(0);
  // The tracks' generations when the play cursors were set: cursors into arrays that were
  // replaced or moved since then are never followed (the pointer rule of song/song.h).
  std::array<uint32_t, song::NUM_TRACKS> cued_generations_{};
  bool cursors_current() const;
  bool ready_ = false;
  bool recording_ = false;
  bool end_queued_ = false;     // the end-of-song record is in the queue since the last cue
  bool start_pending_ = false;  // StartRun waits for the direct output before starting
  int drain_waited_ = 0;        // milliseconds waited so far
};

}  // namespace morvane::engine
