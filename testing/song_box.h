// What most core tests start from: a song with a recording host, and private temporary
// directories that go when the test or the test program ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "song/song.h"
#include "testing/test_host.h"

namespace morvane::testing {

// A song with its recording host.
struct SongBox {
  SongBox() { song.host = &host; }
  SongBox(const SongBox&) = delete;
  SongBox& operator=(const SongBox&) = delete;
  std::vector<std::string> texts() const { return host.texts(); }

  TestHost host;
  song::Song song;
};

// A private temporary directory (mode 0700), removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "morvane-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// One private directory for the whole test program, removed when it ends.
inline const std::filesystem::path& scratch_dir() {
  static const TempDir dir;
  static const std::filesystem::path path = dir.path();
  return path;
}

}  // namespace morvane::testing
