// Each notice kind with its payload, as the core posts it, and the old command encoding.
#include "song/view_notice.h"

#include "commands/command_table.h"
#include "commands/tempo_meter.h"
#include "session/tests/session_fixture.h"
#include "song/regions.h"
#include "song/track_settings.h"
#include "testing/track_setup.h"

namespace morvane::session::test {

using namespace commands;

// Performs one action at a time on a session and compares the notices recorded by the host with
// those expected. during empties the record before it runs the step, so preparation done earlier
// does not count, while everything the step itself posts does. Comparing the whole list makes an
// extra or repeated notice a failure; holds is for a step that posts several notices whose order
// is left open. The last test needs no session and checks how a notice turns into an old command
// number and its packed parameter.
struct NoticeTest : SessionFixture {
  // The notices posted while step runs.
  template <class Step>
  std::vector<ViewNotice> during(Step step) {
    host.notices.clear();
    step();
    return host.notices;
  }
  static bool holds(const std::vector<ViewNotice>& notices, const ViewNotice& n) {
    return std::find(notices.begin(), notices.end(), n) != notices.end();
  }
};

TEST_F(NoticeTest, PositionCarriesTheSongPosition) {
  const auto posted = during([&] { session.engine.next_measure(); });
  // One measure on from position 0 is 1920, the start of measure 2.
  EXPECT_EQ(posted, std::vector{ViewNotice::at_position(1920)});
}

TEST_F(NoticeTest, RefreshNamesAllTracksAndTheTimeScale) {
  testing::set_track_events(session.song, 0, {song::Event{0x90, 5, 60, 100}}, 480);
  // Answers the dialog that the command opens. Quantizing moves events but leaves the time scale
  // alone, so its refresh carries false; the meter map below carries true.
  dialogs.quantize_settings = QuantizeSettings{};
  EXPECT_EQ(during([&] { (void)CommandTable::run(CMD_QUANTIZE, session, dialogs); }),
            std::vector{ViewNotice::refresh(ALL_TRACKS, false)});
  EXPECT_EQ(during([&] { meter_map_ok(session.song); }),
            std::vector{ViewNotice::refresh(ALL_TRACKS, true)});
}

TEST_F(NoticeTest, RegionsCarryTheirCount) {
  // The payload is the number of regions after the addition, not the index of the new one.
  EXPECT_EQ(during([&] { song::add_region(session.song, 0, 479); }),
            std::vector{ViewNotice::regions(1)});
}

TEST_F(NoticeTest, TrackNameAndSettingsNameTheirTrack) {
  EXPECT_EQ(during([&] { song::rename_track(session.song, 3, "Bass"); }),
            std::vector{ViewNotice::for_track(NoticeKind::TrackName, 3)});
  // The driver posts the selected track's new channel.
  session.engine.windows_opened();
  // The current track and the selection both move from 0 to 5, so a notice that still named track
  // 0 would be caught.
  session.song.cur_track = 5;
  session.song.trkinfo[0].selected = 0;
  session.song.trkinfo[5].selected = 1;
  // The value 2 travels in the upper 16 bits. It counts channels from 0 while the track counts
  // from 1, so chan becomes 3 below.
  EXPECT_EQ(
      during([&] { (void)session.engine.handle_notification(MX_NOTIFY_PARAM, 100, 2 << 16); }),
      std::vector{ViewNotice::for_track(NoticeKind::TrackSettings, 5)});
  EXPECT_EQ(session.song.trkinfo[5].chan, 3);
  dialogs.status = TrackStatusChoice{1};
  // One notice for ALL_TRACKS covers the command, instead of one for each track it changes.
  EXPECT_EQ(during([&] { (void)CommandTable::run(CMD_TRACK_STATUS, session, dialogs); }),
            std::vector{ViewNotice::for_track(NoticeKind::TrackSettings, ALL_TRACKS)});
}

TEST_F(NoticeTest, FollowNamesTheCurrentTrack) {
  session.song.seqinfo.follow_track = 0;
  // Not track 0, so that a payload left at zero would fail the comparison.
  session.song.cur_track = 2;
  EXPECT_EQ(during([&] { (void)CommandTable::run(CMD_FOLLOW_TRACK, session, dialogs); }),
            std::vector{ViewNotice::for_track(NoticeKind::Follow, 2)});
}

TEST_F(NoticeTest, NewSongRefreshesFadersAndTitle) {
  const auto posted = during([&] { session.new_song(); });
  // Stops the test here if nothing was posted, since front() on an empty vector is undefined.
  ASSERT_FALSE(posted.empty());
  // SongReplaced has to come before the others; their order among themselves is not checked.
  EXPECT_EQ(posted.front(), ViewNotice{NoticeKind::SongReplaced});
  EXPECT_TRUE(holds(posted, ViewNotice::refresh(ALL_TRACKS, true)));
  EXPECT_TRUE(holds(posted, ViewNotice{NoticeKind::Faders}));
  EXPECT_TRUE(holds(posted, ViewNotice{NoticeKind::Title}));
}

TEST(ViewNoticeTest, OldEncodingPutsTheTrackLowAndTheFlagHigh) {
  EXPECT_EQ(ViewNotice::refresh().command(), CM_REFRESH);
  // Without arguments the low 16 bits are all set, meaning all tracks, and the flag above them is
  // clear.
  EXPECT_EQ(ViewNotice::refresh().param(), 0xFFFF);
  // Track 4 fills the low 16 bits and the flag is bit 16: 0x10000 + 4 = 0x10004.
  EXPECT_EQ(ViewNotice::refresh(4, true).param(), 0x10004);
  EXPECT_EQ(ViewNotice::at_position(7680).param(), 7680);
  EXPECT_EQ(ViewNotice::regions(3).command(), CM_REGIONS);
  // A title notice has no old command, which is reported as 0.
  EXPECT_EQ(ViewNotice{NoticeKind::Title}.command(), 0);
}

}  // namespace morvane::session::test
