// The comments window.
#include "shell/comments_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "song/messages.h"

namespace morvane {

namespace {
constexpr int MSG_SAVE_CHANGES = 67;
// The comment block keeps one byte for its terminating zero.
constexpr int COMMENT_KEPT = files::COMMENT_BYTES - 1;
}  // namespace

NotepadClass::NotepadClass(QWidget* owner, Host& host, files::CommentText& text)
    : QWidget(owner, Qt::Window), host_(host), text_(text), edit_(new QPlainTextEdit(this)) {
  setObjectName("NotepadClass");
  setWindowTitle("Comments");
  // The window deletes itself once it has closed, so it has to be made with new, and a pointer to
  // it is dead after that.
  setAttribute(Qt::WA_DeleteOnClose);
  edit_->setObjectName("Edit");
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setPlainText(QString::fromLocal8Bit(text_.data()));
  // closeEvent goes by this flag: freshly loaded text must not count as a change.
  edit_->document()->setModified(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->availableGeometry();
    // Half the screen, centred: 1920 x 1080 at 0,0 gives 960 x 540 at 480,270.
    setGeometry(s.x() + s.width() / 4, s.y() + s.height() / 4, s.width() / 2, s.height() / 2);
  }
  edit_->setFocus();
}

void NotepadClass::closeEvent(QCloseEvent* event) {
  // An answer other than yes drops the edit, and the window closes either way.
  if (edit_->document()->isModified() &&
      AskMessage(host_, MSG_SAVE_CHANGES, Buttons::YesNo) == ANSWER_YES) {
    QByteArray bytes = edit_->toPlainText().toLocal8Bit();
    // The cut is made after encoding, since the block's size counts bytes and not characters.
    bytes.truncate(COMMENT_KEPT);
    files::set_comment_text(text_, std::string_view(bytes.constData(), bytes.size()));
  }
  QWidget::closeEvent(event);
}

}  // namespace morvane
