// The dialogs the program has before its table-driven dialogs are linked: questions as
// message boxes, Qt's file dialog, the about box, the MIDI file options as they stand; every
// other dialog is cancelled, so its command changes nothing.
#pragma once

#include <QPointer>
#include <QWidget>

#include "session/dialog_runner.h"
#include "session/session.h"

namespace morvane {

// Answers a command's request for a dialog in one of three ways. confirm, file_name and about
// really ask the user or show something. The two MIDI option calls agree at once and leave the
// options as the caller passed them, so an import or export carries on with those. The others
// report a cancel without touching their argument, and the command is expected to stop there. A
// derived class can replace them one at a time and use the protected session and owner for its own
// windows.
class BasicDialogs : public session::DialogRunner {
 public:
  // Neither argument is owned. The session is held by reference and must outlive this object; the
  // owner widget may be deleted earlier.
  BasicDialogs(session::Session& session, QWidget* owner) : session_(session), owner_(owner) {}

  // The default for fill applies to calls made through this type. A call through DialogRunner
  // takes the default declared there, so the two should stay equal.
  int confirm(int message, Buttons buttons, Icon icon, std::string_view fill = {}) override;
  // The question carries data both ways: kind, directory and path go in; path, directory and
  // exists come out, and only when the result is DIALOG_OK.
  int file_name(session::FileQuestion& question) override;
  // Has to be DIALOG_OK: a cancel here would call off the import, although the user was never
  // asked.
  int midi_import_options(files::OpenOptions&) override { return session::DIALOG_OK; }
  int midi_export_options(files::MidiExportOptions&) override { return session::DIALOG_OK; }
  int about() override;
  // From here on the parameters have no names because nothing reads or fills them. A caller must
  // not expect a choice in its argument after DIALOG_CANCEL.
  int comments(files::CommentText&) override { return session::DIALOG_CANCEL; }
  int user_setup(files::UserSettings&) override { return session::DIALOG_CANCEL; }
  int event_filter(song::EventFilter&) override { return session::DIALOG_CANCEL; }
  int quantize(commands::QuantizeSettings&) override { return session::DIALOG_CANCEL; }
  int swing(commands::SwingSettings&) override { return session::DIALOG_CANCEL; }
  int humanize(commands::HumanizeSettings&) override { return session::DIALOG_CANCEL; }
  int slide(commands::SlideSettings&) override { return session::DIALOG_CANCEL; }
  int length(commands::LengthSettings&) override { return session::DIALOG_CANCEL; }
  int rechannel(commands::RechannelSettings&) override { return session::DIALOG_CANCEL; }
  int transpose(commands::TransposeSettings&) override { return session::DIALOG_CANCEL; }
  int remap(commands::RemapSettings&) override { return session::DIALOG_CANCEL; }
  int paste(commands::PasteSettings&) override { return session::DIALOG_CANCEL; }
  int regions(song::Song&) override { return session::DIALOG_CANCEL; }
  int bookmarks(song::Song&, session::BookmarkGoto&) override { return session::DIALOG_CANCEL; }
  int track_select(session::TrackChoice&) override { return session::DIALOG_CANCEL; }
  int track_status(session::TrackStatusChoice&) override { return session::DIALOG_CANCEL; }
  int links(session::LinkList&) override { return session::DIALOG_CANCEL; }
  int strip(commands::StripSettings&) override { return session::DIALOG_CANCEL; }
  int locate_time(song::Smpte&) override { return session::DIALOG_CANCEL; }
  int locate_position(song::Bbt&) override { return session::DIALOG_CANCEL; }
  int controls(engine::ControlsOptions&) override { return session::DIALOG_CANCEL; }
  int metronome(engine::MetronomeOptions&) override { return session::DIALOG_CANCEL; }
  int channel_filter(session::ChannelFilter&) override { return session::DIALOG_CANCEL; }
  int key_signature(session::KeyChoice&) override { return session::DIALOG_CANCEL; }
  int smpte_display(session::SmpteDisplay&) override { return session::DIALOG_CANCEL; }
  int meter(commands::MeterDialog&) override { return session::DIALOG_CANCEL; }
  int meter_map(song::Song&) override { return session::DIALOG_CANCEL; }
  int tap_tempo(engine::TapChoice&) override { return session::DIALOG_CANCEL; }
  // Returns nothing, so the caller cannot tell that no dialog was opened.
  void tempo_dialog(bool) override {}

 protected:
  // Gives access to the host that loads message texts and shows the boxes.
  session::Session& session_;
  // Becomes null when the widget is destroyed, so a dialog opened after that has no parent instead
  // of a dangling one.
  QPointer<QWidget> owner_;
};

}  // namespace morvane
