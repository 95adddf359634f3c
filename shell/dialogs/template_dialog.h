// A dialog made from a template of MRVRES (a Qt Designer file whose controls carry their ids
// as the property "ctlId"). It finds controls by id and hands every control notification to
// its dialog procedure, which decides what the dialog does.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

namespace morvane::dialogs {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

enum class Notify {
  Clicked,        // a button, radio button, check box or IncButton
  DoubleClicked,  // a list entry
  Selected,       // a list's or drop-down list's selection changed
  Edited,         // an edit's text changed
  Focused,        // the control got the input focus
};

class TemplateDialog;

// What a dialog does with its controls' notifications and MIDI input.
class DialogProc {
 public:
  virtual ~DialogProc() = default;
  // Called once after the template is loaded, before the dialog shows.
  virtual void init(TemplateDialog& dialog) = 0;
  virtual void command(TemplateDialog& dialog, int id, Notify notify) = 0;
  // The MIDI input commands (1200-1202) while the dialog is the active window.
  virtual void midi_input(TemplateDialog&, int /*command*/, int32_t /*param*/) {}
};

class TemplateDialog : public QDialog {
 public:
  // The template's controls are created into this dialog by load_template.
  TemplateDialog(QWidget* owner, DialogProc& proc);
  // Stops following the focus first: the controls deleted after this destructor move it.
  ~TemplateDialog() override { disconnect(focus_connection_); }

  // The control with that id, or null; with T, null also when it is not a T.
  QWidget* control(int id) const;
  template <class T>
  T* control_as(int id) const {
    return qobject_cast<T*>(control(id));
  }
  // The id of a control (or of the control a child widget belongs to); -1 for none.
  static int id_of(const QWidget* w);

  DialogProc& proc() { return proc_; }
  // Connects the controls' signals to the procedure; done once the template is in place.
  void wire_controls();
  void midi_input(int command, int32_t param) { proc_.midi_input(*this, command, param); }
  // Escape and the close box act as the Cancel button.
  void reject() override { proc_.command(*this, IDCANCEL, Notify::Clicked); }

 private:
  void focus_changed(QWidget* now);

  DialogProc& proc_;
  QMetaObject::Connection focus_connection_;
};

// Creates the dialog of a template ("resources/dialogs/<name>.ui" in MRVRES) with its
// procedure; null when the template is missing or damaged.
std::unique_ptr<TemplateDialog> load_template(const QString& name, QWidget* owner,
                                              DialogProc& proc);

// Runs a template modally: init, then the event loop until the procedure ends it. Returns
// the result the procedure ended it with; -1 when the template could not be loaded.
int run_template(const QString& name, QWidget* owner, DialogProc& proc);

// Gives MIDI input to the modal template dialog that is active, if any; true when one took it.
bool send_midi_input_to_dialog(int command, int32_t param);

}  // namespace morvane::dialogs
