// The MIDI file writer: the conductor track, set-up messages, running status, Link-mode
// tracks, and an export read back by the importer.
#include <algorithm>
#include <tuple>

#include "files/smf_reader.h"
#include "files/smf_writer.h"
#include "files/tests/test_support.h"
#include "song/CONDUCT.h"

namespace morvane::files::test {
namespace {

using namespace song;

// Compares the writer's output byte for byte with hand-built chunks, then feeds exports back to
// the importer. Tests set up tracks and settings in the fixture's song and split the result with
// chunks(), where index 0 is the conductor track and index 1 the first exported track. Expected
// bodies are put together from the name events, the messages and an end of track that carries the
// remaining ticks. The round-trip tests import into a second song, so nothing of the original can
// leak into the comparison.
struct MidiExport : SongFixture {
  // The chunks of an exported file, their bodies only.
  std::vector<Bytes> chunks(const MidiExportOptions& o = {}) {
    const Bytes b = midi_file_bytes(song, o);
    std::vector<Bytes> out;
    // The first 14 bytes are the header chunk: 8 for its tag and length, 6 for its body. The
    // condition leaves room for a tag and length before they are read.
    for (size_t at = 14; at + 8 <= b.size();) {
      const uint32_t n =
          (uint32_t{b[at + 4]} << 24) | (b[at + 5] << 16) | (b[at + 6] << 8) | b[at + 7];
      out.emplace_back(b.begin() + static_cast<long>(at + 8),
                       b.begin() + static_cast<long>(at + 8 + n));
      at += 8 + n;
    }
    return out;
  }
};

// The track name and instrument name events with empty text. They are written even for a track
// that has neither, so they open the expected body of tracks without names.
const Bytes NAMES = {0x00, 0xFF, 0x03, 0x00, 0x00, 0xFF, 0x04, 0x00};

TEST_F(MidiExport, HeaderAndConductorOfANewSong) {
  set_track(song, 0, {make_event(0x90, 0, 60, 100), end_event(480)});
  const Bytes b = midi_file_bytes(song, {});
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 14), header(1, 2, 480));
  // 07 A1 20 is 500000 microseconds per beat, which is 120 BPM. In the meter event 04 02 means
  // 4/4, as the beat unit is stored as a power of two.
  EXPECT_EQ(chunks()[0], (Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        //
                                0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,  //
                                0x00, 0xFF, 0x2F, 0x00}));
  MidiExportOptions none;
  none.tempo = none.meter = false;
  // With both options off the conductor chunk still exists and holds nothing but its end, so the
  // track chunks keep their positions.
  EXPECT_EQ(chunks(none)[0], (Bytes{0x00, 0xFF, 0x2F, 0x00}));
}

TEST_F(MidiExport, TrackWithoutChannelKeepsItsEventsChannels) {
  // With no track channel set, the status bytes 0x93 and 0x95 pass through unchanged. The end of
  // track follows 480 - 10 = 470 ticks after the last event.
  set_track(song, 0, {make_event(0x93, 0, 60, 100), make_event(0x95, 10, 61, 100), end_event(480)});
  EXPECT_EQ(chunks()[1],
            cat({NAMES, Bytes{0x00, 0x93, 60, 100, 10, 0x95, 61, 100}, end_of_track(470)}));
}

TEST_F(MidiExport, TrackSettingsBecomeSetUpMessages) {
  TrkInfo& t = song.trkinfo[0];
  // Channel, volume and patch are written one lower than the song holds them: channel 3 gives
  // prefix 2 and status 0xB2, volume 101 gives 100 and patch 2 gives program 1. Pan 64 is written
  // as it is.
  t.chan = 3;
  t.volume = 101;
  t.pan = 64;
  t.patch = 2;
  set_text_field(t.name, "Bass");
  set_track(song, 0, {make_event(0x90, 0, 40, 100), end_event(480)});
  EXPECT_EQ(chunks()[1], cat({Bytes{0x00, 0xFF, 0x03, 4,    'B',  'a',  's',  's',  0x00,
                                    0xFF, 0x04, 0,    0x00, 0xFF, 0x20, 0x01, 0x02,  //
                                    0x00, 0xB2, 0x07, 0x64,                          //
                                    0x00, 0xB2, 0x0A, 0x40,                          //
                                    0x00, 0xC2, 0x01,                                //
                                    0x00, 0x92, 40,   100},  // the channel becomes 3
                              end_of_track(480)}));
}

TEST_F(MidiExport, BankAndOutOfRangeSettingsStayDataBytes) {
  TrkInfo& t = song.trkinfo[0];
  t.chan = 1;
  // Bank 200 is split into 7-bit halves, 200 = 1 x 128 + 72, sent as controller 0 with 1 and
  // controller 32 with 0x48. Pan 128 is lowered to 127, and volume 0 writes no message at all.
  t.bank = 201;  // bank 200
  t.pan = 128;   // never a data byte above 127
  t.volume = 0;
  const Bytes c = chunks()[1];
  const Bytes expected = {0x00, 0xFF, 0x20, 0x01, 0x00, 0x00, 0xB0, 0x0A, 0x7F,
                          0x00, 0xB0, 0x00, 0x01, 0x00, 0xB0, 0x20, 0x48};
  // Skips the 8 bytes of the two empty name events.
  EXPECT_EQ(Bytes(c.begin() + 8, c.begin() + 8 + static_cast<long>(expected.size())), expected);
}

TEST_F(MidiExport, RunningStatusBrokenBySysex) {
  set_track(song, 0,
            {make_event(0x90, 0, 60, 100), make_event(0x90, 0, 62, 100), make_event(SYSEX, 0),
             make_event(0x90, 0, 64, 100), end_event(0)});
  // The reference can be set only once set_track has filled the block. In the file the length is
  // 3, the two stored bytes plus the closing 0xF7, and the next note needs its status byte again.
  song.patinfo[0].block[2].set_sysex_ref(song.sysex.build_from(Bytes{0x7E, 0x01}));
  EXPECT_EQ(chunks()[1], cat({NAMES,
                              Bytes{0x00, 0x90, 60, 100, 0x00, 62, 100,  //
                                    0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7,  //
                                    0x00, 0x90, 64, 100},
                              end_of_track()}));
}

TEST_F(MidiExport, DeltaTimesLongerThanFourBytesAreCarriedByEmptyTextEvents) {
  set_track(
      song, 0,
      {make_event(0x90, 0, 60, 100), make_event(0x90, UINT32_MAX, 60, 0), end_event(UINT32_MAX)});
  Bytes expected = cat({NAMES, Bytes{0x00, 0x90, 60, 100}});
  // 2^32 - 1 = 16 x (2^28 - 1) + 15: sixteen empty text events at the longest delta.
  for (int i = 0; i < 16; ++i) append(expected, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00});
  append(expected, {0x0F, 0x90, 60, 0});  // the status again after the meta events
  EXPECT_EQ(chunks()[1], cat({expected, end_of_track()}));
  SongBox back;
  // The importer has to add the seventeen deltas up again to reach the same tick, without keeping
  // the empty texts as events.
  ASSERT_EQ(import_midi_bytes(back.song, midi_file_bytes(song, {}), {}), 1);
  EXPECT_EQ(records(back.song, 0)[1], (Rec{0x90, UINT32_MAX, 60, 0}));
}

TEST_F(MidiExport, ExportImportRoundTripsAreStable) {
  TrkInfo& t = song.trkinfo[0];
  t.chan = 3;
  t.volume = 101;
  t.bank = 5;
  t.patch = 2;
  set_track(song, 0, {make_event(0x90, 0, 40, 100), make_event(0x80, 480, 40, 0), end_event(960)});
  Bytes previous = midi_file_bytes(song, {});
  for (int round = 0; round < 3; ++round) {
    SongBox back;
    ASSERT_EQ(import_midi_bytes(back.song, previous, {}), 1);
    const Bytes again = midi_file_bytes(back.song, {});
    // Round 0 starts from a song built by hand, whose export may differ from that of its imported
    // form. From round 1 on, the input is itself the export of an imported song and must come back
    // identical.
    if (round > 0) {
      EXPECT_EQ(again, previous) << "round " << round;
    }
    int pans = 0;
    for (const Rec& r : records(back.song, 0)) pans += (r.status & 0xF0) == 0xB0 && r.data1 == 10;
    // A set-up message added again on each export would make this count grow from round to round.
    EXPECT_EQ(pans, 1) << "round " << round;
    previous = again;
  }
}

TEST_F(MidiExport, LinkTrackChainsItsLinkedTracks) {
  set_track(song, 1, {make_event(0x90, 0, 60, 100), end_event(960)});
  set_track(song, 2, {make_event(0x91, 10, 61, 100), end_event(480)});
  TrkInfo& link = song.trkinfo[5];
  link.mode = MODE_LINK;
  // Link numbers count from 1, so 2 and 3 name the tracks at indexes 1 and 2, and 0 ends the
  // chain. The second track starts where the first ends: its event at 10 lands on 960 + 10 = 970,
  // written as 87 4A because 7 x 128 + 74 = 970. The end falls at 960 + 480 = 1440, 470 ticks
  // later.
  link.links[0] = 2;
  link.links[1] = 3;
  link.links[2] = 0;
  MidiExportOptions selected;
  selected.selected_only = true;
  song.trkinfo[0].selected = 0;
  link.selected = 1;
  const auto c = chunks(selected);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[1], cat({NAMES, Bytes{0x00, 0x90, 60, 100, 0x87, 0x4A, 0x91, 61, 100},  // 970
                       end_of_track(470)}));
}

TEST_F(MidiExport, AllTracksStopAtTheLastTrackThatHoldsSomething) {
  set_track(song, 0, {make_event(0x90, 0, 60, 100), end_event(480)});
  set_text_field(song.trkinfo[3].name, "Empty but named");
  // Tracks 1 and 2 hold nothing but are kept, because leaving them out would move track 3 on
  // import.
  EXPECT_EQ(exported_tracks(song, false), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(MidiExport, ExportThenImportGivesTheSameSong) {
  set_track(song, 0,
            {make_event(0x90, 0, 60, 100), make_event(0xE0, 100, 0, 64), make_event(SYSEX, 200),
             make_event(0x80, 480, 60, 64), end_event(1920)});
  song.patinfo[0].block[2].set_sysex_ref(song.sysex.build_from(Bytes{0x41, 0x10, 0x42}));
  set_track(song, 2, {make_event(0xC5, 0, 7), end_event(1920)});
  set_text_field(song.trkinfo[2].name, "Strings");
  set_text_field(song.trkinfo[2].instrument, "Synth");
  // The point at 1919 holds 120 up to the change at 1920. The importer makes the same pair from a
  // single tempo event, so the records can match after the round trip.
  ASSERT_EQ(conductor_insert(song, 1919, TEMPO_POINT, 120), 1);
  ASSERT_EQ(conductor_insert(song, 1920, TEMPO_POINT, 90), 1);
  ASSERT_EQ(metermap_insert(song, 3, 6, 8), 1);
  const std::string file = path("round.mid");
  ASSERT_EQ(export_midi_file(song, file, {}), 0);

  SongBox back;
  ASSERT_EQ(import_midi_file(back.song, file, {}), 1);
  EXPECT_TRUE(back.texts().empty());
  for (int t = 0; t < NUM_TRACKS; ++t) {
    EXPECT_EQ(records(back.song, t).size(), records(song, t).size()) << t;
    for (size_t i = 0; i + 1 < records(song, t).size(); ++i) {
      // A sysex reference belongs to its own song's store, so the bytes behind it are compared
      // further down instead.
      if (song.patinfo[t].block[i].status != SYSEX) {
        EXPECT_EQ(records(back.song, t)[i], records(song, t)[i]) << t << ":" << i;
      }
    }
  }
  EXPECT_EQ(back.song.sysex.bytes(back.song.patinfo[0].block[2].sysex_ref()),
            (Bytes{0x41, 0x10, 0x42}));
  EXPECT_EQ(text_field(back.song.trkinfo[2].name), "Strings");
  EXPECT_EQ(text_field(back.song.trkinfo[2].instrument), "Synth");
  // The same records; within one tick their order carries no meaning.
  auto sorted = [](const Song& s) {
    std::vector<std::tuple<uint32_t, uint8_t, uint16_t>> v;
    for (uint32_t i = 0; i < s.conductor_count; ++i)
      v.emplace_back(uint32_t{s.conductor()[i].time}, s.conductor()[i].status,
                     uint16_t{s.conductor()[i].value});
    // Orders by time, then status, then value, which removes differences of order within a tick.
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(back.song), sorted(song));
  ASSERT_EQ(back.song.metermap.size(), song.metermap.size());
  EXPECT_EQ(back.song.metermap[1].bar, 3);
  EXPECT_EQ(back.song.metermap[1].beats, 6);
}

}  // namespace
}  // namespace morvane::files::test
