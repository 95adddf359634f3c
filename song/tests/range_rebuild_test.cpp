// Operations that rebuild a whole track: range deletions, the punch merge, splitting by
// channel, clearing and resetting.
#include <cstring>

#include "song/tests/song_fixture.h"

namespace morvane::song {
namespace {

using RangeRebuild = SongTest;

// Rebuilds a track from the records that survive an operation and compares the whole result, end
// record included. Range deletions look at each event alone, while the punch merge treats a
// note-on and its note-off as one. Splitting spreads one list over several tracks, and clearing
// and resetting differ in which settings they keep.
TEST_F(RangeRebuild, DeleteKindRemovesMatchingEventsInsideTheRangeOnly) {
  set_track(
      0, {make_event(0xE0, 5, 0, 64), make_event(0xE0, 10, 0, 65), make_event(0xE1, 12, 0, 1),
          make_event(0x90, 15, 60, 64), make_event(0xE0, 20, 0, 66), make_event(0xE0, 21, 0, 67)});
  // The kind is the high half of the status byte, so 0x0E on channel 0 means 0xE0. Both ends of
  // the range count: the events at 10 and 20 go, those at 5 and 21 stay.
  ASSERT_EQ(delete_kind_in_range(song, 0x0E, 0, 0, 10, 20), 1);
  EXPECT_EQ(track(0), (std::vector<Event>{make_event(0xE0, 5, 0, 64), make_event(0xE1, 12, 0, 1),
                                          make_event(0x90, 15, 60, 64), make_event(0xE0, 21, 0, 67),
                                          end_event()}));
}

TEST_F(RangeRebuild, DeletedNoteOnsLeaveTheirNoteOffs) {
  set_track(0, {make_event(0x90, 10, 60, 64), make_event(0x80, 30, 60, 0)});
  // Kind 9 matches the note-on alone; its partner at 30 is neither of that kind nor in range.
  ASSERT_EQ(delete_kind_in_range(song, 0x09, 0, 0, 0, 20), 1);
  EXPECT_EQ(track(0), (std::vector<Event>{make_event(0x80, 30, 60, 0), end_event()}));
}

TEST_F(RangeRebuild, DeleteControllerMatchesNumberAndChannel) {
  set_track(0, {make_event(0xB3, 1, 7, 1), make_event(0xB3, 2, 10, 1), make_event(0xB4, 3, 7, 1)});
  // The arguments are controller 7, channel 3, track 0 and the range; an event has to match both
  // number and channel to go.
  ASSERT_EQ(delete_controller_in_range(song, 7, 3, 0, 0, 100), 1);
  EXPECT_EQ(track(0), (std::vector<Event>{make_event(0xB3, 2, 10, 1), make_event(0xB4, 3, 7, 1),
                                          end_event()}));
}

TEST_F(RangeRebuild, PunchMergeReplacesTheWindowAndKeepsNotesWhole) {
  // A note crossing into the window is kept with its note-off; one starting inside goes.
  set_track(
      0, {make_event(0x90, 0, 60, 64), make_event(0x90, 100, 62, 64), make_event(0x90, 150, 60, 0),
          make_event(0x90, 300, 62, 0), make_event(0xC0, 400, 1)});
  // Key 70 starts at 50, before the window, so it is left out together with its note-off at 500.
  // Key 71 lies inside and is taken.
  std::vector<Event> take = {make_event(0x90, 50, 70, 64), make_event(0x90, 120, 71, 64),
                             make_event(0x90, 130, 71, 0), make_event(0x90, 500, 70, 0),
                             end_event()};
  uint32_t kept = 0;
  // In the track, key 62 starts exactly at the window's start and is removed, along with its
  // note-off at 300. The number of records, end record included, comes back in kept.
  auto merged = merge_punch(song, 0, take, 100, 200, kept);
  ASSERT_TRUE(merged);
  // The array is handed over to the track, so merged must not be used after this.
  replace_track_array(song, 0, std::move(merged), kept);
  EXPECT_EQ(track(0),
            (std::vector<Event>{make_event(0x90, 0, 60, 64), make_event(0x90, 120, 71, 64),
                                make_event(0x90, 130, 71, 0), make_event(0x90, 150, 60, 0),
                                make_event(0xC0, 400, 1), end_event()}));
  // No record of the take may be left marked after the merge.
  for (const Event& e : take) EXPECT_FALSE(e.is_marked());
}

TEST_F(RangeRebuild, SplitByChannelFillsOneTrackPerChannelPresent) {
  const std::vector<Event> source = {make_event(0x91, 0, 60, 64), make_event(0x99, 5, 36, 90),
                                     make_event(0x91, 10, 60, 0), end_event(1920)};
  // Tracks are filled from 4 upwards in channel order. The low half of the status counts from 0
  // but names count from 1, so 0x91 becomes "Channel 2". Each track gets the source's end time.
  split_by_channel(song, source, 4);
  EXPECT_EQ(track(4), (std::vector<Event>{make_event(0x91, 0, 60, 64), make_event(0x91, 10, 60, 0),
                                          end_event(1920)}));
  EXPECT_EQ(track(5), (std::vector<Event>{make_event(0x99, 5, 36, 90), end_event(1920)}));
  EXPECT_EQ(text_field(song.trkinfo[4].name), "Channel 2");
  EXPECT_EQ(text_field(song.trkinfo[5].name), "Channel 10");
  // Track 6 holds just its end record, as no third channel is present.
  EXPECT_EQ(song.patinfo[6].num_events, 1u);
}

TEST_F(RangeRebuild, SplitByChannelStopsAtTheLastTrack) {
  const std::vector<Event> source = {make_event(0x90, 0, 60, 64), make_event(0x91, 0, 60, 64),
                                     end_event()};
  // Track 63 is the last one, so only the first of the two channels finds a place, and the call
  // still returns 1.
  EXPECT_EQ(split_by_channel(song, source, 63), 1);
  EXPECT_EQ(song.patinfo[63].num_events, 2u);
  EXPECT_EQ(text_field(song.trkinfo[63].name), "Channel 1");
}

TEST_F(RangeRebuild, ResetTrackRestoresEveryDefault) {
  set_track(2, {make_event(0xC0, 10, 1)});
  TrkInfo& t = song.trkinfo[2];
  t.chan = 5;
  t.mode = MODE_LOOP;
  t.status = STATUS_MUTE;
  set_text_field(t.name, "Strings");
  reset_track(song, 2);
  EXPECT_EQ(track(2), std::vector<Event>{end_event()});
  const TrkInfo fresh = default_trkinfo(2);
  // Comparing raw bytes covers every setting at once, including what the old name left behind its
  // new end.
  EXPECT_EQ(std::memcmp(&t, &fresh, sizeof t), 0);
}

TEST_F(RangeRebuild, ClearTrackKeepsSettingsButPlaysAndDropsLinks) {
  TrkInfo& t = song.trkinfo[2];
  t.status = STATUS_MUTE;
  t.chan = 5;
  t.links[1] = 4;
  clear_track(song, 2);
  // Unlike a reset, clearing keeps the channel but lifts the mute and sets both links to 0.
  EXPECT_EQ(t.status, STATUS_PLAY);
  EXPECT_EQ(t.chan, 5);
  EXPECT_EQ(t.links[0], 0);
  EXPECT_EQ(t.links[1], 0);
}

}  // namespace
}  // namespace morvane::song
