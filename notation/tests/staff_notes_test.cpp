// Placing notes on the column grid: the rhythm template, rounding to columns, tied pieces,
// ties into and out of the staff, the limit to resolution, and grids that are refused.
#include "notation/note_values.h"
#include "notation/tests/notation_fixture.h"

namespace morvane::notation {
namespace {

using StaffNotes = StaffTest;

// Places notes on a staff's column grid and reads back the pieces and ties they became. A test
// makes a staff, adjusts its start or limit if needed, fills track with pitch, start tick and
// length, and then calls add_all, which works with the settings in force at that moment. With the
// default 30-tick columns, a start is rounded to a column, the length is cut into pieces that the
// rhythm template permits there, and ties join the pieces or run past the staff's edges.
struct Piece {
  int column, value;
  bool dotted;
  bool operator==(const Piece&) const = default;
};
// Lets a failed comparison print readable pieces. It has to stay in Piece's own namespace for
// gtest to find it.
std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << "{col " << p.column << " value " << p.value << (p.dotted ? " dotted}" : "}");
}

TEST_F(StaffNotes, RhythmTemplateOfA44Bar) {
  make_staff();  // R 120, sixteenth columns, one bar of 16
  // Each entry is the longest value that may start in that column: column 8 takes a half, 4 and 12
  // a quarter, other even columns an eighth (3) and odd ones a sixteenth (2).
  const int expected[16] = {WHOLE, 2, 3, 2, QUARTER, 2, 3, 2, HALF, 2, 3, 2, QUARTER, 2, 3, 2};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(staff->template_value(c), expected[c]) << c;
}

TEST_F(StaffNotes, RhythmTemplateOfA34BarStopsAtTheMeasure) {
  make_staff(true, 120, 30, 24, 0, 3, 4);  // two bars of 12 columns
  // A whole would need 16 columns and the bar has 12, so a half is the most that fits. Column 8
  // drops to a quarter for the same reason: only 4 columns are left before the bar ends.
  EXPECT_EQ(staff->template_value(0), HALF);
  EXPECT_EQ(staff->template_value(4), QUARTER);
  EXPECT_EQ(staff->template_value(8), QUARTER);
  EXPECT_EQ(staff->template_value(12), HALF);  // the second bar starts afresh
}

TEST_F(StaffNotes, QuarterOnTheBeatIsOnePiece) {
  make_staff();
  track = make_track({{72, 0, 120}});
  add_all();
  ASSERT_EQ(notes().size(), 1u);
  EXPECT_EQ(notes()[0]->value, QUARTER);
  EXPECT_TRUE(staff->ties().empty());
}

TEST_F(StaffNotes, QuarterOffTheBeatSplitsIntoSixteenthEighthSixteenth) {
  make_staff();
  track = make_track({{72, 30, 120}});
  add_all();
  std::vector<Piece> pieces;
  for (const Note* n : notes()) pieces.push_back({column_of(*n), n->value, n->dotted});
  // Four columns from column 1: the template allows one column there, then two at column 2. Column
  // 4 would allow a quarter, but just 30 of the 120 ticks remain, so a sixteenth ends the note.
  EXPECT_EQ(pieces,
            (std::vector<Piece>{{1, SIXTEENTH, false}, {2, EIGHTH, false}, {4, SIXTEENTH, false}}));
  ASSERT_EQ(staff->ties().size(), 2u);
  // The unchecked cast relies on ties() holding nothing but Tie objects.
  const auto& tie = static_cast<const Tie&>(*staff->ties()[0]);
  EXPECT_EQ(tie.x, notes()[0]->x + W / 2);
  EXPECT_EQ(tie.right, notes()[1]->x + W / 2);
  EXPECT_EQ(tie.from, notes()[0]);
}

TEST_F(StaffNotes, StartsRoundToTheNearestColumnAndHalfGoesDown) {
  make_staff();
  // The remainders over a column are 14, 15 and 16 ticks: 44 goes down to column 1, 75 is exactly
  // half and goes down to 2, and 106 goes up to 4.
  track = make_track({{72, 30 + 14, 30}, {74, 60 + 15, 30}, {76, 90 + 16, 30}});
  add_all();
  const auto n = notes();
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(column_of(*n[0]), 1);
  EXPECT_EQ(column_of(*n[1]), 2);
  EXPECT_EQ(column_of(*n[2]), 4);
}

TEST_F(StaffNotes, NoteBeyondTheLastColumnIsNotOnTheStaff) {
  make_staff();
  // 466 is 16 past column 15 and rounds up to column 16, which does not exist, so the note is
  // dropped. 465 is exactly half way and stays in column 15.
  track = make_track({{72, 480 - 14, 30}, {74, 465, 30}});
  add_all();
  ASSERT_EQ(notes().size(), 1u);
  EXPECT_EQ(column_of(*notes()[0]), 15);
}

TEST_F(StaffNotes, LongNoteTiesOutOfTheStaff) {
  make_staff();
  track = make_track({{72, 240, 480}});
  add_all();
  ASSERT_EQ(notes().size(), 1u);
  EXPECT_EQ(notes()[0]->value, HALF);
  ASSERT_EQ(staff->ties().size(), 1u);
  // The half fills columns 8 to 15 and 240 ticks are left over. The tie ends where the centre of a
  // head in column 16 would be.
  EXPECT_EQ(staff->ties()[0]->right, staff->first_column_x() + 2 * W * 16 + W / 2);
}

TEST_F(StaffNotes, NoteFromBeforeTheStaffTiesInFromTheLeft) {
  make_staff();
  // The start must be set before the notes are added. The note sounds from 360 to 600, so the 120
  // ticks from 480 on become a quarter in column 0.
  staff->set_start(480);
  track = make_track({{72, 360, 240}});  // 120 ticks fall on this staff
  add_all();
  ASSERT_EQ(notes().size(), 1u);
  EXPECT_EQ(column_of(*notes()[0]), 0);
  EXPECT_EQ(notes()[0]->value, QUARTER);
  ASSERT_EQ(staff->ties().size(), 1u);
  EXPECT_EQ(staff->ties()[0]->x, staff->first_column_x() - M / 2);
  EXPECT_EQ(staff->ties()[0]->right, notes()[0]->x + W / 2);
}

TEST_F(StaffNotes, NoteThatEndedBeforeTheStaffIsLeftOut) {
  make_staff();
  staff->set_start(480);
  track = make_track({{72, 0, 240}});
  add_all();
  EXPECT_TRUE(notes().empty());
  EXPECT_TRUE(staff->ties().empty());
}

TEST_F(StaffNotes, LimitToResolutionLengthensShortNotesAndDropsShortTails) {
  // 45 ticks from column 1: a sixteenth, then a 15-tick thirty-second tail at column 2.
  track = make_track({{72, 0, 5}, {74, 30, 45}});
  make_staff();
  add_all();
  EXPECT_EQ(notes().size(), 3u);
  EXPECT_EQ(notes()[0]->value, SIXTY_FOURTH);
  EXPECT_EQ(staff->ties().size(), 1u);
  make_staff();
  // The limit acts while notes are added, so a new staff gets the same track again. The 15-tick
  // tail is shorter than a column and goes, together with its tie.
  staff->set_limit_to_resolution(true);
  add_all();
  const auto n = notes();
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0]->value, SIXTEENTH);  // 5 ticks drawn one column long
  EXPECT_EQ(n[1]->value, SIXTEENTH);
  EXPECT_TRUE(staff->ties().empty());
}

TEST_F(StaffNotes, NoteWithoutNoteOffTiesToTheEndWithoutHanging) {
  make_staff();
  track = make_track({{72, 60, song::NO_NOTE_OFF}});
  add_all();
  EXPECT_FALSE(notes().empty());
  ASSERT_FALSE(staff->ties().empty());
  // The endless length must be cut at the last column, leaving the same closing tie as any note
  // that runs off the staff.
  EXPECT_EQ(staff->ties().back()->right, staff->first_column_x() + 2 * W * 16 + W / 2);
}

TEST_F(StaffNotes, ColumnTicksThatAreNotANoteValueStillAdvance) {
  make_staff(true, 120, 45, 16);
  track = make_track({{72, 0, 600}});
  add_all();
  EXPECT_FALSE(notes().empty());
  // 45 ticks lie between a sixteenth (30) and an eighth (60). Each piece must still move on by at
  // least one column, so 16 columns bound the number of notes.
  EXPECT_LE(notes().size(), 16u);
}

TEST_F(StaffNotes, MoreThan128ColumnsShowsMessage88AndKeepsTheGrid) {
  make_staff();
  const int right = staff->right;
  EXPECT_EQ(staff->set_up_columns(129, dc), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "Cannot display the measure at this resolution. Select a larger resolution or set "
            "the meter to fewer beats.");
  EXPECT_EQ(host.boxes[0].caption, "Morvane");
  // A refused grid leaves both the column count and the right edge as they were. 128 is the
  // largest count accepted.
  EXPECT_EQ(staff->column_count(), 16);
  EXPECT_EQ(staff->right, right);
  EXPECT_EQ(staff->set_up_columns(128, dc), 1);
  EXPECT_EQ(staff->set_up_columns(0, dc), 1);
  // Even with zero columns the staff keeps a width of 8 * W after the first column's x.
  EXPECT_EQ(staff->right, staff->first_column_x() + 8 * W);
}

TEST_F(StaffNotes, ZeroColumnTicksIsAnInternalError) {
  make_staff();
  staff->set_column_ticks(0);
  track = make_track({{72, 0, 120}});
  EXPECT_EQ(staff->add_note(dc, &track[0]), nullptr);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "FILE: STAFF, LINE: 345");
  complete(true);  // completing a grid without column ticks does nothing harmful
}

TEST_F(StaffNotes, StaffWithoutAFontIsInvalidAndDoesNothing) {
  gStaff broken(host, dc, 0, 0, 0, M, 120);
  EXPECT_FALSE(broken.valid());
  EXPECT_EQ(broken.set_up_columns(16, dc), 0);
  track = make_track({{72, 0, 120}});
  EXPECT_EQ(broken.add_note(dc, &track[0]), nullptr);
  broken.adjust_seconds();
  broken.make_stems();
  broken.fill_rests_and_bar_lines(dc, 1);
  broken.make_beams();
  dc.clear();
  broken.draw(dc);
  // An invalid staff ignores every call silently, with neither drawing nor message box. The list
  // is cleared just before draw so that only its output is judged.
  EXPECT_TRUE(dc.ops.empty());
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(StaffNotes, ClearEmptiesColumnsAndTies) {
  make_staff();
  // The first note splits into three pieces, so there are ties to remove as well as column
  // objects.
  track = make_track({{72, 30, 120}, {60, 0, 480}});
  add_all();
  complete();
  staff->clear();
  for (int c = 0; c < staff->column_count(); ++c) EXPECT_TRUE(staff->column(c).empty());
  EXPECT_TRUE(staff->ties().empty());
}

}  // namespace
}  // namespace morvane::notation
