// The song file: the program's own complete record of a song, read by File > Open and
// written by File > Save, File > Save As and the autosave.
#pragma once

#include <string>

#include "song/song.h"

namespace morvane::files {

struct InstrumentDb;

inline constexpr uint16_t SONG_FILE_VERSION = 105;  // 105 on: four sync bytes at the end

// Replaces the song with the file's. Returns 1 when loaded (or refused while the engine
// runs), 0 when it failed; a file without the song file magic goes to the older reader.
// instruments is read again from the database file the song names (a new song takes its
// default name).
// The session's open takes the follow-up steps (views, title, song_modified, undo file,
// comments, settings to the driver, key signature).
int read_song_file(song::Song& song, const std::string& path, InstrumentDb& instruments);

// Writes the song through a temporary file renamed over path. Returns 1 written, 0 failed
// (with its message shown; the previous file is then untouched).
int write_song_file(song::Song& song, const std::string& path);

}  // namespace morvane::files
