// Note values: lengths in ticks and the value a duration is shown as.
#include <gtest/gtest.h>

#include "notation/note_values.h"
#include "song/EDIT.h"

namespace morvane::notation {
namespace {

// A dot adds half the length, so a dotted half is 240 + 120 = 360 ticks. Fractions are cut off: a
// 64th at resolution 120 is 7.5 ticks and counts as 7.
TEST(NoteValue, LengthsAndDots) {
  EXPECT_EQ(value_ticks(120, WHOLE), 480u);
  EXPECT_EQ(value_ticks(120, HALF, true), 360u);
  EXPECT_EQ(value_ticks(120, SIXTEENTH), 30u);
  EXPECT_EQ(value_ticks(120, SIXTY_FOURTH), 7u);
  EXPECT_EQ(value_ticks(120, SIXTY_FOURTH, true), 7u);  // never counted as dotted
  EXPECT_EQ(value_ticks(480, EIGHTH, true), 360u);
}

TEST(NoteValue, DurationThresholds) {
  struct Case {
    uint16_t r;
    uint32_t d;
    NoteValue v;
  };
  // Neighbouring durations such as 210 and 209 straddle a threshold. A plain value begins at 7/8
  // of its length and a dotted one at 5/4: at resolution 120 the quarter begins at 105, the dotted
  // quarter at 150, and the half takes over at 210.
  const Case cases[] = {
      {120, 600, {WHOLE, true}},        {120, 599, {WHOLE, false}},
      {120, 420, {WHOLE, false}},       {120, 419, {HALF, true}},
      {120, 300, {HALF, true}},         {120, 299, {HALF, false}},
      {120, 210, {HALF, false}},        {120, 209, {QUARTER, true}},
      {120, 150, {QUARTER, true}},      {120, 149, {QUARTER, false}},
      {120, 105, {QUARTER, false}},     {120, 104, {EIGHTH, true}},
      {120, 53, {EIGHTH, false}},       {120, 52, {SIXTEENTH, true}},
      {120, 38, {SIXTEENTH, true}},     {120, 27, {SIXTEENTH, false}},
      {120, 19, {THIRTY_SECOND, true}}, {120, 14, {THIRTY_SECOND, false}},
      {120, 13, {SIXTY_FOURTH, false}}, {120, 0, {SIXTY_FOURTH, false}},
      {480, 480, {QUARTER, false}},     {480, 479, {QUARTER, false}},
      {480, 420, {QUARTER, false}},     {480, 419, {EIGHTH, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(value_of_duration(c.r, c.d), c.v) << "R " << c.r << " d " << c.d;
}

// An open note has no length to measure, so the dot comes from the third argument.
TEST(NoteValue, NoNoteOffIsWholeWithDotLeftAsGiven) {
  EXPECT_EQ(value_of_duration(120, song::NO_NOTE_OFF, false), (NoteValue{WHOLE, false}));
  EXPECT_EQ(value_of_duration(120, song::NO_NOTE_OFF, true), (NoteValue{WHOLE, true}));
}

// At resolution 0 note lengths are 0 ticks, so a duration of 10 already reaches the whole note.
TEST(NoteValue, ZeroResolutionDoesNotFault) {
  EXPECT_EQ(value_of_duration(0, 10).value, WHOLE);
  EXPECT_EQ(value_ticks(0, QUARTER), 0u);
}

}  // namespace
}  // namespace morvane::notation
