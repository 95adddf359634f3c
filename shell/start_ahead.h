// Start-up work that needs nothing of Qt, begun before the application object exists so that
// it runs while Qt starts.
#pragma once

#include "shell/side_thread.h"

namespace morvane {

// fontconfig reads its configuration and font caches, the slowest step of the start-up, on a
// thread of its own from construction on. Make one first thing in main(), before the
// application object.
class StartAhead {
 public:
  StartAhead();
  StartAhead(const StartAhead&) = delete;
  StartAhead& operator=(const StartAhead&) = delete;

  // Waits until fontconfig is set up: Qt's font database, filled after this, finds it ready
  // instead of reading it a second time.
  void wait_for_fontconfig();

 private:
  SideThread fontconfig_;
};

}  // namespace morvane
