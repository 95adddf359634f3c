// The Track and Tempo menus' small dialogs: track select, track status, strip, meter, and the
// about box; and the track sheet's track name.
#include <QLabel>
#include <cstdio>

#include "shell/dialogs/qt_dialog_runner.h"

namespace morvane::dialogs {

namespace {

// Each dialog copies the caller's values into locals, ties those to a DlgDescriptor and hands it
// to run. Only a DIALOG_OK result copies the locals back, so a cancelled dialog leaves the
// caller's struct as it was. The track and strip dialogs also count a negative list selection as a
// cancel.
constexpr const char* VERSION = "2.0 Beta 6";

// "%2d: %s" for each of the 64 tracks.
std::vector<std::string> track_list(const song::Song& song) {
  std::vector<std::string> names;
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    const auto& raw = song.trkinfo[t].name;
    // name may fill its whole array with no terminating zero, so strnlen stops at the array's
    // size. raw is a reference to the array; a plain pointer would make sizeof give the pointer's
    // size.
    const std::string name(raw, strnlen(raw, sizeof raw));
    char number[8];
    // Track index 0 gives " 1: " and index 63 gives "64: ", four characters plus the zero, so
    // eight bytes are enough.
    std::snprintf(number, sizeof number, "%2d: ", t + 1);
    names.push_back(number + name);
  }
  return names;
}

}  // namespace

int QtDialogRunner::track_select(session::TrackChoice& c) {
  // The list entry takes the address of names, so the vector must live until run returns.
  const std::vector<std::string> names = track_list(session_.song);
  int track = c.track;
  DlgDescriptor t{"TRKSELECT", {DlgEntry::list(100, track, &names)}};
  DlgRules rules;
  rules.command = [](TemplateDialog& dialog, int id, Notify notify) {
    if (id != 100 || notify != Notify::DoubleClicked) return false;
    // A double click on a track goes to the dialog's own procedure as a click on OK, so both ways
    // of accepting take the same path.
    dialog.proc().command(dialog, IDOK, Notify::Clicked);
    return true;
  };
  if (run(t, rules) != session::DIALOG_OK || track < 0) return session::DIALOG_CANCEL;
  c.track = track;
  return session::DIALOG_OK;
}

int QtDialogRunner::track_status(session::TrackStatusChoice& c) {
  int choice = c.choice;
  DlgDescriptor t{"TRKSTATUS", {}};
  t.add_radios(410, 411, choice);
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  c.choice = choice;
  return session::DIALOG_OK;
}

int QtDialogRunner::track_name(session::TrackNameChoice& c) {
  std::string name = c.name;
  // The field's limit is one less than TRACK_NAME_BYTES, which leaves a byte for a terminating
  // zero.
  DlgDescriptor t{"TRKNAME", {DlgEntry::text_field(393, name, song::TRACK_NAME_BYTES - 1)}};
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  c.name = name;
  return session::DIALOG_OK;
}

int QtDialogRunner::strip(commands::StripSettings& s) {
  // "ALL" takes row 0, so a row's index equals its channel number: row 10 is channel 10.
  std::vector<std::string> channels = {"ALL"};
  for (int c = 1; c <= 16; ++c) channels.push_back(std::to_string(c));
  int kind = s.kind, channel = s.channel;
  DlgDescriptor t{"STRIP", {}};
  t.add_radios(430, 436, kind);
  t.entries.push_back(DlgEntry::list(210, channel, &channels));
  // The negative test must come before the cast below, where -1 would turn into channel 65535.
  if (run(t) != session::DIALOG_OK || channel < 0) return session::DIALOG_CANCEL;
  s.kind = kind;
  s.channel = static_cast<uint16_t>(channel);
  return session::DIALOG_OK;
}

int QtDialogRunner::meter(commands::MeterDialog& m) {
  int beats = m.beats, index = m.beat_index;
  DlgDescriptor t{"METER", {}};
  t.add_number(132, beats, 1, 32, 373, 374);
  t.add_radios(375, 380, index);
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  m.beats = static_cast<uint16_t>(beats);
  m.beat_index = index;
  return session::DIALOG_OK;
}

int QtDialogRunner::about() {
  DlgDescriptor t{"ABOUTBOX", {}};
  DlgRules rules;
  rules.init = [](TemplateDialog& dialog) {
    // When the template has no label with id 100, the box still opens, just without the version
    // text.
    if (auto* version = dialog.control_as<QLabel>(100))
      version->setText(QString("Version %1").arg(VERSION));
  };
  run(t, rules);
  return session::DIALOG_OK;
}

}  // namespace morvane::dialogs
