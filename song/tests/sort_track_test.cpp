// Sorting a track: stable by time, note-ons before note-offs of one key at one time.
#include <algorithm>
#include <random>

#include "song/tests/song_fixture.h"

namespace morvane::song {
namespace {

using SortTrack = SongTest;

TEST_F(SortTrack, IsStableByTime) {
  set_track(0, {make_event(0xB0, 30, 1, 1), make_event(0xB0, 10, 2, 2), make_event(0xB0, 30, 3, 3),
                make_event(0xB0, 10, 4, 4)});
  sort_track(song, 0);
  const auto t = track(0);
  std::vector<int> order;
  for (size_t i = 0; i + 1 < t.size(); ++i) order.push_back(t[i].data1);
  EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(t.back(), end_event(1920));
}

TEST_F(SortTrack, IsStableAcrossTheWholeTimeRange) {
  std::vector<Event> events;
  const uint32_t times[] = {0xFFFFFF00, 3, 0x00400000, 3, 0x7FFFFFFF, 0x00400000, 0, 0xFFFFFF00};
  for (uint8_t i = 0; i < 8; ++i) events.push_back(make_event(0xB0, times[i], i, 1));
  events.push_back(end_event());
  testing::set_track_array(song, 0, events);
  sort_track(song, 0);
  std::vector<int> order;
  for (const Event& e : track(0))
    if (!e.is_end()) order.push_back(e.data1);
  EXPECT_EQ(order, (std::vector<int>{6, 1, 3, 2, 5, 4, 0, 7}));
}

// Tracks of 5,000 records, many sharing a time, put out of order the ways edits do it: a few
// records moved a little, a few moved far either way, a short run and a long one moved later,
// many moved by one place, everything shuffled. Each record carries its place in data1/data2, so
// the order of records of one time shows.
TEST_F(SortTrack, GivesTheOrderOfAStableSortWhateverTheDisorder) {
  enum Disorder {
    NEAR_SWAPS,
    FAR_MOVES,
    RUN_MOVED_LATER,
    LONG_RUN_MOVED_LATER,
    EVERY_THIRD_LATE,
    SHUFFLED
  };
  constexpr uint32_t N = 5000;
  for (const Disorder disorder :
       {NEAR_SWAPS, FAR_MOVES, RUN_MOVED_LATER, LONG_RUN_MOVED_LATER, EVERY_THIRD_LATE, SHUFFLED}) {
    SCOPED_TRACE(disorder);
    std::mt19937 random(disorder + 1);
    std::vector<Event> v;
    for (uint32_t i = 0; i < N; ++i)
      v.push_back(make_event(0xC0, (i / 3) * 10, static_cast<uint8_t>(i & 0x7F),
                             static_cast<uint8_t>(i >> 7)));
    switch (disorder) {
      case NEAR_SWAPS:
        for (uint32_t k = 0; k < N / 100; ++k) {
          const uint32_t at = random() % (N - 10);
          std::swap(v[at], v[at + 1 + random() % 8]);
        }
        break;
      case FAR_MOVES:
        for (uint32_t k = 0; k < N / 100; ++k) {
          const uint32_t from = random() % N, to = random() % N;
          const Event e = v[from];
          v.erase(v.begin() + from);
          v.insert(v.begin() + to, e);
        }
        break;
      case RUN_MOVED_LATER:
        std::rotate(v.begin() + 1000, v.begin() + 1040, v.begin() + 1400);
        break;
      case LONG_RUN_MOVED_LATER:
        std::rotate(v.begin() + 500, v.begin() + 1500, v.begin() + 4500);
        break;
      case EVERY_THIRD_LATE:
        for (uint32_t i = 0; i < N; i += 3) v[i].time += 14;
        break;
      case SHUFFLED:
        std::shuffle(v.begin(), v.end(), random);
    }
    std::vector<Event> expected = v;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    v.push_back(end_event());
    testing::set_track_array(song, 0, v);
    sort_track(song, 0);
    auto sorted = track(0);
    sorted.pop_back();
    EXPECT_EQ(sorted, expected);
  }
}

TEST_F(SortTrack, PutsTheNoteOnBeforeANoteOffOfTheSameKeyAtTheSameTime) {
  set_track(0, {make_event(0x90, 0, 60, 64), make_event(0x90, 480, 60, 0),
                make_event(0x90, 480, 60, 70)});
  sort_track(song, 0);
  const auto t = track(0);
  EXPECT_EQ(t[1], make_event(0x90, 480, 60, 70));
  EXPECT_EQ(t[2], make_event(0x90, 480, 60, 0));
}

// The mask test also swaps control changes and channel pressure; the program has always done
// so, and songs saved with it rely on the order.
TEST_F(SortTrack, SwapsControllerValuesLikeNotes) {
  set_track(0, {make_event(0xB2, 5, 7, 0), make_event(0xB2, 5, 7, 90)});
  sort_track(song, 0);
  EXPECT_EQ(track(0)[0].data2, 90);
  EXPECT_EQ(track(0)[1].data2, 0);
}

// Sysex references 0x0001 and 0x0101 at one time look like a note-off and note-on of one key
// to the mask test; swapping their high bytes would exchange the two chains.
TEST_F(SortTrack, LeavesSysexReferencesWhole) {
  const uint8_t data[] = {1, 2, 3};
  std::vector<uint16_t> refs;
  for (int i = 0; i < 257; ++i) refs.push_back(song.sysex.build_from(data));
  ASSERT_EQ(refs.front(), 0x0001);
  ASSERT_EQ(refs.back(), 0x0101);
  Event x = make_event(SYSEX, 7);
  x.set_sysex_ref(refs.front());
  Event y = make_event(SYSEX, 7);
  y.set_sysex_ref(refs.back());
  set_track(0, {x, y});
  sort_track(song, 0);
  EXPECT_EQ(track(0)[0].sysex_ref(), 0x0001);
  EXPECT_EQ(track(0)[1].sysex_ref(), 0x0101);
}

TEST_F(SortTrack, MovesAStrayEndRecordAfterTheLaterEvents) {
  set_track(0, {make_event(0xC0, 10, 1), end_event(0), make_event(0xC0, 2000, 2)});
  sort_track(song, 0);
  const auto t = track(0);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(uint32_t{t[0].time}, 10u);
  EXPECT_EQ(t[1], make_event(0xC0, 2000, 2));
  EXPECT_TRUE(t[2].is_end());
  EXPECT_EQ(uint32_t{t[2].time}, 2000u);
}

// A slide of a one-event track must not leave a stale length behind.
TEST_F(SortTrack, UpdatesTheLengthOfAOneEventTrack) {
  set_track(0, {make_event(0xC0, 4000, 1)}, 1920);
  sort_track(song, 0);
  EXPECT_EQ(uint32_t{song.patinfo[0].end_record()->time}, 5760u);
}

}  // namespace
}  // namespace morvane::song
