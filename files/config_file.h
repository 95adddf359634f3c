// The configuration file (sequencer defaults, working directories, instrument database
// name), the mute map and the comment file beside a song.
#pragma once

#include <array>
#include <string>

#include "song/song.h"

namespace morvane::files {

struct InstrumentDb;

inline constexpr uint16_t CONFIG_VERSION = 100;
inline constexpr size_t DIRECTORY_BYTES = 96;
inline constexpr size_t COMMENT_BYTES = 1024;

// The working directories the file dialogs start in, each NUL-terminated.
struct Directories {
  char song[DIRECTORY_BYTES] = {};
  char setup[DIRECTORY_BYTES] = {};
  char layout[DIRECTORY_BYTES] = {};
  char mute_map[DIRECTORY_BYTES] = {};
};

// Copies the current settings into seqdefaults and writes them with the song, layout and
// mute-map directories and the instrument database name. 1 written, 0 failed (reported).
int WriteConfiguration(song::Song& song, const Directories& dirs, const std::string& path);
// Reads a configuration: another version shows message 12 and changes nothing (result 1);
// a missing file fails quietly; a short or damaged one shows message 4 and fails. On success
// seqdefaults, the directories and the database name are taken, the database is read again
// and the settings applied; the caller then sends them to the driver. The configuration's
// database name becomes instruments' default name and its list is read from that file.
int ReadConfiguration(song::Song& song, Directories& dirs, const std::string& path,
                      InstrumentDb& instruments);

// The Play/Mute status words of the 64 tracks. Loading takes only the words the file holds,
// and only valid statuses; the solo track stays.
int SaveMuteMap(song::Song& song, const std::string& path);
int LoadMuteMap(song::Song& song, const std::string& path);

// A song's comments: at most 1024 characters in a zero-filled block, kept in a text file of
// the song's name with the extension ".TXT".
using CommentText = std::array<char, COMMENT_BYTES + 1>;
std::string comment_path(const std::string& song_path);
// A missing comment file leaves the text as it was; other failures are reported.
int ReadComments(Host& host, const std::string& song_path, CommentText& text);
int WriteComments(Host& host, const std::string& song_path, const CommentText& text);
void set_comment_text(CommentText& text, std::string_view value);

}  // namespace morvane::files
