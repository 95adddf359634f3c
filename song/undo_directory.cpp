// The session's undo directory: made with a fresh name, checked through its own handle, and
// removed at the end only when its name still holds it.
#include "song/undo_directory.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace morvane::song {

namespace {

constexpr int DIRECTORY_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int FRESH_NAME_TRIES = 100;

FileIdentity identity_of(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Eight characters no other session will draw.
std::string random_name() {
  static constexpr char LETTERS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint8_t bytes[8];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(mix >>= 5);
  }
  std::string name;
  for (const uint8_t b : bytes) name += LETTERS[b % (sizeof LETTERS - 1)];
  return name;
}

// Opens name in at_fd as a directory of this user's that nobody else may enter; made says we
// have just made it, so its mode is set past the umask first. -1 with errno when it cannot
// be opened; taken says the name holds something else (a link, a file, another user's
// directory, one that others may enter).
int open_private(int at_fd, const char* name, bool made, bool& taken) {
  taken = false;
  const int fd = ::openat(at_fd, name, DIRECTORY_FLAGS);
  if (fd < 0) {
    taken = errno == ELOOP || errno == ENOTDIR;
    return -1;
  }
  struct stat st {};
  if (made) (void)::fchmod(fd, 0700);
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0700) {
    ::close(fd);
    taken = true;
    errno = EACCES;
    return -1;
  }
  return fd;
}

// mkdtemp beside a directory handle: prefix and a fresh random name, mode 0700. Its descriptor,
// or -1 with errno.
int make_fresh(int at_fd, const std::string& prefix, std::string& name) {
  for (int i = 0; i < FRESH_NAME_TRIES; ++i) {
    name = prefix + random_name();
    if (::mkdirat(at_fd, name.c_str(), 0700) == 0) {
      bool taken = false;
      return open_private(at_fd, name.c_str(), true, taken);
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

FileIdentity identity_of(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? identity_of(st) : FileIdentity{};
}

std::string UndoDirectory::user_directory(const std::string& temp_dir) {
  return temp_dir + "morvane-" + std::to_string(::geteuid());
}

int UndoDirectory::make(const std::string& temp_dir, std::string& where) {
  where = temp_dir;
  const int temp_fd = ::open(temp_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (temp_fd < 0) return errno;
  const std::string user = user_directory(temp_dir).substr(temp_dir.size());
  const bool made = ::mkdirat(temp_fd, user.c_str(), 0700) == 0;
  bool taken = false;
  const int user_fd =
      made || errno == EEXIST ? open_private(temp_fd, user.c_str(), made, taken) : -1;
  if (user_fd < 0 && !taken) {
    where = temp_dir + user;
    const int error = errno;
    ::close(temp_fd);
    return error;
  }
  std::string base = temp_dir;
  std::string prefix = user + "-";
  if (user_fd >= 0) {
    ::close(temp_fd);
    parent_fd_ = user_fd;
    base = temp_dir + user + "/";
    prefix.clear();
  } else {
    parent_fd_ = temp_fd;
  }
  fd_ = make_fresh(parent_fd_, prefix, name_);
  if (fd_ < 0) {
    const int error = errno;
    ::close(parent_fd_);
    parent_fd_ = -1;
    where = base;
    return error;
  }
  identity_ = identity_of(fd_);
  path_ = base + name_;
  return 0;
}

void UndoDirectory::remove_file(const char* name, FileIdentity identity) const {
  struct stat st {};
  if (fd_ >= 0 && identity.known() && ::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      identity_of(st) == identity)
    ::unlinkat(fd_, name, 0);
}

UndoDirectory::~UndoDirectory() {
  if (fd_ >= 0) {
    struct stat st {};
    if (::fstatat(parent_fd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        identity_of(st) == identity_)
      ::unlinkat(parent_fd_, name_.c_str(), AT_REMOVEDIR);
    ::close(fd_);
  }
  if (parent_fd_ >= 0) ::close(parent_fd_);
}

}  // namespace morvane::song
