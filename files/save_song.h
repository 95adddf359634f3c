// The save flows' choice of writer: a name ending in ".MID" is exported as a Standard MIDI
// File, any other name is written as a song file with its comments beside it; and the
// autosave, which always writes a song file.
#pragma once

#include <string>

#include "files/config_file.h"
#include "files/smf_writer.h"
#include "song/song.h"

namespace morvane::files {

// Writes the song to path by its extension. A song file takes its comments along when
// comments is given. On success song_modified is cleared; on failure it stays set and the
// failing step has shown its message. Returns 1 or 0.
int save_song(song::Song& song, const std::string& path, const MidiExportOptions& options,
              const CommentText* comments = nullptr);

// Where the autosave writes: the song's own name, "backup.sng" when it has none, and
// "backup.sng" beside it when its name is a MIDI file's, so that the autosave never turns a
// MIDI file into a song file nor drops what only a song file keeps.
std::string autosave_path(const std::string& current_name);
// Writes the song file quietly: nothing is shown and song_modified stays as it is.
int autosave_song(song::Song& song, const std::string& current_name);

}  // namespace morvane::files
