// The key tables of notation and the note names: for each of the 15 keys, how a pitch class
// is spelled on the staff, which pitch each staff degree stands for, and the names of pitches.
// The spelling and degree tables come from the resources as RCDATA tables; the names are built.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "song/host.h"

namespace morvane::song {

// Key index 0-14: C G D A E B F# C# (0-7 sharps), F Bb Eb Ab Db Gb Cb (1-7 flats).
inline constexpr int KEY_COUNT = 15;
inline constexpr int NOTE_NAME_COUNT = 140;

// Accidental types as the music font numbers them from its natural glyph.
inline constexpr uint8_t ACCIDENTAL_NATURAL = 0;
inline constexpr uint8_t ACCIDENTAL_SHARP = 1;
inline constexpr uint8_t ACCIDENTAL_FLAT = 2;

// One pitch class in one key.
struct Spelling {
  int16_t step = 1;    // 1-7 for C-B; 0 is the B below the octave, 8 the C above it
  bool drawn = false;  // an accidental is drawn before the head
  uint8_t type = 0;    // ACCIDENTAL_NATURAL, _SHARP or _FLAT
  bool operator==(const Spelling&) const = default;
};

using NoteNames = std::array<std::string, NOTE_NAME_COUNT>;

struct KeyTables {
  int key = 0;
  std::array<Spelling, 12> spelling{};
  // Semitones above the middle line for the 7 degrees counted up from it.
  std::array<int16_t, 7> treble_degrees{};  // B C D E F G A
  std::array<int16_t, 7> bass_degrees{};    // D E F G A B C
  NoteNames note_names;
};

// Names of the RCDATA tables of a key: spelling key + 1, treble degrees key + 16, bass
// degrees key + 31.
std::string spelling_table_name(int key);
std::string treble_degree_table_name(int key);
std::string bass_degree_table_name(int key);

// Loads all tables of key 0-14 through the host. Returns 0 and leaves tables as they were
// when the key is out of range or a table is missing or of the wrong size.
[[nodiscard]] int load_key_tables(Host& host, int key, KeyTables& tables);

// The note-name table of a key: the sharp or flat names with the key's enharmonic changes
// ("E#", "B#", "Cb", "Fb"). Entry p is pitch p; 60 is "C3"; 128-139 carry "?" for octave.
NoteNames note_name_table(int key);

}  // namespace morvane::song
