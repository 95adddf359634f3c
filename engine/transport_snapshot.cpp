// The read-only copy of the transport's state for the views.
#include "engine/engine.h"

namespace morvane::engine {

TransportSnapshot Engine::transport() const {
  TransportSnapshot t;
  t.running = running();
  t.recording = recording_;
  t.paused = paused_;
  t.start_pending = start_pending_;
  t.position = song_pos_;
  t.bbt = song::ticks_to_bbt(song, song_pos_);
  t.tempo = song.seqinfo.tempo;
  t.beats = song.seqinfo.beats;
  t.beat_unit = song.seqinfo.beat_unit;
  t.buttons = buttons_;
  return t;
}

}  // namespace morvane::engine
