// The dialogs the menu commands open, as one interface: the Qt shell implements it with real
// dialogs, morvane-cli and the tests with given settings. Each dialog takes the core's
// settings by reference, shows them, and on OK leaves the user's values in them; Cancel
// leaves them as they were. A dialog returns DIALOG_OK only with values in their ranges
// (message 17 keeps it open); the commands check the values again, so a runner from given
// settings may hand on anything.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/edit_settings.h"
#include "engine/engine.h"
#include "files/config_file.h"
#include "files/open_file.h"
#include "files/profile.h"
#include "files/smf_writer.h"
#include "song/CONDUCT.h"
#include "song/event_filter.h"
#include "song/host.h"

namespace morvane::session {

enum DialogResult : int { DIALOG_CANCEL = 0, DIALOG_OK = 1 };

// The file dialogs: which question, where it starts, what it offers, what was chosen.
enum class FileDialog {
  OpenSong,     // "Open Song or MIDI File", *.SNG or *.MID
  SaveSong,     // message 82, *.MID when the name ends so, else *.SNG
  OpenSetup,    // *.CFG, message 76
  SaveSetup,    // *.CFG, message 75
  OpenLayout,   // *.LAY, message 78
  SaveLayout,   // *.LAY, message 77
  OpenMuteMap,  // *.MUT, message 80
  SaveMuteMap,  // *.MUT, message 79
};
struct FileQuestion {
  FileDialog kind = FileDialog::OpenSong;
  std::string directory;  // in: where the dialog starts; out: the directory last shown
  std::string path;       // in (saves): the offered name; out: the chosen file's full path
  bool exists = false;    // out (saves): the chosen file exists already
};

// Dialog TRKSELECT: the track shown selected at the start, and the one chosen (0-63).
struct TrackChoice {
  int track = 0;
};
// Dialog TRKNAME: the track (0-63) and its name, at most 20 bytes.
struct TrackNameChoice {
  int track = 0;
  std::string name;
};
// Dialog TRKSTATUS: 0 Play, 1 Mute.
struct TrackStatusChoice {
  int choice = 0;
};
// Dialog LINKS: the 1-based tracks played in turn, at most 63.
struct LinkList {
  std::vector<int> links;
};
// Dialog KEYSELECT: the key 0-14.
struct KeyChoice {
  int key = 0;
};
// Dialog CHANFILTER: 1 where input on that channel is recorded.
struct ChannelFilter {
  std::array<uint16_t, 16> channels{};
};
// Dialog SMPTE: 0 = 30, 1 = 25, 2 = 24 frames per second; 0 relative, 1 absolute.
struct SmpteDisplay {
  int rate = 0;
  int absolute = 0;
};
// The bookmarks dialog: Goto closes it with DIALOG_OK and the bookmark's time.
struct BookmarkGoto {
  uint32_t time = 0;
};

class DialogRunner {
 public:
  virtual ~DialogRunner() = default;

  // A numbered message (Part of the string table) as a question; fill replaces its %s.
  // Returns ANSWER_YES, ANSWER_NO, ANSWER_CANCEL or ANSWER_OK.
  virtual int confirm(int message, Buttons buttons, Icon icon, std::string_view fill = {}) = 0;
  virtual int file_name(FileQuestion& question) = 0;

  // File.
  virtual int midi_import_options(files::OpenOptions& options) = 0;        // after a *.MID open
  virtual int midi_export_options(files::MidiExportOptions& options) = 0;  // "EXPORT"
  virtual int about() = 0;                                                 // "ABOUTBOX"
  virtual int comments(files::CommentText& text) = 0;
  virtual int user_setup(files::UserSettings& settings) = 0;  // "USER_SETUP"

  // Edit.
  virtual int event_filter(song::EventFilter& filter) = 0;
  virtual int quantize(commands::QuantizeSettings& settings) = 0;
  virtual int swing(commands::SwingSettings& settings) = 0;
  virtual int humanize(commands::HumanizeSettings& settings) = 0;
  virtual int slide(commands::SlideSettings& settings) = 0;
  virtual int length(commands::LengthSettings& settings) = 0;
  virtual int rechannel(commands::RechannelSettings& settings) = 0;
  virtual int transpose(commands::TransposeSettings& settings) = 0;
  virtual int remap(commands::RemapSettings& settings) = 0;
  virtual int paste(commands::PasteSettings& settings) = 0;
  // The list dialogs edit the song's regions and bookmarks live, through the operations of
  // song/regions.h, and return when closed.
  virtual int regions(song::Song& song) = 0;
  virtual int bookmarks(song::Song& song, BookmarkGoto& go_to) = 0;

  // Track.
  virtual int track_select(TrackChoice& choice) = 0;
  virtual int track_status(TrackStatusChoice& choice) = 0;
  virtual int track_name(TrackNameChoice& choice) = 0;
  virtual int links(LinkList& list) = 0;
  virtual int strip(commands::StripSettings& settings) = 0;

  // Locate.
  virtual int locate_time(song::Smpte& time) = 0;
  virtual int locate_position(song::Bbt& position) = 0;

  // Options.
  virtual int controls(engine::ControlsOptions& options) = 0;
  virtual int metronome(engine::MetronomeOptions& options) = 0;
  virtual int channel_filter(ChannelFilter& filter) = 0;
  virtual int key_signature(KeyChoice& key) = 0;
  virtual int smpte_display(SmpteDisplay& display) = 0;

  // Tempo.
  virtual int meter(commands::MeterDialog& meter) = 0;
  // The Meter Map dialog edits the map live through commands/tempo_meter.h.
  virtual int meter_map(song::Song& song) = 0;
  virtual int tap_tempo(engine::TapChoice& choice) = 0;
  // The modeless Tempo dialog: opened when open is true, else closed.
  virtual void tempo_dialog(bool open) = 0;

  // What only the windows can do: start MXSETUP, the printer set-up, and the commands the
  // frame hands to its windows (new views, tiling, layout files, help, print, Exit, the
  // commands passed to the active child). The shell carries them out; others ignore them.
  virtual void start_driver_setup() {}
  virtual void printer_setup() {}
  virtual void window_command(int /*command*/) {}
};

}  // namespace morvane::session
