// Speed of the time conversions on the largest maps a song holds: ticks_to_bbt through a
// 100-entry meter map and ticks_to_frames through a 9,000-record conductor, each beside a
// memcpy of the same table as the yardstick. Every figure is per call.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "song/CONDUCT.h"

namespace {

using namespace morvane::song;

constexpr int QUERIES = 64;

// Meter changes every other bar through the usual note values.
void fill_metermap(Song& song) {
  static const uint16_t units[] = {4, 8, 2, 16, 4, 32};
  song.metermap.assign(1, MeterEntry{1, 4, 4});
  for (uint16_t i = 1; i < METERMAP_LIMIT; ++i)
    song.metermap.push_back(MeterEntry{static_cast<uint16_t>(1 + 2 * i),
                                       static_cast<uint16_t>(1 + i % 12), units[i % 6]});
}

// Tempo records 100 ticks apart whose values alternate, so every record is a change of tempo.
void fill_conductor(Song& song, uint32_t records) {
  ConductorRecord* c = song.conductor();
  for (uint32_t i = 0; i < records; ++i)
    c[i] = {i % 2 ? TEMPO_STEP : TEMPO_POINT, i * 100, static_cast<uint16_t>(120 + i % 2)};
  c[records] = {CONDUCTOR_END, (records - 1) * 100, 0};
  song.conductor_count = records + 1;
}

// Ticks spread evenly from 0 to last.
std::vector<uint32_t> queries(uint32_t last) {
  std::vector<uint32_t> out;
  for (int i = 0; i < QUERIES; ++i)
    out.push_back(static_cast<uint32_t>(uint64_t{last} * i / (QUERIES - 1)));
  return out;
}

void BM_ticks_to_bbt(benchmark::State& state) {
  Song song;
  fill_metermap(song);
  const std::vector<uint32_t> ticks = queries(bbt_to_ticks(song, Bbt{220, 1, 0}));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ticks_to_bbt(song, ticks[i++ % QUERIES]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ticks_to_bbt);

void BM_memcpy_metermap(benchmark::State& state) {
  Song song;
  fill_metermap(song);
  std::vector<MeterEntry> copy(song.metermap.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), song.metermap.data(), song.metermap.size() * sizeof(MeterEntry));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_memcpy_metermap);

void BM_ticks_to_frames(benchmark::State& state) {
  Song song;
  const uint32_t records = static_cast<uint32_t>(state.range(0));
  fill_conductor(song, records);
  const std::vector<uint32_t> ticks = queries(records * 100);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ticks_to_frames(song, ticks[i++ % QUERIES], 30));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ticks_to_frames)->Arg(9000);

void BM_memcpy_conductor(benchmark::State& state) {
  Song song;
  const uint32_t records = static_cast<uint32_t>(state.range(0));
  fill_conductor(song, records);
  std::vector<ConductorRecord> copy(records + 1);
  for (auto _ : state) {
    std::memcpy(copy.data(), song.conductor(), (records + 1) * sizeof(ConductorRecord));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_memcpy_conductor)->Arg(9000);

}  // namespace

BENCHMARK_MAIN();
