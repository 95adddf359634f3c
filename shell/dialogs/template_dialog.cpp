// Loading a template into a dialog, finding its controls by id and passing their
// notifications on to the dialog's procedure.
#include "shell/dialogs/template_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QUiLoader>

#include "shell/dialogs/incbtn_library.h"

namespace morvane::dialogs {

namespace {

// Creates the template's root into the dialog made for it, and our own controls by class.
class TemplateLoader : public QUiLoader {
 public:
  explicit TemplateLoader(TemplateDialog& root) : root_(root) {}

  QWidget* createWidget(const QString& class_name, QWidget* parent, const QString& name) override {
    if (!root_used_ && class_name == QLatin1String("QDialog")) {
      root_used_ = true;
      root_.setObjectName(name);
      return &root_;
    }
    if (class_name == QLatin1String("IncButton")) {
      if (QWidget* button = create_inc_button(parent)) {
        button->setObjectName(name);
        return button;
      }
    }
    return QUiLoader::createWidget(class_name, parent, name);
  }

 private:
  TemplateDialog& root_;
  bool root_used_ = false;
};

}  // namespace

TemplateDialog::TemplateDialog(QWidget* owner, DialogProc& proc) : QDialog(owner), proc_(proc) {
  focus_connection_ = connect(qApp, &QApplication::focusChanged, this,
                              [this](QWidget*, QWidget* now) { focus_changed(now); });
}

int TemplateDialog::id_of(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    bool ok = false;
    const int id = w->property("ctlId").toInt(&ok);
    if (ok) return id;
    if (w->isWindow()) break;
  }
  return -1;
}

QWidget* TemplateDialog::control(int id) const {
  for (QWidget* w : findChildren<QWidget*>()) {
    bool ok = false;
    if (w->property("ctlId").toInt(&ok) == id && ok) return w;
  }
  return nullptr;
}

void TemplateDialog::focus_changed(QWidget* now) {
  if (!now || now->window() != this) return;
  const int id = id_of(now);
  if (id >= 0) proc_.command(*this, id, Notify::Focused);
}

void TemplateDialog::wire_controls() {
  for (QWidget* w : findChildren<QWidget*>()) {
    bool ok = false;
    const int id = w->property("ctlId").toInt(&ok);
    if (!ok) continue;
    const auto send = [this, id](Notify n) { proc_.command(*this, id, n); };
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      connect(b, &QAbstractButton::clicked, this, [send] { send(Notify::Clicked); });
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
      connect(l, &QListWidget::currentRowChanged, this, [send] { send(Notify::Selected); });
      connect(l, &QListWidget::itemDoubleClicked, this, [send] { send(Notify::DoubleClicked); });
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      connect(c, &QComboBox::currentIndexChanged, this, [send] { send(Notify::Selected); });
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      connect(e, &QLineEdit::textChanged, this, [send] { send(Notify::Edited); });
    }
  }
}

std::unique_ptr<TemplateDialog> load_template(const QString& name, QWidget* owner,
                                              DialogProc& proc) {
  QFile file(QStringLiteral(":/dialogs/%1.ui").arg(name));
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  // The frame loads INCBTN when it is created; a dialog run without the frame loads it from
  // the program's directory itself.
  if (!incbtn_loaded())
    load_incbtn(
        qEnvironmentVariable("MORVANE_PROGRAM_DIR", QCoreApplication::applicationDirPath()));
  auto dialog = std::make_unique<TemplateDialog>(owner, proc);
  TemplateLoader loader(*dialog);
  QWidget* root = loader.load(&file, owner);
  if (root != dialog.get()) {
    delete root;
    return nullptr;
  }
  dialog->setModal(true);
  // A label's underlined mnemonic breaks the kerning its width was measured with ("To" draws
  // wider than it measures): a few pixels to its right keep the last letter whole.
  for (QLabel* label : dialog->findChildren<QLabel*>())
    if (label->text().contains('&')) label->setMinimumWidth(label->sizeHint().width() + 3);
  dialog->wire_controls();
  return dialog;
}

int run_template(const QString& name, QWidget* owner, DialogProc& proc) {
  const auto dialog = load_template(name, owner, proc);
  if (!dialog) return -1;
  proc.init(*dialog);
  return dialog->exec();
}

bool send_midi_input_to_dialog(int command, int32_t param) {
  auto* dialog = dynamic_cast<TemplateDialog*>(QApplication::activeModalWidget());
  if (!dialog) return false;
  dialog->midi_input(command, param);
  return true;
}

}  // namespace morvane::dialogs
