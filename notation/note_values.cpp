// Note value lengths and the duration thresholds between them.
#include "notation/note_values.h"

namespace morvane::notation {

// Lengths are shifts of the quarter, r. At r = 480 a dotted eighth is 480 >> 1 = 240, plus 120, so
// 360.
uint32_t value_ticks(uint16_t r, int value, bool dotted) {
  uint16_t t = 0;
  if (value >= QUARTER)
    t = u16(r << (value - QUARTER));
  else if (value >= SIXTY_FOURTH)
    t = u16(r >> (QUARTER - value));
  if (dotted && value != SIXTY_FOURTH) t = u16(t + t / 2);
  return t;
}

NoteValue value_of_duration(uint16_t r, uint32_t d, bool dotted) {
  if (d == 0xFFFFFFFF) return {WHOLE, dotted};
  // Each row: the threshold, then the value and dotted flag from it upward.
  struct Row {
    uint16_t at_least;
    int value;
    bool dotted;
  };
  // Thresholds lie midway between neighbouring lengths and fall from row to row, so the first row
  // reached is the nearest value. At r = 480, d = 400 misses the quarter's 420 but passes 300 and
  // becomes a dotted eighth; below 53 it is a sixty-fourth.
  const Row rows[] = {
      {u16(5 * r), WHOLE, true},
      {u16(4 * r - r / 2), WHOLE, false},
      {u16(3 * r - r / 2), HALF, true},
      {u16(2 * r - r / 4), HALF, false},
      {u16(3 * r / 2 - r / 4), QUARTER, true},
      {u16(r - r / 8), QUARTER, false},
      {u16(3 * r / 4 - r / 8), EIGHTH, true},
      {u16(r / 2 - r / 16), EIGHTH, false},
      {u16(3 * r / 8 - r / 16), SIXTEENTH, true},
      {u16(r / 4 - r / 32), SIXTEENTH, false},
      {u16(3 * r / 16 - r / 32), THIRTY_SECOND, true},
      {u16(r / 8 - r / 64), THIRTY_SECOND, false},
  };
  for (const Row& row : rows)
    if (d >= row.at_least) return {row.value, row.dotted};
  return {SIXTY_FOURTH, false};
}

}  // namespace morvane::notation
