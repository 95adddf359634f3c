// What the frame does with a command: the command table runs it on the session with the
// program's dialogs; the window commands it hands back (new views, tiling, help, Exit ...) are
// carried out here; a command the table does not know goes to the active child window. The
// menu's state comes from the same table.
#pragma once

#include <QPointer>
#include <memory>

#include "shell/frame_dialogs.h"
#include "shell/frame_window.h"
#include "shell/help_window.h"

namespace morvane {

// The layout the program restores at start-up and saves on exit when the profile says so.
inline constexpr const char* LAYOUT_FILE_NAME = "morvane.lay";

class FrameCommands {
 public:
  FrameCommands(session::Session& session, Morvane& frame, Host& host);

  void run(int id);
  CommandState state(int id);
  // F1 in an open menu, or a command chosen in help mode: its help topic, or message 84.
  void help(int id);
  void window_command(int id);
  // The frame is closing: "Save current changes?" when the song is modified. False keeps the
  // program running (Cancel, or a save that did not happen).
  bool may_close();

  FrameDialogs& dialogs() { return dialogs_; }
  HelpWindow& help_window();
  // Opens a new view for a command 1110-1117, or of a registry kind; beeps when the registry
  // is full.
  QWidget* new_view(int id);
  QWidget* new_view_of_kind(int kind);
  // Opens a song, older song or MIDI file through the session; an empty path loads the demo.
  bool open_song(const QString& path);

 private:
  void update_window_facts();
  void send_to_active_child(int id);
  void save_layout();
  void restore_layout_file();

  session::Session& session_;
  Morvane& frame_;
  Host& host_;
  FrameDialogs dialogs_;
  QPointer<HelpWindow> help_;
};

}  // namespace morvane
