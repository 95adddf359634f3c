// The runner's file questions: which of the four file dialogs each kind of question opens,
// with its filter and title.
#include "files/file_io.h"
#include "shell/dialogs/file_dialogs.h"
#include "shell/dialogs/qt_dialog_runner.h"

namespace morvane::dialogs {

namespace {

using session::FileDialog;

// Answers a file question by filling a request, running one of the four dialogs and copying the
// result back. The two song kinds are chosen in code; the setup, layout and mute map kinds come
// from a table row that gives filter, title and direction.
struct FileKind {
  FileDialog kind;
  const char* filter;
  int title;  // message number; 0 keeps the template's caption
  bool save;
};

constexpr FileKind KINDS[] = {
    {FileDialog::OpenSetup, "*.CFG", 76, false},   {FileDialog::SaveSetup, "*.CFG", 75, true},
    {FileDialog::OpenLayout, "*.LAY", 78, false},  {FileDialog::SaveLayout, "*.LAY", 77, true},
    {FileDialog::OpenMuteMap, "*.MUT", 80, false}, {FileDialog::SaveMuteMap, "*.MUT", 79, true},
};

constexpr int MSG_SAVE_SONG_TITLE = 82;

}  // namespace

int QtDialogRunner::file_name(session::FileQuestion& q) {
  FileDialogRequest r;
  r.directory = q.directory;
  r.offered = q.path;
  int ok = 0;
  if (q.kind == FileDialog::OpenSong) {
    r.filter = "*.SNG";
    ok = SongOpenDialog(owner_, session_.host, r);
  } else if (q.kind == FileDialog::SaveSong) {
    // A song whose path already ends in ".MID" is offered as a MIDI file again.
    r.filter = files::has_extension(q.path, ".MID") ? "*.MID" : "*.SNG";
    r.title = session_.host.load_string(MSG_SAVE_SONG_TITLE);
    ok = SongSaveDialog(owner_, session_.host, r);
  } else {
    // A kind without a row opens nothing; ok stays 0 and the question ends as cancelled.
    for (const FileKind& k : KINDS) {
      if (k.kind != q.kind) continue;
      r.filter = k.filter;
      r.title = session_.host.load_string(k.title);
      ok = k.save ? FileSaveDialog(owner_, session_.host, r)
                  : FileOpenDialog(owner_, session_.host, r);
    }
  }
  // Copied before the Cancel test, so the directory the user moved to is kept either way.
  q.directory = r.directory;
  if (!ok) return session::DIALOG_CANCEL;
  q.path = r.path;
  q.exists = r.exists;
  return session::DIALOG_OK;
}

}  // namespace morvane::dialogs
