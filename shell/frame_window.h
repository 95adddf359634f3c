// The frame window, class "Morvane": the menu, the transport bar across the top, the MDI area
// holding every editor window, the three permanent children and the song's title.
#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <functional>

#include "shell/menu_bar.h"
#include "shell/view_registry.h"
#include "shell/window_context.h"

namespace morvane {

class QtHost;

// The frame's client area: the transport bar at the top, the MDI area under it.
class FrameClient : public QWidget {
 public:
  FrameClient(QWidget* parent, int bar_height);
  void set_transport(QWidget* transport);
  QMdiArea* mdi() const { return mdi_; }
  QWidget* transport() const { return transport_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QMdiArea* mdi_;
  QWidget* transport_ = nullptr;
  int bar_height_;
};

class Morvane : public QMainWindow {
  Q_OBJECT
 public:
  Morvane(QtHost& host, int screen_class);
  ~Morvane() override;

  ViewRegistry& registry() { return registry_; }
  const ViewRegistry& registry() const { return registry_; }
  QMdiArea* mdi() const { return client_->mdi(); }
  QWidget* transport() const { return client_->transport(); }
  int screen_class() const { return screen_class_; }
  WindowContext context();
  void set_session(session::Session* session) { session_ = session; }
  // The dialogs the windows made from now on open (the track sheet's track name).
  void set_dialogs(session::DialogRunner* dialogs) { dialogs_ = dialogs; }
  // Keys no window took (the transport keys), and the frame becoming the active window.
  void set_key_handler(std::function<void(QKeyEvent*)> handler) {
    key_handler_ = std::move(handler);
  }
  void set_activation_handler(std::function<void()> handler) {
    activation_handler_ = std::move(handler);
  }
  // Asked before the frame closes; false keeps it open.
  void set_close_guard(std::function<bool()> guard) { close_guard_ = std::move(guard); }

  // Start-up steps the frame carries out.
  void create_transport_bar();
  // The permanent children are made without their titles, which title_permanent_children()
  // gives once they are placed: a subwindow elides its title afresh at every step of its
  // geometry, some 250 times while the three are made, minimised and tiled.
  void create_permanent_children();
  void title_permanent_children();
  // The MDI subwindow of a permanent child, or null.
  QMdiSubWindow* subwindow_of(QWidget* window) const;

  void SetMainTitle(const QString& song_name);

  // Runs a menu or accelerator command: in help mode its help instead, everything else
  // through the command handler.
  void run_command(int id);
  void set_command_handler(std::function<void(int)> handler) {
    command_handler_ = std::move(handler);
  }
  void set_command_state(std::function<CommandState(int)> state) {
    command_state_ = std::move(state);
  }
  void set_help_handler(std::function<void(int)> help) { help_handler_ = std::move(help); }
  // Shows a help topic by context number (F1 in a window).
  void set_help_topic_handler(std::function<void(int)> topic) {
    help_topic_handler_ = std::move(topic);
  }
  QMenu* window_menu() const { return window_menu_; }
  // F1 in an open menu: the next command shows its help instead of running.
  void enter_help_mode() { help_mode_ = true; }
  bool help_mode() const { return help_mode_; }

  // Window menu commands.
  void tile_horizontal();
  void tile_vertical();
  void cascade();
  void arrange_icons();
  void close_all();
  // The permanent children and the registered views, in the order the tiling takes them.
  std::vector<QMdiSubWindow*> children_in_order() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QMdiSubWindow* add_child(QWidget* window, const QString& icon);
  void build_menu();
  void fill_window_list(QMenu* menu);
  void send_midi_input(int command, int32_t param);

  QtHost& host_;
  int screen_class_;
  session::Session* session_ = nullptr;
  session::DialogRunner* dialogs_ = nullptr;
  std::function<bool()> close_guard_;
  std::function<void(QKeyEvent*)> key_handler_;
  std::function<void()> activation_handler_;
  FrameClient* client_;
  ViewRegistry registry_;
  std::function<void(int)> command_handler_;
  std::function<CommandState(int)> command_state_;
  std::function<void(int)> help_handler_;
  std::function<void(int)> help_topic_handler_;
  QMenu* window_menu_ = nullptr;
  QList<QAction*> window_list_;
  bool help_mode_ = false;
};

}  // namespace morvane
