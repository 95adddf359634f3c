// One level of undo: before an edit changes the song, a snapshot of all track settings, the
// events of the selected tracks and the conductor goes into the undo file "morvane.und";
// Edit > Undo reads it back once.
#pragma once

#include <bitset>
#include <string>
#include <string_view>

#include "song/song.h"
#include "song/undo_directory.h"

namespace morvane::song {

inline constexpr std::string_view UNDO_FILE_NAME = "morvane.und";

// Tracks by number, for the tracks an edit changes besides the selected ones.
using TrackSet = std::bitset<NUM_TRACKS>;

// The temporary directory read at program start: TMP if set, else TEMP, else the system's.
std::string temp_dir_from_environment();

class UndoFile {
 public:
  // The file lives in a directory of this session's own (UndoDirectory), made at the first
  // snapshot, so neither another user nor another session of ours can read, replace or
  // delete it.
  explicit UndoFile(std::string temp_dir = temp_dir_from_environment());
  // The undo file goes when the program ends, with the session's directory; only what this
  // session made is removed.
  ~UndoFile();
  UndoFile(const UndoFile&) = delete;
  UndoFile& operator=(const UndoFile&) = delete;

  // 1 written; 0 when it could not be (the edit goes on either way). also_changed names the
  // tracks the edit changes that are not selected (a paste spilling past the selection):
  // their events go into the file as well, under a selected flag in the saved settings, and
  // the restore gives them back unselected, as they were.
  [[nodiscard]] int undo_snapshot(Song& song, std::string_view name,
                                  const TrackSet& also_changed = {});
  // 1 restored; 0 when the file could not be read or was short or damaged, with nothing of
  // the song changed.
  [[nodiscard]] int undo_restore(Song& song);
  // Loading a song or a MIDI file.
  void invalidate() { undo_valid_ = false; }

  bool undo_valid() const { return undo_valid_; }
  const std::string& undo_name() const { return undo_name_; }
  // The Edit menu's item: "Undo %s\tAlt+Bksp", with no name when nothing can be undone.
  std::string menu_text() const;
  // The item is enabled only with something to undo and the engine stopped.
  bool menu_enabled(bool engine_running) const { return undo_valid_ && !engine_running; }
  // The undo file's path once the session's directory is made; before that, and after a
  // failure to make it, the directory that could not be had.
  const std::string& path() const { return path_; }

 private:
  int fail_open(Song& song, int error);

  std::string temp_dir_;
  std::string path_;
  UndoDirectory dir_;
  int written_fd_ = -1;  // the undo file this session wrote last
  bool undo_valid_ = false;
  std::string undo_name_;
  TrackSet held_unselected_;  // tracks in the file only because the edit changed them
};

}  // namespace morvane::song
