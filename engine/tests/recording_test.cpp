// Recording through the real input ring: replace, overdub, punch, the split by channel,
// hanging notes, the channel filter, system exclusive input, pause, and bad input.
#include "engine/tests/engine_fixture.h"
#include "engine/tests/engine_probe.h"
#include "song/undo.h"
#include "testing/song_box.h"

namespace morvane::engine::testing {
namespace {

using Strings = std::vector<std::string>;

// Tick in decimal and the message bytes in hex, without the port that the queue text has. The
// longest result is 10 + 1 + 8 = 19 characters, well within the buffer.
std::string text(const Event& e) {
  char t[40];
  std::snprintf(t, sizeof t, "%u %02X-%02X-%02X", e.time, e.status, e.data1, e.data2);
  return t;
}

class Recording : public EngineFixture {
 protected:
  // Recording needs exactly one selected track, so the others are cleared first.
  void select_track(int track) {
    for (song::TrkInfo& t : song.trkinfo) t.selected = 0;
    song.trkinfo[track].selected = 1;
    song.cur_track = track;
  }
  void start(int track) {
    select_track(track);
    engine.TransportKey('r');
    ASSERT_TRUE(engine.recording());
  }
  // input() just puts bytes into the ring. The engine reads them when it is told, so each test
  // decides how the input is split between notifications.
  void notify_input() { engine.handle_notification(MX_NOTIFY_INPUT, 0, 0); }
  // Stop at the given song position; the driver reports the end of the run.
  void stop(uint32_t at) {
    engine.SetSongPosition(at);
    engine.TransportKey('s');
    engine.handle_notification(MX_NOTIFY_RUN_ENDED, 0, 0);
  }
  Strings track_text(int track) {
    Strings out;
    for (const Event& e : track_events(track)) out.push_back(text(e));
    return out;
  }
};

TEST_F(Recording, ReplaceEmptiesTheTrackWhilePlayingAndStoresTheTake) {
  set_track(3, {make_event(0x90, 0, 50, 64), make_event(0x90, 240, 50, 0)}, 1920);
  song.seqinfo.overdub = 0;
  song.trkinfo[3].status = song::STATUS_MUTE;
  start(3);
  // The end record is absent as well, because a song does not end while it is being recorded.
  EXPECT_EQ(queue(), Strings{});  // the record track plays as an empty track
  input({0x91, 60, 100}, 480);
  input({0x81, 60, 0}, 720);
  notify_input();
  stop(1000);
  EXPECT_EQ(host.texts(), Strings{"Save recording?"});
  EXPECT_TRUE(host.boxes[0].system_modal);
  // The take and the stop lie in the first measure of 1920 ticks, so the end event stands on its
  // last tick, 1919.
  EXPECT_EQ(track_text(3), (Strings{"480 91-3C-64", "720 81-3C-00", "1919 FC-00-00"}));
  EXPECT_EQ(song.trkinfo[3].status, song::STATUS_PLAY);
  EXPECT_TRUE(song.song_modified);
  EXPECT_EQ(EngineProbe::record_track(engine), -1);
  EXPECT_TRUE(engine.transport().buttons[BUTTON_STOP].down);
}

// With the new event first, the old value 1 is what a controller is left at after tick 480. Code
// that relies on the merge order must allow for that.
TEST_F(Recording, OverdubPutsTheNewEventBeforeTheOldAtEqualTicks) {
  set_track(0, {make_event(0xB0, 480, 7, 1)}, 1920);
  start(0);
  input({0xB0, 7, 2}, 480);
  notify_input();
  stop(600);
  const Strings t = track_text(0);
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], "480 B0-07-02");
  EXPECT_EQ(t[1], "480 B0-07-01");
}

TEST_F(Recording, PunchReplacesOnlyTheWindowAndSilencesItDuringTheTake) {
  set_track(
      0,
      {make_event(0x90, 0, 40, 64), make_event(0x90, 100, 40, 0), make_event(0x90, 600, 41, 64),
       make_event(0x90, 700, 41, 0), make_event(0x90, 1200, 42, 64), make_event(0x90, 1300, 42, 0)},
      1920);
  song.seqinfo.punch_on = 1;
  song.seqinfo.punch_in = 480;
  song.seqinfo.punch_out = 960;
  start(0);
  // The note-on inside the window is not played; its note-off still is.
  EXPECT_EQ(queue(), (Strings{"0 90-28-40 @0", "100 90-28-00 @0", "700 90-29-00 @0",
                              "1200 90-2A-40 @0", "1300 90-2A-00 @0"}));
  // The pair at 200 and 300 lies before the window and is dropped. The pair at 500 and 800 takes
  // the place of the old note at 600 and 700.
  input({0x90, 50, 64}, 200);
  input({0x80, 50, 0}, 300);
  input({0x90, 51, 64}, 500);
  input({0x80, 51, 0}, 800);
  notify_input();
  stop(1400);
  EXPECT_EQ(track_text(0), (Strings{"0 90-28-40", "100 90-28-00", "500 90-33-40", "800 80-33-00",
                                    "1200 90-2A-40", "1300 90-2A-00", "1920 FC-00-00"}));
}

TEST_F(Recording, MultiTrackRecordSplitsByChannel) {
  engine.toggle_multi_track_record();
  start(4);
  input({0x90, 60, 64}, 0);
  input({0x92, 62, 64}, 10);
  input({0x80, 60, 0}, 100);
  input({0x82, 62, 0}, 110);
  notify_input();
  stop(200);
  // The first channel stays on the record track and the next one found goes to the track after it.
  // The name counts channels from 1, so status 92 gives "Channel 3".
  EXPECT_EQ(track_text(4), (Strings{"0 90-3C-40", "100 80-3C-00", "1920 FC-00-00"}));
  EXPECT_EQ(track_text(5), (Strings{"10 92-3E-40", "110 82-3E-00", "1920 FC-00-00"}));
  EXPECT_EQ(song::text_field(song.trkinfo[5].name), "Channel 3");
}

// Four channels recorded on track 62: only two tracks are left up to the last one, so the
// record track keeps the channels that found none, and the user is told.
TEST_F(Recording, MultiTrackRecordNearTheLastTrackKeepsTheLeftOverChannels) {
  engine.toggle_multi_track_record();
  start(62);
  input({0x90, 60, 64}, 0);
  input({0x91, 61, 64}, 10);
  input({0x92, 62, 64}, 20);
  input({0x99, 36, 90}, 30);
  input({0x80, 60, 0}, 100);
  input({0x81, 61, 0}, 110);
  input({0x82, 62, 0}, 120);
  input({0x89, 36, 0}, 130);
  notify_input();
  stop(200);
  EXPECT_EQ(
      host.texts(),
      (Strings{"Save recording?",
               "Not enough tracks for every channel. The rest were kept on the record track."}));
  // Channel 1 keeps track 62 and channel 2 gets track 63. Channels 3 and 10 find no track, so
  // their events stay here, in time order among those of channel 1.
  EXPECT_EQ(track_text(62), (Strings{"0 90-3C-40", "20 92-3E-40", "30 99-24-5A", "100 80-3C-00",
                                     "120 82-3E-00", "130 89-24-00", "1920 FC-00-00"}));
  EXPECT_EQ(track_text(63), (Strings{"10 91-3D-40", "110 81-3D-00", "1920 FC-00-00"}));
}

// A multi-track take writes over the tracks after the record track; Undo gives them back.
TEST_F(Recording, UndoAfterAMultiTrackTakeGivesBackTheTracksTheSplitFilled) {
  ::morvane::testing::TempDir dir;
  song::UndoFile undo_file(dir.path());
  engine.undo = &undo_file;
  // Track 3 needs contents of its own, or the restore could not be told from a track left empty.
  set_track(3, {make_event(0x95, 0, 70, 64), make_event(0x85, 240, 70, 0)}, 1920);
  engine.toggle_multi_track_record();
  start(2);
  input({0x90, 60, 64}, 0);
  input({0x91, 61, 64}, 10);
  input({0x80, 60, 0}, 100);
  input({0x81, 61, 0}, 110);
  notify_input();
  stop(200);
  ASSERT_EQ(track_text(3), (Strings{"10 91-3D-40", "110 81-3D-00", "1920 FC-00-00"}));
  ASSERT_EQ(undo_file.undo_restore(song), 1);
  EXPECT_EQ(track_text(2), (Strings{"0 FC-00-00"}));
  EXPECT_EQ(track_text(3), (Strings{"0 95-46-40", "240 85-46-00", "1920 FC-00-00"}));
  EXPECT_FALSE(song.trkinfo[3].selected);
  // The undo file is local and is destroyed before the fixture's engine, so the engine has to
  // forget it here.
  engine.undo = nullptr;
}

TEST_F(Recording, ATakeWithNoEventsAsksNothingAndLeavesTheTrack) {
  set_track(2, {make_event(0x90, 0, 50, 64)}, 1920);
  // Replace mode makes the test strict: storing an empty take would wipe the old note.
  song.seqinfo.overdub = 0;
  start(2);
  stop(500);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(track_text(2), (Strings{"0 90-32-40", "1920 FC-00-00"}));
  EXPECT_FALSE(song.song_modified);
}

TEST_F(Recording, NotSavingDropsTheTake) {
  host.answers.push_back(ANSWER_NO);
  start(2);
  input({0xF0}, 0);
  input_bytes({0x41, 0x10});
  input({0xF7}, 5);
  input({0x90, 60, 64}, 10);
  notify_input();
  stop(500);
  EXPECT_EQ(track_text(2), (Strings{"0 FC-00-00"}));
  // Dropping the take must also give back the blocks its system exclusive message took from the
  // song, not just the events.
  EXPECT_EQ(song.sysex.blocks_in_use(), 0u);
}

// The open note began at 2000, in the second measure, which ends at 2 * 1920 - 1 = 3839. It is
// closed there by a note-on with velocity 0, placed before the end event on the same tick.
TEST_F(Recording, HangingNotesEndAtTheLastTickOfTheMeasure) {
  start(0);
  input({0x90, 60, 64}, 2000);
  input({0x93, 61, 64}, 2100);
  input({0x83, 61, 0}, 2200);
  notify_input();
  stop(2300);
  EXPECT_EQ(track_text(0), (Strings{"2000 90-3C-40", "2100 93-3D-40", "2200 83-3D-00",
                                    "3839 90-3C-00", "3839 FC-00-00"}));
  EXPECT_EQ(host.texts().back(),
            "Recording stopped with unfinished notes. These notes have been truncated at the end "
            "of the track.");
}

TEST_F(Recording, AHundredAndOneHangingNotesGetAHundredNoteOffs) {
  start(0);
  // Each pair of channel and key is used once: 0 to 99 are keys of the first channel, and the last
  // note is key 0 of the second. So no note can stand for another in the count.
  for (int i = 0; i < 101; ++i) {
    input({static_cast<uint8_t>(0x90 + i / 100), static_cast<uint8_t>(i % 100), 64},
          static_cast<uint32_t>(i));
    if (i % 50 == 0) notify_input();
  }
  notify_input();
  stop(300);
  int note_offs = 0;
  for (const Event& e : track_events(0)) note_offs += e.is_note_off();
  EXPECT_EQ(note_offs, 100);
  EXPECT_EQ(host.texts().back(),
            "Too many notes without note offs have been received. This track will have hanging "
            "notes.");
}

// System exclusive has no channel, so the filter cannot apply to it. The four stored events are
// the message, the note-on, the note-off and the end of the track.
TEST_F(Recording, FilteredChannelsAreDroppedButSystemExclusiveIsKept) {
  song.seqinfo.rec_chans[2] = 0;
  start(0);
  input({0x92, 60, 64}, 0);
  input({0x82, 60, 0}, 5);
  input({0xF0}, 10);
  input_bytes({0x43, 0x12});
  notify_input();  // the message goes on in the next notification
  input_bytes({0x00, 0x7F});
  input({0xF7}, 20);
  input({0xF8}, 25);  // clock: not a song event
  input({0x90, 61, 64}, 30);
  input({0x80, 61, 0}, 40);
  notify_input();
  stop(100);
  const std::vector<Event> t = track_events(0);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].status, song::SYSEX);
  EXPECT_EQ(uint32_t{t[0].time}, 10u);
  EXPECT_EQ(song.sysex.bytes(t[0].sysex_ref()), (std::vector<uint8_t>{0x43, 0x12, 0x00, 0x7F}));
  EXPECT_EQ(text(t[1]), "30 90-3D-40");
}

// No F7 arrives, so the 0x90 both closes the message and begins a note. Losing either part would
// change the count of four.
TEST_F(Recording, AnotherStatusEndsASystemExclusiveMessageAndIsKept) {
  start(0);
  input({0xF0}, 10);
  input_bytes({0x7E, 0x7F});
  input({0x90, 61, 64}, 30);
  input({0x80, 61, 0}, 40);
  notify_input();
  stop(100);
  const std::vector<Event> t = track_events(0);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(song.sysex.bytes(t[0].sysex_ref()), (std::vector<uint8_t>{0x7E, 0x7F}));
  EXPECT_EQ(text(t[1]), "30 90-3D-40");
}

TEST_F(Recording, DataBytesWithoutAStatusAreDropped) {
  start(0);
  input_bytes({0x10, 0x20, 0x30});
  input({0x90, 61, 64}, 30);
  input({0x80, 61, 0}, 40);
  notify_input();
  stop(100);
  EXPECT_EQ(track_text(0), (Strings{"30 90-3D-40", "40 80-3D-00", "1919 FC-00-00"}));
}

TEST_F(Recording, PauseKeepsTheRecordingAndStopResumesThenEndsIt) {
  start(0);
  input({0x90, 60, 64}, 0);
  notify_input();
  engine.TransportKey(KEY_SPACE);
  EXPECT_TRUE(engine.transport().paused);
  // A run that ends because of the pause must not finish the take, so this notification has to
  // leave the recording on.
  engine.handle_notification(MX_NOTIFY_RUN_ENDED, 0, 0);
  EXPECT_TRUE(engine.recording());
  EXPECT_TRUE(engine.transport().buttons[BUTTON_RECORD].down);
  engine.TransportKey(KEY_SPACE);
  EXPECT_FALSE(engine.transport().paused);
  EXPECT_TRUE(engine.running());
  engine.TransportKey(KEY_SPACE);
  ASSERT_TRUE(engine.transport().paused);
  // Input that is read during a pause still goes into the take. Without this note-off the note at
  // 0 would be left hanging.
  input({0x80, 60, 0}, 500);
  notify_input();
  stop(600);
  EXPECT_FALSE(engine.recording());
  EXPECT_EQ(fake->calls_named("start").size(), 3u);  // started, resumed, resumed to stop
  EXPECT_EQ(track_text(0), (Strings{"0 90-3C-40", "500 80-3C-00", "1919 FC-00-00"}));
}

TEST_F(Recording, AFloodOfInputIsKeptWhole) {
  start(0);
  uint32_t sent = 0;
  for (uint32_t i = 0; i < 100000; ++i) {
    const uint8_t m[] = {static_cast<uint8_t>(i % 2 ? 0x80 : 0x90), 60, 64};
    // An input record is the status, four tick bytes with the lowest first, then the data. Three
    // tick bytes are enough here, since the count stays below 2 to the power of 24.
    const uint8_t bytes[] = {m[0], uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), 0, m[1], m[2]};
    while (!ring_write(input_ring(), bytes)) notify_input();
    ++sent;
  }
  notify_input();
  stop(100000);
  // At 7 bytes a record, the ring of 800 bytes holds 114 records, so it fills many times. A
  // refused write is tried again after a read, and a record stored in part or twice would spoil
  // this count. The one extra is the end event.
  EXPECT_EQ(song.patinfo[0].num_events, sent + 1);
  EXPECT_TRUE(host.texts() == Strings{"Save recording?"});
}

TEST_F(Recording, InputTheDriverLostIsToldWithItsCount) {
  const std::string lost_5000 =
      "5000 MIDI input messages were lost: the program did not read its input in time.";
  start(0);
  input({0x90, 60, 100}, 10);
  input({0x80, 60, 0}, 20);
  notify_input();
  engine.handle_notification(MX_NOTIFY_PARAM, MX_PARAM_INPUT_LOST, 3000);
  engine.handle_notification(MX_NOTIFY_PARAM, MX_PARAM_INPUT_LOST, 2000);
  EXPECT_TRUE(host.texts().empty());  // nothing interrupts the performance
  stop(100);
  // The two counts are added, 3000 + 2000, and told before the save question. After that they
  // begin again from zero, so the next box says 7 and not 5007.
  EXPECT_EQ(host.texts(), (Strings{lost_5000, "Save recording?"}));
  // While nothing records the user hears of it at once, and only of what is new.
  engine.handle_notification(MX_NOTIFY_PARAM, MX_PARAM_INPUT_LOST, 7);
  EXPECT_EQ(host.texts().back(),
            "7 MIDI input messages were lost: the program did not read its input in time.");
  EXPECT_EQ(host.texts().size(), 3u);
}

TEST_F(Recording, ATakeStopsGrowingAtTheLimitOfATrack) {
  start(0);
  for (uint32_t i = 0; i < TAKE_LIMIT + 500; ++i) {
    const uint8_t bytes[] = {0xB0, uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), 0, 7, 1};
    while (!ring_write(input_ring(), bytes)) notify_input();
  }
  notify_input();
  // Events past the limit are still read from the ring and then dropped; if they were left there,
  // the write loop above could not finish.
  EXPECT_EQ(EngineProbe::take(engine).size(), TAKE_LIMIT);
  stop(TAKE_LIMIT + 500);
  EXPECT_EQ(song.patinfo[0].num_events, TAKE_LIMIT + 1);
}

TEST_F(Recording, LoopsRepeatAndTheSongDoesNotEndWhileRecording) {
  set_track(0, {make_event(0x90, 0, 60, 64)}, 480);
  song.trkinfo[0].mode = song::MODE_LOOP;
  set_track(1, {make_event(0x90, 0, 70, 64)}, 480);
  start(5);
  const Strings q = queue();
  // The ring has 16384 / 8 = 2048 places for records, but it must keep at least one byte free to
  // differ from an empty one, so 2047 fit. The first two are the notes at tick 0, and from 480 on
  // just the loop plays.
  EXPECT_EQ(q.size(), 2047u);  // the queue is filled to the brim
  EXPECT_EQ(q[2], "480 90-3C-40 @0");
  EXPECT_EQ(q[3], "960 90-3C-40 @0");
  for (const std::string& item : q) ASSERT_EQ(item.find("END"), std::string::npos);
}

TEST_F(Recording, TempoStepsDuringTheTakeGoIntoTheConductor) {
  engine.InstallTempoMap();
  song.seqinfo.record_tempo = 1;
  start(0);
  input({0x90, 60, 64}, 0);
  input({0x80, 60, 0}, 10);
  notify_input();
  engine.SetSongPosition(960);
  engine.TransportStep(Engine::StepArea::Tempo, true);
  stop(1000);
  bool found = false;
  for (uint32_t i = 0; i < song.conductor_count; ++i) {
    const song::ConductorRecord r = song.conductor()[i];
    // One step up takes the tempo from 120 to 121, and the point has to stand on the tick where
    // the key was pressed, not at the start or end of the take.
    found |= r.status == song::TEMPO_POINT && r.time == 960 && r.value == 121;
  }
  EXPECT_TRUE(found);
}

TEST_F(Recording, ARefusedStartLeavesNoRecording) {
  fake->start_result = 0;
  // start() is not used because it demands that recording has begun.
  select_track(0);
  engine.TransportKey('r');
  EXPECT_FALSE(engine.recording());
  EXPECT_EQ(EngineProbe::record_track(engine), -1);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_TRUE(engine.transport().buttons[BUTTON_STOP].down);
}

TEST_F(Recording, WithoutASingleSelectedTrackNothingRecords) {
  song.trkinfo[0].selected = song.trkinfo[1].selected = 1;
  engine.TransportKey('r');
  EXPECT_FALSE(engine.recording());
  EXPECT_EQ(host.texts(), Strings{"Only one track can be selected."});
  EXPECT_TRUE(engine.transport().buttons[BUTTON_STOP].down);
  EXPECT_TRUE(fake->calls_named("start").empty());
}

// The parameter is the first data byte times 256 plus the second, so 60 and 100 give 15460. A
// note-on with velocity 0 counts as a note-off. A controller or program passes its number alone,
// and the pitch bend gives no command but is still taken from the ring.
TEST_F(Recording, InputWhileStoppedBecomesCommandsForTheActiveWindow) {
  input({0x90, 60, 100}, 0);
  input({0x90, 60, 0}, 0);
  input({0x85, 61, 3}, 0);
  input({0xB0, 7, 1}, 0);
  input({0xC0, 9, 0}, 0);
  input({0xE0, 0, 64}, 0);
  notify_input();
  const std::vector<std::pair<int, int>> expected{
      {1200, 60 * 256 + 100}, {1203, 60 * 256}, {1203, 61 * 256 + 3}, {1201, 7}, {1202, 9}};
  std::vector<std::pair<int, int>> got;
  for (const auto& c : host.active_window_commands) got.push_back({c.command, c.param});
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(ring_empty(input_ring()));
}

TEST_F(Recording, FadersAppendToTheTakeOnlyWhileRecording) {
  const Event fader = make_event(0xB0, 50, 7, 99);
  engine.AppendToTake(&fader);
  EXPECT_TRUE(EngineProbe::take(engine).empty());
  start(0);
  engine.AppendToTake(&fader);
  // A null event is reported to the user by the failed condition and adds nothing, so the take
  // still holds just the one fader event.
  engine.AppendToTake(nullptr);
  EXPECT_EQ(EngineProbe::take(engine).size(), 1u);
  EXPECT_EQ(host.texts().back().find("event != 0") != std::string::npos, true);
}

}  // namespace
}  // namespace morvane::engine::testing
