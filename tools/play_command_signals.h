// The signals that would end morvane-cli while a run sounds (Ctrl-C, Ctrl-\, kill, a closed
// terminal or pipe): while a StopSignals lives each only asks the run to stop, so that the
// driver ends every sounding note before the program exits.
#pragma once

namespace morvane::cli {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();  // the previous handlers come back
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that asked to stop, 0 while none did.
  static int received();
};

}  // namespace morvane::cli
