// What the dialog tests share: MRVRES and INCBTN from the program's directory, a template
// opened without a modal loop, and typing and clicking into its controls by id.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "shell/dialogs/template_dialog.h"

namespace morvane::dialogs::testing {

// Registers mrvres.rcc and loads libincbtn.so from MORVANE_PROGRAM_DIR; false when either
// is missing.
bool load_program_files();

// The template's dialog with its procedure initialised and shown (not modal, so the test
// drives it directly); null when the template is missing.
std::unique_ptr<TemplateDialog> open_dialog(const QString& name, DialogProc& proc);

// Replaces a line edit's text as typing would.
void type(TemplateDialog& dialog, int id, const QString& text);
QString text_of(TemplateDialog& dialog, int id);
void click(TemplateDialog& dialog, int id);
bool checked(TemplateDialog& dialog, int id);
// The control that has the focus, by id; -1 for none.
int focused_id(TemplateDialog& dialog);
// Whether the line edit's whole text is selected.
bool all_selected(TemplateDialog& dialog, int id);

// Runs f on the modal dialog once it is shown (for code that runs a dialog with exec), as
// long as the watch lives: a command that opens no dialog leaves nothing waiting behind it.
class DialogWatch {
 public:
  explicit DialogWatch(std::function<void(TemplateDialog&)> f);
  bool seen() const { return seen_; }

 private:
  void poll();
  QObject context_;
  std::function<void(TemplateDialog&)> f_;
  bool seen_ = false;
};

}  // namespace morvane::dialogs::testing
