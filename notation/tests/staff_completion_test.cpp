// Completing a staff: seconds, stems, rests and bar lines, and beams.
#include "notation/note_values.h"
#include "notation/tests/notation_fixture.h"

namespace morvane::notation {
namespace {

using Completion = StaffTest;

TEST_F(Completion, SecondsMoveEveryOtherNoteRight) {
  make_staff();
  track = make_track({{60, 0, 120}, {62, 0, 120}, {64, 0, 120}, {67, 0, 120}, {69, 0, 120}});
  add_all();
  const int x = notes()[0]->x;
  staff->adjust_seconds();
  const auto n = notes();
  ASSERT_EQ(n.size(), 5u);
  EXPECT_EQ(n[0]->x, x);
  EXPECT_EQ(n[1]->x, x + W - 3);  // D moves
  EXPECT_TRUE(n[1]->displaced_right);
  EXPECT_EQ(n[1]->hit.left, x + W - 3);
  EXPECT_EQ(n[2]->x, x);  // E does not: D just moved
  EXPECT_EQ(n[3]->x, x);  // G is a third above E
  EXPECT_EQ(n[4]->x, x + W - 3);
}

TEST_F(Completion, UnisonOnOneStepIsNotASecond) {
  make_staff();
  track = make_track({{65, 0, 120}, {66, 0, 120}});  // F and F# share the F step
  add_all();
  staff->adjust_seconds();
  EXPECT_FALSE(notes()[1]->displaced_right);
}

TEST_F(Completion, OneStemPerColumnPointsDownOnlyWhenEveryNoteIsHigh) {
  make_staff();
  track = make_track({{74, 0, 120}, {79, 0, 120}, {67, 120, 120}, {74, 120, 120}});
  add_all();
  complete();
  const auto s = stems();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(s[0]->down);
  EXPECT_FALSE(s[1]->down);
  const auto n = notes();
  // Down: from the top note's centre to seven steps below the bottom note's centre, at x + 1.
  EXPECT_EQ(s[0]->x, n[0]->x + 1);
  EXPECT_EQ(s[0]->y, n[1]->centre_y());
  EXPECT_EQ(s[0]->bottom, n[0]->centre_y() + H / 2 + H / 12);
  // Up: from seven steps above the top note to the bottom note's centre, at x + w - 2.
  EXPECT_EQ(s[1]->x, n[2]->x + W - 2);
  EXPECT_EQ(s[1]->y, n[3]->centre_y() - H / 2 - H / 12);
  EXPECT_EQ(s[1]->bottom, n[2]->centre_y());
}

TEST_F(Completion, WholeNotesHaveNoStem) {
  make_staff();
  track = make_track({{72, 0, 480}});
  add_all();
  complete();
  EXPECT_TRUE(stems().empty());
}

TEST_F(Completion, TwoValuesInTwoRunsStemDownBelowAndUpAbove) {
  make_staff();
  track = make_track({{64, 0, 60}, {67, 0, 60}, {72, 0, 120}, {76, 0, 120}});
  add_all();
  complete();
  const auto s = stems();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]->value, EIGHTH);
  EXPECT_TRUE(s[0]->down);
  EXPECT_EQ(s[1]->value, QUARTER);
  EXPECT_FALSE(s[1]->down);
  for (const Note* n : notes()) EXPECT_FALSE(n->displaced_left);
}

TEST_F(Completion, InterleavedValuesMoveTheLowestValueLeft) {
  make_staff();
  track = make_track({{64, 0, 60}, {67, 0, 120}, {72, 0, 60}});
  add_all();
  const int x = notes()[0]->x;
  complete();
  const auto n = notes();
  EXPECT_EQ(n[0]->x, x - (W - 3));
  EXPECT_TRUE(n[2]->displaced_left);
  EXPECT_FALSE(n[1]->displaced_left);
  const auto s = stems();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(s[0]->down);  // eighths: the lowest note's value
  EXPECT_FALSE(s[1]->down);
}

TEST_F(Completion, EmptyBarGetsAWholeRest) {
  make_staff(true, 120, 30, 32);  // two bars
  track = make_track({{72, 0, 480}});
  add_all();
  complete();
  const auto r = rests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]->value, WHOLE);
  EXPECT_EQ(r[0]->x, staff->first_column_x() + W * 32);
  EXPECT_EQ(r[0]->y, H);
}

TEST_F(Completion, Empty34BarGetsHalfThenQuarterRest) {
  make_staff(true, 120, 30, 12, 0, 3, 4);
  complete();
  const auto r = rests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]->value, HALF);
  EXPECT_EQ(r[1]->value, QUARTER);
  EXPECT_EQ(r[1]->x, staff->first_column_x() + W * 16);
}

TEST_F(Completion, RestsFillTheGapsBetweenNotes) {
  make_staff();
  track = make_track({{72, 0, 120}, {72, 360, 120}});
  add_all();
  complete();
  // Beats 2 and 3 are free: two quarter rests, since a half may not start on beat 2.
  const auto r = rests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]->value, QUARTER);
  EXPECT_EQ(r[0]->x, staff->first_column_x() + W * 8);
  EXPECT_EQ(r[1]->value, QUARTER);
  EXPECT_EQ(r[1]->x, staff->first_column_x() + W * 16);
}

TEST_F(Completion, ShortNoteInAWideColumnKeepsRestsOffItsHead) {
  make_staff(true, 120, 120, 4);  // quarter columns
  track = make_track({{72, 0, 30}});
  add_all();
  complete();
  for (const Rest* r : rests()) EXPECT_GT(r->x, notes()[0]->x);
}

TEST_F(Completion, BarLinesBetweenMeasuresNumberedOnTheBassStaffOnly) {
  for (bool treble : {true, false}) {
    make_staff(treble, 120, 30, 48);  // three bars
    complete();
    const auto b = bar_lines();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0]->x, staff->first_column_x() + 2 * W * 16 - W);
    EXPECT_EQ(b[0]->y, H + H / 6);
    EXPECT_EQ(b[0]->bottom, H + H / 6 + H - H / 3);
    EXPECT_EQ(b[0]->bar_number, treble ? 0 : 2);
    EXPECT_EQ(b[1]->bar_number, treble ? 0 : 3);
  }
}

TEST_F(Completion, TwoEighthsInABeatShareOneBeamAtTheLowestFreeEnd) {
  make_staff();
  track = make_track({{79, 0, 60}, {74, 60, 60}});
  add_all();
  complete(true);
  const auto b = beams();
  ASSERT_EQ(b.size(), 1u);
  const auto s = stems();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(s[0]->down && s[1]->down);
  EXPECT_TRUE(s[0]->beamed && s[1]->beamed);
  EXPECT_EQ(s[0]->bottom, s[1]->bottom);
  const int lowest = notes()[1]->centre_y() + H / 2 + H / 12;  // the D's stem end
  EXPECT_EQ(s[0]->bottom, lowest);
  EXPECT_EQ(b[0]->y, lowest);
  EXPECT_EQ(b[0]->x, s[0]->x + 1);
  EXPECT_EQ(b[0]->right, s[1]->x - 1);
  EXPECT_TRUE(b[0]->left_stub);
  dc.clear();
  staff->draw(dc);
  for (uint8_t flag = 0x3C; flag <= 0x3F; ++flag) EXPECT_TRUE(dc.glyphs(flag).empty());
}

TEST_F(Completion, EighthThenQuarterAndEighthsAcrossBeatsAreNotBeamed) {
  make_staff();
  track = make_track({{72, 0, 60}, {72, 120, 120}, {72, 240, 60}, {72, 300, 60}});
  add_all();
  complete(true);
  EXPECT_EQ(beams().size(), 1u);  // only the pair inside the third beat
  make_staff();
  track = make_track({{72, 60, 60}, {72, 120, 60}});
  add_all();
  complete(true);
  EXPECT_TRUE(beams().empty());
}

TEST_F(Completion, EighthInQuarterColumnsIsNeverBeamedToItself) {
  make_staff(true, 120, 120, 4);
  track = make_track({{72, 0, 60}, {72, 120, 60}});
  add_all();
  complete(true);
  EXPECT_TRUE(beams().empty());
  for (const Stem* s : stems()) EXPECT_FALSE(s->beamed);
}

TEST_F(Completion, BeamTurnsALoneStemOfTheOtherDirection) {
  make_staff();
  track = make_track({{64, 0, 60}, {79, 60, 60}});  // up stem, then a down stem
  add_all();
  complete(true);
  ASSERT_EQ(beams().size(), 1u);
  const auto s = stems();
  EXPECT_FALSE(s[0]->down);
  EXPECT_FALSE(s[1]->down);
  EXPECT_EQ(s[1]->x, notes()[1]->x + W - 2);  // moved to the right side of its head
}

TEST_F(Completion, SixteenthsChainWithStubsOnlyAtTheChainEnd) {
  make_staff();
  track = make_track({{72, 0, 30}, {72, 30, 30}, {72, 60, 60}});
  add_all();
  complete(true);
  const auto b = beams();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_TRUE(b[0]->left_stub);
  EXPECT_FALSE(b[0]->right_stub);  // cleared by the beam after it
  EXPECT_TRUE(b[1]->right_stub);
  dc.clear();
  b[1]->draw(dc);
  // The second beam joins a sixteenth to an eighth: one full line, and no stub at the
  // sixteenth's end, which only the chain's first beam allows.
  EXPECT_EQ(dc.of_kind(DrawOp::Line).size(), 1u);
}

}  // namespace
}  // namespace morvane::notation
