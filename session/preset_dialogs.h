// A DialogRunner without windows: every dialog answers OK at once with the settings given
// beforehand (or, for a dialog given nothing, with the values it was opened with), file
// questions answer the given path, questions the given answer. morvane-cli edit and the
// tests run the command table through it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "session/dialog_runner.h"

namespace morvane::session {

// Answers dialog calls from values set beforehand, so a command runs through without waiting for a
// person. Dialogs with a preset go through give, which copies it over the caller's settings and
// passes on to open; dialogs without one go straight to open, which logs the name and picks the
// result. Presets, cancel and the answers are read at the moment of each call, so set them before
// running the command; they stay in force for later calls. The opened log grows from call to call
// and is not cleared here.
class PresetDialogs : public DialogRunner {
 public:
  // The answer to every question; ANSWER_YES unless set.
  int answer = ANSWER_YES;
  // The file every file dialog chooses; empty: the dialog is cancelled.
  std::string path;
  // Handed to the question together with path. The disk is not looked at, so a caller that wants
  // the case of an existing file sets this itself.
  bool path_exists = false;
  // Every dialog is cancelled instead.
  bool cancel = false;

  // A preset replaces the whole struct, including fields the command had filled in. To change a
  // single field, start from a copy of the current settings and set that field in it.
  std::optional<files::OpenOptions> import_options;
  std::optional<files::MidiExportOptions> export_options;
  std::optional<song::EventFilter> filter;
  std::optional<commands::QuantizeSettings> quantize_settings;
  std::optional<commands::SwingSettings> swing_settings;
  std::optional<commands::HumanizeSettings> humanize_settings;
  std::optional<commands::SlideSettings> slide_settings;
  std::optional<commands::LengthSettings> length_settings;
  std::optional<commands::RechannelSettings> rechannel_settings;
  std::optional<commands::TransposeSettings> transpose_settings;
  std::optional<commands::RemapSettings> remap_settings;
  std::optional<commands::PasteSettings> paste_settings;
  std::optional<commands::StripSettings> strip_settings;
  std::optional<TrackChoice> track;
  std::optional<TrackStatusChoice> status;
  std::optional<TrackNameChoice> name;
  std::optional<LinkList> link_list;
  std::optional<KeyChoice> key;
  std::optional<commands::MeterDialog> meter_settings;
  std::optional<engine::TapChoice> tap;
  std::optional<song::Smpte> time;
  std::optional<song::Bbt> position;

  // The names of the dialogs and questions opened, in order ("quantize", "confirm 67" ...).
  std::vector<std::string> opened;
  // The window commands handed on.
  std::vector<int> window_commands;

  // Does not look at cancel: a question still returns answer while the dialogs are being
  // cancelled.
  int confirm(int message, Buttons buttons, Icon icon, std::string_view fill) override;
  int file_name(FileQuestion& question) override;
  int midi_import_options(files::OpenOptions& o) override {
    return give("import", import_options, o);
  }
  int midi_export_options(files::MidiExportOptions& o) override {
    return give("export", export_options, o);
  }
  int about() override { return open("about"); }
  // There is no preset for the comments, so the text comes back unchanged with OK.
  int comments(files::CommentText&) override { return open("comments"); }
  int user_setup(files::UserSettings&) override { return open("user setup"); }
  int event_filter(song::EventFilter& f) override { return give("event filter", filter, f); }
  int quantize(commands::QuantizeSettings& s) override {
    return give("quantize", quantize_settings, s);
  }
  int swing(commands::SwingSettings& s) override { return give("swing", swing_settings, s); }
  int humanize(commands::HumanizeSettings& s) override {
    return give("humanize", humanize_settings, s);
  }
  int slide(commands::SlideSettings& s) override { return give("slide", slide_settings, s); }
  int length(commands::LengthSettings& s) override { return give("length", length_settings, s); }
  int rechannel(commands::RechannelSettings& s) override {
    return give("rechannel", rechannel_settings, s);
  }
  int transpose(commands::TransposeSettings& s) override {
    return give("transpose", transpose_settings, s);
  }
  int remap(commands::RemapSettings& s) override { return give("remap", remap_settings, s); }
  int paste(commands::PasteSettings& s) override { return give("paste", paste_settings, s); }
  int regions(song::Song&) override { return open("regions"); }
  int bookmarks(song::Song&, BookmarkGoto&) override { return open("bookmarks"); }
  int track_select(TrackChoice& c) override { return give("track select", track, c); }
  int track_status(TrackStatusChoice& c) override { return give("track status", status, c); }
  int track_name(TrackNameChoice& c) override { return give("track name", name, c); }
  int links(LinkList& l) override { return give("links", link_list, l); }
  int strip(commands::StripSettings& s) override { return give("strip", strip_settings, s); }
  int locate_time(song::Smpte& t) override { return give("time", time, t); }
  int locate_position(song::Bbt& p) override { return give("position", position, p); }
  int controls(engine::ControlsOptions&) override { return open("controls"); }
  int metronome(engine::MetronomeOptions&) override { return open("metronome"); }
  int channel_filter(ChannelFilter&) override { return open("channel filter"); }
  int key_signature(KeyChoice& k) override { return give("key signature", key, k); }
  int smpte_display(SmpteDisplay&) override { return open("smpte display"); }
  int meter(commands::MeterDialog& m) override { return give("meter", meter_settings, m); }
  int meter_map(song::Song&) override { return open("meter map"); }
  int tap_tempo(engine::TapChoice& c) override { return give("tap tempo", tap, c); }
  // Logged even when cancel is set, since there is no result through which to refuse.
  void tempo_dialog(bool show) override { opened.push_back(show ? "tempo open" : "tempo close"); }
  void start_driver_setup() override { opened.push_back("driver setup"); }
  void printer_setup() override { opened.push_back("printer setup"); }
  // Kept apart from opened, so a check that no dialog appeared still holds after a window command.
  void window_command(int command) override { window_commands.push_back(command); }

 private:
  // The name is logged before cancel decides the result, so opened tells what was asked and not
  // what was accepted.
  int open(std::string name) {
    opened.push_back(std::move(name));
    return cancel ? DIALOG_CANCEL : DIALOG_OK;
  }
  // T is deduced from the preset and from the settings, so pairing a dialog with a preset of
  // another type does not compile.
  template <class T>
  int give(std::string name, const std::optional<T>& preset, T& settings) {
    // Leaving before the copy keeps the caller's values on cancel: with a preset strength of 50
    // and a caller's 100, the 100 stays.
    if (cancel) return open(std::move(name));
    // Copied and not moved out, so the same preset answers again when the dialog opens a second
    // time.
    if (preset) settings = *preset;
    return open(std::move(name));
  }
};

}  // namespace morvane::session
