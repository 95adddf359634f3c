// The playback runs of morvane-cli play, render and record on a session.
#include "tools/play_command_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "song/song.h"

namespace morvane::cli {

// Runs a song on the loaded driver, from start-up to the last notification. open() must succeed
// first: it loads the driver, starts the session, puts a song in place and fixes the tick range
// that the runs read. play() and record() then share run(), which starts the engine and loops
// until it has stopped and its notifications are handled. Each round of that loop either sleeps
// until the driver's callback sets woken_ under mutex_, or moves the virtual clock on by itself,
// so the same loop serves real time and rendering.
PlaybackSession::PlaybackSession(CliHost& host) : session(host), host_(host) {}

PlaybackSession::~PlaybackSession() {
  // The callback captures this and uses mutex_ and waiting_, which are destroyed before session
  // because they are declared after it, so it is taken away before the shutdown begins.
  engine.on_notification_waiting = nullptr;
  session.shut_down();
  // Only a session that switched the virtual clock on switches it off, and only after the session
  // has shut down.
  if (virtual_clock_ && extras.use_virtual_clock) extras.use_virtual_clock(0);
}

bool PlaybackSession::open(const SessionOptions& o) {
  std::string error;
  driver_ = engine::load_driver_library(&error);
  if (!driver_) {
    std::fprintf(stderr, "morvane-cli: cannot load the MIDI driver: %s\n", error.c_str());
    return false;
  }
  engine::driver_extras(*driver_, extras);
  if (o.virtual_clock) {
    // Both entries are needed: one switches the clock, the other lets wait_for_notification() move
    // it. Without the second, time would stand still and the run loop would never reach the song's
    // end.
    if (!extras.use_virtual_clock || !extras.advance_clock) {
      std::fprintf(stderr, "morvane-cli: this driver has no virtual clock\n");
      return false;
    }
    extras.use_virtual_clock(1);
    virtual_clock_ = true;
  }
  // The flag matters as much as the notify: a notification that comes while the loop is busy
  // leaves woken_ set, so the next wait returns at once instead of sleeping through it.
  engine.on_notification_waiting = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
    waiting_.notify_one();
  };
  engine.windows_opened();
  if (!session.start_up([this] { return driver_; }) || session.engine_failed()) return false;
  // A command-line run leaves the configuration file as it found it.
  session.user.save_settings = 0;
  const int outputs = driver_->get_param(MX_PARAM_OUTPUTS);
  // The option is 0-based and the message 1-based: with 4 outputs, 4 is refused as "output 5". The
  // default -1 passes.
  if (o.output >= outputs) {
    std::fprintf(stderr, "morvane-cli: there is no output %d (the driver has %d)\n", o.output + 1,
                 outputs);
    return false;
  }
  // The capture starts before the song opens, so that it shows every message a receiver
  // connected to an output got: the set-up the open sends comes before the run's own.
  if (!o.capture.empty() &&
      (!extras.set_capture_path || !extras.set_capture_path(o.capture.c_str()))) {
    std::fprintf(stderr, "morvane-cli: the driver has no capture output to write %s\n",
                 o.capture.c_str());
    return false;
  }
  if (o.file.empty())
    session.new_song();
  else if (!host_.file_read(session.open(o.file)))
    return false;
  // Comes after the song is in place, so that it replaces the ports the song brought with it.
  if (o.output >= 0)
    for (song::TrkInfo& t : song.trkinfo) t.port = static_cast<int16_t>(o.output);
  set_range(o);
  sync_ = o.sync;
  if (sync_ != MX_SYNC_INTERNAL) driver_->set_param(MX_PARAM_SONG_BYTE_0, sync_ + 1);
  return true;
}

// A passage starts with the controllers and programs chased up to its start; its end is the
// engine's stop time.
void PlaybackSession::set_range(const SessionOptions& o) {
  // Needs the song already loaded, since the positions are turned into ticks by that song.
  end_ = engine::playing_end(song);
  if (o.from) {
    from_ = song::bbt_to_ticks(song, *o.from);
    song.seqinfo.chase = 1;
  }
  if (o.to) {
    const uint32_t to = song::bbt_to_ticks(song, *o.to);
    song.seqinfo.stop_on = 1;
    song.seqinfo.stop_time = to;
    // A --to past the end does not lengthen the run: with a playing end of 9600 and --to at 12000,
    // end_ stays 9600, while --to at 4800 makes it 4800.
    end_ = std::min(end_, to);
  }
}

bool take_range_option(std::span<char* const> args, size_t& i, SessionOptions& o) {
  const std::string_view word = args[i];
  // The bound is checked before i moves, so a trailing --from without a value is refused without
  // reading past the arguments.
  if ((word != "--from" && word != "--to") || i + 1 >= args.size()) return false;
  const std::optional<song::Bbt> position = parse_bbt(args[++i]);
  (word == "--from" ? o.from : o.to) = position;
  return position.has_value();
}

OutputCheck PlaybackSession::check_outputs(const SessionOptions& o) {
  std::vector<OutputState> outputs;
  MxDeviceInfo info{};
  // The driver is asked for index 0, 1, 2 and so on until it refuses one; without output_info the
  // list stays empty.
  for (int i = 0; extras.output_info && extras.output_info(i, &info); ++i)
    outputs.push_back({info.name, info.backend, info.state == MX_DEVICE_OPEN, info.reason});
  std::vector<int> used;
  // A track counts when it is set to play and holds more than its end event. Two tracks on one
  // port put that port in the list twice.
  for (int t = 0; t < song::NUM_TRACKS; ++t)
    if (song.trkinfo[t].status == song::STATUS_PLAY && song.patinfo[t].num_events > 1)
      used.push_back(song.trkinfo[t].port);
  return cli::check_outputs(outputs, used,
                            o.output >= 0 ? std::optional<int>(o.output) : std::nullopt);
}

int PlaybackSession::output_of_backend(const char* name) {
  MxDeviceInfo info{};
  // An output that matches but is not open is passed over, so -1 can also mean that the backend
  // exists but cannot play.
  for (int i = 0; extras.output_info && extras.output_info(i, &info); ++i)
    if (std::string_view(info.backend) == name && info.state == MX_DEVICE_OPEN) return i;
  return -1;
}

void PlaybackSession::wait_for_notification(int ms) {
  // Nothing sleeps here: each call moves the driver's clock by ms at once, 10 ms as 10000 units,
  // and virtual_ms_ keeps the sum for elapsed_ms().
  if (virtual_clock_) {
    extras.advance_clock(static_cast<int64_t>(ms) * 1000);
    virtual_ms_ += ms;
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns at the first notification or after ms, whichever comes first; the predicate keeps a
  // spurious wake-up from ending the wait early.
  waiting_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return woken_; });
  woken_ = false;
}

// The two clocks count from different origins, so only the difference between two calls means
// anything.
int64_t PlaybackSession::elapsed_ms() const {
  if (virtual_clock_) return virtual_ms_;
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

uint64_t PlaybackSession::subscriber_misses() {
  MxStatistics s{};
  // A driver without statistics, or one that fills in less than this structure, counts as 0, so
  // the difference run() takes stays 0 and no warning appears.
  if (!extras.get_statistics || extras.get_statistics(&s, sizeof s) < static_cast<int>(sizeof s))
    return 0;
  return s.subscriber_missed;
}

bool PlaybackSession::play(const std::function<bool()>& stop, const std::function<void()>& tick) {
  return run(false, stop, tick);
}

bool PlaybackSession::record(const std::function<bool()>& stop, const std::function<void()>& tick) {
  return run(true, stop, tick);
}

bool PlaybackSession::wait_for_outside_start(const std::function<bool()>& stop,
                                             const std::function<void()>& tick) {
  if (sync_ == MX_SYNC_INTERNAL) return true;
  std::fprintf(stderr, "morvane-cli: waiting for %s\n",
               sync_ == MX_SYNC_CLOCK ? "the MIDI clock's Start or Continue" : "MIDI time code");
  // Notifications are dispatched and tick runs while waiting, so the display stays live. A stop
  // here sends the transport key to end the wait, and run() still returns true because the start
  // itself had succeeded.
  while (!engine.running()) {
    wait_for_notification(10);
    engine.dispatch_notifications();
    tick();
    if (stop()) {
      engine.TransportKey('s');
      return false;
    }
  }
  return true;
}

bool PlaybackSession::run(bool recording, const std::function<bool()>& stop,
                          const std::function<void()>& tick) {
  // The driver's count is not reset for a run, so the value before it is subtracted at the end.
  const uint64_t misses_before = subscriber_misses();
  engine.SetSongPosition(from_);
  engine.MarkPositionDirty();
  bool started = false;
  if (recording) {
    engine.TransportKey('r');
    // The key press gives no result here, so the engine's state tells whether recording began.
    started = engine.recording();
  } else {
    engine.SetRunParams(false);
    started = engine.StartRun() != 0;
  }
  if (!started) {
    std::fprintf(stderr, "morvane-cli: the driver did not start\n");
    return false;
  }
  if (!wait_for_outside_start(stop, tick)) return true;
  // A recording with nothing to play goes on until it is stopped.
  const bool ends = !recording || end_ > from_;
  bool stopping = false;
  std::optional<int64_t> end_seen;  // when the position reached the song's end
  // The loop outlives the engine's stop until the waiting notifications are handled, because what
  // the engine still has to do at the end reaches it through them.
  while (engine.running() || engine.notifications_waiting() > 0) {
    wait_for_notification(10);
    engine.dispatch_notifications();
    tick();
    // The time is taken only on the first round at or past the end. If that is at 5000 ms, a run
    // still going at 7000 ms is stopped.
    if (ends && !end_seen && engine.song_position() >= end_) end_seen = elapsed_ms();
    const bool overrun = end_seen && elapsed_ms() - *end_seen >= TAIL_MS;
    if (!stopping && (stop() || overrun)) {
      // Stopping ends every note the driver started.
      engine.TransportKey('s');
      // Stops the key from being sent again in the rounds until the engine has come to rest.
      stopping = true;
    }
  }
  // Catches a notification that arrived after the loop's last check.
  engine.dispatch_notifications();
  if (const uint64_t missed = subscriber_misses() - misses_before)
    std::fprintf(stderr,
                 "morvane-cli: %llu messages did not reach an ALSA receiver that stalled or could "
                 "not take them; the other receivers got them\n",
                 static_cast<unsigned long long>(missed));
  return true;
}

}  // namespace morvane::cli
