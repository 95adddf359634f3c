// What morvane-cli play and render share: the engine on the loaded driver, a song or MIDI
// file read into it, and the loop that handles the driver's notifications until the run ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "engine/driver_library.h"
#include "engine/engine.h"
#include "tools/cli_host.h"

namespace morvane::cli {

struct SessionOptions {
  std::string file;
  bool virtual_clock = false;
  int output = -1;  // 0-based output every track plays on; -1 keeps the tracks' ports
  std::string capture;
  std::string render_wav;
};

class PlaybackSession {
 public:
  explicit PlaybackSession(CliHost& host);
  ~PlaybackSession();

  // Loads the driver, opens the engine and reads the file; false with a message on stderr.
  bool open(const SessionOptions& options);
  // Plays from the start until the song ends or stop() returns true; tick runs after every
  // round of notifications. False when the run could not start.
  bool play(const std::function<bool()>& stop, const std::function<void()>& tick);
  // The output whose backend is name, -1 when there is none.
  int output_of_backend(const char* name);
  // The latest end of any track, in ticks.
  uint32_t song_length() const;

  song::Song song;
  engine::Engine engine{song};
  engine::DriverExtras extras;

 private:
  void wait_for_notification(int ms);

  CliHost& host_;
  std::shared_ptr<Driver> driver_;
  bool virtual_clock_ = false;
  std::mutex mutex_;
  std::condition_variable waiting_;
  bool woken_ = false;
};

}  // namespace morvane::cli
