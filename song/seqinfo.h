// The sequencer settings record (164 bytes), kept twice: the current settings and the
// defaults a new song takes. The song and configuration files store it whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane::song {

// 16-bit alignment, as the record is laid out: the 32-bit times sit on even offsets.
#pragma pack(push, 2)
struct SeqInfo {
  uint16_t tempo;         // quarter notes per minute
  uint16_t tempo_min;     // always 1
  uint16_t tempo_max;     // always 300
  uint16_t beats;         // meter numerator
  uint16_t beat_unit;     // meter denominator
  uint16_t leadin_beats;  // 0-99
  uint16_t leadin_record;
  uint16_t leadin_play;
  uint16_t auto_rewind;
  uint16_t start_on;
  uint16_t stop_on;
  uint32_t start_time;
  uint32_t stop_time;
  uint16_t click_record;
  uint16_t click_play;
  uint16_t click_accent;
  uint16_t click_sound;    // 1 MIDI, 2 PC speaker
  uint8_t unused_38[8];    // kept as read
  uint16_t rec_chans[16];  // 1 = input on that channel is recorded
  uint16_t overdub;
  uint16_t echo;
  uint16_t resolution;    // ticks per quarter note
  uint16_t key;           // key signature 0-14
  uint8_t unused_86[32];  // kept as read
  uint16_t word_118;
  uint16_t word_120;
  uint16_t chase;
  uint16_t zero_ctrls;
  uint16_t send_patch;
  uint16_t send_volume;
  uint16_t send_pan;
  uint16_t punch_on;
  uint32_t punch_in;
  uint32_t punch_out;
  uint16_t record_tempo;
  uint16_t follow_track;
  uint8_t unused_146[18];  // kept as read
};
#pragma pack(pop)
static_assert(sizeof(SeqInfo) == 164);
static_assert(offsetof(SeqInfo, rec_chans) == 46);
static_assert(offsetof(SeqInfo, word_118) == 118);
static_assert(offsetof(SeqInfo, chase) == 122);
static_assert(offsetof(SeqInfo, unused_146) == 146);

// Copies a settings record into the current one, with punch recording off and the fixed
// tempo range, whatever the record held.
void ApplySettings(SeqInfo& current, const SeqInfo& record);

}  // namespace morvane::song
