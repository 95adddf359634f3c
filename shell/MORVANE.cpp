// WINMAIN: the program's start-up sequence and main loop.
#include "shell/MORVANE.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>

#include "shell/mrvres.h"
#include "shell/scene_runner.h"
#include "shell/screen_class.h"
#include "song/messages.h"

namespace morvane {

namespace {

constexpr int MSG_SCREEN_UNSUPPORTED = 48;

int primary_screen_class() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  const QSize size = screen->size();
  return screen_class(size.width(), size.height());
}

}  // namespace

Program::Program() {
  song.host = &host;
}

Program::~Program() {
  frame.reset();
}

StartResult start_program(Program& program, const StartOptions& options) {
  // The resource bundle comes first: every text and picture of the program lives there.
  if (!mrvres::load()) {
    std::fprintf(stderr, "morvane: cannot load %s\n", qPrintable(mrvres::path()));
    return StartResult::NoResources;
  }
  const int cls = primary_screen_class();
  if (cls == 0) {
    ShowMessage(program.host, MSG_SCREEN_UNSUPPORTED);
    return StartResult::ScreenTooSmall;
  }
  mrvres::add_fonts();

  program.frame = std::make_unique<Morvane>(program.host, cls);
  program.frame->set_song(&program.song);
  song::new_song(program.song);

  program.frame->create_transport_bar();
  if (options.show) program.frame->show();
  program.frame->create_permanent_children();
  program.frame->mdi()->tileSubWindows();
  return StartResult::Ok;
}

int WINMAIN(const StartOptions& options) {
  Program program;
  if (start_program(program, options) != StartResult::Ok) return 1;
  std::unique_ptr<SceneRunner> scene;
  const qsizetype at = options.args.indexOf("--scene");
  const qsizetype shots = options.args.indexOf("--shots");
  if (at >= 0 && at + 1 < options.args.size())
    scene = std::make_unique<SceneRunner>(
        *program.frame, options.args[at + 1],
        shots >= 0 && shots + 1 < options.args.size() ? options.args[shots + 1] : QString("."));
  return QApplication::exec();
}

}  // namespace morvane
