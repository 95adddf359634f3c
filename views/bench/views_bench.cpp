// The track sheet's paint and one keyboard step (Down, with the repaint it asks for) with a
// full song (64 tracks of 128,000 events) beside a small one (16 tracks of 100 events), in one
// run: both must cost the same, since the sheet reads only the visible rows and the kept event
// counts. And the transport counters: one tick step repaints only the characters that changed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <vector>

#include "engine/engine.h"
#include "song/EDIT.h"
#include "testing/fake_driver.h"
#include "testing/test_host.h"
#include "testing/track_setup.h"
#include "views/track_sheet.h"
#include "views/transport_bar.h"

namespace morvane::views {
namespace {

struct Rig {
  Rig(int tracks, uint32_t events) {
    song.host = &host;
    fake->models_running = true;
    fake->params[MX_PARAM_OUTPUTS] = 4;
    engine.windows_opened();
    (void)engine.OpenEngine([this] { return fake; });
    (void)engine.InitEngineSettings();
    std::vector<song::Event> e(events);
    for (int t = 0; t < tracks; ++t) {
      for (uint32_t i = 0; i < events; ++i)
        e[i] = song::make_event(0x90 | (t & 15), i * 10, 60 + i % 12, 64);
      morvane::testing::set_track_events(song, t, e, events * 10 + 10);
      song.trkinfo[t].chan = static_cast<int16_t>(t % 16 + 1);
    }
  }
  morvane::testing::TestHost host;
  song::Song song;
  std::shared_ptr<morvane::testing::FakeDriver> fake =
      std::make_shared<morvane::testing::FakeDriver>();
  engine::Engine engine{song};
};

struct SheetRig : Rig {
  SheetRig(int tracks, uint32_t events)
      : Rig(tracks, events), sheet(song, engine, nullptr), image(900, 700, QImage::Format_RGB32) {
    sheet.resize(900, 700);
    sheet.show();
    QCoreApplication::processEvents();
  }
  TrkSheet sheet;
  QImage image;
};

SheetRig& rig(int which) {
  static SheetRig small(16, 100);
  static SheetRig full(64, 128000);
  return which == 0 ? small : full;
}

void BM_SheetPaint(benchmark::State& state) {
  SheetRig& r = rig(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    r.sheet.viewport()->render(&r.image);
    benchmark::DoNotOptimize(r.image.constBits());
  }
  state.SetLabel(state.range(0) == 0 ? "16 x 100 events" : "64 x 128,000 events");
}
BENCHMARK(BM_SheetPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SheetKeyStep(benchmark::State& state) {
  SheetRig& r = rig(static_cast<int>(state.range(0)));
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  bool going_down = true;
  for (auto _ : state) {
    QCoreApplication::sendEvent(&r.sheet, going_down ? &down : &up);
    // The rows the step asked for are painted now, as the next frame would.
    QCoreApplication::processEvents();
    going_down = !going_down;
  }
  state.SetLabel(state.range(0) == 0 ? "16 x 100 events" : "64 x 128,000 events");
}
BENCHMARK(BM_SheetKeyStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TransportTickStep(benchmark::State& state) {
  static Rig r(1, 10);
  static Transport bar(r.engine, 5, 12, {}, nullptr);
  static bool shown = [] {
    bar.show();
    QCoreApplication::processEvents();
    return true;
  }();
  (void)shown;
  const int before = bar.painted_characters();
  for (auto _ : state) {
    r.engine.TransportStep(engine::StepArea::Tick, true);
    bar.redraw(engine::Field::Counters);
    QCoreApplication::processEvents();
  }
  state.counters["chars_per_step"] = static_cast<double>(bar.painted_characters() - before) /
                                     static_cast<double>(state.iterations());
}
BENCHMARK(BM_TransportTickStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvane::views

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
