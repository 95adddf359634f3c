// Whole-file reads, extension checks and the sequential file reader.
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include "song/text.h"

namespace morvane::files {

namespace {

constexpr size_t READ_BUFFER_BYTES = 1 << 16;

// Opens path for reading with its status in st: 0, or the errno (EISDIR for a folder,
// FILE_TOO_LARGE beyond the size limit), with nothing left open.
int open_for_reading(const std::string& path, int& fd, struct stat& st) {
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  else if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) > FILE_SIZE_LIMIT)
    error = FILE_TOO_LARGE;
  if (error) {
    ::close(fd);
    fd = -1;
  }
  return error;
}

// read(2), asked again when a signal interrupts it: the bytes read, 0 at the end of the
// file, or -1 with errno set.
ssize_t read_some(int fd, void* to, size_t n) {
  for (;;) {
    const ssize_t r = ::read(fd, to, n);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Reads up to capacity bytes (the file's size when it was opened) into to: a file that
// shrinks while it is read gives the bytes it still had, one that grows the bytes it had.
// 0, or the errno of a failed read; got counts the bytes read.
int read_up_to(int fd, uint8_t* to, size_t capacity, size_t& got) {
  got = 0;
  while (got < capacity) {
    const ssize_t r = read_some(fd, to + got, capacity - got);
    if (r < 0) return errno;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return 0;
}

}  // namespace

FileBytes read_whole_file(const std::string& path) {
  FileBytes out;
  int fd = -1;
  struct stat st {};
  out.error = open_for_reading(path, fd, st);
  if (out.error) return out;
  out.bytes.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
  size_t got = 0;
  out.error = read_up_to(fd, out.bytes.data(), out.bytes.size(), got);
  ::close(fd);
  out.bytes.resize(out.error ? 0 : got);
  return out;
}

int FileBuffer::open(const std::string& path) {
  int fd = -1;
  struct stat st {};
  int error = open_for_reading(path, fd, st);
  if (error) return error;
  const size_t capacity = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  data_.reset(new (std::nothrow) uint8_t[capacity ? capacity : 1]);
  if (!data_)
    error = ENOMEM;
  else
    error = read_up_to(fd, data_.get(), capacity, size_);
  ::close(fd);
  return error;
}

void report_read_failure(Host& host, int error, const std::string& path) {
  if (error == FILE_TOO_LARGE)
    ShowMessage(host, MSG_FILE_TOO_LARGE);
  else
    ReportFileError(host, open_error(error, path));
}

OpenFileRecord open_error(int errno_value, const std::string& path) {
  return OpenFileRecord{file_error_code(errno_value), path};
}

bool has_extension(std::string_view name, std::string_view ext) {
  return name.size() >= ext.size() &&
         song::equal_ignoring_case(name.substr(name.size() - ext.size()), ext);
}

std::string with_extension(const std::string& path, std::string_view ext) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const bool has_dot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_dot ? path.substr(0, dot) : path) + std::string(ext);
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

int FileReader::open(const std::string& path) {
  struct stat st {};
  if (const int error = open_for_reading(path, fd_, st)) return error;
  remaining_ = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  buffer_.resize(READ_BUFFER_BYTES);
  return 0;
}

bool FileReader::read(void* out, size_t n) {
  if (n > remaining_ || fd_ < 0) {
    remaining_ = 0;
    return false;
  }
  if (n == 0) return true;
  uint8_t* o = static_cast<uint8_t*>(out);
  const size_t buffered = std::min(n, fill_ - pos_);
  std::memcpy(o, buffer_.data() + pos_, buffered);
  pos_ += buffered;
  o += buffered;
  size_t left = n - buffered;
  while (left > 0) {
    if (left >= buffer_.size()) {
      const ssize_t r = read_some(fd_, o, left);
      if (r <= 0) {
        remaining_ = 0;
        return false;
      }
      o += r;
      left -= static_cast<size_t>(r);
      continue;
    }
    const ssize_t r = read_some(fd_, buffer_.data(), buffer_.size());
    if (r <= 0) {
      remaining_ = 0;
      return false;
    }
    fill_ = static_cast<size_t>(r);
    const size_t take = std::min(left, fill_);
    std::memcpy(o, buffer_.data(), take);
    pos_ = take;
    o += take;
    left -= take;
  }
  remaining_ -= n;
  return true;
}

bool FileReader::skip(uint64_t n) {
  uint8_t scratch[4096];
  while (n > 0) {
    const size_t step = static_cast<size_t>(std::min<uint64_t>(n, sizeof scratch));
    if (!read(scratch, step)) return false;
    n -= step;
  }
  return true;
}

}  // namespace morvane::files
