// The questions, Qt's file dialog and the about box.
#include "shell/basic_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "shell/about_box.h"

namespace morvane {

namespace {

// Puts the session's questions to the user and hands back the answers. file_name takes its
// caption, filter and direction from dialog_text, runs Qt's dialog and writes the choice into the
// question it was given. confirm goes through the session's host instead, which supplies both the
// message text and the box. Each of these calls blocks until the user has answered.
struct FileDialogText {
  const char* caption;
  const char* filter;
  bool save;
};

FileDialogText dialog_text(session::FileDialog kind, const std::string& offered) {
  using K = session::FileDialog;
  switch (kind) {
    case K::OpenSong:
      return {"Open Song or MIDI File",
              "Songs and MIDI files (*.SNG *.sng *.MID *.mid);;All files (*)", false};
    // The name on offer decides the filter: "tune.mid", in upper or lower case, gets MIDI files
    // only, while "tune.sng" or an empty name gets songs first and MIDI files as the second
    // choice.
    case K::SaveSong:
      return {
          "Save Song",
          QFileInfo(QString::fromStdString(offered)).suffix().compare("MID", Qt::CaseInsensitive) ==
                  0
              ? "MIDI files (*.MID *.mid)"
              : "Songs (*.SNG *.sng);;MIDI files (*.MID *.mid)",
          true};
    case K::OpenSetup:
      return {"Read Setup", "Set-up files (*.CFG *.cfg)", false};
    case K::SaveSetup:
      return {"Save Setup", "Set-up files (*.CFG *.cfg)", true};
    case K::OpenLayout:
      return {"Restore Layout", "Layout files (*.LAY *.lay)", false};
    case K::SaveLayout:
      return {"Save Layout", "Layout files (*.LAY *.lay)", true};
    case K::OpenMuteMap:
      return {"Load Mute Map", "Mute maps (*.MUT *.mut)", false};
    case K::SaveMuteMap:
      return {"Save Mute Map", "Mute maps (*.MUT *.mut)", true};
  }
  // Reached only with a value that is none of the cases above; it then acts as a plain open
  // dialog.
  return {"Open", "All files (*)", false};
}

}  // namespace

int BasicDialogs::confirm(int message, Buttons buttons, Icon icon, std::string_view fill) {
  std::string text = session_.host.load_string(message);
  // Only the first %s is filled in. A message without one is shown unchanged, and fill is then
  // ignored.
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, fill);
  return session_.host.message_box(text, CAPTION, buttons, icon, false);
}

int BasicDialogs::file_name(session::FileQuestion& question) {
  const FileDialogText t = dialog_text(question.kind, question.path);
  QString start = QString::fromStdString(question.directory);
  // Only the file name of path is used: with directory "/b" and path "/a/x.sng" the dialog starts
  // at "/b/x.sng". With an empty path it starts in the directory with no name filled in.
  if (!question.path.empty())
    start = QDir(start).filePath(QFileInfo(QString::fromStdString(question.path)).fileName());
  QFileDialog dialog(owner_, t.caption, start, t.filter);
  dialog.setAcceptMode(t.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A save must accept a name that does not exist yet; an open accepts only a file that does.
  dialog.setFileMode(t.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The program asks about replacing a file itself.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Returns before anything is written to question, so after a cancel the caller still has its own
  // path and directory.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return session::DIALOG_CANCEL;
  const QFileInfo chosen(dialog.selectedFiles().first());
  question.path = chosen.absoluteFilePath().toStdString();
  question.directory = chosen.absolutePath().toStdString();
  // Tells the caller whether to ask about replacing the file, since Qt's own question is switched
  // off above.
  question.exists = chosen.exists();
  return session::DIALOG_OK;
}

int BasicDialogs::about() {
  AboutBox box(owner_);
  box.exec();
  return session::DIALOG_OK;
}

}  // namespace morvane
