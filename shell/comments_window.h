// The "Comments" window (class "NotepadClass"): free text kept with the song. Closing it after
// a change asks whether to keep the change.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

#include "files/config_file.h"
#include "song/host.h"

namespace morvane {

class NotepadClass : public QWidget {
 public:
  // Edits text in place; text must outlive the window.
  NotepadClass(QWidget* owner, Host& host, files::CommentText& text);
  QPlainTextEdit* editor() const { return edit_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Host& host_;
  files::CommentText& text_;
  QPlainTextEdit* edit_;
};

}  // namespace morvane
