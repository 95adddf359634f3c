// A song, a recording host, the driver double and an engine opened on it; helpers that lay
// out tracks, read the play queue back as the driver would, and put MIDI input in the ring.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "song/EDIT.h"
#include "testing/fake_driver.h"
#include "testing/test_host.h"
#include "testing/track_setup.h"

namespace morvane::engine::testing {

using morvane::testing::FakeDriver;
using morvane::testing::TestHost;
using song::Event;
using song::make_event;

// Notices to the transport bar and the other non-view windows, in order.
struct RecordingUi : EngineUi {
  std::vector<Field> redraws;
  int tempo_dialog_refreshes = 0;
  std::vector<int> rows;
  void redraw(Field f) override { redraws.push_back(f); }
  void tempo_dialog_refresh() override { ++tempo_dialog_refreshes; }
  void track_row_changed(int track) override { rows.push_back(track); }
};

// The play queue as text, one item a line: "TIME HEX-BYTES @PORT", "TIME END @PORT".
inline std::vector<std::string> read_queue(MxBlockHeader* ring, bool consume = true) {
  std::vector<std::string> out;
  uint32_t r = ring_read_index(ring);
  const uint32_t w = ring_write_index(ring);
  const uint32_t cap = ring->capacity;
  const auto at = [&](uint32_t i) { return MX_BLOCK_DATA(ring)[(r + i) % cap]; };
  const auto waiting = [&] { return (w + cap - r) % cap; };
  const auto time_at = [&](uint32_t i) {
    return at(i) | (at(i + 1) << 8) | (at(i + 2) << 16) | (uint32_t(at(i + 3)) << 24);
  };
  char text[64];
  while (waiting() >= 8) {
    const uint8_t status = at(0);
    if (status == 0xF0) {
      uint32_t n = 6;
      std::string bytes = "F0";
      while (n < waiting() && at(n) < 0x80) {
        std::snprintf(text, sizeof text, "-%02X", at(n));
        bytes += text;
        ++n;
      }
      if (waiting() < n + 6) break;  // the trailer is not in yet
      std::snprintf(text, sizeof text, "%u %s-F7 @%d", time_at(2), bytes.c_str(), at(1));
      out.push_back(text);
      r = (r + n + 6) % cap;
      continue;
    }
    if (status == song::DATA_END)
      std::snprintf(text, sizeof text, "%u END @%d", time_at(2), at(1));
    else
      std::snprintf(text, sizeof text, "%u %02X-%02X-%02X @%d", time_at(2), status, at(6), at(7),
                    at(1));
    out.push_back(text);
    r = (r + 8) % cap;
  }
  if (consume) std::atomic_ref<uint16_t>(ring->read_index).store(static_cast<uint16_t>(r));
  return out;
}

// Messages sent on the driver's direct ports as "HEX-BYTES @PORT", in the order sent.
inline std::vector<std::string> direct_sends(const FakeDriver& d) {
  std::vector<std::string> out;
  size_t k = 0;
  char text[32];
  for (const FakeDriver::Call& c : d.calls) {
    if (c.name != "send") continue;
    const std::vector<uint8_t>& m = d.sent[k++];
    if (d.handle_kinds.at(static_cast<int>(c.args[0])) != MX_KIND_DIRECT) continue;
    std::snprintf(text, sizeof text, "%02X-%02X-%02X @%d", m[0], m[1], m[2], m[3]);
    out.push_back(text);
  }
  return out;
}

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() {
    song.host = &host;
    fake->models_running = true;
    fake->params[MX_PARAM_OUTPUTS] = 1;
    fake->params[MX_PARAM_BEAT_TICKS] = 480;
    fake->params[MX_PARAM_TEMPO] = 120;
    fake->params[MX_PARAM_BEATS] = 4;
    engine.ui = &ui;
    engine.windows_opened();
    EXPECT_EQ(engine.OpenEngine([this] { return fake; }), 1);
    EXPECT_EQ(engine.InitEngineSettings(), 1);
    // Pre-play sends are tested on their own; elsewhere they only add noise.
    song.seqinfo.zero_ctrls = song.seqinfo.send_volume = song.seqinfo.send_pan = 0;
    song.seqinfo.chase = 0;
  }

  // Installs events (sorted, DATA_END appended at end_time) as the track's array.
  void set_track(int track, std::vector<Event> events, uint32_t end_time) {
    morvane::testing::set_track_events(song, track, std::move(events), end_time);
  }

  std::vector<Event> track_events(int track) const {
    const song::PatInfo& p = song.patinfo[track];
    return std::vector<Event>(p.begaddr(), p.begaddr() + p.num_events);
  }

  // Cues to pos and fills the queue.
  void cue(uint32_t pos = 0) {
    engine.SetSongPosition(pos);
    engine.MarkPositionDirty();
    engine.Prefill();
  }

  // The play queue and the MIDI input ring as the driver sees them.
  MxBlockHeader* play_queue() const { return fake->output_ring(MX_KIND_SEQUENCER); }
  MxBlockHeader* input_ring() const { return fake->input_ring(MX_KIND_SEQUENCER); }

  std::vector<std::string> queue(bool consume = true) { return read_queue(play_queue(), consume); }

  // The driver reports a position while running.
  void report(int32_t position) { engine.handle_notification(MX_NOTIFY_POSITION, 0, position); }

  // MIDI input as the driver writes it: status, 4 time bytes, data.
  void input(std::vector<uint8_t> message, uint32_t time) {
    std::vector<uint8_t> bytes{message[0], uint8_t(time), uint8_t(time >> 8), uint8_t(time >> 16),
                               uint8_t(time >> 24)};
    bytes.insert(bytes.end(), message.begin() + 1, message.end());
    ASSERT_TRUE(ring_write(input_ring(), bytes));
  }
  void input_bytes(std::vector<uint8_t> bytes) { ASSERT_TRUE(ring_write(input_ring(), bytes)); }

  TestHost host;
  song::Song song;
  std::shared_ptr<FakeDriver> fake = std::make_shared<FakeDriver>();
  RecordingUi ui;
  Engine engine{song};
};

}  // namespace morvane::engine::testing
