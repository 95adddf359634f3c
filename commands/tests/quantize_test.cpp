// Quantize: the point rule, the three methods, the grid choices, what qualifies, and notes of
// one key that overlap.
#include "commands/quantize.h"

#include "commands/tests/command_fixture.h"

namespace morvane::commands {
namespace {

using QuantizeTest = CommandTest;

// Tests quantizing from the inside out: the rule for one point, then one note under each method,
// then the whole command on a song with its region, track selection, event filter, sorting and
// undo. The first two need no song. The command tests set their grid as a plain tick count, so the
// expected times follow from it directly.
struct PointCase {
  uint32_t t, grid, strength, expected;
};

TEST(QuantizePoint, MovesTowardTheNearerLineByStrength) {
  // A point halfway goes to the earlier line: 60 gives 0 and 61 gives 120. At strength 50 it
  // covers half the distance, so 100 goes to 110 and 20 to 10. A point on a line stays at any
  // strength.
  const PointCase cases[] = {
      {60, 120, 100, 0},   {61, 120, 100, 120},     {179, 120, 100, 120}, {180, 120, 100, 120},
      {100, 120, 50, 110}, {20, 120, 50, 10},       {0, 120, 100, 0},     {240, 120, 1, 240},
      {7, 7, 100, 7},      {1000, 1000, 100, 1000},
  };
  for (const PointCase& c : cases)
    EXPECT_EQ(quantize_point(c.t, c.grid, c.strength), c.expected)
        << c.t << " grid " << c.grid << " strength " << c.strength;
}

TEST(QuantizePoint, AgreesWithPlainDivisionAcrossTheTimeRange) {
  // A fixed seed gives the same 20000 pairs in each run, so a failure can be repeated.
  uint32_t x = 12345;
  for (int i = 0; i < 20000; ++i) {
    x = x * 1103515245u + 12345u;
    const uint32_t g = 1 + (x >> 8) % 3000, t = x ^ (x << 13);
    const uint32_t q = t / g, rem = t % g;
    // Strength 70 leaves 30 percent of the distance, rounded down. With grid 100, time 133 keeps
    // 33 * 30 / 100 = 9 and lands on 109.
    const uint32_t expected =
        rem <= g / 2 ? q * g + (rem * 30) / 100 : (q + 1) * g - ((g - rem) * 30) / 100;
    ASSERT_EQ(quantize_point(t, g, 70), expected) << t << " grid " << g;
  }
  // With a grid of 1 each tick is a line, and the highest time must stay without running over.
  EXPECT_EQ(quantize_point(0xFFFFFFFF, 1, 100), 0xFFFFFFFFu);
}

struct MethodCase {
  int method;
  uint32_t on, off, expected_on, expected_off;
};

TEST(QuantizeNote, EachMethodTreatsTheNoteOffItsOwnWay) {
  // The duration method ends a note one tick before a line: 100 to 250 becomes 120 to 239, and a
  // note of only 30 ticks still gets 119. The coherent method moves both ends alike, so 100 to 130
  // becomes 120 to 150. Note-on only leaves the end at 130.
  const MethodCase cases[] = {
      {METHOD_DURATION, 0, 118, 0, 119},         {METHOD_DURATION, 10, 40, 0, 119},
      {METHOD_NOTE_COHERENT, 10, 70, 0, 60},     {METHOD_NOTE_COHERENT, 100, 130, 120, 150},
      {METHOD_NOTE_ON_ONLY, 100, 130, 120, 130}, {METHOD_DURATION, 100, 250, 120, 239},
  };
  for (const MethodCase& c : cases) {
    Event on = make_event(0x90, c.on, 60, 100), off = make_event(0x90, c.off, 60, 0);
    quantize_note(&on, &off, 120, c.method, 100);
    EXPECT_EQ(uint32_t{on.time}, c.expected_on) << "method " << c.method << " note " << c.on;
    EXPECT_EQ(uint32_t{off.time}, c.expected_off) << "method " << c.method << " note " << c.on;
  }
}

TEST(QuantizeSettingsTest, GridChoicesFollowTheResolution) {
  // The choices come in pairs, a straight value and its triplet of two thirds: 60 and 40, 120 and
  // 80. The last, 1920, stands alone.
  const uint16_t expected[] = {60, 40, 120, 80, 240, 160, 480, 320, 960, 640, 1920};
  QuantizeSettings q;
  for (int i = 0; i < 11; ++i) {
    q.grid_choice = i;
    EXPECT_EQ(q.grid_ticks(480), expected[i]) << "choice " << i;
  }
  q.grid_choice = GRID_OTHER;
  q.other_grid = 77;
  EXPECT_EQ(q.grid_ticks(480), 77);
  // The other grid is in ticks already and does not scale with the resolution.
  EXPECT_EQ(q.grid_ticks(96), 77);
}

TEST_F(QuantizeTest, MovesQualifyingNotesOfSelectedTracksOnly) {
  set_notes(0, {note(70, 100), note(130, 150, 62)});
  // The same note on a track that is not selected must keep its times.
  set_notes(1, {note(70, 100)});
  select({0});
  song::add_region(song, 0, 100);
  state.quantize.grid_choice = GRID_OTHER;
  state.quantize.other_grid = 120;
  ASSERT_EQ(Quantize(ctx), 1);
  // The note in the region goes to 120 with its note-off; the one after the region stays.
  EXPECT_EQ(times(0), (std::vector<uint32_t>{120, 130, 150, 150}));
  EXPECT_EQ(times(1), (std::vector<uint32_t>{70, 100}));
  EXPECT_TRUE(undo.undo_valid());
  EXPECT_EQ(undo.undo_name(), "Quantize");
  EXPECT_TRUE(song.song_modified);
  EXPECT_EQ(refreshes(), 1);
}

TEST_F(QuantizeTest, TheEventFilterDecidesWhichNotesMove) {
  set_notes(0, {note(10, 50, 59), note(10, 50, 60), note(10, 50, 71), note(10, 50, 72)});
  state.filter.kind = song::FILTER_NOTES;
  state.filter.data1 = {song::REL_INSIDE, 60, 71};
  state.quantize.grid_choice = GRID_OTHER;
  state.quantize.other_grid = 120;
  ASSERT_EQ(Quantize(ctx), 1);
  for (const Event& e : events(0)) {
    const bool moved = e.data1 >= 60 && e.data1 <= 71;
    // Velocity 0 tells the note-offs apart. Note-on 10 goes to 0, and its note-off follows by the
    // same 10 ticks, from 50 to 40.
    EXPECT_EQ(uint32_t{e.time}, e.data2 ? (moved ? 0u : 10u) : (moved ? 40u : 50u)) << int(e.data1);
  }
}

// Two notes of one key overlap: each note-off moves once, with its own note.
TEST_F(QuantizeTest, OverlappingNotesOfOneKeyMoveEachNoteOffOnce) {
  set_events(0, {make_event(0x90, 10, 60, 100), make_event(0x90, 20, 60, 100),
                 make_event(0x90, 50, 60, 0), make_event(0x90, 70, 60, 0)});
  state.quantize.grid_choice = GRID_OTHER;
  state.quantize.other_grid = 100;
  ASSERT_EQ(Quantize(ctx), 1);
  // The first note moves by 10 and the second by 20, so the note-offs go from 50 to 40 and from 70
  // to 50.
  EXPECT_EQ(times(0), (std::vector<uint32_t>{0, 0, 40, 50}));
  // A mark left behind would make the event filter pass over that event in the next command.
  for (const Event& e : track(0)) EXPECT_FALSE(e.is_marked());
}

// The walk leaves each track as sort_track would: notes moved past one another are put back
// in time order, and a note-off left just before a note-on of its key at the same time
// trades velocities with it.
TEST_F(QuantizeTest, TheTrackEndsInTheOrderSortTrackGives) {
  state.quantize.grid_choice = GRID_OTHER;
  state.quantize.other_grid = 100;
  set_notes(0, {note(90, 95, 60), note(96, 99, 62)});
  ASSERT_EQ(Quantize(ctx), 1);
  // Both note-ons land on 100, moved by 10 and by 4, so the note-offs at 95 and 99 become 105 and
  // 103 and change order.
  EXPECT_EQ(times(0), (std::vector<uint32_t>{100, 100, 103, 105}));
  std::vector<int> pitches;
  for (const Event& e : events(0)) pitches.push_back(e.data1);
  EXPECT_EQ(pitches, (std::vector<int>{60, 62, 62, 60}));

  state.quantize.method = METHOD_NOTE_ON_ONLY;
  set_notes(0, {note(0, 100, 60, 90), note(110, 150, 60, 70)});
  ASSERT_EQ(Quantize(ctx), 1);
  // The second note-on moves from 110 to 100, right behind the first note's note-off. Trading
  // velocities puts the new note-on first, so the velocities read 90, 70, 0, 0.
  EXPECT_EQ(times(0), (std::vector<uint32_t>{0, 100, 100, 150}));
  std::vector<int> velocities;
  for (const Event& e : events(0)) velocities.push_back(e.data2);
  EXPECT_EQ(velocities, (std::vector<int>{90, 70, 0, 0}));
  EXPECT_EQ(uint32_t{song.patinfo[0].end_record()->time}, 1920u);
}

TEST_F(QuantizeTest, AGridOfZeroTicksIsRefusedAndNothingChanges) {
  set_notes(0, {note(70, 100)});
  state.quantize.grid_choice = GRID_OTHER;
  state.quantize.other_grid = 0;
  EXPECT_EQ(Quantize(ctx), 0);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Out of Range."}));
  EXPECT_EQ(times(0), (std::vector<uint32_t>{70, 100}));
  // The refusal comes before the snapshot, so no undo step is left for a command that did nothing.
  EXPECT_FALSE(undo.undo_valid());
  // Called directly, the worker also has to leave notes alone at grid 0, since quantize_point
  // cannot take one.
  quantize_notes(song, state.filter, 0, METHOD_NOTE_COHERENT, 100);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{70, 100}));
}

TEST_F(QuantizeTest, UndoGivesBackTheSelectedTracksAndKeepsLaterSettingsOfOthers) {
  set_notes(1, {note(70, 100)});
  set_notes(4, {note(130, 200, 64)});
  select({1, 4});
  const auto before1 = track(1), before4 = track(4);
  const auto settings1 = song.trkinfo[1];
  ASSERT_EQ(Quantize(ctx), 1);
  // Without a real change here, the comparisons after the undo would prove nothing.
  ASSERT_NE(track(1), before1);
  song.trkinfo[1].pitch = 5;
  song.trkinfo[6].pitch = 7;
  ASSERT_EQ(undo.undo_restore(song), 1);
  EXPECT_EQ(track(1), before1);
  EXPECT_EQ(track(4), before4);
  // Undo brings back a saved track's settings along with its events, so the later pitch of 5 is
  // lost; track 6 was not selected and keeps its 7.
  EXPECT_EQ(song.trkinfo[1].pitch, settings1.pitch);
  EXPECT_EQ(song.trkinfo[6].pitch, 7);
  // An undo can be used once, and the menu text then names no command.
  EXPECT_FALSE(undo.undo_valid());
  EXPECT_EQ(undo.menu_text(), "Undo \tAlt+Bksp");
}

}  // namespace
}  // namespace morvane::commands
