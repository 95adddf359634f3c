// The dialog tests' shared steps.
#include "shell/dialogs/tests/dialog_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QResource>
#include <QTest>
#include <QTimer>

#include "shell/dialogs/incbtn_library.h"
#include "song/program_directory.h"

namespace morvane::dialogs::testing {

bool load_program_files() {
  const QString dir = QFile::decodeName(QByteArray::fromStdString(program_directory()));
  static const bool registered = QResource::registerResource(dir + "/mrvres.rcc");
  return registered && load_incbtn(dir);
}

std::unique_ptr<TemplateDialog> open_dialog(const QString& name, DialogProc& proc) {
  auto dialog = load_template(name, nullptr, proc);
  if (!dialog) return nullptr;
  dialog->setModal(false);
  proc.init(*dialog);
  dialog->show();
  QApplication::setActiveWindow(dialog.get());
  return dialog;
}

void type(TemplateDialog& dialog, int id, const QString& text) {
  auto* edit = dialog.control_as<QLineEdit>(id);
  if (!edit) return;
  edit->setFocus();
  edit->selectAll();
  edit->insert(text);
}

QString text_of(TemplateDialog& dialog, int id) {
  auto* edit = dialog.control_as<QLineEdit>(id);
  return edit ? edit->text() : QString();
}

// Radio buttons and check boxes take clicks on their box and text only, so the click goes near
// the left edge rather than to the middle of a stretched button.
void click(TemplateDialog& dialog, int id) {
  if (auto* b = dialog.control_as<QAbstractButton>(id))
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(std::min(6, b->width() / 2), b->height() / 2));
}

bool checked(TemplateDialog& dialog, int id) {
  auto* b = dialog.control_as<QAbstractButton>(id);
  return b && b->isChecked();
}

int focused_id(TemplateDialog& dialog) {
  return TemplateDialog::id_of(dialog.focusWidget());
}

bool all_selected(TemplateDialog& dialog, int id) {
  auto* edit = dialog.control_as<QLineEdit>(id);
  return edit && !edit->text().isEmpty() && edit->selectedText() == edit->text();
}

DialogWatch::DialogWatch(std::function<void(TemplateDialog&)> f) : f_(std::move(f)) {
  QTimer::singleShot(0, &context_, [this] { poll(); });
}

void DialogWatch::poll() {
  auto* dialog = dynamic_cast<TemplateDialog*>(QApplication::activeModalWidget());
  if (!dialog) {
    QTimer::singleShot(0, &context_, [this] { poll(); });
    return;
  }
  seen_ = true;
  QPointer<TemplateDialog> open(dialog);
  f_(*dialog);
  // A failed check returns early from f: close the dialog, or the test would wait on it.
  if (open && open->isVisible()) open->done(-1);
}

}  // namespace morvane::dialogs::testing
