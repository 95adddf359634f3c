// Standard MIDI File export: a format-1 file of the conductor track and the chosen tracks,
// in song ticks.
#pragma once

#include <string>
#include <vector>

#include "song/song.h"

namespace morvane::files {

// The choices of the export options dialog; they persist for the rest of the run.
struct MidiExportOptions {
  bool selected_only = false;  // only the tracks whose selected flag is set
  bool tempo = true;           // tempo points and steps go into the conductor track
  bool meter = true;           // meter changes go into the conductor track
};

// Writes the file through a temporary file renamed over path: 0 written, -1 failed (nothing
// shown; the caller shows message 85 and the previous file stays as it was).
int export_midi_file(const song::Song& song, const std::string& path,
                     const MidiExportOptions& options);
// The file's bytes, as export_midi_file writes them.
std::vector<uint8_t> midi_file_bytes(const song::Song& song, const MidiExportOptions& options);
// The save flows' use, with a song file's messages: a save that cannot start shows the file
// error naming the file or, when it is the cause, its folder; a failed write shows message
// 85. Returns 1 written, 0 failed.
int save_midi_file(song::Song& song, const std::string& path, const MidiExportOptions& options);

// The tracks an export writes, in order: with selected_only the selected ones; otherwise every
// track up to the last one that holds events or settings of its own, so that an import puts
// each back in its place.
std::vector<int> exported_tracks(const song::Song& song, bool selected_only);

}  // namespace morvane::files
