// What morvane-cli play, render and record share: a session started on the loaded driver, a
// song or MIDI file opened in it, and the loop that handles the driver's notifications until
// the run ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "engine/driver_library.h"
#include "engine/engine.h"
#include "session/session.h"
#include "tools/cli_host.h"
#include "tools/play_command_options.h"

namespace morvane::cli {

struct SessionOptions {
  std::string file;  // empty: a new song
  bool virtual_clock = false;
  int output = -1;  // 0-based output every track plays on; -1 keeps the tracks' ports
  std::string capture;
  std::optional<song::Bbt> from, to;  // the passage to play; the whole song without them
  int sync = MX_SYNC_INTERNAL;        // --sync: the run waits for that source's start
};

// --from or --to and its BAR:BEAT:TICK at args[i], moving i onto the value; false when
// args[i] is neither or the value is malformed.
bool take_range_option(std::span<char* const> args, size_t& i, SessionOptions& options);

// After the song's end (or --to) a run goes on at most this long: the notes' release, and the
// bound of a run whose end never comes.
inline constexpr int TAIL_MS = 2000;

class PlaybackSession {
 public:
  explicit PlaybackSession(CliHost& host);
  ~PlaybackSession();

  // Loads the driver, starts the session on it and opens the file as File > Open does (a new
  // song without one); false with a message on stderr.
  bool open(const SessionOptions& options);
  // Plays from --from (else the start) until the song or --to ends, or stop() returns true;
  // tick runs after every round of notifications. A run still going TAIL_MS after the song's
  // end is stopped. False when the run could not start.
  bool play(const std::function<bool()>& stop, const std::function<void()>& tick);
  // The same run through the engine's recording path into the single selected track; with
  // nothing to play it goes on until stop() returns true. The take is kept or dropped as the
  // host answers "Save recording?".
  bool record(const std::function<bool()>& stop, const std::function<void()>& tick);
  // Whether the outputs the run uses can play (the one chosen, else the playing tracks').
  OutputCheck check_outputs(const SessionOptions& options);
  // The output whose backend is name, -1 when there is none.
  int output_of_backend(const char* name);
  // Where the run starts and the latest tick it plays to.
  uint32_t from_tick() const { return from_; }
  uint32_t end_tick() const { return end_; }

  session::Session session;
  song::Song& song = session.song;
  engine::Engine& engine = session.engine;
  engine::DriverExtras extras;

 private:
  bool run(bool recording, const std::function<bool()>& stop, const std::function<void()>& tick);
  void wait_for_notification(int ms);
  int64_t elapsed_ms() const;
  void set_range(const SessionOptions& options);
  // Under an outside source: waits until it starts the run; false when stop() came first.
  bool wait_for_outside_start(const std::function<bool()>& stop, const std::function<void()>& tick);
  // The driver's count of messages that one ALSA receiver missed while others got them.
  uint64_t subscriber_misses();

  CliHost& host_;
  std::shared_ptr<Driver> driver_;
  bool virtual_clock_ = false;
  std::mutex mutex_;
  std::condition_variable waiting_;
  bool woken_ = false;
  uint32_t from_ = 0, end_ = 0;
  int sync_ = MX_SYNC_INTERNAL;
  int64_t virtual_ms_ = 0;
};

}  // namespace morvane::cli
