// The MIDI file reader on inline byte fixtures: placement, time scale, running status, meta
// events, tempo and meter, and the faults of damaged files.
#include <unistd.h>

#include "files/smf_reader.h"
#include "files/tests/test_support.h"
#include "song/CONDUCT.h"

namespace morvane::files::test {
namespace {

using namespace song;

// Feeds small hand-built MIDI files to the reader and checks the tracks, conductor, meter map and
// messages that result. Most tests use the fixture's song; those that need several imports give
// each one a fresh SongBox through import_into, so that messages and events do not pile up. Event
// counts include the end record, which is why an empty track has num_events of 1. Song resolution
// is 480, so a file's division sets the factor applied to its ticks.
int import_into(SongBox& box, const Bytes& b, MidiImportOptions o = {}) {
  return import_midi_bytes(box.song, b, o);
}

// conductor() returns a copy that includes the end record, so tests that look for tempo or meter
// pick records by status.
struct MidiImport : SongFixture {
  int import(const Bytes& b, MidiImportOptions o = {}) { return import_midi_bytes(song, b, o); }
  std::vector<ConductorRecord> conductor() const {
    return {song.conductor(), song.conductor() + song.conductor_count};
  }
};

// Two notes at file ticks 0 and 96 in a format-0 file.
Bytes simple_format0(uint16_t division) {
  // The second delta, 96, is below 128 and fits one byte, so the body can be written out
  // literally. The end of track follows at the same tick.
  return cat({header(0, 1, division),
              chunk(cat({Bytes{0x00, 0x90, 60, 100, 96, 0x80, 60, 64}, end_of_track()}))});
}

TEST_F(MidiImport, ScalesFileTicksToTheSongResolution) {
  ASSERT_EQ(import(simple_format0(96)), 1);
  const auto r = records(song, 0);
  // Two notes and the end record. The factor is 480 / 96 = 5, which takes tick 96 to 480.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], (Rec{0x90, 0, 60, 100}));
  EXPECT_EQ(r[1], (Rec{0x80, 480, 60, 64}));  // factor 5, release velocity kept
  EXPECT_TRUE(texts().empty());
}

TEST_F(MidiImport, RoundsTimesOfAnUnevenDivision) {
  // 480 / 384 = 1.25: tick 3 becomes trunc(3.75 + 0.5) = 4.
  ASSERT_EQ(
      import(cat({header(0, 1, 384), chunk(cat({Bytes{0x03, 0x90, 60, 100}, end_of_track()}))})),
      1);
  EXPECT_EQ(uint32_t{song.patinfo[0].block[0].time}, 4u);
}

TEST_F(MidiImport, FormatOneTracksGoFromTheFirstSelectedTrackOn) {
  // Moves the destination to index 4, so that a reader starting at track 0 regardless would fail.
  song.trkinfo[0].selected = 0;
  song.trkinfo[4].selected = 1;
  song.cur_track = 4;
  const Bytes tempo = chunk(end_of_track());
  const Bytes a = chunk(cat({Bytes{0x00, 0x91, 62, 90}, end_of_track()}));
  const Bytes b = chunk(cat({Bytes{0x00, 0x92, 64, 80}, end_of_track()}));
  // In format 1 the first chunk feeds the conductor and takes no track when it has no events, so a
  // goes to index 4 and b to index 5.
  ASSERT_EQ(import(cat({header(1, 3, 480), tempo, a, b})), 1);
  EXPECT_EQ(song.patinfo[4].block[0].status, 0x91);
  EXPECT_EQ(song.patinfo[5].block[0].status, 0x92);
  for (int t : {0, 1, 2, 3, 6}) EXPECT_EQ(song.patinfo[t].num_events, 1u) << t;
}

TEST_F(MidiImport, FindsTheHeaderAfterOtherBytesAndAStrayM) {
  // After "MM" the search must treat the second M as a possible start. A matcher that dropped it
  // along with the failed first match would miss the header.
  Bytes file = {'R', 'I', 'F', 'F', 'M', 'M'};
  const Bytes smf = simple_format0(480);
  file.insert(file.end(), smf.begin() + 1, smf.end());  // "MM" + "Thd..." = "MMThd"
  ASSERT_EQ(import(file), 1);
  EXPECT_EQ(song.patinfo[0].num_events, 3u);
}

TEST_F(MidiImport, FileWithoutHeaderShowsMessage3) {
  EXPECT_EQ(import(Bytes{'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'}), 0);
  EXPECT_EQ(texts(), std::vector<std::string>{"Not a MIDI FILE or file is currupted."});
}

TEST_F(MidiImport, UnsupportedHeadersImportNothing) {
  struct Case {
    uint16_t format, division;
    int result;
    std::string message;
  };
  // The first two kinds return 1 although nothing is imported, and only the message tells them
  // from a normal import. 0xE728 has its top bit set, which marks SMPTE time. A division of 0
  // could not scale any tick and counts as a damaged file.
  const Case cases[] = {
      {0, 0xE728, 1, "SMPTE is not supported"},
      {2, 480, 1, "Unsupported Midi file format"},
      {0, 0, 0, "Not a MIDI FILE or file is currupted."},
  };
  for (const Case& c : cases) {
    SongBox fresh;
    const Bytes file =
        cat({header(c.format, 1, c.division), chunk(cat({Bytes{0, 0x90, 1, 1}, end_of_track()}))});
    EXPECT_EQ(import_into(fresh, file), c.result) << c.message;
    EXPECT_EQ(fresh.texts(), std::vector<std::string>{c.message});
    // The song is still as new: an end record alone in the first track and one meter entry.
    EXPECT_EQ(fresh.song.patinfo[0].num_events, 1u);
    EXPECT_EQ(fresh.song.metermap.size(), 1u);
  }
}

TEST_F(MidiImport, RunningStatusAndStrayBytes) {
  const Bytes body = cat({Bytes{
                              0x00, 0x40,             // a data byte before any status: skipped
                              0x00, 0x90, 60,   100,  // note on
                              0x00, 62,   100,        // running status
                              0x00, 0xF1, 0x7F,       // a stray MIDI time code and its byte
                              0x00, 64,   0xC5,       // running status; data bit 7 cleared
                              0x00, 0xC3, 5,          // program change: one data byte
                              0x00, 6,                // running status of the two-byte kind
                              0x00, 0xF0, 3,    1,   2, 0xF7,  // sysex
                              0x00, 65,                        // running status survives the sysex
                          },
                          end_of_track()});
  // Eight records come out: five channel messages before the sysex, the sysex, one after it, and
  // the end. The skipped 0xF1 does not disturb running status 0x90, and the sysex leaves 0xC3 in
  // force, so 65 is read as a program change.
  ASSERT_EQ(import(cat({header(0, 1, 480), chunk(body)})), 1);
  const auto r = records(song, 0);
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[0], (Rec{0x90, 0, 60, 100}));
  EXPECT_EQ(r[1], (Rec{0x90, 0, 62, 100}));
  EXPECT_EQ(r[2], (Rec{0x90, 0, 64, 0x45}));
  EXPECT_EQ(r[3], (Rec{0xC3, 0, 5, 0}));
  EXPECT_EQ(r[4], (Rec{0xC3, 0, 6, 0}));
  EXPECT_EQ(r[5].status, SYSEX);
  // The length of 3 covers the closing 0xF7, which is not stored; neither is the leading 0xF0.
  EXPECT_EQ(song.sysex.bytes(song.patinfo[0].block[5].sysex_ref()), (Bytes{1, 2}));
  EXPECT_EQ(r[6], (Rec{0xC3, 0, 65, 0}));
  for (const Rec& x : r) {
    if (x.status != SYSEX) {
      EXPECT_LT(x.data1 | x.data2, 0x80);
    }
  }
}

TEST_F(MidiImport, MetaEventsSetTheTrackSettings) {
  // The name is 30 letters long while the track field keeps 20, so it is cut after 't'.
  Bytes body{0x00, 0xFF, 0x03, 30};
  for (int i = 0; i < 30; ++i) body.push_back(static_cast<uint8_t>('a' + i % 26));
  append(body, {0x00, 0xFF, 0x04, 5, 'P', 'i', 'a', 'n', 'o'});
  append(body, {0x00, 0xFF, 0x20, 0x01, 0x02});  // channel prefix 2 -> chan 3
  // 0x10 would be channel 17. It must not replace the channel 3 set just before, and neither may
  // the prefix without data that follows.
  append(body, {0x00, 0xFF, 0x20, 0x01, 0x10});  // not a channel: ignored
  append(body, {0x00, 0xFF, 0x20, 0x00});        // no byte at all: ignored, nothing misread
  body = cat({body, end_of_track()});
  ASSERT_EQ(import(cat({header(0, 1, 480), chunk(body)})), 1);
  EXPECT_EQ(text_field(song.trkinfo[0].name), "abcdefghijklmnopqrst");
  EXPECT_EQ(text_field(song.trkinfo[0].instrument), "Piano");
  EXPECT_EQ(song.trkinfo[0].chan, 3);
  EXPECT_TRUE(texts().empty());
}

TEST_F(MidiImport, ChannelPrefixIsTheTrackChannelOnlyWhenItsEventsAgree) {
  struct Case {
    Bytes events;
    uint8_t prefix;
    int16_t chan;
    const char* what;
  };
  // A track channel overrides the channels of its events on export, so it is set only where that
  // changes nothing. Drums on channel 10 under prefix 0 leave chan at 0, as do notes on two
  // channels. Prefix 2 with notes on 0x92 gives 3, and with no channel messages prefix 5 is taken
  // as 6.
  const Case cases[] = {
      {{0x00, 0x99, 36, 100, 0x10, 0x89, 36, 0}, 0, 0, "drums on channel 10, prefix 1"},
      {{0x00, 0x92, 60, 100, 0x10, 0x82, 60, 0}, 2, 3, "notes on the prefix's channel"},
      {{0x00, 0x90, 60, 100, 0x00, 0x91, 62, 100}, 0, 0, "notes on two channels"},
      {{0x00, 0xFF, 0x01, 0x01, 'x'}, 5, 6, "no channel messages at all"},
  };
  for (const Case& c : cases) {
    SongBox box;
    const Bytes body = cat({Bytes{0x00, 0xFF, 0x20, 0x01, c.prefix}, c.events, end_of_track()});
    ASSERT_EQ(import_into(box, cat({header(0, 1, 480), chunk(body)})), 1) << c.what;
    EXPECT_EQ(box.song.trkinfo[0].chan, c.chan) << c.what;
    // events[1] is the byte after the first delta: a status in the first three cases. The last
    // case has a meta event there and leaves no channel message to compare.
    if (c.events[1] != 0xFF) {
      EXPECT_EQ(box.song.patinfo[0].block[0].status, c.events[1]) << c.what;
    }
  }
}

TEST_F(MidiImport, EndOfTrackWithAStrayLengthByteEndsTheChunk) {
  // The end of track claims 0x48 = 72 bytes that the chunk does not have. Any other meta event
  // like that makes the chunk malformed; here the length is ignored and reading goes on with the
  // next chunk.
  const Bytes body = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x48};
  const Bytes next = chunk(cat({Bytes{0x00, 0x91, 62, 100}, end_of_track()}));
  ASSERT_EQ(import(cat({header(0, 2, 480), chunk(body), next})), 1);
  EXPECT_TRUE(texts().empty());
  const auto r = records(song, 0);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1], (Rec{0x80, 96, 60, 0}));
  EXPECT_EQ(song.patinfo[1].block[0].status, 0x91);
}

Bytes tempo_event(uint32_t delta, uint32_t micros) {
  Bytes b;
  vlq(b, delta);
  // The tempo is a 24-bit number, highest byte first: 500000 becomes 07 A1 20.
  append(b, {0xFF, 0x51, 0x03, static_cast<uint8_t>(micros >> 16),
             static_cast<uint8_t>(micros >> 8), static_cast<uint8_t>(micros)});
  return b;
}
Bytes meter_event(uint32_t delta, uint8_t nn, uint8_t dd) {
  Bytes b;
  vlq(b, delta);
  // dd is the power of two of the beat unit: 2 stands for quarters, 3 for eighths.
  append(b, {0xFF, 0x58, 0x04, nn, dd, 24, 8});
  return b;
}

TEST_F(MidiImport, TempoChangesBecomePointsOneTickApart) {
  // The deltas add up to ticks 0, 1920 and 1921. BPM is 60000000 divided by the microseconds, so
  // 400000 gives 150 and 300000 gives 200. No holding point is added for the last change, because
  // the tick before it already has a point of its own.
  const Bytes tempo_chunk = chunk(cat(
      {tempo_event(0, 500000), tempo_event(1920, 400000), tempo_event(1, 300000), end_of_track()}));
  ASSERT_EQ(import(cat({header(1, 1, 480), tempo_chunk})), 1);
  std::vector<std::pair<uint32_t, uint16_t>> points;
  for (const ConductorRecord& c : conductor())
    if (c.status == TEMPO_POINT) points.push_back({uint32_t{c.time}, uint16_t{c.value}});
  // 120 at 0; 120 held to 1919 and 150 at 1920; 200 at 1921, right after 1920's point.
  EXPECT_EQ(points, (std::vector<std::pair<uint32_t, uint16_t>>{
                        {0, 120}, {1919, 120}, {1920, 150}, {1921, 200}}));
  EXPECT_EQ(song.seqinfo.tempo, 120);
}

TEST_F(MidiImport, FirstTempoChangeAfterTheStartHoldsTheTempoInForce) {
  ASSERT_EQ(
      import(cat({header(1, 1, 480), chunk(cat({tempo_event(960, 600000), end_of_track()}))})), 1);
  std::vector<std::pair<uint32_t, uint16_t>> points;
  for (const ConductorRecord& c : conductor())
    if (c.status == TEMPO_POINT) points.push_back({uint32_t{c.time}, uint16_t{c.value}});
  // The file has no tempo at tick 0, so the new song's 120 is what gets held at 959, one tick
  // before 100 BPM begins.
  EXPECT_EQ(points, (std::vector<std::pair<uint32_t, uint16_t>>{{0, 120}, {959, 120}, {960, 100}}));
}

TEST_F(MidiImport, WithoutKeepTempoTheConductorStays) {
  const auto before = conductor();
  MidiImportOptions o;
  // Even the tempo at tick 0, which would be 240 BPM, must not reach the song's own tempo setting.
  // The second event has zero microseconds and would otherwise be a division by zero.
  o.keep_tempo = false;
  ASSERT_EQ(import(cat({header(1, 1, 480),
                        chunk(cat({tempo_event(0, 250000), tempo_event(960, 0),  // never divides
                                   end_of_track()}))}),
                   o),
            1);
  EXPECT_EQ(conductor().size(), before.size());
  EXPECT_EQ(song.seqinfo.tempo, 120);
}

TEST_F(MidiImport, TempoOutsideTheSongsRangeIsKeptWithinItAndSaidOnce) {
  const Bytes fast =
      cat({header(1, 1, 480),
           chunk(cat({tempo_event(0, 100000), tempo_event(960, 60000), end_of_track()}))});
  ASSERT_EQ(import(fast), 1);
  EXPECT_EQ(first_tempo(song), 300);  // 600 BPM asked, 300 the most a song plays
  EXPECT_EQ(texts(), std::vector<std::string>{
                         "Tempos above 300 BPM, the fastest a song plays, have been set to 300."});
  SongBox ignoring;
  MidiImportOptions o;
  o.keep_tempo = false;
  ASSERT_EQ(import_into(ignoring, fast, o), 1);
  EXPECT_TRUE(ignoring.texts().empty());  // tempos left out are not clamped
}

TEST_F(MidiImport, FullConductorIsReportedOnce) {
  Bytes events;
  // The tempo alternates between 100 and 120 BPM, so each event is a real change. At 10 ticks
  // apart each one also needs a holding point, which adds two records per change.
  for (int i = 0; i < 4600; ++i) {
    const Bytes e = tempo_event(10, i % 2 ? 500000 : 600000);
    events.insert(events.end(), e.begin(), e.end());
  }
  ASSERT_EQ(import(cat({header(1, 1, 480), chunk(cat({events, end_of_track()}))})), 1);
  EXPECT_EQ(texts(), std::vector<std::string>{"Conductor is full."});
  // Both the stop at the limit and the end record matter: a full conductor must still finish with
  // CONDUCTOR_END, or a walk over it would not find its end.
  EXPECT_EQ(song.conductor_count, CONDUCTOR_LIMIT);
  EXPECT_EQ(song.conductor()[song.conductor_count - 1].status, CONDUCTOR_END);
}

TEST_F(MidiImport, TimeSignaturesGoToBarStarts) {
  // 3/4 at tick 1000 (bar 1) sets the song meter; 6/8 at tick 4000 falls in bar 3 of 3/4
  // (bars of 1440 ticks) and is placed at its start, 2880.
  const Bytes c = chunk(cat({meter_event(1000, 3, 2), meter_event(3000, 6, 3), end_of_track()}));
  ASSERT_EQ(import(cat({header(1, 1, 480), c})), 1);
  ASSERT_EQ(song.metermap.size(), 2u);
  EXPECT_EQ(song.metermap[0].beats, 3);
  EXPECT_EQ(song.metermap[0].beat_unit, 4);
  EXPECT_EQ(song.metermap[1].bar, 3);
  EXPECT_EQ(song.metermap[1].beats, 6);
  EXPECT_EQ(song.metermap[1].beat_unit, 8);
  bool beats_at_start = false, ticks_at_start = false;
  for (const ConductorRecord& r : conductor()) {
    // The beat records must sit on the bar start as well, not on tick 4000. One eighth is 480 x 4
    // / 8 = 240 ticks.
    beats_at_start |= r.status == METER_BEATS && r.time == 2880 && r.value == 6;
    ticks_at_start |= r.status == BEAT_TICKS && r.time == 2880 && r.value == 240;
  }
  EXPECT_TRUE(beats_at_start && ticks_at_start);
}

TEST_F(MidiImport, FourFourChangeInBarThreeAtTick4000StartsAt3840) {
  // The change is to 3/4 while 4/4 is in force, with bars of 1920 ticks. 4000 / 1920 is a little
  // over 2, so it falls in bar 3, which starts at 2 x 1920 = 3840. As it is not in bar 1, the
  // first meter entry stays and a second is added.
  ASSERT_EQ(import(cat({header(1, 1, 480), chunk(cat({meter_event(4000, 3, 2), end_of_track()}))})),
            1);
  ASSERT_EQ(song.metermap.size(), 2u);
  EXPECT_EQ(song.metermap[1].bar, 3);
  EXPECT_EQ(bbt_to_ticks(song, Bbt{3, 1, 0}), 3840u);
}

// Format 1 files often repeat their time signatures in every track chunk.
TEST_F(MidiImport, ATimeSignatureRepeatedInABarIsTakenOnceAndQuietly) {
  const Bytes c = chunk(cat({meter_event(4000, 3, 2), end_of_track()}));
  // The second chunk asks for the meter that bar 3 already has. That must neither add an entry nor
  // open a message box.
  ASSERT_EQ(import(cat({header(1, 2, 480), c, c})), 1);
  ASSERT_EQ(song.metermap.size(), 2u);
  EXPECT_EQ(song.metermap[1].bar, 3);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(MidiImport, ImpossibleTimeSignaturesAreRefused) {
  // The three ask for 4/64, for zero beats and for 40 beats. Each falls in bar 1, where an
  // accepted one would replace the song's 4/4.
  const Bytes c = chunk(
      cat({meter_event(0, 4, 6), meter_event(0, 0, 2), meter_event(0, 40, 2), end_of_track()}));
  ASSERT_EQ(import(cat({header(1, 1, 480), c})), 1);
  ASSERT_EQ(song.metermap.size(), 1u);
  EXPECT_EQ(song.metermap[0].beats, 4);
  EXPECT_EQ(song.metermap[0].beat_unit, 4);
}

TEST_F(MidiImport, SeveralChunksOfAFormat0FileFillTracksInTurn) {
  const Bytes a = chunk(cat({Bytes{0x00, 0x90, 60, 100}, end_of_track()}));
  const Bytes b = chunk(cat({Bytes{0x00, 0x91, 61, 100}, end_of_track()}));
  // Format 0 has no separate tempo chunk, so the first chunk takes a track as well and the second
  // goes to the next one.
  ASSERT_EQ(import(cat({header(0, 2, 480), a, b})), 1);
  EXPECT_EQ(song.patinfo[0].block[0].status, 0x90);
  EXPECT_EQ(song.patinfo[1].block[0].status, 0x91);
}

TEST_F(MidiImport, EventsInTheTempoChunkGetATrackOfTheirOwn) {
  // A sysex in the tempo chunk must not be lost, nor may it push the other tracks along. It is
  // placed after them, at index 1, while the note chunk keeps index 0.
  const Bytes tempo = chunk(cat({Bytes{0x00, 0xF0, 2, 0x7E, 0xF7}, end_of_track()}));
  const Bytes a = chunk(cat({Bytes{0x00, 0x90, 60, 100}, end_of_track()}));
  ASSERT_EQ(import(cat({header(1, 2, 480), tempo, a})), 1);
  EXPECT_EQ(song.patinfo[0].block[0].status, 0x90);
  EXPECT_EQ(song.patinfo[1].block[0].status, SYSEX);
}

TEST_F(MidiImport, ChunksBeyondTheLastTrackAreIgnoredWithMessage36) {
  // Starting at index 62 leaves room for two tracks. Of the three note chunks the third has no
  // place, yet the import still returns 1.
  song.trkinfo[0].selected = 0;
  song.trkinfo[62].selected = 1;
  song.cur_track = 62;
  const Bytes t = chunk(cat({Bytes{0x00, 0x90, 60, 100}, end_of_track()}));
  ASSERT_EQ(import(cat({header(1, 4, 480), chunk(end_of_track()), t, t, t})), 1);
  EXPECT_EQ(song.patinfo[62].num_events, 2u);
  EXPECT_EQ(song.patinfo[63].num_events, 2u);
  EXPECT_EQ(texts(), std::vector<std::string>{"Extra tracks are being ignored"});
}

TEST_F(MidiImport, AlienChunksAreSteppedOver) {
  // The length field says 3, so the reader passes exactly three bytes and finds the next chunk
  // right behind them.
  const Bytes junk = {'J', 'u', 'n', 'k', 0, 0, 0, 3, 1, 2, 3};
  ASSERT_EQ(
      import(cat({header(0, 1, 480), junk, chunk(cat({Bytes{0, 0x90, 1, 1}, end_of_track()}))})),
      1);
  EXPECT_EQ(song.patinfo[0].num_events, 2u);
  EXPECT_TRUE(texts().empty());
}

TEST_F(MidiImport, MalformedChunkKeepsTheDestinationAndEarlierTracks) {
  // Merge keeps the song; track 2 holds events that a malformed chunk must not touch.
  set_track(song, 1, {make_event(0xB0, 0, 7, 100), end_event(480)});
  const Bytes good = chunk(cat({Bytes{0x60, 0x90, 60, 100}, end_of_track()}));
  Bytes bad =
      chunk(cat({Bytes{0x00, 0x90, 60, 100}, end_of_track(), Bytes{0x00}}));  // bytes after the end
  MidiImportOptions merge;
  merge.merge = true;
  EXPECT_EQ(import(cat({header(0, 2, 96), good, bad}), merge), 0);
  EXPECT_EQ(texts(), std::vector<std::string>{"Not a MIDI FILE or file is currupted."});
  // The good chunk had been placed before the bad one was met, and it stays. Its delta of 0x60 =
  // 96 at division 96 is scaled by 5 to 480, so a failure must not skip the scaling.
  EXPECT_EQ(records(song, 0)[0], (Rec{0x90, 480, 60, 100}));  // scaled all the same
  // A chunk replaces its destination only after it has been read to the end without a fault.
  // Otherwise the controller event here would be gone.
  EXPECT_EQ(records(song, 1), (std::vector<Rec>{{0xB0, 0, 7, 100}, {DATA_END, 480}}));
}

TEST_F(MidiImport, LongVariableLengthNumbersAndLyingLengths) {
  // A delta of six bytes saturates instead of wrapping; a meta length beyond the chunk is
  // malformed.
  const Bytes longdelta =
      chunk(cat({Bytes{0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1}, end_of_track()}));
  // The six bytes spell 2^35, whose low 32 bits are zero. A wrapping reader would put the note at
  // tick 0 instead of at the highest time.
  ASSERT_EQ(import(cat({header(0, 1, 480), longdelta})), 1);
  EXPECT_EQ(uint32_t{song.patinfo[0].block[0].time}, UINT32_MAX);
  SongBox other;
  // The text event claims 127 bytes and five are left, so the import must fail without reading
  // past the chunk.
  const Bytes lying = chunk(Bytes{0x00, 0xFF, 0x01, 0x7F, 'x', 0x00, 0xFF, 0x2F, 0x00});
  EXPECT_EQ(import_into(other, cat({header(0, 1, 480), lying})), 0);
}

TEST_F(MidiImport, TruncatedAtEveryOffsetNeverBreaksTheSong) {
  const Bytes full = cat(
      {header(1, 2, 96), chunk(cat({tempo_event(0, 500000), meter_event(0, 3, 2), end_of_track()})),
       chunk(cat({Bytes{0x00, 0xFF, 0x03, 2, 'h', 'i', 0x00, 0x90, 60, 100, 0x10, 0xF0, 3, 1, 2,
                        0xF7, 0x10, 60, 0},
                  end_of_track()}))});
  // Stops short of the whole file, so each length tried is a truncated one. That includes cuts
  // exactly between chunks, where the only sign of damage is the header's count of two tracks.
  for (size_t n = 0; n < full.size(); ++n) {
    SongBox f;
    const Bytes part(full.begin(), full.begin() + static_cast<long>(n));
    import_into(f, part);
    for (const PatInfo& p : f.song.patinfo) ASSERT_TRUE(p.end_record()->is_end()) << n;
    EXPECT_FALSE(f.texts().empty()) << "a file cut at " << n << " must say so";
  }
}

TEST_F(MidiImport, MergeKeepsOtherTracksAndReplacesTheDestination) {
  set_track(song, 0, {make_event(0xB0, 0, 1, 1), end_event(480)});
  set_track(song, 3, {make_event(0xB3, 0, 1, 1), end_event(480)});
  MidiImportOptions merge;
  merge.merge = true;
  // Merging is by track: the old controller event in the destination is replaced, not mixed with
  // the new notes, while track 3 is left alone.
  ASSERT_EQ(import(simple_format0(480), merge), 1);
  EXPECT_EQ(song.patinfo[0].block[0].status, 0x90);
  EXPECT_EQ(song.patinfo[3].block[0].status, 0xB3);
}

TEST_F(MidiImport, WithoutMergeTheSongIsNewFirst) {
  set_track(song, 3, {make_event(0xB3, 0, 1, 1), end_event(480)});
  ASSERT_EQ(import(simple_format0(480)), 1);
  EXPECT_EQ(song.patinfo[3].num_events, 1u);
}

TEST_F(MidiImport, TrackLongerThanTheEditLimitIsImportedWhole) {
  Bytes body;
  // The events pass the limit by 10, and the end record makes the expected count EVENT_LIMIT + 11.
  for (uint32_t i = 0; i < EVENT_LIMIT + 10; ++i) append(body, {0x00, 0xB0, 7, 1});
  body = cat({body, end_of_track()});
  ASSERT_EQ(import(cat({header(0, 1, 480), chunk(body)})), 1);
  EXPECT_EQ(song.patinfo[0].num_events, EVENT_LIMIT + 11);
}

TEST_F(MidiImport, FileThatCannotBeOpenedShowsMessage42) {
  set_track(song, 0, {make_event(0xB0, 0, 1, 1), end_event(480)});
  // Merge is off, so a successful import would have started from a new song. The file must
  // therefore be opened before the song is cleared, and the event and its end record are still
  // there.
  EXPECT_EQ(import_midi_file(song, path("no-such-file.mid"), {}), 0);
  EXPECT_EQ(texts(), std::vector<std::string>{"Can't Open File"});
  EXPECT_EQ(song.patinfo[0].num_events, 2u);
}

}  // namespace
}  // namespace morvane::files::test
