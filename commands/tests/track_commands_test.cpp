// Copy, merge, erase, kill, separate and strip of whole tracks, and Insert and Delete of time.
#include "commands/track_commands.h"

#include "commands/song_time.h"
#include "commands/tests/command_fixture.h"

namespace morvane::commands {
namespace {

using TrackCommandTest = CommandTest;

// The bytes are stored in the song's sysex store and the event holds just a reference to them, so
// the event is of use in this song alone.
Event sysex_event(Song& song, uint32_t time, std::vector<uint8_t> data) {
  Event e = make_event(song::SYSEX, time);
  e.set_sysex_ref(song.sysex.build_from(data));
  return e;
}

TEST_F(TrackCommandTest, CopyReplacesTheDestinationWithItsOwnSysexAndSettings) {
  set_events(0, {make_event(0x90, 0, 60, 100), sysex_event(song, 5, {1, 2, 3}),
                 make_event(0x90, 10, 60, 0)});
  song::set_text_field(song.trkinfo[0].name, "Lead");
  set_notes(5, {note(100, 200)});
  select({0});
  ASSERT_EQ(copy_track(ctx, 5), 1);
  EXPECT_EQ(times(5), (std::vector<uint32_t>{0, 5, 10}));
  EXPECT_EQ(song::text_field(song.trkinfo[5].name), "Lead");
  // The source was selected when its settings were copied; the copy must not add a second selected
  // track, since copy and merge accept a single one.
  EXPECT_EQ(song.trkinfo[5].selected, 0);
  EXPECT_NE(events(5)[1].sysex_ref(), events(0)[1].sysex_ref());
  // Clearing the source releases its sysex chain. If the copy shared that chain, its bytes would
  // be gone in the next check.
  song::clear_track(song, 0);
  EXPECT_EQ(song.sysex.bytes(events(5)[1].sysex_ref()), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(TrackCommandTest, CopyOntoTheSourceOrWithSeveralSelectedDoesNothing) {
  set_notes(0, {note(0, 10)});
  select({0});
  const auto before = track(0);
  // Copying a track onto itself counts as success and changes nothing, while two selected tracks
  // give a message and 0.
  ASSERT_EQ(copy_track(ctx, 0), 1);
  EXPECT_EQ(track(0), before);
  select({0, 1});
  EXPECT_EQ(copy_track(ctx, 3), 0);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Only one track can be selected."}));
}

TEST_F(TrackCommandTest, MergeAddsTheSourceToTheDestination) {
  set_events(0, {make_event(0xB0, 50, 7, 1), sysex_event(song, 60, {9})});
  set_notes(2, {note(0, 100)});
  select({0});
  ASSERT_EQ(merge_track(ctx, 2), 1);
  EXPECT_EQ(times(2), (std::vector<uint32_t>{0, 50, 60, 100}));
  EXPECT_EQ(times(0), (std::vector<uint32_t>{50, 60}));
  // Both are the sysex event at time 60, third in the merged track and second in the source; each
  // must have its own chain.
  EXPECT_NE(events(2)[2].sysex_ref(), events(0)[1].sysex_ref());
}

TEST_F(TrackCommandTest, EraseAndKillAskFirst) {
  set_notes(0, {note(0, 10)});
  song::set_text_field(song.trkinfo[0].name, "Drums");
  host.answers = {ANSWER_NO, ANSWER_YES, ANSWER_YES};
  // Answering No is not a failure: the command returns 1 and the track keeps its two events and
  // end record, 3 in all.
  ASSERT_EQ(erase_tracks(ctx), 1);
  EXPECT_EQ(song.patinfo[0].num_events, 3u);
  EXPECT_EQ(host.boxes[0].text, "Are You Sure?");
  EXPECT_EQ(host.boxes[0].caption, "Warning");
  ASSERT_EQ(erase_tracks(ctx), 1);
  // Erasing leaves just the end record and keeps the name; killing, below, clears the name as well
  // but leaves the track selected.
  EXPECT_EQ(song.patinfo[0].num_events, 1u);
  EXPECT_EQ(song::text_field(song.trkinfo[0].name), "Drums");
  ASSERT_EQ(kill_tracks(ctx), 1);
  EXPECT_EQ(song::text_field(song.trkinfo[0].name), "");
  EXPECT_EQ(song.trkinfo[0].selected, 1);
}

TEST_F(TrackCommandTest, SeparateAsksWhenDestinationsHoldEventsAndNoKeepsEverything) {
  set_events(0, {make_event(0x91, 0, 60, 100), make_event(0x99, 5, 36, 100),
                 make_event(0x91, 10, 60, 0), make_event(0x99, 15, 36, 0)});
  // Status 0x91 is channel 2 and 0x99 is channel 10, so only tracks 10 and 11 will be filled.
  // Track 12 still triggers the question, because all 16 tracks from the destination on are looked
  // at.
  set_notes(12, {note(0, 10)});
  select({0});
  host.answers = {ANSWER_NO};
  ASSERT_EQ(separate_track(ctx, 10), 1);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{
                              "One or more destination tracks are in use. Do wish to continue?"}));
  EXPECT_EQ(song.patinfo[10].num_events, 1u);
  // The question comes before the snapshot, so a No leaves nothing to undo.
  EXPECT_FALSE(undo.undo_valid());
  ASSERT_EQ(separate_track(ctx, 10), 1);
  EXPECT_EQ(times(10), (std::vector<uint32_t>{0, 10}));
  EXPECT_EQ(times(11), (std::vector<uint32_t>{5, 15}));
  // Channels without events take up no track: channel 10 lands on the second destination, and the
  // name tells which channel it was.
  EXPECT_EQ(song::text_field(song.trkinfo[11].name), "Channel 10");
  EXPECT_EQ(undo.undo_name(), "Separate");
  EXPECT_EQ(song.patinfo[0].num_events, 5u);
}

// Near the last track the user is told that channels found no track; the source
// keeps all of them.
TEST_F(TrackCommandTest, SeparateNearTheLastTrackSaysWhatWasLeftOut) {
  set_events(0, {make_event(0x90, 0, 60, 100), make_event(0x91, 5, 62, 100),
                 make_event(0x92, 10, 64, 100), make_event(0x90, 20, 60, 0)});
  select({0});
  // Tracks 62 and 63 are the last two. Channels 1 and 2 fill them and channel 3 finds no place.
  // Both tracks are empty, so no question is asked first.
  ASSERT_EQ(separate_track(ctx, 62), 1);
  EXPECT_EQ(times(62), (std::vector<uint32_t>{0, 20}));
  EXPECT_EQ(times(63), (std::vector<uint32_t>{5}));
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Not enough tracks for every channel. The "
                                                    "channels left over were not separated."}));
  EXPECT_EQ(song.patinfo[0].num_events, 5u);
}

// The channels land on tracks that were not selected; Undo gives them back as they were.
TEST_F(TrackCommandTest, UndoOfASeparateGivesBackTheDestinationTracks) {
  set_events(0, {make_event(0x91, 0, 60, 100), make_event(0x99, 5, 36, 100),
                 make_event(0x91, 10, 60, 0), make_event(0x99, 15, 36, 0)});
  set_notes(11, {note(100, 110)});
  song::set_text_field(song.trkinfo[11].name, "Bass");
  select({0});
  const auto source = track(0), bass = track(11);
  host.answers = {ANSWER_YES};
  ASSERT_EQ(separate_track(ctx, 10), 1);
  ASSERT_EQ(song::text_field(song.trkinfo[11].name), "Channel 10");
  ASSERT_EQ(undo.undo_restore(song), 1);
  EXPECT_EQ(song.patinfo[10].num_events, 1u);
  EXPECT_EQ(track(11), bass);
  EXPECT_EQ(song::text_field(song.trkinfo[11].name), "Bass");
  EXPECT_EQ(track(0), source);
  // The snapshot held tracks that were not selected; restoring them must not select them.
  for (int t = 1; t < song::NUM_TRACKS; ++t) EXPECT_EQ(song.trkinfo[t].selected, 0) << t;
  EXPECT_EQ(song.trkinfo[0].selected, 1);
}

TEST_F(TrackCommandTest, StripRemovesOneKindOnOneChannelAndUndoBringsItBack) {
  set_events(
      0, {make_event(0x92, 0, 60, 100), make_event(0x82, 10, 60, 0), make_event(0x93, 0, 62, 100),
          make_event(0x93, 10, 62, 0), make_event(0xB2, 5, 7, 1), sysex_event(song, 6, {1})});
  const auto before = track(0);
  // The channel in the settings counts from 1, so 3 means status bytes 0x92 and 0x82. Those two
  // events go and four of the six remain: the two on channel 4, the controller and the sysex
  // event.
  state.strip = {STRIP_NOTE, 3};
  ASSERT_EQ(strip_tracks(ctx), 1);
  for (const Event& e : events(0))
    EXPECT_FALSE((e.kind() == 0x90 || e.kind() == 0x80) && e.channel() == 2);
  EXPECT_EQ(events(0).size(), 4u);
  state.strip = {STRIP_SYSTEM_EXCLUSIVE, 0};
  ASSERT_EQ(strip_tracks(ctx), 1);
  EXPECT_EQ(events(0).size(), 3u);
  // The track had the song's one sysex chain, so an empty store shows that stripping released it.
  EXPECT_EQ(song.sysex.blocks_in_use(), 0u);
  ASSERT_EQ(undo.undo_restore(song), 1);
  // Undo takes back the second strip alone: the sysex event returns, the notes removed by the
  // first strip don't.
  EXPECT_EQ(events(0).size(), 4u);
}

TEST_F(TrackCommandTest, InsertOpensTheFirstRegionsLengthInSelectedTracks) {
  set_notes(0, {note(100, 2000), note(1920, 2100, 62), note(4000, 4100, 64)});
  set_notes(1, {note(1920, 2000)});
  select({0});
  ASSERT_EQ(insert_time(ctx), 1);  // no region: nothing at all
  EXPECT_FALSE(undo.undo_valid());
  // A region includes its last tick, so this one is 3839 - 1920 + 1 = 1920 ticks long.
  song::add_region(song, 1920, 3839);
  ASSERT_EQ(insert_time(ctx), 1);
  // Every event from 1920 on moves by 1920. The note from 100 is held across that point, so its
  // start stays and its note-off goes from 2000 to 3920, making it longer.
  EXPECT_EQ(times(0), (std::vector<uint32_t>{100, 3840, 3920, 4020, 5920, 6020}));
  EXPECT_EQ(times(1), (std::vector<uint32_t>{1920, 2000}));
  EXPECT_EQ(undo.undo_name(), "Insert");
  ASSERT_EQ(undo.undo_restore(song), 1);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{100, 1920, 2000, 2100, 4000, 4100}));
}

TEST_F(TrackCommandTest, InsertOfARegionToTheEndOfTimeIsRefused) {
  set_notes(0, {note(3000, 3100)});
  // A region that runs to the end of time has no usable length, so the command beeps and stops
  // before taking a snapshot.
  song::mark_to_end(song, 1920);
  EXPECT_EQ(insert_time(ctx), 0);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{3000, 3100}));
  EXPECT_FALSE(undo.undo_valid());
}

TEST_F(TrackCommandTest, DeleteTakesTheRegionOutAndCloseTheGap) {
  set_notes(0, {note(100, 200), note(2000, 2100, 62), note(3840, 3900, 64)});
  select({0});
  // Without a region there is nothing to delete, which counts as success.
  ASSERT_EQ(delete_time(ctx), 1);
  EXPECT_EQ(events(0).size(), 6u);
  song::add_region(song, 1920, 3839);
  ASSERT_EQ(delete_time(ctx), 1);
  // The note at 2000 is in the region and goes. What follows moves back by 1920 ticks: 3840 to
  // 1920 and 3900 to 1980.
  EXPECT_EQ(times(0), (std::vector<uint32_t>{100, 200, 1920, 1980}));
  EXPECT_EQ(undo.undo_name(), "Delete");
}

}  // namespace
}  // namespace morvane::commands
