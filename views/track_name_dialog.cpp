// The track name question.
#include "views/track_name_dialog.h"

#include <QInputDialog>
#include <QLineEdit>

namespace morvane::views {

// Makes a callback that runs a modal dialog for one track and returns the edited name, or nothing
// on cancel. It keeps the owner pointer, so the owner must outlive it.
NameAsker track_name_dialog(QWidget* owner) {
  return [owner](int track, std::string_view name) -> std::optional<std::string> {
    QInputDialog dialog(owner);
    dialog.setWindowTitle("Track Name");
    dialog.setLabelText(QString("Name of track %1:").arg(track + 1));
    dialog.setTextValue(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    // The limit is set on the dialog's inner line edit, found as a child.
    if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(song::TRACK_NAME_BYTES - 1);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QString text = dialog.textValue();
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text.toStdString();
  };
}

}  // namespace morvane::views
