// Plays a screenshot scene: a small text file of steps run one after another on the running
// program, so every window and dialog can be pictured the way a user reaches it.
//
//   # comment
//   size 1024 768      the frame's size
//   open FILE          load a song (a path relative to the source tree, or "demo")
//   command 112        run a menu command by id (a dialog it opens stays open)
//   menu &File         open that menu of the menu bar
//   system-menu        open the active subwindow's system menu
//   focus TrkSheet     give the keyboard to the frame's window of that class
//   key F2             press keys (a key sequence) in the focused window
//   wait 300           let the program run for that many milliseconds
//   shot NAME          write NAME.png of the program's windows to the shots folder
//
// The program ends after the last step.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace morvane {

class Morvane;
class FrameCommands;

class SceneRunner : public QObject {
 public:
  SceneRunner(Morvane& frame, FrameCommands& commands, const QString& scene_file,
              const QString& shots_dir);

 private:
  void next();
  // Runs one step; returns the milliseconds to wait before the next one.
  int run(const QStringList& words);
  void shot(const QString& name);
  void focus(const QString& class_name);
  void fail(const QString& why);

  Morvane& frame_;
  FrameCommands& commands_;
  QString scene_file_;
  QString shots_dir_;
  QStringList steps_;
  int at_ = 0;
};

}  // namespace morvane
