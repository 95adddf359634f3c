// The settings of the edit dialogs as plain values: initial values, ranges and which fields
// go back to their initial value each time the dialog opens. The dialogs bind to these; the
// command line tool fills them from its options.
#pragma once

#include <cstdint>

#include "song/host.h"

namespace morvane::commands {

// A value the dialog runner checks on OK: message 17 "Out of Range." outside [low, high].
[[nodiscard]] int check_range(Host& host, int32_t value, int32_t low, int32_t high);

enum QuantizeMethod : int {
  METHOD_NOTE_COHERENT = 0,
  METHOD_NOTE_ON_ONLY = 1,
  METHOD_DURATION = 2
};
inline constexpr int GRID_OTHER = 11;

// Dialog QUANTIZE. Keeps its values from one use to the next.
struct QuantizeSettings {
  int grid_choice = 4;       // 0-11: 32, 32T, 16, 16T, 8, 8T, 4, 4T, 2, 2T, 1, Other
  uint16_t other_grid = 60;  // 0-999
  uint16_t strength = 100;   // 1-100 percent
  int method = METHOD_NOTE_COHERENT;

  // The grid in ticks at resolution r, in 16-bit arithmetic with truncating divisions.
  uint16_t grid_ticks(uint16_t r) const;
  // OK of the dialog. A grid that comes to 0 ticks is refused as out of range.
  [[nodiscard]] int check(Host& host, uint16_t resolution) const;
};

enum SwingBeat : int { BEAT_HALF = 0, BEAT_QUARTER = 1, BEAT_EIGHTH = 2 };

// Dialog SWING. Keeps its values.
struct SwingSettings {
  uint16_t percent = 75;  // 1-250
  int beat = BEAT_QUARTER;

  uint32_t beat_ticks(uint16_t r) const;
  // A beat too short to have quarters (B / 4 = 0) is refused as out of range.
  [[nodiscard]] int check(Host& host, uint16_t resolution) const;
};

// Dialog HUMANIZE. All three ranges go back to 0 each time it opens.
struct HumanizeSettings {
  uint16_t velocity = 0;  // 0-30
  uint16_t position = 0;  // 0-120 ticks
  uint16_t duration = 0;  // 0-120 ticks

  void open() { *this = HumanizeSettings{}; }
  [[nodiscard]] int check(Host& host) const;
};

// Dialog SLIDE. Keeps its values; the beat and tick limits follow the meter when it opens.
struct SlideSettings {
  uint16_t bars = 0;   // 0-999
  uint16_t beats = 0;  // 0 to the meter's numerator
  uint16_t ticks = 0;  // 0 to 4 * R / denominator - 1
  bool reverse = false;

  [[nodiscard]] int check(Host& host, uint16_t beats_per_bar, uint16_t beat_unit,
                          uint16_t resolution) const;
};

// Dialog LENGTH. Both go back to 100 each time it opens.
struct LengthSettings {
  uint16_t time = 100;      // 0-999 percent
  uint16_t duration = 100;  // 0-999 percent

  void open() { *this = LengthSettings{}; }
  [[nodiscard]] int check(Host& host) const;
};

// Dialog RECHANNEL. Goes back to channel 1 each time it opens.
struct RechannelSettings {
  uint16_t channel = 1;  // 1-16

  void open() { *this = RechannelSettings{}; }
  [[nodiscard]] int check(Host& host) const;
};

// Dialog TRANSPOSE. Keeps its values. Pitches are 0-127 ("C-2" to "G8").
struct TransposeSettings {
  bool use_range = false;  // "&From" chosen instead of "&Amount:"
  int16_t amount = 0;      // -127..127
  uint8_t from_low = 0, from_high = 127;
  uint8_t to_low = 0, to_high = 127;

  [[nodiscard]] int check(Host& host) const;
};

enum RemapKind : int { REMAP_CONTROLLER = 0, REMAP_AFTER_TOUCH = 1, REMAP_PITCH_BEND = 2 };

// Dialog REMAP ("Controller Remap"). The lists hold controllers 0-119.
struct RemapSettings {
  int source = REMAP_CONTROLLER;
  uint8_t source_controller = 0;
  int destination = REMAP_CONTROLLER;
  uint8_t destination_controller = 0;

  [[nodiscard]] int check(Host& host) const;
};

enum StripKind : int {
  STRIP_NOTE = 0,
  STRIP_CHANNEL_AFTER_TOUCH,
  STRIP_KEY_AFTER_TOUCH,
  STRIP_PITCH_BEND,
  STRIP_CONTROL_CHANGE,
  STRIP_PROGRAM_CHANGE,
  STRIP_SYSTEM_EXCLUSIVE
};

// Dialog STRIP: the event type and the channel, 0 for "ALL" or 1-16.
struct StripSettings {
  int kind = STRIP_NOTE;
  uint16_t channel = 0;
};

// A bar:beat:tick field group. Its limits come from the song's first meter when the dialog
// opens: beats up to the meter's beats, ticks up to one beat less one.
struct PositionField {
  uint32_t bar = 1, beat = 1, tick = 0;

  [[nodiscard]] int check(Host& host, uint32_t first_bar, uint32_t first_beat,
                          uint16_t beats_per_bar, uint16_t beat_unit, uint16_t resolution) const;
};

// Dialog PASTE. Repeats go back to 1 and the position to the song position on every
// opening; Merge keeps its last state. The position takes bar 0-999 and beat 0.
struct PasteSettings {
  uint16_t repeats = 1;  // 1-999
  bool merge = false;
  PositionField at;

  void open() { repeats = 1; }
  [[nodiscard]] int check(Host& host) const;
};

// Dialogs EDIT_REGION and EDITBOOKMARK: positions of bar 1-999; a bookmark's name holds at
// most 20 characters. A region's To before its From is stored as typed.
struct RegionDialog {
  PositionField from, to;
};
struct BookmarkDialog {
  char name[21] = {};
  PositionField position;
};

// Dialogs METER and METERMAPEDIT: beats 1-32, the beat-length radio index 0-5, and for a
// meter change its bar 2-999 (2 when the dialog opens).
struct MeterDialog {
  uint16_t beats = 4;
  int beat_index = 2;
  uint16_t bar = 2;

  [[nodiscard]] int check(Host& host, bool with_bar) const;
};

// The beat-length radio buttons of the meter dialogs: index 0-5 and beat_unit values.
inline constexpr uint16_t BEAT_UNITS[6] = {1, 2, 4, 8, 16, 32};
// The radio button index of a beat_unit, or -1.
int beat_unit_index(uint16_t beat_unit);

}  // namespace morvane::commands
