// The 8-byte event record that every track array holds, and the constants of the event store.
// The same bytes serve memory, the song file and the undo file.
#pragma once

#include <bit>
#include <cstdint>

namespace morvane::song {

static_assert(std::endian::native == std::endian::little,
              "records are laid out little-endian in memory exactly as in the files");

inline constexpr int NUM_TRACKS = 64;
inline constexpr uint8_t DATA_END = 0xFC;
inline constexpr uint8_t SYSEX = 0xF0;
// The largest num_events (DATA_END included) that the insertion operations accept.
inline constexpr uint32_t EVENT_LIMIT = 128000;

struct [[gnu::packed]] Event {
  uint8_t status;  // MIDI status with the channel in the low nibble; bit 7 clear = marked
  uint32_t time;   // ticks from the start of the song
  uint8_t data1;
  uint8_t data2;
  uint8_t spare;

  uint8_t kind() const { return status & 0xF0; }
  uint8_t channel() const { return status & 0x0F; }
  bool is_marked() const { return (status & 0x80) == 0; }
  bool is_sysex() const { return status == SYSEX; }
  bool is_end() const { return status == DATA_END; }
  bool is_note_on() const { return kind() == 0x90 && data2 > 0; }
  bool is_note_off() const { return kind() == 0x80 || (kind() == 0x90 && data2 == 0); }
  // A sysex record keeps the reference of its data chain in bytes 5-6.
  uint16_t sysex_ref() const { return static_cast<uint16_t>(data1 | (data2 << 8)); }
  void set_sysex_ref(uint16_t ref) {
    data1 = static_cast<uint8_t>(ref & 0xFF);
    data2 = static_cast<uint8_t>(ref >> 8);
  }
};
static_assert(sizeof(Event) == 8);

inline Event make_event(uint8_t status, uint32_t time, uint8_t data1 = 0, uint8_t data2 = 0) {
  return Event{status, time, data1, data2, 0};
}
inline Event end_event(uint32_t time = 0) {
  return make_event(DATA_END, time);
}

}  // namespace morvane::song
