// The program's own file dialogs over the "SongOpen" and "FileOpen" templates: a name edit,
// the files of the current directory that match the filter, its directories, and for songs
// the type buttons. Each starts in the caller's directory and hands back the one it ended in.
#pragma once

#include <QWidget>
#include <string>

#include "song/host.h"

namespace morvane::dialogs {

struct FileDialogRequest {
  std::string filter;     // "*.SNG"
  std::string title;      // empty: the template's caption
  std::string directory;  // in: where it starts; out: where it ended (at most 95 bytes)
  std::string offered;    // save dialogs: the name offered in the edit
  std::string path;       // out: the chosen file's full path
  bool exists = false;    // out, save dialogs: the chosen file exists already
};

// 1 for OK, 0 for Cancel.
int SongOpenDialog(QWidget* owner, Host& host, FileDialogRequest& request);
int SongSaveDialog(QWidget* owner, Host& host, FileDialogRequest& request);
int FileOpenDialog(QWidget* owner, Host& host, FileDialogRequest& request);
int FileSaveDialog(QWidget* owner, Host& host, FileDialogRequest& request);

}  // namespace morvane::dialogs
