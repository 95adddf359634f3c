// Note audition: an edited note sounds for half a second on the direct port, one at a time.
#include "engine/engine.h"

namespace morvane::engine {

void Engine::AuditionNote(int track, int port, const Event& event) {
  if (!ready_ || track < 0 || track >= song::NUM_TRACKS) return;
  if (audition_.sounding) StopAudition();
  host().start_timer(AUDITION_TIMER, 500, [this] { StopAudition(); });
  const int16_t chan = song.trkinfo[track].chan;
  const uint8_t status =
      chan != 0 ? static_cast<uint8_t>(event.kind() | ((chan - 1) & 0x0F)) : event.status;
  audition_ = {true, status, event.data1, port};
  send_direct(status, event.data1, event.data2, port);
}

void Engine::StopAudition() {
  if (!audition_.sounding) return;
  audition_.sounding = false;
  host().stop_timer(AUDITION_TIMER);
  if (ready_) send_direct(audition_.status, audition_.key, 0, audition_.port);
}

}  // namespace morvane::engine
