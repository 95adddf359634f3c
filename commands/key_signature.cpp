// Key selection and note-name fields.
#include "commands/key_signature.h"

#include <cctype>

#include "commands/command_context.h"
#include "song/messages.h"
#include "song/text.h"

namespace morvane::commands {

namespace {
// Keys and pitches are handled as indexes: a key selects a string and a set of tables, a pitch
// selects a note name. Changing the key goes through set_key, and key_dialog_ok posts the refresh
// only when that succeeds.
constexpr int MSG_INVALID_ENTRY = 23;
constexpr int FIRST_KEY_STRING = 50;
constexpr size_t KEY_NAME_BUFFER = 20;

}  // namespace

int set_key(Song& song, int key, song::KeyTables& tables) {
  // Loading comes first, so a failure returns before the song's key is touched.
  if (!song::load_key_tables(*song.host, key, tables)) return 0;
  song.seqinfo.key = static_cast<uint16_t>(key);
  return 1;
}

std::vector<std::string> key_names(Host& host) {
  std::vector<std::string> names;
  for (int k = 0; k < song::KEY_COUNT; ++k) {
    std::string name = host.load_string(FIRST_KEY_STRING + k);
    if (name.size() > KEY_NAME_BUFFER - 1) name.resize(KEY_NAME_BUFFER - 1);
    names.push_back(std::move(name));
  }
  return names;
}

int key_dialog_ok(Song& song, int key, song::KeyTables& tables) {
  if (!set_key(song, key, tables)) return 0;
  post_refresh(song);
  return 1;
}

int parse_note_name(const song::NoteNames& names, std::string_view text, int count) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  // The lowest pitch wins if two names match, and a count above NOTE_NAME_COUNT cannot read past
  // the names.
  for (int p = 0; p < count && p < song::NOTE_NAME_COUNT; ++p)
    if (song::equal_ignoring_case(names[p], text)) return p;
  return -1;
}

int note_field_value(Host& host, const song::NoteNames& names, std::string_view text, int count) {
  const int p = parse_note_name(names, text, count);
  if (p < 0) ShowMessage(host, MSG_INVALID_ENTRY);
  return p;
}

int step_note(int pitch, int delta, int count) {
  // The remainder keeps the sign of the sum: pitch 0 stepped by -1 gives -1, then 127 with count
  // 128. count must not be 0.
  const int p = (pitch + delta) % count;
  return p < 0 ? p + count : p;
}

}  // namespace morvane::commands
