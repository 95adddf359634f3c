// Replays every seed and every crash case of the fuzz targets through the readers, so that a
// fault found once by fuzzing stays mended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/targets.h"

namespace morvane::fuzz {
namespace {

namespace fs = std::filesystem;

// Runs the fuzz targets over files on disk as ordinary GoogleTest cases. One test walks the seed
// and crash folders of each entry in all_targets; the other gives a shared corpus to the MIDI
// target alone. A failed check inside a target aborts the process, so it ends the whole test run.
std::vector<uint8_t> bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int replay_folder(const fs::path& dir, Target run) {
  int replayed = 0;
  // A folder that does not exist counts as 0 files, so a target without crash cases still passes.
  if (!fs::is_directory(dir)) return 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::vector<uint8_t> b = bytes_of(entry.path());
    SCOPED_TRACE(entry.path().string());
    run(b.data(), b.size());
    ++replayed;
  }
  return replayed;
}

TEST(FuzzReplay, SeedsAndCrashCasesOfEveryTarget) {
  const fs::path root = MORVANE_FUZZ_DIR;
  for (const NamedTarget& t : all_targets()) {
    SCOPED_TRACE(std::string(t.name));
    replay_folder(root / "seeds" / t.name, t.run);
    replay_folder(root / "crashes" / t.name, t.run);
  }
}

TEST(FuzzReplay, SharedMidiCorpusThroughTheMidiTarget) {
  const char* shared = std::getenv("MORVANE_SHARED");
  const fs::path corpus = fs::path(shared ? shared : MORVANE_FUZZ_DIR "/../../shared") / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
  // A missing corpus skips the test, but one that exists without files fails it.
  EXPECT_GT(replay_folder(corpus, midi_file), 0);
}

}  // namespace
}  // namespace morvane::fuzz
