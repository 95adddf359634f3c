// Inserting single events and notes, the event limit, and the track length that follows.
#include "song/tests/song_fixture.h"

namespace morvane::song {
namespace {

class InsertEvent : public SongTest {
 protected:
  // A track of n - 1 control changes and its DATA_END, built in one block.
  void fill_track(int t, uint32_t n) {
    auto block = std::make_unique<Event[]>(n);
    for (uint32_t i = 0; i + 1 < n; ++i) block[i] = make_event(0xB0, i, 7, 100);
    block[n - 1] = end_event(n);
    replace_track_array(song, t, std::move(block), n);
  }
};

TEST_F(InsertEvent, NoteOfDurationZeroPutsNoteOnFirst) {
  ASSERT_EQ(insert_event(song, 0, make_event(0x93, 100, 60, 80), 0), 1);
  EXPECT_EQ(track(0), (std::vector<Event>{make_event(0x93, 100, 60, 80),
                                          make_event(0x93, 100, 60, 0), end_event(1920)}));
  EXPECT_TRUE(song.song_modified);
}

TEST_F(InsertEvent, GoesBeforeEventsOfTheSameTime) {
  set_track(0, {make_event(0xB0, 50, 7, 1), make_event(0xB0, 50, 7, 2)});
  ASSERT_EQ(insert_event(song, 0, make_event(0xC0, 50, 5), 0), 1);
  const auto t = track(0);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0], make_event(0xC0, 50, 5));
  EXPECT_EQ(t[1].data2, 1);
  EXPECT_EQ(t[2].data2, 2);
}

TEST_F(InsertEvent, MergePutsListRecordsBeforeTrackRecordsOfEqualTime) {
  set_track(0, {make_event(0xB0, 10, 1, 0), make_event(0xB0, 20, 2, 0), make_event(0xB0, 20, 3, 0),
                make_event(0xB0, 30, 4, 0)});
  const std::vector<Event> list = {make_event(0xC0, 5, 11), make_event(0xC0, 20, 12),
                                   make_event(0xC0, 25, 13), make_event(0xC0, 40, 14),
                                   end_event(99)};
  auto merged = merge_events(song, 0, list);
  ASSERT_TRUE(merged);
  std::vector<int> order;
  for (int i = 0; i < 8; ++i) order.push_back(merged[i].data1);
  EXPECT_EQ(order, (std::vector<int>{11, 1, 12, 2, 3, 13, 4, 14}));
  EXPECT_EQ(merged[8], end_event(99));
}

TEST_F(InsertEvent, AcceptsUpToTheLimitThenRefusesWithoutChange) {
  fill_track(0, EVENT_LIMIT - 1);
  ASSERT_EQ(insert_event(song, 0, make_event(0xC0, 5, 1), 0), 1);
  EXPECT_EQ(song.patinfo[0].num_events, EVENT_LIMIT);
  EXPECT_TRUE(host.boxes.empty());

  const auto before = track(0);
  EXPECT_EQ(insert_event(song, 0, make_event(0xC0, 5, 2), 0), 0);
  EXPECT_EQ(host.texts(), std::vector<std::string>{"Too many events."});
  EXPECT_EQ(host.boxes[0].caption, "Morvane");
  EXPECT_EQ(track(0), before);
}

TEST_F(InsertEvent, RefusesANotePairWhenOnlyOnePlaceIsLeft) {
  fill_track(0, EVENT_LIMIT - 1);
  EXPECT_EQ(insert_event(song, 0, make_event(0x90, 5, 60, 64), 10), 0);
  EXPECT_EQ(host.texts(), std::vector<std::string>{"Too many events."});
  EXPECT_EQ(song.patinfo[0].num_events, EVENT_LIMIT - 1);
}

// The track length is the bar line at or after the last event.
TEST_F(InsertEvent, TrackLengthEndsOnTheBarLineAtOrAfterTheLastEvent) {
  struct Case {
    uint32_t last_time;
    uint32_t end_time;
  } cases[] = {{0, 0}, {1, 1920}, {3840, 3840}, {3841, 5760}, {1919, 1920}};
  for (const Case& c : cases) {
    set_track(0, {make_event(0xC0, c.last_time, 1)});
    update_end_time(song, 0);
    EXPECT_EQ(uint32_t{song.patinfo[0].end_record()->time}, c.end_time)
        << "last event at " << c.last_time;
  }
}

// A meter whose bar comes to no ticks in the song's 16-bit lengths (a damaged song's
// resolution of 16384) has no bar line to round to: the track ends at its last event, never
// before it.
TEST_F(InsertEvent, TrackLengthWithoutBarLinesEndsAtTheLastEvent) {
  song.seqinfo.resolution = 16384;
  set_track(0, {make_event(0xC0, 1000, 1)});
  update_end_time(song, 0);
  EXPECT_EQ(uint32_t{song.patinfo[0].end_record()->time}, 1000u);
}

TEST_F(InsertEvent, EmptyTrackKeepsItsEndTime) {
  set_track(0, {}, 777);
  update_end_time(song, 0);
  EXPECT_EQ(track(0), std::vector<Event>{end_event(777)});
  EXPECT_EQ(song.patinfo[0].num_events - 1, 0u);
}

TEST_F(InsertEvent, TrackEndTimeReportsAMissingEndRecordAndGoesOn) {
  set_track(0, {make_event(0xC0, 10, 1)});
  song.patinfo[0].num_events = 1;  // now the last record is the program change
  EXPECT_EQ(track_end_time(song, 0), 10u);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "Exp: patinfo[trk].begaddr[patinfo[trk].num_events-1].status == DATA_END FILE: "
            "EDIT, LINE: 566");
  EXPECT_EQ(host.boxes[0].caption, "Morvane Internal Error");
}

}  // namespace
}  // namespace morvane::song
