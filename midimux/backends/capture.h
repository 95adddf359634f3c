// The capture output: one line for every message the driver emits, on any output, with its
// source, tick, port, bytes and scheduled and actual times, in the capture file format.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "midimux/backends/backend.h"

namespace morvane::midimux {

// DRIVER: the note-offs the driver sends itself for the notes still sounding when a run ends
// or jumps, which no queue record asked for. SYNC: MIDI clock, transport and time code sent.
enum class Source { SEQ, DIRECT, ECHO, CLICK, DRIVER, SYNC };

class CaptureBackend : public Backend {
 public:
  explicit CaptureBackend(std::string path);
  ~CaptureBackend() override;

  const char* kind() const override { return "capture"; }
  bool available() const override { return true; }
  std::string reason() const override;
  int output_count() const override { return 1; }
  std::string output_name(int) const override { return "Capture"; }
  // Messages sent to the capture port itself go nowhere else; the line is written by the tap.
  bool send(int, const uint8_t*, size_t) override { return true; }

  // Starts a new file (closing the old one); an empty path stops writing.
  bool set_path(const std::string& path, const std::string& header);
  // Times are the driver clock's nanoseconds; a line says them in microseconds since the
  // origin. Lines that come before the origin is known wait, and are written once it is.
  // bytes == nullptr writes the end-of-song line.
  void record(Source source, uint32_t tick, int port, const uint8_t* bytes, size_t n,
              int64_t scheduled_ns, int64_t actual_ns);
  // The moment times count from (the run's start); only the first call counts.
  void set_origin(int64_t origin_ns);
  bool has_origin() const { return origin_ns_ >= 0; }
  void flush();

 private:
  struct Line {
    Source source;
    uint32_t tick;
    int port;
    uint8_t bytes[3];
    uint8_t length;  // 0: the end-of-song line
    int64_t scheduled_ns, actual_ns;
  };
  // Lines held for the origin: past this many, times count from the moment the hold ran full.
  static constexpr size_t HOLD_LIMIT = 1 << 16;

  void write(Source source, uint32_t tick, int port, const uint8_t* bytes, size_t n,
             int64_t scheduled_ns, int64_t actual_ns);
  void write_held();
  void write_held_before_close();
  void fail();
  std::mutex m_;
  std::string path_;
  std::string error_;
  FILE* file_ = nullptr;
  int64_t origin_ns_ = -1;
  std::vector<Line> held_;
};

const char* source_name(Source s);

}  // namespace morvane::midimux
