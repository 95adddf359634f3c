// Note values: codes 0 (sixty-fourth) to 6 (whole) with a dotted flag, their lengths in ticks
// and the value a duration is shown as. The arithmetic is 16-bit unsigned, as the staff has
// always computed it, so the thresholds match at every resolution.
#pragma once

#include <cstdint>

namespace morvane::notation {

inline constexpr int SIXTY_FOURTH = 0;
inline constexpr int THIRTY_SECOND = 1;
inline constexpr int SIXTEENTH = 2;
inline constexpr int EIGHTH = 3;
inline constexpr int QUARTER = 4;
inline constexpr int HALF = 5;
inline constexpr int WHOLE = 6;

// The 16-bit step of the staff arithmetic: every intermediate result wraps as it always has.
inline uint16_t u16(uint32_t v) {
  return static_cast<uint16_t>(v);
}

struct NoteValue {
  int value = QUARTER;
  bool dotted = false;
  bool operator==(const NoteValue&) const = default;
};

// Ticks of a value at resolution r; a dotted value lasts half as long again, except the
// sixty-fourth, which is never counted as dotted.
uint32_t value_ticks(uint16_t r, int value, bool dotted = false);

// The value a duration d is shown as. A duration of all ones (no note-off) is a whole note
// with the dotted flag left as given.
NoteValue value_of_duration(uint16_t r, uint32_t d, bool dotted = false);

}  // namespace morvane::notation
