// Regions, bar marks, the Mark commands and bookmarks.
#include "song/regions.h"

#include "song/tests/song_fixture.h"

namespace morvane::song {
namespace {

using RegionsTest = SongTest;

// An empty region list means no restriction, so each time counts as marked. The start and end
// still read 0 here, so they can't be taken as the span of what is marked.
TEST_F(RegionsTest, WithoutRegionsEveryTimeIsMarked) {
  EXPECT_TRUE(in_regions(song, 0));
  EXPECT_TRUE(in_regions(song, 0xFFFFFFFF));
  EXPECT_EQ(regions_start(song), 0u);
  EXPECT_EQ(regions_end(song), 0u);
  EXPECT_EQ(first_region_end(song), 0xFFFFFFFFu);
}

TEST_F(RegionsTest, AddKeepsTheEndAtOrAfterTheStartAndPostsTheCount) {
  // The end 500 lies before the start, so add_region raises it to 1000 and the region holds that
  // single tick.
  add_region(song, 1000, 500);
  EXPECT_EQ(song.regions.from[0], 1000u);
  EXPECT_EQ(song.regions.to[0], 1000u);
  ASSERT_EQ(host.notices.size(), 1u);
  EXPECT_EQ(host.notices[0], ViewNotice::regions(1));
  // This rewrites the region in place, and the end is inclusive: 60 is inside and 61 is outside.
  set_last_region(song, 50, 60);
  EXPECT_EQ(song.regions.from[0], 50u);
  EXPECT_FALSE(in_regions(song, 61));
  EXPECT_TRUE(in_regions(song, 60));
}

TEST_F(RegionsTest, StartAndEndsComeFromTheRightRegions) {
  // The regions are added out of time order because the list keeps the order of adding, while the
  // start and end queries must search all of it.
  add_region(song, 500, 900);
  add_region(song, 100, 200);
  add_region(song, 100, 300);
  add_region(song, 700, 2000);
  EXPECT_EQ(regions_start(song), 100u);
  EXPECT_EQ(first_region_end(song), 200u);
  EXPECT_EQ(regions_end(song), 2000u);
  // Tick 800 lies in both 500-900 and 700-2000, and the region added first gives the answer. An
  // event outside all regions, like the one at 400, gives 0.
  const Event e = make_event(0x90, 800, 60, 1);
  EXPECT_EQ(region_start_of(song, e), 500u);
  EXPECT_EQ(region_end_of(song, e), 900u);
  EXPECT_EQ(region_start_of(song, make_event(0x90, 400, 60, 1)), 0u);
  // Deleting index 0 moves the later regions down one place without reordering them, so 700-2000
  // goes from index 3 to 2.
  delete_region(song, 0);
  EXPECT_EQ(region_count(song), 3);
  EXPECT_EQ(song.regions.from[0], 100u);
  EXPECT_EQ(song.regions.to[2], 2000u);
}

TEST_F(RegionsTest, AHundredRegionsIsTheLimit) {
  // The 101st call, with start 1000, is dropped, so the last slot still holds 990.
  for (uint32_t i = 0; i < 101; ++i) add_region(song, i * 10, i * 10 + 5);
  EXPECT_EQ(region_count(song), REGION_LIMIT);
  EXPECT_EQ(song.regions.from[99], 990u);
}

TEST_F(RegionsTest, ABarIsMarkedWhenItsFirstAndLastTicksAreMarked) {
  // Bar 1 runs from tick 0 to 1919. These regions hold both of its ends but not its middle, and
  // that is enough to mark it.
  add_region(song, 0, 100);
  add_region(song, 1800, 1919);
  mark_bars(song);
  EXPECT_EQ(bar_marked(song, 1), 1);
  EXPECT_EQ(bar_marked(song, 2), 0);
  clear_regions(song);
  // Ending at 1918 misses the bar's last tick by one, so the bar is unmarked although nearly all
  // of it is covered.
  add_region(song, 0, 1918);
  mark_bars(song);
  EXPECT_EQ(bar_marked(song, 1), 0);
  mark_all(song);
  mark_bars(song);
  EXPECT_EQ(bar_marked(song, 999), 1);
}

// The walks' cursor gives in_regions' answer for overlapping, nested, touching and reversed
// regions, for times met in order and for times that go back.
TEST_F(RegionsTest, TheCursorAgreesWithTheRegionTestInAnyOrderOfTimes) {
  add_region(song, 500, 900);
  add_region(song, 100, 200);
  add_region(song, 150, 400);  // overlaps the one before
  add_region(song, 600, 700);  // inside the first
  add_region(song, 401, 450);  // touches 150-400
  add_region(song, 2000, 0xFFFFFFFF);
  // Index 5 is the region added just before. add_region would have raised the end, so a reversed
  // region has to be made through edit_region.
  edit_region(song, 5, 3000, 2900);  // typed end before start: holds nothing
  add_region(song, 5000, 0xFFFFFFFF);
  std::vector<uint32_t> times;
  for (uint32_t t = 0; t < 1100; t += 7) times.push_back(t);
  // After the rising sweep come the edges of the regions and jumps backwards. One cursor takes all
  // the times, so a position left over from a late time would show up as a wrong answer at an
  // early one.
  for (uint32_t t : {99u, 100u, 200u, 400u, 401u, 450u, 451u, 900u, 901u, 2950u, 4999u, 5000u,
                     0xFFFFFFFFu, 0u, 450u, 120u, 0xFFFFFFFFu, 3u})
    times.push_back(t);
  RegionCursor cursor(song);
  for (uint32_t t : times) EXPECT_EQ(cursor.contains(t), in_regions(song, t)) << "time " << t;
  clear_regions(song);
  RegionCursor everything(song);
  EXPECT_TRUE(everything.all_times());
  EXPECT_TRUE(everything.contains(12345));
}

TEST_F(RegionsTest, MarkCommandsReplaceTheRegions) {
  add_region(song, 5, 6);
  mark_to_end(song, 960);
  EXPECT_EQ(region_count(song), 1);
  EXPECT_EQ(regions_end(song), 0xFFFFFFFFu);
  EXPECT_FALSE(in_regions(song, 959));
  // This drops the region from 960 to the end that the previous command made, which is why 961 is
  // no longer marked.
  mark_to_start(song, 960);
  EXPECT_TRUE(in_regions(song, 0));
  EXPECT_FALSE(in_regions(song, 961));
  EXPECT_EQ(host.notices.back(), ViewNotice::refresh());
}

TEST_F(RegionsTest, TheListsShowPositionsAndAnEditedRegionKeepsItsOrder) {
  add_region(song, 0, 1919);
  edit_region(song, 0, 3840, 960);
  EXPECT_EQ(song.regions.from[0], 3840u);
  EXPECT_EQ(song.regions.to[0], 960u);
  // With 1920 ticks to a bar and 480 to a beat, 3840 is bar 3 beat 1 and 960 is bar 1 beat 3. The
  // reversed pair is shown as stored.
  EXPECT_EQ(region_lines(song), (std::vector<std::string>{"  3:01:000\t  1:03:000"}));
  ASSERT_EQ(add_bookmark(song, "Verse", 1920 + 480 + 5), 1);
  EXPECT_EQ(bookmark_lines(song), (std::vector<std::string>{"Verse               \t  2:02:005"}));
}

TEST_F(RegionsTest, EditingABookmarkMovesItToTheEnd) {
  ASSERT_EQ(add_bookmark(song, "Intro", 0), 1);
  ASSERT_EQ(add_bookmark(song, "Verse", 1920), 1);
  ASSERT_EQ(add_bookmark(song, "Chorus", 3840), 1);
  // An edit takes the bookmark out and appends it, so the indexes of those behind it drop by one
  // and an index held from before now names another bookmark.
  ASSERT_EQ(edit_bookmark(song, 0, "Intro again", 100), 1);
  EXPECT_EQ(bookmark_name(get_bookmark(song, 0)), "Verse");
  EXPECT_EQ(bookmark_name(get_bookmark(song, 2)), "Intro again");
  EXPECT_EQ(uint32_t{get_bookmark(song, 2).time}, 100u);
  Bookmark found{};
  EXPECT_EQ(find_bookmark_in_bar(song, 2, &found), 0);
  EXPECT_EQ(bookmark_name(found), "Verse");
  EXPECT_EQ(find_bookmark_in_bar(song, 9), -1);
  delete_bookmark(song, 0);
  EXPECT_EQ(song.bookmarks.count, 2);
  // The slot freed at the end is cleared: it held time 100 before the later records moved down.
  EXPECT_EQ(uint32_t{song.bookmarks.records[2].time}, 0u);
}

TEST_F(RegionsTest, BookmarkNamesAreCutAndTheListHoldsAHundred) {
  ASSERT_EQ(add_bookmark(song, "a name of more than twenty characters", 5), 1);
  // The cut is at 20 characters, which here leaves a trailing space.
  EXPECT_EQ(bookmark_name(get_bookmark(song, 0)), "a name of more than ");
  for (int i = 1; i < BOOKMARK_LIMIT; ++i) ASSERT_EQ(add_bookmark(song, "x", i), 1);
  EXPECT_EQ(add_bookmark(song, "one too many", 0), 0);
  EXPECT_EQ(song.bookmarks.count, BOOKMARK_LIMIT);
}

}  // namespace
}  // namespace morvane::song
