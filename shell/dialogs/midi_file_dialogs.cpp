// The MIDI file options asked before an import and an export. Neither can be cancelled: the
// one button, "Continue", stores the boxes and the file operation follows.
#include "shell/dialogs/qt_dialog_runner.h"

namespace morvane::dialogs {

int QtDialogRunner::midi_import_options(files::OpenOptions& o) {
  int merge = o.midi.merge, tempo = o.midi.keep_tempo, meter = o.midi.keep_meter;
  DlgDescriptor t{"MIDI_FILE_OPTIONS", {}};
  t.add_check(134, merge);
  t.add_check(558, tempo);
  t.add_check(559, meter);
  if (run(t) == session::DIALOG_OK) o.midi = {merge != 0, tempo != 0, meter != 0};
  return session::DIALOG_OK;
}

int QtDialogRunner::midi_export_options(files::MidiExportOptions& o) {
  int all = o.selected_only ? 0 : 1, tempo = o.tempo, meter = o.meter;
  DlgDescriptor t{"EXPORT", {}};
  t.add_radios(101, 102, all);
  t.add_check(104, tempo);
  t.add_check(105, meter);
  if (run(t) == session::DIALOG_OK) o = {all == 0, tempo != 0, meter != 0};
  return session::DIALOG_OK;
}

}  // namespace morvane::dialogs
