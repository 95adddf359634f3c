// The program's dialogs: the session's DialogRunner over the templates of MRVRES. Each
// dialog binds its template's controls to the settings the command table hands it, so the
// menu command and morvane-cli edit run one code path with the same settings.
#pragma once

#include <QPointer>
#include <QWidget>

#include "session/dialog_runner.h"
#include "session/session.h"
#include "shell/dialogs/table_dialog.h"

namespace morvane::dialogs {

class QtDialogRunner : public session::DialogRunner {
 public:
  // owner: the window the dialogs belong to (the frame).
  QtDialogRunner(session::Session& session, QWidget* owner) : session_(session), owner_(owner) {}

  int confirm(int message, Buttons buttons, Icon icon, std::string_view fill = {}) override;
  int file_name(session::FileQuestion& question) override;

  int midi_import_options(files::OpenOptions& options) override;
  int midi_export_options(files::MidiExportOptions& options) override;
  int about() override;
  int comments(files::CommentText& text) override;
  int user_setup(files::UserSettings& settings) override;

  int event_filter(song::EventFilter& filter) override;
  int quantize(commands::QuantizeSettings& settings) override;
  int swing(commands::SwingSettings& settings) override;
  int humanize(commands::HumanizeSettings& settings) override;
  int slide(commands::SlideSettings& settings) override;
  int length(commands::LengthSettings& settings) override;
  int rechannel(commands::RechannelSettings& settings) override;
  int transpose(commands::TransposeSettings& settings) override;
  int remap(commands::RemapSettings& settings) override;
  int paste(commands::PasteSettings& settings) override;
  int regions(song::Song& song) override;
  int bookmarks(song::Song& song, session::BookmarkGoto& go_to) override;

  int track_select(session::TrackChoice& choice) override;
  int track_status(session::TrackStatusChoice& choice) override;
  int track_name(session::TrackNameChoice& choice) override;
  int links(session::LinkList& list) override;
  int strip(commands::StripSettings& settings) override;

  int locate_time(song::Smpte& time) override;
  int locate_position(song::Bbt& position) override;

  int controls(engine::ControlsOptions& options) override;
  int metronome(engine::MetronomeOptions& options) override;
  int channel_filter(session::ChannelFilter& filter) override;
  int key_signature(session::KeyChoice& key) override;
  int smpte_display(session::SmpteDisplay& display) override;

  int meter(commands::MeterDialog& meter) override;
  int meter_map(song::Song& song) override;
  int tap_tempo(engine::TapChoice& choice) override;
  void tempo_dialog(bool open) override;

 private:
  // Runs a table; DIALOG_OK only for OK.
  int run(DlgDescriptor& table, DlgRules rules = {});

  session::Session& session_;
  QPointer<QWidget> owner_;
};

}  // namespace morvane::dialogs
