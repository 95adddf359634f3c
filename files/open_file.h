// Opening any file the program opens, as File > Open does: a song file, an older song file
// or a Standard MIDI File, with the import options and the first destination track.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "files/smf_reader.h"
#include "song/song.h"

namespace morvane::files {

struct InstrumentDb;

enum class FileKind { SongFile, OldSongFile, MidiFile };

// A name ending in ".MID" is a MIDI file; so is any file that starts with "MThd" whatever
// its name, since the song readers could only call it damaged. A file starting with the
// song file magic is a song file; everything else is left to the older song file reader.
FileKind file_kind(const std::string& path);

struct OpenOptions {
  MidiImportOptions midi;
  int first_track = -1;  // 0-based track that becomes the only selected one; -1 keeps the selection
};

// The messages with which a reader refuses a file whole, leaving a new song, although its
// result is 1 as File > Open has it: an older song file that is not valid (7), a MIDI file of
// format 2 (34) or in SMPTE time (35), too little memory (72). The readers' other messages
// are warnings about a file they did read.
inline constexpr int REFUSAL_MESSAGES[] = {7, 34, 35, 72};

// What open_file found: the file's kind and, for a MIDI file, what its header says.
struct OpenedFile {
  FileKind kind = FileKind::OldSongFile;
  MidiFileHeader midi;
};

// Reads path into song with the reader its kind calls for. Returns the reader's result
// (1 done, 0 failed); refused with 1 while the engine runs. A song file reads its database
// name into instruments. opened, when given, receives what was found, so that a summary of
// the file needs no second read.
int open_file(song::Song& song, const std::string& path, const OpenOptions& options,
              InstrumentDb& instruments, OpenedFile* opened = nullptr);

// Takes one option word of a command line ("--merge", "--no-tempo", "--no-meter",
// "--track N") at args[i], moving i past it. False when args[i] is not such an option; error
// is set when it is one but malformed (a track outside 1-64).
bool take_open_option(std::span<char* const> args, size_t& i, OpenOptions& options,
                      std::string& error);

}  // namespace morvane::files
