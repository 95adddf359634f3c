// Fuzz target bodies: each feeds the bytes to one reader of a fresh song, then checks that
// whatever the reader left is a song the rest of the program can rely on, and writes it out
// again so the writers meet the same state.
#include "fuzz/targets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "files/LOADFILE.h"
#include "files/OLDFILE.h"
#include "files/config_file.h"
#include "files/instrument_db.h"
#include "files/layout_file.h"
#include "files/smf_reader.h"
#include "files/smf_writer.h"
#include "song/song.h"
#include "testing/test_host.h"

namespace morvane::fuzz {

namespace {

using namespace song;

// Each target sets up a fresh fixture or host, hands the fuzz bytes to one reader, from memory or
// through a scratch file, and checks what the reader left. A failed check prints its reason to
// stderr and aborts, which libFuzzer records as a crash; a target that reaches its end returns 0.
// check_song holds the rules shared by the targets that load a whole song or its configuration.
// The MIDI, song and layout targets also write the result and read it back.
[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "song left inconsistent: %s\n", what);
  std::abort();
}

// Every track ends in exactly one DATA_END, marks are gone, sysex references are live, the
// conductor ends in its marker and the meter map starts at bar 1.
void check_song(const Song& song) {
  for (const PatInfo& p : song.patinfo) {
    // This test comes first because end_record() and block[i] below need a block with at least one
    // record. broken never returns, so the later checks can rely on the earlier ones.
    if (p.num_events == 0 || !p.block) broken("track without records");
    if (!p.end_record()->is_end()) broken("track not ending in DATA_END");
    // The bound leaves out the last record: with 3 records only 0 and 1 are looked at here, since
    // the DATA_END at 2 is required by the check above and would fail this one.
    for (uint32_t i = 0; i + 1 < p.num_events; ++i) {
      const Event& e = p.block[i];
      if (e.is_end()) broken("DATA_END before the end of a track");
      if (e.is_marked()) broken("marked record left in a track");
      // A reference of 0 is accepted without asking the pool; another value must name a chain the
      // song still holds.
      if (e.is_sysex() && e.sysex_ref() != 0 && !song.sysex.valid(e.sysex_ref()))
        broken("sysex record refers to no chain");
    }
  }
  // The count is checked before it serves as an index below, where a count of 0 would read ahead
  // of the first record.
  if (song.conductor_count == 0 || song.conductor_count > CONDUCTOR_LIMIT)
    broken("conductor count out of range");
  if (song.conductor()[song.conductor_count - 1].status != CONDUCTOR_END)
    broken("conductor without its end marker");
  if (song.metermap.empty() || song.metermap.size() > METERMAP_LIMIT || song.metermap[0].bar != 1)
    broken("meter map");
  for (const TrkInfo& t : song.trkinfo) {
    if (t.mode < MODE_LINEAR || t.mode > MODE_SETUP) broken("track mode");
    if (t.status < STATUS_BLANK || t.status > STATUS_MUTE) broken("track status");
    if (t.chan < 0 || t.chan > 16) broken("track channel");
    // A zero in the last byte guarantees that a string read of either field stops inside it.
    if (t.name[TRACK_NAME_BYTES - 1] || t.instrument[TRACK_NAME_BYTES - 1]) broken("track name");
    for (const Le16& l : t.links)
      if (l < 0 || l > NUM_TRACKS) broken("link");
  }
  if (song.resolution() == 0) broken("resolution");
  if (song.bookmarks.count < 0 || song.bookmarks.count > BOOKMARK_LIMIT) broken("bookmarks");
}

// A scratch file of this process for the readers that take a path.
const std::string& scratch_path(const char* name) {
  // The lambda runs once, on the first call, and also sets the program directory. The process id
  // in the name keeps fuzzers running side by side from overwriting each other's files.
  static std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string d =
        std::string(base && *base ? base : "/tmp") + "/morvane-fuzz-" + std::to_string(::getpid());
    ::mkdir(d.c_str(), 0700);
    files::set_program_directory(d);
    return d;
  }();
  // A std::map never moves its elements, so a returned reference stays good when later names are
  // added; song_file holds two of them at once.
  static std::map<std::string, std::string> paths;
  auto& p = paths[name];
  if (p.empty()) p = dir + "/" + name;
  return p;
}

// Opening with "wb" empties what an earlier run left, so an input of size 0 still gives the reader
// an existing, empty file. fwrite is skipped then because data may be null.
void put_file(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// host is declared before song and so is destroyed after it, which keeps song.host pointing at a
// live object for the whole life of the song.
struct Fixture {
  Fixture() { song.host = &host; }
  testing::TestHost host;
  Song song;
  files::InstrumentDb instruments;
};

}  // namespace

int midi_file(const uint8_t* data, size_t size) {
  Fixture f;
  files::MidiImportOptions options;
  if (size > 0) {
    // The options come from the last byte, which rarely matters to the file's structure.
    const uint8_t o = data[size - 1];
    // For a last byte of 0x1B, bit 0 turns merge on, bit 1 turns keep_tempo off, the clear bit 2
    // leaves keep_meter on, and bit 3 selects track 0x1B >> 4 = 1. A byte shifted by 4 is at most
    // 15, so only tracks 0-15 can be selected.
    options.merge = o & 1;
    options.keep_tempo = !(o & 2);
    options.keep_meter = !(o & 4);
    if (o & 8) f.song.trkinfo[(o >> 4) & 0x3F].selected = 1;
  }
  files::import_midi_bytes(f.song, std::span<const uint8_t>(data, size), options);
  check_song(f.song);
  const std::vector<uint8_t> out = files::midi_file_bytes(f.song, files::MidiExportOptions{});
  Fixture again;
  if (files::import_midi_bytes(again.song, out, files::MidiImportOptions{}) != 1)
    broken("an exported file does not import");
  check_song(again.song);
  return 0;
}

int song_file(const uint8_t* data, size_t size) {
  Fixture f;
  const std::string& path = scratch_path("song.sng");
  put_file(path, data, size);
  // The result is ignored on purpose of the check that follows: damaged bytes may be refused, but
  // the song must be consistent either way.
  files::read_song_file(f.song, path, f.instruments);
  check_song(f.song);
  const std::string& out = scratch_path("written.sng");
  if (!files::write_song_file(f.song, out)) broken("a loaded song cannot be written");
  Fixture again;
  // Loading the program's own output has to return 1 and also show no message box, so a reader
  // that repairs or complains about what the writer made fails here.
  if (files::read_song_file(again.song, out, again.instruments) != 1 || !again.host.boxes.empty()) {
    for (const std::string& t : again.host.texts()) std::fprintf(stderr, "shown: %s\n", t.c_str());
    broken("a written song does not load cleanly");
  }
  check_song(again.song);
  return 0;
}

int old_song_file(const uint8_t* data, size_t size) {
  Fixture f;
  files::read_old_song_bytes(f.song, std::span<const uint8_t>(data, size), f.instruments);
  check_song(f.song);
  return 0;
}

int config_file(const uint8_t* data, size_t size) {
  Fixture f;
  const std::string& path = scratch_path("morvane.cfg");
  put_file(path, data, size);
  files::Directories dirs;
  files::ReadConfiguration(f.song, dirs, path, f.instruments);
  // strnlen returns the limit itself when it finds no zero, so equality means the directory text
  // is not terminated within its array.
  for (const char* d : {dirs.song, dirs.setup, dirs.layout, dirs.mute_map})
    if (strnlen(d, files::DIRECTORY_BYTES) == files::DIRECTORY_BYTES) broken("directory");
  if (f.song.instrument_db_name.size() >= files::INSTRUMENT_DB_NAME_BYTES) broken("db name");
  check_song(f.song);
  return 0;
}

int layout_file(const uint8_t* data, size_t size) {
  testing::TestHost host;
  const std::string& path = scratch_path("morvane.lay");
  put_file(path, data, size);
  files::Layout layout;
  // Bytes that ReadLayout refuses skip the round trip, but the view limit below is checked in both
  // cases.
  if (files::ReadLayout(host, path, layout)) {
    const std::string& out = scratch_path("written.lay");
    files::Layout again;
    if (!files::SaveLayout(host, layout, out) || !files::ReadLayout(host, out, again) ||
        !(again == layout))
      broken("a layout does not come back as it was written");
  }
  if (layout.views.size() > files::LAYOUT_VIEW_LIMIT) broken("view count");
  return 0;
}

int mute_map(const uint8_t* data, size_t size) {
  Fixture f;
  const std::string& path = scratch_path("map.mut");
  put_file(path, data, size);
  files::LoadMuteMap(f.song, path);
  for (const TrkInfo& t : f.song.trkinfo)
    if (t.status < STATUS_BLANK || t.status > STATUS_MUTE) broken("track status");
  return 0;
}

int instrument_db(const uint8_t* data, size_t size) {
  testing::TestHost host;
  // The returned path is not needed. The call makes sure the program directory is set before
  // instrument_db_path is asked for a path.
  scratch_path("x");
  put_file(files::instrument_db_path("fuzz.db"), data, size);
  files::InstrumentDb db;
  if (!files::load_instrument_db(db, host, "fuzz")) broken("an existing database fails to load");
  // The division drops an incomplete record at the end: a file of two records and one more byte
  // must load as 2.
  if (db.records.size() != size / sizeof(files::InstrumentRecord)) broken("record count");
  for (const files::InstrumentRecord& r : db.records)
    if (strnlen(r.name, sizeof r.name) == sizeof r.name) broken("unterminated name");
  if (!files::save_instrument_db(db, host, "copy")) broken("save");
  return 0;
}

int comment_file(const uint8_t* data, size_t size) {
  testing::TestHost host;
  const std::string& song = scratch_path("comment.sng");
  // The bytes go to the path derived from the song's name, while the reader gets the song's own
  // path and has to derive the same one.
  put_file(files::comment_path(song), data, size);
  files::CommentText text{};
  files::ReadComments(host, song, text);
  if (text[files::COMMENT_BYTES] != 0) broken("comment block not terminated");
  return 0;
}

const std::vector<NamedTarget>& all_targets() {
  // Built on the first call, so the table does not depend on the order in which static objects of
  // different files are initialised.
  static const std::vector<NamedTarget> targets = {
      {"midi_file", midi_file},         {"song_file", song_file},
      {"old_song_file", old_song_file}, {"config_file", config_file},
      {"layout_file", layout_file},     {"mute_map", mute_map},
      {"instrument_db", instrument_db}, {"comment_file", comment_file},
  };
  return targets;
}

}  // namespace morvane::fuzz
