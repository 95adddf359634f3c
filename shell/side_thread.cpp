// The thread kept off its maker's CPU.
#include "shell/side_thread.h"

#include <pthread.h>
#include <sched.h>

namespace morvane {

// Starts the work at once, then bars its thread from the CPU the maker is on now; destruction
// joins it.
SideThread::SideThread(std::function<void()> work) : thread_(std::move(work)) {
  cpu_set_t allowed;
  const int here = sched_getcpu();
  if (here < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  CPU_CLR(here, &allowed);
  // With a single allowed CPU the set is now empty, so the affinity stays unchanged.
  if (CPU_COUNT(&allowed) > 0)
    pthread_setaffinity_np(thread_.native_handle(), sizeof allowed, &allowed);
}

SideThread::~SideThread() {
  wait();
}

bool SideThread::wait() {
  if (!thread_.joinable()) return false;
  thread_.join();
  return true;
}

}  // namespace morvane
