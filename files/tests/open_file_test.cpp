// File > Open's choice of reader and the command-line words for its options.
#include "files/open_file.h"
#include "files/LOADFILE.h"
#include "files/file_io.h"
#include "files/tests/test_support.h"

namespace morvane::files::test {
namespace {

using namespace song;

// Checks how a file's kind is chosen, how option words reach the import and what opening reports
// back. The tests share one small MIDI image, format 0 with one track at 480 ticks, and write it
// under different names, so a result depends on the name, the size or the options and not on
// different music.
struct OpenFile : SongFixture {
  Bytes midi = cat({header(0, 1, 480), chunk(cat({Bytes{0, 0x90, 60, 100}, end_of_track()}))});
};

TEST_F(OpenFile, KindByNameThenByContent) {
  write_bytes(path("a.MID"), midi);
  write_bytes(path("disguised.sng"), midi);
  write_bytes(path("junk.mid"), Bytes{'M', 'V'});
  ASSERT_EQ(write_song_file(song, path("real.sng")), 1);
  // Two bytes are enough here: they hold no magic, so the file falls to the older format.
  write_bytes(path("older.sng"), Bytes{120, 0});
  EXPECT_EQ(file_kind(path("a.MID")), FileKind::MidiFile);
  EXPECT_EQ(file_kind(path("disguised.sng")), FileKind::MidiFile);
  EXPECT_EQ(file_kind(path("junk.mid")), FileKind::MidiFile);  // the name wins
  EXPECT_EQ(file_kind(path("real.sng")), FileKind::SongFile);
  EXPECT_EQ(file_kind(path("older.sng")), FileKind::OldSongFile);
}

TEST_F(OpenFile, OptionsReachTheImport) {
  write_bytes(path("a.mid"), midi);
  std::vector<std::string> words = {"--track", "5", "--no-tempo", "--no-meter", "--merge", "x"};
  std::vector<char*> args;
  // The pointers lead into the strings in words, so words must not change while args is in use.
  for (std::string& w : words) args.push_back(w.data());
  OpenOptions o;
  std::string error;
  size_t i = 0;
  // Each accepted option moves i past its words, two for --track and one for the others. The loop
  // stops at x, which is no option, and leaves i at 5.
  while (i < args.size() && take_open_option(args, i, o, error)) {
  }
  EXPECT_EQ(i, 5u);
  EXPECT_TRUE(error.empty());
  // Tracks are numbered from 1 on the command line and from 0 in the song, so 5 becomes 4.
  EXPECT_EQ(o.first_track, 4);
  EXPECT_TRUE(o.midi.merge);
  EXPECT_FALSE(o.midi.keep_tempo);
  EXPECT_FALSE(o.midi.keep_meter);
  ASSERT_EQ(open_file(song, path("a.mid"), o, instruments), 1);
  EXPECT_EQ(song.patinfo[4].block[0].status, 0x90);
  // Track 0 keeps just its end record, as the import began at track index 4.
  EXPECT_EQ(song.patinfo[0].num_events, 1u);
}

TEST_F(OpenFile, SaysWhatItFoundSoASummaryNeedsNoSecondRead) {
  write_bytes(path("a.mid"), midi);
  OpenedFile opened;
  ASSERT_EQ(open_file(song, path("a.mid"), {}, instruments, &opened), 1);
  EXPECT_EQ(opened.kind, FileKind::MidiFile);
  EXPECT_TRUE(opened.midi.found);
  EXPECT_EQ(opened.midi.format, 0);
  EXPECT_EQ(opened.midi.ntrks, 1);
  EXPECT_EQ(opened.midi.division, 480);
  ASSERT_EQ(write_song_file(song, path("real.sng")), 1);
  // The same OpenedFile is passed again, so its kind must be replaced and not left from the MIDI
  // file.
  ASSERT_EQ(open_file(song, path("real.sng"), {}, instruments, &opened), 1);
  EXPECT_EQ(opened.kind, FileKind::SongFile);
}

// Sparse files: nothing of their size is written or read.
TEST_F(OpenFile, FilesBeyondTheSizeLimitAreRefusedBeforeAnyRead) {
  for (const char* name : {"huge.mid", "huge.sng"}) {
    const std::string file = path(name);
    write_bytes(file, midi);
    // One byte over the limit; the file still begins with valid MIDI data, so its size is the
    // reason for the refusal.
    std::filesystem::resize_file(file, FILE_SIZE_LIMIT + 1);
    SongBox box;
    set_track(box.song, 0, {make_event(0x90, 0, 60, 100), end_event(480)});
    EXPECT_EQ(open_file(box.song, file, {}, instruments), 0) << name;
    EXPECT_EQ(box.texts(),
              std::vector<std::string>{"This file is too large to be a song (more than 512 MB)."})
        << name;
    // The note and end record are still there: this refusal leaves the song as it was and does not
    // start a new one.
    EXPECT_EQ(box.song.patinfo[0].num_events, 2u) << name;
    std::filesystem::remove(file);
  }
}

TEST_F(OpenFile, TrackOutsideTheSongIsAnError) {
  for (const char* bad : {"0", "65", "two", ""}) {
    std::vector<std::string> words = {"--track", bad};
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(w.data());
    OpenOptions o;
    std::string error;
    size_t i = 0;
    // A bad value still returns true, because the word was recognised as an option. A caller must
    // look at error as well as the result.
    EXPECT_TRUE(take_open_option(args, i, o, error));
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
}  // namespace morvane::files::test
