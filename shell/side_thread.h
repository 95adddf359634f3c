// Start-up work run beside the thread that starts it. Header-only, so that the views, which
// the shell links, may run work on one too.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <functional>
#include <thread>

namespace morvane {

// Runs work on a thread of its own, kept off the CPU of the thread that made it: a new thread
// starts on its maker's CPU and shares it until the scheduler moves it, often only once the
// start-up is over. Destruction waits for the work.
class SideThread {
 public:
  explicit SideThread(std::function<void()> work) : thread_(std::move(work)) {
    cpu_set_t allowed;
    const int here = sched_getcpu();
    if (here < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    CPU_CLR(here, &allowed);
    if (CPU_COUNT(&allowed) > 0)
      pthread_setaffinity_np(thread_.native_handle(), sizeof allowed, &allowed);
  }
  ~SideThread() { wait(); }
  SideThread(const SideThread&) = delete;
  SideThread& operator=(const SideThread&) = delete;
  // Waits for the work; true the first time only.
  bool wait() {
    if (!thread_.joinable()) return false;
    thread_.join();
    return true;
  }

 private:
  std::thread thread_;
};

}  // namespace morvane
