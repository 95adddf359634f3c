// Inserting and deleting conductor records: order, duplicates, the end marker, the limit,
// the byte count the driver reads and the guard word around every change.
#include "song/tests/conductor_fixture.h"

namespace morvane::song {
namespace {

using ConductorEditing = ConductorTest;

// The byte count covers the records without the end marker: 3 records of 7 bytes give 21, although
// conductor_count is 4. An even guard means no edit is open.
TEST_F(ConductorEditing, NewSongHasTempoAndMeterAtZero) {
  EXPECT_EQ(conductor(), (std::vector<Rec>{{TEMPO_POINT, 0, 120},
                                           {METER_BEATS, 0, 4},
                                           {BEAT_TICKS, 0, 480},
                                           {CONDUCTOR_END, 0, 0}}));
  EXPECT_EQ(byte_count(), 21);
  EXPECT_EQ(guard() % 2, 0);
}

// The records go in out of time order on purpose. At equal times a new one lands behind those
// already there, so the step at 0 follows the three records of the new song, and the end marker
// takes the time of the last record, 960.
TEST_F(ConductorEditing, InsertFollowsRecordsOfEqualTimeAndMovesTheEndMarker) {
  ASSERT_EQ(conductor_insert(song, 960, TEMPO_POINT, 100), 1);
  ASSERT_EQ(conductor_insert(song, 480, TEMPO_POINT, 90), 1);
  ASSERT_EQ(conductor_insert(song, 480, TEMPO_STEP, 91), 1);
  ASSERT_EQ(conductor_insert(song, 0, TEMPO_STEP, 5), 1);
  EXPECT_EQ(conductor(), (std::vector<Rec>{{TEMPO_POINT, 0, 120},
                                           {METER_BEATS, 0, 4},
                                           {BEAT_TICKS, 0, 480},
                                           {TEMPO_STEP, 0, 5},
                                           {TEMPO_POINT, 480, 90},
                                           {TEMPO_STEP, 480, 91},
                                           {TEMPO_POINT, 960, 100},
                                           {CONDUCTOR_END, 960, 0}}));
  EXPECT_EQ(byte_count(), 7 * 7);
}

// A second tempo point at time 0 is dropped without an error: the call returns 1, but the tempo
// stays 120 and no record is added. To change a value, the old record has to go first.
TEST_F(ConductorEditing, InsertWhereTheSameKindStandsKeepsTheOldValue) {
  ASSERT_EQ(conductor_insert(song, 0, TEMPO_POINT, 99), 1);
  EXPECT_EQ(first_tempo(song), 120);
  EXPECT_EQ(song.conductor_count, 4u);
}

TEST_F(ConductorEditing, FullConductorRefusesAndStaysAsItWas) {
  set_conductor({});
  // Each insert uses its own time, so none is dropped as a duplicate. The loop stops one short of
  // the limit because the end marker takes a place too: 63693 / 7 = 9099 records, and 9100 with
  // the marker.
  for (uint32_t i = 0; i + 1 < CONDUCTOR_LIMIT; ++i)
    ASSERT_EQ(conductor_insert(song, i, TEMPO_POINT, 100), 1);
  ASSERT_EQ(song.conductor_count, CONDUCTOR_LIMIT);
  EXPECT_EQ(byte_count(), 63693);
  const std::vector<Rec> before = conductor();
  EXPECT_EQ(conductor_insert(song, 5, TEMPO_STEP, 1), 0);
  EXPECT_EQ(conductor(), before);
  EXPECT_EQ(byte_count(), 63693);
  song.conductor_count = 65535;  // a damaged count is full too
  EXPECT_EQ(conductor_insert(song, 5, TEMPO_STEP, 1), 0);
}

// An insert relies on the end marker. When it is missing, the user sees a message, but the record
// still goes in and a new marker is set behind it, so the list is sound again afterwards.
TEST_F(ConductorEditing, MissingEndMarkerIsReportedAndRestored) {
  song.conductor_count = 0;
  ASSERT_EQ(conductor_insert(song, 100, TEMPO_POINT, 90), 1);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Exp: x != 0 FILE: CONDUCT, LINE: 102"}));
  EXPECT_EQ(conductor(), (std::vector<Rec>{{TEMPO_POINT, 100, 90}, {CONDUCTOR_END, 100, 0}}));
  EXPECT_EQ(byte_count(), 7);

  // Records without an end marker: the new record goes after them.
  song.conductor()[1] = {TEMPO_STEP, 200, 91};
  ASSERT_EQ(conductor_insert(song, 250, TEMPO_STEP, 92), 1);
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(conductor().back(), (Rec{CONDUCTOR_END, 250, 0}));
  EXPECT_EQ(song.conductor_count, 4u);
}

// Deleting index 1 brings the record at 20 down one place, and the end marker follows with its
// time unchanged. The marker itself, an index past the end and an empty list are ignored; for an
// empty list this also keeps the unsigned count from wrapping below 0.
TEST_F(ConductorEditing, DeleteMovesTheTailDownAndLeavesTheEndMarker) {
  set_conductor({{TEMPO_POINT, 0, 120}, {TEMPO_POINT, 10, 130}, {TEMPO_POINT, 20, 140}});
  conductor_delete(song, 1);
  EXPECT_EQ(
      conductor(),
      (std::vector<Rec>{{TEMPO_POINT, 0, 120}, {TEMPO_POINT, 20, 140}, {CONDUCTOR_END, 20, 0}}));
  EXPECT_EQ(byte_count(), 14);
  conductor_delete(song, 2);    // the end marker
  conductor_delete(song, 500);  // past the end
  EXPECT_EQ(song.conductor_count, 3u);
  song.conductor_count = 0;
  conductor_delete(song, 0);
  EXPECT_EQ(song.conductor_count, 0u);
}

// Time, kind and value must all match, so the first two calls remove nothing. The third removes
// one of two equal records, and the other stays.
TEST_F(ConductorEditing, DeleteMatchingTakesTheFirstFullMatchOnly) {
  set_conductor({{TEMPO_POINT, 10, 1}, {TEMPO_STEP, 10, 2}, {TEMPO_STEP, 10, 2}});
  conductor_delete_matching(song, 10, TEMPO_STEP, 3);
  conductor_delete_matching(song, 11, TEMPO_STEP, 2);
  EXPECT_EQ(song.conductor_count, 4u);
  conductor_delete_matching(song, 10, TEMPO_STEP, 2);
  EXPECT_EQ(of_kind(TEMPO_STEP), (std::vector<Rec>{{TEMPO_STEP, 10, 2}}));
  // The marker has time 10 and value 0, so this is a full match, yet it must be refused or the
  // list would lose its end.
  conductor_delete_matching(song, 10, CONDUCTOR_END, 0);
  EXPECT_EQ(song.conductor_count, 3u);
}

// Both bounds count: the steps at 10 and 20 go, those at 5 and 21 stay, and the tempo point at 15
// stays because its kind differs.
TEST_F(ConductorEditing, DeleteRangeRemovesOneKindInsideInclusiveBounds) {
  set_conductor({{TEMPO_STEP, 5, 1},
                 {TEMPO_STEP, 10, 2},
                 {TEMPO_POINT, 15, 3},
                 {TEMPO_STEP, 20, 4},
                 {TEMPO_STEP, 21, 5}});
  conductor_delete_range(song, TEMPO_STEP, 10, 20);
  EXPECT_EQ(
      conductor(),
      (std::vector<Rec>{
          {TEMPO_STEP, 5, 1}, {TEMPO_POINT, 15, 3}, {TEMPO_STEP, 21, 5}, {CONDUCTOR_END, 21, 0}}));
  EXPECT_EQ(byte_count(), 21);
  conductor_delete_range(song, CONDUCTOR_END, 0, 0xFFFFFFFF);
  EXPECT_EQ(song.conductor_count, 4u);
  conductor_delete_range(song, TEMPO_STEP, 0, 0xFFFFFFFF);
  // The end marker keeps time 21 even though the last record left is at 15; deleting doesn't pull
  // it back.
  EXPECT_EQ(conductor(), (std::vector<Rec>{{TEMPO_POINT, 15, 3}, {CONDUCTOR_END, 21, 0}}));
}

TEST_F(ConductorEditing, GuardIsOddWhileAnEditIsOpenAndTheCountFollowsAtItsEnd) {
  const uint16_t before = guard();
  {
    ConductorEdit edit(song);
    EXPECT_EQ(guard() % 2, 1);
    ASSERT_EQ(conductor_insert(song, 100, TEMPO_POINT, 100), 1);
    conductor_delete_range(song, TEMPO_STEP, 0, 0xFFFFFFFF);
    EXPECT_EQ(guard() % 2, 1);  // nested edits leave it odd
  }
  // The outermost edit adds one when it opens and one when it closes. The nested edits add
  // nothing, or the guard would turn even while records are still being moved.
  EXPECT_EQ(guard(), before + 2);
  // Four records of 7 bytes: the three of the new song and the tempo point at 100. The song has no
  // tempo steps, so the range delete removed nothing.
  EXPECT_EQ(byte_count(), 28);
}

TEST_F(ConductorEditing, EveryOperationLeavesTheByteCountMatchingTheRecords) {
  // Takes one off for the end marker, so it needs a count of at least 1. Checking after every call
  // shows which operation broke the rule.
  auto consistent = [&] {
    return byte_count() == (song.conductor_count - 1) * 7 && guard() % 2 == 0;
  };
  ASSERT_EQ(conductor_insert(song, 1920, TEMPO_POINT, 140), 1);
  EXPECT_TRUE(consistent());
  interpolate_tempo(song);
  EXPECT_TRUE(consistent());
  set_initial_tempo(song, 100);
  EXPECT_TRUE(consistent());
  ASSERT_EQ(metermap_insert(song, 3, 3, 4), 1);
  EXPECT_TRUE(consistent());
  conductor_delete(song, 0);
  EXPECT_TRUE(consistent());
  kill_tempo_map(song);
  EXPECT_TRUE(consistent());
  reset_conductor(song);
  EXPECT_TRUE(consistent());
}

// The search starts behind the given index, so from 0 the next point is at 3 and the next tempo
// record of either kind is the step at 2. Without a further match the result is -1.
TEST_F(ConductorEditing, NextTempoRecordsWalkTheList) {
  set_conductor(
      {{TEMPO_POINT, 0, 120}, {METER_BEATS, 0, 4}, {TEMPO_STEP, 10, 121}, {TEMPO_POINT, 20, 122}});
  EXPECT_EQ(next_tempo_point(song, 0), 3);
  EXPECT_EQ(next_tempo_record(song, 0), 2);
  EXPECT_EQ(next_tempo_record(song, 2), 3);
  EXPECT_EQ(next_tempo_point(song, 3), -1);
  EXPECT_EQ(next_tempo_record(song, 4), -1);
  // Adding 1 to this index would wrap to 0 and find the first record, so it must give -1 like any
  // other index past the end.
  EXPECT_EQ(next_tempo_point(song, 0xFFFFFFFF), -1);
  song.conductor_count = 0;
  EXPECT_EQ(next_tempo_point(song, 0), -1);
  EXPECT_EQ(first_tempo(song), 0);
}

}  // namespace
}  // namespace morvane::song
