// Which notes the sequencer has started and not yet ended, per output, channel and key, so
// that stopping or jumping never leaves a note hanging.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace morvane::midimux {

class NoteTracker {
 public:
  explicit NoteTracker(size_t ports = 0) : sounding_(ports) {}

  void track(int port, const uint8_t* bytes, size_t n);
  // Calls end(port, status, key) once for every note still sounding, then forgets them all.
  void end_all(const std::function<void(int, uint8_t, uint8_t)>& end);

 private:
  std::vector<std::array<uint8_t, 16 * 128>> sounding_;
};

// Turns a MIDI byte stream (running status, system exclusive, real-time bytes anywhere) into
// whole messages.
class MidiParser {
 public:
  static constexpr size_t SYSEX_LIMIT = 1 << 20;
  using Sink = std::function<void(const uint8_t* bytes, size_t n)>;

  // Returns the number of sysex messages dropped as too long or cut short by a status.
  int feed(const uint8_t* bytes, size_t n, const Sink& sink);

 private:
  void start(uint8_t status, const Sink& sink);
  std::vector<uint8_t> message_;
  uint8_t running_ = 0;
  size_t expected_ = 0;  // data bytes the current message needs
  bool in_sysex_ = false;
  bool sysex_overflow_ = false;
};

}  // namespace morvane::midimux
