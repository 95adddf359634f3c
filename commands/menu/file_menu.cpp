// The File menu's commands, the set-up files and the user's options dialog.
#include "commands/menu/actions.h"
#include "files/file_io.h"
#include "files/profile.h"
#include "song/track_settings.h"

namespace morvane::commands::menu {

namespace {

inline constexpr int MSG_SAVE_CHANGES = 67;
inline constexpr int MSG_FILE_EXISTS = 74;

// A file dialog that starts in, and remembers, one of the working directories.
template <size_t N>
bool choose_file(DialogRunner& dialogs, session::FileDialog kind, char (&directory)[N],
                 std::string& path, bool* exists = nullptr) {
  // The path is also an input: file_save_as passes the song's present name, while the callers that
  // open a file pass an empty string.
  session::FileQuestion q{kind, directory, path};
  // OK with an empty name counts as a cancel. Up to here neither the directory nor the caller's
  // path and exists have been changed.
  if (dialogs.file_name(q) != session::DIALOG_OK || q.path.empty()) return false;
  // One place is kept for the closing zero: with N = 8, at most 7 characters are stored.
  // string::copy writes no terminator, so the fill with zeros supplies it and also clears the rest
  // of a longer old name.
  const std::string shown = q.directory.substr(0, N - 1);
  std::fill(std::begin(directory), std::end(directory), '\0');
  shown.copy(directory, N - 1);
  path = q.path;
  if (exists) *exists = q.exists;
  return true;
}

// Writes the song to its name, asking for the MIDI file options first when the name is a
// MIDI file's.
int save_named(Session& s, DialogRunner& dialogs) {
  // The options are asked for only when the extension matches, and cancelling them returns 0
  // without writing.
  if (files::has_extension(s.file_name, ".MID") &&
      dialogs.midi_export_options(s.export_options) != session::DIALOG_OK)
    return 0;
  return s.save();
}

}  // namespace

// Returns 1 when the caller may go on to replace the song and 0 when it must stop. An unmodified
// song passes without a question.
int keep_changes(Session& s, DialogRunner& dialogs) {
  if (!s.song.song_modified) return 1;
  const int answer = dialogs.confirm(MSG_SAVE_CHANGES, Buttons::YesNoCancel, Icon::Question);
  if (answer == ANSWER_CANCEL) return 0;
  // The result of the save decides. For a song without a name this opens the Save As dialog, and
  // cancelling that stops the caller too, so the changes are not lost.
  if (answer == ANSWER_YES) return file_save(s, dialogs);
  return 1;
}

int file_new(Session& s, DialogRunner& dialogs) {
  if (!keep_changes(s, dialogs)) return 0;
  s.new_song();
  return 1;
}

int file_open(Session& s, DialogRunner& dialogs) {
  if (!keep_changes(s, dialogs)) return 0;
  std::string path;
  if (!choose_file(dialogs, session::FileDialog::OpenSong, s.directories.song, path)) return 0;
  // The import options have to be in s.open_options before s.open runs. Cancelling either dialog
  // leaves the present song loaded.
  if (files::file_kind(path) == files::FileKind::MidiFile &&
      dialogs.midi_import_options(s.open_options) != session::DIALOG_OK)
    return 0;
  return s.open(path);
}

int file_save(Session& s, DialogRunner& dialogs) {
  // This cannot loop, because file_save_as ends in save_named and does not come back here.
  if (s.file_name.empty()) return file_save_as(s, dialogs);
  return save_named(s, dialogs);
}

int file_save_as(Session& s, DialogRunner& dialogs) {
  std::string path = s.file_name;
  bool exists = false;
  if (!choose_file(dialogs, session::FileDialog::SaveSong, s.directories.song, path, &exists))
    return 0;
  // The question comes up only for a file that exists. Any answer but Yes returns while the song
  // still has its old name and kind.
  if (exists &&
      dialogs.confirm(MSG_FILE_EXISTS, Buttons::YesNo, Icon::Question, path) != ANSWER_YES)
    return 0;
  // The name must be set before save_named, which takes no path and looks at s.file_name for the
  // extension.
  s.file_name = path;
  s.file_kind = files::file_kind(path);
  return save_named(s, dialogs);
}

int save_setup(Session& s, DialogRunner& dialogs) {
  std::string path;
  bool exists = false;
  if (!choose_file(dialogs, session::FileDialog::SaveSetup, s.directories.setup, path, &exists))
    return 0;
  return s.write_setup(path);
}

int read_setup(Session& s, DialogRunner& dialogs) {
  std::string path;
  if (!choose_file(dialogs, session::FileDialog::OpenSetup, s.directories.setup, path)) return 0;
  return s.read_setup(path);
}

int save_mute_map(Session& s, DialogRunner& dialogs) {
  std::string path;
  bool exists = false;
  if (!choose_file(dialogs, session::FileDialog::SaveMuteMap, s.directories.mute_map, path,
                   &exists))
    return 0;
  return files::SaveMuteMap(s.song, path);
}

int load_mute_map(Session& s, DialogRunner& dialogs) {
  std::string path;
  if (!choose_file(dialogs, session::FileDialog::OpenMuteMap, s.directories.mute_map, path))
    return 0;
  if (!files::LoadMuteMap(s.song, path)) return 0;
  // The map was loaded into the song as a whole, so the change is announced for all tracks and not
  // for a single one. A failed load returns before this and announces nothing.
  song::track_settings_changed(s.song, ALL_TRACKS);
  return 1;
}

int about(Session&, DialogRunner& dialogs) {
  return dialogs.about();
}

int printer_setup(Session&, DialogRunner& dialogs) {
  dialogs.printer_setup();
  return 1;
}

int comments(Session& s, DialogRunner& dialogs) {
  return dialogs.comments(s.comments);
}

int user_setup(Session& s, DialogRunner& dialogs) {
  // The dialog works on a copy, so s.user keeps its values unless the user presses OK.
  files::UserSettings settings = s.user;
  if (dialogs.user_setup(settings) != session::DIALOG_OK) return 0;
  // The session takes the new settings before the profile is written, so they are in force even
  // when the write fails. The return value tells only whether the profile was written.
  s.user = settings;
  files::ProfileFile profile(files::profile_path());
  return files::WriteProfile(profile, settings) ? 1 : 0;
}

}  // namespace morvane::commands::menu
