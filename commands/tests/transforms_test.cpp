// Slide, length, rechannel, retrograde, transpose and remap.
#include "commands/transforms.h"

#include "commands/tests/command_fixture.h"

namespace morvane::commands {
namespace {

// Lays small event lists into tracks, runs a transform on them and compares times, pitches, status
// bytes and undo state with values worked out by hand. The capitalised commands take their
// settings from state and are used where the snapshot or a message matters; the lowercase workers
// are called directly with the song and filter. Tracks are read back in stored order, so an
// expected list also fixes where a moved event ends up among its neighbours. The table tests at
// the end that need no edit state build a bare Song with its own host.
class TransformTest : public CommandTest {
 protected:
  // At 120 ticks a beat, a bar is 480 ticks, and the expected times below rest on that. googletest
  // builds a new fixture for each test, so a test that sets another resolution does not affect the
  // rest.
  TransformTest() { song.seqinfo.resolution = 120; }
};

TEST_F(TransformTest, SlideForwardByABeatMovesEventsAndTheirNoteOffs) {
  set_events(
      0, {make_event(0x90, 0, 60, 100), make_event(0xB0, 50, 7, 90), make_event(0x90, 100, 60, 0)});
  // The region stops at 60, before the note-off at 100. The note-off still moves to 220, because
  // it goes with its note; left behind at 100 it would come before the note-on, now at 120.
  song::add_region(song, 0, 60);
  state.slide.beats = 1;
  ASSERT_EQ(Slide(ctx), 1);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{120, 170, 220}));
  EXPECT_EQ(undo.undo_name(), "Slide");
}

TEST_F(TransformTest, SlideBackPastTheStartIsRefusedAfterTheSnapshot) {
  set_notes(0, {note(100, 200)});
  // One bar back is 480 ticks, which would put the note at 100 before time 0.
  state.slide.bars = 1;
  state.slide.reverse = true;
  EXPECT_EQ(Slide(ctx), 0);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Can't shift ahead of beginning."}));
  EXPECT_EQ(times(0), (std::vector<uint32_t>{100, 200}));
  // The snapshot is taken before the slide is tried, so the refusal leaves a valid undo behind
  // although no event moved.
  EXPECT_TRUE(undo.undo_valid());
}

TEST_F(TransformTest, SlideOfNothingTakesNoSnapshot) {
  set_notes(0, {note(100, 200)});
  // The slide settings are left at their defaults, which amount to no distance: the command
  // reports success but neither touches the undo file nor marks the song modified.
  ASSERT_EQ(Slide(ctx), 1);
  EXPECT_FALSE(undo.undo_valid());
  EXPECT_FALSE(song.song_modified);
}

TEST_F(TransformTest, SlideMovesOnlyWhatTheFilterPasses) {
  set_events(0, {make_event(0x90, 100, 60, 100), make_event(0xB0, 100, 64, 127),
                 make_event(0xB0, 110, 7, 100), make_event(0x90, 200, 60, 0)});
  state.filter.kind = song::FILTER_CONTROL_CHANGE;
  state.filter.data1 = {song::REL_EQUAL, 64, 127};
  ASSERT_EQ(slide(song, state.filter, 40), 1);
  // Only controller 64 moves, from 100 to 140. That carries it past controller 7 at 110, so the
  // track has to be sorted again and the moved event is found at index 2.
  EXPECT_EQ(times(0), (std::vector<uint32_t>{100, 110, 140, 200}));
  EXPECT_EQ(events(0)[2].data1, 64);
}

TEST_F(TransformTest, LengthScalesTimesFromTheSongStartAndDurationsOnTheirOwn) {
  song.seqinfo.resolution = 480;
  set_events(0, {make_event(0x90, 480, 60, 100), make_event(0xE0, 500, 0, 64),
                 make_event(0x90, 600, 60, 0)});
  // The first factor scales start times, the second durations. The note goes from 480 to 960 and
  // its 120 ticks become 60, so its off lands at 1020, not at 600 x 2 = 1200. The pitch bend has
  // no duration and goes from 500 to 1000.
  length(song, state.filter, 2.0f, 0.5f);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{960, 1000, 1020}));
}

TEST_F(TransformTest, RechannelTakesNoteOffsAlongAndLeavesSysexAndLoneNoteOffs) {
  set_events(0, {make_event(0x80, 10, 50, 0), make_event(0x90, 20, 60, 100), make_event(0xF0, 30),
                 make_event(0xC1, 40, 5), make_event(0x90, 500, 60, 0)});
  song::add_region(song, 0, 100);
  // The setting counts channels from 1 while the status byte counts from 0, so channel 4 shows up
  // as a low nibble of 3 (0x93, 0xC3).
  state.rechannel.channel = 4;
  ASSERT_EQ(Rechannel(ctx), 1);
  const auto e = events(0);
  EXPECT_EQ(e[0].status, 0x80);
  EXPECT_EQ(e[1].status, 0x93);
  EXPECT_EQ(e[2].status, 0xF0);
  EXPECT_EQ(e[3].status, 0xC3);
  // This note-off lies at 500, outside the region that ends at 100, and changes channel only
  // because its note does.
  EXPECT_EQ(e[4].status, 0x93);
}

TEST_F(TransformTest, RetrogradeMirrorsNotesInTheirRegionAndKeepsDurations) {
  set_events(0, {make_event(0x90, 100, 60, 100), make_event(0xB0, 150, 1, 1),
                 make_event(0x90, 400, 60, 0)});
  song::add_region(song, 0, 1000);
  ASSERT_EQ(Retrograde(ctx), 1);
  // The note start mirrors to 0 + 1000 - 100 = 900 and keeps its 300 ticks, so the off at 1200 may
  // pass the region's end. The controller at 150 is not a note and stays.
  EXPECT_EQ(times(0), (std::vector<uint32_t>{150, 900, 1200}));
  EXPECT_EQ(undo.undo_name(), "Retrograde");
}

TEST_F(TransformTest, RetrogradeWithoutARegionMirrorsWithinTheWholeSong) {
  set_notes(0, {note(0, 100), note(300, 400, 62)});
  // The helper stores an end time of 0 unless given one, so the end is worked out from the events
  // here. The mirror then spans 0 to 479: the note at 0 starts at 479 and the one at 300 starts at
  // 179, each still 100 ticks long.
  song::update_end_time(song, 0);  // bar 2 begins at 480
  ASSERT_EQ(Retrograde(ctx), 1);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{179, 279, 479, 579}));
}

TEST_F(TransformTest, TransposeTooHighChangesNoTrackAtAll) {
  set_notes(0, {note(0, 10, 60)});
  set_notes(3, {note(0, 10, 120)});
  select({0, 3});
  state.transpose.amount = 12;
  EXPECT_EQ(Transpose(ctx), 0);
  EXPECT_EQ(host.texts(),
            (std::vector<std::string>{"Found note too high to transpose. Data not affected."}));
  // Track 0 alone could go up by 12, but 120 + 12 = 132 in track 3 refuses the whole command, so
  // this pitch must still be 60.
  EXPECT_EQ(events(0)[0].data1, 60);
  EXPECT_EQ(refreshes(), 0);
  EXPECT_TRUE(undo.undo_valid());
}

TEST_F(TransformTest, TransposeBelowPitchZeroIsRefusedTheSameWay) {
  set_notes(0, {note(0, 10, 60), note(20, 30, 5)});
  state.transpose.amount = -12;
  EXPECT_EQ(Transpose(ctx), 0);
  EXPECT_EQ(host.texts(),
            (std::vector<std::string>{"Found note too low to transpose. Data not affected."}));
  // The first note would fit at 48; the second, at 5 - 12 = -7, refuses both.
  EXPECT_EQ(events(0)[0].data1, 60);
}

// Only the pitches transpose changes are held to 0-127: notes and key after touch, not a
// note-off no note claims, not a controller.
TEST_F(TransformTest, TransposeRefusesOnlyWhatWouldLeaveThePitchRange) {
  struct Case {
    std::vector<Event> events;
    int amount;
    int result;
  };
  // The rows sit on both sides of each limit: 115 + 12 = 127 passes and 116 + 12 = 128 does not,
  // 12 - 12 = 0 passes and 11 - 12 = -1 does not. The row starting at 120 holds two unclaimed
  // note-offs and a controller, so nothing in it is transposed and it succeeds.
  const Case cases[] = {
      {{make_event(0x90, 0, 115, 90), make_event(0x80, 5, 115, 0)}, 12, 1},
      {{make_event(0x90, 0, 116, 90), make_event(0x80, 5, 116, 0)}, 12, 0},
      {{make_event(0xA0, 0, 116, 9)}, 12, 0},
      {{make_event(0x90, 0, 12, 90), make_event(0x90, 5, 12, 0)}, -12, 1},
      {{make_event(0x90, 0, 11, 90), make_event(0x90, 5, 11, 0)}, -12, 0},
      {{make_event(0x90, 0, 120, 0), make_event(0x80, 1, 126, 0), make_event(0xB0, 2, 120, 5)},
       12,
       1},
      {{make_event(0x90, 0, 0, 90), make_event(0x90, 5, 0, 0)}, 128, 0},
      {{make_event(0x90, 0, 127, 90), make_event(0x90, 5, 127, 0)}, -128, 0},
  };
  for (const Case& c : cases) {
    set_events(0, c.events);
    EXPECT_EQ(transpose(song, state.filter, c.amount), c.result)
        << "amount " << c.amount << ", first pitch " << int{c.events[0].data1};
    if (c.result == 0) EXPECT_EQ(events(0), c.events);
  }
}

TEST_F(TransformTest, TransposeMovesNotesWithTheirOffsAndKeyAfterTouch) {
  set_events(0, {make_event(0x90, 0, 60, 100), make_event(0xA0, 5, 60, 30),
                 make_event(0x90, 10, 60, 0), make_event(0xB0, 12, 60, 1)});
  state.transpose.amount = -5;
  ASSERT_EQ(Transpose(ctx), 1);
  const auto e = events(0);
  EXPECT_EQ(e[0].data1, 55);
  EXPECT_EQ(e[1].data1, 55);
  EXPECT_EQ(e[2].data1, 55);
  // Data byte 1 of a control change is a controller number, not a pitch, so this 60 stays.
  EXPECT_EQ(e[3].data1, 60);
}

// Each qualifying note takes the first free note-off of its key after it, whether that
// follows at once or comes after other notes of the key; note-offs no note claims stay.
TEST_F(TransformTest, TransposeTakesEachNoteOffWithItsOwnNote) {
  struct Case {
    uint32_t region_to;  // 0: no region
    std::vector<int> pitches;
  };
  // Without a region the notes at 10 and 20 claim the offs at 30 and 40; the offs at 0 and 50
  // belong to no note and keep 60. With the region ending at 15 only the note at 10 qualifies, so
  // only the off at 30 goes with it.
  const Case cases[] = {
      {0, {60, 62, 62, 62, 62, 60, 66, 66, 66, 66}},
      {15, {60, 62, 60, 62, 60, 60, 64, 64, 64, 64}},
  };
  for (const Case& c : cases) {
    set_events(
        0, {make_event(0x80, 0, 60, 0), make_event(0x90, 10, 60, 90), make_event(0x90, 20, 60, 90),
            make_event(0x80, 30, 60, 0), make_event(0x90, 40, 60, 0), make_event(0x90, 50, 60, 0),
            make_event(0x90, 60, 64, 90), make_event(0x90, 61, 64, 90), make_event(0x90, 62, 64, 0),
            make_event(0x80, 70, 64, 0)});
    song::clear_regions(song);
    if (c.region_to) song::add_region(song, 0, c.region_to);
    ASSERT_EQ(transpose(song, state.filter, 2), 1);
    std::vector<int> pitches;
    for (const Event& e : events(0)) pitches.push_back(e.data1);
    EXPECT_EQ(pitches, c.pitches) << "region to " << c.region_to;
    // Marks are working state of the pairing; one left on an event would hide that note-off from
    // later searches.
    for (const Event& e : track(0)) EXPECT_FALSE(e.is_marked());
  }
}

// A refusal found part-way gives back every change made before it, in earlier tracks and in
// the track where it is found, note-offs further on and their marks included.
TEST_F(TransformTest, ARefusedTransposeLeavesEveryTrackAsItWas) {
  const std::vector<Event> overlapping = {
      make_event(0x80, 0, 60, 0),   make_event(0x90, 10, 60, 90), make_event(0x90, 20, 60, 90),
      make_event(0x90, 30, 60, 0),  make_event(0x90, 40, 60, 0),  make_event(0xA0, 45, 61, 9),
      make_event(0x90, 60, 64, 90), make_event(0x90, 61, 64, 0)};
  set_events(0, overlapping);
  // The note at 25 is refused, 125 + 5 = 130, while the offs of the two notes before it still lie
  // ahead at 30 and 40. This is the case where changes reach beyond the point of refusal.
  set_events(
      2, {make_event(0x90, 10, 60, 90), make_event(0x90, 20, 60, 90), make_event(0x90, 25, 125, 90),
          make_event(0x90, 30, 60, 0), make_event(0x90, 40, 60, 0), make_event(0x90, 50, 125, 0)});
  set_events(5, {make_event(0x90, 0, 126, 90), make_event(0x90, 5, 126, 0)});
  const auto zero = track(0), two = track(2), five = track(5);
  // The passes refuse in a later track part-way through, in a later track at its first note, and
  // in the only selected track. Events are not laid out again between passes, so anything left
  // over from one would show in the next.
  for (const auto& tracks : {std::vector<int>{0, 2}, std::vector<int>{0, 5}, std::vector<int>{2}}) {
    for (auto& info : song.trkinfo) info.selected = 0;
    for (int t : tracks) song.trkinfo[t].selected = 1;
    EXPECT_EQ(transpose(song, state.filter, 5), 0);
    EXPECT_EQ(track(0), zero);
    EXPECT_EQ(track(2), two);
    EXPECT_EQ(track(5), five);
  }
}

TEST_F(TransformTest, UndoTakesBackATransposeAndARemap) {
  set_events(
      2, {make_event(0x90, 0, 60, 100), make_event(0xB0, 5, 64, 127), make_event(0x90, 10, 60, 0)});
  select({2});
  const auto before = track(2);
  state.transpose.amount = 7;
  ASSERT_EQ(Transpose(ctx), 1);
  // Without this check a transpose that did nothing would let the undo comparison below pass.
  ASSERT_NE(track(2), before);
  ASSERT_EQ(undo.undo_restore(song), 1);
  EXPECT_EQ(track(2), before);
  state.remap = {REMAP_CONTROLLER, 64, REMAP_PITCH_BEND, 0};
  ASSERT_EQ(Remap(ctx), 1);
  EXPECT_EQ(events(2)[1], make_event(0xE0, 5, 0, 127));
  EXPECT_EQ(undo.undo_name(), "Remap");
  ASSERT_EQ(undo.undo_restore(song), 1);
  EXPECT_EQ(track(2), before);
}

TEST(TransposeRangeTest, MapsTheFromRangeOntoTheToRange) {
  struct Case {
    int fl, fh, tl, th, p, expected;
  };
  // Inside the from range the pitch is interpolated: 66 in 60-72 onto 48-72 gives 48 + 6 x 24 / 12
  // = 60. A to range given high to low inverts, a from range of one pitch takes the to range's
  // first value, and a pitch outside the from range, or a from range given high to low, changes
  // nothing.
  const Case cases[] = {
      {60, 72, 72, 60, 60, 72}, {60, 72, 72, 60, 72, 60}, {60, 72, 72, 60, 66, 66},
      {60, 72, 48, 72, 66, 60}, {60, 60, 30, 90, 60, 30}, {60, 72, 0, 127, 59, 59},
      {72, 60, 0, 127, 66, 66},
  };
  for (const Case& c : cases) {
    testing::TestHost host;
    Song song;
    song.host = &host;
    auto block = std::make_unique<Event[]>(3);
    block[0] = make_event(0x90, 0, static_cast<uint8_t>(c.p), 100);
    block[1] = make_event(0x90, 10, static_cast<uint8_t>(c.p), 0);
    block[2] = end_event();
    song::replace_track_array(song, 0, std::move(block), 3);
    transpose_range(song, c.fl, c.fh, c.tl, c.th);
    EXPECT_EQ(song.patinfo[0].block[0].data1, c.expected)
        << c.fl << "-" << c.fh << " to " << c.tl << "-" << c.th << " of " << c.p;
    EXPECT_EQ(song.patinfo[0].block[1].data1, c.expected);
  }
}

TEST(RemapTest, EachPairOfKindsKeepsTheChannelAndTheValue) {
  struct Case {
    int source, destination;
    Event in, out;
  };
  // The value sits in data byte 2 for controllers and pitch bend but in data byte 1 for after
  // touch, so it changes place between kinds. Pitch bend made from another kind gets 0 in its low
  // byte, while bend to bend keeps its 5. The last row holds controller 7, not the source 64, and
  // stays as it is.
  const Case cases[] = {
      {REMAP_CONTROLLER, REMAP_CONTROLLER, make_event(0xB2, 0, 64, 127),
       make_event(0xB2, 0, 11, 127)},
      {REMAP_CONTROLLER, REMAP_AFTER_TOUCH, make_event(0xB2, 0, 64, 127),
       make_event(0xD2, 0, 127, 0)},
      {REMAP_CONTROLLER, REMAP_PITCH_BEND, make_event(0xB2, 0, 64, 127),
       make_event(0xE2, 0, 0, 127)},
      {REMAP_AFTER_TOUCH, REMAP_CONTROLLER, make_event(0xD3, 0, 40, 0),
       make_event(0xB3, 0, 11, 40)},
      {REMAP_AFTER_TOUCH, REMAP_PITCH_BEND, make_event(0xD3, 0, 40, 0), make_event(0xE3, 0, 0, 40)},
      {REMAP_PITCH_BEND, REMAP_CONTROLLER, make_event(0xE4, 0, 5, 70), make_event(0xB4, 0, 11, 70)},
      {REMAP_PITCH_BEND, REMAP_AFTER_TOUCH, make_event(0xE4, 0, 5, 70), make_event(0xD4, 0, 70, 0)},
      {REMAP_PITCH_BEND, REMAP_PITCH_BEND, make_event(0xE4, 0, 5, 70), make_event(0xE4, 0, 5, 70)},
      {REMAP_CONTROLLER, REMAP_PITCH_BEND, make_event(0xB2, 0, 7, 127),
       make_event(0xB2, 0, 7, 127)},
  };
  for (const Case& c : cases) {
    testing::TestHost host;
    Song song;
    song.host = &host;
    song::EventFilter filter;
    auto block = std::make_unique<Event[]>(2);
    block[0] = c.in;
    block[1] = end_event();
    song::replace_track_array(song, 0, std::move(block), 2);
    remap(song, filter, c.source, c.destination, 64, 11);
    EXPECT_EQ(song.patinfo[0].block[0], c.out) << c.source << " to " << c.destination;
  }
}

}  // namespace
}  // namespace morvane::commands

namespace morvane::commands {
namespace {

// Length's product of a 32-bit time and a single-precision factor, exactly as extended
// precision gives it, held to the largest time.
TEST_F(TransformTest, LengthScalesExactlyAsExtendedPrecision) {
  const float factors[] = {0.0f, 1e-30f, 0.07f, 0.5f, 1.0f, 1.01f, 3.33f, 9.99f, 2.0e7f, 1.0e12f};
  const uint32_t times[] = {0, 1, 479, 123456789, 429496729, 4000000000u};
  for (float f : factors) {
    for (uint32_t t : times) {
      // A controller has no duration, so the time factor alone decides the result.
      set_events(0, {make_event(0xB0, t, 7, 1)});
      length(song, state.filter, f, 1.0f);
      // A 32-bit time times a 24-bit float significand needs at most 56 bits, which the 64-bit
      // significand of x87 extended precision holds without rounding.
      const long double exact = static_cast<long double>(t) * f;
      // The limit is tested before the cast, since converting a value too large for the type is
      // undefined. 479 x 2.0e7 is held to the largest time, while 1 x 2.0e7 fits; fractions are
      // cut off, not rounded.
      const uint32_t expected = exact >= 4294967295.0L ? 0xFFFFFFFFu : static_cast<uint32_t>(exact);
      EXPECT_EQ(uint32_t{events(0)[0].time}, expected) << t << " x " << f;
    }
  }
}

}  // namespace
}  // namespace morvane::commands
