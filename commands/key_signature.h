// The song's key signature and the note-name fields: setting a key loads its tables (through
// the host) and rebuilds the note names; note fields parse and step through those names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "song/key_tables.h"
#include "song/song.h"

namespace morvane::commands {

using song::Song;

// Stores the song's key (0-14) and loads its tables. 0 when the key is out of range or its
// tables are missing; the key and tables then stay as they were.
[[nodiscard]] int set_key(Song& song, int key, song::KeyTables& tables);
// The key list of the KEYSELECT dialog: strings 50-64, each cut to 19 characters.
std::vector<std::string> key_names(Host& host);
// OK of the dialog (or a double click): sets the key and tells every view to redraw.
[[nodiscard]] int key_dialog_ok(Song& song, int key, song::KeyTables& tables);

// The pitch a typed name stands for among the first count names, case ignored; -1 for none.
int parse_note_name(const song::NoteNames& names, std::string_view text, int count = 128);
// As parse_note_name, showing message 23 "Invalid Entry." for a name that matches nothing.
int note_field_value(Host& host, const song::NoteNames& names, std::string_view text,
                     int count = 128);
// The increment and decrement buttons: one name on, wrapping at either end.
int step_note(int pitch, int delta, int count = 128);

}  // namespace morvane::commands
