// A fixed table of the saves in progress that the signal handler reads without locks.
#include "files/save_cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <mutex>

namespace morvane::files::save_cleanup {

namespace {

// Keeps a table of running saves so that a fatal signal can undo them. A save claims a slot
// through watch_temp or watch_in_place and gives it back with forget; in between, on_signal may
// act on it. The atomic state guards the other fields: a slot is FILLING while they are written,
// and the handler acts only on TEMP and IN_PLACE.
enum State : int { FREE, FILLING, TEMP, IN_PLACE };

struct Slot {
  std::atomic<int> state{FREE};
  // A fixed array, so the handler can use the path without allocating memory or touching a string
  // that may be changing.
  char path[PATH_MAX];
  int target_fd;
  int backup_fd;
};

constexpr int CAUGHT[] = {SIGINT, SIGTERM, SIGHUP};
Slot slots[16];

void on_signal(int number) {
  for (Slot& s : slots) {
    const int state = s.state.load();
    if (state == TEMP) ::unlink(s.path);
    // The backup goes only after a complete copy; if the copy fails, it remains as the one whole
    // version of the old content.
    if (state == IN_PLACE && copy_whole(s.backup_fd, s.target_fd)) ::unlink(s.path);
  }
  // The signal ends the program as it would have without the handler.
  ::signal(number, SIG_DFL);
  ::raise(number);
}

void catch_signals() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int number : CAUGHT) {
      struct sigaction current {};
      if (::sigaction(number, nullptr, &current) != 0) continue;
      // SA_SIGINFO is tested first because sa_handler is meaningful only without it. An ignored
      // signal stays ignored.
      if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = on_signal;
      sigemptyset(&action.sa_mask);
      // The three signals block each other, so a second one cannot interrupt a restore halfway.
      for (int other : CAUGHT) sigaddset(&action.sa_mask, other);
      ::sigaction(number, &action, nullptr);
    }
  });
}

int claim(const std::string& path, int target_fd, int backup_fd, State state) {
  // The array must also hold the terminating null, hence >= and not >.
  if (path.size() >= PATH_MAX) return -1;
  catch_signals();
  for (int i = 0; i < static_cast<int>(std::size(slots)); ++i) {
    int expected = FREE;
    // The exchange lets just one thread take a free slot.
    if (!slots[i].state.compare_exchange_strong(expected, FILLING)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].target_fd = target_fd;
    slots[i].backup_fd = backup_fd;
    // Stored last, once the path and descriptors are complete.
    slots[i].state.store(state);
    return i;
  }
  return -1;
}

}  // namespace

int watch_temp(const std::string& temp) {
  return claim(temp, -1, -1, TEMP);
}

int watch_in_place(int target_fd, int backup_fd, const std::string& backup) {
  return claim(backup, target_fd, backup_fd, IN_PLACE);
}

void forget(int slot) {
  if (slot >= 0 && slot < static_cast<int>(std::size(slots))) slots[slot].state.store(FREE);
}

bool copy_whole(int from, int to) {
  // The cut comes first, so no tail of longer old content remains. With 20000 bytes the loop then
  // copies 16384, next 3616, and stops at a read of 0.
  if (::ftruncate(to, 0) != 0) return false;
  char buffer[16384];
  off_t at = 0;
  for (;;) {
    const ssize_t r = ::pread(from, buffer, sizeof buffer, at);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;
    for (ssize_t done = 0; done < r;) {
      const ssize_t w = ::pwrite(to, buffer + done, static_cast<size_t>(r - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      // A write of 0 counts as failure, or the loop could spin forever.
      if (w <= 0) return false;
      done += w;
    }
    at += r;
  }
  return ::fsync(to) == 0;
}

}  // namespace morvane::files::save_cleanup
