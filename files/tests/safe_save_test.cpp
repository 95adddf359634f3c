// Saving never loses the previous file: a save that fails part way leaves the old file and
// no temporary file behind, and shows its message; a save keeps the file's mode.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "files/LOADFILE.h"
#include "files/smf_writer.h"
#include "files/tests/test_support.h"

namespace morvane::files::test {
namespace {

using namespace song;

// Limits the size of files this process may write, for one scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

struct SafeSave : SongFixture {
  SafeSave() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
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
  for (uint32_t i = 0; i < 5000; ++i) many.push_back(make_event(0x90, i, 60, 100));
  many.push_back(end_event(5000));
  set_track(song, 0, many);
  {
    FileSizeLimit limit(1024);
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
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(read_bytes(file).size(), 13537u);
}

TEST_F(SafeSave, SaveThroughALinkReplacesTheFileItNames) {
  const std::string real = (dir / "real.sng").string();
  const std::string link = (dir / "link.sng").string();
  write_bytes(real, Bytes(3, 0));
  std::filesystem::create_symlink(real, link);
  ASSERT_EQ(write_song_file(song, link), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_bytes(real).size(), 13537u);
}

TEST_F(SafeSave, SaveIntoAMissingFolderReportsTheFileError) {
  const std::string file = (dir / "no" / "such" / "song.sng").string();
  EXPECT_EQ(write_song_file(song, file), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("song.sng"), std::string::npos);
  EXPECT_EQ(host.boxes[0].caption, "File Error");
}

}  // namespace
}  // namespace morvane::files::test
