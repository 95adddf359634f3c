// The event store on full tracks, each beside the plain copy or sort of the same array that is
// its yardstick, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "song/EDIT.h"
#include "song/song.h"
#include "testing/test_host.h"

namespace morvane::song {
namespace {

// Times the event store's insert, merge and sort on a track of about 127,000 events, and a plain
// memcpy and stable_sort on arrays of matching size. The tracks come from dense_track or
// ordered_track, and install hands a fresh copy to the song. Rebuilding a track for the next round
// happens with the timer paused, so it stays out of the figures. Each benchmark reports
// nanoseconds per event through per_event, which makes the rows comparable.
constexpr uint32_t TRACK_EVENTS = 127000;
constexpr uint32_t SORT_EVENTS = 128000;

// ns per event, from the iteration time.
benchmark::Counter per_event(uint32_t events) {
  // The rate flag multiplies by iterations and divides by time, and kInvert flips the result. With
  // events / 1e9 as the value this leaves nanoseconds per event: 127,000 events in 127
  // microseconds show as 1.
  return benchmark::Counter(
      events / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Returns n + 1 events: n controller events 4 ticks apart, then the end event at n * 4. For n =
// 127,000 the last controller event is at 507,996 and the end at 508,000.
std::vector<Event> dense_track(uint32_t n) {
  std::vector<Event> v;
  v.reserve(n + 1);
  for (uint32_t i = 0; i < n; ++i)
    v.push_back(make_event(0xB0, i * 4, 7, static_cast<uint8_t>(i & 0x7F)));
  v.push_back(end_event(n * 4));
  return v;
}

// The song takes ownership of the block, so each call needs its own copy. The count passed on
// includes the end event.
void install(Song& song, int track, const std::vector<Event>& events) {
  auto block = std::make_unique<Event[]>(events.size());
  std::memcpy(block.get(), events.data(), events.size() * sizeof(Event));
  replace_track_array(song, track, std::move(block), static_cast<uint32_t>(events.size()));
}

// The song points at the host beside it, so a Bench must not be copied or moved. The host is
// declared first and therefore outlives the song.
struct Bench {
  Bench() { song.host = &host; }
  testing::TestHost host;
  Song song;
};

void BM_InsertEvent(benchmark::State& state) {
  Bench b;
  const auto events = dense_track(TRACK_EVENTS);
  install(b.song, 0, events);
  uint32_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        insert_event(b.song, 0, make_event(0xC0, (at++ * 7919) % (TRACK_EVENTS * 4), 1), 0));
    // Restores the original track, so each insert meets the same length.
    state.PauseTiming();
    install(b.song, 0, events);
    state.ResumeTiming();
  }
  state.counters["ns_per_event"] = per_event(TRACK_EVENTS);
}
BENCHMARK(BM_InsertEvent);

void BM_MergeEvents(benchmark::State& state) {
  Bench b;
  install(b.song, 0, dense_track(TRACK_EVENTS));
  std::vector<Event> list;
  // Times are multiples of 500 plus 1, so none coincides with a track event on the 4-tick grid.
  for (uint32_t i = 0; i < 1000; ++i) list.push_back(make_event(0x90, i * 500 + 1, 60, 64));
  list.push_back(end_event());
  for (auto _ : state) benchmark::DoNotOptimize(merge_events(b.song, 0, list));
  state.counters["ns_per_event"] = per_event(TRACK_EVENTS + 1000);
}
BENCHMARK(BM_MergeEvents);

void BM_MemcpyYardstick(benchmark::State& state) {
  const auto events = dense_track(TRACK_EVENTS + 1000);
  for (auto _ : state) {
    std::unique_ptr<Event[]> copy(new Event[events.size()]);
    std::memcpy(copy.get(), events.data(), events.size() * sizeof(Event));
    benchmark::DoNotOptimize(copy.get());
  }
  state.counters["ns_per_event"] = per_event(TRACK_EVENTS + 1000);
}
BENCHMARK(BM_MemcpyYardstick);

enum Order { SORTED, NEARLY_SORTED, SHUFFLED };

std::vector<Event> ordered_track(Order order) {
  auto v = dense_track(SORT_EVENTS - 1);
  std::mt19937 random(7);
  if (order == NEARLY_SORTED)
    for (uint32_t i = 0; i < SORT_EVENTS / 100; ++i) {
      // Swaps reach at most 8 places ahead and stop at index 127,997, so the end event at 127,999
      // stays last. The fixed seed gives both sort benchmarks the same input.
      const uint32_t at = random() % (SORT_EVENTS - 10);
      std::swap(v[at], v[at + 1 + random() % 8]);
    }
  if (order == SHUFFLED) std::shuffle(v.begin(), v.end() - 1, random);
  return v;
}

void BM_SortTrack(benchmark::State& state) {
  Bench b;
  const auto events = ordered_track(static_cast<Order>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    install(b.song, 0, events);
    state.ResumeTiming();
    sort_track(b.song, 0);
  }
  state.counters["ns_per_event"] = per_event(SORT_EVENTS);
}
BENCHMARK(BM_SortTrack)->ArgName("order")->Arg(SORTED)->Arg(NEARLY_SORTED)->Arg(SHUFFLED);

void BM_StableSortYardstick(benchmark::State& state) {
  const auto events = ordered_track(static_cast<Order>(state.range(0)));
  std::vector<Event> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = events;
    state.ResumeTiming();
    // The end event is left out of the sort, and events of equal time keep their order.
    std::stable_sort(work.begin(), work.end() - 1,
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    benchmark::DoNotOptimize(work.data());
  }
  state.counters["ns_per_event"] = per_event(SORT_EVENTS);
}
BENCHMARK(BM_StableSortYardstick)->ArgName("order")->Arg(SORTED)->Arg(NEARLY_SORTED)->Arg(SHUFFLED);

}  // namespace
}  // namespace morvane::song

BENCHMARK_MAIN();
