// The session's sequences: Open of each file kind takes every follow-up step once, a failed
// open says so, New and Save leave what File > New and File > Save leave.
#include "session/session.h"

#include <fstream>

#include "commands/command_table.h"
#include "files/tests/old_file_builder.h"
#include "files/tests/test_support.h"
#include "session/tests/session_fixture.h"
#include "testing/track_setup.h"

namespace morvane::session::test {
namespace {

using files::test::Bytes;

// Drives a session through open, new, save, set-up and autosave, and checks what they leave in the
// session, on disk and among the host's notices. For the open tests, prepare writes the given
// bytes with a comment file beside them, starts the engine, makes an undoable edit and clears the
// recorded notices and driver calls. expect_follow_up then counts what was recorded since, so
// nothing but the open may run between the two. The tests that use SessionFixture directly set the
// session's fields by hand instead.
Bytes midi_file() {
  using namespace files::test;
  Bytes track = {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0};
  const Bytes end = end_of_track();
  track.insert(track.end(), end.begin(), end.end());
  return cat({header(0, 1, 480), chunk(track)});
}

struct OpenTest : SessionFixture {
  // A file of the kind beside its comments, with an edit to undo beforehand, so that every
  // follow-up step has something to do.
  std::string prepare(const std::string& name, const Bytes& bytes) {
    const std::string file = path(name);
    files::test::write_bytes(file, bytes);
    // The stream is a temporary, so the comment file is flushed and closed when this statement
    // ends, before the session reads it.
    std::ofstream(files::comment_path(file)) << "Take two";
    start();
    morvane::testing::set_track_events(session.song, 0, {song::Event{0x90, 0, 60, 100}}, 480);
    // Gives the session something to undo, so that expect_follow_up can tell that the open emptied
    // the undo.
    EXPECT_EQ(commands::CommandTable::run(commands::CMD_CLEAR, session, dialogs), 1);
    EXPECT_TRUE(session.undo.undo_valid());
    // Both records are cleared last. Otherwise the notices and tempo sends of the start-up and of
    // the clear command would be counted as the open's own.
    host.notices.clear();
    driver->calls.clear();
    return file;
  }
  // Compares whole notices, payload included: a refresh of one track is not counted as a refresh
  // of all tracks.
  size_t count(const ViewNotice& n) const {
    return std::count(host.notices.begin(), host.notices.end(), n);
  }
  size_t tempo_sends() const {
    size_t n = 0;
    // The comparison adds 1 for a tempo parameter and 0 for any other one, so unrelated set_param
    // calls do not disturb the count.
    for (const auto& c : driver->calls_named("set_param")) n += c.args[0] == MX_PARAM_TEMPO;
    return n;
  }
  // The file must come from prepare, because the comment text expected here is the one written
  // there. The counts are exact: a step that is skipped gives 0, one that runs twice gives 2, and
  // both fail.
  void expect_follow_up(const std::string& file, files::FileKind kind) {
    EXPECT_EQ(session.file_name, file);
    EXPECT_EQ(session.file_kind, kind);
    EXPECT_EQ(session.title(), "Morvane - " + file);
    EXPECT_FALSE(session.song.song_modified);
    EXPECT_FALSE(session.undo.undo_valid());
    EXPECT_STREQ(session.comments.data(), "Take two");
    EXPECT_EQ(tempo_sends(), 1u);
    // Checks only that the two keys agree. The tests whose file carries a known key check its
    // value as well.
    EXPECT_EQ(session.keys.key, session.song.seqinfo.key);
    EXPECT_EQ(count(ViewNotice::refresh(ALL_TRACKS, true)), 1u);
    EXPECT_EQ(count(ViewNotice{NoticeKind::SongReplaced}), 1u);
    EXPECT_EQ(count(ViewNotice{NoticeKind::Faders}), 1u);
    EXPECT_EQ(count(ViewNotice{NoticeKind::Title}), 1u);
  }
};

TEST_F(OpenTest, SongFileTakesEveryFollowUpStepOnce) {
  // A song file written by the session itself, with key D major.
  session.song.seqinfo.key = 2;
  morvane::testing::set_track_events(session.song, 1, {song::Event{0x90, 0, 62, 90}}, 960);
  ASSERT_EQ(session.save_as(path("written.sng")), 1);
  const Bytes bytes = files::test::read_bytes(path("written.sng"));
  // Replaces the song in memory, so that the key and the events checked at the end have to come
  // from the file.
  session.new_song();
  const std::string file = prepare("kept.sng", bytes);
  ASSERT_EQ(session.open(file), 1);
  expect_follow_up(file, files::FileKind::SongFile);
  EXPECT_EQ(session.keys.key, 2);
  // One event was laid down but 2 are counted, so num_events includes a record beyond the events
  // passed to set_track_events.
  EXPECT_EQ(session.song.patinfo[1].num_events, 2u);
}

TEST_F(OpenTest, OlderSongFileTakesEveryFollowUpStepOnce) {
  const std::string file = prepare("older.sng", files::test::OldFile{}.bytes());
  ASSERT_EQ(session.open(file), 1);
  expect_follow_up(file, files::FileKind::OldSongFile);
  // The key comes from a default OldFile, so this number has to follow the builder if its default
  // changes.
  EXPECT_EQ(session.keys.key, 3);
}

TEST_F(OpenTest, MidiFileTakesEveryFollowUpStepOnce) {
  const std::string file = prepare("import.mid", midi_file());
  ASSERT_EQ(session.open(file), 1);
  expect_follow_up(file, files::FileKind::MidiFile);
  // The note-on, the note-off and the end of track in midi_file make up the 3.
  EXPECT_EQ(session.song.patinfo[0].num_events, 3u);
}

TEST_F(OpenTest, AFileThatCannotBeOpenedKeepsTheSongAndItsName) {
  // A name and a modified flag are set beforehand, so that a failed open which had already begun
  // to reset the session would be noticed.
  session.file_name = "before.sng";
  session.song.song_modified = true;
  EXPECT_EQ(session.open(path("missing.sng")), 0);
  EXPECT_EQ(session.file_name, "before.sng");
  EXPECT_TRUE(session.song.song_modified);
  EXPECT_FALSE(host.texts().empty());
}

TEST_F(SessionFixture, NewSongClearsNameCommentsAndChanges) {
  session.file_name = "old.sng";
  files::set_comment_text(session.comments, "old");
  session.song.song_modified = true;
  session.new_song();
  // The title shows this text in place of a file name when file_name is empty.
  EXPECT_EQ(session.title(), "Morvane - (untitled)");
  EXPECT_STREQ(session.comments.data(), "");
  EXPECT_FALSE(session.song.song_modified);
}

// File > New asks first about unsaved changes: Cancel keeps everything, No discards them.
TEST_F(SessionFixture, NewAsksAboutUnsavedChanges) {
  session.file_name = "song.sng";
  session.song.song_modified = true;
  dialogs.answer = ANSWER_CANCEL;
  EXPECT_EQ(commands::CommandTable::run(commands::CMD_NEW, session, dialogs), 0);
  EXPECT_EQ(session.file_name, "song.sng");
  // The list holds exactly one entry, so the question was asked once and no other dialog came up.
  // The number is that of the message.
  EXPECT_EQ(dialogs.opened, std::vector<std::string>{"confirm 67"});
  dialogs.answer = ANSWER_NO;
  EXPECT_EQ(commands::CommandTable::run(commands::CMD_NEW, session, dialogs), 1);
  EXPECT_TRUE(session.file_name.empty());
}

// Save As onto an existing file asks message 74; No writes nothing.
TEST_F(SessionFixture, SaveAsAsksBeforeReplacingAFile) {
  // These fields answer the file dialog in the user's place. path_exists claims a file that is not
  // on disk, so a file found there later can only have been written by the command.
  dialogs.path = path("exists.sng");
  dialogs.path_exists = true;
  dialogs.answer = ANSWER_NO;
  EXPECT_EQ(commands::CommandTable::run(commands::CMD_SAVE_AS, session, dialogs), 0);
  EXPECT_FALSE(std::filesystem::exists(dialogs.path));
  dialogs.answer = ANSWER_YES;
  EXPECT_EQ(commands::CommandTable::run(commands::CMD_SAVE_AS, session, dialogs), 1);
  EXPECT_TRUE(std::filesystem::exists(dialogs.path));
  EXPECT_EQ(session.file_name, dialogs.path);
  // No comments: no empty comment file beside the song.
  EXPECT_FALSE(std::filesystem::exists(files::comment_path(dialogs.path)));
}

// A set-up names the instrument database: it becomes this session's, and New songs take its
// name; another session's database is its own.
TEST_F(SessionFixture, SetupLoadsTheSessionsOwnInstrumentDatabase) {
  start();
  // This database is only written to disk and never handed to the session, so Harp can reach the
  // session only by being loaded.
  files::InstrumentDb studio;
  files::add_instrument(studio, files::make_instrument("Harp", 0, 5, 47, 0));
  ASSERT_EQ(files::save_instrument_db(studio, host, "studio.db"), 1);
  session.song.instrument_db_name = "studio.db";
  ASSERT_EQ(session.write_setup(path("studio.cfg")), 1);
  // Changed after the set-up is written, so that the name studio.db has to come back from the
  // set-up file.
  session.song.instrument_db_name = "other.db";
  // Shares the host and the directory with the first session and exists before the set-up is read,
  // so it would show a database kept in common.
  Session other{host, scratch_dir().string()};

  ASSERT_EQ(session.read_setup(path("studio.cfg")), 1);
  ASSERT_EQ(session.instruments.records.size(), 1u);
  EXPECT_EQ(files::instrument_name(session.instruments.records.front()), "Harp");
  session.new_song();
  EXPECT_EQ(session.song.instrument_db_name, "studio.db");
  EXPECT_TRUE(other.instruments.records.empty());
  EXPECT_EQ(other.instruments.default_name, "instrmnt.db");
}

TEST_F(SessionFixture, AutosaveEveryIntervalMinutes) {
  session.user.autosave = 1;
  session.user.interval = 2;
  session.file_name = path("auto.sng");
  session.song.song_modified = true;
  // With an interval of 2, the first tick brings the count to 1 and writes nothing; the second
  // reaches the interval and saves.
  session.minute_tick();
  EXPECT_FALSE(std::filesystem::exists(session.file_name));
  session.minute_tick();
  EXPECT_TRUE(std::filesystem::exists(session.file_name));
  // An autosave is not the user's own save: the song still counts as modified afterwards.
  EXPECT_TRUE(session.song.song_modified);
}

}  // namespace
}  // namespace morvane::session::test
