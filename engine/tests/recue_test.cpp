// Lazy re-cueing: the driver is located 800 ms after the last position change, the queue is
// filled when it answers, and the program's own locate at a start is not answered twice.
#include "engine/tests/engine_fixture.h"
#include "engine/tests/engine_probe.h"

namespace morvane::engine::testing {
namespace {

class Recue : public EngineFixture {
 protected:
  size_t locates() { return fake->calls_named("locate").size(); }
};

TEST_F(Recue, TheDriverIsLocatedEightTicksAfterTheLastChange) {
  set_track(0, {make_event(0x90, 2000, 60, 64)}, 3840);
  engine.start_engine_timer();
  ASSERT_EQ(host.timer_starts.back().ms, 100);
  engine.SetSongPosition(1920);
  engine.MarkPositionDirty();
  for (int i = 0; i < 5; ++i) host.fire_timer(ENGINE_TIMER);
  engine.MarkPositionDirty();  // a second change restarts the wait
  for (int i = 0; i < 7; ++i) host.fire_timer(ENGINE_TIMER);
  EXPECT_EQ(locates(), 0u);
  host.fire_timer(ENGINE_TIMER);
  ASSERT_EQ(locates(), 1u);
  EXPECT_EQ(fake->calls_named("locate")[0].args[0], 1920);
  // Until the driver answers, the locate is repeated every 800 ms.
  for (int i = 0; i < 8; ++i) host.fire_timer(ENGINE_TIMER);
  EXPECT_EQ(locates(), 2u);
  engine.handle_notification(MX_NOTIFY_MOVED, 0, 1920);
  EXPECT_FALSE(engine.position_dirty());
  EXPECT_EQ(queue(), (std::vector<std::string>{"2000 90-3C-40 @0", "3840 END @0"}));
  for (int i = 0; i < 16; ++i) host.fire_timer(ENGINE_TIMER);
  EXPECT_EQ(locates(), 2u);
}

TEST_F(Recue, DisablePlaybackFreezesTheTick) {
  engine.MarkPositionDirty();
  engine.toggle_disable_playback();
  for (int i = 0; i < 20; ++i) engine.engine_timer_tick();
  EXPECT_EQ(locates(), 0u);
  engine.handle_notification(MX_NOTIFY_MOVED, 0, 480);
  EXPECT_TRUE(engine.position_dirty());
}

TEST_F(Recue, TheOwnLocateOfAStartIsIgnoredOnce) {
  set_track(0, {make_event(0x90, 0, 60, 64), make_event(0x90, 960, 62, 64)}, 1920);
  engine.SetSongPosition(960);
  engine.MarkPositionDirty();
  ASSERT_EQ(engine.StartRun(), 1);
  EXPECT_EQ(queue(false).front(), "960 90-3E-40 @0");
  engine.handle_notification(MX_NOTIFY_MOVED, 0, 960);
  EXPECT_FALSE(EngineProbe::own_locate(engine));
  EXPECT_EQ(queue().size(), 2u);  // not filled a second time
  fake->params[MX_PARAM_RUNNING] = 0;
  engine.handle_notification(MX_NOTIFY_MOVED, 0, 0);
  EXPECT_EQ(engine.song_position(), 0u);
  EXPECT_EQ(queue().front(), "0 90-3C-40 @0");
}

TEST_F(Recue, RewindGoesToTheStartTimeOrToZero) {
  set_track(0, {make_event(0x90, 0, 60, 64)}, 1920);
  engine.SetSongPosition(700);
  engine.Rewind();
  EXPECT_EQ(engine.song_position(), 0u);
  EXPECT_EQ(fake->calls_named("reset").size(), 1u);
  EXPECT_TRUE(engine.position_dirty());  // the next start fills the emptied queue
  song.seqinfo.start_on = 1;
  song.seqinfo.start_time = 480;
  engine.Rewind();
  EXPECT_EQ(engine.song_position(), 480u);
  EXPECT_EQ(fake->calls_named("locate").back().args[0], 480);
}

TEST_F(Recue, PositionReportsMoveTheSongAndAreAlwaysAcknowledged) {
  set_track(0, {make_event(0x90, 0, 60, 64)}, 1920);
  cue();
  report(100);  // not running: only acknowledged
  EXPECT_EQ(engine.song_position(), 0u);
  fake->params[MX_PARAM_RUNNING] = 1;
  report(240);
  EXPECT_EQ(engine.song_position(), 240u);
  EXPECT_EQ(host.notices.back().kind, NoticeKind::Position);
  song.seqinfo.stop_on = 1;
  song.seqinfo.stop_time = 480;
  report(480);
  EXPECT_EQ(fake->calls_named("stop").size(), 1u);
  EXPECT_EQ(engine.song_position(), 240u);
  EXPECT_EQ(fake->calls_named("ack_position").size(), 3u);
}

TEST_F(Recue, AnAnswerToAnEarlierLocateDoesNotRecueTheRunningSong) {
  set_track(0, {make_event(0x90, 0, 60, 64), make_event(0x90, 960, 62, 64)}, 1920);
  cue(0);
  queue();
  Engine::notify_callback(&engine, MX_NOTIFY_MOVED, 0, 0);  // a rewind's answer, still queued
  ASSERT_EQ(engine.StartRun(), 1);
  EXPECT_EQ(queue().size(), 3u);
  engine.handle_notification(MX_NOTIFY_MOVED, 0, 0);  // the answer to the start's own locate
  engine.dispatch_notifications();
  EXPECT_TRUE(queue().empty());
}

TEST_F(Recue, AReportDuringAFeedIsOnlyAcknowledged) {
  set_track(0, {make_event(0x90, 0, 60, 64)}, 1920);
  cue();
  fake->params[MX_PARAM_RUNNING] = 1;
  EngineProbe::set_feeding_busy(engine);
  report(500);
  EXPECT_EQ(engine.song_position(), 0u);
  EXPECT_EQ(fake->calls_named("ack_position").size(), 1u);
}

}  // namespace
}  // namespace morvane::engine::testing
