// The table-driven dialog: DLGHANDLER shows each entry's variable in its control as the
// entry's kind says, steps fields with the up and down buttons, takes MIDI input into the
// focused field, and on OK reads every entry back, refusing values out of their limits.
#pragma once

#include <cstdint>

#include "shell/dialogs/dlg_table.h"
#include "shell/dialogs/template_dialog.h"
#include "song/host.h"

namespace morvane::dialogs {

inline constexpr int MSG_OUT_OF_RANGE = 17;
inline constexpr int MSG_INVALID_ENTRY = 23;

class DLGHANDLER : public DialogProc {
 public:
  DLGHANDLER(DlgDescriptor& descriptor, Host& host) : d_(descriptor), host_(host) {}

  void init(TemplateDialog& dialog) override;
  void command(TemplateDialog& dialog, int id, Notify notify) override;
  void midi_input(TemplateDialog& dialog, int command, int32_t param) override;

 protected:
  // A dialog's own rules beyond the table: a control notification it handles itself (true
  // when handled), and a check after every entry was read back on OK, returning 0 to accept
  // or the id of the control to select (its message already shown).
  virtual bool own_command(TemplateDialog&, int /*id*/, Notify) { return false; }
  virtual int check_ok(TemplateDialog&) { return 0; }

  // Shows an entry's variable in its control.
  void show(TemplateDialog& dialog, const DlgEntry& entry);
  // Selects a control's text and gives it the focus.
  static void select_field(TemplateDialog& dialog, int id);
  void ok(TemplateDialog& dialog);
  Host& host() { return host_; }
  DlgDescriptor& descriptor() { return d_; }

 private:
  // Reads one entry back; 0 with the message shown when its text is refused.
  int read(TemplateDialog& dialog, DlgEntry& entry);
  void step(TemplateDialog& dialog, size_t index, int delta);
  void focus_first(TemplateDialog& dialog);

  DlgDescriptor& d_;
  Host& host_;
  int focused_ = -1;  // the id of the control that has the focus
};

// Runs the dialog of a table modally; returns DLG_OK, DLG_CANCEL, DLG_YES or DLG_NO, or -1
// when its template is missing.
int RunTableDialog(DlgDescriptor& descriptor, QWidget* owner, Host& host);

}  // namespace morvane::dialogs
