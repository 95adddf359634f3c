// The undo file: what a snapshot holds, where it lives, and restores that refuse a damaged
// file without touching the song.
#include "song/undo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "song/CONDUCT.h"
#include "song/tests/song_fixture.h"

namespace morvane::song {
namespace {

namespace fs = std::filesystem;

class UndoTest : public SongTest {
 protected:
  UndoTest() {
    std::string pattern = (fs::temp_directory_path() / "morvane-undo-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    undo = std::make_unique<UndoFile>(dir);
  }
  ~UndoTest() override {
    undo.reset();
    fs::remove_all(dir);
  }
  void select_only(int t) {
    for (auto& info : song.trkinfo) info.selected = 0;
    song.trkinfo[t].selected = 1;
    song.cur_track = t;
  }
  void truncate_file(uintmax_t size) { fs::resize_file(undo->path(), size); }
  fs::path user_dir() const { return fs::path(dir) / ("morvane-" + std::to_string(geteuid())); }

  std::string dir;
  std::unique_ptr<UndoFile> undo;
};

TEST_F(UndoTest, RestoreGivesBackEventsSysexSettingsAndTheConductor) {
  const uint8_t data[] = {1, 2, 3, 4, 5};
  Event sx = make_event(SYSEX, 10);
  sx.set_sysex_ref(song.sysex.build_from(data));
  set_track(3, {make_event(0x90, 0, 60, 100), sx, make_event(0x90, 50, 60, 0)}, 1920);
  select_only(3);
  set_text_field(song.trkinfo[3].name, "Bass");
  ASSERT_EQ(undo->undo_snapshot(song, "Edit"), 1);
  EXPECT_EQ(undo->menu_text(), "Undo Edit\tAlt+Bksp");

  const auto before = track(3);
  const uint32_t conductor_before = song.conductor_count;
  clear_track(song, 3);
  set_text_field(song.trkinfo[3].name, "Changed");
  kill_tempo_map(song);
  ASSERT_EQ(conductor_insert(song, 960, TEMPO_POINT, 90), 1);

  ASSERT_EQ(undo->undo_restore(song), 1);
  const auto after = track(3);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(song.sysex.bytes(after[1].sysex_ref()), std::vector<uint8_t>(data, data + 5));
  EXPECT_EQ(text_field(song.trkinfo[3].name), "Bass");
  EXPECT_EQ(song.conductor_count, conductor_before);
  EXPECT_FALSE(undo->undo_valid());
  EXPECT_EQ(undo->menu_text(), "Undo \tAlt+Bksp");
}

TEST_F(UndoTest, TheFileLivesInAPrivateDirectoryOfTheSessionsInsideTheUsers) {
  ASSERT_EQ(undo->undo_snapshot(song, "Edit"), 1);
  const fs::path session = fs::path(undo->path()).parent_path();
  EXPECT_EQ(session.parent_path(), user_dir());
  for (const fs::path& d : {session, user_dir()}) {
    struct stat st {};
    ASSERT_EQ(lstat(d.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  EXPECT_EQ(fs::path(undo->path()).filename(), "morvane.und");
  struct stat st {};
  ASSERT_EQ(stat(undo->path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
  // 64 settings records, 64 counts, the current track's end record, the conductor.
  EXPECT_EQ(st.st_size, 12288 + 512 + 8 + 2 + 7 * static_cast<off_t>(song.conductor_count));
}

// Two sessions of the program at once: each undoes its own edit, and the end of one leaves
// the other's snapshot in place.
TEST_F(UndoTest, TwoSessionsKeepUndoFilesOfTheirOwn) {
  Song other;
  other.host = &host;
  testing::set_track_events(other, 0, {make_event(0x90, 0, 72, 90), make_event(0x90, 40, 72, 0)},
                            0);
  set_track(0, {make_event(0x90, 0, 60, 100), make_event(0x90, 50, 60, 0)});
  select_only(0);
  other.trkinfo[0].selected = 1;
  const auto ours = track(0);
  const auto theirs = std::vector<Event>(other.patinfo[0].begaddr(),
                                         other.patinfo[0].begaddr() + other.patinfo[0].num_events);
  auto second = std::make_unique<UndoFile>(dir);
  ASSERT_EQ(undo->undo_snapshot(song, "Edit"), 1);
  ASSERT_EQ(second->undo_snapshot(other, "Transpose"), 1);
  EXPECT_NE(undo->path(), second->path());
  EXPECT_EQ(fs::path(undo->path()).filename(), fs::path(second->path()).filename());
  clear_track(other, 0);
  ASSERT_EQ(second->undo_restore(other), 1);
  EXPECT_EQ(std::vector<Event>(other.patinfo[0].begaddr(),
                               other.patinfo[0].begaddr() + other.patinfo[0].num_events),
            theirs);
  second.reset();
  clear_track(song, 0);
  ASSERT_EQ(undo->undo_restore(song), 1);
  EXPECT_EQ(track(0), ours);
  EXPECT_TRUE(host.boxes.empty());
}

// A link planted where the session's file goes is replaced, never followed, never read, and
// left alone when the session ends.
TEST_F(UndoTest, APlantedLinkIsNeitherFollowedNorRead) {
  const fs::path target = fs::path(dir) / "target";
  std::ofstream(target) << "precious";
  const auto plant = [&] {
    fs::remove(undo->path());
    fs::create_symlink(target, undo->path());
  };
  ASSERT_EQ(undo->undo_snapshot(song, "Edit"), 1);
  plant();
  ASSERT_EQ(undo->undo_snapshot(song, "Edit"), 1);
  EXPECT_FALSE(fs::is_symlink(undo->path()));
  plant();
  EXPECT_EQ(undo->undo_restore(song), 0);
  const std::string link = undo->path();
  undo.reset();
  EXPECT_TRUE(fs::is_symlink(link));
  std::ifstream in(target);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "precious");
}

// The end of a session removes its own file and directory and nothing else: not a file
// of the same name planted in the user's directory (the name sessions once shared), and
// nothing at all when it never took a snapshot.
TEST_F(UndoTest, EndingASessionRemovesOnlyWhatItMade) {
  const fs::path target = fs::path(dir) / "target";
  std::ofstream(target) << "precious";
  fs::create_directory(user_dir());
  fs::permissions(user_dir(), fs::perms::owner_all);
  const fs::path shared_name = user_dir() / "morvane.und";
  fs::create_symlink(target, shared_name);
  undo.reset();
  EXPECT_TRUE(fs::is_symlink(shared_name));
  undo = std::make_unique<UndoFile>(dir);
  ASSERT_EQ(undo->undo_snapshot(song, "Edit"), 1);
  const fs::path session = fs::path(undo->path()).parent_path();
  undo.reset();
  EXPECT_FALSE(fs::exists(session));
  EXPECT_TRUE(fs::is_symlink(shared_name));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_TRUE(fs::is_directory(user_dir()));
}

// The shared name taken by something that is not a private directory of ours: another
// user's directory, one of ours that others may enter, a link to one of ours, a file. The
// snapshot goes to a fresh private directory beside it, kept for the session and removed at
// the end, and the thing found is left exactly as it was.
TEST_F(UndoTest, ATakenDirectoryNameFallsBackToAFreshPrivateDirectory) {
  const fs::path shared = user_dir();
  const fs::path elsewhere = fs::path(dir) / "elsewhere";
  const auto plant = [&](int kind) {
    switch (kind) {
      case 0:  // another user's
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms::owner_all);
        ASSERT_EQ(chown(shared.c_str(), 4321, 4321), 0);
        break;
      case 1:  // ours, but open to everyone
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms::all);
        break;
      case 2:  // a link to a private directory of ours
        fs::create_directory(elsewhere);
        fs::permissions(elsewhere, fs::perms::owner_all);
        fs::create_directory_symlink(elsewhere, shared);
        break;
      default:
        std::ofstream(shared) << "not a directory";
    }
  };
  set_track(0, {make_event(0x90, 0, 60, 100), make_event(0x90, 50, 60, 0)});
  select_only(0);
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    fs::remove_all(shared);
    fs::remove_all(elsewhere);
    plant(kind);
    struct stat planted {};
    ASSERT_EQ(lstat(shared.c_str(), &planted), 0);
    std::string fallback;
    {
      UndoFile file(dir);
      ASSERT_EQ(file.undo_snapshot(song, "Edit"), 1);
      fallback = fs::path(file.path()).parent_path();
      EXPECT_NE(fallback, shared.string());
      EXPECT_EQ(fs::path(fallback).filename().string().rfind(shared.filename().string() + "-", 0),
                0u);
      struct stat st {};
      ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      ASSERT_EQ(file.undo_snapshot(song, "Edit"), 1);
      EXPECT_EQ(fs::path(file.path()).parent_path(), fallback);
      clear_track(song, 0);
      ASSERT_EQ(file.undo_restore(song), 1);
      EXPECT_EQ(song.patinfo[0].num_events, 3u);
    }
    EXPECT_FALSE(fs::exists(fallback));
    struct stat after {};
    ASSERT_EQ(lstat(shared.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, planted.st_mode);
    EXPECT_EQ(after.st_uid, planted.st_uid);
    EXPECT_FALSE(fs::exists(shared / "morvane.und"));
    EXPECT_TRUE(host.boxes.empty());
  }
}

TEST_F(UndoTest, ADirectoryThatCannotBeMadeIsReportedAndTheEditGoesOn) {
  UndoFile bad(dir + "/missing/deeper");
  EXPECT_EQ(bad.undo_snapshot(song, "Edit"), 0);
  EXPECT_FALSE(bad.undo_valid());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find(bad.path()), std::string::npos);
}

TEST_F(UndoTest, AShortOrDamagedFileIsRefusedAndTheSongStaysAsItIs) {
  set_track(0, {make_event(0x90, 0, 60, 100), make_event(0x90, 50, 60, 0)});
  select_only(0);
  const auto cut_at = [&](uintmax_t size) {
    EXPECT_EQ(undo->undo_snapshot(song, "Edit"), 1);
    truncate_file(size);
  };
  const uintmax_t full = 12288 + 512 + 24 + 2 + 7 * song.conductor_count;
  for (uintmax_t size :
       {uintmax_t{0}, uintmax_t{12288}, uintmax_t{12800 + 20}, full - 1, full + 3}) {
    cut_at(size);
    clear_track(song, 0);
    EXPECT_EQ(undo->undo_restore(song), 0) << "size " << size;
    EXPECT_EQ(song.patinfo[0].num_events, 1u) << "size " << size;
    set_track(0, {make_event(0x90, 0, 60, 100), make_event(0x90, 50, 60, 0)});
  }
  // A track whose saved count runs past what the file holds.
  ASSERT_EQ(undo->undo_snapshot(song, "Edit"), 1);
  {
    std::fstream f(undo->path(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(12288 + 4);
    const uint32_t huge = 0x7FFFFFFF;
    f.write(reinterpret_cast<const char*>(&huge), 4);
  }
  EXPECT_EQ(undo->undo_restore(song), 0);
  EXPECT_EQ(song.patinfo[0].num_events, 3u);
}

TEST_F(UndoTest, TracksNotSelectedAtTheSnapshotKeepTheirState) {
  set_track(1, {make_event(0xB0, 0, 7, 100)});
  set_track(2, {make_event(0xB0, 0, 7, 50)});
  select_only(1);
  ASSERT_EQ(undo->undo_snapshot(song, "Edit"), 1);
  clear_track(song, 1);
  clear_track(song, 2);
  ASSERT_EQ(undo->undo_restore(song), 1);
  EXPECT_EQ(song.patinfo[1].num_events, 2u);
  EXPECT_EQ(song.patinfo[2].num_events, 1u);
}

TEST(UndoDirectory, TmpWinsOverTemp) {
  const char* tmp = getenv("TMP");
  const char* temp = getenv("TEMP");
  const std::string saved_tmp = tmp ? tmp : "", saved_temp = temp ? temp : "";
  setenv("TMP", "/first", 1);
  setenv("TEMP", "/second", 1);
  EXPECT_EQ(temp_dir_from_environment(), "/first");
  unsetenv("TMP");
  EXPECT_EQ(temp_dir_from_environment(), "/second");
  unsetenv("TEMP");
  EXPECT_FALSE(temp_dir_from_environment().empty());
  if (tmp) setenv("TMP", saved_tmp.c_str(), 1);
  if (temp) setenv("TEMP", saved_temp.c_str(), 1);
}

}  // namespace
}  // namespace morvane::song
