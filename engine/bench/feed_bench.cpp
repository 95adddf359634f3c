// The feeder's costs: nanoseconds per queued event, a full song of 64 tracks x 128,000 events
// played from several positions on the driver's virtual clock with position reports every
// 10 ms (the queue must never run dry while events remain), and a locate with its re-cue
// measured against the 10 ms report interval.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/driver_library.h"
#include "engine/engine.h"
#include "engine/tests/engine_probe.h"
#include "song/EDIT.h"
#include "testing/fake_driver.h"
#include "testing/test_host.h"

namespace {

using namespace morvane;
using song::Event;

constexpr uint32_t EVENTS_PER_TRACK = song::EVENT_LIMIT - 1;
constexpr uint32_t SPACING = 8;  // ticks between a track's events: 7,680 events a second

// Every track a run of notes, note-ons and note-offs in turn, each track offset a little.
void fill_song(song::Song& s) {
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    auto block = std::make_unique<Event[]>(EVENTS_PER_TRACK + 1);
    for (uint32_t i = 0; i < EVENTS_PER_TRACK; ++i)
      block[i] = song::make_event(0x90, i * SPACING + t % SPACING,
                                  static_cast<uint8_t>(36 + t % 48), i % 2 ? 0 : 90);
    block[EVENTS_PER_TRACK] = song::end_event(EVENTS_PER_TRACK * SPACING + SPACING);
    song::replace_track_array(s, t, std::move(block), EVENTS_PER_TRACK + 1);
  }
}

// A driver whose sends only queue the record, as the library's do, so that what is timed
// is the feeder.
class QueueOnlyDriver : public testing::FakeDriver {
 public:
  int open(MxNotifyFn, void*, int kind, MxBlockHeader*, MxBlockHeader* output) override {
    if (kind == MX_KIND_SEQUENCER) ring = output;
    return kind == MX_KIND_SEQUENCER ? 40 : 41;
  }
  int send(int handle, const uint8_t* m, int port) override {
    if (handle != 40) return 1;
    const uint8_t record[8] = {m[0], static_cast<uint8_t>(port), m[1], m[2], m[3], m[4], m[5],
                               m[6]};
    if (!engine::ring_write(ring, record)) return 0;
    ++queued;
    return 1;
  }
  MxBlockHeader* ring = nullptr;
  int64_t queued = 0;
};

struct FakeSetup {
  testing::TestHost host;
  song::Song song;
  std::shared_ptr<QueueOnlyDriver> fake = std::make_shared<QueueOnlyDriver>();
  engine::Engine engine{song};
  FakeSetup() {
    song.host = &host;
    (void)engine.OpenEngine([this] { return fake; });
    (void)engine.InitEngineSettings();
    fill_song(song);
  }
};

FakeSetup& fake_setup() {
  static FakeSetup s;
  return s;
}

void cue_from_start(engine::Engine& e) {
  e.SetSongPosition(0);
  e.MarkPositionDirty();
  e.Prefill();
}

// Empties the play queue as if the driver had played it all; at the song's end the song is
// cued again, so that every iteration has events to queue.
void drain_queue(engine::Engine& e) {
  MxBlockHeader* ring = engine::EngineProbe::play_queue(e);
  const auto drop_all = [ring] {
    std::atomic_ref<uint16_t>(ring->read_index).store(engine::ring_write_index(ring));
  };
  drop_all();
  if (engine::EngineProbe::end_reached(e)) {
    e.MarkPositionDirty();
    e.Prefill();
    drop_all();
  }
}

// Topping up an emptied queue, as a position report does.
void BM_FeedQueue(benchmark::State& state) {
  FakeSetup& f = fake_setup();
  cue_from_start(f.engine);
  int64_t events = 0;
  for (auto _ : state) {
    state.PauseTiming();
    drain_queue(f.engine);
    state.ResumeTiming();
    const int64_t before = f.fake->queued;
    f.engine.FeedQueue();
    events += f.fake->queued - before;
  }
  state.counters["per_event"] = benchmark::Counter(
      static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(events);
}
BENCHMARK(BM_FeedQueue)->Unit(benchmark::kMicrosecond);

// The song on the real driver, virtual clock, null output.
struct DriverSetup {
  testing::TestHost host;
  song::Song song;
  std::shared_ptr<Driver> driver;
  engine::DriverExtras x;
  engine::Engine engine{song};
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "morvane-feed-bench";
  bool ok = false;

  DriverSetup() {
    song.host = &host;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "midimux.conf") << "outputs = null\ninputs = null\n";
    driver = engine::load_driver_library_at(MIDIMUX_LIBRARY_PATH);
    if (!driver || !engine::driver_extras(*driver, x) || !x.use_virtual_clock) return;
    x.set_config_path((dir / "midimux.conf").c_str());
    x.use_virtual_clock(1);
    engine.windows_opened();
    ok = engine.OpenEngine([this] { return driver; }) && engine.InitEngineSettings();
    fill_song(song);
    engine.SendSettings(song.seqinfo);
    engine.InstallTempoMap();
  }
  ~DriverSetup() {
    engine.CloseEngine();
    if (x.use_virtual_clock) x.use_virtual_clock(0);
    std::filesystem::remove_all(dir);
  }
};

DriverSetup& driver_setup() {
  static DriverSetup s;
  return s;
}

// Plays 10 s of the song from a position (in thousands of ticks); counts the 10 ms steps
// after which the driver had emptied the queue while events remained.
void BM_PlayFromPosition(benchmark::State& state) {
  DriverSetup& d = driver_setup();
  if (!d.ok) {
    state.SkipWithError("the driver library could not be opened");
    return;
  }
  int64_t dry = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    d.engine.SetSongPosition(static_cast<uint32_t>(state.range(0) * 1000));
    d.engine.MarkPositionDirty();
    d.engine.TransportKey('p');
    d.engine.dispatch_notifications();
    for (int i = 0; i < 1000; ++i) {
      d.x.advance_clock(10'000);
      if (engine::ring_empty(engine::EngineProbe::play_queue(d.engine)) &&
          !engine::EngineProbe::end_reached(d.engine))
        ++dry;
      d.engine.dispatch_notifications();
      ++steps;
    }
    d.engine.TransportKey('s');
    d.engine.dispatch_notifications();
  }
  state.counters["dry_steps"] = static_cast<double>(dry);
  state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_PlayFromPosition)->Arg(0)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same topping up through the driver library's own MxSend.
void BM_FeedQueueLibrary(benchmark::State& state) {
  DriverSetup& d = driver_setup();
  if (!d.ok) {
    state.SkipWithError("the driver library could not be opened");
    return;
  }
  MxBlockHeader* ring = engine::EngineProbe::play_queue(d.engine);
  cue_from_start(d.engine);
  int64_t events = 0;
  for (auto _ : state) {
    state.PauseTiming();
    drain_queue(d.engine);
    state.ResumeTiming();
    d.engine.FeedQueue();
    events += engine::ring_used(ring) / 8;
  }
  state.counters["per_event"] = benchmark::Counter(
      static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(events);
}
BENCHMARK(BM_FeedQueueLibrary)->Unit(benchmark::kMicrosecond);

// A locate while stopped: the driver's answer re-cues all 64 tracks and fills the queue.
void BM_LocateAndRecue(benchmark::State& state) {
  DriverSetup& d = driver_setup();
  if (!d.ok) {
    state.SkipWithError("the driver library could not be opened");
    return;
  }
  uint32_t position = 12345;
  for (auto _ : state) {
    position = (position * 7919 + 104729) % (EVENTS_PER_TRACK * SPACING);
    d.engine.handle_notification(MX_NOTIFY_MOVED, 0, static_cast<int32_t>(position));
  }
  state.counters["ratio_to_10ms"] = benchmark::Counter(
      0.010, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LocateAndRecue)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
