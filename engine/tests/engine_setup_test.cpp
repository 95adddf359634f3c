// Bringing the engine up and down: the order of the steps, the release of what was acquired
// when a step fails, the settings taken from the driver, and an engine without a driver.
#include "engine/tests/engine_fixture.h"

namespace morvane::engine::testing {
namespace {

// A song and an engine that are not opened yet, with the driver double at hand.
class EngineSetup : public ::testing::Test {
 protected:
  // The host has to be in the song before OpenEngine runs, because a failed open tells the user
  // through it.
  EngineSetup() { song.host = &host; }
  int open() {
    // The loader hands out a copy of the shared pointer, so the engine becomes a second owner. The
    // tests watch use_count fall back to 1 to see that the engine has let go.
    return engine.OpenEngine([this] { return fake; });
  }

  // The order of these members matters: they are destroyed in reverse, so the engine goes first,
  // while the driver double, the song and the host still exist.
  TestHost host;
  song::Song song;
  std::shared_ptr<FakeDriver> fake = std::make_shared<FakeDriver>();
  Engine engine{song};
};

TEST_F(EngineSetup, OpensTheSequencerThenTheDirectPortAndReadsEchoOnce) {
  fake->params[MX_PARAM_ECHO] = 1;
  ASSERT_EQ(open(), 1);
  EXPECT_TRUE(engine.driver_ready());
  EXPECT_EQ(song.driver, fake.get());
  const std::vector<FakeDriver::Call> expected{{"open", {MX_KIND_SEQUENCER}},
                                               {"open", {MX_KIND_DIRECT}}};
  // The whole call list is compared, so a driver call that is extra or out of order fails here
  // too.
  EXPECT_EQ(fake->calls, expected);
  EXPECT_EQ(song.seqinfo.echo, 1);
  EXPECT_EQ(fake->input_ring(MX_KIND_SEQUENCER)->capacity, 800);
  EXPECT_EQ(fake->output_ring(MX_KIND_SEQUENCER)->capacity, 16384);
  EXPECT_EQ(fake->output_ring(MX_KIND_DIRECT)->capacity, 16384);
  engine.CloseEngine();
  EXPECT_FALSE(engine.driver_ready());
  EXPECT_EQ(fake->calls_named("close").size(), 2u);
  EXPECT_EQ(fake.use_count(), 1);  // the library is unloaded
}

TEST_F(EngineSetup, SecondPortFailingClosesTheFirstOnceAndUnloads) {
  fake->fail_open_call = 2;
  EXPECT_EQ(open(), 0);
  // Exactly one close is expected: the port that failed to open has nothing to close, and the
  // first must not be closed twice.
  EXPECT_EQ(fake->calls_named("close"), (std::vector<FakeDriver::Call>{{"close", {40}}}));
  EXPECT_EQ(fake.use_count(), 1);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Can't setup your MIDI port."}));
  EXPECT_FALSE(engine.driver_ready());
  EXPECT_EQ(song.driver, nullptr);
}

// The loader returns a null pointer here. The calls that follow must cope with that, and
// InitEngineSettings still succeeds, with a tempo of 120 that no driver supplied.
TEST_F(EngineSetup, WithoutTheLibraryEveryOperationDoesNothing) {
  EXPECT_EQ(engine.OpenEngine([] { return std::shared_ptr<Driver>(); }), 0);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Problem Opening MIDIMUX.DLL"}));
  EXPECT_EQ(engine.InitEngineSettings(), 1);
  EXPECT_EQ(song.seqinfo.tempo, 120);
  engine.windows_opened();
  engine.SendSettings(song.seqinfo);
  engine.MarkPositionDirty();
  engine.Prefill();
  engine.LocateDriver();
  EXPECT_EQ(engine.StartRun(), 0);
  engine.StopRun();
  engine.Rewind();
  engine.TransportKey('p');
  engine.TransportKey('r');
  engine.AuditionNote(0, 0, make_event(0x90, 0, 60, 100));
  EXPECT_TRUE(host.timers.empty());
  engine.handle_notification(MX_NOTIFY_INPUT, 0, 0);
  engine.handle_notification(MX_NOTIFY_POSITION, 0, 100);
  engine.CloseEngine();
  // The one box is the load failure from OpenEngine, so none of the later calls told the user
  // anything.
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.beeps, 0);
}

TEST_F(EngineSetup, DefaultsComeFromTheDriver) {
  fake->params = {{MX_PARAM_TEMPO, 96},       {MX_PARAM_BEATS, 3},
                  {MX_PARAM_BEAT_TICKS, 240}, {MX_PARAM_LEADIN_BEATS, 4},
                  {MX_PARAM_CLICK_ACCENT, 1}, {MX_PARAM_CLICK_SOUND, 2}};
  ASSERT_EQ(open(), 1);
  // Muted beforehand, so that the check for STATUS_PLAY below proves the tracks were reset too.
  song.trkinfo[5].status = song::STATUS_MUTE;
  ASSERT_EQ(engine.InitEngineSettings(), 1);
  const song::SeqInfo& d = song.seqdefaults;
  EXPECT_EQ(d.tempo, 96);
  EXPECT_EQ(d.beats, 3);
  // The unit is worked out from the ticks of a beat: a whole note has 4 * 480 = 1920 ticks, and
  // 1920 / 240 = 8.
  EXPECT_EQ(d.beat_unit, 8);
  EXPECT_EQ(d.leadin_beats, 4);
  EXPECT_EQ(d.click_accent, 1);
  EXPECT_EQ(d.click_sound, 2);
  EXPECT_EQ(d.overdub, 1);
  EXPECT_EQ(d.echo, 5);
  EXPECT_EQ(d.resolution, 480);
  EXPECT_EQ(d.word_120, 1);
  EXPECT_EQ(d.leadin_record, 0);
  EXPECT_EQ(d.rec_chans[15], 1);
  // memcmp also covers padding, so the two settings must agree in every byte and not just field by
  // field.
  EXPECT_EQ(0, std::memcmp(&d, &song.seqinfo, sizeof d));
  EXPECT_EQ(song.trkinfo[5].status, song::STATUS_PLAY);
  EXPECT_EQ(song.trkinfo[0].selected, 1);
}

TEST_F(EngineSetup, ApplySettingsLeavesPunchOffAndSendSettingsGoesInOrder) {
  ASSERT_EQ(open(), 1);
  song::SeqInfo r = song.seqinfo;
  r.punch_on = 1;
  r.punch_in = 10;
  r.punch_out = 20;
  r.tempo_max = 999;
  r.tempo = 90;
  r.beats = 6;
  r.beat_unit = 8;
  engine.ApplySettings(r);
  EXPECT_EQ(song.seqinfo.punch_on, 0);
  EXPECT_EQ(uint32_t{song.seqinfo.punch_in}, 0u);
  EXPECT_EQ(song.seqinfo.tempo_max, 300);
  fake->calls.clear();
  engine.SendSettings(song.seqinfo);
  std::vector<int64_t> params;
  for (const FakeDriver::Call& c : fake->calls_named("set_param")) params.push_back(c.args[0]);
  // The size check keeps the iterator inside a list shorter than six; such a list is then compared
  // as it is and fails as a plain mismatch.
  EXPECT_EQ(params.size() >= 6 ? std::vector<int64_t>(params.begin(), params.begin() + 6) : params,
            (std::vector<int64_t>{8, 9, 34, 33, 18, 28}));
  EXPECT_EQ(fake->params[MX_PARAM_BEAT_TICKS], 240);
  EXPECT_EQ(song::first_tempo(song), 90);
}

TEST_F(EngineSetup, NotificationsFromAnyThreadAreHandledOnDispatch) {
  ASSERT_EQ(open(), 1);
  engine.windows_opened();
  int wakes = 0;
  engine.on_notification_waiting = [&] { ++wakes; };
  std::thread driver_thread([&] {
    Engine::notify_callback(&engine, MX_NOTIFY_PARAM, MX_PARAM_TEMPO, 133);
    Engine::notify_callback(&engine, MX_NOTIFY_POSITION, 0, 0);
  });
  // Joining first orders the thread's writes before the reads below, so the plain int needs no
  // lock. Both notifications must still be waiting at this point.
  driver_thread.join();
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(song.seqinfo.tempo, 120);  // nothing is handled on the driver's thread
  engine.dispatch_notifications();
  EXPECT_EQ(song.seqinfo.tempo, 133);
  EXPECT_EQ(fake->calls_named("ack_position").size(), 1u);
  EXPECT_EQ(engine.notifications_waiting(), 0u);
}

TEST_F(EngineSetup, AnotherProgramTakingTheTempoMapGivesItUp) {
  ASSERT_EQ(open(), 1);
  engine.InstallTempoMap();
  EXPECT_TRUE(engine.tempo_map_owned());
  EXPECT_EQ(fake->tempo_block, song.tempo_block->header());
  EXPECT_EQ(engine.handle_notification(MX_NOTIFY_TEMPO_TAKEN, 0, 0), 1);
  EXPECT_FALSE(engine.tempo_map_owned());
  EXPECT_EQ(fake->tempo_block, nullptr);
}

}  // namespace
}  // namespace morvane::engine::testing
