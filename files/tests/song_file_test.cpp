// The song file: its exact layout, round trips byte for byte, the repair of damaged tracks,
// the sync bytes by version, and damaged files of every kind.
#include <unistd.h>

#include "files/LOADFILE.h"
#include "files/tests/test_support.h"
#include "song/CONDUCT.h"
#include "song/regions.h"

namespace morvane::files::test {
namespace {

using namespace song;

// Writes songs to a scratch file, changes single bytes at known offsets or cuts the file short,
// and loads the result into a separate song. Three outcomes are told apart: damaged track records
// or a lost conductor end marker are repaired with one message and a return of 1; a short file or
// a bad table is refused with 0; a file that cannot be opened leaves the song as it was. The
// offsets depend on the layout: a fixed front part, 64 track entries, the tracks' records, then
// the conductor, meter map, bookmarks and, last, the sync bytes.
constexpr size_t EMPTY_SONG_BYTES = 13537;
// 168 + 12288 bytes come first, then 64 track entries of 8 bytes: 12456 + 512 = 12968. A change to
// the layout ahead of the records must change this too, or the tests below damage the wrong bytes.
constexpr size_t TRACKS_AT = 12968;  // where the first track's records start

// Shared song and scratch file. Tests that poke at offsets past track 0 rely on knowing how many
// records each track holds, so a change to fill moves those offsets.
struct SongFile : SongFixture {
  std::string file = path("song.sng");

  // A song with notes, a 600-byte sysex event, a tempo change, a second meter and a bookmark.
  void fill() {
    set_track(song, 0,
              {make_event(0x90, 0, 60, 100), make_event(SYSEX, 10), make_event(0x90, 480, 60, 0),
               end_event(1920)});
    const Bytes data(600, 0x21);
    // The reference goes in after set_track, into the stored copy of the event: record 1 of track
    // 0.
    song.patinfo[0].block[1].set_sysex_ref(song.sysex.build_from(data));
    set_track(song, 9, {make_event(0xC9, 0, 5), end_event(1920)});
    set_text_field(song.trkinfo[9].name, "Drums");
    // A failed ASSERT in this helper returns from fill only; the calling test carries on with a
    // partly filled song.
    ASSERT_EQ(conductor_insert(song, 1920, TEMPO_POINT, 140), 1);
    ASSERT_EQ(metermap_insert(song, 3, 3, 4), 1);
    ASSERT_EQ(add_bookmark(song, "verse", 960), 1);
    song.instrument_db_name = "studio.db";
    song.sync_settings = {1, 2, 3, 4};
  }
};

TEST_F(SongFile, EmptySongHasTheDocumentedSize) {
  ASSERT_EQ(write_song_file(song, file), 1);
  const Bytes b = read_bytes(file);
  // Every track of an empty song still has its end record, so 64 * 8 = 512 bytes of the total are
  // track records.
  EXPECT_EQ(b.size(), EMPTY_SONG_BYTES);
  EXPECT_EQ(b[0], 'M');
  EXPECT_EQ(b[1], 'V');
  EXPECT_EQ(b[2] | (b[3] << 8), SONG_FILE_VERSION);
}

TEST_F(SongFile, ReadWriteReadIsByteForByte) {
  fill();
  ASSERT_EQ(write_song_file(song, file), 1);
  const Bytes first = read_bytes(file);

  SongBox loaded;
  ASSERT_EQ(read_song_file(loaded.song, file, instruments), 1);
  EXPECT_TRUE(loaded.texts().empty());
  EXPECT_EQ(records(loaded.song, 0), records(song, 0));
  EXPECT_EQ(text_field(loaded.song.trkinfo[9].name), "Drums");
  EXPECT_EQ(loaded.song.conductor_count, song.conductor_count);
  EXPECT_EQ(loaded.song.metermap.size(), 2u);
  EXPECT_EQ(loaded.song.bookmarks.count, 1);
  EXPECT_EQ(loaded.song.instrument_db_name, "studio.db");
  EXPECT_EQ(loaded.song.sync_settings, (std::array<uint8_t, 4>{1, 2, 3, 4}));

  const std::string again = path("again.sng");
  ASSERT_EQ(write_song_file(loaded.song, again), 1);
  // Comparing whole files also covers the fields not checked one by one above: anything the reader
  // lost or altered would change the second file.
  EXPECT_EQ(read_bytes(again), first);
}

TEST_F(SongFile, SysexOf600BytesIsOneLengthAndTwoBlocks) {
  fill();
  ASSERT_EQ(write_song_file(song, file), 1);
  const Bytes b = read_bytes(file);
  // Track 0's sysex data follows its own records, before track 1's: 12968 + 4 * 8 = 13000. The
  // length takes four bytes, so the data starts at 13004.
  const size_t length_at = TRACKS_AT + 4 * sizeof(Event);  // after track 0's four records
  EXPECT_EQ(b[length_at] | (b[length_at + 1] << 8), 600);
  EXPECT_EQ(b[length_at + 4], 0x21);
  SongBox loaded;
  ASSERT_EQ(read_song_file(loaded.song, file, instruments), 1);
  const uint16_t ref = loaded.song.patinfo[0].block[1].sysex_ref();
  // Asserted first, because the lines below look up the block by this reference.
  ASSERT_TRUE(loaded.song.sysex.valid(ref));
  // In memory the 600 bytes are split into a chain of blocks: 512 in the first and the remaining
  // 88 in the next.
  EXPECT_EQ(loaded.song.sysex.block(ref).count, 512);
  EXPECT_EQ(loaded.song.sysex.block(loaded.song.sysex.block(ref).next).count, 88);
}

TEST_F(SongFile, ConductorWithoutItsEndMarkerIsRepaired) {
  ASSERT_EQ(conductor_insert(song, 1920, TEMPO_POINT, 140), 1);
  ASSERT_EQ(write_song_file(song, file), 1);
  Bytes b = read_bytes(file);
  // Holds while every track has just its one 8-byte end record: 12968 + 512 = 13480.
  const size_t conductor_at = TRACKS_AT + 64 * 8;
  const size_t count = b[conductor_at] | (b[conductor_at + 1] << 8);
  // Records are 7 bytes with the status first, after a two-byte count. With 5 records, for
  // example, the last begins 2 + 4 * 7 = 30 bytes in.
  b[conductor_at + 2 + (count - 1) * 7] = TEMPO_POINT;  // the end marker became a tempo point
  write_bytes(file, b);
  SongBox loaded;
  ASSERT_EQ(read_song_file(loaded.song, file, instruments), 1);
  EXPECT_EQ(loaded.texts(), std::vector<std::string>{
                                "Parts of this song file were damaged and have been repaired."});
  // The altered record is kept as a tempo point and a new marker is added after it, at the time of
  // the last record, 1920.
  ASSERT_EQ(loaded.song.conductor_count, count + 1);
  const ConductorRecord& end = loaded.song.conductor()[count];
  EXPECT_EQ(end.status, CONDUCTOR_END);
  EXPECT_EQ(uint32_t{end.time}, 1920u);
}

// One corrupted byte in a track's records: the loaded track is one the store can hold, and
// the load says once that it repaired the file.
TEST_F(SongFile, DamagedTrackRecordsAreRepairedAndSaidSoOnce) {
  struct Case {
    const char* name;
    size_t offset;  // from the track's first record
    uint8_t value;
    std::vector<Rec> loaded;
  };
  // Offsets count in 8-byte records: status at 0, time at 1 to 4, low byte first, data bytes at 5
  // and 6. So 16 + 1 turns the third record's time from 20 into 5, and 16 + 3 turns it into
  // 0x100014 = 1048596. The end then moves to the next bar line: bars are 1920 ticks, and 547 *
  // 1920 = 1050240. Data bytes lose bit 7, 0xC8 becoming 0x48, while the marked status 0x10 gets
  // it back and becomes 0x90.
  const Case cases[] = {
      {"a time going backwards is sorted",
       16 + 1,
       5,
       {{0x90, 0, 60, 100}, {0x90, 5, 64, 100}, {0x90, 10, 62, 100}, {DATA_END, 480}}},
      {"an end earlier than the events moves to the bar after them",
       16 + 3,
       0x10,
       {{0x90, 0, 60, 100}, {0x90, 10, 62, 100}, {0x90, 0x100014, 64, 100}, {DATA_END, 1050240}}},
      {"a real-time status is dropped",
       8,
       0xF8,
       {{0x90, 0, 60, 100}, {0x90, 20, 64, 100}, {DATA_END, 480}}},
      {"an undefined status is dropped",
       16,
       0xFD,
       {{0x90, 0, 60, 100}, {0x90, 10, 62, 100}, {DATA_END, 480}}},
      {"a data byte above 127 loses its high bit",
       8 + 6,
       0xC8,
       {{0x90, 0, 60, 100}, {0x90, 10, 62, 0x48}, {0x90, 20, 64, 100}, {DATA_END, 480}}},
      {"so does a first data byte",
       8 + 5,
       0xBE,
       {{0x90, 0, 60, 100}, {0x90, 10, 0x3E, 100}, {0x90, 20, 64, 100}, {DATA_END, 480}}},
      {"a status past the channel messages is dropped",
       16,
       0xF1,
       {{0x90, 0, 60, 100}, {0x90, 10, 62, 100}, {DATA_END, 480}}},
      {"a marked record mid-track is unmarked and the rest kept",
       8,
       0x10,
       {{0x90, 0, 60, 100}, {0x90, 10, 62, 100}, {0x90, 20, 64, 100}, {DATA_END, 480}}},
      {"a DATA_END before the last record is dropped and the rest kept",
       8,
       DATA_END,
       {{0x90, 0, 60, 100}, {0x90, 20, 64, 100}, {DATA_END, 480}}},
      {"a last record that is not DATA_END gets one after it",
       24,
       0xB0,
       {{0x90, 0, 60, 100},
        {0x90, 10, 62, 100},
        {0x90, 20, 64, 100},
        {0xB0, 480, 0, 0},
        {DATA_END, 480}}},
  };
  set_track(song, 0,
            {make_event(0x90, 0, 60, 100), make_event(0x90, 10, 62, 100),
             make_event(0x90, 20, 64, 100), end_event(480)});
  // A neighbour that must load unchanged in each case: dropping or adding records in track 0 must
  // not shift where the later tracks are read.
  set_track(song, 5, {make_event(0xB0, 0, 7, 100), end_event(960)});
  ASSERT_EQ(write_song_file(song, file), 1);
  const Bytes good = read_bytes(file);
  for (const Case& c : cases) {
    // Each case starts from the undamaged bytes, so the damage does not add up.
    Bytes b = good;
    b[TRACKS_AT + c.offset] = c.value;
    write_bytes(file, b);
    SongBox loaded;
    ASSERT_EQ(read_song_file(loaded.song, file, instruments), 1) << c.name;
    EXPECT_EQ(records(loaded.song, 0), c.loaded) << c.name;
    EXPECT_EQ(records(loaded.song, 5), records(song, 5)) << c.name;
    EXPECT_EQ(
        loaded.texts(),
        std::vector<std::string>{"Parts of this song file were damaged and have been repaired."})
        << c.name;
  }
}

// A long track is read a piece at a time: a sysex record and a time going back in later pieces
// are found as in the first, the one at a piece's first record against the record before it.
TEST_F(SongFile, ALongTrackIsCheckedAcrossItsPieces) {
  std::vector<Event> long_track;
  // Velocity 0 on the odd ticks ends the note begun on the tick before, and each record's time
  // equals its index, which the checks below depend on.
  for (uint32_t i = 0; i < 70000; ++i)
    long_track.push_back(make_event(0x90, i, 60, i % 2 ? 0 : 90));
  const std::vector<uint8_t> data(40, 0x22);
  // Replaces the note at the same index and time, so the times still rise and the undamaged file
  // needs no repair.
  long_track[40000] = make_event(SYSEX, 40000);
  long_track[40000].set_sysex_ref(song.sysex.build_from(data));
  long_track.push_back(end_event(70000));
  set_track(song, 0, long_track);
  ASSERT_EQ(write_song_file(song, file), 1);
  Bytes b = read_bytes(file);
  {
    SongBox loaded;
    ASSERT_EQ(read_song_file(loaded.song, file, instruments), 1);
    EXPECT_TRUE(loaded.texts().empty());
    EXPECT_EQ(records(loaded.song, 0), records(song, 0));
    EXPECT_EQ(loaded.song.sysex.block(loaded.song.patinfo[0].block[40000].sysex_ref()).count, 40);
  }
  b[TRACKS_AT + 32768 * sizeof(Event) + 1] = 0;  // record 32768 now earlier than 32767
  b[TRACKS_AT + 32768 * sizeof(Event) + 2] = 0;
  write_bytes(file, b);
  SongBox loaded;
  ASSERT_EQ(read_song_file(loaded.song, file, instruments), 1);
  EXPECT_EQ(loaded.texts(), std::vector<std::string>{
                                "Parts of this song file were damaged and have been repaired."});
  // Record 32768 has time 0x8000, so clearing its two low time bytes makes it 0. Undamaged, record
  // 1 has time 1; two zeros at the front show that the record was sorted across the piece
  // boundary.
  EXPECT_EQ(uint32_t{loaded.song.patinfo[0].block[0].time}, 0u);
  EXPECT_EQ(uint32_t{loaded.song.patinfo[0].block[1].time}, 0u);
}

TEST_F(SongFile, SyncBytesGoToTheDriverFromVersion105On) {
  fill();
  ASSERT_EQ(write_song_file(song, file), 1);
  morvane::testing::FakeDriver driver;
  SongBox loaded;
  loaded.song.driver = &driver;
  ASSERT_EQ(read_song_file(loaded.song, file, instruments), 1);
  const auto calls = driver.calls_named("set_param");
  std::vector<std::vector<int64_t>> sync;
  // Keeps only parameters 22 to 25, so other settings sent during the load do not matter; the
  // order of the calls is checked as well as the values.
  for (const auto& c : calls)
    if (c.args[0] >= 22 && c.args[0] <= 25) sync.push_back(c.args);
  EXPECT_EQ(sync, (std::vector<std::vector<int64_t>>{{22, 1}, {23, 2}, {24, 3}, {25, 4}}));

  // Version 104 ends before the sync bytes: the driver keeps its values.
  Bytes b = read_bytes(file);
  // Low byte of the version word. The four sync bytes are the last in the file, so cutting them
  // gives a complete file of the older version, which must load without a message.
  b[2] = 104;
  b.resize(b.size() - 4);
  write_bytes(file, b);
  morvane::testing::FakeDriver old_driver;
  SongBox old;
  old.song.driver = &old_driver;
  ASSERT_EQ(read_song_file(old.song, file, instruments), 1);
  for (const auto& c : old_driver.calls_named("set_param"))
    EXPECT_FALSE(c.args[0] >= 22 && c.args[0] <= 25);
  EXPECT_TRUE(old.texts().empty());
}

TEST_F(SongFile, ShortFileAtAnyOffsetGivesMessage7AndANewSong) {
  fill();
  ASSERT_EQ(write_song_file(song, file), 1);
  const Bytes full = read_bytes(file);
  // Starts after the two letters MV, tries every length up to 200, then steps by 97 (200, 297,
  // 394). The step is odd, so the cuts fall at changing places within the 8-byte records.
  for (size_t n = 2; n < full.size(); n += n < 200 ? 1 : 97) {
    write_bytes(file, Bytes(full.begin(), full.begin() + static_cast<long>(n)));
    SongBox loaded;
    // Something to lose: after a refused load track 5 must be empty too, so neither the old song
    // nor the part already read may remain.
    set_track(loaded.song, 5, {make_event(0x90, 0, 1, 1), end_event(10)});
    EXPECT_EQ(read_song_file(loaded.song, file, instruments), 0) << n;
    EXPECT_EQ(loaded.texts(), std::vector<std::string>{"Not a valid song file."}) << n;
    for (const PatInfo& p : loaded.song.patinfo) ASSERT_EQ(p.num_events, 1u) << n;
    EXPECT_EQ(loaded.song.conductor_count, 4u);
  }
}

TEST_F(SongFile, CountsBeyondTheFileAreRefusedBeforeAllocating) {
  ASSERT_EQ(write_song_file(song, file), 1);
  Bytes b = read_bytes(file);
  // Start of the track entries, 12456; an entry's record count is the four bytes at +4. Setting
  // the top byte turns the count 1 into 0x7F000001, which at 8 bytes a record would be about 17
  // GB.
  const size_t patinfo_at = 168 + 12288;
  b[patinfo_at + 4 + 3] = 0x7F;  // track 0 claims 2 billion records
  write_bytes(file, b);
  SongBox loaded;
  EXPECT_EQ(read_song_file(loaded.song, file, instruments), 0);
  EXPECT_EQ(loaded.texts(), std::vector<std::string>{"Not a valid song file."});
}

TEST_F(SongFile, DamagedTablesAreNotValid) {
  ASSERT_EQ(write_song_file(song, file), 1);
  const Bytes good = read_bytes(file);
  const size_t conductor_at = TRACKS_AT + 64 * 8;
  // Past the conductor's count word and the 4 records of an empty song: 13480 + 2 + 28 = 13510.
  // The meter map has its own count word and one 6-byte entry, with the bar first and the beat
  // unit at +4; the bookmark count comes right after.
  const size_t meter_at = conductor_at + 2 + 4 * 7;
  struct Case {
    size_t at;
    uint8_t value;
    const char* what;
  };
  const Case cases[] = {
      {conductor_at, 0, "no conductor record"},
      {meter_at + 2, 2, "meter map not starting at bar 1"},
      {meter_at + 2 + 4, 0, "beat unit 0"},
      {meter_at + 2 + 6, 101, "more bookmarks than there can be"},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    b[c.at] = c.value;
    write_bytes(file, b);
    SongBox loaded;
    // Refused rather than repaired, unlike damaged track records.
    EXPECT_EQ(read_song_file(loaded.song, file, instruments), 0) << c.what;
    EXPECT_EQ(loaded.texts(), std::vector<std::string>{"Not a valid song file."}) << c.what;
  }
}

TEST_F(SongFile, FileThatCannotBeOpenedLeavesTheSong) {
  set_track(song, 0, {make_event(0x90, 0, 60, 100), end_event(480)});
  EXPECT_EQ(read_song_file(song, path("missing.sng"), instruments), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("missing.sng"), std::string::npos);
  // The song is untouched, where a file that opens but proves invalid replaces it with a new one.
  EXPECT_EQ(song.patinfo[0].num_events, 2u);
}

TEST_F(SongFile, LoadingWhileTheEngineRunsDoesNothing) {
  // Not recording, so that running alone is what holds the load back.
  struct RunningEngine : song::EngineLink {
    void MarkPositionDirty() override {}
    bool recording() const override { return false; }
    uint32_t song_position() const override { return 0; }
    bool running() const override { return true; }
  } engine;
  song.engine = &engine;
  set_track(song, 0, {make_event(0x90, 0, 60, 100), end_event(480)});
  // The file does not exist, so the return of 1 without a message shows that the load stopped
  // before trying to open it.
  EXPECT_EQ(read_song_file(song, path("missing.sng"), instruments), 1);
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(song.patinfo[0].num_events, 2u);
  // The engine is a local of this test while the song belongs to the fixture and outlives it, so
  // the pointer must be cleared first.
  song.engine = nullptr;
}

TEST_F(SongFile, LoadClearsRegionsAndMakesTrack1Current) {
  ASSERT_EQ(write_song_file(song, file), 1);
  add_region(song, 0, 100);
  song.cur_track = 7;
  // Loads over the same song; a fresh one would have no region or current track to reset.
  ASSERT_EQ(read_song_file(song, file, instruments), 1);
  EXPECT_EQ(region_count(song), 0);
  EXPECT_EQ(song.cur_track, 0);
  EXPECT_EQ(song.trkinfo[0].selected, 1);
}

TEST_F(SongFile, PunchSettingsNeverComeBackFromAFile) {
  song.seqinfo.punch_on = 1;
  song.seqinfo.punch_in = 100;
  song.seqinfo.tempo = 97;
  ASSERT_EQ(write_song_file(song, file), 1);
  SongBox loaded;
  ASSERT_EQ(read_song_file(loaded.song, file, instruments), 1);
  // The tempo shows that the settings were really loaded, so the zeros below are not just those of
  // a song left at its defaults.
  EXPECT_EQ(loaded.song.seqinfo.tempo, 97);
  EXPECT_EQ(loaded.song.seqinfo.punch_on, 0);
  EXPECT_EQ(uint32_t{loaded.song.seqinfo.punch_in}, 0u);
}

}  // namespace
}  // namespace morvane::files::test
