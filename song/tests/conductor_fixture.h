// A song with a recording host for the conductor and time tests, with helpers to lay out the
// conductor and the meter map in a line and an engine stand-in that can be recording.
#pragma once

#include <initializer_list>
#include <ostream>
#include <vector>

#include "song/CONDUCT.h"
#include "song/tests/song_fixture.h"
#include "testing/fake_driver.h"

namespace morvane::song {

struct Rec {
  uint8_t status;
  uint32_t time;
  uint16_t value;
  bool operator==(const Rec&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rec& r) {
  char text[40];
  std::snprintf(text, sizeof text, "{%02X @%u %u}", r.status, static_cast<unsigned>(r.time),
                r.value);
  return out << text;
}

inline std::ostream& operator<<(std::ostream& out, const Bbt& b) {
  return out << b.bar << ':' << b.beat << ':' << b.tick;
}

inline bool operator==(const MeterEntry& a, const MeterEntry& b) {
  return a.bar == b.bar && a.beats == b.beats && a.beat_unit == b.beat_unit;
}

inline std::ostream& operator<<(std::ostream& out, const MeterEntry& m) {
  return out << "bar " << m.bar << ' ' << m.beats << '/' << m.beat_unit;
}

inline std::ostream& operator<<(std::ostream& out, const Smpte& t) {
  return out << format_smpte(t);
}

class FakeEngine : public EngineLink {
 public:
  void MarkPositionDirty() override { ++dirty; }
  bool recording() const override { return is_recording; }
  uint32_t song_position() const override { return position; }
  bool running() const override { return false; }

  bool is_recording = false;
  uint32_t position = 0;
  int dirty = 0;
};

class ConductorTest : public SongTest {
 protected:
  // Installs the records, an end marker at the last record's time appended, as a loaded
  // song would (the byte count in the header is set as loading sets it).
  void set_conductor(std::initializer_list<Rec> records) {
    ConductorEdit edit(song);
    uint32_t i = 0;
    uint32_t last = 0;
    for (const Rec& r : records) {
      song.conductor()[i++] = {r.status, r.time, r.value};
      last = r.time;
    }
    song.conductor()[i++] = {CONDUCTOR_END, last, 0};
    song.conductor_count = i;
  }

  // The conductor's records, the end marker included.
  std::vector<Rec> conductor() const {
    std::vector<Rec> out;
    for (uint32_t i = 0; i < song.conductor_count; ++i) {
      const ConductorRecord& r = song.conductor()[i];
      out.push_back({r.status, r.time, r.value});
    }
    return out;
  }

  // The records of one kind, in order.
  std::vector<Rec> of_kind(uint8_t kind) const {
    std::vector<Rec> out;
    for (const Rec& r : conductor())
      if (r.status == kind) out.push_back(r);
    return out;
  }

  uint16_t byte_count() { return song.tempo_block->header()->write_index; }
  uint16_t guard() { return song.tempo_block->header()->tempo_guard; }

  void use_engine() { song.engine = &engine; }
  void use_driver() { song.driver = &driver; }

  FakeEngine engine;
  testing::FakeDriver driver;
};

}  // namespace morvane::song
