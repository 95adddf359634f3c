// Timing of the driver on the real clock: a dense 64-track song with tempo ramps played for
// 30 s into the capture output, fed the way the program feeds it (on every position report),
// while a bare thread sleeps to the same deadlines in the same run: that thread is the
// machine's limit. Also the cost of MxSend and the driver's CPU while playing and stopped.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "midimux/clock.h"
#include "midimux/midimux.h"
#include "midimux/tempo_map.h"

namespace {

using morvane::midimux::Femto;
using morvane::midimux::TempoMap;
using morvane::midimux::TempoSegment;

struct Event {
  uint32_t tick;
  uint8_t status, d1, d2;
  int port;
};

double seconds_to_play() {
  const char* s = std::getenv("MIDIMUX_BENCH_SECONDS");
  return s ? std::max(1.0, std::atof(s)) : 30.0;
}

// Tempo points 120 -> 180 -> 90 -> 150 ... every 9600 ticks, joined by steps of 1 BPM.
std::vector<std::tuple<uint8_t, uint32_t, uint16_t>> conductor(uint32_t length) {
  std::vector<std::tuple<uint8_t, uint32_t, uint16_t>> r{{0xF2, 0, 4}, {0xF3, 0, 480}};
  const int points[] = {120, 180, 90, 150, 100, 170};
  for (uint32_t seg = 0; seg * 9600 < length; ++seg) {
    const int a = points[seg % 6], b = points[(seg + 1) % 6];
    r.push_back({0xF1, seg * 9600, static_cast<uint16_t>(a)});
    const int steps = std::abs(b - a);
    for (int i = 1; i < steps; ++i)
      r.push_back({0xF5, seg * 9600 + static_cast<uint32_t>(9600 * i / steps),
                   static_cast<uint16_t>(a + (b > a ? i : -i))});
  }
  return r;
}

// 64 tracks, each a note every 96 ticks with its note-off 48 ticks later, tracks offset by
// 7 ticks: about 1,300 events a second at 120 BPM.
std::vector<Event> song(uint32_t length) {
  std::vector<Event> events;
  for (int track = 0; track < 64; ++track)
    for (uint32_t t = static_cast<uint32_t>(track) * 7 % 96; t + 48 < length; t += 96) {
      const uint8_t ch = static_cast<uint8_t>(track % 16);
      const uint8_t key = static_cast<uint8_t>(36 + track);
      events.push_back({t, static_cast<uint8_t>(0x90 | ch), key, 80, 0});
      events.push_back({t + 48, static_cast<uint8_t>(0x80 | ch), key, 0, 0});
    }
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick < b.tick; });
  return events;
}

// A note on every clock's tick.
std::vector<Event> events_every_20(uint32_t length) {
  std::vector<Event> events;
  for (uint32_t t = 0; t < length; t += 20) events.push_back({t, 0x90, 60, 1, 0});
  return events;
}

TempoMap map_of(const std::vector<std::tuple<uint8_t, uint32_t, uint16_t>>& records) {
  std::vector<TempoSegment> changes;
  for (auto [status, time, value] : records)
    if (status == 0xF1 || status == 0xF5) changes.push_back({time, value, 0});
  std::stable_sort(changes.begin(), changes.end(),
                   [](const TempoSegment& a, const TempoSegment& b) { return a.tick < b.tick; });
  TempoMap m;
  m.set_changes(changes);
  return m;
}

// Exact clock time of tick from the records, summed in long double: the drift reference.
long double exact_us(const std::vector<std::tuple<uint8_t, uint32_t, uint16_t>>& records,
                     uint32_t tick) {
  std::vector<std::pair<uint32_t, uint16_t>> tempos;
  for (auto [status, time, value] : records)
    if (status == 0xF1 || status == 0xF5) tempos.push_back({time, value});
  std::stable_sort(tempos.begin(), tempos.end());
  long double us = 0;
  uint32_t at = 0, tempo = tempos.empty() ? 120 : tempos[0].second;
  for (auto [time, value] : tempos) {
    if (time > tick) break;
    us += (time - at) * 125000.0L / tempo;
    at = time;
    tempo = value;
  }
  return us + (tick - at) * 125000.0L / tempo;
}

struct Block {
  Block(size_t size, uint16_t capacity) : bytes(size, 0) { header()->capacity = capacity; }
  MxBlockHeader* header() { return reinterpret_cast<MxBlockHeader*>(bytes.data()); }
  std::vector<uint8_t> bytes;
};

void write_conductor(Block& tempo, const std::vector<std::tuple<uint8_t, uint32_t, uint16_t>>& r) {
  std::vector<std::tuple<uint8_t, uint32_t, uint16_t>> sorted = r;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return std::get<1>(a) < std::get<1>(b); });
  uint8_t* p = tempo.bytes.data() + MX_BLOCK_HEADER_BYTES;
  for (auto [status, time, value] : sorted) {
    *p++ = status;
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(time >> (8 * i));
    *p++ = static_cast<uint8_t>(value);
    *p++ = static_cast<uint8_t>(value >> 8);
  }
  *p = 0xFC;
  tempo.header()->write_index = static_cast<uint16_t>(sorted.size() * 7);
}

struct Feeder {
  std::mutex m;
  std::condition_variable cv;
  int reports = 0;
  bool ended = false;
};

void on_notice(void* ctx, uint32_t message, uint32_t, int32_t) {
  auto* f = static_cast<Feeder*>(ctx);
  if (message != MX_NOTIFY_POSITION && message != MX_NOTIFY_RUN_ENDED) return;
  std::lock_guard lock(f->m);
  if (message == MX_NOTIFY_POSITION)
    ++f->reports;
  else
    f->ended = true;
  f->cv.notify_all();
}

// CPU seconds used so far by the driver's thread (its schedstat counts nanoseconds on a CPU).
double driver_thread_cpu() {
  DIR* d = opendir("/proc/self/task");
  double total = 0;
  while (dirent* e = d ? readdir(d) : nullptr) {
    if (e->d_name[0] == '.') continue;
    const std::string base = std::string("/proc/self/task/") + e->d_name;
    std::ifstream comm(base + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name != "midimux-clock") continue;
    std::ifstream schedstat(base + "/schedstat");
    unsigned long long on_cpu_ns = 0;
    schedstat >> on_cpu_ns;
    total += static_cast<double>(on_cpu_ns) / 1e9;
  }
  if (d) closedir(d);
  return total;
}

struct Figures {
  double median = 0, p99 = 0, max = 0;
  size_t early = 0, count = 0;
};

Figures figures(std::vector<int64_t> late) {
  Figures f;
  f.count = late.size();
  if (late.empty()) return f;
  for (int64_t l : late) f.early += l < 0;
  std::sort(late.begin(), late.end());
  f.median = static_cast<double>(late[late.size() / 2]);
  f.p99 = static_cast<double>(late[late.size() * 99 / 100]);
  f.max = static_cast<double>(late.back());
  return f;
}

// The bare sleeper: the same deadlines, slept to with nothing else to do.
std::vector<int64_t> bare_sleeper(const std::vector<int64_t>& deadlines_us, int64_t origin_ns) {
  morvane::midimux::tune_timing_thread(true);
  std::vector<int64_t> late;
  late.reserve(deadlines_us.size());
  for (int64_t d : deadlines_us) {
    const int64_t at = origin_ns + d * 1000;
    timespec ts{static_cast<time_t>(at / 1'000'000'000), static_cast<long>(at % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
    late.push_back((morvane::midimux::monotonic_ns() - at) / 1000);
  }
  return late;
}

// The program's side of a run: the queue fed from the song on every position report.
struct Player {
  const std::vector<Event>& events;
  int seq;
  size_t next = 0;
  bool end_sent = false;

  void feed() {
    for (; next < events.size(); ++next) {
      const Event& e = events[next];
      if (!send(e.status, e.tick, e.d1, e.d2, e.port)) return;
    }
    if (!end_sent) end_sent = send(0xFC, events.back().tick, 0, 0, 0);
  }
  bool send(uint8_t status, uint32_t t, uint8_t d1, uint8_t d2, int port) {
    const uint8_t r[8] = {
        status, uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), uint8_t(t >> 24), d1, d2, 0};
    return MxSend(seq, r, port) != 0;
  }
  // Until the end record has played: feed and acknowledge each report.
  void play(Feeder& feeder) {
    std::unique_lock lock(feeder.m);
    while (!feeder.ended) {
      feeder.cv.wait(lock, [&] { return feeder.reports > 0 || feeder.ended; });
      const bool report = feeder.reports > 0;
      feeder.reports = 0;
      lock.unlock();
      feed();
      if (report) MxAckPosition(seq);
      lock.lock();
    }
  }
};

using Records = std::vector<std::tuple<uint8_t, uint32_t, uint16_t>>;

// A run on the real clock: its directory and configuration, the blocks, and the sequencer port
// open with the conductor in its tempo block and the capture writing.
struct RealRun {
  RealRun(const char* name, const std::string& config, const Records& records)
      : dir(std::filesystem::temp_directory_path() / name) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "midimux.conf") << config;
    MxSetConfigPath((dir / "midimux.conf").c_str());
    write_conductor(tempo, records);
    seq = MxOpen(nullptr, on_notice, &feeder, MX_KIND_SEQUENCER, in.header(), out.header());
    MxSetTempoMap(seq, tempo.header());
    MxSetCapturePath((dir / "capture.txt").c_str());
  }
  // Starts the run and plays it to its end while the bare sleeper sleeps to deadlines (from
  // the start); returns the sleeper's lateness.
  std::vector<int64_t> play(benchmark::State& state, Player& player,
                            const std::vector<int64_t>& deadlines) {
    std::vector<int64_t> bare_late;
    start_ns = morvane::midimux::monotonic_ns();
    MxStart(0);
    std::thread bare([&] { bare_late = bare_sleeper(deadlines, start_ns); });
    for (auto _ : state) {
      player.play(feeder);
      state.SetIterationTime(static_cast<double>(morvane::midimux::monotonic_ns() - start_ns) /
                             1e9);
    }
    bare.join();
    return bare_late;
  }
  void close() {
    MxClose(seq);
    MxSetConfigPath(nullptr);
  }
  std::filesystem::path dir;
  Block in{MX_SEQ_INPUT_BYTES, MX_SEQ_INPUT_CAPACITY};
  Block out{MX_SEQ_OUTPUT_BYTES, MX_SEQ_OUTPUT_CAPACITY};
  Block tempo{MX_TEMPO_BYTES, MX_TEMPO_CAPACITY};
  Feeder feeder;
  int seq = 0;
  int64_t start_ns = 0;
};

struct CaptureLine {
  std::string source, bytes;
  uint32_t tick = 0;
  int port = 0;
  int64_t scheduled = 0, actual = 0;
};

// Every message line of a capture file.
std::vector<CaptureLine> capture_lines(const std::filesystem::path& path) {
  std::vector<CaptureLine> out;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream l(line);
    CaptureLine c;
    if (line[0] != '#' && l >> c.source >> c.tick >> c.port >> c.bytes >> c.scheduled >> c.actual)
      out.push_back(c);
  }
  return out;
}

// The driver thread's CPU share and wake-ups while stopped for a few seconds.
std::pair<double, uint64_t> stopped_cost(double seconds) {
  MxStatistics before{}, after{};
  MxGetStatistics(&before, sizeof before);
  const double cpu = driver_thread_cpu();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double share = (driver_thread_cpu() - cpu) / seconds;
  MxGetStatistics(&after, sizeof after);
  return {share, after.wakeups - before.wakeups};
}

// Every distinct event time of the song, as the driver schedules it.
std::vector<int64_t> deadlines_of(const std::vector<Event>& events, const TempoMap& map) {
  std::vector<int64_t> deadlines;
  for (const Event& e : events) {
    const int64_t us = static_cast<int64_t>((map.fs_at_tick(e.tick) + 999'999'999) / 1'000'000'000);
    if (deadlines.empty() || deadlines.back() != us) deadlines.push_back(us);
  }
  return deadlines;
}

// Lateness of every song note in the capture file, and the last note's tick and time.
struct Captured {
  std::vector<int64_t> late;
  uint32_t last_tick = 0;
  int64_t last_scheduled = 0;
};

Captured read_capture(const std::filesystem::path& path, uint32_t song_end) {
  Captured c;
  for (const CaptureLine& l : capture_lines(path)) {
    if (l.bytes == "END" || (l.bytes[0] != '9' && l.bytes[0] != '8')) continue;  // notes only
    if (l.tick > song_end) continue;
    c.late.push_back(l.actual - l.scheduled);
    c.last_tick = l.tick;
    c.last_scheduled = l.scheduled;
  }
  return c;
}

void BM_DenseSongOnTheRealClock(benchmark::State& state) {
  // Length in ticks for about the seconds asked (the ramps average roughly 135 BPM).
  const uint32_t length = static_cast<uint32_t>(seconds_to_play() * 135 / 60 * 480);
  const auto records = conductor(length);
  const auto events = song(length);

  RealRun run("midimux-bench", "outputs = capture null\ninputs = null\n", records);
  const auto [cpu_stopped, wakeups_stopped] = stopped_cost(3);

  Player player{events, run.seq};
  player.feed();
  const std::vector<int64_t> deadlines = deadlines_of(events, map_of(records));
  const double cpu_before_play = driver_thread_cpu();
  const std::vector<int64_t> bare_late = run.play(state, player, deadlines);
  const double play_wall =
      static_cast<double>(morvane::midimux::monotonic_ns() - run.start_ns) / 1e9;
  const double cpu_playing = (driver_thread_cpu() - cpu_before_play) / play_wall;
  MxStatistics stats{};
  MxGetStatistics(&stats, sizeof stats);
  run.close();
  const Captured captured = read_capture(run.dir / "capture.txt", events.back().tick);
  std::filesystem::remove_all(run.dir);

  const Figures driver = figures(captured.late), machine = figures(bare_late);
  state.counters["events"] = static_cast<double>(driver.count);
  state.counters["events_per_s"] = static_cast<double>(driver.count) / play_wall;
  state.counters["late_median_us"] = driver.median;
  state.counters["late_p99_us"] = driver.p99;
  state.counters["late_max_us"] = driver.max;
  state.counters["early"] = static_cast<double>(driver.early);
  state.counters["bare_median_us"] = machine.median;
  state.counters["bare_p99_us"] = machine.p99;
  state.counters["bare_max_us"] = machine.max;
  state.counters["drift_us"] = static_cast<double>(captured.last_scheduled) -
                               static_cast<double>(exact_us(records, captured.last_tick));
  state.counters["cpu_playing_pct"] = cpu_playing * 100;
  state.counters["cpu_stopped_pct"] = cpu_stopped * 100;
  state.counters["wakeups_stopped"] = static_cast<double>(wakeups_stopped);
  state.counters["late_over_1ms"] = static_cast<double>(stats.late_over_1ms);
}
BENCHMARK(BM_DenseSongOnTheRealClock)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// MIDI clock out on the real clock: a sparse song under the same tempo ramps with clock sent
// to an output; each clock's lateness against the bare sleeper slept to the same clock times.
void BM_ClockOutOnTheRealClock(benchmark::State& state) {
  const uint32_t length = static_cast<uint32_t>(seconds_to_play() / 2 * 135 / 60 * 480);
  const auto records = conductor(length);
  std::vector<Event> events;
  for (uint32_t t = 0; t < length; t += 480) events.push_back({t, 0x90, 60, 1, 0});
  RealRun run("midimux-bench-clock", "outputs = capture null\ninputs = null\nsync.clock_out = 2\n",
              records);
  Player player{events, run.seq};
  player.feed();
  const TempoMap map = map_of(records);
  std::vector<int64_t> deadlines;
  for (uint32_t t = 0; t <= events.back().tick; t += 20)
    deadlines.push_back(static_cast<int64_t>((map.fs_at_tick(t) + 999'999'999) / 1'000'000'000));
  const std::vector<int64_t> bare_late = run.play(state, player, deadlines);
  run.close();
  std::vector<int64_t> late;
  int64_t off_map = 0;  // clocks not at the tempo map's time of their tick
  for (const CaptureLine& l : capture_lines(run.dir / "capture.txt")) {
    if (l.bytes != "F8") continue;
    late.push_back(l.actual - l.scheduled);
    off_map +=
        std::llabs(l.scheduled - static_cast<int64_t>(std::ceil(exact_us(records, l.tick)))) > 1;
  }
  std::filesystem::remove_all(run.dir);
  const Figures clock = figures(late), machine = figures(bare_late);
  state.counters["clocks"] = static_cast<double>(clock.count);
  state.counters["clock_late_median_us"] = clock.median;
  state.counters["clock_late_p99_us"] = clock.p99;
  state.counters["clock_late_max_us"] = clock.max;
  state.counters["clock_early"] = static_cast<double>(clock.early);
  state.counters["clock_off_map"] = static_cast<double>(off_map);
  state.counters["bare_median_us"] = machine.median;
  state.counters["bare_p99_us"] = machine.p99;
}
BENCHMARK(BM_ClockOutOnTheRealClock)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Following a MIDI clock on the virtual clock: a master at 120 BPM ramping to 150 and back,
// its clocks jittered by up to 200 us either way, and a note every 20 ticks. Each note's
// error against an ideal follower that knows every clock time in hindsight (the received
// clocks joined by straight lines) and against the master's own unjittered clock; the time to
// lock is from Start until every later note is within 1 ms of the ideal.
void BM_ClockFollower(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "midimux-bench-follow";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "midimux.conf")
      << "outputs = capture null\ninputs = null\nsync.source = clock\n";
  MxSetConfigPath((dir / "midimux.conf").c_str());
  MxUseVirtualClock(1);
  Block in(MX_SEQ_INPUT_BYTES, MX_SEQ_INPUT_CAPACITY),
      out(MX_SEQ_OUTPUT_BYTES, MX_SEQ_OUTPUT_CAPACITY);
  const int seq = MxOpen(
      nullptr,
      [](void*, uint32_t message, uint32_t, int32_t) {
        if (message == MX_NOTIFY_POSITION) MxAckPosition(0);
      },
      nullptr, MX_KIND_SEQUENCER, in.header(), out.header());
  MxSetCapturePath((dir / "capture.txt").c_str());
  // The master: 48 quarters at 120, 48 ramping to 150, 48 at 150, 48 back to 120.
  std::vector<double> truth{1000};
  const int quarters = 192;
  for (int k = 1; k < quarters * 24; ++k) {
    const double q = k / 24.0;
    const double bpm = q < 48    ? 120
                       : q < 96  ? 120 + 30 * (q - 48) / 48
                       : q < 144 ? 150
                                 : 150 - 30 * (q - 144) / 48;
    truth.push_back(truth.back() + 60e6 / (bpm * 24));
  }
  std::vector<double> received;
  uint32_t seed = 2026;
  for (double t : truth) {
    seed = seed * 1664525u + 1013904223u;
    received.push_back(std::round(t + (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 400));
  }
  const uint8_t start = 0xFA, clock = 0xF8;
  for (auto _ : state) {
    MxInjectInput(0, &start, 1);
    Player player{events_every_20(static_cast<uint32_t>(truth.size() * 20)), seq};
    size_t fed = 0;
    for (double t : received) {
      MxAdvanceClock(static_cast<int64_t>(t) - MxClockNowUs());
      MxInjectInput(0, &clock, 1);
      if (++fed % 100 == 1) player.feed();
    }
    state.SetIterationTime(received.back() / 1e6);
  }
  MxClose(seq);
  MxUseVirtualClock(0);
  MxSetConfigPath(nullptr);
  std::vector<double> ideal_error, master_error;
  std::vector<std::pair<double, double>> by_time;  // (ideal time, error)
  for (const CaptureLine& l : capture_lines(dir / "capture.txt")) {
    if (l.source != "seq" || l.tick / 20 >= received.size()) continue;
    const double ideal = received[l.tick / 20];  // notes on clock ticks: the clock's own time
    ideal_error.push_back(std::abs(l.actual - ideal));
    master_error.push_back(std::abs(l.actual - truth[l.tick / 20]));
    by_time.push_back({ideal, std::abs(l.actual - ideal)});
  }
  std::filesystem::remove_all(dir);
  double lock_us = 0;
  for (auto it = by_time.rbegin(); it != by_time.rend(); ++it)
    if (it->second >= 1000) {
      lock_us = it->first - received.front();
      break;
    }
  auto pct = [](std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * (v.size() - 1))];
  };
  state.counters["notes"] = static_cast<double>(ideal_error.size());
  state.counters["err_ideal_median_us"] = pct(ideal_error, 0.5);
  state.counters["err_ideal_p99_us"] = pct(ideal_error, 0.99);
  state.counters["err_master_median_us"] = pct(master_error, 0.5);
  state.counters["err_master_p99_us"] = pct(master_error, 0.99);
  state.counters["lock_ms"] = lock_us / 1000;
}
BENCHMARK(BM_ClockFollower)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// MxSend into the sequencer queue: a copy into the ring and no waiting.
void BM_MxSend(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "midimux-bench-send";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "midimux.conf") << "outputs = null\ninputs = null\n";
  MxSetConfigPath((dir / "midimux.conf").c_str());
  Block in(MX_SEQ_INPUT_BYTES, MX_SEQ_INPUT_CAPACITY),
      out(MX_SEQ_OUTPUT_BYTES, MX_SEQ_OUTPUT_CAPACITY);
  const int seq = MxOpen(
      nullptr, [](void*, uint32_t, uint32_t, int32_t) {}, nullptr, MX_KIND_SEQUENCER, in.header(),
      out.header());
  const uint8_t r[8] = {0x90, 0, 0, 0, 0, 60, 100, 0};
  for (auto _ : state) {
    if (!MxSend(seq, r, 0)) {  // full: empty it as the driver would, outside the timing
      state.PauseTiming();
      out.header()->read_index = out.header()->write_index;
      state.ResumeTiming();
    }
  }
  MxClose(seq);
  MxSetConfigPath(nullptr);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MxSend);

}  // namespace

BENCHMARK_MAIN();
