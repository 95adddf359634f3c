// Keypad steps of every column with their limits and what they send, the Enter actions, and
// the echo routing of the current track.
#include <gtest/gtest.h>

#include "views/tests/sheet_fixture.h"

namespace morvane::views::testing {
namespace {

using Steps = SheetFixture;

// Drives the sheet's column edits through step_column, edit_column, rename_selected_tracks and
// sync_current_track, then checks the song, the bytes sent, the driver calls and the host's
// notices. The edits act on the selected tracks; the fixture starts with track index 0 selected
// and empty driver logs. Channels, patches, volumes and pans are stored one above the value that
// goes out, which leaves 0 free for no setting. The helper below returns a reference, so a table
// of cases can set and read back one column by number.
int16_t& field(song::TrkInfo& t, int column) {
  switch (column) {
    case COL_STATUS:
      return t.status;
    case COL_MODE:
      return t.mode;
    case COL_PORT:
      return t.port;
    case COL_CHAN:
      return t.chan;
    case COL_PITCH:
      return t.pitch;
    case COL_BANK:
      return t.bank;
    case COL_PATCH:
      return t.patch;
    case COL_VOL:
      return t.volume;
    default:
      return t.pan;
  }
}

struct StepCase {
  int column;
  int16_t from;
  bool up, shift;
  int16_t to;
};

// The table shows two kinds of limit. Status and mode cycle: a status of 0 leads to 1 or 2, and
// from there the steps just swap 1 and 2. The numeric columns stop, and a Shift step of 10 that
// would pass the limit is dropped, not shortened: pitch 117 reaches 127, but 118 stays 118. Port
// ends at 3 because the fixture's driver reports four outputs.
TEST_F(Steps, EachColumnStepsWithinItsLimits) {
  const std::vector<StepCase> cases = {
      {COL_STATUS, 0, true, false, 1},       {COL_STATUS, 1, true, false, 2},
      {COL_STATUS, 2, true, false, 1},       {COL_STATUS, 2, false, false, 1},
      {COL_STATUS, 0, false, false, 2},      {COL_STATUS, 1, false, false, 2},
      {COL_MODE, 0, true, false, 1},         {COL_MODE, 2, true, false, 0},
      {COL_MODE, 3, true, false, 0},         {COL_MODE, 0, false, false, 2},
      {COL_MODE, 3, false, false, 2},        {COL_MODE, 1, false, false, 0},
      {COL_PORT, 2, true, false, 3},         {COL_PORT, 3, true, false, 3},
      {COL_PORT, 0, false, false, 0},        {COL_CHAN, 15, true, false, 16},
      {COL_CHAN, 16, true, false, 16},       {COL_CHAN, 1, false, false, 0},
      {COL_CHAN, 0, true, false, 1},         {COL_CHAN, 0, false, false, 0},
      {COL_PITCH, 126, true, false, 127},    {COL_PITCH, 127, true, false, 127},
      {COL_PITCH, 117, true, true, 127},     {COL_PITCH, 118, true, true, 118},
      {COL_PITCH, -126, false, false, -127}, {COL_PITCH, -127, false, false, -127},
      {COL_PITCH, -117, false, true, -127},  {COL_PITCH, -118, false, true, -118},
      {COL_BANK, 126, true, false, 127},     {COL_BANK, 127, true, false, 127},
      {COL_BANK, 118, true, true, 118},      {COL_BANK, 11, false, true, 1},
      {COL_BANK, 10, false, true, 10},       {COL_PATCH, 127, true, false, 128},
      {COL_PATCH, 128, true, false, 128},    {COL_PATCH, 118, true, true, 128},
      {COL_PATCH, 119, true, true, 119},     {COL_PATCH, 1, false, false, 0},
      {COL_PATCH, 0, false, false, 0},       {COL_VOL, 50, true, true, 60},
      {COL_PAN, 127, true, false, 128},      {COL_PAN, 0, false, false, 0},
  };
  // The cases share one song, so each writes its starting value first; the other columns of the
  // track keep what earlier cases left there.
  for (const StepCase& c : cases) {
    int16_t& value = field(song.trkinfo[0], c.column);
    value = c.from;
    step_column(song, engine, c.column, c.up, c.shift);
    EXPECT_EQ(value, c.to) << "column " << c.column << " from " << c.from
                           << (c.up ? " up" : " down") << (c.shift ? " shift" : "");
  }
}

// One track at its limit neither blocks the others nor turns the result false: 10 becomes 11, 128
// stays, 0 becomes 1.
TEST_F(Steps, EveryselectedTrackStepsAndTracksAtTheLimitAreSkipped) {
  select_tracks({1, 2, 3});
  // Different channels let the sent bytes tell which track they came from.
  for (int t : {1, 2, 3}) song.trkinfo[t].chan = static_cast<int16_t>(t);
  song.trkinfo[2].patch = 128;
  song.trkinfo[1].patch = 10;
  song.trkinfo[3].patch = 0;
  song.song_modified = false;
  EXPECT_TRUE(step_column(song, engine, COL_PATCH, true, false));
  EXPECT_EQ(song.trkinfo[1].patch, 11);
  EXPECT_EQ(song.trkinfo[2].patch, 128);
  EXPECT_EQ(song.trkinfo[3].patch, 1);
  EXPECT_EQ(song.trkinfo[0].patch, 0);  // not selected
  EXPECT_TRUE(song.song_modified);
  // Patch 11 on channel 1 goes out as C0-0A and patch 1 on channel 3 as C2-00. Nothing with C1
  // appears, since the track at 128 did not change.
  EXPECT_EQ(direct(), (std::vector<std::string>{"C0-0A-00 @0", "C2-00-00 @0"}));
  // A step over several tracks is reported for all tracks at once, not track by track.
  EXPECT_EQ(host.notices.back(), ViewNotice::for_track(NoticeKind::TrackSettings, ALL_TRACKS));
}

TEST_F(Steps, VolumeAndPanSendTheirControllers) {
  song::TrkInfo& t = song.trkinfo[0];
  t.chan = 3;
  t.port = 1;
  // Volume 100 steps down to 99 and is sent as 98, hex 62, in controller 7; channel 3 gives the
  // status byte B2.
  t.volume = 100;
  t.pan = 127;
  step_column(song, engine, COL_VOL, false, false);
  step_column(song, engine, COL_PAN, true, false);  // 128 goes out as 127
  t.chan = 0;
  step_column(song, engine, COL_VOL, true, false);  // no channel: nothing is sent
  EXPECT_EQ(direct(), (std::vector<std::string>{"B2-07-62 @1", "B2-0A-7F @1"}));
  // Without a channel the step is still stored: 99 goes back to 100 though no message leaves.
  EXPECT_EQ(t.volume, 100);
}

TEST_F(Steps, BankSendsNothingAndPlayDataStepsWaitWhileBusy) {
  // With a channel set, the empty send list below cannot be put down to a missing channel.
  song.trkinfo[0].chan = 1;
  EXPECT_TRUE(step_column(song, engine, COL_BANK, true, false));
  EXPECT_TRUE(direct().empty());
  fake->params[MX_PARAM_RUNNING] = 1;
  // These columns refuse a step while the engine runs, whereas the four in the next loop stay
  // adjustable during playback.
  for (int column : {COL_SOLO, COL_STATUS, COL_MODE, COL_PORT, COL_CHAN, COL_PITCH})
    EXPECT_FALSE(step_column(song, engine, column, true, false)) << column;
  for (int column : {COL_BANK, COL_PATCH, COL_VOL, COL_PAN})
    EXPECT_TRUE(step_column(song, engine, column, true, false)) << column;
  EXPECT_FALSE(step_column(song, engine, COL_NAME, true, false));
}

TEST_F(Steps, StatusStepReCuesPlayback) {
  engine.Prefill();  // cued: only the step makes the position dirty again
  step_column(song, engine, COL_STATUS, true, false);
  // The fixture emptied the call log, so this single locate covers Prefill and the step together.
  EXPECT_EQ(fake->calls_named("locate").size(), 1u);
}

TEST_F(Steps, SoloNeedsOnePlayingTrackAndMinusClearsIt) {
  song.trkinfo[0].status = song::STATUS_MUTE;
  EXPECT_FALSE(step_column(song, engine, COL_SOLO, true, false));
  song.trkinfo[0].status = song::STATUS_PLAY;
  select_tracks({0, 1});
  EXPECT_FALSE(step_column(song, engine, COL_SOLO, true, false));
  select_tracks({0});
  EXPECT_TRUE(step_column(song, engine, COL_SOLO, true, false));
  // solo_track holds the track index plus one, which lets 0 stand for no solo.
  EXPECT_EQ(song.solo_track, 1);
  select_tracks({2});
  EXPECT_FALSE(step_column(song, engine, COL_SOLO, false, false));  // track 3 is not solo
  // Minus clears the solo only from the track that owns it, so the selection has to return to
  // index 0.
  select_tracks({0});
  EXPECT_TRUE(step_column(song, engine, COL_SOLO, false, false));
  EXPECT_EQ(song.solo_track, 0);
}

TEST_F(Steps, EnterTogglesSoloStatusAndMode) {
  EXPECT_TRUE(edit_column(song, engine, COL_SOLO, {}));
  EXPECT_EQ(song.solo_track, 1);
  EXPECT_TRUE(edit_column(song, engine, COL_SOLO, {}));
  EXPECT_EQ(song.solo_track, 0);
  song.trkinfo[0].status = song::STATUS_MUTE;
  EXPECT_FALSE(edit_column(song, engine, COL_SOLO, {}));  // a muted track never goes solo
  EXPECT_TRUE(edit_column(song, engine, COL_STATUS, {}));
  EXPECT_EQ(song.trkinfo[0].status, song::STATUS_PLAY);
  // Enter brings a blank track to play just as it does a muted one.
  song.trkinfo[0].status = song::STATUS_BLANK;
  edit_column(song, engine, COL_STATUS, {});
  EXPECT_EQ(song.trkinfo[0].status, song::STATUS_PLAY);
  song.trkinfo[0].mode = song::MODE_LINK;
  edit_column(song, engine, COL_MODE, {});
  EXPECT_EQ(song.trkinfo[0].mode, song::MODE_LINEAR);
  // Enter can still change the status during playback, unlike the keypad step, which is refused
  // then.
  fake->params[MX_PARAM_RUNNING] = 1;
  EXPECT_TRUE(edit_column(song, engine, COL_STATUS, {}));  // allowed while playing
  EXPECT_FALSE(edit_column(song, engine, COL_SOLO, {}));
}

// With two tracks selected Enter changes nothing and returns false, so the first track keeps its
// play status.
TEST_F(Steps, EnterOnStatusWithSeveralTracksWaitsForItsDialog) {
  select_tracks({0, 1});
  EXPECT_FALSE(edit_column(song, engine, COL_STATUS, {}));
  EXPECT_EQ(song.trkinfo[0].status, song::STATUS_PLAY);
}

TEST_F(Steps, RenameAsksEachSelectedTrackAndContinueAfterCancel) {
  select_tracks({1, 3, 5, 7});
  std::vector<int> asked;
  const NameAsker ask = [&](int track, std::string_view) -> std::optional<std::string> {
    asked.push_back(track);
    if (track == 3) return std::nullopt;
    return "Track " + std::to_string(track + 1);
  };
  // The first answer follows the cancel at track 3 and lets track 5 be asked. The question then
  // comes again although track 5 was named, and the no keeps track 7 from being asked.
  host.answers = {ANSWER_YES, ANSWER_NO};
  song.song_modified = false;
  EXPECT_TRUE(rename_selected_tracks(song, ask));
  EXPECT_EQ(asked, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Continue?", "Continue?"}));
  EXPECT_EQ(song::text_field(song.trkinfo[1].name), "Track 2");
  EXPECT_EQ(song::text_field(song.trkinfo[5].name), "Track 6");
  EXPECT_EQ(song::text_field(song.trkinfo[7].name), "");
  EXPECT_TRUE(song.song_modified);
  // The cancelled track sends no notice, because its name did not change.
  EXPECT_EQ(host.notices,
            (std::vector<ViewNotice>{ViewNotice::for_track(NoticeKind::TrackName, 1),
                                     ViewNotice::for_track(NoticeKind::TrackName, 5)}));
}

// This asker ignores the length limit of the real dialog, so the cut from 40 to 20 characters has
// to happen while the name is stored.
TEST_F(Steps, RenameCutsALongNameToItsField) {
  rename_selected_tracks(song, [](int, std::string_view) -> std::optional<std::string> {
    return std::string(40, 'x');
  });
  EXPECT_EQ(song::text_field(song.trkinfo[0].name), std::string(20, 'x'));
}

TEST_F(Steps, EchoFollowsTheCurrentTrackOrKeepsChannelsForSeveral) {
  song.trkinfo[4].chan = 10;
  song.trkinfo[4].port = 2;
  select_tracks({4});
  song.seqinfo.follow_track = 1;
  sync_current_track(song, engine);
  // Channel 10 is passed on zero-based as 9, once for each of the fixture's two inputs.
  EXPECT_EQ(fake->calls_named("thru_channel"),
            (std::vector<FakeDriver::Call>{{"thru_channel", {0, 9}}, {"thru_channel", {1, 9}}}));
  EXPECT_EQ(fake->calls_named("thru_port"),
            (std::vector<FakeDriver::Call>{{"thru_port", {0, 2}}, {"thru_port", {1, 2}}}));
  EXPECT_EQ(host.notices, std::vector<ViewNotice>{ViewNotice::for_track(NoticeKind::Follow, 4)});
  // The first routing must leave the log, or its port calls would spoil the empty check below.
  fake->calls.clear();
  select_tracks({4, 5});
  sync_current_track(song, engine);
  // With several tracks selected, -1 goes out in place of a channel and the output port is left
  // alone.
  EXPECT_EQ(fake->calls_named("thru_channel"),
            (std::vector<FakeDriver::Call>{{"thru_channel", {0, -1}}, {"thru_channel", {1, -1}}}));
  EXPECT_TRUE(fake->calls_named("thru_port").empty());
}

TEST_F(Steps, ChannelStepRoutesEchoAgain) {
  step_column(song, engine, COL_CHAN, true, false);
  // Stepping from no channel to channel 1 routes the first input to zero-based channel 0.
  EXPECT_EQ(fake->calls_named("thru_channel").front(), (FakeDriver::Call{"thru_channel", {0, 0}}));
}

}  // namespace
}  // namespace morvane::views::testing
