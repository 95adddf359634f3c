// The capture output: one line for every message the driver emits, on any output, with its
// source, tick, port, bytes and scheduled and actual times, in the capture file format.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "midimux/backends/backend.h"

namespace morvane::midimux {

enum class Source { SEQ, DIRECT, ECHO, CLICK };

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
  // bytes == nullptr writes the end-of-song line.
  void record(Source source, uint32_t tick, int port, const uint8_t* bytes, size_t n,
              int64_t scheduled_us, int64_t actual_us);
  void flush();

 private:
  void fail();
  std::mutex m_;
  std::string path_;
  std::string error_;
  FILE* file_ = nullptr;
};

const char* source_name(Source s);

}  // namespace morvane::midimux
