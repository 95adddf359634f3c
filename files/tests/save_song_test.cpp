// The save flows: the writer chosen by the name, song_modified, the comments beside a song
// file, and the quiet autosave.
#include "files/save_song.h"
#include "files/LOADFILE.h"
#include "files/tests/test_support.h"

namespace morvane::files::test {
namespace {

using namespace song;

// Saves a small song through save_song and autosave_song and checks what each leaves behind: the
// bytes on disk, the song_modified flag and the message boxes. The fixture starts each test with
// two records on track 0 and song_modified already set, so a cleared flag can only come from the
// save under test.
struct SaveSong : SongFixture {
  SaveSong() {
    set_track(song, 0, {make_event(0x90, 0, 60, 100), end_event(480)});
    song.song_modified = true;
  }
};

TEST_F(SaveSong, NameDecidesTheFormatAndSuccessClearsModified) {
  ASSERT_EQ(save_song(song, path("Tune.MID"), {}), 1);
  EXPECT_EQ(read_bytes(path("Tune.MID"))[0], 'M');
  // A MIDI file begins MThd and a song file MV, so the first byte is M in both and a later one has
  // to tell them apart.
  EXPECT_EQ(read_bytes(path("Tune.MID"))[2], 'h');
  EXPECT_FALSE(song.song_modified);
  song.song_modified = true;
  CommentText comments{};
  set_comment_text(comments, "take 3");
  ASSERT_EQ(save_song(song, path("tune.sng"), {}, &comments), 1);
  EXPECT_EQ(read_bytes(path("tune.sng"))[1], 'V');
  EXPECT_EQ(read_bytes(path("tune.TXT")), (Bytes{'t', 'a', 'k', 'e', ' ', '3'}));
  EXPECT_FALSE(song.song_modified);
}

TEST_F(SaveSong, FailureKeepsModified) {
  EXPECT_EQ(save_song(song, path("missing/dir/tune.sng"), {}), 0);
  EXPECT_TRUE(song.song_modified);
  EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(SaveSong, AutosaveWritesASongFileQuietly) {
  EXPECT_EQ(autosave_path(""), "backup.sng");
  EXPECT_EQ(autosave_path("/songs/a.sng"), "/songs/a.sng");
  EXPECT_EQ(autosave_path("/songs/a.mid"), "/songs/backup.sng");
  ASSERT_EQ(autosave_song(song, path("auto.sng")), 1);
  // A successful autosave leaves the flag set, so the song still counts as unsaved.
  EXPECT_TRUE(song.song_modified);
  SongBox back;
  ASSERT_EQ(read_song_file(back.song, path("auto.sng"), instruments), 1);
  EXPECT_EQ(back.song.patinfo[0].num_events, 2u);
  EXPECT_EQ(autosave_song(song, path("missing/dir/auto.sng")), 0);
  EXPECT_TRUE(texts().empty());
}

}  // namespace
}  // namespace morvane::files::test
