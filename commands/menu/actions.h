// The command table's actions, one per command, grouped by menu in the files of this folder.
// Each is an entry of the table and runs only when the table found the command enabled.
#pragma once

#include "commands/command_table.h"
#include "session/dialog_runner.h"
#include "session/session.h"

namespace morvane::commands::menu {

using session::DialogRunner;
using session::Session;

using Action = int (*)(Session&, DialogRunner&);

// File menu.
int file_new(Session&, DialogRunner&);
int file_open(Session&, DialogRunner&);
int file_save(Session&, DialogRunner&);
int file_save_as(Session&, DialogRunner&);
int save_setup(Session&, DialogRunner&);
int read_setup(Session&, DialogRunner&);
int about(Session&, DialogRunner&);
int printer_setup(Session&, DialogRunner&);
int comments(Session&, DialogRunner&);
int user_setup(Session&, DialogRunner&);
// Asks "Save current changes?" (message 67) when the song is modified; Yes saves first.
// 0 when the user cancelled or the save failed: the caller then stops.
int keep_changes(Session&, DialogRunner&);

// Edit menu.
int undo(Session&, DialogRunner&);
int cut(Session&, DialogRunner&);
int copy(Session&, DialogRunner&);
int paste(Session&, DialogRunner&);
int clear(Session&, DialogRunner&);
int remove(Session&, DialogRunner&);
int event_filter(Session&, DialogRunner&);
int quantize(Session&, DialogRunner&);
int swing(Session&, DialogRunner&);
int humanize(Session&, DialogRunner&);
int slide(Session&, DialogRunner&);
int length(Session&, DialogRunner&);
int rechannel(Session&, DialogRunner&);
int retrograde(Session&, DialogRunner&);
int transpose(Session&, DialogRunner&);
int remap(Session&, DialogRunner&);
int blocks(Session&, DialogRunner&);
int mark_to_start(Session&, DialogRunner&);
int mark_to_end(Session&, DialogRunner&);
int mark_all(Session&, DialogRunner&);

// Track menu.
int erase_tracks(Session&, DialogRunner&);
int kill_tracks(Session&, DialogRunner&);
int track_status(Session&, DialogRunner&);
int links(Session&, DialogRunner&);
int copy_track(Session&, DialogRunner&);
int merge_track(Session&, DialogRunner&);
int select_track(Session&, DialogRunner&);
int save_mute_map(Session&, DialogRunner&);
int load_mute_map(Session&, DialogRunner&);
int separate_channels(Session&, DialogRunner&);
int strip_events(Session&, DialogRunner&);

// Options, tempo, goto and view.
int midi_setup(Session&, DialogRunner&);
int controls(Session&, DialogRunner&);
int midi_echo(Session&, DialogRunner&);
int overdub(Session&, DialogRunner&);
int key_signature(Session&, DialogRunner&);
int metronome(Session&, DialogRunner&);
int record_tempo(Session&, DialogRunner&);
int smpte_display(Session&, DialogRunner&);
int disable_playback(Session&, DialogRunner&);
int channel_filter(Session&, DialogRunner&);
int multi_track_record(Session&, DialogRunner&);
int tempo(Session&, DialogRunner&);
int meter(Session&, DialogRunner&);
int meter_map(Session&, DialogRunner&);
int tap_tempo(Session&, DialogRunner&);
int kill_tempo_map(Session&, DialogRunner&);
int locate_time(Session&, DialogRunner&);
int locate_position(Session&, DialogRunner&);
int go_to_start(Session&, DialogRunner&);
int go_to_end(Session&, DialogRunner&);
int previous_measure(Session&, DialogRunner&);
int next_measure(Session&, DialogRunner&);
int bookmarks(Session&, DialogRunner&);
int zoom_in(Session&, DialogRunner&);
int zoom_out(Session&, DialogRunner&);
int follow_track(Session&, DialogRunner&);

// A transport key (F2-F6) given to the engine.
template <int Key>
int transport_key(Session& s, DialogRunner&) {
  s.engine.TransportKey(Key);
  return 1;
}

// A command the windows carry out: handed to the runner's window_command.
template <CommandId Id>
int window_command(Session&, DialogRunner& dialogs) {
  dialogs.window_command(Id);
  return 1;
}

}  // namespace morvane::commands::menu
