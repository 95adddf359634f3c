// The conductor (tempo and meter records in time order) and the meter map, and every
// conversion between ticks, bar:beat:tick, lengths, SMPTE frames and milliseconds.
//
// Units: a tick is 1/resolution of a quarter note (480 in every new song). A beat lasts
// (resolution * 4) / beat_unit ticks and a bar that times beats, in 16-bit unsigned
// arithmetic as the song has always computed them. The conductor and the driver express a
// beat as 1920 / beat_unit. SMPTE frames count at 30, 25 or 24 per second.
//
// Damaged input never crashes a conversion: a beat_unit of 0 reads as a whole note, an empty
// meter map as the meter in seqinfo, a meter entry whose bar is not after the one before it
// as starting where that one does; the comment at each function says what it gives where the
// arithmetic has no answer.
#pragma once

#include <cstdint>
#include <string>

#include "song/song.h"

namespace morvane::song {

// A position (bar and beat 1-based, tick 0-based) or a length (all 0-based).
struct Bbt {
  uint32_t bar = 1;
  uint32_t beat = 1;
  uint32_t tick = 0;
  bool operator==(const Bbt&) const = default;
};

struct Smpte {
  uint32_t hours = 0, minutes = 0, seconds = 0, frames = 0;
  bool operator==(const Smpte&) const = default;
};

// frame_rate_code 0, 1, 2 -> 30, 25, 24 frames per second; a reported 29 and any code the
// program does not know show as 30.
uint32_t frame_rate(int frame_rate_code);

// Conversions.
Bbt ticks_to_bbt(const Song& song, uint32_t ticks);
uint32_t bbt_to_ticks(const Song& song, Bbt position);
Bbt ticks_to_length(const Song& song, uint32_t position, uint32_t length);
uint32_t length_to_ticks(const Song& song, uint16_t bar, Bbt length);
std::string format_position(const Song& song, uint32_t ticks);  // "%3u:%02d:%03d"
std::string format_length(const Song& song, uint32_t position, uint32_t length);
std::string format_smpte(Smpte time);  // "%02d:%02d:%02d:%02d"
uint32_t ticks_to_frames(const Song& song, uint32_t ticks, uint32_t rate);
Smpte frames_to_smpte(uint32_t frames, uint32_t rate);
uint32_t smpte_to_frames(uint32_t rate, Smpte time);
uint32_t frames_to_ms(uint32_t frames, uint32_t rate);
// beats and beat_unit of the last entry whose bar <= bar; left as given when none.
void meter_at_bar(const Song& song, uint16_t bar, uint16_t& beats, uint16_t& beat_unit);

// Conductor operations. A record is referred to by its index in the conductor.
// Index of the end marker; the number of records when a damaged conductor has none.
uint32_t conductor_end_index(const Song& song);
// The conductor's length of one beat, 1920 / beat_unit; a beat_unit of 0 reads as 1.
uint16_t conductor_beat_ticks(uint16_t beat_unit);
[[nodiscard]] int conductor_insert(Song& song, uint32_t time, uint8_t kind, uint16_t value);
void conductor_delete(Song& song, uint32_t index);
void conductor_delete_matching(Song& song, uint32_t time, uint8_t kind, uint16_t value);
void conductor_delete_range(Song& song, uint8_t kind, uint32_t from, uint32_t to);
uint16_t first_tempo(const Song& song);
void set_initial_tempo(Song& song, uint16_t tempo);
void set_initial_meter(Song& song, uint16_t beats, uint16_t beat_unit);
// Index of the next tempo point (next_tempo_record: point or step) after index; -1 when none.
int32_t next_tempo_point(const Song& song, uint32_t index);
int32_t next_tempo_record(const Song& song, uint32_t index);
void interpolate_tempo(Song& song);
// After the user said Yes to message 70 and the caller took the "Delete" undo snapshot.
void kill_tempo_map(Song& song);
void reset_conductor(Song& song);

// Settings.
void set_tempo(Song& song, uint16_t tempo);
void set_meter(Song& song, uint16_t beats, uint16_t beat_unit);
void set_song_meter(Song& song, uint16_t beats, uint16_t beat_unit);
// 0 when the map is full (the caller shows message 25), for a duplicate bar (message 40 is
// shown here) and for bar 0; 1 when the entry was added.
[[nodiscard]] int metermap_insert(Song& song, uint16_t bar, uint16_t beats, uint16_t beat_unit);
void metermap_delete(Song& song, uint32_t index);

// Stepping from the transport window.
void tempo_up(Song& song);
void tempo_down(Song& song);
void beats_up(Song& song);
void beats_down(Song& song);
void beat_unit_up(Song& song);
void beat_unit_down(Song& song);

// The tempo take of a recording with Record Tempo on; tempo_owned is the engine's flag that
// the driver times playback with this conductor. Both do nothing unless record_tempo and
// tempo_owned are set. begin_tempo_take shows "Out of Memory" itself when it returns 0.
[[nodiscard]] int begin_tempo_take(Song& song, bool tempo_owned);
void finish_tempo_take(Song& song, bool tempo_owned, bool accepted);
uint32_t tempo_take_count(const Song& song, bool tempo_owned);

// Brackets every change of the conductor so the driver never reads a half-edited map: the
// guard word is odd inside the outermost scope, and on leaving it the shared byte count is
// set to (conductor_count - 1) * 7. Scopes nest; only the outermost one publishes.
class ConductorEdit {
 public:
  explicit ConductorEdit(Song& song);
  ~ConductorEdit();
  ConductorEdit(const ConductorEdit&) = delete;
  ConductorEdit& operator=(const ConductorEdit&) = delete;

 private:
  Song& song_;
  bool outermost_;
};

}  // namespace morvane::song
