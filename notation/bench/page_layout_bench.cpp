// Laying out and drawing one page of a dense track (four-note chords in thirty-second notes,
// 4/4, five systems) on the display list, at page widths that put 1 to 4 bars on a system.
// Reports the time per page and per note, and the allocations per note beyond the score
// objects (pieces, stems, rests and ties), which should stay at 0 once the page is warm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "notation/display_list.h"
#include "notation/page_layout.h"
#include "song/EDIT.h"
#include "song/key_tables.h"
#include "testing/test_host.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace morvane::notation {
namespace {

// Chords of four (C E G C, spread over both staffs) every thirty-second for bars bars.
void fill_dense_track(song::Song& song, int bars) {
  const uint32_t step = song.resolution() / 8;
  const int chords = bars * 32;
  const int pitches[4] = {48, 64, 67, 72};
  const size_t count = static_cast<size_t>(chords) * 8 + 1;
  auto block = std::make_unique<song::Event[]>(count);
  size_t at = 0;
  for (int i = 0; i < chords; ++i) {
    const uint32_t t = i * step;
    if (i > 0)
      for (int p : pitches) block[at++] = song::make_event(0x80, t, static_cast<uint8_t>(p), 0);
    for (int p : pitches) block[at++] = song::make_event(0x90, t, static_cast<uint8_t>(p), 80);
  }
  const uint32_t end = chords * step;
  for (int p : pitches) block[at++] = song::make_event(0x80, end, static_cast<uint8_t>(p), 0);
  block[at++] = song::end_event(end);
  song::replace_track_array(song, 0, std::move(block), static_cast<uint32_t>(at));
}

void BM_LayOutAndDrawDensePage(benchmark::State& state) {
  testing::TestHost host;
  song::Song song;
  song.host = &host;
  song::new_song(song);
  fill_dense_track(song, 40);
  song::KeyTables key;
  if (!song::load_key_tables(host, 0, key)) state.SkipWithError("no key tables");
  FixedMetrics metrics = FixedMetrics::standard();
  DisplayList dc(metrics);
  PageOptions options;
  options.width = static_cast<int>(state.range(0));
  Page page(host, dc, song, options);
  page.layout(dc, key, 0);  // warm: the lists reach their sizes once
  page.draw(dc);
  long notes = 0;
  long page_allocations = 0;
  long objects = 0;
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    dc.clear();
    const long before = allocations.load(std::memory_order_relaxed);
    page.layout(dc, key, 0);
    page.draw(dc);
    page_allocations = allocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(dc.ops.data());
  }
  const double us_per_page =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
          .count() /
      static_cast<double>(std::max<int64_t>(1, state.iterations()));
  notes = objects = 0;
  for (const auto& staff : page.staffs) {
    for (int c = 0; c < staff->column_count(); ++c)
      for (const auto& o : staff->column(c)) {
        ++objects;
        if (o->typeCode() == NOTE_CLASS) ++notes;
      }
    objects += static_cast<long>(staff->ties().size());
  }
  state.counters["notes"] = static_cast<double>(notes);
  state.counters["us_per_page"] = us_per_page;
  state.counters["us_per_note"] = notes ? us_per_page / static_cast<double>(notes) : 0;
  // Allocations beyond one per score object, per note: 0 when layout only makes objects.
  state.counters["extra_allocs_per_note"] =
      notes ? static_cast<double>(page_allocations - objects) / notes : 0;
}
BENCHMARK(BM_LayOutAndDrawDensePage)->Arg(854)->Arg(1300)->Arg(2000)->Arg(2700);

}  // namespace
}  // namespace morvane::notation

BENCHMARK_MAIN();
