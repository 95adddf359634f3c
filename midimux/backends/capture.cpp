// Capture lines: "<source> <tick> <port> <bytes> <scheduled_us> <actual_us>", bytes as
// upper-case hex joined by '-', or END for the end-of-song record.
#include "midimux/backends/capture.h"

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
  }
  return "seq";
}

CaptureBackend::CaptureBackend(std::string path) : path_(std::move(path)) {}

CaptureBackend::~CaptureBackend() {
  std::lock_guard lock(m_);
  if (file_) std::fclose(file_);
}

std::string CaptureBackend::reason() const {
  if (!error_.empty()) return error_;
  if (!file_) return "no capture file set";
  return "writing " + path_;
}

bool CaptureBackend::set_path(const std::string& path, const std::string& header) {
  std::lock_guard lock(m_);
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
                            int64_t scheduled_us, int64_t actual_us) {
  std::lock_guard lock(m_);
  if (!file_) return;
  std::fprintf(file_, "%s %" PRIu32 " %d ", source_name(source), tick, port);
  if (!bytes) {
    std::fputs("END", file_);
  } else {
    for (size_t i = 0; i < n; ++i) std::fprintf(file_, i ? "-%02X" : "%02X", bytes[i]);
  }
  std::fprintf(file_, " %" PRId64 " %" PRId64 "\n", scheduled_us, actual_us);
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
