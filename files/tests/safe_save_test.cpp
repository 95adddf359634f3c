// Saving never loses the previous file: a save that fails part way or is ended by a signal
// leaves the old file and no temporary file behind, and shows its message; a save keeps the
// file's mode, owner, other names and the links that point at it; song and MIDI saves fail
// alike.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "files/LOADFILE.h"
#include "files/safe_file_writer.h"
#include "files/smf_writer.h"
#include "files/tests/test_support.h"

namespace morvane::files::test {
namespace {

using namespace song;

// Limits the size of files this process may write, for one scope.
class FileSizeLimit {
 public:
  // Going over RLIMIT_FSIZE raises SIGXFSZ, which would end the test process. With the signal
  // ignored, the write fails with an error instead, and the code that saves has to handle it.
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    // Only the soft limit is lowered; the hard limit stays, so the destructor may raise the soft
    // one again without privileges.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

// Every test starts with an empty folder, so a listing of it shows exactly what a save left
// behind, including stray temporary or backup files. The member dir is initialised before the
// constructor body runs and can be used there.
struct SafeSave : SongFixture {
  SafeSave() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  // Directory order is unspecified, so tests that expect several names compare the count or sort
  // the list first.
  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    return names;
  }
  std::filesystem::path dir = scratch_dir() / "safe";
};

TEST_F(SafeSave, FailedSongSaveKeepsThePreviousFile) {
  const std::string file = (dir / "song.sng").string();
  write_bytes(file, Bytes(100, 0xAB));
  set_track(song, 0, {make_event(0x90, 0, 60, 100), end_event(480)});
  {
    // Even an empty song takes 13537 bytes, so a limit of 4096 makes the save fail part way.
    FileSizeLimit limit(4096);
    EXPECT_EQ(write_song_file(song, file), 0);
  }
  EXPECT_EQ(read_bytes(file), Bytes(100, 0xAB));
  EXPECT_EQ(folder(), std::vector<std::string>{"song.sng"});
  EXPECT_EQ(texts(),
            std::vector<std::string>{"Error writing to disk. File not successfully saved."});
}

TEST_F(SafeSave, FailedMidiExportKeepsThePreviousFile) {
  const std::string file = (dir / "song.mid").string();
  write_bytes(file, Bytes(10, 0x11));
  std::vector<Event> many;
  // Each note needs at least three bytes in the track (delta time and two data bytes), so 5000 of
  // them go far beyond the 1024 byte limit.
  for (uint32_t i = 0; i < 5000; ++i) many.push_back(make_event(0x90, i, 60, 100));
  many.push_back(end_event(5000));
  set_track(song, 0, many);
  {
    FileSizeLimit limit(1024);
    // Exporting reports failure as -1 and shows nothing, while saving returns 0 and shows the
    // message. That is why both calls together leave a single text.
    EXPECT_EQ(export_midi_file(song, file, {}), -1);
    EXPECT_EQ(save_midi_file(song, file, {}), 0);
  }
  EXPECT_EQ(read_bytes(file), Bytes(10, 0x11));
  EXPECT_EQ(folder(), std::vector<std::string>{"song.mid"});
  EXPECT_EQ(texts(),
            std::vector<std::string>{"Error writing to disk. File not successfully saved."});
}

TEST_F(SafeSave, SaveKeepsTheModeOfTheFileItReplaces) {
  const std::string file = (dir / "song.sng").string();
  write_bytes(file, Bytes(3, 0));
  ::chmod(file.c_str(), 0640);
  ASSERT_EQ(write_song_file(song, file), 1);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits. A new file under the common umask 022 would have 0644, so
  // 0640 shows that the old mode was carried over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(read_bytes(file).size(), 13537u);
}

TEST_F(SafeSave, SaveThroughALinkReplacesTheFileItNames) {
  const std::string real = (dir / "real.sng").string();
  const std::string link = (dir / "link.sng").string();
  write_bytes(real, Bytes(3, 0));
  std::filesystem::create_symlink(real, link);
  ASSERT_EQ(write_song_file(song, link), 1);
  // Renaming a new file over the link's own path would turn the link into a plain file and leave
  // real.sng with its old three bytes.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_bytes(real).size(), 13537u);
}

// Serves as both user and group id. The system calls take bare numbers, so no account with this id
// has to exist.
constexpr uid_t OTHER_USER = 65534;

// Runs check as a user who is not root, in a child process when the tests run as root, so
// that folder and file permissions hold; check returns 0 when all it expects holds.
int as_ordinary_user(const std::function<int()>& check) {
  // Root passes permission checks on folders and files, so the check is only run directly when the
  // process is not root.
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first: after setuid the process no longer has the right to change it. Exit
    // code 90 marks a failed switch and stays apart from the small codes that the checks return.
    if (::setgid(OTHER_USER) != 0 || ::setuid(OTHER_USER) != 0) ::_exit(90);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Adding 100 keeps a death by signal apart from a returned code; signal 11, for example, gives
  // 111. Test expectations that fail in the child would not reach the parent, so checks report
  // through this number.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// How a child process that started a save ended.
int ended_by(const std::function<void()>& save) {
  // The save runs in a child so that the signal ends that process and not the tests. A result of 0
  // means the child reached its normal exit, so no signal ended it.
  const pid_t child = ::fork();
  if (child == 0) {
    save();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

using Save = std::function<int(Song&, const std::string&)>;
// Gives both kinds of save one signature, so the same expectations can run over each of them.
const std::pair<const char*, Save> SAVES[] = {
    {"song file", [](Song& s, const std::string& p) { return write_song_file(s, p); }},
    {"MIDI file", [](Song& s, const std::string& p) { return save_midi_file(s, p, {}); }},
};

TEST_F(SafeSave, SongAndMidiSavesThatCannotStartNameTheFolderThatIsTheCause) {
  // Neither no nor such exists; the message is expected to name the whole parent folder of the
  // target.
  const std::string missing = (dir / "no" / "such").string();
  for (const auto& [kind, save] : SAVES) {
    SongBox box;
    EXPECT_EQ(save(box.song, missing + "/song.x"), 0) << kind;
    ASSERT_EQ(box.host.boxes.size(), 1u) << kind;
    EXPECT_EQ(box.host.boxes[0].caption, "File Error") << kind;
    EXPECT_EQ(box.host.boxes[0].text, "No such file or directory: " + missing) << kind;
  }
  // Mode 0555 lets anyone list and enter the folder, but creating a file in it fails for a user
  // who is not root.
  const std::filesystem::path closed = dir / "closed";
  std::filesystem::create_directories(closed);
  ::chmod(closed.c_str(), 0555);
  EXPECT_EQ(
      as_ordinary_user([&] {
        // The return codes tell which step went wrong: 1 for a save that did not fail, 2 for a
        // wrong message and 3 for a file left in the folder.
        for (const auto& [kind, save] : SAVES) {
          SongBox box;
          if (save(box.song, (closed / "new.x").string()) != 0) return 1;
          if (box.texts() != std::vector<std::string>{"Permission denied: " + closed.string()})
            return 2;
        }
        return std::filesystem::is_empty(closed) ? 0 : 3;
      }),
      0);
}

TEST_F(SafeSave, HardLinkedFileIsWrittenInPlaceForEveryName) {
  const std::string file = (dir / "a.sng").string();
  write_bytes(file, Bytes(3, 0));
  std::filesystem::create_hard_link(file, dir / "b.sng");
  struct stat before {};
  ::stat(file.c_str(), &before);
  ASSERT_EQ(write_song_file(song, file), 1);
  struct stat after {};
  ::stat(file.c_str(), &after);
  // A rename would give a.sng a new inode and leave b.sng with the old content. The same inode and
  // a link count of 2 show that the existing file was written.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(read_bytes(dir / "b.sng").size(), 13537u);
  EXPECT_EQ(folder().size(), 2u);  // no backup copy left
}

TEST_F(SafeSave, FailedInPlaceWriteGivesThePreviousContentBack) {
  const std::string file = (dir / "a.sng").string();
  write_bytes(file, Bytes(100, 0xAB));
  std::filesystem::create_hard_link(file, dir / "b.sng");
  set_track(song, 0, {make_event(0x90, 0, 60, 100), end_event(480)});
  {
    // The previous 100 bytes fit under the limit, so they can be written back while it still
    // holds, although the new song cannot be written in full.
    FileSizeLimit limit(4096);
    EXPECT_EQ(write_song_file(song, file), 0);
  }
  EXPECT_EQ(read_bytes(file), Bytes(100, 0xAB));
  EXPECT_EQ(read_bytes(dir / "b.sng"), Bytes(100, 0xAB));
  EXPECT_EQ(folder().size(), 2u);
  EXPECT_EQ(texts(),
            std::vector<std::string>{"Error writing to disk. File not successfully saved."});
}

TEST_F(SafeSave, DanglingLinkGetsTheFileItNames) {
  const std::string link = (dir / "link.sng").string();
  // The target is relative, so it is resolved from the folder of the link and not from the working
  // directory.
  std::filesystem::create_symlink("made.sng", link);
  ASSERT_EQ(write_song_file(song, link), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_bytes(dir / "made.sng").size(), 13537u);
}

TEST_F(SafeSave, SaveToADeviceWritesThroughItAndLeavesItADevice) {
  ASSERT_EQ(write_song_file(song, "/dev/null"), 1);
  // When run as root, a rename onto this path could replace the device with a regular file, so the
  // save has to write through it.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_TRUE(texts().empty());
}

TEST_F(SafeSave, AnotherUsersFileKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::string file = (dir / "theirs.sng").string();
  write_bytes(file, Bytes(3, 0));
  ASSERT_EQ(::chown(file.c_str(), OTHER_USER, OTHER_USER), 0);
  ASSERT_EQ(write_song_file(song, file), 1);
  struct stat st {};
  ::stat(file.c_str(), &st);
  // A replacement file made by root would belong to root, so the save must either pass on the
  // owner and group or write in place.
  EXPECT_EQ(st.st_uid, OTHER_USER);
  EXPECT_EQ(st.st_gid, OTHER_USER);
  EXPECT_EQ(read_bytes(file).size(), 13537u);
}

TEST_F(SafeSave, WritableFileInAFolderWeCannotWriteIsSavedInPlace) {
  const std::filesystem::path closed = dir / "closed";
  std::filesystem::create_directories(closed);
  const std::filesystem::path backups = dir / "tmp";
  std::filesystem::create_directories(backups);
  const std::string file = (closed / "song.sng").string();
  // The file is created before the folder is closed, since a user who is not root could not add it
  // afterwards.
  write_bytes(file, Bytes(3, 0));
  ::chmod(file.c_str(), 0666);
  ::chmod(closed.c_str(), 0555);
  ::chmod(backups.c_str(), 0777);
  // No temporary file can be made beside the target, so the song is written in place and the
  // backup goes elsewhere. TMPDIR points to a folder open to all, where the check can see whether
  // the backup was removed.
  EXPECT_EQ(as_ordinary_user([&] {
              ::setenv("TMPDIR", backups.c_str(), 1);
              SongBox box;
              if (write_song_file(box.song, file) != 1) return 1;
              if (read_bytes(file).size() != 13537u) return 2;
              return std::filesystem::is_empty(backups) ? 0 : 3;  // the backup copy is gone
            }),
            0);
}

TEST_F(SafeSave, SignalThatEndsTheProgramMidSaveLeavesThePreviousFile) {
  const std::string file = (dir / "song.sng").string();
  const std::string linked = (dir / "song-link.sng").string();
  const Bytes previous(100, 0xAB);
  const Bytes large(200000, 0x11);  // beyond the write buffer: the target is being written
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    for (bool in_place : {false, true}) {
      // Each of the six rounds, three signals by two ways of writing, needs the previous content
      // and an empty folder again.
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      write_bytes(file, previous);
      // A second name for the file makes the writer work in place, so the previous content has to
      // come back from a backup.
      if (in_place) std::filesystem::create_hard_link(file, linked);
      // The signal ends the child inside this block, so the writer's destructor does not run and
      // cannot do the cleanup. The result must also be the signal itself, not a normal exit after
      // the cleanup.
      EXPECT_EQ(ended_by([&] {
                  SafeFileWriter out(file);
                  out.write(large.data(), large.size());
                  ::raise(number);
                }),
                number);
      EXPECT_EQ(read_bytes(file), previous) << number << in_place;
      EXPECT_EQ(folder().size(), in_place ? 2u : 1u) << number << in_place;
    }
  }
}

TEST_F(SafeSave, NextSaveRemovesWhatAKilledSaveOfOursLeft) {
  // A child that exits at once supplies a process id that was real and is now unused. It must be
  // waited for, because until then the id still belongs to a zombie process.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string d = std::to_string(dead), me = std::to_string(::getpid());
  // The names carry the target, a process id and a number. Leftovers of the dead process for
  // song.sng must go, both .tmp and .bak; those of a running process or for another target must
  // stay.
  for (const std::string& name :
       {".song.sng." + d + ".0.tmp", ".song.sng." + d + ".1.bak", ".song.sng." + me + ".999.tmp",
        ".other.sng." + d + ".0.tmp", std::string("song.sng")})
    write_bytes(dir / name, Bytes(1, 0));
  ASSERT_EQ(write_song_file(song, (dir / "song.sng").string()), 1);
  auto names = folder();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".other.sng." + d + ".0.tmp",
                                             ".song.sng." + me + ".999.tmp", "song.sng"}));
}

}  // namespace
}  // namespace morvane::files::test
