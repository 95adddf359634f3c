// MIDI file import and export and song file load and save, each beside its yardstick in the
// same run: a bare walk over the same MIDI file, and plain fread/fwrite of as many bytes as
// the song file holds.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/LOADFILE.h"
#include "files/instrument_db.h"
#include "files/smf_reader.h"
#include "files/smf_writer.h"
#include "song/EDIT.h"
#include "testing/test_host.h"

namespace morvane::files {
namespace {

using namespace song;

// Measures MIDI import and export and song file save and load against plain walks and stdio on
// data of the same size. The MIDI runs share one generated file, kept in a data directory that an
// environment variable can move. The song file runs share one large song, built on first use, and
// one scratch file, which each run that reads it writes beforehand. Setup failures in the MIDI and
// song file runs end the benchmark with an error instead of a figure.
std::string data_dir() {
  const char* d = std::getenv("MORVANE_BENCH_DATA");
  return d && *d ? d : "/tmp/morvane-bench";
}

// Scratch output goes to memory where it can, so the figures measure the writers and not
// the disk's sync.
std::string scratch(const std::string& name) {
  struct stat st {};
  return (::stat("/dev/shm", &st) == 0 ? std::string("/dev/shm/") : data_dir() + "/") + name;
}

// The generated benchmark file, made on first use by the shared generator.
std::string bench_file() {
  // An existing file is used as it is, so after a change to the generator it has to be deleted to
  // be made again.
  const std::string path = data_dir() + "/c_f1_64trk.mid";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return path;
  const char* shared = std::getenv("MORVANE_SHARED");
  const std::string gen =
      std::string(shared && *shared ? shared : MORVANE_SHARED_DIR) + "/bench/gen_smf.py";
  const std::string command =
      "mkdir -p '" + data_dir() + "' && python3 '" + gen + "' '" + data_dir() + "' > /dev/null";
  // The empty path tells the callers that there is no file, and they skip their benchmark.
  if (std::system(command.c_str()) != 0) return {};
  return path;
}

// Gives an empty vector when the file cannot be opened or is read short.
std::vector<uint8_t> slurp(const std::string& path) {
  std::vector<uint8_t> b;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return b;
  std::fseek(f, 0, SEEK_END);
  b.resize(static_cast<size_t>(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  if (std::fread(b.data(), 1, b.size(), f) != b.size()) b.clear();
  std::fclose(f);
  return b;
}

// The yardstick: read the file and step over every chunk, delta, running status, meta and
// sysex length, counting events.
uint64_t walk(const std::vector<uint8_t>& b) {
  const uint8_t* p = b.data();
  const uint8_t* end = p + b.size();
  uint64_t events = 0;
  // Reads a variable-length number: seven bits per byte, high bit set while more follow. 81 48
  // gives 1 * 128 + 72 = 200.
  auto vlq = [&]() {
    uint32_t v = 0;
    uint8_t c;
    do {
      c = *p++;
      v = (v << 7) | (c & 0x7F);
    } while ((c & 0x80) && p < end);
    return v;
  };
  // Steps over the header chunk: eight bytes of tag and length, six of data.
  p += 14;
  while (end - p >= 8) {
    const uint32_t len = (uint32_t{p[4]} << 24) | (p[5] << 16) | (p[6] << 8) | p[7];
    p += 8;
    const uint8_t* chunk_end = p + len;
    uint8_t running = 0;
    while (p < chunk_end) {
      vlq();
      uint8_t s = *p;
      // A byte below 0x80 is already data under the running status, so p stays on it.
      if (s & 0x80) {
        ++p;
      } else {
        s = running;
      }
      if (s == 0xFF) {
        ++p;
        // The right side of += is evaluated first, as C++17 guarantees, so the jump starts behind
        // the length bytes that vlq has consumed.
        p += vlq();
      } else if (s == 0xF0 || s == 0xF7) {
        p += vlq();
      } else {
        running = s;
        // Statuses 0xC0 to 0xDF, program change and channel pressure, carry one data byte and the
        // other channel messages two: 0xC5 & 0xE0 is 0xC0, 0x93 & 0xE0 is 0x80.
        p += (s & 0xE0) == 0xC0 ? 1 : 2;
      }
      ++events;
    }
    p = chunk_end;
  }
  return events;
}

// A song with a test host. The host is declared before the song so that it is destroyed after it,
// and the song points into this object, so a Quiet must stay where it was built.
struct Quiet {
  Quiet() { song.host = &host; }
  testing::TestHost host;
  Song song;
  InstrumentDb instruments;
};

void BM_Walk(benchmark::State& state) {
  const std::string path = bench_file();
  if (path.empty()) return state.SkipWithError("no benchmark file");
  uint64_t events = 0;
  for (auto _ : state) {
    // Reading the file is part of the timed pass, because the import it is compared with starts
    // from a path too.
    const std::vector<uint8_t> b = slurp(path);
    events = walk(b);
    benchmark::DoNotOptimize(events);
  }
  state.counters["events"] = static_cast<double>(events);
}

void BM_Import(benchmark::State& state) {
  const std::string path = bench_file();
  if (path.empty()) return state.SkipWithError("no benchmark file");
  for (auto _ : state) {
    // A fresh song for each pass keeps one import from affecting the next; its construction and
    // destruction count in the figure.
    Quiet q;
    if (import_midi_file(q.song, path, {}) != 1) return state.SkipWithError("import failed");
    benchmark::DoNotOptimize(q.song.patinfo[0].block.get());
  }
}

void BM_ImportExport(benchmark::State& state) {
  const std::string path = bench_file();
  if (path.empty()) return state.SkipWithError("no benchmark file");
  const std::string out = scratch("morvane-bench-export.mid");
  for (auto _ : state) {
    Quiet q;
    // The two calls report success differently: import gives 1, export gives 0.
    if (import_midi_file(q.song, path, {}) != 1 || export_midi_file(q.song, out, {}) != 0)
      return state.SkipWithError("import or export failed");
  }
  ::unlink(out.c_str());
}

// A full song: 64 tracks of 128,000 records, notes and controllers, a sysex event in each.
Song& full_song() {
  // Static, so the returned reference and the song's host pointer stay valid until the program
  // ends.
  static Quiet q;
  static bool built = false;
  if (!built) {
    for (int t = 0; t < NUM_TRACKS; ++t) {
      auto block = std::make_unique<Event[]>(EVENT_LIMIT);
      // Stops one short to leave the last slot for the end record. Indexes 0, 3, 6 are controllers
      // and the rest notes, 10 ticks apart.
      for (uint32_t i = 0; i + 1 < EVENT_LIMIT; ++i)
        block[i] = make_event(i % 3 ? 0x90 : 0xB0, i * 10, static_cast<uint8_t>(i & 0x7F), 64);
      // Replaces the note at index 5 and keeps its time, 5 * 10 = 50, so the track stays in order.
      block[5] = make_event(SYSEX, 50);
      const std::vector<uint8_t> data(100, 0x11);
      block[5].set_sysex_ref(q.song.sysex.build_from(data));
      block[EVENT_LIMIT - 1] = end_event(EVENT_LIMIT * 10);
      replace_track_array(q.song, t, std::move(block), EVENT_LIMIT);
    }
    built = true;
  }
  return q.song;
}

void BM_SongFileSave(benchmark::State& state) {
  Song& song = full_song();
  const std::string out = scratch("morvane-bench.sng");
  for (auto _ : state)
    if (!write_song_file(song, out)) return state.SkipWithError("save failed");
  struct stat st {};
  ::stat(out.c_str(), &st);
  // Every pass writes the same song, so the size of the last file stands for all of them.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * st.st_size);
}

void BM_SongFileLoad(benchmark::State& state) {
  const std::string file = scratch("morvane-bench.sng");
  // Saved here, outside the timed loop, so that loading does not depend on the save benchmark
  // having run.
  if (!write_song_file(full_song(), file)) return state.SkipWithError("save failed");
  for (auto _ : state) {
    Quiet q;
    if (read_song_file(q.song, file, q.instruments) != 1) return state.SkipWithError("load failed");
  }
}

// The yardsticks: the same number of bytes through plain stdio.
size_t song_file_bytes() {
  const std::string file = scratch("morvane-bench.sng");
  if (!write_song_file(full_song(), file)) return 0;
  struct stat st {};
  ::stat(file.c_str(), &st);
  return static_cast<size_t>(st.st_size);
}

void BM_Fwrite(benchmark::State& state) {
  const std::vector<uint8_t> bytes(song_file_bytes(), 0x5A);
  const std::string out = scratch("morvane-bench.raw");
  for (auto _ : state) {
    FILE* f = std::fopen(out.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

void BM_Fread(benchmark::State& state) {
  const std::string file = scratch("morvane-bench.sng");
  // Besides giving the size, this call writes the file that the loop reads, so it must come first.
  const size_t n = song_file_bytes();
  std::vector<uint8_t> bytes(n);  // allocated once: the yardstick pays for no page faults
  for (auto _ : state) {
    FILE* f = std::fopen(file.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(bytes.data(), 1, n, f));
    std::fclose(f);
  }
}

// Benchmarks run in the order they are registered, which puts each yardstick directly before what
// it is compared with.
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SongFileSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SongFileLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane::files

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
