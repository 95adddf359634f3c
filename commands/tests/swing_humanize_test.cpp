// Swing and humanize: where swung notes land, and humanize's ranges and fixed random source.
#include "commands/quantize.h"

#include "commands/tests/command_fixture.h"

namespace morvane::commands {
namespace {

// With a resolution of 120, the beat of 120 ticks used below splits into quarters of 30 ticks,
// starting at 0, 30, 60 and 90.
class SwingTest : public CommandTest {
 protected:
  SwingTest() { song.seqinfo.resolution = 120; }
};

struct SwingCase {
  uint16_t percent;
  uint32_t on, expected;
};

TEST_F(SwingTest, PlacesNotesByTheQuarterOfTheBeatTheyAreIn) {
  // At 100 percent the quarter starts 0, 30, 60 and 90 of a 120-tick beat go to 0, 40, 80 and 120.
  // Notes at 5, 7 and 115, close to a beat, stay put, while 20 is pulled back to 0. The place is
  // worked out within the beat and the beat's start is added back, so 390 = 360 + 30 lands on 360
  // + 40 = 400.
  const SwingCase cases[] = {
      {100, 5, 5},    {100, 115, 115}, {100, 20, 0},    {100, 30, 40},   {100, 60, 80},
      {100, 90, 120}, {75, 60, 73},    {100, 360, 360}, {100, 390, 400}, {100, 7, 7},
  };
  for (const SwingCase& c : cases) {
    set_notes(0, {note(c.on, c.on + 10)});
    swing_notes(song, state.filter, c.percent / 100.0, 120);
    EXPECT_EQ(times(0), (std::vector<uint32_t>{c.expected, c.expected + 10}))
        << c.percent << "% at " << c.on;
  }
}

TEST_F(SwingTest, TheNoteOffKeepsTheDurationEvenOutsideTheRegion) {
  // The note lasts 440 ticks. Its start is in the region and moves from 60 to 73; its note-off at
  // 500 is outside but still goes to 73 + 440 = 513.
  set_notes(0, {note(60, 500)});
  song::add_region(song, 0, 100);
  ASSERT_EQ(Swing(ctx), 1);  // 75 percent, quarter beat
  EXPECT_EQ(times(0), (std::vector<uint32_t>{73, 513}));
  EXPECT_EQ(undo.undo_name(), "Swing");
}

TEST_F(SwingTest, TheShortEndOfABeatOfOddLengthSwingsAsTheFourthQuarter) {
  set_notes(0, {note(28, 29)});  // B = 30: quarters of 7 ticks, 28 and 29 left over
  // 28 / 7 gives quarter 4, one past the last, so the note must be treated as being in the fourth
  // quarter and goes to the next beat at 30.
  swing_notes(song, state.filter, 1.0, 30);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{30, 31}));
}

TEST_F(SwingTest, ABeatWithoutQuartersIsRefused) {
  // A quarter of 3 ticks is 0 in whole numbers, so there is nothing to divide the beat by.
  song.seqinfo.resolution = 6;  // an eighth of 3 ticks
  state.swing.beat = BEAT_EIGHTH;
  set_notes(0, {note(1, 2)});
  EXPECT_EQ(Swing(ctx), 0);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Out of Range."}));
  // Called directly, without the command's check and message, the function must still leave the
  // notes alone.
  swing_notes(song, state.filter, 0.75, 3);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{1, 2}));
}

using HumanizeTest = CommandTest;

TEST_F(HumanizeTest, RangesOfZeroChangeNothingButTheSnapshotIsTaken) {
  set_notes(0, {note(100, 200)});
  const auto before = events(0);
  ASSERT_EQ(Humanize(ctx), 1);
  EXPECT_EQ(events(0), before);
  // A range of zero draws no number, so the source is still in its starting state.
  EXPECT_EQ(state.random.state, 1u);
  EXPECT_EQ(undo.undo_name(), "Humanize");
}

TEST(HumanizeRandomTest, DrawsTheSameSequenceFromTheStart) {
  HumanizeRandom a, b;
  // The first draw is bits 16 to 30 of 22695478, which is 346.
  EXPECT_EQ(a.draw(), (22695478u >> 16) & 0x7FFF);
  // Brings b level with a, which has drawn once already.
  b.draw();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.draw(), b.draw());
}

TEST_F(HumanizeTest, VelocityStaysWithinOneTo127AndNotesOnlyMoveLaterAndGrowLonger) {
  std::vector<Event> notes;
  for (uint32_t i = 0; i < 200; ++i) {
    // Notes start 1000 ticks apart and can end at most 338 ticks after their original start, so
    // they don't overlap and time / 1000 still tells which note an event came from.
    const auto n = note(i * 1000, i * 1000 + 100, static_cast<uint8_t>(i % 128), i % 2 ? 127 : 2);
    notes.insert(notes.end(), n.begin(), n.end());
  }
  set_events(0, notes);
  humanize_notes(song, state.filter, state.random, 30, 120, 120);
  const auto after = events(0);
  for (size_t k = 0; k < after.size(); ++k) {
    const Event& e = after[k];
    if (e.data2 == 0) continue;
    const uint32_t i = e.time / 1000;
    // A velocity of 0 would turn the note-on into a note-off, hence the lower limit of 1.
    EXPECT_GE(e.data2, 1);
    EXPECT_LE(e.data2, 127);
    EXPECT_GE(uint32_t{e.time}, i * 1000) << "note " << i;
    EXPECT_LT(uint32_t{e.time}, i * 1000 + 120) << "note " << i;
    const Event* off = song::find_note_off(&song.patinfo[0].block[k]);
    ASSERT_NE(off, nullptr);
    EXPECT_GE(off->time - e.time, 100u);
    EXPECT_LT(off->time - e.time, 220u);
  }
}

TEST_F(HumanizeTest, TwoRunsOnTheSameSongGiveTheSameResult) {
  // The source is taken by value and the notes are set again inside, so each run starts from the
  // same state.
  const auto run = [&](HumanizeRandom random) {
    set_notes(0, {note(0, 100), note(480, 600, 62), note(960, 1000, 64)});
    humanize_notes(song, state.filter, random, 20, 60, 60);
    return track(0);
  };
  EXPECT_EQ(run(HumanizeRandom{}), run(HumanizeRandom{}));
}

TEST_F(HumanizeTest, VelocityIsClampedAtBothEnds) {
  // dv = (V * r) / 32768 - V / 2: with V = 30, r from the first draw of a fresh source.
  HumanizeRandom probe;
  // The change runs from -15 to 14. The first draw of 346 gives 10380 / 32768 = 0, so dv is -15
  // and the first note's velocity of 2 is held at 1.
  const auto dv = [&] { return static_cast<int>((30 * probe.draw()) / 32768) - 15; };
  std::vector<std::vector<Event>> notes;
  std::vector<int> expected;
  for (uint32_t i = 0; i < 40; ++i) {
    const uint8_t velocity = i % 2 ? 127 : 2;
    notes.push_back(note(i * 100, i * 100 + 10, 60, velocity));
    expected.push_back(std::clamp(velocity + dv(), 1, 127));
  }
  std::vector<Event> all;
  for (const auto& n : notes) all.insert(all.end(), n.begin(), n.end());
  set_events(0, all);
  // With the other two ranges at zero each note uses one draw, which keeps the command in step
  // with probe.
  humanize_notes(song, state.filter, state.random, 30, 0, 0);
  const auto e = events(0);
  // Each note is an on followed by its off and the notes don't overlap, so the note-ons are at the
  // even places.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(e[2 * i].data2, expected[i]) << i;
  // Makes sure the draws did reach both limits; without that the comparison above could pass with
  // no clamping at all.
  EXPECT_NE(std::count(expected.begin(), expected.end(), 1), 0);
  EXPECT_NE(std::count(expected.begin(), expected.end(), 127), 0);
}

}  // namespace
}  // namespace morvane::commands
