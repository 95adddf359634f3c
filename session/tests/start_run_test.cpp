// Starting a run waits for the direct output to drain in timer steps, not on the program's
// thread; the driver starts once the ring is empty, or after two seconds without.
#include "engine/rings.h"
#include "session/tests/session_fixture.h"

namespace morvane::session::test {
namespace {

struct StartRunTest : SessionFixture {
  StartRunTest() { host.with_timers = true; }
  size_t starts() const { return driver->calls_named("start").size(); }
  // The direct output as the driver sees it.
  MxBlockHeader* direct() { return driver->output_ring(MX_KIND_DIRECT); }
};

TEST_F(StartRunTest, StartsAtOnceWithTheDirectOutputEmpty) {
  start();
  ASSERT_EQ(session.engine.StartRun(), 1);
  EXPECT_EQ(starts(), 1u);
  EXPECT_EQ(host.timers.count(engine::DRAIN_TIMER), 0u);
}

TEST_F(StartRunTest, WaitsInTimerStepsUntilTheDirectOutputDrains) {
  start();
  ASSERT_TRUE(engine::ring_put(direct(), 0x90));
  ASSERT_EQ(session.engine.StartRun(), 1);
  EXPECT_EQ(starts(), 0u);
  ASSERT_EQ(host.timers.at(engine::DRAIN_TIMER).ms, engine::DRAIN_STEP_MS);
  host.fire_timer(engine::DRAIN_TIMER);
  EXPECT_EQ(starts(), 0u);
  engine::ring_skip(direct());
  host.fire_timer(engine::DRAIN_TIMER);
  EXPECT_EQ(starts(), 1u);
  EXPECT_EQ(host.timers.count(engine::DRAIN_TIMER), 0u);
}

TEST_F(StartRunTest, GivesUpWaitingAfterTwoSeconds) {
  start();
  ASSERT_TRUE(engine::ring_put(direct(), 0x90));
  ASSERT_EQ(session.engine.StartRun(), 1);
  for (int ms = 0; ms < engine::DRAIN_LIMIT_MS; ms += engine::DRAIN_STEP_MS)
    host.fire_timer(engine::DRAIN_TIMER);
  EXPECT_EQ(starts(), 1u);
}

TEST_F(StartRunTest, StopBeforeTheStartCancelsIt) {
  start();
  ASSERT_TRUE(engine::ring_put(direct(), 0x90));
  ASSERT_EQ(session.engine.StartRun(), 1);
  session.engine.StopRun();
  EXPECT_EQ(host.timers.count(engine::DRAIN_TIMER), 0u);
  EXPECT_EQ(starts(), 0u);
}

}  // namespace
}  // namespace morvane::session::test

namespace morvane::session::test {
namespace {

TEST_F(SessionFixture, TransportSnapshotCopiesTheState) {
  start();
  session.engine.next_measure();
  set_running(true);
  const engine::TransportSnapshot t = session.engine.transport();
  EXPECT_TRUE(t.running);
  EXPECT_FALSE(t.recording);
  EXPECT_EQ(t.position, 1920u);
  EXPECT_EQ(t.bbt, (song::Bbt{2, 1, 0}));
  EXPECT_EQ(t.tempo, session.song.seqinfo.tempo);
}

}  // namespace
}  // namespace morvane::session::test
