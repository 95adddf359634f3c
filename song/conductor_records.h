// Records of the tempo and meter maps: the 7-byte conductor record, which is also what the
// driver reads in the shared tempo block, and the 6-byte meter map entry.
#pragma once

#include <cstdint>

namespace morvane::song {

inline constexpr uint8_t TEMPO_POINT = 0xF1;  // a tempo breakpoint, value in BPM
inline constexpr uint8_t METER_BEATS = 0xF2;  // beats per bar from this time on
inline constexpr uint8_t BEAT_TICKS = 0xF3;   // 1920 / beat_unit from this time on
inline constexpr uint8_t TEMPO_STEP = 0xF5;   // an interpolated tempo between two points
inline constexpr uint8_t CONDUCTOR_END = 0xFC;

inline constexpr uint32_t CONDUCTOR_LIMIT = 9100;  // records, the end marker included
inline constexpr uint32_t WHOLE_NOTE_TICKS = 1920;
inline constexpr uint32_t METERMAP_LIMIT = 100;
inline constexpr uint32_t TEMPO_TAKE_LIMIT = 1000;
// The largest meter the program handles, which keeps a bar within 16-bit tick arithmetic:
// 32 beats to the bar, a beat as short as a thirty-second note.
inline constexpr uint16_t BEATS_MAX = 32;
inline constexpr uint16_t BEAT_UNIT_MAX = 32;

struct [[gnu::packed]] ConductorRecord {
  uint8_t status;
  uint32_t time;
  uint16_t value;

  bool is_tempo() const { return status == TEMPO_POINT || status == TEMPO_STEP; }
};
static_assert(sizeof(ConductorRecord) == 7);

struct MeterEntry {
  uint16_t bar;  // first bar (1-based) in which this meter holds
  uint16_t beats;
  uint16_t beat_unit;
};
static_assert(sizeof(MeterEntry) == 6);

}  // namespace morvane::song
