// The session: the one object that owns the program-wide state (the song, the engine, the
// undo file, the edit commands' state, the key tables, the instrument database, the set-up
// directories and the current file) and runs the sequences that change it as a whole: New,
// Open, Save, Save As, the autosave, start-up and close. The Qt shell and morvane-cli both
// stand on it; each sequence takes every follow-up step itself, so no caller repeats them.
#pragma once

#include <string>

#include "commands/command_context.h"
#include "engine/engine.h"
#include "files/config_file.h"
#include "files/instrument_db.h"
#include "files/open_file.h"
#include "files/profile.h"
#include "files/smf_writer.h"
#include "song/key_tables.h"
#include "song/song.h"
#include "song/undo.h"

namespace morvane::session {

// Facts about the windows that the menu's state depends on; the shell keeps them current.
struct WindowFacts {
  bool zoomable = false;           // the active editor can zoom
  bool staff_open = false;         // a staff window exists: Print is enabled
  bool staff_can_undo = false;     // while one exists, Undo follows the staff window's undo
  bool tempo_dialog_open = false;  // the modeless Tempo dialog exists
};

class Session {
 public:
  // temp_dir: where the undo file's private directory goes.
  explicit Session(Host& host, std::string temp_dir = song::temp_dir_from_environment());
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Host& host;
  song::Song song;
  engine::Engine engine;
  song::UndoFile undo;
  commands::EditState edit;
  song::KeyTables keys;
  files::InstrumentDb instruments;
  files::Directories directories;
  files::CommentText comments{};
  files::UserSettings user;
  files::OpenOptions open_options;          // the MIDI import options, kept for the run
  files::MidiExportOptions export_options;  // the EXPORT dialog's, kept for the run
  std::string file_name;                    // empty for an untitled song
  files::FileKind file_kind = files::FileKind::SongFile;
  int zoom = 3;  // measures shown by the time-scaled views: 1, 3 or 9
  WindowFacts windows;

  // What the edit commands work with.
  commands::CommandContext context() { return {song, edit, &undo}; }
  // Whether the driver plays or records now (driver parameter 7).
  bool transport_running() const { return engine.running(); }
  // The frame's caption: "Morvane - " and the file name, or "(untitled)".
  std::string title() const;

  // Start-up, before the windows: the engine and its settings, the profile, the tempo map,
  // the instrument database, the note names of key 0 and the working directories. Returns 0
  // when start-up cannot go on; engine_failed tells whether the driver could not be opened
  // (the program then ends once its windows exist).
  [[nodiscard]] int start_up(const engine::DriverLoader& load = engine::load_default_driver);
  bool engine_failed() const { return engine_failed_; }
  // Start-up, once the main windows exist: the engine hears notifications, the
  // configuration "morvane.cfg" is read, a song named on the command line is loaded, the
  // play cursors are reset and the 100 ms engine timer starts.
  void windows_ready(const std::string& command_line_song);

  // File > New without its question: every track reset, the settings defaults sent, the
  // play cursors and the driver reset, the conductor and meter map reset, the name cleared.
  void new_song();
  // File > Open without its dialogs: reads a song, older song or MIDI file with options.
  // Returns 1 when read (or refused while the transport runs), 0 when the file failed (its
  // message shown; a damaged song file leaves a new song). After a read the views refresh,
  // the title shows the file, the song is unmodified, the undo file is unusable, the
  // comments are read and the settings, pre-play sends and key signature reach the driver.
  [[nodiscard]] int open(const std::string& path, const files::OpenOptions& options);
  [[nodiscard]] int open(const std::string& path) { return open(path, open_options); }
  // Save to the current name by its extension (a MIDI file with export_options); 0 when the
  // song has no name or the write failed. Either way the title shows the name.
  [[nodiscard]] int save();
  // The chosen name becomes the song's, then save.
  [[nodiscard]] int save_as(const std::string& path);
  // Options > Read Setup and Save Setup: the configuration file, applied and sent on.
  [[nodiscard]] int read_setup(const std::string& path);
  [[nodiscard]] int write_setup(const std::string& path);
  // Timer 1, every minute: the autosave when the profile asks for it.
  void minute_tick();
  // Closing: the configuration when the profile says so, the engine closed, the tracks freed.
  void shut_down();

 private:
  void after_load();
  void send_song_settings();

  bool engine_failed_ = false;
  bool shut_down_ = false;
  int autosave_minutes_ = 0;
};

}  // namespace morvane::session
