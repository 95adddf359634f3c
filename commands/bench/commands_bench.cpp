// Edit commands over a full song (64 tracks of 128,000 events, all selected) beside a plain
// pass that reads and writes every event, and the undo snapshot beside a plain write of the
// same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "commands/quantize.h"
#include "commands/transforms.h"
#include "testing/test_host.h"

namespace morvane::commands {
namespace {

// Notes 10 ticks apart, each 5 ticks long, pitches and velocities varying; one controller
// fills the track to the limit.
void fill_song(Song& song) {
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    const uint32_t n = song::EVENT_LIMIT;
    auto block = std::make_unique<Event[]>(n);
    uint32_t i = 0;
    block[i++] = song::make_event(0xB0, 0, 7, 100);
    for (uint32_t k = 0; i + 1 < n; ++k) {
      const uint8_t pitch = static_cast<uint8_t>(36 + k % 48);
      block[i++] =
          song::make_event(0x90, k * 10 + 3 * (k % 3), pitch, static_cast<uint8_t>(1 + k % 126));
      block[i++] = song::make_event(0x90, k * 10 + 7, pitch, 0);
    }
    block[n - 1] = song::end_event();
    song::replace_track_array(song, t, std::move(block), n);
    song::update_end_time(song, t);
    song.trkinfo[t].selected = 1;
  }
}

struct FullSong {
  FullSong() {
    song.host = &host;
    fill_song(song);
  }
  testing::TestHost host;
  Song song;
  EditState state;
};

FullSong& full_song() {
  static FullSong s;
  return s;
}

void set_events_counter(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * int64_t{song::NUM_TRACKS} * song::EVENT_LIMIT);
}

void BM_PlainPass(benchmark::State& state) {
  FullSong& s = full_song();
  uint8_t flip = 1;
  for (auto _ : state) {
    for (song::PatInfo& p : s.song.patinfo)
      for (Event* e = p.begaddr(); !e->is_end(); ++e) e->spare ^= flip;
    benchmark::ClobberMemory();
    flip ^= 1;
  }
  set_events_counter(state);
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

// Sixteenths played up to 30 ticks late, quantized to sixteenths: every note moves, as a
// recorded track does. Each run starts from the same played song, and the full song is put
// back afterwards for the benchmarks after it.
void BM_Quantize(benchmark::State& state) {
  FullSong& s = full_song();
  std::vector<std::vector<Event>> played(song::NUM_TRACKS), filled(song::NUM_TRACKS);
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    song::PatInfo& p = s.song.patinfo[t];
    filled[t].assign(p.begaddr(), p.begaddr() + p.num_events);
    for (uint32_t i = 0, k = 0; i + 1 < p.num_events; ++i) {
      Event& e = p.block[i];
      if (e.is_note_on()) {
        ++k;
        e.time = k * 120 + (k * 7) % 31;
      } else if (e.is_note_off()) {
        e.time = k * 120 + 60;
      }
    }
    played[t].assign(p.begaddr(), p.begaddr() + p.num_events);
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (int t = 0; t < song::NUM_TRACKS; ++t)
      std::copy(played[t].begin(), played[t].end(), s.song.patinfo[t].begaddr());
    state.ResumeTiming();
    quantize_notes(s.song, s.state.filter, 120, METHOD_NOTE_COHERENT, 100);
    benchmark::ClobberMemory();
  }
  for (int t = 0; t < song::NUM_TRACKS; ++t)
    std::copy(filled[t].begin(), filled[t].end(), s.song.patinfo[t].begaddr());
  set_events_counter(state);
}
BENCHMARK(BM_Quantize)->Unit(benchmark::kMillisecond);

void BM_Transpose(benchmark::State& state) {
  FullSong& s = full_song();
  int amount = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(transpose(s.song, s.state.filter, amount));
    amount = -amount;
  }
  set_events_counter(state);
}
BENCHMARK(BM_Transpose)->Unit(benchmark::kMillisecond);

// The walk of every command with a filter that tests kind, pitch, channel and beat.
void BM_EventFilterWalk(benchmark::State& state) {
  FullSong& s = full_song();
  song::EventFilter f;
  f.kind = song::FILTER_NOTES;
  f.data1 = {song::REL_INSIDE, 48, 71};
  f.channel = {song::REL_INSIDE, 1, 4};
  f.beat_on = true;
  f.beat_from = 1;
  f.beat_to = 4;
  f.window = 60;
  for (auto _ : state) {
    uint64_t passed = 0;
    for (int t = 0; t < song::NUM_TRACKS; ++t)
      walk_qualifying(s.song, f, t, [&](Event* e) { passed += e->data2 != 0; });
    benchmark::DoNotOptimize(passed);
  }
  set_events_counter(state);
}
BENCHMARK(BM_EventFilterWalk)->Unit(benchmark::kMillisecond);

// The song stretched to twice its length, every note keeping its duration: every event moves.
// Each run starts from the same song, whatever ran before.
void BM_Length(benchmark::State& state) {
  FullSong& s = full_song();
  std::vector<std::vector<Event>> before(song::NUM_TRACKS);
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    const song::PatInfo& p = s.song.patinfo[t];
    before[t].assign(p.begaddr(), p.begaddr() + p.num_events);
  }
  for (auto _ : state) {
    length(s.song, s.state.filter, 2.0f, 1.0f);
    benchmark::ClobberMemory();
    state.PauseTiming();
    for (int t = 0; t < song::NUM_TRACKS; ++t)
      std::copy(before[t].begin(), before[t].end(), s.song.patinfo[t].begaddr());
    state.ResumeTiming();
  }
  set_events_counter(state);
}
BENCHMARK(BM_Length)->Unit(benchmark::kMillisecond);

std::string bench_dir() {
  const auto dir = std::filesystem::temp_directory_path() / "morvane-bench";
  std::filesystem::create_directories(dir);
  return dir.string();
}

void BM_UndoSnapshot(benchmark::State& state) {
  FullSong& s = full_song();
  song::UndoFile undo(bench_dir());
  for (auto _ : state) benchmark::DoNotOptimize(undo.undo_snapshot(s.song, "Quantize"));
  state.SetBytesProcessed(state.iterations() * int64_t{song::NUM_TRACKS} * song::EVENT_LIMIT * 8);
}
BENCHMARK(BM_UndoSnapshot)->Unit(benchmark::kMillisecond);

// The disk's own speed: the same bytes written in one go to a fresh file beside it.
void BM_PlainWrite(benchmark::State& state) {
  FullSong& s = full_song();
  const std::string path = bench_dir() + "/plain.bin";
  for (auto _ : state) {
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    for (const song::PatInfo& p : s.song.patinfo)
      benchmark::DoNotOptimize(::write(fd, p.begaddr(), size_t{p.num_events} * sizeof(Event)));
    ::close(fd);
  }
  ::unlink(path.c_str());
  state.SetBytesProcessed(state.iterations() * int64_t{song::NUM_TRACKS} * song::EVENT_LIMIT * 8);
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane::commands

BENCHMARK_MAIN();
