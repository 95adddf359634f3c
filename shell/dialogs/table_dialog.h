// The table-driven dialog: DLGHANDLER shows each entry's variable in its control as the
// entry's kind says, steps fields with the up and down buttons, takes MIDI input into the
// focused field, and on OK reads every entry back, refusing values out of their limits.
#pragma once

#include <cstdint>
#include <functional>

#include "shell/dialogs/dlg_table.h"
#include "shell/dialogs/template_dialog.h"
#include "song/host.h"

namespace morvane::dialogs {

inline constexpr int MSG_OUT_OF_RANGE = 17;
inline constexpr int MSG_INVALID_ENTRY = 23;

// A dialog's own rules beyond the table.
struct DlgRules {
  // After the table's values are shown and the focus set.
  std::function<void(TemplateDialog&)> init;
  // A control notification the dialog handles itself; true when handled.
  std::function<bool(TemplateDialog&, int id, Notify)> command;
  // After every entry was read back on OK: 0 accepts, else the id of the control to select
  // (its message already shown; the variables then go back to what they were).
  std::function<int(TemplateDialog&)> check;
};

class DLGHANDLER : public DialogProc {
 public:
  DLGHANDLER(DlgDescriptor& descriptor, Host& host, DlgRules rules = {})
      : d_(descriptor), host_(host), rules_(std::move(rules)) {}

  void init(TemplateDialog& dialog) override;
  void command(TemplateDialog& dialog, int id, Notify notify) override;
  void midi_input(TemplateDialog& dialog, int command, int32_t param) override;

  // Shows an entry's variable in its control (after the dialog changed the entry).
  void show(TemplateDialog& dialog, const DlgEntry& entry);
  // Selects a control's text and gives it the focus.
  static void select_field(TemplateDialog& dialog, int id);
  void ok(TemplateDialog& dialog);

 private:
  // Reads one entry back; 0 with the message shown when its text is refused.
  int read(TemplateDialog& dialog, DlgEntry& entry);
  void step(TemplateDialog& dialog, size_t index, int delta);
  void focus_first(TemplateDialog& dialog);

  DlgDescriptor& d_;
  Host& host_;
  DlgRules rules_;
  int focused_ = -1;  // the id of the control that has the focus
};

// Runs the dialog of a table modally; returns DLG_OK, DLG_CANCEL, DLG_YES or DLG_NO, or -1
// when its template is missing.
int RunTableDialog(DlgDescriptor& descriptor, QWidget* owner, Host& host, DlgRules rules = {});

}  // namespace morvane::dialogs
