// Settings records from damaged files are brought into range; valid ones stay as they were.
#include <cstring>

#include "files/LOADFILE.h"
#include "files/record_checks.h"
#include "files/tests/test_support.h"

namespace morvane::files::test {
namespace {

using namespace song;

// Checks how out-of-range track settings are repaired, first on a struct in memory and then
// through a song file. The file tests save with write_song_file and load into a separate SongBox,
// so what they compare has come from the file.
TEST(DamagedSettings, OutOfRangeTrackFieldsAreRepaired) {
  TrkInfo t = default_trkinfo(3);
  t.chan = 40;
  t.status = 9;
  t.mode = -2;
  t.pan = 300;
  t.pitch = 500;
  // 4 is in range and stays; 99 is not and becomes 0. The 5 behind it is cleared too, although it
  // is valid by itself.
  t.links[0] = 4;
  t.links[1] = 99;
  t.links[2] = 5;
  t.link_pos = 70;
  std::memset(t.name, 'n', sizeof t.name);
  repair_track_settings(t);
  EXPECT_EQ(t.chan, 0);
  EXPECT_EQ(t.status, STATUS_PLAY);
  EXPECT_EQ(t.mode, MODE_LINEAR);
  EXPECT_EQ(t.pan, 64);
  EXPECT_EQ(t.pitch, 0);
  EXPECT_EQ(t.links[0], 4);
  EXPECT_EQ(t.links[1], 0);
  EXPECT_EQ(t.links[2], 0);
  EXPECT_EQ(t.link_pos, 0);
  EXPECT_EQ(text_field(t.name).size(), 20u);

  TrkInfo valid = default_trkinfo(7);
  // These values sit at the edge of what is accepted; memcmp then shows a change in any field.
  valid.chan = 16;
  valid.pan = 128;
  valid.bank = 16384;
  valid.pitch = -127;
  const TrkInfo before = valid;
  repair_track_settings(valid);
  EXPECT_EQ(std::memcmp(&valid, &before, sizeof valid), 0);
}

struct DamagedSongFile : SongFixture {};

TEST_F(DamagedSongFile, TrackSettingsOfAFileAreRepairedOnLoad) {
  const std::string file = path("odd.sng");
  ASSERT_EQ(write_song_file(song, file), 1);
  Bytes b = read_bytes(file);
  // Track 3 has index 2, so the byte changed is 168 + 384 + 10 = 562.
  b[168 + 192 * 2 + 10] = 7;  // track 3's mode
  write_bytes(file, b);
  SongBox loaded;
  ASSERT_EQ(read_song_file(loaded.song, file, instruments), 1);
  EXPECT_EQ(loaded.song.trkinfo[2].mode, MODE_LINEAR);
}

TEST_F(DamagedSongFile, ResolutionZeroIsNotAValidSong) {
  const std::string file = path("zero.sng");
  // Saving accepts a resolution of 0; only loading refuses it, and the receiving song keeps 480.
  song.seqinfo.resolution = 0;
  ASSERT_EQ(write_song_file(song, file), 1);
  SongBox loaded;
  EXPECT_EQ(read_song_file(loaded.song, file, instruments), 0);
  EXPECT_EQ(loaded.texts(), std::vector<std::string>{"Not a valid song file."});
  EXPECT_EQ(loaded.song.resolution(), 480);
}

}  // namespace
}  // namespace morvane::files::test
