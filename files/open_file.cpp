// File > Open's choice of reader, and the command-line words for its options.
#include "files/open_file.h"

#include <charconv>
#include <cstring>

#include "files/LOADFILE.h"
#include "files/file_io.h"

namespace morvane::files {

using namespace song;

// Sorts a path into a kind of file, hands it to the matching reader, and turns command-line words
// into the options used for reading. The name is tried before the content, so a path ending in
// .MID is not opened to find its kind. A file that cannot be opened, or is too short to show a
// known start, falls through to the older song reader, whose result then stands.
FileKind file_kind(const std::string& path) {
  if (has_extension(path, ".MID")) return FileKind::MidiFile;
  FileReader in;
  char head[4] = {};
  if (in.open(path) == 0 && in.read(head, 2)) {
    if (std::memcmp(head, "MV", 2) == 0) return FileKind::SongFile;
    if (in.read(head + 2, 2) && std::memcmp(head, "MThd", 4) == 0) return FileKind::MidiFile;
  }
  return FileKind::OldSongFile;
}

int open_file(Song& song, const std::string& path, const OpenOptions& options,
              InstrumentDb& instruments, OpenedFile* opened) {
  if (song.transport_running()) return 1;
  // The reader runs with the selection already set. A first_track outside the range is passed over
  // just as -1 is.
  if (options.first_track >= 0 && options.first_track < NUM_TRACKS)
    select_only(song, options.first_track);
  OpenedFile found;
  found.kind = file_kind(path);
  const int result = found.kind == FileKind::MidiFile
                         ? import_midi_file(song, path, options.midi, &found.midi)
                         : read_song_file(song, path, instruments);
  // Filled in whatever the reader's result, but left untouched by the early return above.
  if (opened) *opened = found;
  return result;
}

bool take_open_option(std::span<char* const> args, size_t& i, OpenOptions& options,
                      std::string& error) {
  const std::string_view word = args[i];
  if (word == "--merge") {
    options.midi.merge = true;
  } else if (word == "--no-tempo") {
    options.midi.keep_tempo = false;
  } else if (word == "--no-meter") {
    options.midi.keep_meter = false;
  } else if (word == "--track") {
    int n = 0;
    const char* text = i + 1 < args.size() ? args[i + 1] : "";
    const char* end = text + std::strlen(text);
    const auto [stop, ec] = std::from_chars(text, end, n);
    // A missing number arrives as empty text and fails to parse; stop must reach the end, so 12x
    // is refused too. i then stays on the word.
    if (ec != std::errc{} || stop != end || n < 1 || n > NUM_TRACKS) {
      error = "--track needs a track number from 1 to 64";
      return true;
    }
    // "--track 5" stores 4. i passes the number here and the word itself below.
    options.first_track = n - 1;
    ++i;
  } else {
    return false;
  }
  ++i;
  return true;
}

}  // namespace morvane::files
