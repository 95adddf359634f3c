// DLGHANDLER: the rules every table-driven dialog shares.
#include "shell/dialogs/table_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

#include "engine/engine.h"
#include "shell/dialogs/field_text.h"
#include "song/messages.h"

namespace morvane::dialogs {

namespace {

// The three kind groups decide how show, step and read treat an edit's text. A kind in none of
// them, such as DLG_UP, is neither shown as text nor read back.
bool is_number_kind(DlgKind k) {
  return k == DLG_NUMBER || k == DLG_NUMBER_VELOCITY || k == DLG_NUMBER_PROGRAM;
}
bool is_text_kind(DlgKind k) {
  return k == DLG_TEXT || k == DLG_TEXT_PLAIN || k == DLG_TEXT_CONTROLLER;
}
bool is_name_kind(DlgKind k) {
  return k == DLG_NAME || k == DLG_NAME_KEY;
}

// One step past an end goes to the other end or stays put, and a larger overshoot lands on that
// same end, not on a remainder. With limits 1 to 16, 17 gives 1 when wrapping and 16 when not.
int wrap(int v, int low, int high, bool wraps) {
  if (v > high) return wraps ? low : high;
  if (v < low) return wraps ? high : low;
  return v;
}

// A list entry may sit on a drop-down list or on a plain list, so both casts are tried and the one
// that fails does nothing. An index of -1 clears the selection.
void set_list_selection(QWidget* w, int value) {
  if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(value);
  if (auto* l = qobject_cast<QListWidget*>(w)) l->setCurrentRow(value);
}

// Returns -1 when no row is selected, the same answer as for a widget that is neither kind of
// list.
int list_selection(QWidget* w) {
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex();
  if (auto* l = qobject_cast<QListWidget*>(w)) return l->currentRow();
  return -1;
}

// The old items go first, so showing the same entry again replaces the list instead of doubling
// it.
void fill_list(QWidget* w, const std::vector<std::string>& names) {
  QStringList items;
  for (const std::string& n : names) items << QString::fromStdString(n);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->clear();
    c->addItems(items);
  }
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    l->clear();
    l->addItems(items);
  }
}

}  // namespace

// The order number, up, down is a rule: command finds the field of an up button one entry back and
// that of a down button two back. A down button therefore counts on an up entry between it and its
// number, and nothing may be inserted among the three. An id of 0 means no such button.
void DlgDescriptor::add_number(int id, int& v, int low, int high, int up, int down, DlgKind kind) {
  entries.push_back(DlgEntry::number(id, v, low, high, kind));
  if (up) entries.push_back(DlgEntry::up(up));
  if (down) entries.push_back(DlgEntry::down(down));
}

// One entry per button, all bound to the same variable. The ids must run without gaps, because a
// button's value is its distance from the group's low id.
void DlgDescriptor::add_radios(int first, int last, int& v) {
  for (int id = first; id <= last; ++id) entries.push_back(DlgEntry::radio(id, v, first, last));
}

// Gives null for an id outside the table. midi_input depends on this when the focus is on a
// control such as the OK button.
DlgEntry* DlgDescriptor::find(int id) {
  for (DlgEntry& e : entries)
    if (e.id == id) return &e;
  return nullptr;
}

void DLGHANDLER::show(TemplateDialog& dialog, const DlgEntry& e) {
  QWidget* w = dialog.control(e.id);
  if (!w) return;
  // What the dialog shows is no choice of the user's: no notifications for it.
  const QSignalBlocker quiet(w);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // The length limit goes in before the text, so the text shown already obeys it.
    if (e.limit > 0) edit->setMaxLength(e.limit);
    if (is_text_kind(e.kind)) edit->setText(QString::fromStdString(*e.text));
    if (is_number_kind(e.kind)) edit->setText(QString::number(*e.value));
    // A value outside the name table shows as an empty field instead of indexing past the end.
    if (is_name_kind(e.kind))
      edit->setText(*e.value >= 0 && *e.value < static_cast<int>(e.names->size())
                        ? QString::fromStdString((*e.names)[*e.value])
                        : QString());
  } else if (e.kind == DLG_RADIO) {
    // With a low id of 140 and a value of 2, only button 142 gets checked.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setChecked(e.id - e.low == *e.value);
  } else if (e.kind == DLG_CHECK) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setChecked(*e.value != 0);
  } else if (e.kind == DLG_LIST) {
    // Filling comes before selecting, since clearing the list drops its selection. Without names
    // the items already in the control stay.
    if (e.names) fill_list(w, *e.names);
    set_list_selection(w, *e.value);
  }
}

// The controls are wired to command before this runs, which is why show has to block their
// signals. The dialog's own init rule comes last and can override values, enabling and focus.
void DLGHANDLER::init(TemplateDialog& dialog) {
  for (const DlgEntry& e : d_.entries) {
    // A table and its template that disagree are the program's fault, not the user's.
    if (!dialog.control(e.id)) ReportAssertion(host_, "control != nullptr", "DLGHANDLER", __LINE__);
    show(dialog, e);
    if (QWidget* w = dialog.control(e.id)) w->setEnabled(e.enabled);
  }
  focus_first(dialog);
  if (rules_.init) rules_.init(dialog);
}

// A radio group takes the focus on the button that matches its variable, not on its first one; if
// none matches, the first entry keeps it. focused_ is set here directly because the dialog is not
// on screen yet and no Focused notification has to arrive before MIDI input does.
void DLGHANDLER::focus_first(TemplateDialog& dialog) {
  if (d_.entries.empty()) return;
  const DlgEntry& first = d_.entries.front();
  int id = first.id;
  if (first.kind == DLG_RADIO) {
    for (const DlgEntry& e : d_.entries)
      if (e.kind == DLG_RADIO && e.value == first.value && e.id - e.low == *e.value) id = e.id;
  }
  if (QWidget* w = dialog.control(id)) w->setFocus();
  if (auto* edit = dialog.control_as<QLineEdit>(id)) edit->selectAll();
  focused_ = id;
}

void DLGHANDLER::select_field(TemplateDialog& dialog, int id) {
  QWidget* w = dialog.control(id);
  if (!w) return;
  w->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}

// The focus is recorded before the dialog's own rule runs, so a rule that returns true cannot stop
// MIDI input from following it. That rule sees every notification first, OK and Cancel included;
// after it only clicks count.
void DLGHANDLER::command(TemplateDialog& dialog, int id, Notify notify) {
  if (notify == Notify::Focused) focused_ = id;
  if ((rules_.command && rules_.command(dialog, id, notify)) || notify != Notify::Clicked) return;
  if (id == IDOK) return ok(dialog);
  if (id == IDCANCEL) return dialog.done(DLG_CANCEL);
  if (id == IDYES || id == IDNO) return dialog.done(id);
  for (size_t i = 0; i < d_.entries.size(); ++i) {
    const DlgEntry& e = d_.entries[i];
    if (e.id != id) continue;
    // The button's place in the table names its field: with the number at index 4, up is at 5 and
    // down at 6, and both step entry 4.
    if (e.kind == DLG_UP && i >= 1) step(dialog, i - 1, +1);
    if (e.kind == DLG_DOWN && i >= 2) step(dialog, i - 2, -1);
    // Buttons belong together when they share a variable, wherever they stand in the template.
    // setChecked emits no clicked signal, so this does not call command again. The variable itself
    // changes only on OK.
    if (e.kind == DLG_RADIO) {
      for (const DlgEntry& other : d_.entries)
        if (other.kind == DLG_RADIO && other.value == e.value)
          if (auto* b = dialog.control_as<QAbstractButton>(other.id)) b->setChecked(other.id == id);
    }
  }
}

// The step starts from what the field shows now; a field that shows no valid value starts
// from its variable.
void DLGHANDLER::step(TemplateDialog& dialog, size_t index, int delta) {
  const DlgEntry& e = d_.entries[index];
  auto* edit = dialog.control_as<QLineEdit>(e.id);
  if (!edit) return;
  if (is_number_kind(e.kind)) {
    const auto shown = parse_field_number(edit->text());
    // Clamping to one past each limit keeps the cast to int in range and makes a far-off value
    // land sensibly. With limits 1 to 100, a typed 500 counts as 101, so down gives 100, while up
    // gives 102, which wrap turns into 1 or 100.
    const int from =
        shown ? static_cast<int>(std::clamp<int64_t>(*shown, e.low - 1, e.high + 1)) : *e.value;
    // Signals are not blocked here, so a changed text reaches the dialog's command rule as Edited,
    // just like typing.
    edit->setText(QString::number(wrap(from + delta, e.low, e.high, e.wraps)));
  } else if (is_name_kind(e.kind)) {
    int at = find_name(*e.names, edit->text());
    if (at < 0) at = *e.value;
    // Names always wrap, whatever the entry's wraps flag says.
    edit->setText(QString::fromStdString((*e.names)[wrap(at + delta, e.low, e.high, true)]));
  }
}

// Writes straight into the entry's variable, so ok must have saved the old values first. Up and
// down entries have nothing to read and pass.
int DLGHANDLER::read(TemplateDialog& dialog, DlgEntry& e) {
  QWidget* w = dialog.control(e.id);
  auto* edit = qobject_cast<QLineEdit*>(w);
  if (is_number_kind(e.kind) && edit) {
    const auto v = parse_field_number(edit->text());
    if (!v) return ShowMessage(host_, MSG_INVALID_ENTRY), 0;
    // The range is tested before the cast to int, so a huge number is refused and not cut down to
    // one that fits.
    if (*v < e.low || *v > e.high) return ShowMessage(host_, MSG_OUT_OF_RANGE), 0;
    *e.value = static_cast<int>(*v);
  } else if (is_text_kind(e.kind) && edit) {
    const auto t = field_text(edit->text(), e.limit);
    if (!t) return ShowMessage(host_, MSG_INVALID_ENTRY), 0;
    *e.text = *t;
  } else if (is_name_kind(e.kind) && edit) {
    const int at = find_name(*e.names, edit->text());
    if (at < 0) return ShowMessage(host_, MSG_INVALID_ENTRY), 0;
    *e.value = at;
  } else if (e.kind == DLG_RADIO) {
    // Only the checked button writes; the others leave the shared variable alone, so their order
    // in the table does not matter.
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isChecked()) *e.value = e.id - e.low;
  } else if (e.kind == DLG_CHECK) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) *e.value = b->isChecked() ? 1 : 0;
  } else if (e.kind == DLG_LIST) {
    *e.value = list_selection(w);
  }
  return 1;
}

// Nothing is stored unless every entry reads back: the variables keep their values when the
// dialog stays open on a refused field.
void DLGHANDLER::ok(TemplateDialog& dialog) {
  std::vector<int> values;
  std::vector<std::string> texts;
  for (const DlgEntry& e : d_.entries) {
    if (e.value) values.push_back(*e.value);
    if (e.text) texts.push_back(*e.text);
  }
  // Walks the entries with the same two tests as the saving loop, which keeps v and t in step with
  // the saved lists. Radio buttons sharing a variable saved the same old value several times, so
  // writing it back repeatedly is harmless.
  const auto restore = [&] {
    size_t v = 0, t = 0;
    for (DlgEntry& e : d_.entries) {
      if (e.value) *e.value = values[v++];
      if (e.text) *e.text = texts[t++];
    }
  };
  for (DlgEntry& e : d_.entries) {
    // A disabled entry is skipped, so its text cannot refuse OK and its variable keeps its value.
    // The first refused field in table order ends the pass, giving one message per OK.
    if (!e.enabled || read(dialog, e)) continue;
    restore();
    select_field(dialog, e.id);
    return;
  }
  // The check runs with the new values already in the variables, so it can compare fields with
  // each other; a refusal undoes them all.
  if (const int refused = rules_.check ? rules_.check(dialog) : 0) {
    restore();
    select_field(dialog, refused);
    return;
  }
  dialog.done(DLG_OK);
}

// The focused entry's kind decides which message it accepts; others leave the field and its
// selection untouched. A note carries its key in the second byte: 0x3C40 gives key 60 and low byte
// 64. Only the text changes, so the value still goes through read on OK.
void DLGHANDLER::midi_input(TemplateDialog& dialog, int command, int32_t param) {
  DlgEntry* e = d_.find(focused_);
  auto* edit = e ? dialog.control_as<QLineEdit>(e->id) : nullptr;
  if (!edit) return;
  const int key = (param >> 8) & 0xFF, low_byte = param & 0xFF;
  if (command == engine::CM_INPUT_NOTE_ON && e->kind == DLG_NAME_KEY && key <= e->high)
    edit->setText(QString::fromStdString((*e->names)[key]));
  else if (command == engine::CM_INPUT_NOTE_ON && e->kind == DLG_NUMBER_VELOCITY)
    edit->setText(QString::number(low_byte));
  else if ((command == engine::CM_INPUT_CONTROL && e->kind == DLG_TEXT_CONTROLLER) ||
           (command == engine::CM_INPUT_PROGRAM && e->kind == DLG_NUMBER_PROGRAM))
    edit->setText(QString::number(low_byte));
  else
    return;
  // Selected text lets the next typed character replace the received value.
  edit->selectAll();
}

// The handler lives on this stack frame, which is enough because run_template returns only after
// the dialog has ended. Results arrive in the variables that the descriptor's entries point to.
int RunTableDialog(DlgDescriptor& descriptor, QWidget* owner, Host& host, DlgRules rules) {
  DLGHANDLER handler(descriptor, host, std::move(rules));
  return run_template(QString::fromStdString(descriptor.resource), owner, handler);
}

}  // namespace morvane::dialogs
