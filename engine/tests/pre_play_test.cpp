// The messages sent at once before a run, byte for byte, and the controller chase.
#include "engine/tests/engine_fixture.h"
#include "engine/tests/engine_probe.h"

namespace morvane::engine::testing {
namespace {

using Strings = std::vector<std::string>;

class PrePlay : public EngineFixture {
 protected:
  Strings sends() { return direct_sends(*fake); }
};

TEST_F(PrePlay, ZeroControllersResetsEveryChannelOfEveryOutput) {
  fake->params[MX_PARAM_OUTPUTS] = 2;
  song.seqinfo.zero_ctrls = 1;
  engine.PrePlaySends();
  const Strings s = sends();
  // Two outputs, 16 channels and 6 messages make 192. The seventh message is already for the
  // second channel on the same output, so the channels of one output are finished before the next
  // output begins.
  ASSERT_EQ(s.size(), 2u * 16 * 6);
  EXPECT_EQ(Strings(s.begin(), s.begin() + 7),
            (Strings{"B0-79-00 @0", "B0-01-00 @0", "E0-01-40 @0", "B0-08-40 @0", "B0-0A-40 @0",
                     "B0-07-7F @0", "B1-79-00 @0"}));
  EXPECT_EQ(s.back(), "BF-07-7F @1");
}

// Numbers in the track settings count from 1 and go out one lower: patch 20 as 13 hex, volume 101
// as 64 hex. The bank goes before its program, since a MIDI bank select takes effect at the next
// program change. The muted track sends nothing.
TEST_F(PrePlay, BanksProgramsVolumesAndPansOfPlayingTracksWithAChannel) {
  song.seqinfo.send_patch = song.seqinfo.send_volume = song.seqinfo.send_pan = 1;
  song::TrkInfo& a = song.trkinfo[0];
  a.chan = 3;
  a.port = 1;
  a.bank = 300;  // bank 299 = 2 * 128 + 43
  a.patch = 20;
  a.volume = 101;
  a.pan = 128;  // the right end of the scale goes out as 127
  song::TrkInfo& b = song.trkinfo[1];
  b.chan = 16;
  b.patch = 1;
  song.trkinfo[2].chan = 4;
  song.trkinfo[2].status = song::STATUS_MUTE;
  song.trkinfo[2].patch = 9;
  engine.PrePlaySends();
  EXPECT_EQ(sends(), (Strings{"B2-00-02 @1", "B2-20-2B @1", "C2-13-00 @1", "CF-00-00 @0",
                              "B2-07-64 @1", "B2-0A-7F @1", "BF-0A-40 @0"}));
}

// The chase goes track by track and does not merge by time. Both volumes, at 0 and 200, are sent,
// not just the latest. The loop's event at 100 comes again at 580, so it is sent twice.
TEST_F(PrePlay, ChaseSendsEveryControllerAndProgramUpToThePosition) {
  set_track(0,
            {make_event(0xB0, 0, 7, 90), make_event(0x90, 10, 60, 64), make_event(0xC0, 100, 5, 0),
             make_event(0xB0, 200, 7, 80), make_event(0xB0, 900, 7, 70)},
            960);
  song.trkinfo[0].chan = 2;
  set_track(1, {make_event(0xB5, 100, 10, 1)}, 480);
  song.trkinfo[1].mode = song::MODE_LOOP;
  set_track(2, {make_event(0xB2, 50, 1, 9)}, 960);
  song.trkinfo[2].mode = song::MODE_SETUP;
  engine.SetSongPosition(600);
  engine.Chase();
  EXPECT_EQ(sends(),
            (Strings{"B1-07-5A @0", "C1-05-00 @0", "B1-07-50 @0", "B5-0A-01 @0", "B5-0A-01 @0"}));
}

// The second link begins at 480, so its events fall on 580 and 880, and with the position at 700
// just the first of them is sent.
TEST_F(PrePlay, ChaseFollowsLinksWithTheirOffsets) {
  set_track(1, {make_event(0xB0, 100, 7, 1)}, 480);
  set_track(2, {make_event(0xB0, 100, 7, 2), make_event(0xB0, 400, 7, 3)}, 480);
  song.trkinfo[1].status = song.trkinfo[2].status = song::STATUS_MUTE;
  song.trkinfo[0].mode = song::MODE_LINK;
  song.trkinfo[0].links[0] = 2;
  song.trkinfo[0].links[1] = 3;
  engine.SetSongPosition(700);
  engine.Chase();
  EXPECT_EQ(sends(), (Strings{"B0-07-01 @0", "B0-07-02 @0"}));
}

TEST_F(PrePlay, StartRunSendsFirstThenCuesThenStarts) {
  song.seqinfo.send_pan = 1;
  song.trkinfo[0].chan = 1;
  set_track(0, {make_event(0x90, 0, 60, 64)}, 480);
  engine.SetSongPosition(0);
  engine.MarkPositionDirty();
  fake->calls.clear();
  EXPECT_EQ(engine.StartRun(), 1);
  std::vector<std::string> names;
  for (const FakeDriver::Call& c : fake->calls)
    if (c.name != "get_param") names.push_back(c.name);
  // The first send is the pan, and the two after the locate are the note and the end record. The
  // queue is filled before the start, so the driver has something to play at once.
  EXPECT_EQ(names, (Strings{"send", "locate", "send", "send", "start"}));
  EXPECT_FALSE(engine.position_dirty());
  EXPECT_TRUE(EngineProbe::own_locate(engine));
}

TEST_F(PrePlay, ARefusedStartBeepsAndStaysStopped) {
  fake->start_result = 0;
  EXPECT_EQ(engine.StartRun(), 0);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_FALSE(engine.running());
}

}  // namespace
}  // namespace morvane::engine::testing
