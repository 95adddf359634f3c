// The configuration, layout, mute-map, profile and comment files.
#include <cstdlib>
#include <cstring>

#include "files/config_file.h"
#include "files/layout_file.h"
#include "files/profile.h"
#include "files/tests/test_support.h"

namespace morvane::files::test {
namespace {

using namespace song;

// Round trips the small setup files into fresh objects, then feeds the readers cut, altered, empty
// or missing ones. The formats differ in how they fail, so the return value, the message and the
// values left in the target are checked separately: a reader may return 1 and still show a
// message, or return 0 and show none. Messages are gathered by the fixture's host or by the
// SongBox that is read into.
struct SetupFiles : SongFixture {
  Directories dirs;
};

TEST_F(SetupFiles, ConfigurationRoundTripKeepsEverythingButPunch) {
  song.seqinfo.tempo = 133;
  song.seqinfo.beats = 3;
  song.seqinfo.click_accent = 1;
  song.seqinfo.leadin_beats = 8;
  song.seqinfo.send_patch = 1;
  song.seqinfo.punch_on = 1;
  song.seqinfo.punch_in = 480;
  std::strcpy(dirs.song, "/home/me/songs");
  std::strcpy(dirs.layout, "/home/me/layouts");
  song.instrument_db_name = "studio.db";
  const std::string file = path("morvane.cfg");
  ASSERT_EQ(WriteConfiguration(song, dirs, file), 1);
  EXPECT_EQ(read_bytes(file).size(), 467u);
  // Writing also carries the tempo into seqdefaults in memory, without a read.
  EXPECT_EQ(song.seqdefaults.tempo, 133);

  SongBox other;
  Directories read_dirs;
  ASSERT_EQ(ReadConfiguration(other.song, read_dirs, file, instruments), 1);
  EXPECT_TRUE(other.texts().empty());
  EXPECT_EQ(other.song.seqinfo.tempo, 133);
  EXPECT_EQ(other.song.seqinfo.beats, 3);
  EXPECT_EQ(other.song.seqinfo.click_accent, 1);
  EXPECT_EQ(other.song.seqinfo.leadin_beats, 8);
  EXPECT_EQ(other.song.seqinfo.send_patch, 1);
  // Punch was on at 480 when the file was written; the reader gives 0 for both.
  EXPECT_EQ(other.song.seqinfo.punch_on, 0);
  EXPECT_EQ(uint32_t{other.song.seqinfo.punch_in}, 0u);
  EXPECT_STREQ(read_dirs.song, "/home/me/songs");
  EXPECT_STREQ(read_dirs.layout, "/home/me/layouts");
  EXPECT_EQ(other.song.instrument_db_name, "studio.db");
  // The name reaches two places: the song read into and the shared instruments object.
  EXPECT_EQ(instruments.default_name, "studio.db");
}

TEST_F(SetupFiles, ConfigurationOfAnotherVersionChangesNothing) {
  const std::string file = path("old.cfg");
  ASSERT_EQ(WriteConfiguration(song, dirs, file), 1);
  Bytes b = read_bytes(file);
  // Low byte of the version word; the tempo word follows at byte 2. A wrong version still returns
  // 1, so only the message and the untouched tempo of 120 tell it from a real load.
  b[0] = 99;
  b[2] = 77;  // a tempo that must not be taken
  write_bytes(file, b);
  SongBox other;
  EXPECT_EQ(ReadConfiguration(other.song, dirs, file, instruments), 1);
  EXPECT_EQ(other.texts(),
            std::vector<std::string>{"Setup file is wrong version. Save new Setup."});
  EXPECT_EQ(other.song.seqinfo.tempo, 120);
}

TEST_F(SetupFiles, ShortOrMissingConfigurationFails) {
  const std::string file = path("short.cfg");
  ASSERT_EQ(WriteConfiguration(song, dirs, file), 1);
  Bytes b = read_bytes(file);
  // 300 of the 467 bytes, so the read runs out part-way: 0 and a message. The missing file below
  // also gives 0, but silently.
  b.resize(300);
  write_bytes(file, b);
  SongBox other;
  EXPECT_EQ(ReadConfiguration(other.song, dirs, file, instruments), 0);
  EXPECT_EQ(other.texts(), std::vector<std::string>{"Problem reading file."});
  SongBox missing;
  EXPECT_EQ(ReadConfiguration(missing.song, dirs, path("none.cfg"), instruments), 0);
  EXPECT_TRUE(missing.texts().empty());
}

TEST_F(SetupFiles, LayoutRoundTripAndItsShape) {
  Layout l;
  l.frame = {WINDOW_MAXIMISED};
  l.permanent = {WindowPlacement{WINDOW_NORMAL, 0, 0, 400, 300}, WindowPlacement{WINDOW_MINIMISED},
                 WindowPlacement{WINDOW_MAXIMISED}};
  l.views = {{8, {WINDOW_NORMAL, 10, 20, 610, 420}}, {3, {WINDOW_MINIMISED}}};
  const std::string file = path("room.lay");
  ASSERT_EQ(SaveLayout(host, l, file), 1);
  const Bytes b = read_bytes(file);
  // Maximised frame: no rectangle. 1 + (1+4) + 1 + 1 + 1 + (2+4) + 2 words.
  EXPECT_EQ(b.size(), 2u * 17);
  // The frame's state is the single word 2. With no rectangle after it, the first permanent
  // window's state, 0 for normal, starts at byte 2.
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[2], 0);
  Layout back;
  ASSERT_EQ(ReadLayout(host, file, back), 1);
  EXPECT_EQ(back, l);
  EXPECT_EQ(back.views[0].kind, 8);  // a staff window comes back
}

TEST_F(SetupFiles, ShortLayoutKeepsWhatWasReadAndShowsMessage4) {
  Layout l;
  l.views = {{2, {WINDOW_NORMAL, 1, 2, 3, 4}}, {5, {WINDOW_MINIMISED}}};
  const std::string file = path("cut.lay");
  ASSERT_EQ(SaveLayout(host, l, file), 1);
  Bytes b = read_bytes(file);
  // The last view is two words, its kind 5 and its state. Cutting one word leaves the kind without
  // a state, so that view is dropped while the complete one before it stays in the result.
  b.resize(b.size() - 2);
  write_bytes(file, b);
  Layout back;
  EXPECT_EQ(ReadLayout(host, file, back), 0);
  EXPECT_EQ(texts(), std::vector<std::string>{"Problem reading file."});
  ASSERT_EQ(back.views.size(), 1u);
  EXPECT_EQ(back.views[0].kind, 2);
}

TEST_F(SetupFiles, MissingStartUpLayoutIsQuiet) {
  Layout back;
  // Looked up in the working directory, which must hold no morvane.lay for this to test a missing
  // file. The single box counted below comes from the second, differently named layout.
  EXPECT_EQ(ReadLayout(host, "morvane.lay", back), 0);
  EXPECT_EQ(ReadLayout(host, path("other.lay"), back), 0);
  EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(SetupFiles, MuteMapRoundTripKeepsTheSoloTrack) {
  for (int t = 0; t < NUM_TRACKS; ++t)
    song.trkinfo[t].status = t % 3 == 0 ? STATUS_MUTE : STATUS_PLAY;
  const std::string file = path("mix.mut");
  ASSERT_EQ(SaveMuteMap(song, file), 1);
  // 64 tracks at one two-byte status each; the solo track has no room in the file, which is why
  // the 5 set below survives the load.
  EXPECT_EQ(read_bytes(file).size(), 128u);
  SongBox other;
  other.song.solo_track = 5;
  ASSERT_EQ(LoadMuteMap(other.song, file), 1);
  for (int t = 0; t < NUM_TRACKS; ++t)
    EXPECT_EQ(other.song.trkinfo[t].status, song.trkinfo[t].status);
  EXPECT_EQ(other.song.solo_track, 5);
}

TEST_F(SetupFiles, ShortMuteMapLeavesTheOtherTracks) {
  // The status 9 is skipped and track 2 keeps its own; tracks 3 to 63 have no word at all and keep
  // theirs too. Neither makes the load fail.
  write_bytes(path("short.mut"), Bytes{2, 0, 2, 0, 9, 0});  // two mutes and a bad status
  for (TrkInfo& t : song.trkinfo) t.status = STATUS_PLAY;
  ASSERT_EQ(LoadMuteMap(song, path("short.mut")), 1);
  EXPECT_EQ(song.trkinfo[0].status, STATUS_MUTE);
  EXPECT_EQ(song.trkinfo[1].status, STATUS_MUTE);
  EXPECT_EQ(song.trkinfo[2].status, STATUS_PLAY);
  EXPECT_EQ(song.trkinfo[63].status, STATUS_PLAY);
}

TEST_F(SetupFiles, ProfileDefaultsAndWriteBack) {
  const std::string file = path("profile/MRVWIN.INI");
  // A profile left by an earlier run would hide the defaults, so the folder goes first and is made
  // again before the write.
  std::filesystem::remove_all(scratch_dir() / "profile");
  EXPECT_EQ(ReadProfile(ProfileFile(file)), UserSettings{});
  std::filesystem::create_directories(scratch_dir() / "profile");
  const std::string text = "[NOTETOOLS]\nTOOL=3\n[USER]\nINTERVAL=90\nAUTOSAVE=x\n";
  write_bytes(file, Bytes(text.begin(), text.end()));
  ProfileFile profile(file);
  const UserSettings read = ReadProfile(profile);
  EXPECT_EQ(read.interval, 60);  // kept within 1-60
  EXPECT_EQ(read.autosave, 0);   // not a number: the default
  ASSERT_TRUE(WriteProfile(profile, UserSettings{1, 1, 10, 1}));
  // A new object on the same path, so the values come from what was written and not from the one
  // that wrote them. The TOOL entry shows that sections outside the settings survive.
  ProfileFile again(file);
  EXPECT_EQ(ReadProfile(again), (UserSettings{1, 1, 10, 1}));
  EXPECT_EQ(again.get("NOTETOOLS", "TOOL", ""), "3");
  EXPECT_EQ(again.get("USER", "SAVELAYOUT", ""), "1");
}

TEST_F(SetupFiles, ProfileLivesInTheConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied before setenv, which may invalidate the pointer getenv returned; afterwards that
  // pointer serves only as a was-it-set flag.
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(profile_path(), "/tmp/cfg/morvane/MRVWIN.INI");
  // The environment is shared by the whole test process. A variable that was unset is removed
  // again, because an empty value is not the same as none. The check above is an EXPECT so that
  // this runs even when it fails.
  if (saved)
    ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SetupFiles, CommentsBesideTheSong) {
  const std::string song_file = path("tune.sng");
  EXPECT_EQ(comment_path(song_file), path("tune.TXT"));
  std::filesystem::remove(path("tune.TXT"));
  CommentText text{};
  set_comment_text(text, "kept");
  EXPECT_EQ(ReadComments(host, song_file, text), 0);  // no comment file: the old text stays
  EXPECT_STREQ(text.data(), "kept");
  EXPECT_TRUE(texts().empty());

  set_comment_text(text, "Bridge at bar 17");
  ASSERT_EQ(WriteComments(host, song_file, text), 1);
  CommentText back{};
  // Longer than the file's text, so a reader that failed to end the string would leave its tail
  // visible.
  set_comment_text(back, "a longer text that must not show through");
  ASSERT_EQ(ReadComments(host, song_file, back), 1);
  EXPECT_STREQ(back.data(), "Bridge at bar 17");

  write_bytes(path("tune.TXT"), Bytes(2000, 'z'));  // more than the block holds
  ASSERT_EQ(ReadComments(host, song_file, back), 1);
  // The text is cut to exactly COMMENT_BYTES characters and still ends in a null, which therefore
  // lies past them in the block.
  EXPECT_EQ(std::string(back.data()).size(), COMMENT_BYTES);

  write_bytes(path("tune.TXT"), Bytes{});  // an empty file is an empty text
  // Unlike a missing file, an empty one counts as read: it returns 1 and clears the old text.
  ASSERT_EQ(ReadComments(host, song_file, back), 1);
  EXPECT_STREQ(back.data(), "");
}

}  // namespace
}  // namespace morvane::files::test
