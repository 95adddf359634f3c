// Conversions between ticks and bar:beat:tick positions and lengths through the meter map,
// between ticks and SMPTE frames through the tempo map, and the text forms of all of them.
#include <algorithm>
#include <cstdio>

#include "song/CONDUCT.h"

namespace morvane::song {

namespace {

constexpr uint64_t MAX_TICKS = 0xFFFFFFFF;

// The meter map as the conversions read it: an empty map (only a damaged file leaves one)
// reads as one entry with the meter in seqinfo.
size_t meter_entries(const Song& song) {
  return song.metermap.empty() ? 1 : song.metermap.size();
}

MeterEntry meter_entry(const Song& song, size_t i) {
  if (song.metermap.empty()) return MeterEntry{1, song.seqinfo.beats, song.seqinfo.beat_unit};
  return song.metermap[i];
}

// Beat and bar lengths of a meter entry, in 16-bit arithmetic as the song has always computed
// them. A beat_unit of 0 reads as a whole note so nothing divides by zero; a resolution of 0
// or a beats of 0 gives a length of 0, which every caller below checks.
uint16_t beat_ticks_of(const Song& song, const MeterEntry& m) {
  const uint16_t unit = m.beat_unit ? m.beat_unit : 1;
  return static_cast<uint16_t>(static_cast<uint16_t>(song.resolution() * 4) / unit);
}

uint16_t bar_ticks_of(const Song& song, const MeterEntry& m) {
  return static_cast<uint16_t>(beat_ticks_of(song, m) * m.beats);
}

// Index of the entry in force at bar: the last whose bar <= it, scanning in order and
// stopping at the first later entry; -1 when the first entry is already later.
int meter_index_at(const Song& song, uint32_t bar) {
  int found = -1;
  for (size_t i = 0; i < meter_entries(song); ++i) {
    if (meter_entry(song, i).bar > bar) break;
    found = static_cast<int>(i);
  }
  return found;
}

uint32_t clamp_ticks(uint64_t t) {
  return static_cast<uint32_t>(std::min(t, MAX_TICKS));
}

}  // namespace

uint32_t frame_rate(int frame_rate_code) {
  switch (frame_rate_code) {
    case 1:
      return 25;
    case 2:
      return 24;
    default:
      return 30;
  }
}

// An entry whose bar does not come after the bar where the previous segment started (a
// damaged map) is read as starting there, so it covers no bars of the one before it. A bar
// beyond 0xFFFFFFFF (only with a resolution below 4) is given as 0xFFFFFFFF. With a beat or
// bar length of 0 the position is beat 1 of the bar after the segments passed, and tick
// holds the ticks left.
Bbt ticks_to_bbt(const Song& song, uint32_t ticks) {
  const size_t entries = meter_entries(song);
  size_t i = 0;
  uint32_t bars_before = 0;
  uint32_t t = ticks;
  for (; i + 1 < entries; ++i) {
    const uint32_t next_bar = std::max<uint32_t>(song.metermap[i + 1].bar, bars_before + 1);
    const uint64_t span =
        uint64_t{bar_ticks_of(song, meter_entry(song, i))} * (next_bar - bars_before - 1);
    if (t < span) break;
    t -= static_cast<uint32_t>(span);
    bars_before = next_bar - 1;
  }
  const MeterEntry m = meter_entry(song, i);
  const uint32_t beat = beat_ticks_of(song, m);
  const uint32_t bar = bar_ticks_of(song, m);
  if (beat == 0 || bar == 0) return Bbt{bars_before + 1, 1, t};
  return Bbt{clamp_ticks(uint64_t{t / bar} + bars_before + 1), (t % bar) / beat + 1, t % beat};
}

// Beat and tick are not limited: a tick beyond the beat simply adds. Bar 0 and beat 0 (not
// positions) read as 1; a result beyond the 32-bit tick range is 0xFFFFFFFF.
uint32_t bbt_to_ticks(const Song& song, Bbt position) {
  const uint32_t bar = std::max<uint32_t>(position.bar, 1);
  const uint32_t beat = std::max<uint32_t>(position.beat, 1);
  const size_t entries = meter_entries(song);
  uint64_t total = 0;
  uint32_t s = 1;
  size_t i = 0;
  for (; i + 1 < entries; ++i) {
    const uint32_t next_bar = std::max<uint32_t>(song.metermap[i + 1].bar, s);
    if (next_bar > bar) break;
    total += uint64_t{next_bar - s} * bar_ticks_of(song, meter_entry(song, i));
    s = next_bar;
  }
  const MeterEntry m = meter_entry(song, i);
  total += uint64_t{bar - s} * bar_ticks_of(song, m) + uint64_t{beat - 1} * beat_ticks_of(song, m) +
           position.tick;
  return clamp_ticks(total);
}

// With a beat or bar length of 0 the whole length is given as ticks.
Bbt ticks_to_length(const Song& song, uint32_t position, uint32_t length) {
  const int i = meter_index_at(song, ticks_to_bbt(song, position).bar);
  const MeterEntry m = meter_entry(song, std::max(i, 0));
  const uint32_t beat = beat_ticks_of(song, m);
  const uint32_t bar = bar_ticks_of(song, m);
  if (beat == 0 || bar == 0) return Bbt{0, 0, length};
  return Bbt{std::min<uint32_t>(length / bar, 999), (length % bar) / beat, length % beat};
}

// A result beyond the 32-bit tick range is 0xFFFFFFFF.
uint32_t length_to_ticks(const Song& song, uint16_t bar, Bbt length) {
  const int i = meter_index_at(song, bar);
  const MeterEntry m = meter_entry(song, std::max(i, 0));
  return clamp_ticks(uint64_t{length.bar} * bar_ticks_of(song, m) +
                     uint64_t{length.beat} * beat_ticks_of(song, m) + length.tick);
}

void meter_at_bar(const Song& song, uint16_t bar, uint16_t& beats, uint16_t& beat_unit) {
  if (song.metermap.empty()) return;
  const int i = meter_index_at(song, bar);
  if (i < 0) return;
  beats = song.metermap[i].beats;
  beat_unit = song.metermap[i].beat_unit;
}

std::string format_position(const Song& song, uint32_t ticks) {
  const Bbt p = ticks_to_bbt(song, ticks);
  if (p.bar >= 1000) return "888:88:888";
  char text[40];
  std::snprintf(text, sizeof text, "%3u:%02d:%03d", static_cast<unsigned>(p.bar),
                static_cast<int>(p.beat), static_cast<int>(p.tick));
  return text;
}

std::string format_length(const Song& song, uint32_t position, uint32_t length) {
  if (length == 0xFFFFFFFF) return "*****:**:***";
  const Bbt l = ticks_to_length(song, position, length);
  char text[40];
  std::snprintf(text, sizeof text, "%3u:%02d:%03d", static_cast<unsigned>(l.bar),
                static_cast<int>(l.beat), static_cast<int>(l.tick));
  return text;
}

std::string format_smpte(Smpte time) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", static_cast<int>(time.hours),
                static_cast<int>(time.minutes), static_cast<int>(time.seconds),
                static_cast<int>(time.frames));
  return text;
}

// Each tempo segment is computed in 64 bits, so a long stretch at one tempo cannot wrap (in
// 32 bits a segment overflows after about 41 minutes at 120 BPM and 30 fps); the result is
// the same wherever 32 bits suffice. Without a tempo point the tempo in seqinfo holds from
// time 0; a tempo of 0 reads as 1 BPM; a resolution of 0 gives 0 frames.
uint32_t ticks_to_frames(const Song& song, uint32_t ticks, uint32_t rate) {
  const uint32_t resolution = song.resolution();
  if (resolution == 0) return 0;
  const ConductorRecord* c = song.conductor();
  const uint32_t end = conductor_end_index(song);
  uint32_t first = 0;
  while (first < end && c[first].status != TEMPO_POINT) ++first;
  const bool has_point = first < end;
  uint32_t v = std::max<uint32_t>(has_point ? c[first].value : song.seqinfo.tempo, 1);
  uint32_t i = has_point ? first + 1 : 0;
  const uint64_t per_tick = uint64_t{rate} * 60;
  uint32_t s = 0;
  uint64_t total = 0;
  for (;; ++i) {
    while (i < end && !(c[i].is_tempo() && c[i].time > s && c[i].value != v)) ++i;
    if (i >= end) break;
    // A new tempo counts from resolution / 24 - 1 ticks after its record (19 at 480), about
    // one MIDI clock late, as the SMPTE counter has always reckoned it.
    const uint64_t e = uint64_t{c[i].time} + resolution / 24 - 1;
    if (e >= ticks) break;
    total += (e - s) * per_tick / v;
    s = static_cast<uint32_t>(e);
    v = std::max<uint32_t>(c[i].value, 1);
  }
  total += (uint64_t{ticks} - s) * per_tick / v;
  return static_cast<uint32_t>(total / resolution);
}

// A rate of 0 gives 00:00:00:00.
Smpte frames_to_smpte(uint32_t frames, uint32_t rate) {
  if (rate == 0) return Smpte{};
  const uint64_t r = rate;
  return Smpte{static_cast<uint32_t>((frames / (r * 3600)) % 24),
               static_cast<uint32_t>((frames / (r * 60)) % 60),
               static_cast<uint32_t>((frames / r) % 60), static_cast<uint32_t>(frames % r)};
}

uint32_t smpte_to_frames(uint32_t rate, Smpte time) {
  return time.hours * rate * 3600 + time.minutes * rate * 60 + time.seconds * rate + time.frames;
}

// A rate of 0 gives 0 ms.
uint32_t frames_to_ms(uint32_t frames, uint32_t rate) {
  if (rate == 0) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(frames * (1000.0 / rate)));
}

}  // namespace morvane::song
