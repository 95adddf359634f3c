// The key tables: spelling and degree tables read from the resources, note names built from
// the sharp and flat names of the 12 pitch classes.
#include "song/key_tables.h"

#include <vector>

namespace morvane::song {

namespace {

// Fills a KeyTables for one key from three byte tables of the host and builds the names of all 140
// pitches. load_key_tables checks the key's range, then each loader asks the host for its table by
// a name made from a number and rejects it unless the size is exact. The note names need no
// resource: they come from the two arrays here, with a few replacements in the keys with the most
// accidentals. Nothing is cached, so each call loads again.
constexpr const char* SHARP_NAMES[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};
constexpr const char* FLAT_NAMES[12] = {"C",  "Db", "D",  "Eb", "E",  "F",
                                        "Gb", "G",  "Ab", "A",  "Bb", "B"};

// The name a key gives pitch class pc in place of the plain one, or null.
const char* enharmonic_name(int key, int pc) {
  if ((key == 6 || key == 7) && pc == 5) return "E#";
  if (key == 7 && pc == 0) return "B#";
  if ((key == 13 || key == 14) && pc == 11) return "Cb";
  if (key == 14 && pc == 4) return "Fb";
  return nullptr;
}

uint16_t le16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

int load_degrees(Host& host, const std::string& name, std::array<int16_t, 7>& row) {
  const std::vector<uint8_t> bytes = host.load_rcdata(name);
  if (bytes.size() != row.size()) return 0;
  // Degrees are signed bytes, so 0xFF must become -1 rather than 255.
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<int8_t>(bytes[i]);
  return 1;
}

int load_spelling(Host& host, int key, std::array<Spelling, 12>& spelling) {
  const std::vector<uint8_t> bytes = host.load_rcdata(spelling_table_name(key));
  if (bytes.size() != 12 * 6) return 0;
  for (size_t pc = 0; pc < 12; ++pc) {
    spelling[pc].step = static_cast<int16_t>(le16(bytes, pc * 6));
    spelling[pc].drawn = le16(bytes, pc * 6 + 2) != 0;
    spelling[pc].type = bytes[pc * 6 + 4];  // only the low byte of the type counts
  }
  return 1;
}

}  // namespace

// The three name ranges meet without overlap: 1 to 15 here, then 16 to 30 and 31 to 45.
std::string spelling_table_name(int key) {
  return std::to_string(key + 1);
}
std::string treble_degree_table_name(int key) {
  return std::to_string(key + 16);
}
std::string bass_degree_table_name(int key) {
  return std::to_string(key + 31);
}

int load_key_tables(Host& host, int key, KeyTables& tables) {
  if (key < 0 || key >= KEY_COUNT) return 0;
  // Everything goes into a local copy first; the move at the end is the only write to the caller's
  // object.
  KeyTables loaded;
  loaded.key = key;
  if (!load_spelling(host, key, loaded.spelling)) return 0;
  if (!load_degrees(host, treble_degree_table_name(key), loaded.treble_degrees)) return 0;
  if (!load_degrees(host, bass_degree_table_name(key), loaded.bass_degrees)) return 0;
  loaded.note_names = note_name_table(key);
  tables = std::move(loaded);
  return 1;
}

NoteNames note_name_table(int key) {
  const char* const* names = key >= 8 ? FLAT_NAMES : SHARP_NAMES;
  NoteNames table;
  for (int p = 0; p < NOTE_NAME_COUNT; ++p) {
    const int pc = p % 12;
    const char* replaced = enharmonic_name(key, pc);
    // Whole division gives the octave: 60 / 12 - 2 is 3, pitch 0 gives -2 and pitch 127 gives 8.
    const std::string octave = p < 128 ? std::to_string(p / 12 - 2) : "?";
    table[p] = std::string(replaced ? replaced : names[pc]) + octave;
  }
  return table;
}

}  // namespace morvane::song
