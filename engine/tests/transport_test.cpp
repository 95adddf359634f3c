// The transport's logic: keys, the buttons' states, run parameters and their echoes, the
// stepped fields, the counters, and the locate steps.
#include "engine/tests/engine_fixture.h"
#include "engine/tests/engine_probe.h"
#include "song/CONDUCT.h"

namespace morvane::engine::testing {
namespace {

class Transport : public EngineFixture {
 protected:
  // The flags come in button order: record, play, rewind, fast forward, stop. A fresh engine
  // therefore gives true in the last place only.
  std::vector<bool> downs() const {
    const TransportSnapshot t = engine.transport();
    std::vector<bool> d;
    for (const ButtonState& b : t.buttons) d.push_back(b.down);
    return d;
  }
};

// Record locks play and fast forward, and play locks record but leaves fast forward free. While
// paused, SetButtonDown returns at once, so the request for the stop button leaves play down.
TEST_F(Transport, ButtonsShowOneDownAndLockEachOther) {
  EXPECT_EQ(downs(), (std::vector<bool>{false, false, false, false, true}));
  engine.SetButtonDown(BUTTON_RECORD);
  EXPECT_FALSE(engine.transport().buttons[BUTTON_PLAY].enabled);
  EXPECT_FALSE(engine.transport().buttons[BUTTON_FF].enabled);
  EXPECT_TRUE(engine.transport().buttons[BUTTON_RECORD].enabled);
  engine.SetButtonDown(BUTTON_PLAY);
  EXPECT_FALSE(engine.transport().buttons[BUTTON_RECORD].enabled);
  EXPECT_TRUE(engine.transport().buttons[BUTTON_FF].enabled);
  EngineProbe::set_paused(engine);
  engine.SetButtonDown(BUTTON_STOP);
  EXPECT_TRUE(engine.transport().buttons[BUTTON_PLAY].down);
}

// SetRunParams sends the click and lead-in switches to the driver and sets a skip count of 2 for
// each. The two rounds of reports with value 0 contradict the song's 1 on purpose: they must be
// swallowed, and the third click report is taken as a real change. The buttons follow the driver's
// run notifications, not the key.
TEST_F(Transport, PlayKeysStartAndStopAndDriverEchoesAreSkippedTwice) {
  song.seqinfo.click_play = 1;
  song.seqinfo.leadin_play = 1;
  song.seqinfo.leadin_beats = 2;
  engine.TransportKey(KEY_F2);
  EXPECT_TRUE(engine.running());
  EXPECT_EQ(fake->params[MX_PARAM_CLICK_ON], 1);
  EXPECT_EQ(fake->params[MX_PARAM_LEADIN_ON], 1);
  EXPECT_EQ(fake->params[MX_PARAM_LEADIN_BEATS], 2);
  engine.handle_notification(MX_NOTIFY_RUN_BEGUN, 0, 0);
  EXPECT_TRUE(engine.transport().buttons[BUTTON_PLAY].down);
  for (int i = 0; i < 2; ++i) {
    engine.handle_notification(MX_NOTIFY_PARAM, MX_PARAM_CLICK_ON, 0);
    engine.handle_notification(MX_NOTIFY_PARAM, MX_PARAM_LEADIN_ON, 0);
  }
  EXPECT_EQ(song.seqinfo.click_play, 1);
  EXPECT_EQ(song.seqinfo.leadin_play, 1);
  // With the skip count used up, this report clears the click for playback and for recording
  // together.
  engine.handle_notification(MX_NOTIFY_PARAM, MX_PARAM_CLICK_ON, 0);  // a change by the driver
  EXPECT_EQ(song.seqinfo.click_play, 0);
  EXPECT_EQ(song.seqinfo.click_record, 0);
  // Capitals are folded to lower case, and a play key during a normal run acts as stop.
  engine.TransportKey('P');
  EXPECT_FALSE(engine.running());
  engine.handle_notification(MX_NOTIFY_RUN_ENDED, 0, 0);
  EXPECT_TRUE(engine.transport().buttons[BUTTON_STOP].down);
}

// From a standstill, 'f' starts a run and then asks for fast forward. The fake's parameter is set
// to 2 by hand because play_key treats values above 1 as fast forward in progress; 'p' then ends
// that and leaves the run going.
TEST_F(Transport, FastForwardKeys) {
  engine.TransportKey('f');
  EXPECT_EQ(fake->calls_named("fast_forward").size(), 1u);
  fake->params[MX_PARAM_FAST_FORWARD] = 2;
  engine.TransportKey('p');  // back to normal play, still running
  EXPECT_EQ(fake->calls_named("end_fast_forward").size(), 1u);
  EXPECT_TRUE(engine.running());
  engine.handle_notification(MX_NOTIFY_PARAM, MX_PARAM_FAST_FORWARD, 2);
  EXPECT_TRUE(engine.transport().buttons[BUTTON_FF].down);
}

// The setting is looked at in StopHandling, when the end of the run is dealt with, so the test
// sends the run-ended notification after the key.
TEST_F(Transport, StopHandlingRewindsWhenAsked) {
  song.seqinfo.auto_rewind = 1;
  engine.SetSongPosition(960);
  engine.TransportKey('p');
  engine.TransportKey('s');
  engine.handle_notification(MX_NOTIFY_RUN_ENDED, 0, 0);
  EXPECT_EQ(engine.song_position(), 0u);
  EXPECT_EQ(fake->calls_named("reset").size(), 1u);
}

// The cases use 4/4 with 480 ticks to the beat, so a bar is 1920 ticks. A beat up from 1919, which
// is 1:4:479, gives beat 5 of bar 1 and carries to 2399. A bar down in the first bar and a tick
// down at 0 have nowhere to go and must change nothing.
TEST_F(Transport, ClickingTheCounterFieldsStepsThePosition) {
  struct Case {
    Engine::StepArea area;
    bool up;
    uint32_t from, to;
  } const cases[] = {
      {Engine::StepArea::Bar, true, 100, 2020},  {Engine::StepArea::Bar, false, 2020, 100},
      {Engine::StepArea::Bar, false, 100, 100},  {Engine::StepArea::Beat, true, 1919, 2399},
      {Engine::StepArea::Beat, false, 480, 0},   {Engine::StepArea::Tick, true, 479, 480},
      {Engine::StepArea::Tick, false, 480, 479}, {Engine::StepArea::Tick, false, 0, 0},
  };
  for (const Case& c : cases) {
    engine.SetSongPosition(c.from);
    // The dirty flag would stay set from the case before, so it is cleared to show whether this
    // step set it.
    EngineProbe::clear_position_dirty(engine);
    engine.TransportStep(c.area, c.up);
    EXPECT_EQ(engine.song_position(), c.to) << c.from;
    EXPECT_EQ(engine.position_dirty(), c.from != c.to);
  }
  // Stepping the position is refused during a run.
  fake->params[MX_PARAM_RUNNING] = 1;
  engine.SetSongPosition(100);
  engine.TransportStep(Engine::StepArea::Bar, true);
  EXPECT_EQ(engine.song_position(), 100u);
}

// The beat unit doubles up to 32 and wraps to 1, and the way down is the mirror image. Six steps
// make a full circle back to 4, where the driver's beat is 480 ticks again.
TEST_F(Transport, MeterAndTempoStepsCycle) {
  std::vector<int> units;
  for (int i = 0; i < 6; ++i) {
    engine.TransportStep(Engine::StepArea::Denominator, true);
    units.push_back(song.seqinfo.beat_unit);
  }
  EXPECT_EQ(units, (std::vector<int>{8, 16, 32, 1, 2, 4}));
  units.clear();
  for (int i = 0; i < 6; ++i) {
    engine.TransportStep(Engine::StepArea::Denominator, false);
    units.push_back(song.seqinfo.beat_unit);
  }
  EXPECT_EQ(units, (std::vector<int>{2, 1, 32, 16, 8, 4}));
  EXPECT_EQ(fake->params[MX_PARAM_BEAT_TICKS], 480);
  EXPECT_TRUE(song.song_modified);
  // 300 is the top of the tempo range, so one step up wraps to 1 and the driver gets the new value
  // too.
  song::set_tempo(song, 300);
  fake->params[MX_PARAM_RUNNING] = 1;  // tempo steps also while running
  engine.TransportStep(Engine::StepArea::Tempo, true);
  EXPECT_EQ(song.seqinfo.tempo, 1);
  EXPECT_EQ(fake->params[MX_PARAM_TEMPO], 1);
}

TEST(TransportButtons, GiveTheirKeys) {
  EXPECT_EQ(transport_button_key(BUTTON_REWIND), 'w');
}

// The press itself makes the first step, from 100 to 99. The first firing steps to 98 and sets the
// shorter interval, and two more reach 96. After the release no timer is left to fire.
TEST_F(Transport, AHeldClickRepeatsAfterHalfASecondThenEveryTenth) {
  song::set_tempo(song, 100);
  engine.TransportPress(Engine::StepArea::Tempo, false);
  EXPECT_EQ(song.seqinfo.tempo, 99);
  ASSERT_EQ(host.timers.at(TRANSPORT_TIMER).ms, 500);
  host.fire_timer(TRANSPORT_TIMER);
  EXPECT_EQ(song.seqinfo.tempo, 98);
  ASSERT_EQ(host.timers.at(TRANSPORT_TIMER).ms, 100);
  host.fire_timer(TRANSPORT_TIMER);
  host.fire_timer(TRANSPORT_TIMER);
  EXPECT_EQ(song.seqinfo.tempo, 96);
  engine.TransportRelease();
  EXPECT_FALSE(host.fire_timer(TRANSPORT_TIMER));
}

// Tick 500 is beat 2 plus 20 ticks. During a run, 700 is still in beat 2 and gives no text, while
// 1000 is 40 ticks into beat 3 and is shown as the start of that beat.
TEST_F(Transport, TheRunningCounterShowsBeatStartsOnly) {
  engine.SetSongPosition(500);
  EXPECT_EQ(engine.bbt_counter_text(), std::optional<std::string>("  1:02:020"));
  EXPECT_EQ(engine.bbt_counter_text(), std::nullopt);
  fake->params[MX_PARAM_RUNNING] = 1;
  engine.SetSongPosition(700);
  EXPECT_EQ(engine.bbt_counter_text(), std::nullopt);  // same beat
  engine.SetSongPosition(1000);
  EXPECT_EQ(engine.bbt_counter_text(), std::optional<std::string>("  1:03:000"));
  // 5760 ticks are 12 beats, or 6 seconds at 120 beats per minute. The next 100 ticks add about a
  // tenth of a second, so the shown second stays the same.
  engine.SetSongPosition(3 * 1920);
  EXPECT_EQ(engine.smpte_counter_text(), std::optional<std::string>("00:00:06:00"));
  engine.SetSongPosition(3 * 1920 + 100);
  EXPECT_EQ(engine.smpte_counter_text(), std::nullopt);  // redrawn once a second
  // The count starts at one: 1927 / 480 is 4, shown as 5 and padded to ten characters.
  fake->params[MX_PARAM_COUNTER] = 4 * 480 + 7;
  EXPECT_EQ(engine.counter_notification_text(), "5         ");
  fake->params[MX_PARAM_SYNC_SOURCE] = 2;
  EXPECT_EQ(engine.sync_text(), "MTC/SMPTE");
}

// The empty track supplies the last event, its end at 7680. From 2500, inside bar 2, the next
// measure starts at 3840; going back five measures from there stops at 0.
TEST_F(Transport, LocateSteps) {
  set_track(7, {}, 7680);
  engine.SetSongPosition(2500);
  engine.next_measure();
  EXPECT_EQ(engine.song_position(), 3840u);
  engine.back_measures(5);
  EXPECT_EQ(engine.song_position(), 0u);
  engine.forward_measures(3);
  EXPECT_EQ(engine.song_position(), 5760u);
  engine.previous_measure();
  EXPECT_EQ(engine.song_position(), 3840u);
  engine.go_to_last_event();
  EXPECT_EQ(engine.song_position(), 7680u);
  EXPECT_EQ(fake->calls_named("locate").back().args[0], 7680);
  // Bars and beats count from 1 and ticks from 0, so 2:3:10 is one bar, two beats and 10 ticks.
  engine.locate_bbt({2, 3, 10});
  EXPECT_EQ(engine.song_position(), 1920u + 960 + 10);
  // After a locate by time, the song position is read back from the driver's counter, so the value
  // is planted first.
  fake->params[MX_PARAM_COUNTER] = 1234;
  engine.locate_smpte({0, 0, 1, 15});
  EXPECT_EQ(fake->calls_named("locate_ms").back().args[0], 1500);  // 45 frames at 30 fps
  EXPECT_EQ(engine.song_position(), 1234u);
  fake->params[MX_PARAM_RUNNING] = 1;
  engine.next_measure();
  EXPECT_EQ(engine.song_position(), 1234u);
}

// Track 3 is made the current and only selected track of the two, so the channel and port reports
// land there.
TEST_F(Transport, ParameterChangesFromTheDriver) {
  song.cur_track = 3;
  song.trkinfo[0].selected = 0;
  song.trkinfo[3].selected = 1;
  // A whole note is 1920 ticks, so beats of 240 ticks mean a beat unit of 8. A length of 0 gives
  // no unit and leaves the old one.
  engine.handle_notification(MX_NOTIFY_PARAM, MX_PARAM_BEAT_TICKS, 240);
  EXPECT_EQ(song.seqinfo.beat_unit, 8);
  engine.handle_notification(MX_NOTIFY_PARAM, MX_PARAM_BEAT_TICKS, 0);
  EXPECT_EQ(song.seqinfo.beat_unit, 8);
  // The value sits in the upper 16 bits. Channels arrive counted from 0 and are stored counted
  // from 1, so 9 becomes 10, and 255 is stored as 0. The port below is stored unchanged.
  engine.handle_notification(MX_NOTIFY_PARAM, 100, 9 << 16);
  EXPECT_EQ(song.trkinfo[3].chan, 10);
  engine.handle_notification(MX_NOTIFY_PARAM, 100, 255 << 16);
  EXPECT_EQ(song.trkinfo[3].chan, 0);
  engine.handle_notification(MX_NOTIFY_PARAM, 101, 2 << 16);
  EXPECT_EQ(song.trkinfo[3].port, 2);
  EXPECT_EQ(ui.rows, (std::vector<int>{3, 3, 3}));
  engine.handle_notification(MX_NOTIFY_PARAM, MX_PARAM_TEMPO, 88);
  EXPECT_EQ(ui.tempo_dialog_refreshes, 1);
  // Once the windows are closed, reports from the driver no longer change the song, so the tempo
  // stays 88.
  EngineProbe::set_windows_closed(engine);
  engine.handle_notification(MX_NOTIFY_PARAM, MX_PARAM_TEMPO, 99);
  EXPECT_EQ(song.seqinfo.tempo, 88);
}

// The click sound and lead-in beats are planted in the driver only, which shows that the record is
// read from there. Applying it during playback sends the playback click, still 0, although the
// recording click was just switched on.
TEST_F(Transport, OptionRecordsReadAndStoreTheSettings) {
  fake->params[MX_PARAM_CLICK_ACCENT] = 1;
  fake->params[MX_PARAM_CLICK_SOUND] = 2;
  fake->params[MX_PARAM_LEADIN_BEATS] = 3;
  MetronomeOptions m = engine.metronome_options();
  EXPECT_EQ(m.click_sound, 2);
  EXPECT_EQ(m.leadin_beats, 3);
  m.click_record = 1;
  m.leadin_beats = 8;
  fake->params[MX_PARAM_RUNNING] = 1;
  engine.apply_metronome_options(m);
  EXPECT_EQ(song.seqinfo.leadin_beats, 8);
  EXPECT_EQ(fake->params[MX_PARAM_LEADIN_BEATS], 8);
  EXPECT_EQ(fake->params[MX_PARAM_CLICK_ON], 0);  // playing, and the playback click is off
  fake->params[MX_PARAM_RUNNING] = 0;

  // A marked region takes precedence over the stored punch times: 1920 to 3840 reads as 2:1:0 to
  // 3:1:0 in place of 5, and applying the record stores the region's start as the punch-in.
  song.regions.region_count = 1;
  song.regions.from[0] = 1920;
  song.regions.to[0] = 3840;
  song.seqinfo.punch_in = 5;
  ControlsOptions c = engine.controls_options();
  EXPECT_EQ(c.punch_in, (song::Bbt{2, 1, 0}));
  EXPECT_EQ(c.punch_out, (song::Bbt{3, 1, 0}));
  EXPECT_EQ(c.tick_max, 479u);
  c.stop_on = 1;
  c.stop_time = {4, 2, 0};
  engine.apply_controls_options(c);
  EXPECT_EQ(uint32_t{song.seqinfo.stop_time}, 3u * 1920 + 480);
  EXPECT_EQ(uint32_t{song.seqinfo.punch_in}, 1920u);

  // Echo is toggled from the driver's present state, and the song keeps a copy of the result.
  fake->params[MX_PARAM_ECHO] = 0;
  engine.toggle_echo();
  EXPECT_EQ(fake->params[MX_PARAM_ECHO], 1);
  engine.toggle_echo();
  EXPECT_EQ(song.seqinfo.echo, 0);
  engine.set_echo(true);
  EXPECT_EQ(fake->params[MX_PARAM_ECHO], 1);
  EXPECT_TRUE(engine.echo_on());
  EXPECT_EQ(song.seqinfo.echo, 1);
}

}  // namespace
}  // namespace morvane::engine::testing

namespace morvane::engine::testing {
namespace {

// The driver closed an output that failed while playing: the user is told which one, and the
// run goes on.
TEST_F(Transport, AFailedOutputIsShownToTheUserAndTheRunGoesOn) {
  // The notification carries the output's index counted from 0, while the message counts from 1,
  // so index 1 is output 2.
  engine.TransportKey(KEY_F2);
  ASSERT_TRUE(engine.running());
  engine.handle_notification(MX_NOTIFY_PARAM, MX_PARAM_OUTPUT_FAILED, 1);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{
                              "MIDI output 2 (Fake output 2) stopped working and was closed. "
                              "Playing goes on on the other outputs."}));
  EXPECT_TRUE(engine.running());
}

TEST_F(Transport, AnOutsideClockThatStopsComingIsShownToTheUser) {
  engine.handle_notification(MX_NOTIFY_PARAM, MX_PARAM_SYNC_LOST, 1);
  EXPECT_EQ(host.texts(),
            (std::vector<std::string>{"The MIDI clock stopped coming; playing was stopped."}));
}

}  // namespace
}  // namespace morvane::engine::testing
