// Conductor records in the tempo block: status, time (4 bytes), value (2 bytes), little-endian.
// Tempo points and tempo steps change the tempo at their time; meter records change the meter.
#include "midimux/tempo_block.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace morvane::midimux {

namespace {

constexpr int GUARD_TRIES = 4;
constexpr size_t RECORD_BYTES = 7;

uint16_t load_word(uint16_t& w) {
  return std::atomic_ref<uint16_t>(w).load(std::memory_order_acquire);
}

// Copies count bytes of the data area with relaxed atomic loads: the guard, not the copy,
// decides whether the bytes are usable.
void copy_records(MxBlockHeader* block, size_t count, std::vector<uint8_t>& out) {
  out.resize(count);
  uint8_t* data = MX_BLOCK_DATA(block);
  for (size_t i = 0; i < count; ++i)
    out[i] = std::atomic_ref<uint8_t>(data[i]).load(std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_acquire);
}

size_t record_bytes(MxBlockHeader* block, Stats& stats) {
  size_t count = load_word(block->write_index);
  // A conductor never holds more than 9100 records, whatever the capacity word says.
  const size_t cap =
      std::min<size_t>(block->capacity, MX_TEMPO_CAPACITY) / RECORD_BYTES * RECORD_BYTES;
  if (count > cap || count % RECORD_BYTES != 0) {
    Stats::bump(stats.tempo_count_clamped);
    count = std::min(count, cap) / RECORD_BYTES * RECORD_BYTES;
  }
  return count;
}

void build_maps(const std::vector<uint8_t>& bytes, const MapDefaults& d, TempoMap& tempo,
                MeterMap& meter, Stats& stats) {
  std::vector<TempoSegment> tempos{{0, d.tempo, 0}};
  std::vector<MeterSegment> meters{{0, d.beats, d.beat_ticks}};
  uint32_t last_time = 0;
  for (size_t i = 0; i + RECORD_BYTES <= bytes.size(); i += RECORD_BYTES) {
    const uint8_t* r = &bytes[i];
    const uint8_t status = r[0];
    const uint32_t time = r[1] | r[2] << 8 | r[3] << 16 | uint32_t(r[4]) << 24;
    const uint16_t value = static_cast<uint16_t>(r[5] | r[6] << 8);
    if (status == 0xFC) break;
    if (time < last_time) {
      Stats::bump(stats.tempo_unordered);
      continue;
    }
    last_time = time;
    if (status == 0xF1 || status == 0xF5) {
      if (value == 0) {
        Stats::bump(stats.tempo_zero);
        continue;
      }
      tempos.push_back({time, value, 0});
    } else if (status == 0xF2 && (value & 0xFF) != 0) {
      MeterSegment m = meters.back();
      m.tick = time;
      m.beats = value & 0xFF;
      meters.push_back(m);
    } else if (status == 0xF3 && value != 0) {
      MeterSegment m = meters.back();
      m.tick = time;
      m.beat_ticks = value;
      meters.push_back(m);
    }
  }
  tempo.set_changes(tempos);
  meter.set_changes(meters);
}

}  // namespace

uint16_t tempo_guard(MxBlockHeader* block) {
  return load_word(block->tempo_guard);
}

bool read_tempo_block(MxBlockHeader* block, const MapDefaults& defaults, TempoMap& tempo,
                      MeterMap& meter, uint16_t& guard, Stats& stats) {
  std::vector<uint8_t> bytes;
  for (int attempt = 0; attempt < GUARD_TRIES; ++attempt) {
    const uint16_t before = load_word(block->tempo_guard);
    if (before & 1) continue;
    copy_records(block, record_bytes(block, stats), bytes);
    if (load_word(block->tempo_guard) != before) continue;
    build_maps(bytes, defaults, tempo, meter, stats);
    guard = before;
    return true;
  }
  Stats::bump(stats.tempo_guard_busy);
  return false;
}

}  // namespace morvane::midimux
