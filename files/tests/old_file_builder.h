// Bytes of an older song file, laid out as earlier versions of the program wrote them, for
// the tests of the readers and of File > Open.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "song/event.h"
#include "song/song.h"

namespace morvane::files::test {

// Writes an older song file the way earlier versions laid it out.
struct OldFile {
  int16_t version = -240;  // > 0 means no version word: the first word is the tempo
  uint16_t tempo = 110, beats = 3, beat_unit = 4, resolution = 120;
  int16_t pan_word = 0;
  std::vector<std::array<uint8_t, 7>> track0 = {event(0, 0x90, 60, 100), event(193, 0x90, 60, 0),
                                                event(480, song::DATA_END, 0, 0)};
  int16_t track0_count = -1;  // -1: the real count
  std::vector<std::array<uint8_t, 9>> conductor = {cond(0, 1, 110), cond(0, 2, 3), cond(0, 11, 480),
                                                   cond(960, 1, 90), cond(960, 8, 0)};
  std::array<uint16_t, 4> sync = {5, 6, 7, 0x108};

  static std::array<uint8_t, 7> event(uint32_t t, uint8_t s, uint8_t d1, uint8_t d2) {
    return {uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), uint8_t(t >> 24), s, d1, d2};
  }
  static std::array<uint8_t, 9> cond(uint32_t t, uint8_t kind, uint16_t v) {
    return {uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), uint8_t(t >> 24),
            kind,       uint8_t(v),      uint8_t(v >> 8),  0,
            0};
  }

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> b;
    auto w = [&b](int v) {
      b.push_back(static_cast<uint8_t>(v & 0xFF));
      b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    };
    if (version > 0) {
      w(tempo);
    } else {
      w(version);
      w(tempo);
    }
    w(beats);
    w(beat_unit);
    for (int v : {2, 1, 0, 5, 1, 0, 0, 0}) w(v);     // lead-in, echo, overdub, rewind, stop, start
    for (int i = 0; i < 8; ++i) b.push_back(0);      // start and stop times
    for (int v : {3, 0, 1, 1, 1, 0, 1, 1, 0}) w(v);  // key, 118, 120, chase, zero, unused, clicks
    for (int i = 0; i < 16; ++i) w(i % 2);           // record channels
    for (int i = 0; i < 8; ++i) b.push_back(0xA0 + i);
    for (int t = 0; t < song::NUM_TRACKS; ++t) {
      std::vector<uint8_t> r(170, 0);
      r[0] = static_cast<uint8_t>(t % 16 + 1);
      r[4] = 1;
      r[8] = t == 0;
      r[12] = static_cast<uint8_t>(t == 0 ? pan_word : 65);
      r[20] = 'T';
      r[21] = static_cast<uint8_t>('0' + t % 10);
      r[40] = static_cast<uint8_t>(t + 1);
      b.insert(b.end(), r.begin(), r.end());
    }
    for (int t = 0; t < song::NUM_TRACKS; ++t) {
      for (int i = 0; i < 4; ++i) b.push_back(0xEE);
      w(t == 0 ? (track0_count >= 0 ? track0_count : int(track0.size())) : 1);
    }
    b.insert(b.end(), 205, 0);
    w(static_cast<int>(conductor.size()));
    for (const auto& c : conductor) b.insert(b.end(), c.begin(), c.end());
    for (const auto& e : track0) b.insert(b.end(), e.begin(), e.end());
    for (int t = 1; t < song::NUM_TRACKS; ++t) {
      const auto e = event(480, song::DATA_END, 0, 0);
      b.insert(b.end(), e.begin(), e.end());
    }
    w(2);  // meter map
    b.insert(b.end(), 22, 0x55);
    for (int v : {1, int(beats), int(beat_unit), 5, 2, 4}) w(v);
    for (int i = 0; i < 32; ++i) w(i == 3 ? 4 : 0);
    b.insert(b.end(), 32 * 13 + 4, 0x33);
    w(resolution);
    const int v = version > 0 ? -100 : version;
    if (v <= -120) b.insert(b.end(), 32, 0x77);
    if (v <= -211) b.push_back(0x99);
    if (v <= -240)
      for (uint16_t s : sync) w(s);
    return b;
  }
};

}  // namespace morvane::files::test
