// Every file of the shared MIDI corpus imports without a crash or a hang, damaged ones with
// the message their damage calls for, and every imported song is consistent.
#include <filesystem>

#include "files/smf_reader.h"
#include "files/tests/test_support.h"

namespace morvane::files::test {
namespace {

namespace fs = std::filesystem;
using namespace song;

// Runs the importer over real files on disk. The corpus directory is taken from MORVANE_SHARED, or
// from ../shared when that variable is unset or empty. One test sweeps the directory tree, one
// compares result and messages for named files, and both import through import_file, which also
// walks the song's event blocks. The last test looks at the notes that survive in a single file.
// Where the corpus or that file is absent, the tests skip instead of failing.
fs::path corpus_dir() {
  const char* shared = std::getenv("MORVANE_SHARED");
  return fs::path(shared && *shared ? shared : "../shared") / "corpus";
}

struct Outcome {
  int result;
  std::vector<std::string> messages;
};

// Each call imports into a SongBox of its own, so no file sees what an earlier one left behind.
// The checks do not stop the walk: a bad track is reported and the outcome is still returned.
Outcome import_file(const fs::path& p) {
  SongBox box;
  Outcome o;
  o.result = import_midi_file(box.song, p.string(), {});
  o.messages = box.texts();
  for (int t = 0; t < NUM_TRACKS; ++t) {
    const PatInfo& pi = box.song.patinfo[t];
    EXPECT_TRUE(pi.end_record()->is_end()) << p << " track " << t;
    // num_events counts the end record, which this loop leaves out. Adding 1 on the left keeps a
    // count of zero from wrapping, as num_events - 1 would.
    for (uint32_t i = 0; i + 1 < pi.num_events; ++i) {
      const Event& e = pi.block[i];
      EXPECT_FALSE(e.is_end()) << p;
      // A SYSEX event refers to bytes stored elsewhere, so the 7-bit limit applies to the other
      // events. The OR of both data bytes stays below 0x80 only if each one does.
      if (e.status != SYSEX) {
        EXPECT_LT(e.data1 | e.data2, 0x80) << p;
      }
      if (i > 0 && !(e.time >= pi.block[i - 1].time)) ADD_FAILURE() << p << " unsorted " << t;
    }
  }
  return o;
}

TEST(MidiCorpus, EveryFileImports) {
  const fs::path dir = corpus_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".mid" && ext != ".MID" && ext != ".kar")) continue;
    import_file(e.path());
    ++files;
  }
  // Keeps the sweep from passing when the directory exists but holds few or no MIDI files.
  EXPECT_GT(files, 50);
}

TEST(MidiCorpus, DamagedFilesGiveTheirMessages) {
  const fs::path dir = corpus_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const std::string bad = "Not a MIDI FILE or file is currupted.";
  struct Case {
    const char* file;
    int result;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"jazz-soft-test-midi-files/midi/test-not-a-midi-file.mid", 0, {bad}},
      {"jazz-soft-test-midi-files/midi/test-empty-file.mid", 0, {bad}},
      {"jazz-soft-test-midi-files/midi/test-corrupt-file-missing-byte.mid", 0, {bad}},
      {"jazz-soft-test-midi-files/midi/test-2-tracks-type-2.mid",
       1,
       {"Unsupported Midi file format"}},
      {"jazz-soft-test-midi-files/midi/test-c-major-scale.mid", 1, {}},
      {"jazz-soft-test-midi-files/midi/test-illegal-message-all.mid", 1, {}},
      {"jazz-soft-test-midi-files/midi/test-non-midi-track.mid", 1, {}},
      {"nfroidure_midifile/sounds/MIDIBadHeaderSMTPE.mid", 1, {"SMPTE is not supported"}},
  };
  for (const Case& c : cases) {
    const Outcome o = import_file(dir / c.file);
    EXPECT_EQ(o.result, c.result) << c.file;
    EXPECT_EQ(o.messages, c.messages) << c.file;
  }
}

TEST(MidiCorpus, IllegalMessagesLeaveTheScaleWhole) {
  const fs::path file =
      corpus_dir() / "jazz-soft-test-midi-files/midi/test-illegal-message-all.mid";
  if (!fs::exists(file)) GTEST_SKIP();
  SongBox box;
  ASSERT_EQ(import_midi_file(box.song, file.string(), {}), 1);
  std::vector<uint8_t> keys;
  for (const Rec& r : records(box.song, 0))
    if (r.status == 0x90) keys.push_back(r.data1);
  EXPECT_EQ(keys, (std::vector<uint8_t>{60, 62, 64, 65, 67, 69, 71, 72}));
}

}  // namespace
}  // namespace morvane::files::test
