// The driver behind the C entry points: its outputs and inputs, the shared blocks of the two
// ports, the transport and the scheduler that plays the queue on the driver's clock.
//
// Threads: on the real clock one driver thread sleeps to absolute deadlines and does all
// timed work; input threads of the backends hand their messages in; a device that starts in
// the background (the synth, the ALSA sequencer client) has a thread of its own until it is
// up, touching none of the driver's state; the program's thread calls the entry points. All
// state is guarded by one mutex, except the producer side of the sequencer and direct rings,
// which MxSend fills without taking it so that it never waits. Notifications are collected
// under the mutex and delivered after it is released, one at a time and in order, by
// whichever thread made them.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "midimux/backends/backend.h"
#include "midimux/backends/capture.h"
#include "midimux/clock.h"
#include "midimux/clock_follower.h"
#include "midimux/config.h"
#include "midimux/midimux.h"
#include "midimux/mtc_reader.h"
#include "midimux/notes.h"
#include "midimux/queue_reader.h"
#include "midimux/ring.h"
#include "midimux/stats.h"
#include "midimux/tempo_map.h"

namespace morvane::midimux {

using BackendFactory = std::function<std::unique_ptr<Backend>(const std::string& kind)>;

// When devices that start in the background begin: at the open, or once begin_device_starts
// (or whatever first needs them: a run, a device list, a render) asks.
enum class DeviceStarts { AtOpen, WhenBegun };

class Core {
 public:
  Core(const Config& config, int config_errors, bool virtual_clock, BackendFactory factory = {},
       DeviceStarts starts = DeviceStarts::AtOpen);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  int open_port(int kind, MxNotifyFn notify, void* context, MxBlockHeader* input,
                MxBlockHeader* output);
  // Returns true when no port is left open.
  bool close_port(int handle);

  int32_t get_param(int param);
  void set_param(int param, int32_t value);
  int output_name(char* buffer26, int index);
  int set_tempo_map(int handle, MxBlockHeader* block);
  int start();
  void stop();
  int send(int handle, const uint8_t* message, int port);
  void locate(int64_t ticks);
  void locate_ms(int64_t milliseconds);
  void ack_position();
  void fast_forward();
  void end_fast_forward();
  void thru_channel(int input, int channel);
  void thru_port(int input, int port);
  void reset();

  void begin_device_starts();
  Stats& stats() { return stats_; }
  bool output_info(int index, MxDeviceInfo& out);
  bool input_info(int index, MxDeviceInfo& out);
  int64_t now_us() const { return clock_->now_ns() / 1000; }
  int advance(int64_t microseconds);
  int inject_input(int input, const uint8_t* bytes, size_t n);
  int set_capture_path(const char* path);
  int render_wav(const char* path);

 private:
  struct OutputSlot {
    Backend* backend;
    int local;
    int state;
    std::string reason;
  };
  struct InputSlot {
    Backend* backend;
    int local;
    int thru_port = 0;
    int thru_channel = -1;
    MidiParser parser;
  };
  struct Notification {
    MxNotifyFn fn;
    void* context;
    uint32_t message, wparam;
    int32_t lparam;
  };
  struct ClickOff {
    int64_t due_ns;
    uint8_t bytes[3];
  };
  struct PendingInput {
    std::vector<uint8_t> bytes;  // the message as the input ring holds it, time included
    size_t written = 0;          // sysex: bytes already in the ring
  };

  // core.cpp: set-up, ports, the driver thread, notifications.
  void build_devices(BackendFactory factory);
  void settle_devices();
  void thread_main();
  void kick();
  void post(uint32_t message, uint32_t wparam, int32_t lparam);
  void flush();

  // scheduler.cpp: the timed work, all with the mutex held.
  void service(int64_t now);
  int64_t next_deadline(int64_t now);
  bool clicking() const;
  void play_song(int64_t now);
  void run_leadin(int64_t now);
  void report_position(int64_t now);
  void emit_queue_item(const QueueItem& item, int64_t due, int64_t now);
  void emit_click(uint32_t tick, bool accent, int64_t due, int64_t now);
  void flush_click_offs(int64_t now, bool all);
  void emit(Source source, int port, const uint8_t* bytes, size_t n, uint32_t tick, int64_t due,
            int64_t now);
  void fail_output(int port);

  // transport.cpp: position, anchors, runs, maps.
  int64_t position_sub(int64_t now) const;
  uint32_t position_tick(int64_t now) const;
  int64_t due_ns(uint32_t tick) const;
  int64_t due_at_fs(Femto fs) const;
  void anchor(int64_t subtick, int64_t at_ns);
  void anchor_at_fs(Femto fs, int64_t at_ns);
  void refresh_maps(int64_t now, bool force);
  void replace_maps(const TempoMap& tempo, const MeterMap& meter, int64_t now);
  void restart_clicks(uint32_t from_tick);
  void begin_leadin(int64_t now);
  void end_run(int64_t now, uint32_t position);
  void end_notes(int64_t now, uint32_t tick);
  void move_to(int64_t now, uint32_t tick);
  void set_speed(int64_t now, int speed);
  int64_t leadin_click_ns(int index) const;
  uint32_t smpte_frames() const;

  // sync.cpp: following an outside MIDI clock or time code, and sending ours.
  int sync_source() const;
  bool following_clock() const { return sync_source() == MX_SYNC_CLOCK; }
  std::vector<int> clock_out_ports() const;
  std::vector<int> mtc_out_ports() const;
  MtcRate mtc_out_rate() const;
  Femto smpte_offset_fs() const;
  int32_t followed_smpte_frames(bool absolute) const;
  bool take_sync(int input, const uint8_t* msg, size_t len, int64_t now);
  void take_clock_message(uint8_t status, const uint8_t* msg, int64_t now);
  void take_time_code(const MtcReading& reading, bool full_frame, int64_t now);
  void begin_external_run(int64_t now, uint32_t wparam);
  void check_sync(int64_t now);
  int64_t sync_deadline() const;
  uint32_t send_song_position(const std::vector<int>& ports, int64_t now);
  int64_t send_full_frame(const std::vector<int>& ports, int64_t now);
  void begin_sync_out(int64_t now);
  void send_sync_out(int64_t now);
  void stop_sync_out(int64_t now);
  void locate_sync_out(int64_t now, bool was_running);
  void emit_sync(const std::vector<int>& ports, const uint8_t* bytes, size_t n, uint32_t tick,
                 int64_t due, int64_t now);

  // input.cpp: time-stamping, the input ring, echo, the direct port's queue.
  void on_input(int input, const uint8_t* bytes, size_t n);
  void take_message(int input, const uint8_t* bytes, size_t n, int64_t now);
  void pump_input();
  void pump_direct(int64_t now);

  Config cfg_;
  bool virtual_;
  std::unique_ptr<Clock> clock_;
  Sleeper sleeper_;
  std::thread thread_;
  bool quit_ = false;
  std::atomic<bool> realtime_granted_{false};

  mutable std::mutex m_;
  Stats stats_;

  std::vector<std::unique_ptr<Backend>> backends_;
  std::vector<OutputSlot> outputs_;
  std::vector<InputSlot> inputs_;
  CaptureBackend* capture_ = nullptr;
  Backend* synth_ = nullptr;
  std::atomic<bool> settled_{false};  // every device has started or failed

  // Ports. The handles and rings are set while the program opens ports, before any other
  // entry point can run, and read without the mutex by MxSend.
  int next_handle_ = 64;
  std::atomic<int> seq_handle_{0}, direct_handle_{0};
  MxNotifyFn seq_notify_ = nullptr, direct_notify_ = nullptr;
  void* seq_context_ = nullptr;
  void* direct_context_ = nullptr;
  Ring seq_in_, seq_out_, direct_out_;
  QueueReader queue_;
  std::atomic<bool> starved_{false};
  std::atomic<bool> hold_{false};  // after a jump while running: wait for the refilled queue

  // Parameters.
  int32_t tempo_ = 120, beats_ = 4, beat_ticks_ = 480;
  int32_t echo_ = 0, click_on_ = 0, click_accent_ = 1, click_sound_ = 1;
  int32_t leadin_on_ = 0, leadin_beats_ = 4;
  uint8_t song_bytes_[4] = {0, 0, 0, 0};

  // The maps and their source.
  MxBlockHeader* tempo_block_ = nullptr;
  int tempo_owner_ = 0;
  uint16_t tempo_guard_seen_ = 1;  // odd: never read
  TempoMap tempo_map_;
  MeterMap meter_map_;

  // Transport. Positions are subticks; times are the clock's nanoseconds.
  bool running_ = false;
  bool in_leadin_ = false;
  int speed_ = 1;
  int64_t stopped_sub_ = 0;
  int64_t anchor_sub_ = 0, anchor_ns_ = 0;
  Femto anchor_fs_ = 0;
  uint32_t counter_ = 0;  // parameter 6 during a lead-in
  int leadin_next_ = 0, leadin_total_ = 0;
  int64_t leadin_start_ns_ = 0;
  Femto leadin_beat_fs_ = 0;
  uint32_t leadin_beat_ticks_ = 480, leadin_bar_beats_ = 4;
  uint32_t click_from_ = 0;
  std::vector<ClickOff> click_offs_;
  bool awaiting_ack_ = false;
  int64_t next_report_ns_ = 0, last_report_ns_ = 0;
  NoteTracker notes_;

  // Sync.
  ClockFollower follower_;
  MtcReader mtc_;
  int64_t sync_heard_ns_ = 0;  // the last clock or quarter frame, or the outside start
  int64_t mtc_quarters_ = -1;  // the time code received, in quarter frames
  MtcRate mtc_in_rate_ = MtcRate::FPS_30;
  bool sync_out_running_ = false;
  uint32_t next_clock_tick_ = 0;
  int64_t next_mtc_quarter_ = 0;

  std::deque<PendingInput> input_backlog_;
  size_t backlog_bytes_ = 0;
  uint64_t input_lost_ = 0;  // messages lost since the program was last told

  std::vector<Notification> pending_;
  bool dispatching_ = false;
};

}  // namespace morvane::midimux
