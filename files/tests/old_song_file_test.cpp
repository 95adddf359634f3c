// The older song file reader on files made by a small generator: each version band, the
// rescaling by resolution, the track record conversion, and the two kinds of failure.
#include "files/LOADFILE.h"
#include "files/OLDFILE.h"
#include "files/tests/old_file_builder.h"
#include "files/tests/test_support.h"

namespace morvane::files::test {
namespace {

using namespace song;

// Feeds generated old files to the reader and checks the song and the messages that come out. An
// OldFile starts out valid, the tests change the fields they are about, and bytes() lays the
// result out. Tests that go through several files give each one a new SongBox, so neither song
// data nor messages carry over between cases; single reads use the fixture's own song.
struct OldSongFile : SongFixture {
  int read(const OldFile& f) { return read_old_song_bytes(song, f.bytes(), instruments); }
};

TEST_F(OldSongFile, RescalesEveryTimeByTheFilesResolution) {
  struct Case {
    uint16_t resolution;
    uint32_t note_off, end, tempo_change;
  };
  // Times are scaled by 480 / resolution and cut to whole ticks: at 192 the factor is 2.5, so the
  // note-off at 193 gives 482.5 and is stored as 482. A file at 480 keeps its times, and so does
  // one at 96, although 480 / 96 is 5.
  const Case cases[] = {
      {120, 772, 1920, 3840}, {192, 482, 1200, 2400}, {240, 386, 960, 1920},
      {480, 193, 480, 960},   {96, 193, 480, 960},
  };
  for (const Case& c : cases) {
    SongBox box;
    OldFile f;
    f.resolution = c.resolution;
    ASSERT_EQ(read_old_song_bytes(box.song, f.bytes(), instruments), 1) << c.resolution;
    EXPECT_TRUE(box.texts().empty());
    const auto r = records(box.song, 0);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].time, c.note_off) << c.resolution;
    EXPECT_EQ(r[2], (Rec{DATA_END, c.end})) << c.resolution;
    bool found = false;
    // Conductor times are scaled like track times: the tempo 90 record at 960 must move to 3840
    // when the resolution is 120.
    for (uint32_t i = 0; i < box.song.conductor_count; ++i) {
      const ConductorRecord& k = box.song.conductor()[i];
      found |= k.status == TEMPO_POINT && k.value == 90 && k.time == c.tempo_change;
    }
    EXPECT_TRUE(found) << c.resolution;
    EXPECT_EQ(box.song.seqinfo.resolution, 480);
  }
}

TEST_F(OldSongFile, VersionBandsDecideTheTrailingFields) {
  struct Case {
    int16_t version;
    bool settings_86, sync;
  };
  // Newer versions have longer endings: -120 adds 32 bytes, -211 one more byte and -240 four sync
  // words. -239 is the last value before the sync words appear.
  const Case cases[] = {{120, false, false}, {-100, false, false}, {-120, true, false},
                        {-211, true, false}, {-239, true, false},  {-240, true, true}};
  for (const Case& c : cases) {
    SongBox box;
    morvane::testing::FakeDriver driver;
    box.song.driver = &driver;
    OldFile f;
    f.version = c.version;
    ASSERT_EQ(read_old_song_bytes(box.song, f.bytes(), instruments), 1) << c.version;
    EXPECT_TRUE(box.texts().empty()) << c.version;
    EXPECT_EQ(box.song.seqinfo.unused_86[0] == 0x77, c.settings_86) << c.version;
    int sync_calls = 0;
    for (const auto& call : driver.calls_named("set_param"))
      if (call.args[0] >= 22 && call.args[0] <= 25) {
        ++sync_calls;
        // A single byte stands before the sync words. A reader that did not skip it would see
        // 0x0800 as the fourth word and send 0x00 here.
        if (call.args[0] == 25) {
          EXPECT_EQ(call.args[1], 0x08);  // the word's low byte
        }
      }
    EXPECT_EQ(sync_calls, c.sync ? 4 : 0) << c.version;
  }
}

TEST_F(OldSongFile, UnversionedFileTakesItsFirstWordAsTheTempo) {
  OldFile f;
  // A version above 0 makes the builder leave out the version word. The beats check then shows
  // that the words after the tempo are still read in step.
  f.version = 120;
  f.tempo = 120;
  ASSERT_EQ(read(f), 1);
  EXPECT_EQ(song.seqinfo.tempo, 120);
  EXPECT_EQ(song.seqinfo.beats, 3);
}

TEST_F(OldSongFile, TrackRecordsBecomeTrackSettings) {
  struct Case {
    int16_t pan_word, pan;
  };
  // The pan word counts from 1, so 65 gives 64 and 1 gives 0; a word of 0 gives 64 and not -1.
  for (const Case c : {Case{0, 64}, Case{65, 64}, Case{1, 0}}) {
    SongBox box;
    OldFile f;
    f.pan_word = c.pan_word;
    ASSERT_EQ(read_old_song_bytes(box.song, f.bytes(), instruments), 1);
    EXPECT_EQ(box.song.trkinfo[0].pan, c.pan) << c.pan_word;
  }
  ASSERT_EQ(read(OldFile{}), 1);
  // For index 5 the builder writes channel byte 5 % 16 + 1 = 6, name T5 and link byte 5 + 1 = 6.
  const TrkInfo& t = song.trkinfo[5];
  EXPECT_EQ(t.chan, 6);
  EXPECT_EQ(t.status, STATUS_PLAY);
  EXPECT_EQ(text_field(t.name), "T5");
  EXPECT_EQ(t.links[0], 6);
  EXPECT_EQ(t.bank, 0);
  EXPECT_EQ(text_field(t.instrument), "");
  EXPECT_EQ(song.metermap.size(), 2u);
  EXPECT_EQ(song.metermap[1].bar, 5);
}

TEST_F(OldSongFile, NotValidFilesGiveMessage7AndANewSong) {
  OldFile too_many_beats;
  too_many_beats.beats = 33;
  OldFile no_beat;
  no_beat.beat_unit = 0;
  OldFile too_many_records;
  // The count word says 9201 while track 0 holds three records, so it is the count that gets the
  // file refused.
  too_many_records.track0_count = 9201;
  for (const OldFile& f : {too_many_beats, no_beat, too_many_records}) {
    SongBox box;
    // Track 3 starts with a note and an end record; the single event expected afterwards is the
    // end record of an emptied track.
    set_track(box.song, 3, {make_event(0x90, 0, 1, 1), end_event(1)});
    // A refused file still returns 1, unlike the read errors in the next test, which return 0.
    EXPECT_EQ(read_old_song_bytes(box.song, f.bytes(), instruments), 1);
    EXPECT_EQ(box.texts(), std::vector<std::string>{"Not a valid song file."});
    EXPECT_EQ(box.song.patinfo[3].num_events, 1u);
  }
}

TEST_F(OldSongFile, ReadErrorsGiveMessage4AndANewSong) {
  OldFile no_end;
  // The record count still matches, but the last record of track 0 no longer ends the track.
  no_end.track0.back() = OldFile::event(480, 0xB0, 1, 1);
  const Bytes whole = OldFile{}.bytes();
  std::vector<Bytes> files = {no_end.bytes()};
  // The cuts fall inside the first word, in the record channels, in the track records, just before
  // the closing byte and sync words (1 + 8 = 9 bytes), and in the middle of the last sync word.
  for (size_t n : {size_t{1}, size_t{60}, size_t{5000}, whole.size() - 9, whole.size() - 1})
    files.emplace_back(whole.begin(), whole.begin() + static_cast<long>(n));
  for (const Bytes& b : files) {
    SongBox box;
    set_track(box.song, 3, {make_event(0x90, 0, 1, 1), end_event(1)});
    EXPECT_EQ(read_old_song_bytes(box.song, b, instruments), 0) << b.size();
    EXPECT_EQ(box.texts(), std::vector<std::string>{"Problem reading file."}) << b.size();
    EXPECT_EQ(box.song.patinfo[3].num_events, 1u);
  }
}

TEST_F(OldSongFile, SysexRecordsReferToNoData) {
  OldFile f;
  f.track0.insert(f.track0.begin(), OldFile::event(0, SYSEX, 0x12, 0x34));
  ASSERT_EQ(read(f), 1);
  // The data bytes 0x12 and 0x34 must not be taken for a reference to stored sysex data.
  EXPECT_EQ(song.patinfo[0].block[0].sysex_ref(), 0);
}

TEST_F(OldSongFile, SongFileReaderHandsFilesWithoutMagicOver) {
  const std::string file = path("old.sng");
  write_bytes(file, OldFile{}.bytes());
  ASSERT_EQ(read_song_file(song, file, instruments), 1);
  EXPECT_EQ(song.seqinfo.tempo, 110);
  // The builder's default resolution is 120, so the note-off at 193 lands on 193 * 4 = 772.
  EXPECT_EQ(records(song, 0)[1].time, 772u);
}

}  // namespace
}  // namespace morvane::files::test
