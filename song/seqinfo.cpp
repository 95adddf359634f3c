// Copying settings records into the current settings.
#include "song/seqinfo.h"

namespace morvane::song {

void ApplySettings(SeqInfo& current, const SeqInfo& record) {
  current = record;
  current.punch_on = 0;
  current.punch_in = 0;
  current.punch_out = 0;
  current.tempo_max = 300;
  current.tempo_min = 1;
}

}  // namespace morvane::song
