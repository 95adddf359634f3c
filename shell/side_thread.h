// Start-up work run beside the thread that starts it.
#pragma once

#include <functional>
#include <thread>

namespace morvane {

// Runs work on a thread of its own, kept off the CPU of the thread that made it: a new thread
// starts on its maker's CPU and shares it until the scheduler moves it, often only once the
// start-up is over. Destruction waits for the work.
class SideThread {
 public:
  explicit SideThread(std::function<void()> work);
  ~SideThread();
  SideThread(const SideThread&) = delete;
  SideThread& operator=(const SideThread&) = delete;
  // Waits for the work; true the first time only.
  bool wait();

 private:
  std::thread thread_;
};

}  // namespace morvane
