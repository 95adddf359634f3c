// Note audition: one note at a time on the direct port, ended by its timer or the next one.
#include "engine/tests/engine_fixture.h"
#include "engine/tests/engine_probe.h"

namespace morvane::engine::testing {
namespace {

using Strings = std::vector<std::string>;

class Audition : public EngineFixture {};

TEST_F(Audition, ANewNoteEndsTheSoundingOneFirst) {
  engine.AuditionNote(0, 1, make_event(0x92, 0, 60, 100));
  ASSERT_EQ(host.timers.count(AUDITION_TIMER), 1u);
  EXPECT_EQ(host.timers[AUDITION_TIMER].ms, 500);
  engine.AuditionNote(0, 0, make_event(0x92, 0, 64, 90));
  host.fire_timer(AUDITION_TIMER);
  EXPECT_EQ(direct_sends(*fake),
            (Strings{"92-3C-64 @1", "92-3C-00 @1", "92-40-5A @0", "92-40-00 @0"}));
  EXPECT_TRUE(host.timers.empty());
  EXPECT_FALSE(EngineProbe::auditioning(engine));
}

TEST_F(Audition, TheTracksChannelReplacesTheEventsWhenSet) {
  song.trkinfo[2].chan = 5;
  engine.AuditionNote(1, 0, make_event(0x92, 0, 60, 100));
  engine.AuditionNote(2, 0, make_event(0x92, 0, 61, 100));
  engine.StopAudition();
  EXPECT_EQ(direct_sends(*fake),
            (Strings{"92-3C-64 @0", "92-3C-00 @0", "94-3D-64 @0", "94-3D-00 @0"}));
}

}  // namespace
}  // namespace morvane::engine::testing
