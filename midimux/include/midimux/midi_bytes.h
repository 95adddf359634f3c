// How many data bytes follow a MIDI status byte: the one answer that the driver's parsers,
// the recorder and the MIDI file reader and writer all need.
#pragma once

#include <cstdint>

namespace morvane::midimux {

// Data bytes a channel message carries after its status: 2, 2, 2, 2, 1, 1, 2 for 0x80-0xE0.
constexpr int channel_data_bytes(uint8_t status) {
  return (status & 0xE0) == 0xC0 ? 1 : 2;  // program change 0xC0 and channel pressure 0xD0
}

// Data bytes of a system message other than sysex: 1 for 0xF1 and 0xF3, 2 for 0xF2, none
// for the rest (tune request, end of exclusive and the real-time bytes).
constexpr int system_data_bytes(uint8_t status) {
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 1;
    case 0xF2:
      return 2;
    default:
      return 0;
  }
}

// Data bytes after any status other than sysex.
constexpr int data_bytes(uint8_t status) {
  return status < 0xF0 ? channel_data_bytes(status) : system_data_bytes(status);
}

}  // namespace morvane::midimux
