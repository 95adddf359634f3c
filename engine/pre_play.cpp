// The messages sent at once on the direct port before a run: controller reset, banks and
// programs, volumes, pans, and the controller chase up to the song position.
#include <algorithm>

#include "engine/engine.h"

namespace morvane::engine {

namespace {

uint8_t channel_of(const song::TrkInfo& t) {
  return static_cast<uint8_t>((t.chan - 1) & 0x0F);
}

uint8_t data_byte(int value) {
  return static_cast<uint8_t>(std::clamp(value, 0, 127));
}

}  // namespace

void Engine::send_direct(uint8_t status, uint8_t data1, uint8_t data2, int port) {
  const uint8_t message[3] = {status, data_byte(data1), data_byte(data2)};
  driver_->send(direct_handle_, message, port);
}

// Every channel of every output back to its resting controllers.
void Engine::zero_controllers() {
  const int outputs = std::clamp<int32_t>(driver_->get_param(MX_PARAM_OUTPUTS), 0, 256);
  for (int port = 0; port < outputs; ++port) {
    for (uint8_t n = 0; n < 16; ++n) {
      send_direct(0xB0 + n, 0x79, 0x00, port);
      send_direct(0xB0 + n, 0x01, 0x00, port);
      send_direct(0xE0 + n, 0x01, 0x40, port);
      send_direct(0xB0 + n, 0x08, 0x40, port);
      send_direct(0xB0 + n, 0x0A, 0x40, port);
      send_direct(0xB0 + n, 0x07, 0x7F, port);
    }
  }
}

void Engine::PrePlaySends() {
  if (!ready_) return;
  const song::SeqInfo& s = song.seqinfo;
  if (s.zero_ctrls) zero_controllers();
  const auto playing_with_channel = [&](const song::TrkInfo& t) {
    return t.status == song::STATUS_PLAY && t.chan != 0;
  };
  if (s.send_patch) {
    for (const song::TrkInfo& t : song.trkinfo) {
      if (!playing_with_channel(t)) continue;
      const uint8_t c = channel_of(t);
      if (t.bank != 0) {
        send_direct(0xB0 + c, 0x00, data_byte((t.bank - 1) / 128), t.port);
        send_direct(0xB0 + c, 0x20, data_byte((t.bank - 1) % 128), t.port);
      }
      if (t.patch != 0) send_direct(0xC0 + c, data_byte(t.patch - 1), 0, t.port);
    }
  }
  if (s.send_volume) {
    for (const song::TrkInfo& t : song.trkinfo)
      if (playing_with_channel(t) && t.volume != 0)
        send_direct(0xB0 + channel_of(t), 0x07, data_byte(t.volume - 1), t.port);
  }
  if (s.send_pan) {
    // A stored pan of 128 (the far right end of the track sheet's scale) goes out as 127.
    for (const song::TrkInfo& t : song.trkinfo)
      if (playing_with_channel(t))
        send_direct(0xB0 + channel_of(t), 0x0A, data_byte(t.pan), t.port);
  }
  if (s.chase) Chase();
}

void Engine::Chase() {
  if (!ready_) return;
  for (int i = 0; i < song::NUM_TRACKS; ++i) {
    const song::TrkInfo& t = song.trkinfo[i];
    if (t.status == song::STATUS_PLAY && t.mode != song::MODE_SETUP) chase_track(i);
  }
}

// Sends every controller and program change of the track played up to song_pos, following
// links and loop repeats as the feeder does.
void Engine::chase_track(int track) {
  const song::TrkInfo& t = song.trkinfo[track];
  const song::Event* own = song.patinfo[track].begaddr();
  const song::Event* linked = t.mode == song::MODE_LINK ? linked_start(track, 0) : nullptr;
  const song::Event* e = linked ? linked : own;
  uint32_t offset = 0;
  int link = 0;
  while (e->time + offset <= song_pos_) {
    if (e->is_end()) {
      const song::Event* next = t.mode == song::MODE_LINK && link < song::LINK_SLOTS - 1
                                    ? linked_start(track, link + 1)
                                    : nullptr;
      if (next) {
        ++link;
      } else if (t.mode == song::MODE_LOOP && e->time > 0) {
        next = own;
      } else {
        return;
      }
      offset += e->time;
      e = next;
      continue;
    }
    const uint8_t kind = e->kind();
    if (!e->is_marked() && (kind == 0xB0 || kind == 0xC0)) {
      const uint8_t status = t.chan != 0 ? static_cast<uint8_t>(kind | channel_of(t)) : e->status;
      send_direct(status, e->data1, kind == 0xB0 ? e->data2 : 0, t.port);
    }
    ++e;
  }
}

}  // namespace morvane::engine
