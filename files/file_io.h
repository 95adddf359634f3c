// Plain file access for every reader and writer of the files library: whole-file reads with
// the system's error, a bounded cursor over bytes in memory, and (in safe_file_writer.h) the
// writer through which every save goes, so that a failed save never destroys a file.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/safe_file_writer.h"
#include "song/host.h"
#include "song/messages.h"

namespace morvane::files {

// The largest file any reader takes whole or in part: far above the largest real song or
// MIDI file (a few megabytes; the densest files in the wild some tens), and small enough
// that reading one never exhausts the machine. A larger file is refused before anything
// is allocated, with the error FILE_TOO_LARGE.
inline constexpr uint64_t FILE_SIZE_LIMIT = uint64_t{512} << 20;
inline constexpr int FILE_TOO_LARGE = EFBIG;
// "This file is too large to be a song (more than 512 MB)."
inline constexpr int MSG_FILE_TOO_LARGE = 119;

// The bytes of a file, read by its size, or the errno of the failed open or read.
struct FileBytes {
  std::vector<uint8_t> bytes;
  int error = 0;  // 0 when the whole file was read
};
FileBytes read_whole_file(const std::string& path);

// The bytes of a file in a buffer that is never zero-filled first, for the large files the
// MIDI reader takes in whole.
class FileBuffer {
 public:
  // 0 when the whole file was read, else the errno.
  int open(const std::string& path);
  std::span<const uint8_t> bytes() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
};

// The file-error record of a failed open, for ReportFileError.
OpenFileRecord open_error(int errno_value, const std::string& path);
// The failure of a song reader's open: message 119 for a file beyond the size limit, else the
// file error with the path.
void report_read_failure(Host& host, int error, const std::string& path);

// True when name ends in ext, compared in upper case (".MID", ".TXT").
bool has_extension(std::string_view name, std::string_view ext);
// The path with its extension (after the last '.' of the file name) replaced by ext.
std::string with_extension(const std::string& path, std::string_view ext);

// A little-endian cursor over bytes in memory. Every read checks the bounds: a read past
// the end sets the failed flag and gives zeros, so a reader can check once after a group.
class ByteCursor {
 public:
  ByteCursor(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  explicit ByteCursor(const std::vector<uint8_t>& v) : ByteCursor(v.data(), v.size()) {}

  size_t remaining() const { return static_cast<size_t>(end_ - p_); }
  bool failed() const { return failed_; }
  const uint8_t* here() const { return p_; }

  bool take(void* out, size_t n) {
    if (n > remaining()) {
      failed_ = true;
      if (n) std::memset(out, 0, n);
      p_ = end_;
      return false;
    }
    if (n) std::memcpy(out, p_, n);
    p_ += n;
    return true;
  }
  bool skip(size_t n) {
    if (n > remaining()) {
      failed_ = true;
      p_ = end_;
      return false;
    }
    p_ += n;
    return true;
  }
  uint8_t u8() {
    uint8_t v;
    take(&v, 1);
    return v;
  }
  uint16_t u16() {
    uint16_t v;
    take(&v, 2);
    return v;
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u32() {
    uint32_t v;
    take(&v, 4);
    return v;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  bool failed_ = false;
};

// Sequential reads from an open file with the file's size known, so that a count read from
// the file can be checked against the bytes that are left before anything is allocated.
// Small reads are buffered; large ones go straight into the caller's memory.
class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // 0 when open, else the errno.
  int open(const std::string& path);
  uint64_t remaining() const { return remaining_; }
  // False (and nothing more is read) when fewer than n bytes are left or a read fails.
  bool read(void* out, size_t n);
  bool skip(uint64_t n);
  template <class T>
  bool get(T& value) {
    return read(&value, sizeof value);
  }

 private:
  int fd_ = -1;
  uint64_t remaining_ = 0;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
  size_t fill_ = 0;
};

}  // namespace morvane::files
