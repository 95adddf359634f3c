// The conductor, the meter map and the time conversions.
#include "song/CONDUCT.h"

#include <atomic>
#include <cstdio>

namespace morvane::song {

namespace {

// Beat and bar lengths of a meter entry, in the 16-bit arithmetic the song has always used.
// A beat_unit of 0 (only a damaged file holds one) is read as a whole note so nothing
// divides by zero.
uint16_t beat_ticks_of(const Song& song, const MeterEntry& m) {
  const uint16_t unit = m.beat_unit ? m.beat_unit : 1;
  return static_cast<uint16_t>(static_cast<uint16_t>(song.resolution() * 4) / unit);
}
uint16_t bar_ticks_of(const Song& song, const MeterEntry& m) {
  return static_cast<uint16_t>(beat_ticks_of(song, m) * m.beats);
}

const MeterEntry& meter_entry(const Song& song, size_t i) {
  static const MeterEntry four_four{1, 4, 4};
  return song.metermap.empty() ? four_four : song.metermap[i];
}

}  // namespace

Bbt ticks_to_bbt(const Song& song, uint32_t ticks) {
  const size_t entries = song.metermap.empty() ? 1 : song.metermap.size();
  size_t i = 0;
  uint32_t bars_before = 0;
  uint32_t t = ticks;
  while (i + 1 < entries) {
    const uint32_t bar_len = bar_ticks_of(song, meter_entry(song, i));
    const uint32_t next_bar = song.metermap[i + 1].bar;
    const uint32_t n = next_bar - bars_before - 1;
    if (t < bar_len * n) break;
    t -= bar_len * n;
    bars_before = next_bar - 1;
    ++i;
  }
  const uint32_t beat = beat_ticks_of(song, meter_entry(song, i));
  const uint32_t bar = bar_ticks_of(song, meter_entry(song, i));
  if (beat == 0 || bar == 0) return Bbt{bars_before + 1, 1, t};
  return Bbt{t / bar + bars_before + 1, (t % bar) / beat + 1, t % beat};
}

uint32_t bbt_to_ticks(const Song& song, Bbt position) {
  const size_t entries = song.metermap.empty() ? 1 : song.metermap.size();
  uint32_t total = 0;
  uint32_t s = 1;
  size_t i = 0;
  while (i + 1 < entries && song.metermap[i + 1].bar <= position.bar) {
    total += (song.metermap[i + 1].bar - s) * bar_ticks_of(song, meter_entry(song, i));
    s = song.metermap[i + 1].bar;
    ++i;
  }
  const MeterEntry& m = meter_entry(song, i);
  return total + (position.bar - s) * bar_ticks_of(song, m) +
         (position.beat - 1) * beat_ticks_of(song, m) + position.tick;
}

ConductorEdit::ConductorEdit(Song& song) : song_(song) {
  std::atomic_ref<uint16_t>(song_.tempo_block->header()->tempo_guard)
      .fetch_add(1, std::memory_order_acq_rel);
}

ConductorEdit::~ConductorEdit() {
  MxBlockHeader* h = song_.tempo_block->header();
  const uint32_t count = song_.conductor_count ? song_.conductor_count : 1;
  std::atomic_ref<uint16_t>(h->write_index)
      .store(static_cast<uint16_t>((count - 1) * sizeof(ConductorRecord)), std::memory_order_release);
  std::atomic_ref<uint16_t>(h->tempo_guard).fetch_add(1, std::memory_order_release);
}

void reset_conductor(Song& song) {
  ConductorEdit edit(song);
  const MeterEntry& m = meter_entry(song, 0);
  const uint16_t unit = m.beat_unit ? m.beat_unit : 1;
  ConductorRecord* c = song.conductor();
  c[0] = {TEMPO_POINT, 0, song.seqdefaults.tempo};
  c[1] = {METER_BEATS, 0, m.beats};
  c[2] = {BEAT_TICKS, 0, static_cast<uint16_t>(WHOLE_NOTE_TICKS / unit)};
  c[3] = {CONDUCTOR_END, 0, 0};
  song.conductor_count = 4;
}

}  // namespace morvane::song
