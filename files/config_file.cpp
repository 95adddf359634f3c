// The configuration, mute-map and comment files.
#include "files/config_file.h"

#include <cerrno>
#include <cstring>

#include "files/file_io.h"
#include "files/instrument_db.h"
#include "files/record_checks.h"
#include "song/messages.h"

namespace morvane::files {

using namespace song;

namespace {

// Saves and restores three small files: a fixed-size settings record, a run of track status words
// and a block of comment text. The writers send their data through a SafeFileWriter and report
// success only after its commit, while the readers take the whole file into memory first and copy
// from there within fixed bounds. Settings pass through song.seqdefaults both ways: saving copies
// seqinfo into it, and loading fills it from the record and then applies it to seqinfo.
constexpr int MSG_WRONG_VERSION = 12;

// As the file lays it out. Each variable of it is aligned for its settings record, which is
// read and written in place.
#pragma pack(push, 1)
struct ConfigRecord {
  uint16_t version;
  SeqInfo settings;
  char song_dir[DIRECTORY_BYTES];
  char layout_dir[DIRECTORY_BYTES];
  char mute_map_dir[DIRECTORY_BYTES];
  char instrument_db[INSTRUMENT_DB_NAME_BYTES];
};
#pragma pack(pop)
// The version word, three 96-byte directories and the 13-byte name take 303 bytes, which leaves
// 164 for SeqInfo. A change to any field's size would make existing files unreadable, so it stops
// the build here.
static_assert(sizeof(ConfigRecord) == 467);

// Both arrays must have the same size N, or the call does not compile. Text that fills its field
// loses the last character to the NUL.
template <size_t N>
void copy_text(char (&to)[N], const char (&from)[N]) {
  std::memcpy(to, from, N);
  to[N - 1] = 0;
}

}  // namespace

int WriteConfiguration(Song& song, const Directories& dirs, const std::string& path) {
  Host& host = *song.host;
  WaitCursor wait(host);
  SafeFileWriter out(path);
  if (failed_to_open(host, out)) return 0;
  song.seqdefaults = song.seqinfo;
  alignas(SeqInfo) ConfigRecord r{};
  r.version = CONFIG_VERSION;
  r.settings = song.seqdefaults;
  copy_text(r.song_dir, dirs.song);
  copy_text(r.layout_dir, dirs.layout);
  copy_text(r.mute_map_dir, dirs.mute_map);
  // The record starts zeroed, so copying at most 12 characters leaves a NUL in the 13-byte field.
  std::memcpy(r.instrument_db, song.instrument_db_name.data(),
              std::min(song.instrument_db_name.size(), sizeof r.instrument_db - 1));
  out.write(&r, sizeof r);
  if (!out.commit()) {
    ShowMessage(host, MSG_WRITE_PROBLEM);
    return 0;
  }
  return 1;
}

int ReadConfiguration(Song& song, Directories& dirs, const std::string& path,
                      InstrumentDb& instruments) {
  Host& host = *song.host;
  WaitCursor wait(host);
  FileBytes file = read_whole_file(path);
  if (file.error) {
    if (file.error != ENOENT) ReportFileError(host, open_error(file.error, path));
    return 0;
  }
  ByteCursor in(file.bytes);
  alignas(SeqInfo) ConfigRecord r;
  // The version is tested before the length, so a file of another version gets its own message
  // even if its record has a different size. A file under 2 bytes skips this test and fails at the
  // full read below.
  if (in.remaining() >= 2 && in.u16() != CONFIG_VERSION) {
    ShowMessage(host, MSG_WRONG_VERSION);
    return 1;
  }
  ByteCursor whole(file.bytes);
  // A fresh cursor starts again at byte 0, because the record includes the version word already
  // consumed. Song and directories stay untouched until this test passes.
  if (!whole.take(&r, sizeof r) || !usable_settings(r.settings)) {
    ShowMessage(host, MSG_READ_PROBLEM);
    return 0;
  }
  song.seqdefaults = r.settings;
  copy_text(dirs.song, r.song_dir);
  copy_text(dirs.layout, r.layout_dir);
  copy_text(dirs.mute_map, r.mute_map_dir);
  // The file may hold 13 characters without a NUL, and the string built next needs one.
  r.instrument_db[sizeof r.instrument_db - 1] = 0;
  const std::string db(r.instrument_db);
  instruments.default_name = db;
  reload_instrument_db(song, db, instruments);
  ApplySettings(song.seqinfo, song.seqdefaults);
  return 1;
}

int SaveMuteMap(Song& song, const std::string& path) {
  Host& host = *song.host;
  WaitCursor wait(host);
  SafeFileWriter out(path);
  if (failed_to_open(host, out)) return 0;
  for (const TrkInfo& t : song.trkinfo) out.u16(static_cast<uint16_t>(t.status));
  // A failed write is reported: the user would otherwise trust a map that was never saved.
  if (!out.commit()) {
    ShowMessage(host, MSG_WRITE_PROBLEM);
    return 0;
  }
  return 1;
}

int LoadMuteMap(Song& song, const std::string& path) {
  Host& host = *song.host;
  FileBytes file = read_whole_file(path);
  if (file.error) {
    ReportFileError(host, open_error(file.error, path));
    return 0;
  }
  ByteCursor in(file.bytes);
  for (int t = 0; t < NUM_TRACKS && in.remaining() >= 2; ++t) {
    const int16_t status = in.i16();
    // A word out of range is skipped but still uses up its track's place, so later words stay
    // matched to their tracks.
    if (status >= STATUS_BLANK && status <= STATUS_MUTE) song.trkinfo[t].status = status;
  }
  return 1;
}

std::string comment_path(const std::string& song_path) {
  return with_extension(song_path, ".TXT");
}

void set_comment_text(CommentText& text, std::string_view value) {
  // Since the fill comes first, value must not point into text. The array is one byte longer than
  // COMMENT_BYTES, so a full 1024-character text still ends in a NUL.
  text.fill(0);
  if (!value.empty()) std::memcpy(text.data(), value.data(), std::min(value.size(), COMMENT_BYTES));
}

int ReadComments(Host& host, const std::string& song_path, CommentText& text) {
  const std::string path = comment_path(song_path);
  FileBytes file = read_whole_file(path);
  if (file.error) {
    if (file.error != ENOENT) ReportFileError(host, open_error(file.error, path));
    return 0;
  }
  WaitCursor wait(host);
  // The text ends at its first NUL, or at the block's end; an empty file is an empty text.
  const std::string_view block(reinterpret_cast<const char*>(file.bytes.data()),
                               std::min(file.bytes.size(), COMMENT_BYTES));
  set_comment_text(text, block.substr(0, block.find('\0')));
  return 1;
}

// Only the text goes into the file; the reader takes a full 1024-byte block as well.
int WriteComments(Host& host, const std::string& song_path, const CommentText& text) {
  const std::string path = comment_path(song_path);
  WaitCursor wait(host);
  SafeFileWriter out(path);
  if (failed_to_open(host, out)) return 0;
  out.write(text.data(), strnlen(text.data(), COMMENT_BYTES));
  if (!out.commit()) {
    ReportFileError(host, open_error(out.error(), path));
    return 0;
  }
  return 1;
}

}  // namespace morvane::files
