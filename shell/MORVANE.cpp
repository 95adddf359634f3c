// WINMAIN: the program's start-up sequence and main loop.
//
// The main loop is Qt's: a modeless dialog is its own window and gets its keys first, the
// frame's accelerators are shortcuts that Qt tries before the focused window, and everything
// else is dispatched to the window it is for.
#include "shell/MORVANE.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QScreen>
#include <QThreadPool>
#include <cerrno>
#include <cstdio>

#include "shell/first_paint.h"
#include "shell/mrvres.h"
#include "shell/program_style.h"
#include "shell/scene_runner.h"
#include "shell/screen_class.h"
#include "shell/window_factory.h"
#include "shell/window_layout.h"
#include "song/messages.h"
#include "song/program_directory.h"
#include "views/transport_bar.h"

namespace morvane {

namespace {

constexpr int MSG_SCREEN_UNSUPPORTED = 48;
// The options that take a value; --demo takes none.
const QStringList VALUE_OPTIONS = {"--scene", "--shots"};

int primary_screen_class() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  const QSize size = screen->size();
  return screen_class(size.width(), size.height());
}

QString option_value(const QStringList& args, const QString& option) {
  const qsizetype at = args.indexOf(option);
  return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

// Driver notifications arrive on the driver's thread; the engine handles them on this one.
void hear_notifications(Program& program) {
  engine::Engine& engine = program.session->engine;
  Morvane* frame = program.frame.get();
  engine.on_notification_waiting = [frame, &engine] {
    QMetaObject::invokeMethod(
        frame, [&engine] { engine.dispatch_notifications(); }, Qt::QueuedConnection);
  };
}

// Qt's raster engine hands each tall fill that blends (a scroll bar's shading) to the global
// thread pool in bands of 64 rows and waits for them. On the first frame the pool's threads
// are made and woken for a few microseconds of filling each, which costs more than the fills:
// the track sheet's scroll bar took 1.4 ms to paint, 0.7 ms with one thread. The pool keeps
// one thread until the frame has painted.
void fill_on_one_thread_until_painted(QWidget& frame) {
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  pool->setMaxThreadCount(1);
  after_first_paint(frame, [pool, threads] { pool->setMaxThreadCount(threads); });
}

// The layout of the last run, or the track sheet shown and the windows tiled.
void restore_start_layout(Program& program) {
  files::Layout layout;
  const std::string path = program_path(LAYOUT_FILE_NAME);
  if (QFileInfo::exists(QString::fromStdString(path)) &&
      files::ReadLayout(program.host, path, layout)) {
    if (!program.frame->isVisible()) layout.frame = {};
    restore_layout(*program.frame, layout,
                   [&program](int kind) { return program.commands->new_view_of_kind(kind); });
    return;
  }
  if (QMdiSubWindow* sheet =
          program.frame->subwindow_of(program.frame->registry().permanent().track_sheet))
    sheet->showNormal();
  program.frame->tile_horizontal();
}

}  // namespace

Program::Program() = default;

Program::~Program() {
  // The engine closes while the windows still exist: closing it may still notify them.
  if (session) {
    session->shut_down();
    session->engine.on_notification_waiting = nullptr;
  }
  commands.reset();
  frame.reset();
  host.set_registry(nullptr);
  host.set_title_handler(nullptr);
  session.reset();
}

QString command_line_song(const QStringList& args) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (VALUE_OPTIONS.contains(args[i])) {
      ++i;
      continue;
    }
    if (!args[i].startsWith("--")) return args[i];
  }
  return {};
}

StartResult start_program(Program& program, const StartOptions& options) {
  // The resource bundle comes first: every text and picture of the program lives there.
  if (!mrvres::load()) {
    std::fprintf(stderr, "morvane: cannot load %s\n", qPrintable(mrvres::path()));
    return StartResult::NoResources;
  }
  install_program_style();
  const int cls = primary_screen_class();
  if (cls == 0) {
    ShowMessage(program.host, MSG_SCREEN_UNSUPPORTED);
    return StartResult::ScreenTooSmall;
  }
  // The fonts are added while the frame is built and the session starts: neither measures
  // text in the program's faces.
  StartAhead* ahead = options.ahead;
  mrvres::FontAdder fonts(ahead ? std::function<void()>([ahead] { ahead->wait_for_fontconfig(); })
                                : nullptr);

  program.session = std::make_unique<session::Session>(program.host);
  session::Session& session = *program.session;
  program.frame = std::make_unique<Morvane>(program.host, cls);
  Morvane& frame = *program.frame;
  frame.set_session(&session);
  program.commands = std::make_unique<FrameCommands>(session, frame, program.host);
  FrameCommands& commands = *program.commands;
  // The transport bar's bitmaps are drawn while the session starts.
  mrvres::BitmapsAhead bitmaps(views::Transport::bitmaps(cls, frame.context().cw),
                               frame.devicePixelRatioF());
  frame.set_dialogs(&commands.dialogs());
  frame.set_command_handler([&commands](int id) { commands.run(id); });
  frame.set_command_state([&commands](int id) { return commands.state(id); });
  frame.set_help_handler([&commands](int id) { commands.help(id); });
  frame.set_help_topic_handler(
      [&commands](int topic) { commands.help_window().show_topic(topic); });
  frame.set_close_guard([&commands] { return commands.may_close(); });
  frame.set_key_handler([&session](QKeyEvent* key) {
    if (!key->text().isEmpty()) session.engine.TransportKey(key->text().at(0).toLatin1());
  });
  frame.set_activation_handler([&session] { session.engine.InstallTempoMap(); });
  program.host.set_title_handler(
      [&frame, &session] { frame.SetMainTitle(QString::fromStdString(session.file_name)); });

  // A driver that cannot be opened leaves the program for editing; start-up fails only when
  // the engine's settings or the song's stores cannot be set up.
  if (!session.start_up(options.driver)) return StartResult::Failed;
  fonts.finish();
  bitmaps.finish();

  after_first_paint(frame, [&session] { session.engine.begin_device_starts(); });
  fill_on_one_thread_until_painted(frame);
  frame.create_transport_bar();
  if (options.show) frame.show();
  frame.create_permanent_children();
  hear_notifications(program);

  const QString song = command_line_song(options.args);
  if (!song.isEmpty() && !QFileInfo(song).isFile())
    ReportFileError(program.host, {file_error_code(ENOENT), song.toStdString()});
  session.windows_ready(song.toStdString());
  if (options.args.contains("--demo") && song.isEmpty()) commands.open_song(QString());

  QObject::connect(&program.autosave_timer, &QTimer::timeout,
                   [&session] { session.minute_tick(); });
  program.autosave_timer.start(AUTOSAVE_TIMER_MS);
  restore_start_layout(program);
  frame.title_permanent_children();
  draw_first_pictures_ahead(frame);
  return StartResult::Ok;
}

int WINMAIN(const StartOptions& options) {
  Program program;
  if (start_program(program, options) != StartResult::Ok) return 1;
  std::unique_ptr<SceneRunner> scene;
  const QString scene_file = option_value(options.args, "--scene");
  if (!scene_file.isEmpty()) {
    const QString shots = option_value(options.args, "--shots");
    scene = std::make_unique<SceneRunner>(*program.frame, *program.commands, scene_file,
                                          shots.isEmpty() ? "." : shots);
  }
  return QApplication::exec();
}

}  // namespace morvane
