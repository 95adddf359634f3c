// What the driver needs of an output or input device: a few ports that take whole MIDI
// messages, input delivered through a sink, and a state with a reason users can read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "midimux/config.h"

namespace morvane::midimux {

// Input arriving on one of a backend's inputs: the input's local number and one whole
// message (or a run of bytes of one, for a long system exclusive message).
using InputSink = std::function<void(int local_input, const uint8_t* bytes, size_t n)>;

// A device's kind and the names of its outputs and inputs, as known before it starts.
struct DeviceNames {
  const char* kind;
  std::vector<std::string> outputs, inputs;
};

class Backend {
 public:
  virtual ~Backend() = default;

  virtual const char* kind() const = 0;
  // Whether the device started; reason() says why not (or notes something about it).
  virtual bool available() const = 0;
  virtual std::string reason() const { return {}; }
  // A device that starts in the background (others have started when they were made) begins
  // to once the driver has made all its devices, so that its start does not hold up theirs,
  // or later when the program asks (Core's DeviceStarts);
  // wait_started() returns once it has started or failed, when available() and reason() tell
  // which.
  virtual void begin_start() {}
  virtual void wait_started() {}

  virtual int output_count() const { return 0; }
  virtual std::string output_name(int local) const = 0;
  virtual int input_count() const { return 0; }
  virtual std::string input_name(int) const { return {}; }

  // One complete message to one of its outputs. False when the device failed; the driver
  // then closes the output and reports it, and failure_reason() tells why.
  virtual bool send(int local, const uint8_t* bytes, size_t n) = 0;
  virtual std::string failure_reason() const { return "the device stopped taking messages"; }

  // Starts delivering input (from the backend's own thread, if it has one).
  virtual void start_input(InputSink) {}
  // Where to count the messages that one receiver of an output missed while the others got
  // them (a backend with several receivers per output).
  virtual void count_misses_in(std::atomic<uint64_t>*) {}

  // Virtual clock only: the clock has reached now_ns; a renderer catches up to it before the
  // messages due at that moment are sent.
  virtual void advance_to(int64_t) {}
  // Virtual clock only: write the sound from now on into a WAV file; nullptr finishes it.
  virtual int render_wav(const char*, int64_t /*now_ns*/) { return 0; }
};

std::unique_ptr<Backend> make_null_backend();
std::unique_ptr<Backend> make_synth_backend(const Config& config, bool virtual_clock);
std::unique_ptr<Backend> make_alsa_backend(const Config& config, bool virtual_clock);

}  // namespace morvane::midimux
