// Saving by rename or in place with a backup copy, and the clean-up of what killed saves left.
#include "files/safe_file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/file_io.h"
#include "files/save_cleanup.h"
#include "song/messages.h"

namespace morvane::files {

namespace {

constexpr size_t WRITE_BUFFER_BYTES = 1 << 16;
constexpr int LINK_LIMIT = 40;  // as the system follows them

bool write_all(int fd, const uint8_t* p, size_t n, int& error) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (w == 0) {
      error = ENOSPC;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path with its symbolic links followed to the file they name, which need not exist.
std::string follow_links(std::string path) {
  for (int i = 0; i < LINK_LIMIT; ++i) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<size_t>(n) >= link.size()) return path;
    link.resize(static_cast<size_t>(n));
    path = link.starts_with('/') ? link : directory_of(path) + "/" + link;
  }
  return path;
}

// The temporary and backup files of a save are ".NAME.PID.SERIAL.tmp" and ".bak" beside it.
std::string companion_name(const std::string& folder, const std::string& base, unsigned serial,
                           const char* suffix) {
  return folder + "/." + base + "." + std::to_string(::getpid()) + "." + std::to_string(serial) +
         suffix;
}

unsigned next_serial() {
  static std::atomic<unsigned> serial{0};
  return serial.fetch_add(1);
}

// The process id in a companion's name of base with the suffix; 0 when the name is not one.
pid_t companion_owner(std::string_view name, const std::string& base, std::string_view suffix) {
  const std::string prefix = "." + base + ".";
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == name.size()) return 0;
  pid_t pid = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i == dot) continue;
    if (name[i] < '0' || name[i] > '9') return 0;
    if (i < dot) pid = pid * 10 + (name[i] - '0');
    if (pid > 1 << 30) return 0;
  }
  return pid;
}

// Removes the companions with the suffix that saves of ours left beside base: regular files
// of this user named for a process that no longer runs.
void remove_left_over(const std::string& folder, const std::string& base, const char* suffix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dfd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t pid = companion_owner(entry->d_name, base, suffix);
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlinkat(dfd, entry->d_name, 0);
  }
  ::closedir(dir);
}

bool writable_folder(const std::string& folder) {
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string temporary_folder() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

}  // namespace

SafeFileWriter::SafeFileWriter(std::string target)
    : target_(follow_links(std::move(target))), folder_(directory_of(target_)) {
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    fail(EISDIR, target_);
    return;
  }
  remove_left_over(folder_, base_name_of(target_), ".tmp");
  const bool folder_writable = writable_folder(folder_);
  if (!exists && !folder_writable) {
    fail(errno, folder_);
    return;
  }
  // The rename gives the file a new owner and leaves its other names on the old content.
  const bool rename_keeps_identity =
      !exists || (S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid());
  if (folder_writable && rename_keeps_identity && open_replacement(exists ? &st : nullptr)) return;
  if (exists) {
    open_in_place(folder_writable);
  } else {
    fail(error_, folder_);
  }
}

SafeFileWriter::~SafeFileWriter() {
  discard();
}

void SafeFileWriter::fail(int error, const std::string& blamed) {
  error_ = error ? error : EIO;
  blamed_ = blamed;
}

bool SafeFileWriter::open_replacement(const struct stat* existing) {
  const std::string base = base_name_of(target_);
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temp_ = companion_name(folder_, base, next_serial(), ".tmp");
    // A new file takes the mode the umask allows; an existing one keeps its own mode.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existing ? 0600 : 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error_ = errno;
    temp_.clear();
    return false;
  }
  watch_ = save_cleanup::watch_temp(temp_);
  if (existing) {
    struct stat made {};
    const bool group_kept = ::fstat(fd_, &made) == 0 && (made.st_gid == existing->st_gid ||
                                                         ::fchown(fd_, -1, existing->st_gid) == 0);
    if (!group_kept || ::fchmod(fd_, existing->st_mode & 07777) != 0) {
      discard();  // in place keeps what the rename cannot
      error_ = 0;
      return false;
    }
  }
  buffer_.resize(WRITE_BUFFER_BYTES);
  return true;
}

void SafeFileWriter::open_in_place(bool folder_writable) {
  in_place_ = true;
  fd_ = ::open(target_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) {
    fail(errno, target_);
    return;
  }
  buffer_.resize(WRITE_BUFFER_BYTES);
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    truncated_ = true;  // a device or pipe: nothing a copy could keep, nothing to cut
    return;
  }
  if (!make_backup(folder_writable)) error_ = errno ? errno : EIO;
}

bool SafeFileWriter::make_backup(bool folder_writable) {
  if (folder_writable) {
    for (int attempt = 0; attempt < 100 && backup_fd_ < 0; ++attempt) {
      backup_ = companion_name(folder_, base_name_of(target_), next_serial(), ".bak");
      backup_fd_ = ::open(backup_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (backup_fd_ < 0 && errno != EEXIST) break;
    }
  } else {
    backup_ = temporary_folder() + "/morvane-backup-XXXXXX";
    backup_fd_ = ::mkostemp(backup_.data(), O_CLOEXEC);
  }
  if (backup_fd_ < 0) {
    backup_.clear();
    return false;
  }
  if (!save_cleanup::copy_whole(fd_, backup_fd_)) return false;
  watch_ = save_cleanup::watch_in_place(fd_, backup_fd_, backup_);
  return true;
}

// In place, the previous content leaves the target only when the first new byte goes in.
bool SafeFileWriter::prepare_target() {
  if (!in_place_ || truncated_) return true;
  truncated_ = true;
  if (::ftruncate(fd_, 0) == 0) return true;
  error_ = errno;
  return false;
}

void SafeFileWriter::write(const void* data, size_t n) {
  if (!ok() || n == 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (n >= buffer_.size()) {
    if (flush()) write_all(fd_, p, n, error_);
    return;
  }
  if (used_ + n > buffer_.size() && !flush()) return;
  std::memcpy(buffer_.data() + used_, p, n);
  used_ += n;
}

bool SafeFileWriter::flush() {
  if (!ok() || !prepare_target()) return false;
  if (used_ == 0) return true;
  const bool written = write_all(fd_, buffer_.data(), used_, error_);
  used_ = 0;
  return written;
}

bool SafeFileWriter::commit() {
  if (fd_ < 0) return false;
  const bool saved = in_place_ ? finish_in_place() : finish_replacement();
  if (saved) remove_left_over(folder_, base_name_of(target_), ".bak");
  return saved;
}

bool SafeFileWriter::finish_replacement() {
  if (flush() && ::fsync(fd_) != 0) error_ = errno;
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  if (error_ == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) error_ = errno;
  if (error_ != 0) {
    discard();
    return false;
  }
  save_cleanup::forget(watch_);
  watch_ = -1;
  temp_.clear();
  // The rename is durable once the folder is synced.
  const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool SafeFileWriter::finish_in_place() {
  // A device or pipe written in place may not sync (EINVAL); what it took is all there is.
  if (flush() && ::fsync(fd_) != 0 && errno != EINVAL) error_ = errno;
  if (error_ != 0) {
    discard();
    return false;
  }
  save_cleanup::forget(watch_);
  watch_ = -1;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (backup_fd_ >= 0) {
    ::close(backup_fd_);
    ::unlink(backup_.c_str());
    backup_fd_ = -1;
    backup_.clear();
  }
  return closed;
}

// Ends an unfinished save with the target as it was: the temporary file removed, or the
// previous content written back from the backup copy, which goes once that succeeded.
void SafeFileWriter::discard() {
  const bool restored = !truncated_ || backup_fd_ < 0 || save_cleanup::copy_whole(backup_fd_, fd_);
  save_cleanup::forget(watch_);
  watch_ = -1;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  if (backup_fd_ >= 0) {
    ::close(backup_fd_);
    if (restored) ::unlink(backup_.c_str());
  }
  backup_fd_ = -1;
  in_place_ = truncated_ = false;
}

bool failed_to_open(Host& host, const SafeFileWriter& out) {
  if (out.is_open()) return false;
  ReportFileError(host, open_error(out.error(), out.blamed()));
  return true;
}

}  // namespace morvane::files
