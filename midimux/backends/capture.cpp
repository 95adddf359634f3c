// Capture lines: "<source> <tick> <port> <bytes> <scheduled_us> <actual_us>", bytes as
// upper-case hex joined by '-', or END for the end-of-song record.
#include "midimux/backends/capture.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace morvane::midimux {

const char* source_name(Source s) {
  switch (s) {
    case Source::SEQ:
      return "seq";
    case Source::DIRECT:
      return "direct";
    case Source::ECHO:
      return "echo";
    case Source::CLICK:
      return "click";
    case Source::DRIVER:
      return "driver";
    case Source::SYNC:
      return "sync";
  }
  return "seq";
}

CaptureBackend::CaptureBackend(std::string path) : path_(std::move(path)) {}

CaptureBackend::~CaptureBackend() {
  std::lock_guard lock(m_);
  write_held_before_close();
  if (file_) std::fclose(file_);
}

std::string CaptureBackend::reason() const {
  if (!error_.empty()) return error_;
  if (!file_) return "no capture file set";
  return "writing " + path_;
}

bool CaptureBackend::set_path(const std::string& path, const std::string& header) {
  std::lock_guard lock(m_);
  write_held_before_close();
  if (file_) std::fclose(file_);
  file_ = nullptr;
  path_ = path;
  error_.clear();
  if (path.empty()) return true;
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error_ = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  std::fputs(header.c_str(), file_);
  return true;
}

void CaptureBackend::record(Source source, uint32_t tick, int port, const uint8_t* bytes, size_t n,
                            int64_t scheduled_ns, int64_t actual_ns) {
  std::lock_guard lock(m_);
  if (!file_) return;
  if (origin_ns_ >= 0) return write(source, tick, port, bytes, n, scheduled_ns, actual_ns);
  // Sysex is sent only by the queue, which plays only while running: a held line is short.
  Line line{source, tick, port, {0, 0, 0}, 0, scheduled_ns, actual_ns};
  if (bytes) line.length = static_cast<uint8_t>(std::min<size_t>(n, sizeof line.bytes));
  if (bytes) std::memcpy(line.bytes, bytes, line.length);
  held_.push_back(line);
  if (held_.size() >= HOLD_LIMIT) {
    origin_ns_ = actual_ns;
    write_held();
  }
}

void CaptureBackend::set_origin(int64_t origin_ns) {
  std::lock_guard lock(m_);
  if (origin_ns_ >= 0) return;
  origin_ns_ = origin_ns;
  write_held();
}

// Lines still held when their file closes before any run started count back from the last.
void CaptureBackend::write_held_before_close() {
  if (held_.empty()) return;
  const int64_t origin = origin_ns_;
  origin_ns_ = held_.back().actual_ns;
  write_held();
  origin_ns_ = origin;
}

void CaptureBackend::write_held() {
  for (const Line& l : held_)
    if (file_)
      write(l.source, l.tick, l.port, l.length ? l.bytes : nullptr, l.length, l.scheduled_ns,
            l.actual_ns);
  held_.clear();
}

void CaptureBackend::write(Source source, uint32_t tick, int port, const uint8_t* bytes, size_t n,
                           int64_t scheduled_ns, int64_t actual_ns) {
  std::fprintf(file_, "%s %" PRIu32 " %d ", source_name(source), tick, port);
  if (!bytes) {
    std::fputs("END", file_);
  } else {
    for (size_t i = 0; i < n; ++i) std::fprintf(file_, i ? "-%02X" : "%02X", bytes[i]);
  }
  // Rounded towards minus infinity, so that a line just before the origin reads negative.
  const auto us = [&](int64_t ns) {
    const int64_t d = ns - origin_ns_;
    return d >= 0 ? d / 1000 : -((-d + 999) / 1000);
  };
  std::fprintf(file_, " %" PRId64 " %" PRId64 "\n", us(scheduled_ns), us(actual_ns));
  if (std::ferror(file_)) fail();
}

void CaptureBackend::flush() {
  std::lock_guard lock(m_);
  if (file_ && std::fflush(file_) != 0) fail();
}

// A file that cannot be written (a full disk) is closed, and the reason says so.
void CaptureBackend::fail() {
  error_ = "cannot write " + path_ + ": " + std::strerror(errno);
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace morvane::midimux
